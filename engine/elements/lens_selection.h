// The LENS option: asks for the lens type and hands over to that lens's routine. A cancelled
// lens leaves no trace of its block in the recorded COMMAND.DAT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"

namespace lumavert {

// A lens routine: 1 when the user cancelled (before it recorded any line of its own), any
// other value when the lens was applied.
using LensRoutine = int (*)(EngineContext& context);

struct LensType {
  std::string_view word;     // PFOC, COLL, ...
  std::string_view logName;  // after "TYPE: " in SESSION.DAT
  LensRoutine routine;
};

// The seven lens types in the order of the prompt.
const LensType* FindLensType(std::string_view word);

// 1 lens applied, 2 cancelled (the block taken back from the recording).
int ApplyLens(EngineContext& context);

}  // namespace lumavert
