// The user's command shell, run in a given directory while the engine waits for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumavert {

// Whether the process's standard input is a terminal, the only place a shell can be used from.
bool StandardInputIsTerminal();

// Runs $SHELL (else /bin/sh) with no arguments in `directory`, the engine's own directory left
// as it is, and waits until the user leaves it. Nothing when it ran; otherwise why it could not.
std::optional<std::string> RunCommandShell(const std::filesystem::path& directory);

}  // namespace lumavert
