// Choosing the working subdirectories of a run: one session each, at most 20. Names come from
// argument 1 of the command line or, when that does not settle them, from the keyboard.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

// Fills DIRLIST with one to 20 names, creating new subdirectories below STARTDIR; may set
// MANUALSTART. `args` are the command-line arguments after the program name. An end of
// keyboard input at the prompt ends the run (EndOfInput reaches the caller).
void ChooseWorkingDirectories(EngineContext& context, const std::vector<std::string>& args);

}  // namespace lumavert
