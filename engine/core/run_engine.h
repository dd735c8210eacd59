// The engine's main routine: start-up (windows, SETTINGS.LOG, arrays, working subdirectories,
// mode and sizes), then the sessions and their main menu.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/main_menu.h"

namespace lumavert {

class Console;

// Runs the engine with the command-line arguments after the program name, from the directory
// `startDirectory`. Returns the exit status (0 normal end, 1 fatal input or file error,
// 2 internal error or unexpected option result, 3 cancelled at Initial Settings).
int RunEngine(const std::vector<std::string>& args, Console& console,
              const EngineServices& services, const std::filesystem::path& startDirectory);

}  // namespace lumavert
