// The core's way to show the wait cursor during a long operation without knowing the GUI: the
// application installs a hook that sets and restores the real cursor; without one nothing
// happens. A WaitCursor shows it for its own life; of nested ones only the outermost calls the
// hook.
#pragma once

#include <functional>

namespace lumavert::fe {

// Called with true when the wait cursor is to be shown and false when it is to be restored.
using WaitCursorHook = std::function<void(bool show)>;

// Installs `hook` (none: no cursor) and returns the one it replaces.
WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace lumavert::fe
