// Addresses of the SIGNAL array (IDs 0 to 99) as the measuring options and signal processing
// ask for them. Typed IDs are integers 0 to 99, asked again otherwise. IDs from COMMAND.DAT
// arrive as reals, cut toward zero; one outside 0 to 99 (as written, or as a control line made
// it) ends the run naming the value and the line, so that no store lands outside the array.
#pragma once

#include <string_view>
#include <vector>

#include "common/detector_rules.h"
#include "engine/core/engine_state.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

using detector_rules::kSignalCount;
using detector_rules::ValidSignalId;

// An ID from a value just read from COMMAND.DAT; outside 0 to 99 the run ends.
int SignalIdFromFile(EngineContext& context, float value);

// Ends the run over an ID outside 0 to 99 that COMMAND.DAT's current line gave.
[[noreturn]] void RefuseSignalId(EngineContext& context, long long id);

// Asks for `count` IDs after `prompt`: typed on one line, or read from COMMAND.DAT as lines of
// `perLine` values each (1 to 3) and shown after the prompt with `shownFormat`.
std::vector<int> ReadSignalIds(EngineContext& context, std::string_view prompt, int count,
                               int perLine, std::string_view shownFormat);

// The same after an empty line and `firstLine`, for the two-line prompts of the measuring options.
std::vector<int> ReadSignalIdsAfter(EngineContext& context, std::string_view firstLine,
                                    std::string_view prompt, int count, int perLine,
                                    std::string_view shownFormat);

}  // namespace lumavert
