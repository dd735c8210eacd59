// The answers of a system definition, from whichever source serves them: the keyboard
// (Interactive), the next key lines of COMMAND.DAT (Step and Zoom) or the key lines of a system
// file being imported (Interactive only). Every accepted answer becomes a key line of the
// recorded COMMAND.DAT and, while a system file is being saved, the same line of that file.
//
// A question carries two kinds of checks: range checks that only a typed answer meets (the
// prompt is asked again, silently), and checks that hold in every mode. A typed answer that
// fails one of the latter is asked again after the check's message; a value read from a file
// ends the run after that message and a record naming the file's line.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_error.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/record_reader.h"

namespace lumavert {

// A check of the values of one answer. `message` is shown when it fails (0: none); a check with
// `everyMode` also applies to values read from a file, and `refusal` then says what is wrong
// when there is no message to say it.
struct AnswerCheck {
  std::function<bool(std::span<const float>)> accepts;
  int message = 0;
  bool everyMode = false;
  std::string refusal;
};

class SystemInput {
 public:
  explicit SystemInput(EngineContext& context);

  // Values now come from this system file, until StopImport().
  void StartImport(RecordReader file);
  void StopImport();
  bool Importing() const { return import_.has_value(); }
  // Key lines now also go to a new system file; it replaces an older one of its name only when
  // FinishSave() commits it, so a run that ends early leaves the older file as it was.
  void StartSave(AtomicFile file);
  void FinishSave();
  bool Saving() const { return save_.has_value(); }

  // True while answers come from a file (COMMAND.DAT or the system file).
  bool FromFile() const;
  // The file the last answer was read from.
  const RecordReader& File() const;

  // `width` letters, upper-cased. Typed answers go through NormalizeAnswer and are asked again
  // until `typedCheck` accepts them (empty: any); from a file they are shown after the prompt.
  std::string Letters(const std::string& prompt, int width,
                      const std::function<bool(const std::string&)>& typedCheck = {});
  // `count` numbers asked by one prompt: typed on one line (asked again when they cannot be
  // read), from a file `perLine` (1 to 3) to a key line. `shownFormat` shows file values after
  // the prompt (empty: list-directed).
  std::vector<float> Numbers(const std::string& prompt, int count,
                             const std::vector<AnswerCheck>& checks = {}, int perLine = 3,
                             const std::string& shownFormat = "");

  // Writes a key line to the recorded COMMAND.DAT and to the system file being saved.
  void KeyLine(std::string_view name, std::string_view format,
               std::initializer_list<FortranValue> values);
  // Writes whole records to the system file being saved.
  void WriteToSave(std::span<const std::string> records);

  // A value failed a check that ends the run: `message` (or, without one, an "ABORT:" text with
  // `refusal`) and, for a value read from a file, the line it came from.
  [[noreturn]] void Refuse(int message, const std::string& refusal) const;

 private:
  std::vector<float> TypedNumbers(const std::string& prompt, int count,
                                  const std::vector<AnswerCheck>& checks);
  std::vector<float> FileNumbers(const std::string& prompt, int count,
                                 const std::vector<AnswerCheck>& checks, int perLine,
                                 const std::string& shownFormat);
  // A write to the system file failed: the file is dropped (an older one stays) with a warning.
  void SaveFailed(const FileError& error);
  // The next `n` (1 to 3) numbers of a key line of the file being read.
  std::array<float, 3> FileLine(int n);

  EngineContext& context_;
  std::optional<RecordReader> import_;
  std::optional<AtomicFile> save_;
};

// Ends the run after message `message` (0: none) with a record naming the line of `file` just
// read.
[[noreturn]] void EndNamingLine(EngineContext& context, const RecordReader& file, int message);

}  // namespace lumavert
