/*
 * Serves the answers of a system definition and writes the accepted ones out again. Each question
 * asks FromFile where its answer comes from: an import comes first, then COMMAND.DAT outside
 * Interactive mode, then the keyboard. Typed answers are asked again until they pass, while file
 * values that break a rule end the run through Refuse. `import_` and `save_` hold a value only
 * while an import or a save is under way, so a failed save simply empties `save_` and the
 * definition goes on.
 */
#include "engine/rayoptics/system_input.h"

#include <algorithm>
#include <stdexcept>

#include "common/text.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/list_directed.h"

namespace lumavert {
namespace {

// The format is applied to one value at a time and the pieces are joined without a separator, so
// any spacing has to come from the format or from ShownValue.
std::string Shown(const std::vector<float>& values, const std::string& format) {
  std::string shown;
  for (const float value : values) {
    shown += format.empty() ? ShownValue(value) : FormatRecord(format, {value});
  }
  return shown;
}

}  // namespace

void EndNamingLine(EngineContext& context, const RecordReader& file, int message) {
  if (message != 0) ShowMessage(context, message);
  const SessionFiles* files = context.io.files;
  // Compares addresses, not names: the first branch is taken only when `file` is the session's own
  // COMMAND.DAT reader. For another file, its line name and text are shown here.
  if (files != nullptr && files->commands && &*files->commands == &file) {
    NameWhereTheRunEnded(context);
  } else {
    ShowAndLog(context, "     In " + LineName(file) + ":");
    ShowAndLog(context, "     " + std::string(TrimTrailingSpaces(file.Record())));
  }
  EndSession(context, kExitFatalInput);
}

SystemInput::SystemInput(EngineContext& context) : context_(context) {}

void SystemInput::StartImport(RecordReader file) { import_.emplace(std::move(file)); }
void SystemInput::StopImport() { import_.reset(); }

void SystemInput::StartSave(AtomicFile file) { save_.emplace(std::move(file)); }

void SystemInput::FinishSave() {
  if (!save_) return;
  try {
    save_->Commit();
  } catch (const FileError& error) {
    SaveFailed(error);
  }
  // Also reached after SaveFailed, where the optional is already empty and the reset does nothing.
  // After a commit it stops KeyLine from writing to the finished file.
  save_.reset();
}

void SystemInput::SaveFailed(const FileError& error) {
  // The name is copied first because the reset destroys the AtomicFile that holds it.
  const std::string file = save_->Target().filename().string();
  save_.reset();
  ShowAndLog(context_, "     WARNING: Cannot write " + file + " (" + error.what() + ");");
  ShowAndLog(context_, "     the system is not saved.");
}

bool SystemInput::FromFile() const { return import_.has_value() || !context_.modes.INTERACTIVE; }

const RecordReader& SystemInput::File() const {
  if (import_) return *import_;
  if (context_.io.files == nullptr || !context_.io.files->commands) {
    throw std::logic_error("no file is being read");
  }
  return *context_.io.files->commands;
}

std::string SystemInput::Letters(const std::string& prompt, int width,
                                 const std::function<bool(const std::string&)>& typedCheck) {
  Console& console = *context_.io.console;
  // `typedCheck` is not applied to text from a file; the caller has to judge that text itself.
  if (FromFile()) {
    console.Write(Window::kDialogue, prompt);
    std::string text =
        import_ ? ReadKeyString(context_, *import_, width) : ReadCommandText(context_, width);
    console.WriteRecord(Window::kDialogue, text);
    return text;
  }
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    std::string answer = console.ReadKeyboard().substr(0, static_cast<std::size_t>(width));
    answer.resize(static_cast<std::size_t>(width), ' ');
    if (NormalizeAnswer(context_, answer) != 0) continue;
    if (!typedCheck || typedCheck(answer)) return answer;
  }
}

std::vector<float> SystemInput::Numbers(const std::string& prompt, int count,
                                        const std::vector<AnswerCheck>& checks, int perLine,
                                        const std::string& shownFormat) {
  if (FromFile()) return FileNumbers(prompt, count, checks, perLine, shownFormat);
  return TypedNumbers(prompt, count, checks);
}

std::vector<float> SystemInput::TypedNumbers(const std::string& prompt, int count,
                                             const std::vector<AnswerCheck>& checks) {
  Console& console = *context_.io.console;
  // Shared by all attempts, so a line that fills fewer than `count` values must be refused, or
  // numbers from an earlier attempt could be mixed in.
  std::vector<float> values(static_cast<std::size_t>(count));
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    const std::string line = console.ReadKeyboard();
    ListDirectedReader reader(line);
    for (float& value : values) reader.Read(value);
    if (!reader.Result().ok() || reader.Result().filled != count) continue;
    bool accepted = true;
    // Typed values meet every check, whatever its `everyMode`. The first failure ends the loop, so
    // at most one message is shown and the order of the checks decides which.
    for (const AnswerCheck& check : checks) {
      if (check.accepts(values)) continue;
      if (check.message != 0) ShowMessage(context_, check.message);
      accepted = false;
      break;
    }
    if (accepted) return values;
  }
}

std::array<float, 3> SystemInput::FileLine(int n) {
  // Entries beyond `n` stay zero; FileNumbers copies only the first `n`.
  std::array<float, 3> line{};
  if (n == 3)
    return import_ ? ReadKeyRealTriple(context_, *import_) : ReadCommandValueTriple(context_);
  if (n == 2) {
    const std::array<float, 2> pair =
        import_ ? ReadKeyRealPair(context_, *import_) : ReadCommandValuePair(context_);
    std::copy(pair.begin(), pair.end(), line.begin());
    return line;
  }
  line[0] = import_ ? ReadKeyReal(context_, *import_) : ReadCommandValue(context_);
  return line;
}

std::vector<float> SystemInput::FileNumbers(const std::string& prompt, int count,
                                            const std::vector<AnswerCheck>& checks, int perLine,
                                            const std::string& shownFormat) {
  // A `perLine` of zero would never reduce `left` in the loop below, and FileLine returns at most
  // three numbers.
  if (perLine < 1 || perLine > 3) throw std::invalid_argument("a key line holds 1 to 3 numbers");
  Console& console = *context_.io.console;
  console.Write(Window::kDialogue, prompt);
  std::vector<float> values;
  // With `count` 5 and `perLine` 3, the first key line gives 3 numbers and the second 2; `left`
  // then falls to -1 and the loop ends.
  for (int left = count; left > 0; left -= perLine) {
    const int n = std::min(left, perLine);
    const std::array<float, 3> line = FileLine(n);
    values.insert(values.end(), line.begin(), line.begin() + n);
  }
  // Shown before the checks, so a refused value is already on the screen when its message appears.
  console.WriteRecord(Window::kDialogue, Shown(values, shownFormat));
  for (const AnswerCheck& check : checks) {
    if (check.everyMode && !check.accepts(values)) {
      const std::string given = CollapseSpaces(Shown(values, shownFormat));
      Refuse(check.message, check.refusal.empty()
                                ? (values.size() == 1 ? "the value " : "the values ") + given
                                : check.refusal + ": " + given);
    }
  }
  return values;
}

void SystemInput::KeyLine(std::string_view name, std::string_view format,
                          std::initializer_list<FortranValue> values) {
  WriteEchoLine(context_, name, format, values);
  // The recorded COMMAND.DAT gets its line first, and gets it whether or not a save is open.
  if (!save_) return;
  WriteToSave(
      EchoRecords(name, format, std::span<const FortranValue>(values.begin(), values.size())));
}

void SystemInput::WriteToSave(std::span<const std::string> records) {
  if (!save_) return;
  // The try block encloses the whole loop because SaveFailed empties `save_`; a further Write
  // after a failure would have no file to go to.
  try {
    for (const std::string& record : records) save_->Write(record + "\n");
  } catch (const FileError& error) {
    SaveFailed(error);
  }
}

void SystemInput::Refuse(int message, const std::string& refusal) const {
  if (!FromFile()) {
    if (message != 0) ShowMessage(context_, message);
    AbortRun(context_, "ABORT: " + refusal);
  }
  // EndNamingLine does not return, so the last AbortRun is reached only by a file value whose
  // check has no message. The detail has to be set before the session ends.
  if (message != 0) {
    // The message names the rule; the reason the run ends on also names the values.
    if (!refusal.empty()) SetFatalDetail(context_, refusal);
    EndNamingLine(context_, File(), message);
  }
  AbortRun(context_, "ABORT: " + refusal + " in " + DescribeLine(File()));
}

}  // namespace lumavert
