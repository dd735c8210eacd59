#include "engine/core/file_name_check.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/answer_check.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_names.h"
#include "engine/platform/printable_text.h"

namespace lumavert {
namespace {

// A name read from a command file has passed the answer check, which refuses every character
// outside the accepted set; a typed name meets the same rule here, so that a name taken at the
// keyboard is one its recorded COMMAND.DAT can give back.
bool HoldsOnlyAnswerCharacters(std::string_view file) {
  return std::all_of(file.begin(), file.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || IsAcceptedAnswerCharacter(c); });
}

std::optional<std::string> NameFault(std::string_view file, std::string_view extension) {
  if (std::optional<std::string> fault = FileNameFault(file, extension)) return fault;
  if (!HoldsOnlyAnswerCharacters(file)) {
    return "a name may hold only letters, digits, blanks and ( ) * + , - . =";
  }
  return std::nullopt;
}

}  // namespace

bool AcceptFileName(EngineContext& context, std::string_view file, std::string_view extension) {
  const std::optional<std::string> fault = NameFault(file, extension);
  if (!fault) return true;
  const std::string text = "\"" + PrintableText(file) + "\" cannot be a file name: " + *fault;
  if (!context.modes.INTERACTIVE) AbortRun(context, "ABORT: " + text);
  Console& console = *context.io.console;
  console.Tone();
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue, "     " + text + ".");
  return false;
}

}  // namespace lumavert
