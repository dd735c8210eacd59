#include "engine/core/file_name_check.h"

#include <optional>
#include <string>

#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_names.h"
#include "engine/platform/printable_text.h"

namespace lumavert {

bool AcceptFileName(EngineContext& context, std::string_view file, std::string_view extension) {
  const std::optional<std::string> fault = FileNameFault(file, extension);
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
