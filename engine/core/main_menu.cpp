#include "engine/core/main_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/control_rules.h"
#include "common/text.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/stop_signals.h"

namespace lumavert {
namespace {

constexpr std::string_view kOptionPrompt = "     Enter desired option: ";

// Words that run on an empty mesh without the empty-mesh warning.
bool RunsOnEmptyMesh(const std::string& word) {
  static constexpr std::array<std::string_view, 13> kWords = {
      "QUIT", "TAGS", "MAKE", "MULT", "INCR", "JUMP", "HELP",
      "FMAN", "FDTD", "PSIG", "GEOP", "BEAM", "READ"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

void PlaceWindows(EngineContext& context) {
  Console& console = *context.io.console;
  const GRAPHIC& g = context.graphic;
  console.Focus(Window::kDialogue);
  console.PlaceWindow(Window::kDialogue, 8, 2, g.TEXTROWS - 7, g.TEXTCOLS - 21);
  console.PlaceWindow(Window::kGuidance, 20, 0, g.TEXTROWS - 5, g.TEXTCOLS - 23);
  console.PlaceWindow(Window::kGraphics, 0, 4, g.TEXTROWS - 9, g.TEXTCOLS - 23);
}

std::string PadWord(std::string word) {
  word.resize(4, ' ');
  return word;
}

// COMMAND.DAT ended while the menu looked for the next option: the file lacks its QUIT line.
[[noreturn]] void CommandFileEnded(EngineContext& context) {
  AbortRun(context, "ABORT: COMMAND.DAT ended before its QUIT line");
}

// Where the menu stands in COMMAND.DAT. A line it cannot take as an option word is judged by
// what came before it: the block it is left over from, or a jump that landed on a labelled value
// line in the middle of a block, whose remaining value lines the menu passes over.
struct FilePlace {
  std::string word;  // the option or control word the menu last took from the file
  int line = 0;      // its line; 0 before the first
  bool control = false;
  bool afterJump = false;  // a jump landed, and no "$" line or option word came since
  // An option (not a control line) has run: the lines before the first block, where a scan's
  // counters stand, are behind.
  bool blockSeen = false;
};

// The line before the current one, remarks passed over: a note between a block's "$" line and
// its heading leaves the heading a heading.
std::string LineBefore(const RecordReader& file) {
  int number = file.RecordNumber() - 1;
  while (number >= 1 && IsRemark(file.RecordAt(number))) --number;
  return file.RecordAt(number);
}

// A value line that carries a label 10..99, which control lines can act on or jump to.
bool Labelled(std::string_view record) {
  const std::optional<int> label = LabelOf(record);
  return label && CMDTAB::ValidLabel(*label);
}

// The "$" record that opens a block, as against a control line (":" in column 25).
bool IsBlockStart(std::string_view record) {
  return Column(record, 1) == '$' && Column(record, 25) != ':';
}

bool IsControlLine(std::string_view record) {
  return Column(record, 1) == '$' && Column(record, 25) == ':';
}

// Whether a control line names an item of `label`.
bool NamedByAControlLine(const CMDTAB& table, int label) {
  for (int item = 1; item <= 3; ++item) {
    if (table.LINEFLAG(label, item)) return true;
  }
  return false;
}

// Whether a value field holds numbers only (a blank one holds none).
bool HoldsNumbersOnly(std::string_view field) {
  ListDirectedReader reader(field);
  for (std::size_t k = 0; k <= field.size(); ++k) {
    float value = 0;
    if (reader.Read(value) != ListDirectedStatus::kOk) break;
  }
  return reader.Result().status != ListDirectedStatus::kBadValue && reader.Result().filled > 0;
}

// A line before the first block that no block reads: only a scan's counter lines stand there
// (also after the control lines that act on them), numbers whose label a control line names; the
// menu passes over them. Any other line there, a word or a label no control line counts, is a
// slip (a block's line copied with its label, a heading dropped).
bool CounterBeforeTheFirstBlock(const EngineContext& context, const FilePlace& place) {
  const RecordReader& file = *context.io.files->commands;
  if (place.blockSeen || IsBlockStart(LineBefore(file)) || !Labelled(file.Record())) {
    return false;
  }
  return NamedByAControlLine(context.cmdtab, *LabelOf(file.Record())) &&
         HoldsNumbersOnly(Columns(file.Record(), kValueFieldFirst, kValueFieldLast));
}

// The control word of a control line ("$" in column 1, ":" in column 25) that the menu does not
// know; the pre-scan has checked the fields of every known one.
[[noreturn]] void EndAtUnknownControlWord(EngineContext& context, const std::string& word) {
  const RecordReader& file = *context.io.files->commands;
  const std::string upper = UpperCase(word);
  const bool smallLetters = control_rules::IsControlWord(upper);
  const std::string hint = smallLetters ? "; write it in capitals, " + upper
                                        : " (the control words are INCR, MULT, MAKE, JUMP and "
                                          "TAGS, in capitals)";
  AbortRun(context,
           "ABORT: Unknown control word \"" + word + "\"" + hint + ", in " + DescribeLine(file));
}

// Why the lines after the block's word up to `line` were not read as the file gives them.
std::string WhyLeftOver(const RecordReader& file, const FilePlace& place, int line) {
  if (place.control) return "it belongs to no block";
  for (int n = place.line + 1; n < line; ++n) {
    if (IsBlockStart(file.RecordAt(n))) {
      return "that block read on into the block that starts at line " + std::to_string(n);
    }
  }
  for (int n = place.line + 1; n < line; ++n) {
    if (IsControlLine(file.RecordAt(n))) {
      return "that block took the control line " + std::to_string(n) + " as one of its values";
    }
  }
  return "that block read fewer lines than the file gives it";
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsOptionWord(const EngineServices& services, const std::string& word) {
  return word == "QUIT" || std::any_of(services.options.begin(), services.options.end(),
                                       [&](const OptionEntry& e) { return e.word == word; });
}

// A line of COMMAND.DAT that the menu cannot take as an option word, other than a value line a
// jump passes over. Skipping it would run the rest of the file on other values than it gives (a
// block that read fewer lines leaves its last ones here, one that read more has taken the next
// block's word), so the run ends, naming the line and what stands before it. `word` is blank for
// a line whose value field is.
[[noreturn]] void EndAtUnreadLine(EngineContext& context, const EngineServices& services,
                                  const FilePlace& place, const std::string& word) {
  const RecordReader& file = *context.io.files->commands;
  const std::string shown(TrimTrailingSpaces(word));
  const bool atHeading = IsBlockStart(LineBefore(file));
  const bool letters = !shown.empty() && std::all_of(word.begin(), word.end(), IsLetter);
  if (!place.blockSeen && !atHeading && Labelled(file.Record()) &&
      !NamedByAControlLine(context.cmdtab, *LabelOf(file.Record()))) {
    AbortRun(context, "ABORT: No control line names the label " +
                          std::to_string(*LabelOf(file.Record())) +
                          " of this line before the first block, where only a scan's labelled "
                          "counter lines are passed over, in " +
                          DescribeLine(file));
  }
  if (atHeading || !place.blockSeen) {
    const std::string where =
        atHeading ? " at a block heading,"
                  : " before the first block, where only a scan's labelled counter lines are "
                    "passed over,";
    if (shown.empty()) {
      AbortRun(context, "ABORT: No option word" + where + " in " + DescribeLine(file));
    }
    if (letters || IsOptionWord(services, UpperCase(word))) {
      AbortRun(context, "ABORT: Unknown option word \"" + word + "\" in " + DescribeLine(file));
    }
    AbortRun(context,
             "ABORT: Unknown option word \"" + shown + "\"" + where + " in " + DescribeLine(file));
  }
  const int line = file.RecordNumber();
  const std::string before =
      place.control ? "the control line " + std::to_string(place.line)
                    : "the " + place.word + " block of line " + std::to_string(place.line);
  AbortRun(context, "ABORT: line " + std::to_string(line) + " is left over after " + before + ": " +
                        WhyLeftOver(file, place, line) +
                        (letters ? " (\"" + shown + "\" is no option word)" : ""));
}

// The next option word of COMMAND.DAT: a control word, or the value of the next key line.
std::string WordFromCommandFile(EngineContext& context, const EngineServices& services,
                                FilePlace& place) {
  RecordReader& commands = *context.io.files->commands;
  for (;;) {
    ThrowIfStopRequested();
    if (!commands.Next()) CommandFileEnded(context);
    const std::string& record = commands.Record();
    context.main.CMDREC = record;
    if (Column(record, 1) == '$') place.afterJump = false;
    RefuseOffColumnLine(context, commands);
    if (!CarriesValue(record)) continue;
    if (Column(record, 1) == '$') return std::string(Columns(record, 2, 5));
    const std::string_view field = Columns(record, 26, 74);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) {
      if (place.afterJump || CounterBeforeTheFirstBlock(context, place)) continue;
      EndAtUnreadLine(context, services, place, PadWord(""));
    }
    return PadWord(
        std::string(Columns(record, 26 + static_cast<int>(first), 29 + static_cast<int>(first))));
  }
}

std::string ObtainWord(EngineContext& context, const EngineServices& services, FilePlace& place) {
  Console& console = *context.io.console;
  for (;;) {
    console.Write(Window::kDialogue, kOptionPrompt);
    if (!context.modes.INTERACTIVE) {
      const std::string word = WordFromCommandFile(context, services, place);
      console.WriteRecord(Window::kDialogue, word);
      return word;
    }
    std::string word = PadWord(console.ReadKeyboard().substr(0, 4));
    if (NormalizeAnswer(context, word) == 0) return word;
  }
}

// The empty-mesh rule; false when the user cancelled the turn.
bool PassEmptyMeshRule(EngineContext& context, const EngineServices& services,
                       const std::string& word) {
  if (context.bstats.XPOWER > 0 || context.bstats.YPOWER > 0 || RunsOnEmptyMesh(word)) {
    return true;
  }
  if (context.modes.INTERACTIVE) {
    ShowMessage(context, 830);
    if (context.dialog.BOXANS == kBoxCancel) return false;
  } else if (context.modes.STEP) {
    ShowMessage(context, 832);
  }
  ShowMessage(context, 834);
  // A command-file run that goes on with nothing to work on (an element whose emergent frame
  // caught no light, say) still ends with status 0. SESSION.DAT warns at each option; stderr
  // says it once, naming where the mesh went empty: at the session's end, or in the failure of
  // an option that cannot work on it. A line that is no option (a scan's counter the menu passes
  // over) runs nothing on it.
  if (!context.modes.INTERACTIVE && context.io.files != nullptr && context.io.files->commands &&
      IsOptionWord(services, word)) {
    std::vector<std::string>& ran = context.main.RANEMPTY;
    const std::string shown(TrimTrailingSpaces(word));
    if (std::find(ran.begin(), ran.end(), shown) == ran.end()) ran.push_back(shown);
  }
  return true;
}

bool MeshLit(const EngineContext& context) {
  return context.bstats.XPOWER > 0 || context.bstats.YPOWER > 0;
}

// After an option of a command file: which blocks put the light on the mesh, and where the mesh
// went empty (the option's block, and why when the option said so), for the run to tell once.
// `rebuilt`: the option gave a new beam (a GEOP that traced the rays), not one carried on.
void FollowTheLight(EngineContext& context, const std::string& word, int line, bool litBefore,
                    bool rebuilt) {
  MainVariables& main = context.main;
  const BlockLines block{std::string(TrimTrailingSpaces(word)), line,
                         context.io.files->commands->RecordNumber()};
  const bool makesBeam = word == "BEAM" || word == "READ";
  if (MeshLit(context)) {
    if (makesBeam || !litBefore) main.LITBY.clear();
    if (makesBeam || (word == "GEOP" && rebuilt) || !litBefore) main.LITBY.push_back(block);
    if (!litBefore) EndEmptyStretch(context);
    return;
  }
  if (litBefore || makesBeam) {
    EndEmptyStretch(context);
    main.EMPTIED =
        EmptyMeshOrigin{block, makesBeam ? std::vector<BlockLines>{} : main.LITBY, main.EMPTYWHY};
    main.LITBY.clear();
  }
}

// An option this version does not offer. Skipping it in a command file would let the rest of
// the run compute a different system than the one described, so there it ends the run.
void OptionNotAvailable(EngineContext& context, const std::string& word) {
  Console& console = *context.io.console;
  if (context.modes.INTERACTIVE) {
    console.WriteRecord(Window::kDialogue,
                        "     The " + word + " option is not available in this version.");
    return;
  }
  AbortRun(context, "ABORT: The " + word + " option is not available in this version");
}

// A word of COMMAND.DAT that the menu does not know. A value line passed over after a jump to a
// labelled value line is skipped with a note naming it, and so is a scan's labelled counter line
// before the first block, which no block reads; any other ends the run.
void SkipUnknownFileWord(EngineContext& context, const EngineServices& services,
                         const FilePlace& place, const std::string& word) {
  const RecordReader& commands = *context.io.files->commands;
  if (control_rules::UnknownControlWord(commands.Record())) EndAtUnknownControlWord(context, word);
  const bool beforeEveryBlock = CounterBeforeTheFirstBlock(context, place);
  // A "$" line with no word (a jump's labelled landing line) belongs to the file's structure,
  // not to a block: it is passed over as before.
  const bool labelOnly = IsControlLine(commands.Record()) && OnlySpaces(word);
  if (!place.afterJump && !beforeEveryBlock && !labelOnly) {
    EndAtUnreadLine(context, services, place, word);
  }
  const RecordReader& file = *context.io.files->commands;
  const std::string shown(TrimTrailingSpaces(word));
  LogRecord(context, "     Note: Line " + std::to_string(file.RecordNumber()) +
                         " of COMMAND.DAT, \"" + shown + "\" is no option word; skipped");
}

void RecordHeading(EngineContext& context, const std::string& heading, const std::string& word) {
  SessionFiles& files = *context.io.files;
  if (!context.modes.RECORDING || !files.recording || heading.empty()) return;
  files.openBlockStart = files.recording->RecordsWritten();
  for (const std::string& record : BlockHeading(heading, word)) files.recording->Write(record);
}

// An option whose result overflowed (a beam of infinite or undefined power, a mesh too fine or
// too coarse to sample) would leave plots and stored beams full of NaN, and every later option
// working on them: the run ends here, naming the option; the end block names the line.
void RefuseNonFiniteBeam(EngineContext& context, const std::string& word) {
  const BSTATS& stats = context.bstats;
  if (!std::isfinite(stats.XPOWER) || !std::isfinite(stats.YPOWER)) {
    AbortRun(context, "ABORT: After " + word + ", the beam's power is not a finite number");
  }
  if (context.mesh.NMAX > 0 && context.mesh.Degenerate()) {
    TellDegenerateMesh(context, context.mesh);
    // GEOP's mesh is given in the system's unit: its LAMBDA, far above, may be the slip.
    const GEOSYS& system = context.geosys;
    const std::string unit = word == "GEOP" && system.DEFFIRST > 0
                                 ? ": its lengths are in wavelengths of the system's " +
                                       NamedValue("LAMBDA", system.LAMBDA) + ", defined in line " +
                                       std::to_string(system.DEFFIRST) + " to line " +
                                       std::to_string(system.DEFLAST)
                                 : "";
    AbortRun(context, "ABORT: After " + word + ", the mesh cannot be sampled" + unit);
  }
}

void ActOnResult(EngineContext& context, const EngineServices& services, const OptionEntry& entry,
                 int result) {
  auto statistics = [&] { services.computeBeamStatistics(context); };
  switch (entry.group) {
    case ResultGroup::kA:
      if (result == 1) return statistics();
      if (result == 2) return;
      break;
    case ResultGroup::kB:
      if (result == 1) return statistics();
      break;
    case ResultGroup::kC:
      if (result == 1) return;
      break;
    case ResultGroup::kR: {
      if (result == 1) return;
      const bool azon = context.beamst.AZON;
      const bool rayson = context.beamst.RAYSON;
      statistics();
      context.beamst.AZON = azon;
      context.beamst.RAYSON = rayson;
      return;
    }
    case ResultGroup::kG:
      if (result == 1) return;
      statistics();
      // The emergent wavefront brings its Z component; a mesh that TRAY emptied has none.
      context.beamst.AZON = context.beamst.AXON || context.beamst.AYON;
      return;
  }
  throw UnexpectedOptionResult(entry.word, result);
}

// Menu turns until QUIT; returns the QUIT word as it was given.
std::string RunMenu(EngineContext& context, const EngineServices& services) {
  Console& console = *context.io.console;
  FilePlace place;
  for (;;) {
    // An option may have caught the failure of a session file as one of its own: the run
    // still ends, since its log or recording is no longer complete.
    if (const std::optional<std::string> broken = BrokenSessionFile(context)) {
      throw FileError(*broken);
    }
    PlaceWindows(context);
    if (context.modes.INTERACTIVE) console.Clear(Window::kDialogue);
    console.WriteRecord(Window::kDialogue, "");
    ShowMessage(context, 11);
    if (context.modes.STEP) ShowMessage(context, 100);
    if (context.modes.INTERACTIVE) ShowMessage(context, 10);

    const std::string word = ObtainWord(context, services, place);
    context.main.OPTION = word;
    const bool litBefore = MeshLit(context);
    if (!PassEmptyMeshRule(context, services, word)) continue;
    console.Clear(Window::kDialogue);
    console.WriteRecord(Window::kDialogue, "");
    if ((word == "BEAM" || word == "READ") && context.modes.INTERACTIVE &&
        (context.beamst.AXON || context.beamst.AYON)) {
      ShowMessage(context, 800);
      if (context.dialog.BOXANS == kBoxCancel) continue;
    }
    if (word == "QUIT") return word;
    const auto entry = std::find_if(services.options.begin(), services.options.end(),
                                    [&](const OptionEntry& e) { return e.word == word; });
    if (entry == services.options.end()) {
      if (!context.modes.INTERACTIVE) SkipUnknownFileWord(context, services, place, word);
      continue;
    }
    if (!entry->routine) {
      OptionNotAvailable(context, word);
      continue;
    }
    RecordHeading(context, entry->heading, word);
    // Column sums are only ever those of the option that runs now, for its own statistics.
    context.arrays.columnSums.columns.clear();
    const int jumps = context.main.JUMPCOUNT;
    if (!context.modes.INTERACTIVE) {
      const bool control = Column(context.main.CMDREC, 1) == '$';
      place = {.word = word,
               .line = context.io.files->commands->RecordNumber(),
               .control = control,
               .blockSeen = place.blockSeen || !control};
      context.main.OPTIONLINE = place.line;
    }
    context.main.EMPTYWHY.clear();
    const int result = entry->routine(context);
    place.afterJump = context.main.JUMPCOUNT > jumps;
    context.io.files->openBlockStart.reset();
    ActOnResult(context, services, *entry, result);
    if (!context.modes.INTERACTIVE)
      FollowTheLight(context, word, place.line, litBefore, result != 1);
    context.arrays.columnSums.columns.clear();
    RefuseNonFiniteBeam(context, word);
  }
}

}  // namespace

std::vector<std::string> BlockHeading(const std::string& heading, const std::string& word) {
  const int indent = std::max(0, 24 - static_cast<int>(heading.size()));
  return {FormatRecord("\"$\", T75, \"#\""),
          FormatRecord("A, A, \": \", A4, T75, \"#\"",
                       {std::string(indent, ' '), heading, PadWord(word)})};
}

void RunSessions(EngineContext& context, const EngineServices& services) {
  for (;;) {
    OpenSessionFiles(context);
    services.computeBeamStatistics(context);
    const std::string quit = RunMenu(context, services);
    TellHeldWarnings(context);
    RecordHeading(context, "End of session", quit);
    context.io.files->openBlockStart.reset();
    MainVariables& main = context.main;
    if (main.DIRINDEX >= kMaxSessions) EndSession(context, kExitNormal);
    ++main.DIRINDEX;
    context.sessdir.HOME = main.DIRLIST[main.DIRINDEX - 1];
    main.JUMPCOUNT = 0;
    context.geosys.SYSNAME = "    ";
    context.geosys.DEFFIRST = context.geosys.DEFLAST = 0;
    main.LITBY.clear();
    context.beamst.NVIRON = 1.0f;
    StartNextSession(context);
  }
}

}  // namespace lumavert
