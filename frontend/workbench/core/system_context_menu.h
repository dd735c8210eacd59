// The system view's context menu: its items with the texts and states they take for the
// selection, the ray tracing switch and the ZY section. GUI-free: the view builds the menu from
// these items and sends the chosen command to itself.
#pragma once

#include <string>
#include <vector>

#include "frontend/framework/core/command_ids.h"

namespace lumavert::fe {

struct ContextMenuItem {
  int id = 0;  // 0: a separator
  std::string text;
  bool enabled = true;
};

// The items in menu order. `selection` is the selected object's name (empty: none).
std::vector<ContextMenuItem> SystemContextMenu(const std::string& selection, bool rayTracing,
                                               bool zySection);

}  // namespace lumavert::fe
