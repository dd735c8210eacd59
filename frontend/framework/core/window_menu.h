// The Window menu's list of open windows, as MDI programs show it below their window commands:
// one item per child window in the order the windows were opened, the active one checked.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

struct WindowMenuEntry {
  std::string text;
  bool checked = false;
};

// "&1 <title>" to "&9 <title>" for the first nine windows (the digit is the item's mnemonic),
// then "10 <title>" and so on; `active` is the index of the active window (-1: none). An '&' in
// a title is doubled, so that it shows as itself instead of marking a mnemonic.
std::vector<WindowMenuEntry> WindowMenuEntries(const std::vector<std::string>& titles, int active);

}  // namespace lumavert::fe
