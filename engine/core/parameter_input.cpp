/*
 * Puts an option's questions to the user or takes their answers from COMMAND.DAT, and writes what
 * the session records and logs. A numeric question is turned into a NumberRequest over an array
 * and passes through AskNumbers: prompt, read, check, echo. Keywords follow the same steps on a
 * padded string in ReadKeyword. INTERACTIVE selects the source: a bad typed answer is asked again,
 * while a refused file value ends the run. Echo lines go to the recording and LoggedRecords
 * formats what goes to SESSION.DAT. The mesh readers apply their own limits, and RecordedBlock
 * counts recorded lines so that a cancelled option can remove them.
 */
#include "engine/core/parameter_input.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "common/mesh_rules.h"
#include "common/text.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/list_directed.h"

namespace lumavert {
namespace {

// The padded name fills columns 1 to 24 and ": " takes 25 and 26, which is why the values begin in
// column 27.
constexpr int kEchoNameColumns = 24;

// No length (in wavelengths), angle (in degrees), index or coefficient an element takes comes
// near this: an angle's float spacing alone is 1e13 degrees there. A large value below it that
// the log cannot show (an order of 999 in I2, a mesh of 1e15 wavelengths that still samples) is
// logged as it comes.
constexpr double kBeyondEveryElement = 1e20;

template <typename Element, std::size_t N>
using Values = std::array<Element, N>;

bool CommandFileMode(const EngineContext& context) { return !context.modes.INTERACTIVE; }

// The parts of a question that do not depend on how its answer is typed.
template <typename Element, std::size_t N>
struct NumberRequest {
  // The reference members point into the caller's Question, so a request must not outlive it. The
  // Read functions build the request inside the call to AskNumbers, which keeps the question alive
  // long enough. The echo format and the check are held by value because they may be made up for
  // the request.
  const std::string& prompt;
  const std::string& echo;
  std::string echoFormat;
  std::function<bool(const Values<Element, N>&)> check;
  bool checkFileValues;
  const std::function<void(EngineContext&)>& onFileRefusal;
  const std::string& rule;
};

// Three reals give "1P, 3G16.8" and two integers give "2I6".
template <typename Element>
std::string DefaultEchoFormat(std::size_t count) {
  if constexpr (std::is_same_v<Element, float>) return "1P, " + std::to_string(count) + "G16.8";
  return std::to_string(count) + "I6";
}

// Answer is the type the question was declared with, while Element and N describe the array
// AskNumbers works on. For an array question Element is given and the rest deduced; for a single
// value Answer is not an array, so ReadReal and ReadInteger spell out all three.
template <typename Element, typename Answer, std::size_t N>
NumberRequest<Element, N> Request(const Question<Answer>& question,
                                  std::function<bool(const Values<Element, N>&)> check) {
  return {question.prompt,
          question.echo,
          question.echoFormat.empty() ? DefaultEchoFormat<Element>(N) : question.echoFormat,
          std::move(check),
          question.checkFileValues,
          question.onFileRefusal,
          question.rule};
}

// A check on a single value seen as a check on an array of one.
template <typename Element>
std::function<bool(const Values<Element, 1>&)> SingleCheck(
    const std::function<bool(const Element&)>& check) {
  // An empty check has to stay empty. Wrapped in a lambda it would count as present, and calling
  // it would throw std::bad_function_call.
  if (!check) return {};
  // The lambda refers to the question's own check rather than copying it, so it is usable only
  // while the question exists.
  return [&check](const Values<Element, 1>& values) { return check(values[0]); };
}

template <typename Element, std::size_t N>
std::string ShownValues(const Values<Element, N>& values) {
  std::string shown;
  for (const Element value : values) shown += ShownValue(value);
  return shown;
}

template <std::size_t N>
Values<float, N> CommandFileReals(EngineContext& context) {
  if constexpr (N == 1) return {ReadCommandValue(context)};
  if constexpr (N == 2) return ReadCommandValuePair(context);
  if constexpr (N == 3) return ReadCommandValueTriple(context);
  if constexpr (N == 4) {
    // The three values are read into a variable first because they stand on the earlier line; the
    // fourth then comes from the next read.
    const std::array<float, 3> first = ReadCommandValueTriple(context);
    return {first[0], first[1], first[2], ReadCommandValue(context)};
  }
}

template <typename Element, std::size_t N>
Values<Element, N> CommandFileValues(EngineContext& context) {
  // Integers go through the same real reader and are truncated afterwards, so a file value of 2.9
  // becomes 2.
  const Values<float, N> reals = CommandFileReals<N>(context);
  if constexpr (std::is_same_v<Element, float>) {
    return reals;
  } else {
    Values<int, N> integers{};
    for (std::size_t k = 0; k < N; ++k) integers[k] = TruncateToInteger(context, reals[k]);
    return integers;
  }
}

// Ends the run on a COMMAND.DAT value the option's check refused: the option's own message when
// it has one, with the value (and what it must be) added to the reason, else an "ABORT:" text
// that names both.
[[noreturn]] void RefuseFileValue(EngineContext& context,
                                  const std::function<void(EngineContext&)>& onFileRefusal,
                                  const std::string& shown, const std::string& rule) {
  const std::string value = std::string(TrimSpaces(shown));
  const std::string must = rule.empty() ? std::string() : ", " + rule;
  if (onFileRefusal) {
    // The detail is stored before the option's message runs. With the value 120 and the rule "an
    // integer from 0 to 99" it reads "the value 120, an integer from 0 to 99".
    SetFatalDetail(context, "the value " + value + must, value);
    onFileRefusal(context);
    // The option's callback may simply return after showing its message, so the run is ended here,
    // as [[noreturn]] requires.
    EndSession(context, kExitFatalInput);
  }
  AbortRun(context, "ABORT: Unacceptable value " + value + must + ", in " +
                        DescribeLine(*context.io.files->commands));
}

void WriteEchoRecord(EngineContext& context, std::string_view name, std::string_view valuesFormat,
                     std::span<const FortranValue> values) {
  SessionFiles* files = context.io.files;
  // Recording needs the mode to be on and the file to exist; otherwise the echo line is dropped
  // silently.
  if (!context.modes.RECORDING || files == nullptr || !files->recording) return;
  for (const std::string& record : EchoRecords(name, valuesFormat, values)) {
    files->recording->Write(record);
  }
}

template <typename Element, std::size_t N>
void EchoValues(EngineContext& context, const NumberRequest<Element, N>& request,
                const Values<Element, N>& values) {
  if (request.echo.empty()) return;
  const std::vector<FortranValue> list(values.begin(), values.end());
  WriteEchoRecord(context, request.echo, request.echoFormat, list);
}

// The command-file branch reads once and either accepts or ends the run. The keyboard branch
// repeats until the answer is accepted, so the echo and the return are reached only with an
// accepted answer.
template <typename Element, std::size_t N>
Values<Element, N> AskNumbers(EngineContext& context, const NumberRequest<Element, N>& request) {
  Console& console = *context.io.console;
  Values<Element, N> values{};
  if (CommandFileMode(context)) {
    console.Write(Window::kDialogue, request.prompt);
    values = CommandFileValues<Element, N>(context);
    const std::string shown = ShownValues(values);
    // The value is shown before it is checked, so the dialogue holds a refused value next to its
    // prompt when the run ends.
    console.WriteRecord(Window::kDialogue, shown);
    if (request.checkFileValues && request.check && !request.check(values)) {
      // ShownValues pads each value to its field width; collapsing the blanks turns the columns
      // into readable text for the refusal.
      RefuseFileValue(context, request.onFileRefusal, CollapseSpaces(shown), request.rule);
    }
  } else {
    for (;;) {
      console.Write(Window::kDialogue, request.prompt);
      const std::string line = console.ReadKeyboard();
      ListDirectedReader reader(line);
      for (Element& value : values) reader.Read(value);
      // An answer that reads without error but fills fewer than N values, such as one number for a
      // pair, is refused as well.
      const bool read = reader.Result().ok() && reader.Result().filled == static_cast<int>(N);
      if (!read) {
        TellRefusedAnswer(
            context, N == 1 ? "a number is expected" : std::to_string(N) + " numbers are expected");
        continue;
      }
      if (!request.check || request.check(values)) break;
      TellRefusedAnswer(context, "a value is outside what this question takes");
    }
  }
  // Echoing after the loop keeps refused attempts out of the recorded COMMAND.DAT, which gets one
  // echo per question.
  EchoValues(context, request, values);
  return values;
}

// The overflowed field with the words of the record that name it: from the last gap of two
// blanks before it ("Polarization state: Rho=********").
std::string OverflowExcerpt(const std::string& record, const OverflowedField& field) {
  // Columns count from 0. In "A=1.0  Rho=****" the field starts at 11 with width 4 and the gap is
  // at 5, so the 10 characters from 5 are taken and trimmed to "Rho=****". Without a gap the
  // excerpt starts at the beginning of the record.
  const std::string_view before = std::string_view(record).substr(0, field.column);
  const std::size_t gap = before.rfind("  ");
  const std::size_t start = gap == std::string_view::npos ? 0 : gap;
  return std::string(
      TrimSpaces(std::string_view(record).substr(start, field.column + field.width - start)));
}

}  // namespace

void TellRefusedAnswer(EngineContext& context, const std::string& why) {
  Console& console = *context.io.console;
  if (console.ShowsGuidance()) return;
  console.WriteRecord(Window::kDialogue, "     Not accepted: " + why + "; try again.");
}

std::string ShownValue(float value) {
  std::string text = FormatRecord("1X, 1P, G16.9E2", {value});
  // Under the scale factor 1P an E field shows one digit more than its decimals, so G16.9 would
  // give ten digits once it switches to E form. Formatting again with E16.8 brings that back to
  // nine. In F form G ignores the scale factor, and the first text stands.
  if (text.find('E') != std::string::npos) text = FormatRecord("1X, 1P, E16.8E2", {value});
  return text;
}
std::string ShownValue(int value) { return FormatRecord("I12", {value}); }

// The column padding is trimmed, so 12.5 under the name LMAX gives "LMAX=12.5000000".
std::string NamedValue(const std::string& name, float value) {
  return name + "=" + std::string(TrimSpaces(ShownValue(value)));
}

void RefuseUncarriedValue(EngineContext& context, const std::string& reason, double value) {
  const std::optional<std::string> line = LineOfFileNumber(context, value);
  AbortRun(context, "ABORT: " + reason + (line ? ", in " + *line : std::string()));
}

void TellDegenerateMesh(EngineContext& context, const MESH& mesh) {
  ShowAndLog(context, "");
  ShowAndLog(context, "     " + NamedValue("LMAX", mesh.LMAX) + ", " +
                          NamedValue("LMAY", mesh.LMAY) + " over " + std::to_string(mesh.NMAX) +
                          " x " + std::to_string(mesh.NMAY) +
                          " points: pixels too small or too large to sample");
}

namespace {

std::string ShownPair(float a, float b) {
  return std::string(TrimSpaces(ShownValue(a))) + " " + std::string(TrimSpaces(ShownValue(b)));
}

// The detail must be set before the session ends, since EndSession does not return.
[[noreturn]] void RefuseMesh(EngineContext& context, int message, std::string detail) {
  SetFatalDetail(context, std::move(detail));
  ShowMessage(context, message);
  EndSession(context, kExitFatalInput);
}

// Returns normally when both counts are usable. The lower limit is tested first, so a pair that
// breaks both limits is reported with message 247, not 248.
void RefuseMeshCounts(EngineContext& context, int nmax, int nmay) {
  const int ndim = context.sizes.NDIM;
  const std::string shown = "NMAX,NMAY = " + std::to_string(nmax) + " " + std::to_string(nmay);
  if (!mesh_rules::CountsAboveZero(nmax, nmay)) {
    RefuseMesh(context, 247, shown + ", each from 1 to NDIM = " + std::to_string(ndim));
  }
  if (!mesh_rules::CountsWithin(nmax, nmay, ndim)) {
    RefuseMesh(context, 248, shown + ", each at most NDIM = " + std::to_string(ndim));
  }
}

void RefuseMeshLengths(EngineContext& context, float lmax, float lmay) {
  if (mesh_rules::LengthsAccepted(lmax, lmay)) return;
  RefuseMesh(context, 247, "LMAX,LMAY = " + ShownPair(lmax, lmay) + ", each above 0");
}

}  // namespace

void ReadMeshLines(EngineContext& context, MESH& mesh) {
  const std::array<float, 2> counts = ReadCommandValuePair(context);
  const int nmax = TruncateToInteger(context, counts[0]);
  const int nmay = TruncateToInteger(context, counts[1]);
  // The counts are checked before the lengths line is read, so a refusal comes while the counts
  // line is still the last one taken.
  RefuseMeshCounts(context, nmax, nmay);
  const std::array<float, 2> lengths = ReadCommandValuePair(context);
  RefuseMeshLengths(context, lengths[0], lengths[1]);
  // The mesh is filled only after both lines have passed, so it never holds new counts beside old
  // lengths.
  mesh.NMAX = nmax;
  mesh.NMAY = nmay;
  mesh.LMAX = lengths[0];
  mesh.LMAY = lengths[1];
}

// Returns if the mesh is usable. Lengths are tested before counts here, so a mesh wrong in both is
// reported by its lengths.
void RefuseUnusableMesh(EngineContext& context, const MESH& mesh) {
  RefuseMeshLengths(context, mesh.LMAX, mesh.LMAY);
  RefuseMeshCounts(context, mesh.NMAX, mesh.NMAY);
}

std::vector<std::string> EchoRecords(std::string_view name, std::string_view valuesFormat,
                                     std::span<const FortranValue> values) {
  // Without this test the unsigned subtraction below would wrap around for a long name and ask for
  // an enormous padding string.
  if (name.size() > static_cast<std::size_t>(kEchoNameColumns)) {
    throw std::logic_error("echo-line name longer than 24 characters: " + std::string(name));
  }
  // "Propagation distance" has 20 characters, so it gets 4 blanks in front; a name of 24 gets an
  // empty string.
  std::vector<FortranValue> list = {std::string(kEchoNameColumns - name.size(), ' '),
                                    std::string(name)};
  list.insert(list.end(), values.begin(), values.end());
  // T75 puts the closing "#" in column 75. Three G16.8 values take 48 columns from 27 and end at
  // 74, just before it.
  const std::string format = "A, A, \": \", " + std::string(valuesFormat) + ", T75, \"#\"";
  return FormatFortranRecords(format, list).records;
}

float ReadReal(EngineContext& context, const RealQuestion& question) {
  return AskNumbers(context, Request<float, float, 1>(question, SingleCheck(question.check)))[0];
}

std::array<float, 2> ReadRealPair(EngineContext& context, const RealPairQuestion& question) {
  return AskNumbers(context, Request<float>(question, question.check));
}

std::array<float, 3> ReadRealTriple(EngineContext& context, const RealTripleQuestion& question) {
  return AskNumbers(context, Request<float>(question, question.check));
}

std::array<float, 4> ReadRealQuadruple(EngineContext& context,
                                       const RealQuadrupleQuestion& question) {
  return AskNumbers(context, Request<float>(question, question.check));
}

int ReadInteger(EngineContext& context, const IntegerQuestion& question) {
  return AskNumbers(context, Request<int, int, 1>(question, SingleCheck(question.check)))[0];
}

std::array<int, 2> ReadIntegerPair(EngineContext& context, const IntegerPairQuestion& question) {
  return AskNumbers(context, Request<int>(question, question.check));
}

// Text counterpart of AskNumbers, with the same split between file and keyboard. The width must
// not be negative, as it is converted to an unsigned length.
std::string ReadKeyword(EngineContext& context, const KeywordQuestion& question, int width) {
  Console& console = *context.io.console;
  std::string answer;
  if (CommandFileMode(context)) {
    console.Write(Window::kDialogue, question.prompt);
    answer = ReadCommandText(context, width);
    console.WriteRecord(Window::kDialogue, answer);
    if (question.checkFileValues && question.check && !question.check(answer)) {
      RefuseFileValue(context, question.onFileRefusal,
                      "\"" + std::string(TrimTrailingSpaces(answer)) + "\"", question.rule);
    }
  } else {
    for (;;) {
      console.Write(Window::kDialogue, question.prompt);
      // The line is cut and then padded to exactly `width` characters: with width 3, "yesno"
      // becomes "yes" and "y" becomes "y" with two blanks.
      answer = console.ReadKeyboard().substr(0, static_cast<std::size_t>(width));
      answer.resize(static_cast<std::size_t>(width), ' ');
      // A nonzero result repeats the prompt without calling TellRefusedAnswer and before the
      // option's check sees the answer.
      if (NormalizeAnswer(context, answer) != 0) continue;
      if (!question.check || question.check(answer)) break;
      TellRefusedAnswer(context, "\"" + std::string(TrimTrailingSpaces(answer)) +
                                     "\" is not one of the answers this question takes");
    }
  }
  if (!question.echo.empty()) {
    const std::string format =
        question.echoFormat.empty() ? "A" + std::to_string(width) : question.echoFormat;
    WriteEchoLine(context, question.echo, format, {answer});
  }
  return answer;
}

// Only the first character counts, so "YES" passes IsOneOf("YN"). The comparison is case-sensitive
// and relies on the answer having been upper-cased. An empty answer or a leading blank is refused,
// even if `letters` contains a blank.
std::function<bool(const std::string&)> IsOneOf(std::string letters) {
  return [letters = std::move(letters)](const std::string& answer) {
    return !answer.empty() && answer[0] != ' ' && letters.find(answer[0]) != std::string::npos;
  };
}

void WriteEchoLine(EngineContext& context, std::string_view name, std::string_view valuesFormat,
                   std::span<const FortranValue> values) {
  WriteEchoRecord(context, name, valuesFormat, values);
}

void WriteEchoLine(EngineContext& context, std::string_view name, std::string_view valuesFormat,
                   std::initializer_list<FortranValue> values) {
  // The span only views the caller's list, which lives until the call returns.
  WriteEchoRecord(context, name, valuesFormat,
                  std::span<const FortranValue>(values.begin(), values.size()));
}

// The refusal happens before any record is returned, so the callers write nothing of a format
// whose value ends the run.
std::vector<std::string> LoggedRecords(EngineContext& context, std::string_view format,
                                       std::span<const FortranValue> values) {
  FormattedOutput output = FormatRecords(format, values);
  // The records are a member of a local object, so without std::move the return would copy them. A
  // typed value is never refused here, however large.
  if (context.modes.INTERACTIVE) return std::move(output.records);
  for (const OverflowedField& field : output.overflowed) {
    const FortranValue& value = values[field.value];
    const double number = value.kind() == FortranValue::Kind::kInteger
                              ? static_cast<double>(value.integer())
                              : value.real();
    // 1E+20 itself is not below the limit and goes on to the line lookup; 9E+19 is logged in
    // whatever form it was given.
    if (std::fabs(number) < kBeyondEveryElement) continue;
    const std::optional<std::string> line = LineOfFileNumber(context, number);
    // No line means the number was not found among those the file gave, for instance because the
    // option computed it, so it is logged.
    if (!line) continue;
    AbortRun(context, "ABORT: " + std::string(TrimSpaces(ShownValue(static_cast<float>(number)))) +
                          " is no value a run can use (\"" +
                          OverflowExcerpt(output.records[field.record], field) + "\"), in " +
                          *line);
  }
  return std::move(output.records);
}

void LogValues(EngineContext& context, std::string_view format,
               std::span<const FortranValue> values) {
  for (const std::string& record : LoggedRecords(context, format, values)) {
    LogRecord(context, record);
  }
}

void LogValues(EngineContext& context, std::string_view format,
               std::initializer_list<FortranValue> values) {
  LogValues(context, format, std::span<const FortranValue>(values.begin(), values.size()));
}

void ShowAndLog(EngineContext& context, std::string_view record) {
  context.io.console->WriteRecord(Window::kDialogue, record);
  LogRecord(context, record);
}

void NoteLightBeyondMesh(EngineContext& context, double share, const std::string& what,
                         const std::string& remedy, std::optional<std::string> line,
                         const std::string& role) {
  // Written as a negated comparison so that a NaN share also returns without a note.
  if (!(share > kLightBeyondMeshNoteShare)) return;
  char amount[32];
  // Three significant digits: a share of 0.0012345 is shown as 0.00123.
  std::snprintf(amount, sizeof amount, "%.3g", share);
  const std::string text = "Note: " + std::string(amount) + " of the power " + what + "; " + remedy;
  // "line 22 of COMMAND.DAT", without the record's text.
  if (line) line = line->substr(0, line->find(':'));
  ShowAndLog(context, "");
  ShowAndLog(context, "     " + text);
  if (line) ShowAndLog(context, "     (" + role + " " + *line + ")");
  // An interactive user has already seen the note in the dialogue, so standard error gets it only
  // in command-file runs.
  if (!context.modes.INTERACTIVE) {
    WarnOnStandardError(context, text + (line ? ", in " + *line : std::string()));
  }
}

void ShowAndLogValues(EngineContext& context, std::string_view format,
                      std::initializer_list<FortranValue> values) {
  const std::span<const FortranValue> list(values.begin(), values.size());
  // All records are formatted and checked first, so a refused value leaves neither the dialogue
  // nor the log with part of the output.
  for (const std::string& record : LoggedRecords(context, format, list)) {
    ShowAndLog(context, record);
  }
}

void StepBackRecording(EngineContext& context, int records) {
  SessionFiles* files = context.io.files;
  // The guard on the count lets Cancel pass on the 0 that Records gives when nothing is being
  // recorded.
  if (records <= 0 || files == nullptr || !files->recording) return;
  files->recording->StepBack(records);
}

RecordedBlock::RecordedBlock(EngineContext& context) : context_(context) {
  SessionFiles* files = context.io.files;
  // The two heading records are already in the file at this point, so they are included in start_
  // and have to be added back in Records.
  if (files != nullptr && files->recording) start_ = files->recording->RecordsWritten();
}

int RecordedBlock::Records() const {
  SessionFiles* files = context_.io.files;
  if (!context_.modes.RECORDING || files == nullptr || !files->recording) return 0;
  // If the headings were records 9 and 10, start_ is 10; after three echo lines the file has 13,
  // and 13 - 10 + 2 gives 5 to take back.
  return files->recording->RecordsWritten() - start_ + kHeadingRecords;
}

void RecordedBlock::Cancel() {
  StepBackRecording(context_, Records());
  // The headings are gone too: a second Cancel() has nothing left to take back.
  SessionFiles* files = context_.io.files;
  if (files != nullptr && files->recording) {
    // Continuing that example, 8 records remain and start_ becomes 10, so Records gives 8 - 10 + 2
    // = 0. A record written after the cancel counts as 1, without the headings.
    start_ = files->recording->RecordsWritten() + kHeadingRecords;
  }
}

}  // namespace lumavert
