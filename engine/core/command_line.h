// The engine's command line: working subdirectories, mode, array sizes and the rays word.
//
//   LUMAVERT DIRS [STEP|ZOOM] NDIM NDSP [NORAYS]
//   LUMAVERT DIRS NDIM NDSP [NORAYS]          (digits in argument 2: Interactive preset)
//
// Parsing is kept free of windows and boxes: it reports which numbered messages the caller
// must show, in order, so the start-up sequence stays in one place.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

inline constexpr int kMaxWorkingDirectories = 20;
inline constexpr int kWorkingDirectoryNameLength = 20;

// Splits argument 1 (or a typed line) into working-subdirectory names: separators are blank,
// comma, semicolon, colon, "/" and "\"; the characters ' | " ? . ~ ` = < > are dropped; letters
// are upper-cased; names keep at most 20 characters. Only the first 256 characters are read.
std::vector<std::string> SplitWorkingDirectoryNames(std::string_view text);

// One name as SplitWorkingDirectoryNames makes it, with the text it was made from.
struct WorkingDirectoryName {
  std::string written;  // as given, between separators
  std::string name;     // the working subdirectory's name
};
std::vector<WorkingDirectoryName> SplitWorkingDirectoryArgument(std::string_view text);
// Whether the name points elsewhere than the text it was written as: characters were dropped
// from it or it was cut to 20 (`RUN.1` is RUN1), beyond the change of case, which the folder's
// look-up ignores anyway.
bool NameChangesFolder(const WorkingDirectoryName& piece);

// Names that must never become a working subdirectory (they hold the program's own files).
bool IsRefusedWorkingDirectory(std::string_view name);

struct CommandLineResult {
  bool settled = false;       // mode and sizes come from the command line: no dialog
  std::vector<int> messages;  // numbered messages to show, in order (36, 38)
  // The first argument that is wrong (a mode that is no mode word, a size that is no number or
  // out of bounds), named for a run that has nobody to correct it in the form; empty when none.
  std::string fault;
};

// Reads arguments 2 to 5 (`args` holds the arguments after the program name). Sets NDIM, NDSP
// and RAYTRACE in `sizes` and the mode flags, and may set MANUALSTART.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args, int ndim0, int ndsp0,
                                   EngineSizes& sizes, MODES& modes);

// The usage summary of `LUMAVERT --help`.
std::string UsageText();

// Arguments starting with '-': --help or -h writes the usage to `out` and gives status 0; any
// other is refused on `err` with status 1. Nothing when no argument starts with '-'.
std::optional<int> AnswerDashArguments(const std::vector<std::string>& args, std::ostream& out,
                                       std::ostream& err);

}  // namespace lumavert
