// The engine's two modules, which the build puts beside the engine and the test programs: the
// text module (QtGui) and the desktop windows (Qt Widgets). An engine built where Qt is not found
// has neither; a test that needs one is then skipped, naming it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumavert::testing {

// Why a test cannot run without the module `file`, or nothing when it is there.
inline std::optional<std::string> MissingEngineModule(const std::string& file) {
  if (std::filesystem::exists(std::filesystem::path(LUMAVERT_ENGINE_BINARY).parent_path() / file)) {
    return std::nullopt;
  }
  return file + " is not built (Qt was not found): nothing draws texts or windows";
}

inline std::optional<std::string> MissingTextModule() {
  return MissingEngineModule("liblumavert_text_module.so");
}

inline std::optional<std::string> MissingDesktopModule() {
  return MissingEngineModule("liblumavert_desktop_module.so");
}

}  // namespace lumavert::testing
