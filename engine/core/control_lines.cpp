#include "engine/core/control_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"

namespace lumavert {
namespace {

constexpr float kEqualTolerance = 0.00001f;
constexpr std::array<std::string_view, 6> kRelations = {"GT", "GE", "LT", "LE", "EQ", "NE"};
constexpr std::string_view kOperations = "+-*/=EeLlSsCcTt";

RecordReader& CommandFile(EngineContext& context) { return *context.io.files->commands; }

// Reads the fixed-column fields of a control line; the first fault is kept.
class FieldReader {
 public:
  explicit FieldReader(std::string_view record) : record_(record) {}

  int Label(int column) {
    const std::string_view text = Columns(record_, column, column + 1);
    const bool digits = text.size() == 2 && IsDigit(text[0]) && IsDigit(text[1]);
    const int label = digits ? 10 * (text[0] - '0') + (text[1] - '0') : 0;
    if (!CMDTAB::ValidLabel(label)) {
      Fail("the label in columns " + std::to_string(column) + "-" + std::to_string(column + 1) +
           " is \"" + std::string(text) + "\", not a number from 10 to 99");
    }
    return label;
  }

  int Item(int column) {
    const char c = Column(record_, column);
    const int item = IsDigit(c) ? c - '0' : 0;
    if (!CMDTAB::ValidItem(item)) {
      Fail("the item in column " + std::to_string(column) + " is \"" + std::string(1, c) +
           "\", not 1, 2 or 3");
    }
    return item;
  }

  LabelItem LabelAndItem(int labelColumn, int itemColumn) {
    const int label = Label(labelColumn);
    return {label, Item(itemColumn)};
  }

  // Any character: the six operators of each case act, every other leaves the target as it is
  // (the front end writes "~" for an operator not chosen), which the pre-scan notes.
  char Operation(int column) {
    const char c = Column(record_, column);
    if (kOperations.find(c) == std::string_view::npos) {
      Note("operator \"" + std::string(1, c) + "\" leaves the target unchanged");
    }
    return c;
  }

  // Any two characters: a pair that is none of the six relations jumps always (forward jumps
  // over a block are written so, the front end with ".XX."), which the pre-scan notes. One of
  // the six in small letters is plainly a comparison meant, and jumping always would turn a
  // scan into an endless loop: it is refused.
  std::string Relation(int column) {
    const std::string text(Columns(record_, column, column + 1));
    if (std::find(kRelations.begin(), kRelations.end(), text) != kRelations.end()) return text;
    const std::string upper = UpperCase(text);
    if (std::find(kRelations.begin(), kRelations.end(), upper) != kRelations.end()) {
      Fail("the relation in columns " + std::to_string(column) + "-" + std::to_string(column + 1) +
           " is \"" + text + "\"; write it in capitals, " + upper);
    } else {
      Note("relation \"" + text + "\" jumps always");
    }
    return text;
  }

  const std::string& Fault() const { return fault_; }
  const std::string& Notice() const { return note_; }

 private:
  void Note(std::string text) {
    if (note_.empty()) note_ = std::move(text);
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void Fail(std::string text) {
    if (fault_.empty()) fault_ = std::move(text);
  }

  std::string_view record_;
  std::string fault_;
  std::string note_;
};

std::optional<ControlLineKind> KindOf(std::string_view record) {
  const std::string_view word = Columns(record, 1, 5);
  if (word == "$INCR") return ControlLineKind::kIncrement;
  if (word == "$MULT") return ControlLineKind::kMultiply;
  if (word == "$MAKE") return ControlLineKind::kMake;
  if (word == "$JUMP") return ControlLineKind::kJump;
  if (word == "$TAGS") return ControlLineKind::kTags;
  return std::nullopt;
}

// Leaves the file after its separator line, or at its start when it has none.
void SkipToBody(RecordReader& file) {
  file.Rewind();
  while (file.Next()) {
    if (Columns(file.Record(), 1, 5) == "!!!!!") return;
  }
  file.Rewind();
}

std::string BadControlLine(const std::string& fault, const RecordReader& file) {
  return "ABORT: Bad control line, " + fault + ", in " + DescribeLine(file);
}

// The lines of COMMAND.DAT that carry each label 10..99: the first of any kind (a jump target),
// and the value line (":" in column 25), which holds the items control lines act on.
struct LabelLines {
  std::array<int, 100> first{};
  std::array<int, 100> value{};
};

// The constant 0 of the file: without $TAGS both tags are item 3 of label 99, and a control line
// may read that item although no line carries the label. Its other items are no constant: one
// read or changed where no line carries 99 is a label mistyped.
constexpr LabelItem kConstantZero = {99, 3};

// Finds the lines that carry each label; a remark carries none. A value line whose label is not a
// number ends the run here, before any option runs, and so does a label on two value lines: the
// table holds one set of values per label, so a control line would hand one line's values to the
// other (a line copied with its label, most likely).
LabelLines FindLabelledLines(EngineContext& context, RecordReader& file) {
  LabelLines lines;
  file.Rewind();
  while (file.Next()) {
    if (IsRemark(file.Record())) continue;
    const std::optional<int> label = LabelOf(file.Record());
    const bool valueLine = CarriesValue(file.Record());
    if (!label && valueLine) AbortRun(context, BadLabelText(file));
    if (!label || !CMDTAB::ValidLabel(*label)) continue;
    const auto at = static_cast<std::size_t>(*label);
    const int number = file.RecordNumber();
    if (lines.first[at] == 0) lines.first[at] = number;
    if (!valueLine) continue;
    if (lines.value[at] != 0) {
      AbortRun(context, "ABORT: The label " + std::to_string(*label) + " of line " +
                            std::to_string(lines.value[at]) +
                            " stands on a second value line, in " + DescribeLine(file));
    }
    lines.value[at] = number;
  }
  return lines;
}

enum class ItemUse { kChanged, kRead };

// Ends the run when no value line carries the label of `item`, which the control line just read
// changes or reads: its value would be the table's 0 and a scan of it would never move the line
// it was meant for (a label mistyped on either side). Only reading the constant zero is exempt.
void RefuseUncarriedLabel(EngineContext& context, const RecordReader& file, const LabelLines& lines,
                          LabelItem item, ItemUse use) {
  if (lines.value[static_cast<std::size_t>(item.label)] != 0) return;
  const bool constant = item.label == kConstantZero.label && item.item == kConstantZero.item;
  if (use == ItemUse::kRead && constant) return;
  const std::string how = use == ItemUse::kRead ? "reads" : "changes";
  AbortRun(context, "ABORT: No value line carries the label " + std::to_string(item.label) +
                        " that this control line " + how + ", in " + DescribeLine(file));
}

// The first control line that reads or changes each item of each label, with its text: a value
// line that does not hold the item is refused naming that control line, where the slip is (the
// value line holds all the numbers its own option reads).
struct FlaggingLines {
  std::map<std::pair<int, int>, std::string> text;  // by label and item
};

// Checks every control line of the body and flags the items it refers to.
FlaggingLines FlagControlledItems(EngineContext& context, RecordReader& file,
                                  const LabelLines& lines) {
  CMDTAB& table = context.cmdtab;
  FlaggingLines flagging;
  const auto flag = [&](LabelItem item) {
    table.LINEFLAG(item.label, item.item) = true;
    flagging.text.try_emplace({item.label, item.item}, DescribeLine(file));
  };
  SkipToBody(file);
  while (file.Next()) {
    const ParsedControl parsed = ParseControlLine(file.Record());
    if (const auto* fault = std::get_if<std::string>(&parsed)) {
      AbortRun(context, BadControlLine(*fault, file));
    }
    const auto* line = std::get_if<ControlLine>(&parsed);
    if (line == nullptr) continue;
    if (!line->note.empty()) {
      LogRecord(context, "     Note: Line " + std::to_string(file.RecordNumber()) +
                             " of COMMAND.DAT, " + line->note);
    }
    switch (line->kind) {
      case ControlLineKind::kIncrement:
      case ControlLineKind::kMultiply:
        RefuseUncarriedLabel(context, file, lines, line->target, ItemUse::kChanged);
        flag(line->target);
        break;
      case ControlLineKind::kMake:
        RefuseUncarriedLabel(context, file, lines, line->target, ItemUse::kChanged);
        RefuseUncarriedLabel(context, file, lines, line->source, ItemUse::kRead);
        flag(line->target);
        flag(line->source);
        break;
      case ControlLineKind::kTags:
        RefuseUncarriedLabel(context, file, lines, line->target, ItemUse::kRead);
        RefuseUncarriedLabel(context, file, lines, line->source, ItemUse::kRead);
        flag(line->target);
        flag(line->source);
        break;
      case ControlLineKind::kJump:
        RefuseUncarriedLabel(context, file, lines, line->source, ItemUse::kRead);
        flag(line->source);
        if (lines.first[static_cast<std::size_t>(line->target.label)] == 0) {
          AbortRun(context, "ABORT: No line carries the label " +
                                std::to_string(line->target.label) + " to jump to, in " +
                                DescribeLine(file));
        }
        break;
    }
  }
  return flagging;
}

// Ends the run when the value line just read holds fewer numbers than the highest item a control
// line reads or changes: the control line names an item the line does not have (ITEM3 for ITEM1,
// most likely), and the table would hand it a 0.
void RefuseMissingItem(EngineContext& context, const RecordReader& file,
                       const FlaggingLines& flagging, int label, int count) {
  ListDirectedReader reader(Columns(file.Record(), kValueFieldFirst, kValueFieldLast));
  std::array<float, 3> values{};
  for (int k = 0; k < count; ++k) reader.Read(values[static_cast<std::size_t>(k)]);
  const ListDirectedResult& result = reader.Result();
  if (result.status == ListDirectedStatus::kBadValue || result.filled >= count) return;
  // The highest flagged item is the one the line lacks; the control line that flagged it first.
  const int item = count;
  const auto flagged = flagging.text.find({label, item});
  const std::string control =
      flagged != flagging.text.end() ? flagged->second : "a control line of the file";
  AbortRun(context, "ABORT: Item " + std::to_string(item) + " of label " + std::to_string(label) +
                        " is read by a control line, but " + LineName(file) + " holds " +
                        std::to_string(result.filled) +
                        (result.filled == 1 ? " number" : " numbers") + ", in " + control);
}

// Loads the written values of the flagged items; the last line with a label wins.
void LoadFlaggedValues(EngineContext& context, RecordReader& file, const FlaggingLines& flagging) {
  CMDTAB& table = context.cmdtab;
  file.Rewind();
  while (file.Next()) {
    const std::optional<int> label = LabelOf(file.Record());
    if (!label || !CMDTAB::ValidLabel(*label) || !CarriesValue(file.Record())) continue;
    int count = 0;
    for (int k = 1; k <= 3; ++k) {
      if (table.LINEFLAG(*label, k)) count = k;
    }
    if (count == 0) continue;
    RefuseMissingItem(context, file, flagging, *label, count);
    const std::array<float, 3> values = ValuesOfCurrentLine(context, file, count);
    for (int k = 1; k <= count; ++k) {
      if (table.LINEFLAG(*label, k))
        table.LINEVAL(*label, k) = values[static_cast<std::size_t>(k - 1)];
    }
  }
}

void RefuseInInteractiveMode(EngineContext& context, std::string_view word) {
  context.io.console->Tone();
  ShowComposedBox(context, "Note", BoxKind::kOkInformation,
                  std::string(word) + " is not allowed in the interactive mode");
}

// The control line the menu has just read, or nothing in Interactive mode (after the refusal).
// The pre-scan checked every line of the body; a bad line can still be met after a jump into
// the header, and ends the run the same way.
std::optional<ControlLine> Prepare(EngineContext& context, std::string_view record,
                                   std::string_view word) {
  if (context.modes.INTERACTIVE) {
    RefuseInInteractiveMode(context, word);
    return std::nullopt;
  }
  const ParsedControl parsed = ParseControlLine(record);
  if (const auto* line = std::get_if<ControlLine>(&parsed)) return *line;
  const auto* fault = std::get_if<std::string>(&parsed);
  AbortRun(context,
           BadControlLine(fault != nullptr ? *fault : "not a control line", CommandFile(context)));
}

// The value of the control line itself, read again by the value reader (so that a flagged label
// on the control line supplies it from the table).
float ValueOfControlLine(EngineContext& context) {
  CommandFile(context).Backspace();
  return ReadControlLineValue(context);
}

void Store(EngineContext& context, LabelItem item, float value) {
  if (!std::isfinite(value)) {
    AbortRun(context, FormatRecord("\"ABORT: Line#\", I2, \"_Item#\", I1, \" would overflow, in \"",
                                   {item.label, item.item}) +
                          DescribeLine(CommandFile(context)));
  }
  context.cmdtab.LINEVAL(item.label, item.item) = value;
}

void Report(EngineContext& context, LabelItem item, std::string_view what, float value) {
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue,
                      FormatRecord("5X, \"Line#\", I2, \"_Item#\", I1, A, E12.5",
                                   {item.label, item.item, std::string(what), value}));
}

// A step that leaves its item as it was (an amount below the item's precision, 20 added to
// -1e19; a factor applied to 0) repeats the same pass until the jump bound: the first such pass
// of each line is noted in SESSION.DAT. `step` says what the line did ("adding", "multiplying
// by") with `amount`.
void NoteUnchangedItem(EngineContext& context, LabelItem item, float before, std::string_view step,
                       float amount) {
  CMDTAB& table = context.cmdtab;
  const float after = table.LINEVAL(item.label, item.item);
  if (after != before) return;
  const int line = CommandFile(context).RecordNumber();
  if (!table.unchangedNoted.insert(line).second) return;
  const auto shown = [](float value) {
    return std::string(TrimSpaces(FormatRecord("E12.5", {value})));
  };
  LogRecord(context, "     Note: Line " + std::to_string(line) + " of COMMAND.DAT, " +
                         std::string(step) + " " + shown(amount) + " leaves Line#" +
                         std::to_string(item.label) + "_Item#" + std::to_string(item.item) +
                         " at " + shown(after) + ", unchanged in single precision");
}

// The angle reduced to [0, 360) degrees.
float ReducedDegrees(float s) {
  float r = std::fmod(s, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

float SineDegrees(float s) {
  const float r = ReducedDegrees(s);
  if (r == 0.0f || r == 180.0f) return 0.0f;
  if (r == 90.0f) return 1.0f;
  if (r == 270.0f) return -1.0f;
  return std::sin(r * kRadiansPerDegreeF);
}

float CosineDegrees(float s) {
  const float r = ReducedDegrees(s);
  if (r == 90.0f || r == 270.0f) return 0.0f;
  if (r == 0.0f) return 1.0f;
  if (r == 180.0f) return -1.0f;
  return std::cos(r * kRadiansPerDegreeF);
}

}  // namespace

ParsedControl ParseControlLine(std::string_view record) {
  const std::optional<ControlLineKind> kind = KindOf(record);
  if (!kind) return std::monostate{};
  if (const std::optional<int> tab = TabBeforeValueField(record)) {
    return "a tab stands in column " + std::to_string(*tab) + ", before the value field";
  }
  if (Column(record, 25) != ':') return std::string("no \":\" in column 25");
  FieldReader fields(record);
  ControlLine line;
  line.kind = *kind;
  switch (*kind) {
    case ControlLineKind::kIncrement:
      line.target = fields.LabelAndItem(12, 19);
      break;
    case ControlLineKind::kMultiply:
      line.target = fields.LabelAndItem(11, 18);
      break;
    case ControlLineKind::kMake:
      line.target = fields.LabelAndItem(7, 14);
      line.operation = fields.Operation(15);
      line.source = fields.LabelAndItem(17, 24);
      break;
    case ControlLineKind::kJump:
      line.target.label = fields.Label(7);
      line.source = fields.LabelAndItem(13, 20);
      line.relation = fields.Relation(22);
      break;
    case ControlLineKind::kTags:
      line.target = fields.LabelAndItem(7, 14);
      line.source = fields.LabelAndItem(17, 24);
      break;
  }
  if (!fields.Fault().empty()) return fields.Fault();
  line.note = fields.Notice();
  return line;
}

void ScanCommandControls(EngineContext& context) {
  RecordReader& file = CommandFile(context);
  context.cmdtab = CMDTAB{};
  context.sigtab.TAG1 = {99, 3};
  context.sigtab.TAG2 = {99, 3};
  const LabelLines lines = FindLabelledLines(context, file);
  const FlaggingLines flagging = FlagControlledItems(context, file, lines);
  LoadFlaggedValues(context, file, flagging);
  SkipToBody(file);
}

float ApplyMakeOperation(char operation, float t, float s) {
  switch (operation) {
    case '+':
      return t + s;
    case '-':
      return t - s;
    case '*':
      return t * s;
    case '/':
      return s == 0.0f ? t : t / s;
    case '=':
      return s;
    case 'E':
    case 'e':
      return std::exp(s);
    case 'L':
    case 'l':
      return s <= 0.0f ? t : std::log(s);
    case 'S':
    case 's':
      return SineDegrees(s);
    case 'C':
    case 'c':
      return CosineDegrees(s);
    case 'T':
    case 't': {
      // The tangent has no value at 90 and 270 degrees: the target stays, as for 1/0.
      const float r = std::fmod(ReducedDegrees(s), 180.0f);
      if (r == 90.0f) return t;
      return r == 0.0f ? 0.0f : std::tan(r * kRadiansPerDegreeF);
    }
    default:
      return t;
  }
}

bool JumpCriterion(std::string_view relation, float p, float q) {
  if (relation == "GT") return p > q;
  if (relation == "GE") return p >= q;
  if (relation == "LT") return p < q;
  if (relation == "LE") return p <= q;
  const float r = q != 0.0f ? p / q - 1.0f : p;
  if (relation == "EQ") return std::abs(r) <= kEqualTolerance;
  if (relation == "NE") return std::abs(r) > kEqualTolerance;
  return true;
}

int ExecuteIncrement(EngineContext& context, std::string_view record) {
  const std::optional<ControlLine> line = Prepare(context, record, "INCR");
  if (!line) return 1;
  const float amount = ValueOfControlLine(context);
  const float before = context.cmdtab.LINEVAL(line->target.label, line->target.item);
  Store(context, line->target, before + amount);
  if (amount != 0.0f) NoteUnchangedItem(context, line->target, before, "adding", amount);
  Report(context, line->target, " is incremented by ", amount);
  return 1;
}

int ExecuteMultiply(EngineContext& context, std::string_view record) {
  const std::optional<ControlLine> line = Prepare(context, record, "MULT");
  if (!line) return 1;
  const float factor = ValueOfControlLine(context);
  const float before = context.cmdtab.LINEVAL(line->target.label, line->target.item);
  Store(context, line->target, before * factor);
  if (factor != 1.0f) NoteUnchangedItem(context, line->target, before, "multiplying by", factor);
  Report(context, line->target, " is multiplied by ", factor);
  return 1;
}

int ExecuteMake(EngineContext& context, std::string_view record) {
  const std::optional<ControlLine> line = Prepare(context, record, "MAKE");
  if (!line) return 1;
  const CMDTAB& table = context.cmdtab;
  const float s = table.LINEVAL(line->source.label, line->source.item);
  const float t = table.LINEVAL(line->target.label, line->target.item);
  Store(context, line->target, ApplyMakeOperation(line->operation, t, s));
  Report(context, line->target, " is set to ",
         table.LINEVAL(line->target.label, line->target.item));
  return 1;
}

int ExecuteJump(EngineContext& context, std::string_view record) {
  const std::optional<ControlLine> line = Prepare(context, record, "JUMP");
  if (!line) return 1;
  const float p = context.cmdtab.LINEVAL(line->source.label, line->source.item);
  const float q = ValueOfControlLine(context);
  if (!JumpCriterion(line->relation, p, q)) return 1;

  RecordReader& file = CommandFile(context);
  // A condition that never changes would jump for ever, filling the screen or, through an
  // option, the disk.
  if (context.main.JUMPCOUNT >= context.sizes.JUMPS) {
    AbortRun(context, "ABORT: More jumps than JUMPS=" + std::to_string(context.sizes.JUMPS) +
                          " (SETTINGS.LOG) allows, at " + DescribeLine(file));
  }
  const int count = ++context.main.JUMPCOUNT;
  Console& console = *context.io.console;
  const int target = line->target.label;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(
      Window::kDialogue,
      FormatRecord("5X, \"JUMP criterion is satisfied. Jumping to Line#\", I2", {target}));
  if (!context.modes.INTERACTIVE && !context.modes.STEP && console.ShowsGuidance()) {
    console.WriteRecord(Window::kGuidance,
                        FormatRecord("5X, \"Count=\", I5.5, 4X, \"Control parameter=\", E13.7, "
                                     "4X, \"Limit=\", E13.7",
                                     {count, p, q}));
  }

  const std::string jumpLine = DescribeLine(file);
  file.Rewind();
  while (file.Next()) {
    if (IsRemark(file.Record()) || LabelOf(file.Record()) != target) continue;
    file.Backspace();
    return 1;
  }
  AbortRun(context, "ABORT: No line carries the label " + std::to_string(target) +
                        " to jump to, in " + jumpLine);
}

int ApplyTagsCommand(EngineContext& context, std::string_view record) {
  const std::optional<ControlLine> line = Prepare(context, record, "TAGS");
  if (!line) return 1;
  context.sigtab.TAG1 = line->target;
  context.sigtab.TAG2 = line->source;
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue, "");
  for (const auto& [name, tag] :
       {std::pair{"TAG1", line->target}, std::pair{"TAG2", line->source}}) {
    console.WriteRecord(Window::kDialogue, FormatRecord("5X, A, \": Line#\", I2, \"_Item#\", I1",
                                                        {std::string(name), tag.label, tag.item}));
  }
  return 1;
}

}  // namespace lumavert
