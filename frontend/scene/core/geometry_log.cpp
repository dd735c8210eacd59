/*
 * Routes each mesh message to one process-wide sink, which starts empty; while it is empty,
 * messages go to LogMessage instead.
 */
#include "frontend/scene/core/geometry_log.h"

#include <utility>

namespace lumavert::fe {
namespace {

GeometryLogSink& Sink() {
  static GeometryLogSink sink;
  return sink;
}

}  // namespace

GeometryLogSink SetGeometryLogSink(GeometryLogSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

void LogGeometryMessage(int level, const std::string& text) {
  if (Sink()) {
    Sink()(level, text);
    return;
  }
  LogMessage(level, text);
}

}  // namespace lumavert::fe
