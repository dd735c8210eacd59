#include "engine/core/command_readers.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/text.h"
#include "common/value_mark.h"
#include "common/whole_numbers.h"
#include "engine/core/answer_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/stop_signals.h"

namespace lumavert {
namespace {

RecordReader& CommandFile(EngineContext& context) {
  if (context.io.files == nullptr || !context.io.files->commands) {
    throw std::logic_error("COMMAND.DAT is read only in Step and Zoom mode");
  }
  return *context.io.files->commands;
}

std::string FileName(const RecordReader& file) {
  const std::string name = file.Path().filename().string();
  return name.empty() ? "the file being read" : name;
}

bool IsCommandFile(const EngineContext& context, const RecordReader& file) {
  return context.io.files != nullptr && context.io.files->commands &&
         &*context.io.files->commands == &file;
}

// Whether a reader may take a "$" line as its value line: only a control line reads its own
// value (an amount, a factor or a limit) that way.
enum class DollarLines { kRefused, kTaken };

// Moves to the next record that carries a value (":" in column 25, no remark); the end of the file
// ends the run. A control line is never one of a block's values: taking its value would leave the
// block's own line over for the menu and the control line unexecuted (a scan whose increment never
// runs loops to the jump bound), so meeting one where a value is expected ends the run.
void NextValueLine(EngineContext& context, RecordReader& file,
                   DollarLines dollar = DollarLines::kRefused) {
  ThrowIfStopRequested();
  while (file.Next()) {
    if (IsCommandFile(context, file)) RefuseOffColumnLine(context, file);
    if (CarriesValue(file.Record())) {
      if (dollar == DollarLines::kRefused) RefuseControlLineAsValue(context, file);
      return;
    }
  }
  AbortRun(context, "ABORT: " + FileName(file) + " ended after line " +
                        std::to_string(file.RecordCount()) +
                        " while a parameter line was expected");
}

// The next value line with a non-blank value field; returns the column of its first character.
// A blank value field ends the run when `what` (what the line gives) is set, else the line is
// passed over (in a system or stack file being imported).
int NextTextLine(EngineContext& context, RecordReader& file, std::string_view what = {}) {
  for (;;) {
    NextValueLine(context, file);
    const std::string_view field = Columns(file.Record(), kValueFieldFirst, kValueFieldLast);
    const std::size_t first = field.find_first_not_of(' ');
    if (first != std::string_view::npos) return kValueFieldFirst + static_cast<int>(first);
    if (!what.empty()) {
      AbortRun(context, "ABORT: Blank value where " + std::string(what) + " is read, in " +
                            DescribeLine(file));
    }
  }
}

// The text of `width` characters at `column`, cut at the end of the value field so that the
// "#" of column 75 never becomes part of an answer; blank-padded.
std::string TextAt(const std::string& record, int column, int width) {
  if (width < 1) throw std::invalid_argument("a text answer has at least one character");
  const int last = std::min(column + width - 1, kValueFieldLast);
  std::string text(Columns(record, column, last));
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Upper-cases `text`; true when every character is of the accepted set.
bool UpperCaseAccepted(std::string& text) {
  for (char& c : text) {
    c = UpperAscii(c);
    if (!IsAcceptedAnswerCharacter(c)) return false;
  }
  return true;
}

// True when `text` holds a comma between two digits: a decimal comma, most likely.
bool HoldsCommaBetweenDigits(std::string_view text) {
  for (std::size_t k = 1; k + 1 < text.size(); ++k) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text[k] == ',' && digit(text[k - 1]) && digit(text[k + 1])) return true;
  }
  return false;
}

void RefuseItemsBeyond(EngineContext& context, const RecordReader& file, int count) {
  const std::string_view field = Columns(file.Record(), kValueFieldFirst, kValueFieldLast);
  const std::optional<std::string> beyond = ItemsBeyond(field, count);
  if (!beyond) return;
  // A "#" pushed into the value field by a value written one column too far left.
  if (field.find('#') != std::string_view::npos) AbortRun(context, BadLabelText(file));
  AbortRun(context, "ABORT: " + *beyond + ", in " + DescribeLine(file));
}

template <std::size_t N>
std::array<float, N> ReadValues(EngineContext& context, RecordReader& file,
                                DollarLines dollar = DollarLines::kRefused) {
  NextValueLine(context, file, dollar);
  const std::array<float, 3> all = ValuesOfCurrentLine(context, file, static_cast<int>(N));
  RefuseItemsBeyond(context, file, static_cast<int>(N));
  std::array<float, N> values{};
  std::copy_n(all.begin(), N, values.begin());
  return values;
}

// Numbers kept for LineOfFileNumber: more than any one block reads before it logs them.
constexpr std::size_t kRememberedNumbers = 64;

template <std::size_t N>
void RememberNumbers(EngineContext& context, const RecordReader& file,
                     const std::array<float, N>& values) {
  if (context.io.files == nullptr) return;
  std::deque<FileNumber>& recent = context.io.files->recentNumbers;
  const std::string line = DescribeLine(file);
  for (const float value : values) {
    recent.push_back({value, line});
    if (recent.size() > kRememberedNumbers) recent.pop_front();
  }
}

// Replaces the flagged items of a labelled line by the control-line table's values.
template <std::size_t N>
void Substitute(EngineContext& context, const RecordReader& file, std::array<float, N>& values) {
  const std::optional<int> label = LabelOf(file.Record());
  if (!label) AbortRun(context, BadLabelText(file));
  if (!CMDTAB::ValidLabel(*label)) return;
  for (std::size_t k = 1; k <= N; ++k) {
    const int item = static_cast<int>(k);
    if (context.cmdtab.LINEFLAG(*label, item)) values[k - 1] = context.cmdtab.LINEVAL(*label, item);
  }
}

template <std::size_t N>
std::array<float, N> ReadCommandValues(EngineContext& context,
                                       DollarLines dollar = DollarLines::kRefused) {
  RecordReader& file = CommandFile(context);
  std::array<float, N> values = ReadValues<N>(context, file, dollar);
  Substitute(context, file, values);
  RememberNumbers(context, file, values);
  return values;
}

}  // namespace

bool IsRemark(std::string_view record) { return Column(record, 1) == '!'; }

bool CarriesValue(std::string_view record) {
  return Column(record, 25) == ':' && !IsRemark(record);
}

std::optional<int> LabelOf(std::string_view record) { return LabelField(Columns(record, 76, 77)); }

std::string BadLabelText(const RecordReader& file) {
  if (Column(file.Record(), 75) != '#') {
    return "ABORT: The \"#\" belongs in column 75, after a value field of columns 26 to 74, in " +
           DescribeLine(file);
  }
  return "ABORT: The label is not a number in " + DescribeLine(file);
}

std::optional<int> LabelField(std::string_view field) {
  int label = 0;
  for (const char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    label = 10 * label + (c - '0');
  }
  return label;
}

std::array<float, 3> ValuesOfCurrentLine(EngineContext& context, const RecordReader& file,
                                         int count) {
  if (count < 1 || count > 3) throw std::invalid_argument("a value line holds 1 to 3 numbers");
  std::array<float, 3> values{};
  ListDirectedReader reader(Columns(file.Record(), kValueFieldFirst, kValueFieldLast));
  for (int k = 0; k < count; ++k) reader.Read(values[static_cast<std::size_t>(k)]);
  const ListDirectedResult& result = reader.Result();
  if (result.status == ListDirectedStatus::kBadValue) {
    AbortRun(context, "ABORT: " + result.message + " in " + DescribeLine(file));
  }
  if (result.filled < count) {
    AbortRun(context, "ABORT: " + std::to_string(count) + (count == 1 ? " number" : " numbers") +
                          " expected in " + DescribeLine(file));
  }
  return values;
}

std::optional<std::string> ItemsBeyond(std::string_view field, int count) {
  ListDirectedReader reader(field);
  for (int k = 0; k < count; ++k) {
    float value = 0;
    reader.Read(value);
  }
  std::vector<std::string> extra;
  bool words = false;
  // A value field holds fewer items than it has characters.
  for (std::size_t k = 0; k < field.size() && reader.Result().ok(); ++k) {
    const int filled = reader.Result().filled;
    std::string item;
    if (reader.Read(item) != ListDirectedStatus::kOk) break;
    if (reader.Result().filled == filled) continue;  // a null value, or the items after a "/"
    float number = 0;
    words = words || !ReadListDirected(item, number).ok();
    extra.push_back(item);
  }
  words = words || reader.Result().status == ListDirectedStatus::kBadValue;
  if (extra.empty() && !words) return std::nullopt;
  const std::string takes = std::to_string(count) + (count == 1 ? " number" : " numbers");
  if (words) {
    const std::string shown = extra.empty() ? std::string(TrimSpaces(field)) : extra.front();
    return "\"" + shown + "\" stands after the " + takes + " this line takes";
  }
  const std::string comma =
      HoldsCommaBetweenDigits(field) ? " (a comma separates numbers: 1.5, not 1,5)" : "";
  return std::to_string(count + static_cast<int>(extra.size())) +
         " numbers where this line takes " + std::to_string(count) + comma;
}

void RefuseControlLineAsValue(EngineContext& context, const RecordReader& file) {
  if (Column(file.Record(), 1) != '$' || Column(file.Record(), 25) != ':') return;
  AbortRun(context, "ABORT: A control line stands inside the block where a value is expected, in " +
                        DescribeLine(file));
}

std::optional<int> TabBeforeValueField(std::string_view record) {
  if (IsRemark(record)) return std::nullopt;
  if (record.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
  const std::size_t tab = Columns(record, 1, kValueFieldFirst - 1).find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  return static_cast<int>(tab) + 1;
}

void RefuseOffColumnLine(EngineContext& context, const RecordReader& file) {
  const std::string& record = file.Record();
  if (const std::optional<int> tab = TabBeforeValueField(record)) {
    AbortRun(context, "ABORT: A tab stands in column " + std::to_string(*tab) +
                          ", before the value field; write blanks so that the \":\" stands in "
                          "column 25, in " +
                          DescribeLine(file));
  }
  if (const int column = ValueMarkOneColumnOff(record)) {
    AbortRun(context, "ABORT: The \":\" stands in column " + std::to_string(column) +
                          ", one off column 25, in " + DescribeLine(file));
  }
}

std::string LineName(const RecordReader& file) {
  return "line " + std::to_string(file.RecordNumber()) + " of " + FileName(file);
}

bool NamesLineOf(const RecordReader& file, std::string_view text) {
  const std::string of = " of " + FileName(file);
  for (std::size_t at = text.find("line "); at != std::string_view::npos;
       at = text.find("line ", at + 1)) {
    std::size_t end = at + 5;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > at + 5 && text.substr(end).starts_with(of)) return true;
  }
  return false;
}

std::string DescribeLine(const RecordReader& file) {
  return LineName(file) + ": " + std::string(TrimTrailingSpaces(file.Record()));
}

std::optional<std::string> CommandLineJustRead(const EngineContext& context) {
  if (context.modes.INTERACTIVE || context.io.files == nullptr || !context.io.files->commands ||
      context.io.files->commands->RecordNumber() == 0) {
    return std::nullopt;
  }
  return DescribeLine(*context.io.files->commands);
}

int CommandLineNumber(const EngineContext& context) {
  return context.io.files->commands->RecordNumber();
}

void KeepEnvironmentLine(EngineContext& context, float index) {
  const std::optional<std::string> line = CommandLineJustRead(context);
  if (!line) return;
  // A few are enough: each element that changes the environment keeps one.
  constexpr std::size_t kKept = 8;
  std::vector<FileNumber>& kept = context.io.files->environmentIndices;
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back({index, *line});
}

double StrayFromOne(double value) { return std::fabs(std::log(std::fabs(value))); }

std::optional<std::string> EnvironmentLineAtFault(const EngineContext& context, float nviron,
                                                  float n) {
  if (context.io.files == nullptr || !(n < nviron) || !(StrayFromOne(nviron) > StrayFromOne(n))) {
    return std::nullopt;
  }
  const std::vector<FileNumber>& kept = context.io.files->environmentIndices;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it->value == nviron) return it->line;
  }
  return std::nullopt;
}

int NextCommandTextLine(EngineContext& context, std::string_view what) {
  return NextTextLine(context, CommandFile(context), what);
}

std::string ReadCommandText(EngineContext& context, int width) {
  RecordReader& file = CommandFile(context);
  const int column = NextCommandTextLine(context, "a word");
  std::string text = TextAt(file.Record(), column, width);
  if (UpperCaseAccepted(text)) return text;
  // The reason, before naming the line takes a message shown but not logged (an option's list
  // of actions) for it.
  SetFatalReason(context, "Encountered unknown character(s) within COMMAND.DAT: \"" +
                              std::string(TrimSpaces(text)) + "\"");
  // The catalogue's abort block does not say where; the line is named first.
  NameWhereTheRunEnded(context);
  ShowMessage(context, 17);
  EndSession(context, kExitFatalInput);
}

float ReadCommandValue(EngineContext& context) { return ReadCommandValues<1>(context)[0]; }
float ReadControlLineValue(EngineContext& context) {
  return ReadCommandValues<1>(context, DollarLines::kTaken)[0];
}
std::array<float, 2> ReadCommandValuePair(EngineContext& context) {
  return ReadCommandValues<2>(context);
}
std::array<float, 3> ReadCommandValueTriple(EngineContext& context) {
  return ReadCommandValues<3>(context);
}

std::string ReadKeyString(EngineContext& context, RecordReader& file, int width) {
  const int column = NextTextLine(context, file);
  std::string text = TextAt(file.Record(), column, width);
  if (UpperCaseAccepted(text)) return text;
  AbortRun(context, "ABORT: Unknown character(s) in " + DescribeLine(file));
}

template <std::size_t N>
std::array<float, N> ReadKeyValues(EngineContext& context, RecordReader& file) {
  const std::array<float, N> values = ReadValues<N>(context, file);
  RememberNumbers(context, file, values);
  return values;
}

float ReadKeyReal(EngineContext& context, RecordReader& file) {
  return ReadKeyValues<1>(context, file)[0];
}
std::array<float, 2> ReadKeyRealPair(EngineContext& context, RecordReader& file) {
  return ReadKeyValues<2>(context, file);
}
std::array<float, 3> ReadKeyRealTriple(EngineContext& context, RecordReader& file) {
  return ReadKeyValues<3>(context, file);
}

std::optional<std::string> LineOfFileNumber(const EngineContext& context, double value) {
  if (context.io.files == nullptr) return std::nullopt;
  const std::deque<FileNumber>& recent = context.io.files->recentNumbers;
  const float magnitude = std::fabs(static_cast<float>(value));
  for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
    if (std::fabs(it->value) == magnitude) return it->line;
  }
  return std::nullopt;
}

std::string InLineOfFileNumber(const EngineContext& context, double value) {
  const std::optional<std::string> line = LineOfFileNumber(context, value);
  if (!line || !line->starts_with("line ")) return "";
  return " (in " + line->substr(0, line->find(' ', 5)) + ")";
}

int TruncateToInteger(EngineContext& context, const RecordReader& file, float value) {
  const float truncated = std::trunc(value);
  const auto text = [value] {
    return std::string(TrimLeadingSpaces(FormatRecord("1P, E15.7", {value})));
  };
  // A fraction with no whole part (0.5, 1e-30) names no whole number at all: truncated, it would
  // become the 0 that means none (no layers, the identifier 00) without a word.
  const WholeNumberRead read = ReadAsWholeNumber(value);
  if (read == WholeNumberRead::kNoWholePart) {
    AbortRun(context, "ABORT: The value " + text() +
                          " has no whole part, where a whole number is asked, in " +
                          DescribeLine(file));
  }
  if (read == WholeNumberRead::kWhole) {
    const int whole = static_cast<int>(truncated);
    // Cut without a word, 2.5 would run as the 2 the file never wrote.
    if (truncated != value) {
      LogRecord(context, "     Note: Line " + std::to_string(file.RecordNumber()) + " of " +
                             FileName(file) + ", the value " + text() +
                             " is cut to the whole number " + std::to_string(whole));
    }
    return whole;
  }
  AbortRun(context, "ABORT: The value " + text() + " is too large for a whole number in " +
                        DescribeLine(file));
}

int TruncateToInteger(EngineContext& context, float value) {
  return TruncateToInteger(context, CommandFile(context), value);
}

}  // namespace lumavert
