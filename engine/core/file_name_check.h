// The one check every name the user gives goes through before it becomes a file of the working
// subdirectory (see engine/platform/file_names.h for what a name may hold). A typed name also
// keeps to the characters a command file accepts in a text, so that the keyboard takes exactly
// the names its recorded COMMAND.DAT can give back.
#pragma once

#include <string_view>

#include "engine/core/engine_state.h"

namespace lumavert {

// True when `file` (a stem followed by `extension`) can be used. Otherwise a command-file run
// ends with an ABORT naming the name, the reason and the COMMAND.DAT line; at the keyboard the
// reason is shown with a tone and false tells the caller to ask again.
bool AcceptFileName(EngineContext& context, std::string_view file, std::string_view extension);

}  // namespace lumavert
