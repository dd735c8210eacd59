// The geometry core reports mesh problems through one sink. By default it is the front end's log
// (LogMessage), so a level-1 message counts against the document and shows "ERRORS!"; tests may
// install their own sink to collect the messages. Levels are the log's own (LogLevel): 1 error,
// 2 warning, 4 plain information.
#pragma once

#include <functional>
#include <string>

#include "frontend/base/core/error_logger.h"

namespace lumavert::fe {

using GeometryLogSink = std::function<void(int level, const std::string& text)>;

// Installs the sink (an empty one puts the front end's log back) and returns the one it
// replaces, so a caller can put it back.
GeometryLogSink SetGeometryLogSink(GeometryLogSink sink);

void LogGeometryMessage(int level, const std::string& text);

}  // namespace lumavert::fe
