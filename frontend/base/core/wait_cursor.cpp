/*
 * Counts the live WaitCursors in one shared depth, and calls the hook as that count leaves zero
 * and as it returns there.
 */
#include "frontend/base/core/wait_cursor.h"

#include <utility>

namespace lumavert::fe {
namespace {

WaitCursorHook& Hook() {
  static WaitCursorHook hook;
  return hook;
}

int& Depth() {
  static int depth = 0;
  return depth;
}

}  // namespace

WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

WaitCursor::WaitCursor() {
  if (Depth()++ == 0 && Hook()) Hook()(true);
}

WaitCursor::~WaitCursor() {
  if (--Depth() == 0 && Hook()) Hook()(false);
}

}  // namespace lumavert::fe
