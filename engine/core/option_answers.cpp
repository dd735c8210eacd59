/*
 * Repeats a keyboard question until its answer is accepted, and ends a command-file run over a
 * value that cannot be used. The refusals add the position in the command file to the caller's
 * text and hand it to AbortRun; the handler makers wrap RefuseCommandValue for later use.
 */
#include "engine/core/option_answers.h"

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"

namespace lumavert {

void AskUntilAccepted(EngineContext& context, std::string_view prompt,
                      const std::function<bool(ListDirectedReader&)>& accept) {
  Console& console = *context.io.console;
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    const std::string line = console.ReadKeyboard();
    // A new reader for each line, so nothing left over from a refused answer reaches the next try.
    ListDirectedReader reader(line);
    if (accept(reader)) return;
    TellRefusedAnswer(context, "the numbers typed are not the ones this question takes");
  }
}

void RefuseCommandValue(EngineContext& context, std::string_view what) {
  AbortRun(context,
           "ABORT: " + std::string(what) + " in " + DescribeLine(*context.io.files->commands));
}

void RefuseCommandValues(EngineContext& context, std::string_view what, int firstLine) {
  AbortRun(context, "ABORT: " + std::string(what) + ", in line " + std::to_string(firstLine) +
                        " and " + DescribeLine(*context.io.files->commands));
}

std::function<void(EngineContext&)> CommandValueRefusal(std::string what) {
  // The handler owns its text, since it may run after the caller's string is gone.
  return [what = std::move(what)](EngineContext& context) { RefuseCommandValue(context, what); };
}

std::function<void(EngineContext&)> CommandValueRefusalAs(std::function<std::string()> describe) {
  return [describe = std::move(describe)](EngineContext& context) {
    RefuseCommandValue(context, describe());
  };
}

}  // namespace lumavert
