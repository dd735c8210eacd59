// Menus as data: the main window builds its menu bars from these tables, so that which command an
// item sends is visible in one place. A text may carry an accelerator after a tab
// ("&Save\tCtrl+S"); it becomes the item's shortcut.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

struct MenuItem {
  std::string text;             // empty: a separator
  int id = 0;                   // the command sent; 0 for a separator or a submenu
  std::vector<MenuItem> items;  // not empty: a submenu titled `text`
};

// The top-level menus of one menu bar, each a MenuItem with items.
using MenuResource = std::vector<MenuItem>;

}  // namespace lumavert::fe
