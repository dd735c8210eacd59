#include "engine/core/command_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/text.h"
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

// Moves to the next record with ":" in column 25; the end of the file ends the run.
void NextValueLine(EngineContext& context, RecordReader& file) {
  ThrowIfStopRequested();
  while (file.Next()) {
    if (Column(file.Record(), 25) == ':') return;
    if (IsCommandFile(context, file)) RefuseShiftedColon(context, file);
  }
  AbortRun(context, "ABORT: " + FileName(file) + " ended after line " +
                        std::to_string(file.RecordCount()) +
                        " while a parameter line was expected");
}

// The next value line with a non-blank value field, or with kEndsRun the next value line, which
// must have one; returns the column of its first character.
int NextTextLine(EngineContext& context, RecordReader& file, BlankValue blank) {
  for (;;) {
    NextValueLine(context, file);
    const std::string_view field = Columns(file.Record(), kValueFieldFirst, kValueFieldLast);
    const std::size_t first = field.find_first_not_of(' ');
    if (first != std::string_view::npos) return kValueFieldFirst + static_cast<int>(first);
    if (blank == BlankValue::kEndsRun) {
      AbortRun(context,
               "ABORT: Blank value where a name or a letter is read, in " + DescribeLine(file));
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

template <std::size_t N>
std::array<float, N> ReadValues(EngineContext& context, RecordReader& file) {
  NextValueLine(context, file);
  const std::array<float, 3> all = ValuesOfCurrentLine(context, file, static_cast<int>(N));
  std::array<float, N> values{};
  std::copy_n(all.begin(), N, values.begin());
  return values;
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
std::array<float, N> ReadCommandValues(EngineContext& context) {
  RecordReader& file = CommandFile(context);
  std::array<float, N> values = ReadValues<N>(context, file);
  Substitute(context, file, values);
  return values;
}

}  // namespace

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

void RefuseShiftedColon(EngineContext& context, const RecordReader& file) {
  const std::string& record = file.Record();
  const char first = Column(record, 1);
  if (first == '!' || first == '$' || Column(record, 25) == ':') return;
  for (const int column : {24, 26}) {
    if (Column(record, column) != ':') continue;
    AbortRun(context, "ABORT: The \":\" stands in column " + std::to_string(column) +
                          ", one off column 25, in " + DescribeLine(file));
  }
}

std::string LineName(const RecordReader& file) {
  return "line " + std::to_string(file.RecordNumber()) + " of " + FileName(file);
}

std::string DescribeLine(const RecordReader& file) {
  return LineName(file) + ": " + std::string(TrimTrailingSpaces(file.Record()));
}

std::string ReadCommandText(EngineContext& context, int width, BlankValue blank) {
  RecordReader& file = CommandFile(context);
  const int column = NextTextLine(context, file, blank);
  std::string text = TextAt(file.Record(), column, width);
  if (UpperCaseAccepted(text)) return text;
  // The catalogue's abort block does not say where; the line is named first.
  NameWhereTheRunEnded(context);
  ShowMessage(context, 17);
  EndSession(context, kExitFatalInput);
}

float ReadCommandValue(EngineContext& context) { return ReadCommandValues<1>(context)[0]; }
std::array<float, 2> ReadCommandValuePair(EngineContext& context) {
  return ReadCommandValues<2>(context);
}
std::array<float, 3> ReadCommandValueTriple(EngineContext& context) {
  return ReadCommandValues<3>(context);
}

std::string ReadKeyString(EngineContext& context, RecordReader& file, int width) {
  const int column = NextTextLine(context, file, BlankValue::kPassOver);
  std::string text = TextAt(file.Record(), column, width);
  if (UpperCaseAccepted(text)) return text;
  AbortRun(context, "ABORT: Unknown character(s) in " + DescribeLine(file));
}

float ReadKeyReal(EngineContext& context, RecordReader& file) {
  return ReadValues<1>(context, file)[0];
}
std::array<float, 2> ReadKeyRealPair(EngineContext& context, RecordReader& file) {
  return ReadValues<2>(context, file);
}
std::array<float, 3> ReadKeyRealTriple(EngineContext& context, RecordReader& file) {
  return ReadValues<3>(context, file);
}

int TruncateToInteger(EngineContext& context, const RecordReader& file, float value) {
  const float truncated = std::trunc(value);
  // 2^31 is exact in float; every float below it in magnitude truncates into the int range.
  constexpr float kLimit = 2147483648.0f;
  if (std::isfinite(truncated) && truncated < kLimit && truncated >= -kLimit) {
    return static_cast<int>(truncated);
  }
  const std::string text(TrimLeadingSpaces(FormatRecord("1P, E15.7", {value})));
  AbortRun(context, "ABORT: The value " + text + " is too large for a whole number in " +
                        DescribeLine(file));
}

int TruncateToInteger(EngineContext& context, float value) {
  return TruncateToInteger(context, CommandFile(context), value);
}

}  // namespace lumavert
