// The options that keep a beam in a file XXXX.DST of the working subdirectory and bring it back:
// SAVE and STOR write the whole cross-section, READ replaces the present beam by a stored one.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// SAVE and STOR. Interactive mode confirms replacing an existing file; a command file replaces
// it without asking. Returns 1; a file that cannot be written ends a command-file run.
int StoreDistribution(EngineContext& context);

// READ. Returns 0 after a retrieval (the menu then recomputes the statistics, keeping AZON and
// RAYSON) and 1 when nothing was retrieved. The file is read and checked whole before the beam
// changes: a refused file (missing, damaged, larger than NDIM) leaves the present beam exactly as
// it was, and ends a command-file run.
int RetrieveDistribution(EngineContext& context);

}  // namespace lumavert
