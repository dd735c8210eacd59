// The desktop backend as a module: the engine opens it at run time when a run is to show its
// windows (runtime_modules.h), so that only such runs load Qt Widgets.
#include <type_traits>

#include "engine/platform/desktop/desktop_console.h"
#include "engine/platform/runtime_modules.h"

extern "C" __attribute__((visibility("default"))) int LumavertRunOnDesktopV1(
    const lumavert::EngineOnConsole& run) {
  return lumavert::RunOnDesktop(run);
}

// The entry point keeps the signature the engine calls it with.
static_assert(std::is_same_v<decltype(LumavertRunOnDesktopV1), lumavert::DesktopModuleEntry>);
