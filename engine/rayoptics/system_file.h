// System files XXXX.SYS: a geometric-optical system kept on disk, so that a later Interactive
// definition can import it instead of having it typed again. The body is exactly the key lines
// the definition records in COMMAND.DAT, between a 9-line header (free for notes above its
// separator line) and a 2-line trailer written after the Destination plane.
//
// These are the Interactive dialogues that open a definition: the import question, or the name
// question followed by the save question.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/session_texts.h"
#include "engine/rayoptics/system_input.h"

namespace lumavert {

// The file of a system: its name without the blanks around it, and ".SYS".
std::string SystemFileName(const std::string& systemName);

std::vector<std::string> SystemFileHeader(const SessionClock& clock, const std::string& fileName);
std::vector<std::string> SystemFileTrailer();

// How an Interactive definition starts.
struct SystemOpening {
  bool abandoned = false;  // the user gave up looking for a file to import
  bool save = false;       // the user chose to save the system in its file
  std::string name;        // the system's name, as typed or as the imported file gives it
};

// Clears the dialogue window and shows the title of a system being read, between two rules of
// its length, indented by `indent` blanks.
void ShowSystemTitle(EngineContext& context, int indent, const std::string& title);

// Asks whether to import a system file. An import found starts on `input` (SESSION.DAT names the
// file); otherwise the name is asked, and then whether to save the system.
SystemOpening OpenInteractiveDefinition(EngineContext& context, SystemInput& input);

// Starts the save of a system on `input`: logs it and writes the file's header. The file
// replaces an older one only when the save finishes. When it cannot be created the definition
// goes on unsaved, after a warning.
void StartSystemFile(EngineContext& context, SystemInput& input, const std::string& fileName);

}  // namespace lumavert
