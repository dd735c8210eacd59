/*
 * Looks up entry points in shared libraries beside the executable and keeps each result for the
 * life of the process. ModuleEntry is the cache and calls Load on a miss; the two functions after
 * it cast its untyped pointer to the signature of their module. Failures come back as text and are
 * cached like successes, so a missing module is not looked for again.
 */
#include "engine/platform/runtime_modules.h"

#include <dlfcn.h>

#include <iostream>
#include <map>
#include <mutex>
#include <system_error>

namespace lumavert {
namespace {

// Either entry is set and problem is empty, or entry is null and problem holds the reason.
struct LoadedModule {
  void* entry = nullptr;
  std::string problem;
};

LoadedModule Load(const char* file, const char* entry) {
  const std::filesystem::path directory = ExecutableDirectory();
  if (directory.empty()) {
    return {nullptr,
            std::string(file) + ": the engine's own folder cannot be read (/proc/self/exe)"};
  }
  const std::filesystem::path path = directory / file;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {nullptr, path.string() + " is missing"};
  // Bound now, so that a module built against other libraries fails here and not in mid-run.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror describes the latest failure and clears it, so it is read once, before any other
    // loader call.
    const char* why = ::dlerror();
    return {nullptr, why != nullptr ? std::string(why) : path.string() + " cannot be loaded"};
  }
  void* symbol = ::dlsym(handle, entry);
  if (symbol == nullptr) {
    return {nullptr,
            path.string() + " has no entry point " + entry + " (a module of another build)"};
  }
  return {symbol, {}};
}

}  // namespace

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path();
}

void* ModuleEntry(const char* file, const char* entry, std::string& problem) {
  // Modules are never closed: what they made (a GUI application, fonts) lives as long as the
  // process.
  static std::mutex mutex;
  static std::map<std::string, LoadedModule> loaded;
  // Held during Load too, so two threads cannot load the same entry twice. A module's static
  // initialisers run under this lock and must not call ModuleEntry.
  const std::lock_guard lock(mutex);
  // Neither C string can contain the zero byte, so "ab" with "c" and "a" with "bc" stay different
  // keys.
  const std::string key = std::string(file) + '\0' + entry;
  auto found = loaded.find(key);
  if (found == loaded.end()) found = loaded.emplace(key, Load(file, entry)).first;
  problem = found->second.problem;
  return found->second.entry;
}

TextRasterizer* LoadedTextRasterizer() {
  // The initialiser of a local static runs once even when threads race, and a null result is kept
  // as well, so the message below is not repeated.
  static TextRasterizer* const rasterizer = [] {
    std::string problem;
    auto* entry =
        reinterpret_cast<TextModuleEntry*>(ModuleEntry(kTextModuleFile, kTextModuleEntry, problem));
    if (entry == nullptr) {
      std::cerr << "LUMAVERT: the text module cannot be loaded (" << problem
                << "); plot screens are drawn without their texts and no screen dump is written"
                << std::endl;
      return static_cast<TextRasterizer*>(nullptr);
    }
    return entry();
  }();
  return rasterizer;
}

DesktopModuleEntry* LoadDesktopBackend(std::string& problem) {
  return reinterpret_cast<DesktopModuleEntry*>(
      ModuleEntry(kDesktopModuleFile, kDesktopModuleEntry, problem));
}

}  // namespace lumavert
