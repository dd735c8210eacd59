// Choosing the working subdirectories of a run: one session each, at most 20. Names come from
// argument 1 of the command line or, when that does not settle them, from the keyboard.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

// Fills DIRLIST with one to 20 names, creating new subdirectories below STARTDIR; may set
// MANUALSTART. `args` are the command-line arguments after the program name. An end of
// keyboard input at the prompt cancels the run (status 3), as it does at the boxes after it.
void ChooseWorkingDirectories(EngineContext& context, const std::vector<std::string>& args);

// For a Step or Zoom run that has nobody to answer its boxes: the first name of `argument` (as
// ChooseWorkingDirectories splits it) that is no subdirectory of `start` holding a COMMAND.DAT,
// named in one line; nothing when every name can run. Such a run would otherwise create a
// misspelt name as a new folder (or a folder per piece of a path such as work/A) and leave a
// session log there; so would one that cannot be written (a read-only folder), after asking
// whether to try another. Names refused as working directories are skipped here as there.
std::optional<std::string> UnusableBatchDirectory(const std::filesystem::path& start,
                                                  std::string_view argument);

// For a run given its folders on the command line: the first name of `argument` that another
// engine holds now, in one line; nothing when none is held. A batch over several folders would
// otherwise run those before it and end at its turn, never reaching those after it.
std::optional<std::string> HeldWorkingDirectory(const std::filesystem::path& start,
                                                std::string_view argument);

// For a run that has nobody to type a name: argument 1 when it is not blank but names nothing
// once the name filter has dropped its characters (`..`), in one line; nothing otherwise. The
// run would otherwise ask at the keyboard for a name nobody can type.
std::optional<std::string> NoWorkingDirectoryNamed(std::string_view argument);

}  // namespace lumavert
