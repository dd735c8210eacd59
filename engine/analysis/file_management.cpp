#include "engine/analysis/file_management.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/analysis/plot_data_file.h"
#include "engine/analysis/plot_screen.h"
#include "engine/analysis/temp_array_files.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/display_arrays.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/command_shell.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {

constexpr std::string_view kActions = "SLABCDFTQ";
const std::string kIndent(5, ' ');
const std::string kWideIndent(10, ' ');

// What TEMP holds, known for one FMAN call.
struct TempState {
  bool TEMPFULL = false;
  int NROW = 0, NCOL = 0;
  float TMIN = 0, TMAX = 0;
  bool TEMPRANGE = false;
};

// How an action ended: kDone (also after its ABORT message) pauses for an attending user,
// kBack returns to the menu at once.
enum class Outcome { kDone, kBack };

Console& Screen(EngineContext& context) { return *context.io.console; }

void ToDialogue(EngineContext& context, const std::vector<std::string>& records) {
  for (const std::string& record : records) Screen(context).WriteRecord(Window::kDialogue, record);
}

void ToLog(EngineContext& context, const std::vector<std::string>& records) {
  for (const std::string& record : records) LogRecord(context, record);
}

void ToBoth(EngineContext& context, const std::vector<std::string>& records) {
  ToDialogue(context, records);
  ToLog(context, records);
}

std::vector<std::string> SizeAndRange(const TempState& s) {
  const std::string stars = kWideIndent + std::string(28, '*');
  return {stars,
          kWideIndent + "TEMP array: Size and Range",
          stars,
          FormatRecord("10X, \"Number of Rows: \", I3", {s.NROW}),
          FormatRecord("10X, \"Number of Columns: \", I3", {s.NCOL}),
          FormatRecord("10X, \"Minimum Value: \", E13.6", {s.TMIN}),
          FormatRecord("10X, \"Maximum Value: \", E13.6", {s.TMAX}),
          stars,
          ""};
}

// A line of text underlined by `width` characters `mark`, both indented, and an empty line.
std::vector<std::string> Underlined(const std::string& text, int width, char mark = '_') {
  return {kWideIndent + text, kWideIndent + std::string(static_cast<std::size_t>(width), mark), ""};
}

// The refusal of a load; `why` names the fault of the file.
std::vector<std::string> LoadAbort(const std::string& name, const std::string& why) {
  const std::string stars = kIndent + std::string(51, '*');
  return {"",
          stars,
          kIndent + "ABORT: Attempting to load TEMP array with an empty,",
          kIndent + "non-existent or dimensionally incompatible " + name,
          stars,
          kIndent + name + ": " + why,
          ""};
}

std::string AskName(EngineContext& context, const std::string& prompt, std::string_view extension) {
  Screen(context).WriteRecord(Window::kDialogue, "");
  return AskShortFileName(context, kIndent + prompt, extension);
}

void RecordAction(EngineContext& context, char action) {
  WriteEchoLine(context, "Action", "A1", {std::string(1, action)});
}

void UpdateExtremes(const RealArray& temp, TempState& s) {
  float lo = temp(1, 1), hi = temp(1, 1);
  for (int r = 1; r <= s.NROW; ++r) {
    for (int c = 1; c <= s.NCOL; ++c) {
      lo = std::min(lo, temp(c, r));
      hi = std::max(hi, temp(c, r));
    }
  }
  s.TMIN = lo;
  s.TMAX = hi;
  s.TEMPFULL = true;
  s.TEMPRANGE = s.TMAX > s.TMIN;
}

// Interactive mode: an action that needs data in TEMP stops early when there is none.
bool EmptyAtKeyboard(EngineContext& context, const TempState& s) {
  if (!context.modes.INTERACTIVE || s.TEMPFULL) return false;
  ShowMessage(context, 984);
  return true;
}

bool Cancelled(const EngineContext& context) { return context.dialog.BOXANS == kBoxCancel; }

// Interactive mode never replaces a file: the tone and the "already exists" box.
bool RefusedAsExisting(EngineContext& context, const std::string& name) {
  if (!context.modes.INTERACTIVE || !ExistsIgnoringCase(SessionPath(context, name))) return false;
  Screen(context).Tone();
  ShowComposedBox(context, "Warning", BoxKind::kOkStop,
                  name +
                      " already exists. Choose a different filename or remove the existing file "
                      "from home directory before proceeding further.");
  return true;
}

// A file that could not be written: named with the reason; a command-file run ends.
void WriteFailure(EngineContext& context, const std::string& name, const std::string& reason) {
  ReportFailure(context, name + " cannot be written (" + reason + ")");
  ToBoth(context, {"", kWideIndent + "ABORT: " + name + " cannot be written", kWideIndent + reason,
                   kWideIndent + std::string(58, '_'), ""});
  if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
}

// An action that ended in its ABORT message did not do what the command file says: a command-file
// run ends there, naming the line being read. At the keyboard the menu comes back.
void EndCommandFileRun(EngineContext& context) {
  if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
}

// A file that cannot be loaded: the abort block in the dialogue window; in a command-file run
// the action and the block in SESSION.DAT, and the end of the run with the file and its fault as
// the reason (the block names the file twice, on its own lines).
void RefuseLoad(EngineContext& context, const std::string& name, const std::string& fault,
                const std::string& action) {
  const std::vector<std::string> abort = LoadAbort(name, fault);
  ToDialogue(context, abort);
  if (context.modes.INTERACTIVE) return;
  LogRecord(context, action);
  ToLog(context, abort);
  SetFatalReason(context,
                 "Attempting to load TEMP array with an empty, non-existent or dimensionally "
                 "incompatible " +
                     name + ": " + fault);
  EndCommandFileRun(context);
}

std::filesystem::path WritablePath(const EngineContext& context, const std::string& name) {
  return ResolvePathForWriting(SessionPath(context, name));
}

TempDataLoad LoadIntoBuffer(EngineContext& context, const std::string& name,
                            const std::optional<TempDataShape>& required) {
  const std::filesystem::path path = SessionPath(context, name);
  if (!ExistsIgnoringCase(path)) return {.fault = "it does not exist"};
  ShowMessage(context, 45);
  // A data file may be as large as NDSP0 points a side, more than this run's plots.
  WidenDisplayArrays(context, context.sizes.NDSP0);
  return ReadTempDataFile(path, context.sizes.NDSP0, context.arrays.TEMPY, required);
}

const RecordReader& CommandLine(const EngineContext& context) {
  return *context.io.files->commands;
}

// Whether a letter line of COMMAND.DAT holds its letter alone (an action) or may spell a word
// after it (`Color`, `Gray`).
enum class LetterLine { kAlone, kFirstOfWord };

// The letter of the next value line of COMMAND.DAT, shown after its prompt: one of `letters`.
// Whatever else stands there (a name or a weight shifted onto the letter's line, a letter FMAN
// does not know, a blank) ends the run naming the line, since every line after it would be read
// as another one; `refusal` says what the line should hold.
char LetterFromCommandFile(EngineContext& context, std::string_view letters, LetterLine form,
                           const std::string& refusal) {
  const std::string letter = ReadCommandText(context, 1);
  Screen(context).WriteRecord(Window::kDialogue, letter);
  const std::string_view value =
      TrimSpaces(Columns(CommandLine(context).Record(), kValueFieldFirst, kValueFieldLast));
  if ((form == LetterLine::kAlone && value.size() != 1) ||
      letters.find(letter[0]) == std::string_view::npos) {
    AbortRun(context, "ABORT: " + refusal + ", in " + DescribeLine(CommandLine(context)));
  }
  return letter[0];
}

char AskAction(EngineContext& context) {
  Console& console = Screen(context);
  for (;;) {
    console.Focus(Window::kDialogue);
    console.Clear(Window::kDialogue);
    ShowMessage(context, 974);
    console.WriteRecord(Window::kDialogue, "");
    console.Write(Window::kDialogue, kIndent + "Enter desired action (S,L,A,B,C,D,F,T,Q):");
    if (!context.modes.INTERACTIVE) {
      return LetterFromCommandFile(context, kActions, LetterLine::kAlone,
                                   "An FMAN action is one of the letters S,L,A,B,C,D,F,T,Q");
    }
    std::string answer = console.ReadKeyboard().substr(0, 1);
    answer.resize(1, ' ');
    if (NormalizeAnswer(context, answer) != 0) continue;
    if (answer[0] != ' ' && kActions.find(answer[0]) != std::string_view::npos) return answer[0];
  }
}

Outcome Shell(EngineContext& context) {
  RecordAction(context, 'S');
  if (!context.modes.ATTENDED) {
    // A recorded visit to the shell replays as nothing; SESSION.DAT says so. (A name shifted onto
    // the action's line is no S: an action line holds its letter alone.)
    ToBoth(context,
           {kIndent + "Action: Switch to command shell: not opened, a Zoom run opens no shell"});
    return Outcome::kBack;
  }
  ShowMessage(context, 976);
  LogRecord(context, kIndent + "Action: Switch to command shell");
  if (!StandardInputIsTerminal() || !Screen(context).CanCorrectForms()) {
    ToDialogue(
        context,
        {"", kIndent + "A command shell needs a terminal; the keyboard of this run is not one."});
    return Outcome::kBack;
  }
  if (const auto failure = RunCommandShell(SessionDirectory(context))) {
    ToBoth(context, {"", kIndent + "The command shell did not start: " + *failure});
  }
  return Outcome::kBack;
}

Outcome Load(EngineContext& context, TempState& s) {
  if (context.modes.INTERACTIVE && s.TEMPFULL) {
    ShowMessage(context, 978);
    if (Cancelled(context)) return Outcome::kBack;
  }
  const std::string name =
      AskName(context, "To load XXXX.DAT into TEMP array enter filename (XXXX): ", ".DAT");
  const std::string action =
      kIndent + "Action: Load data-file " + name + " into an empty TEMP array";
  const TempDataLoad load = LoadIntoBuffer(context, name, std::nullopt);
  if (!load.ok()) {
    RefuseLoad(context, name, load.fault, action);
    return Outcome::kDone;
  }
  RealArray& temp = context.arrays.TEMP;
  s.NCOL = load.columns;
  s.NROW = load.rows;
  for (int r = 1; r <= s.NROW; ++r) {
    std::copy_n(context.arrays.TEMPY.column(r), s.NCOL, temp.column(r));
  }
  UpdateExtremes(temp, s);
  LogRecord(context, action);
  ToBoth(context, SizeAndRange(s));
  if (!s.TEMPRANGE) ShowMessage(context, 980);
  RecordAction(context, 'L');
  WriteEchoLine(context, "Data-file loaded to TEMP", "A", {name});
  return Outcome::kDone;
}

float AskWeight(EngineContext& context, const std::string& name) {
  Screen(context).WriteRecord(Window::kDialogue, "");
  return ReadReal(context, {.prompt = kIndent + "Multiply contents of " + name +
                                      " by a constant (Weight Factor): ",
                            .echo = ""});
}

std::string LoadAndAddAction(const std::string& name) {
  return kIndent + "Action: Load-and-add data-file " + name + " into the TEMP array";
}

std::vector<std::string> LoadAndAddLog(const std::string& name, float weight) {
  return {LoadAndAddAction(name), FormatRecord("20X, \"(Weight Factor=\", E13.6, \")\"", {weight})};
}

Outcome LoadAndAdd(EngineContext& context, TempState& s) {
  if (context.modes.INTERACTIVE && !s.TEMPFULL) {
    ShowMessage(context, 982);
    if (Cancelled(context)) return Outcome::kBack;
  }
  const std::string name =
      AskName(context, "To load-and-add XXXX.DAT into TEMP array enter filename (XXXX): ", ".DAT");
  std::optional<TempDataShape> required;
  if (s.TEMPFULL) required = TempDataShape{s.NCOL, s.NROW};
  const TempDataLoad load = LoadIntoBuffer(context, name, required);
  if (!load.ok()) {
    // The run ends at the name's line; the weight line after it is not read.
    RefuseLoad(context, name, load.fault, LoadAndAddAction(name));
    return Outcome::kDone;
  }
  if (context.modes.ATTENDED) ShowMessage(context, 986);
  const float weight = AskWeight(context, name);
  RealArray& temp = context.arrays.TEMP;
  const RealArray& loaded = context.arrays.TEMPY;
  for (int r = 1; r <= load.rows; ++r) {
    for (int c = 1; c <= load.columns; ++c) {
      temp(c, r) = weight * loaded(c, r) + (s.TEMPFULL ? temp(c, r) : 0.0f);
    }
  }
  s.NROW = load.rows;
  s.NCOL = load.columns;
  UpdateExtremes(temp, s);
  ToLog(context, LoadAndAddLog(name, weight));
  Screen(context).WriteRecord(Window::kDialogue, "");
  ToBoth(context, SizeAndRange(s));
  if (!s.TEMPRANGE) ShowMessage(context, 980);
  RecordAction(context, 'A');
  WriteEchoLine(context, "Data-file added to TEMP", "A", {name});
  WriteEchoLine(context, "Weight Factor", "1P, G16.8", {weight});
  return Outcome::kDone;
}

Outcome Logarithm(EngineContext& context, TempState& s) {
  if (EmptyAtKeyboard(context, s)) return Outcome::kBack;
  ToDialogue(context, SizeAndRange(s));
  LogRecord(context, kIndent + "Action: Compute logarithm of normalized TEMP");
  if (s.TMAX <= 0 || s.TMIN < 0) {
    const std::string stars = kIndent + std::string(62, '*');
    const std::vector<std::string> abort = {
        "", stars, kIndent + "ABORT: TEMP array is either empty or contains negative numbers",
        stars, ""};
    ToDialogue(context, abort);
    if (!context.modes.INTERACTIVE) ToLog(context, abort);
    EndCommandFileRun(context);
    return Outcome::kDone;
  }
  const float scale = std::fabs(ReadReal(
      context, {.prompt = kIndent + "Enter lower cutoff value for logarithm of normalized array "
                                    "(SCALE): ",
                .echo = "",
                .check = [](const float& v) { return v != 0.0f; }}));
  ShowMessage(context, 45);
  RealArray& temp = context.arrays.TEMP;
  if (s.TEMPRANGE) {
    for (int r = 1; r <= s.NROW; ++r) {
      for (int c = 1; c <= s.NCOL; ++c) {
        const float v = temp(c, r);
        temp(c, r) = v <= 0 ? -scale
                            : std::max(static_cast<float>(std::log10(static_cast<double>(v) /
                                                                     static_cast<double>(s.TMAX))),
                                       -scale);
      }
    }
    s.TMIN = -scale;
    s.TMAX = 0;
  } else {
    std::fill_n(temp.data(), temp.size(), 0.0f);
    s.TMIN = s.TMAX = 0;
  }
  s.TEMPRANGE = s.TMAX > s.TMIN;
  ToDialogue(context,
             Underlined("TEMP array is normalized and converted to logarithmic scale", 59));
  ToLog(context, SizeAndRange(s));
  RecordAction(context, 'C');
  WriteEchoLine(context, "Logarithmic SCALE", "1P, G16.8", {scale});
  return Outcome::kDone;
}

Outcome Display(EngineContext& context, const TempState& s) {
  if (EmptyAtKeyboard(context, s)) return Outcome::kBack;
  ToDialogue(context, SizeAndRange(s));
  RecordAction(context, 'D');
  const std::string prompt = kIndent + "Display in Color or in Gray-scale (C/G)? ";
  char letter = 'C';
  if (context.modes.INTERACTIVE) {
    letter = ReadKeyword(context,
                         {.prompt = prompt,
                          .echo = "Color or Gray-scale",
                          .echoFormat = "A1",
                          .check = IsOneOf("CG")},
                         1)[0];
  } else {
    Screen(context).Write(Window::kDialogue, prompt);
    letter = LetterFromCommandFile(context, "CG", LetterLine::kFirstOfWord,
                                   "FMAN's display is in C (colour) or G (grey)");
  }
  if (!context.modes.ATTENDED) return Outcome::kBack;
  if (!s.TEMPFULL) {
    ShowMessage(context, 984);
    return Outcome::kBack;
  }
  GRAPHIC& graphic = context.graphic;
  graphic.XMIN = 1;
  graphic.XMAX = static_cast<float>(s.NCOL);
  graphic.YMIN = 1;
  graphic.YMAX = static_cast<float>(s.NROW);
  // The panel shows a square of max(NROW, NCOL) samples; beyond the data it shows zeros, never
  // what TEMP kept from earlier use.
  const int n = std::max(s.NROW, s.NCOL);
  RealArray& shown = context.arrays.TEMPY;
  for (int r = 1; r <= n; ++r) {
    float* column = shown.column(r);
    std::fill_n(column, n, 0.0f);
    if (r <= s.NROW) std::copy_n(context.arrays.TEMP.column(r), s.NCOL, column);
  }
  PrepareGraphicsWindow(context, letter);
  DrawColorLegend(context, 1, shown, n, letter, FormatRecord("\"Tmin =\", E12.4", {s.TMIN}),
                  FormatRecord("\"Tmax =\", E12.4", {s.TMAX}), s.TMIN, s.TMAX);
  if (context.modes.STEP) Screen(context).Focus(Window::kDialogue);
  return Outcome::kDone;
}

Outcome Bitmap(EngineContext& context) {
  const std::string name =
      AskName(context, "To save Graphics Window in XXXX.BMP enter a filename (XXXX): ", ".BMP");
  if (!context.modes.ATTENDED) {
    // A Zoom run draws no graphics window, so there is nothing to dump; the line says why the
    // file the command file names is not there.
    ToBoth(context, {kIndent + "Action: Save the contents of Graphics Window in " + name +
                     ": not written, a Zoom run has no graphics window"});
    return Outcome::kBack;
  }
  if (RefusedAsExisting(context, name)) return Outcome::kBack;
  RecordAction(context, 'B');
  WriteEchoLine(context, "Dump screen to BMP-file", "A", {name});
  LogRecord(context, kIndent + "Action: Save the contents of Graphics Window in " + name);
  errno = 0;
  if (!SaveScreenDump(context, WritablePath(context, name).string())) {
    WriteFailure(context, name, errno != 0 ? std::strerror(errno) : "the picture was not written");
    return Outcome::kDone;
  }
  ToDialogue(context, {""});
  ToDialogue(context, Underlined("Graphics Window is saved to " + name, 36));
  return Outcome::kDone;
}

// F and T: TEMP's data as a data file or a picture.
struct SaveKind {
  const char* prompt;
  const char* extension;
  const char* logged;  // the SESSION.DAT line before the name
  char action;
  const char* echo;
};

constexpr SaveKind kDataSave = {
    "To save contents of TEMP in XXXX.DAT enter filename (XXXX): ", ".DAT",
    "Action: Save the contents of TEMP array in ", 'F', "Saving TEMP in data-file"};
constexpr SaveKind kTiffSave = {
    "To save TIFF version of TEMP in XXXX.TIF enter filename (XXXX): ", ".TIF",
    "Action: Save TIFF version of TEMP array in ", 'T', "Saving TEMP in TIFF-file"};

Outcome Save(EngineContext& context, const TempState& s, const SaveKind& kind) {
  if (EmptyAtKeyboard(context, s)) return Outcome::kBack;
  const std::string name = AskName(context, kind.prompt, kind.extension);
  if (RefusedAsExisting(context, name)) return Outcome::kBack;
  LogRecord(context, kIndent + kind.logged + name);
  if (!s.TEMPFULL) {
    ToBoth(context,
           Underlined("ABORT: " + name + " is not created because TEMP array is empty", 58));
    EndCommandFileRun(context);
    return Outcome::kDone;
  }
  ShowMessage(context, 45);
  const RealArray& temp = context.arrays.TEMP;
  try {
    WriteFileAtomically(WritablePath(context, name),
                        kind.action == 'T' ? TiffPictureBytes(temp, s.NCOL, s.NROW, s.TMIN, s.TMAX)
                                           : MatrixDataText(temp, s.NCOL, s.NROW));
  } catch (const FileError& error) {
    WriteFailure(context, name, error.what());
    return Outcome::kDone;
  }
  ToBoth(context, Underlined(name + " is successfully created and written to disk", 52));
  RecordAction(context, kind.action);
  WriteEchoLine(context, kind.echo, "A", {name});
  return Outcome::kDone;
}

Outcome RunAction(EngineContext& context, TempState& s, char action) {
  switch (action) {
    case 'S':
      return Shell(context);
    case 'L':
      return Load(context, s);
    case 'A':
      return LoadAndAdd(context, s);
    case 'B':
      return Bitmap(context);
    case 'C':
      return Logarithm(context, s);
    case 'D':
      return Display(context, s);
    case 'F':
      return Save(context, s, kDataSave);
    case 'T':
      return Save(context, s, kTiffSave);
    default:
      return Outcome::kDone;  // a letter from a command file that names no action
  }
}

}  // namespace

int ManageTempArray(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 970);
  ShowMessage(context, 972);
  TempState state;
  for (;;) {
    const char action = AskAction(context);
    if (action == 'Q') {
      RecordAction(context, 'Q');
      RealArray& temp = context.arrays.TEMP;
      std::fill_n(temp.data(), temp.size(), 0.0f);
      return 1;
    }
    if (RunAction(context, state, action) == Outcome::kDone && context.modes.ATTENDED) {
      ShowMessage(context, 100);
    }
  }
}

}  // namespace lumavert
