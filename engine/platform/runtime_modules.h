// The engine's parts that need GUI libraries are modules opened at run time, so that the engine
// itself starts like a command-line program: the text rasterizer of the graphics raster (QtGui)
// when the first text is measured or drawn, and the desktop backend of the console (Qt Widgets)
// when a run is to open its windows. A run that writes data files only, `--help` and the fuzzing
// harnesses load neither.
//
// The modules sit beside the running executable (the directory of /proc/self/exe), where the
// build puts them next to LUMAVERT and the test programs. A module that is missing, or that
// cannot be loaded or lacks its entry point, is reported in one line naming its file and the
// loader's reason; the caller goes on without it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace lumavert {

class Console;
class TextRasterizer;

// The file names of the modules, and the names and signatures of their entry points; a change to
// the interface of a module changes the version in its entry point's name, so that a stale module
// is refused instead of misread.
inline constexpr char kTextModuleFile[] = "liblumavert_text_module.so";
inline constexpr char kTextModuleEntry[] = "LumavertTextRasterizerV1";
using TextModuleEntry = TextRasterizer*();
inline constexpr char kDesktopModuleFile[] = "liblumavert_desktop_module.so";
inline constexpr char kDesktopModuleEntry[] = "LumavertRunOnDesktopV1";
using EngineOnConsole = std::function<int(Console&)>;
// Runs `run` with the desktop console (the windows' event loop in the calling thread, the engine
// in a thread of its own) and returns what `run` returned.
using DesktopModuleEntry = int(const EngineOnConsole& run);

// The directory of the running executable; empty when it cannot be read.
std::filesystem::path ExecutableDirectory();

// The entry point `entry` of the module `file` beside the executable, loaded on the first call
// and kept for the life of the process; null, with `problem` saying why, when it cannot be had.
void* ModuleEntry(const char* file, const char* entry, std::string& problem);

// The text rasterizer; null when its module cannot be loaded. The first failure is reported on
// stderr, once a process.
TextRasterizer* LoadedTextRasterizer();

// The desktop backend's runner; null, with `problem` saying why, when its module cannot be
// loaded.
DesktopModuleEntry* LoadDesktopBackend(std::string& problem);

}  // namespace lumavert
