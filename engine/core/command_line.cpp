/*
 * Turns the program's arguments into directory names, mode flags and array sizes without showing
 * anything itself. ParseCommandLine fills in defaults, lets the mode word decide where the sizes
 * stand, and passes each size to TakeSize. MODES.MANUALSTART is the shared state: any step that
 * cannot settle its part sets it, and the result counts as settled only if it is still false at
 * the end. Argument 1 is split separately, and words starting with a dash are answered by a
 * function of their own.
 */
#include "engine/core/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>

#include "common/text.h"

namespace lumavert {
namespace {

constexpr std::size_t kArgumentColumns = 256;
constexpr int kLargestFourDigits = 9999;
constexpr std::string_view kDroppedCharacters = "'|\"?.~`=<>";
constexpr std::string_view kSeparators = "\\/:;, ";

// At most the first four characters count, and they must all be digits.
bool LeadingDigits(std::string_view text, int& value) {
  const std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), 4));
  if (head.empty()) return false;
  // On a false return this may hold a partial number, as 12 from "12ab"; both callers ignore it
  // then.
  value = 0;
  for (char c : head) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Numbers count from 1, as in the usage text. The pointer refers into `args`, so it holds only
// while that vector is unchanged.
const std::string* Argument(const std::vector<std::string>& args, std::size_t number) {
  if (number == 0 || number > args.size()) return nullptr;
  return &args[number - 1];
}

// One size argument: absent -> not settled; non-digits -> dialog without message; out of
// bounds -> dialog with `outOfBoundsMessage`. More than four characters is refused as invalid
// rather than silently cut to its first four digits.
void TakeSize(const std::string* argument, std::string_view name, int upperBound,
              int outOfBoundsMessage, int& target, CommandLineResult& result, MODES& modes) {
  if (argument == nullptr || argument->empty()) {
    modes.MANUALSTART = true;
    return;
  }
  auto fault = [&](const std::string& what) {
    // The first fault is kept, so a bad NDIM is not replaced by a bad NDSP after it.
    if (result.fault.empty()) result.fault = std::string(name) + " \"" + *argument + "\" " + what;
  };
  int value = 0;
  if (!LeadingDigits(*argument, value)) {
    modes.MANUALSTART = true;
    fault("is not a number");
    return;
  }
  // LeadingDigits reads "10245" as 1024, so the length test is what refuses it.
  if (argument->size() > 4 || value < 2 || value > upperBound) {
    modes.MANUALSTART = true;
    result.messages.push_back(outOfBoundsMessage);
    // Only four digits are read, so a bound of SETTINGS.LOG above 9999 is not the one that holds.
    const int bound = std::min(upperBound, kLargestFourDigits);
    std::string range = "2 to " + std::to_string(bound);
    // With NDIM0 at 20000 the text reads "2 to 9999: four digits at most, though NDIM0 is 20000".
    if (bound < upperBound) {
      range += ": four digits at most, though " + std::string(name) + "0 is " +
               std::to_string(upperBound);
    }
    fault("is out of bounds (" + range + ")");
    return;
  }
  // Reached only by a valid size; otherwise the target keeps the default set by ParseCommandLine.
  target = value;
}

}  // namespace

// For example, "run.1, b" gives RUN1 (written "run.1") and B (written "b"); the blank after the
// comma only ends an empty piece.
std::vector<WorkingDirectoryName> SplitWorkingDirectoryArgument(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kArgumentColumns));
  std::vector<WorkingDirectoryName> names;
  WorkingDirectoryName piece;
  auto finish = [&] {
    // Doubled separators and pieces made up of dropped characters, such as "..", leave no name.
    // Only `name` is cut to length, so NameChangesFolder can still see the difference from
    // `written`.
    if (!piece.name.empty()) {
      piece.name.resize(std::min<std::size_t>(piece.name.size(), kWorkingDirectoryNameLength));
      names.push_back(piece);
    }
    // Cleared even when nothing was kept, or the dropped characters would run into the next
    // piece's `written`.
    piece = {};
  };
  for (char c : text) {
    if (kSeparators.find(c) != std::string_view::npos) {
      finish();
      continue;
    }
    // Must come before the dropped-character test, since `written` keeps what `name` loses.
    piece.written += c;
    if (kDroppedCharacters.find(c) != std::string_view::npos) continue;
    piece.name += UpperAscii(c);
  }
  // The last name has no separator after it to end it.
  finish();
  return names;
}

std::vector<std::string> SplitWorkingDirectoryNames(std::string_view text) {
  std::vector<std::string> names;
  for (WorkingDirectoryName& piece : SplitWorkingDirectoryArgument(text)) {
    names.push_back(std::move(piece.name));
  }
  return names;
}

// "run1" made into RUN1 gives false, "run.1" made into RUN1 gives true.
bool NameChangesFolder(const WorkingDirectoryName& piece) {
  return !EqualIgnoringCase(piece.written, piece.name);
}

bool IsRefusedWorkingDirectory(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kRefused = {"RAINBOW", "TEMPLATES", "STACK",
                                                               "STACKS",  "SYSTEMS",   "SYSTEM"};
  // The comparison is exact, so the name must already be upper-cased, as the splitting functions
  // return it.
  return std::find(kRefused.begin(), kRefused.end(), name) != kRefused.end();
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args, int ndim0, int ndsp0,
                                   EngineSizes& sizes, MODES& modes) {
  CommandLineResult result;
  // Defaults come first, so every early return below leaves usable sizes for the dialog.
  sizes.NDSP = 101;
  sizes.NDIM = 256;
  sizes.RAYTRACE = true;
  modes.INTERACTIVE = true;
  modes.RECORDING = true;
  // A manual start already requested by the caller skips the arguments altogether.
  if (modes.MANUALSTART) return result;

  const std::string* mode = Argument(args, 2);
  if (mode == nullptr || mode->empty()) {
    modes.MANUALSTART = true;
    return result;
  }
  std::size_t ndimArgument = 3;
  // Four characters decide, in either case: "zooming" counts as ZOOM.
  const std::string word = UpperCase(mode->substr(0, 4));
  if (word == "STEP") {
    modes.STEP = true;
    modes.ATTENDED = true;
    modes.INTERACTIVE = false;
    modes.RECORDING = false;
    // Step mode is therefore never settled, but its sizes are still read below and replace the
    // defaults.
    modes.MANUALSTART = true;
  } else if (word == "ZOOM") {
    // The one branch that leaves MANUALSTART alone, so only a Zoom run can end up settled.
    modes.INTERACTIVE = false;
    modes.RECORDING = false;
    modes.STEP = false;
    modes.ATTENDED = false;
  } else {
    modes.MANUALSTART = true;
    int ignored = 0;
    if (LeadingDigits(*mode, ignored)) {
      // Without a mode word everything moves up one place: in "DIRS 256 101 NORAYS" NDIM is
      // argument 2, NDSP 3 and the rays word 4.
      ndimArgument = 2;
    } else {
      result.fault = "Mode \"" + *mode + "\" is not STEP or ZOOM";
    }
  }

  const std::string* ndimText = Argument(args, ndimArgument);
  if (ndimText == nullptr || ndimText->empty()) {
    modes.MANUALSTART = true;
    return result;
  }
  TakeSize(ndimText, "NDIM", ndim0, 36, sizes.NDIM, result, modes);
  // Checked even when NDIM was refused, so messages 36 and 38 can both be listed, in that order.
  TakeSize(Argument(args, ndimArgument + 1), "NDSP", ndsp0, 38, sizes.NDSP, result, modes);

  const std::string* rays = Argument(args, ndimArgument + 2);
  // Any other word here, or none, leaves RAYTRACE at its default of true.
  if (rays != nullptr && rays->size() == 6 && UpperCase(*rays) == "NORAYS") sizes.RAYTRACE = false;

  result.settled = !modes.MANUALSTART;
  return result;
}

// The limits are typed into the text, so a change to kMaxWorkingDirectories or the default sizes'
// bounds must be repeated here by hand.
std::string UsageText() {
  return R"(Usage: LUMAVERT [DIRS [STEP|ZOOM] NDIM NDSP [NORAYS]]
       LUMAVERT DIRS NDIM NDSP [NORAYS]
       LUMAVERT --help | -h

Runs one session in each working subdirectory named in DIRS, below the current
directory (up to 20 names separated by commas, semicolons, colons or slashes;
a name is one folder, never a path).
  STEP      step through each subdirectory's COMMAND.DAT, pausing at each screen
  ZOOM      run through each subdirectory's COMMAND.DAT without pauses
            (neither: an Interactive session, set in the Initial Settings form)
  NDIM      points per side of the main arrays, 2 to NDIM0 (SETTINGS.LOG, 1024)
  NDSP      points per side of the plots, 2 to NDSP0 (SETTINGS.LOG, 150)
  NORAYS    leave out the ray-trace arrays
The sessions run one after another, and a fatal end in one ends the whole run:
the subdirectories after it are not run, and stderr names them ("Not run: ...").
Run independent folders as separate engines to have each run whatever the others
do. A subdirectory another engine holds ends the run before any session starts.
Without arguments, or with some left out, the engine asks for the subdirectories
and shows its Initial Settings form. When stdin is not a terminal, a wrong mode
or size argument, or (with STEP or ZOOM) a subdirectory that is missing or has
no COMMAND.DAT, ends the run at once instead (status 1), naming it.

Exit status: 0 normal end; 1 input or file error; 2 internal error;
3 cancelled at the start-up questions or the Initial Settings form (also by
the end of input there); 128+N stopped by signal N
(130 Ctrl+C, 143 SIGTERM, 129 SIGHUP), after closing the files.
Environment: LUMAVERT_CONSOLE=desktop|terminal,
LUMAVERT_GUIDANCE=stdout|off|FILE, LUMAVERT_NOWAIT=1, LUMAVERT_FRAME=WxH,
LUMAVERT_THREADS=N, LUMAVERT_FFTW_WISDOM=off|FILE. In batch runs
LUMAVERT_GUIDANCE=off leaves stderr to the errors.
With a display (and QT_QPA_PLATFORM not offscreen) the engine opens its windows;
without one it runs at the terminal.
)";
}

std::optional<int> AnswerDashArguments(const std::vector<std::string>& args, std::ostream& out,
                                       std::ostream& err) {
  for (const std::string& argument : args) {
    // The empty test must come first, because front() on an empty string is undefined. The first
    // word with a dash decides the status and later ones are not looked at.
    if (argument.empty() || argument.front() != '-') continue;
    if (argument == "--help" || argument == "-h") {
      out << UsageText() << std::flush;
      return 0;
    }
    // A working subdirectory cannot start with '-': the word is a misspelt option.
    err << "LUMAVERT: unknown option \"" << argument << "\" (see LUMAVERT --help)" << std::endl;
    return 1;
  }
  return std::nullopt;
}

}  // namespace lumavert
