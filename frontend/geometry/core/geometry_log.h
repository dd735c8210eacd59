// The geometry core reports mesh problems through one sink that the application connects to the
// front end's log (LogMessage); without a sink the messages are dropped. Levels are the log's own
// (LogLevel): 1 error, 2 warning, 4 plain information.
#pragma once

#include <functional>
#include <string>

#include "frontend/shell/core/error_logger.h"

namespace lumavert::fe {

using GeometryLogSink = std::function<void(int level, const std::string& text)>;

// Installs the sink and returns the one it replaces, so a caller can put it back.
GeometryLogSink SetGeometryLogSink(GeometryLogSink sink);

void LogGeometryMessage(int level, const std::string& text);

}  // namespace lumavert::fe
