// The Window menu's list of open windows: numbered with mnemonics for the first nine, the active
// one checked, an '&' of a title shown as itself.
#include "frontend/framework/core/window_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(WindowMenu, NumbersTheWindowsAndChecksTheActiveOne) {
  const std::vector<WindowMenuEntry> entries =
      WindowMenuEntries({"View3D of DEMO", "Script: R&D.DAT"}, 1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "&1 View3D of DEMO");
  EXPECT_FALSE(entries[0].checked);
  EXPECT_EQ(entries[1].text, "&2 Script: R&&D.DAT");
  EXPECT_TRUE(entries[1].checked);
}

TEST(WindowMenu, OnlyTheFirstNineHaveAMnemonicAndNoneIsCheckedWithoutAnActiveWindow) {
  const std::vector<WindowMenuEntry> entries =
      WindowMenuEntries(std::vector<std::string>(11, "W"), -1);
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[8].text, "&9 W");
  EXPECT_EQ(entries[9].text, "10 W");
  EXPECT_EQ(entries[10].text, "11 W");
  for (const WindowMenuEntry& entry : entries) EXPECT_FALSE(entry.checked);
  EXPECT_TRUE(WindowMenuEntries({}, 0).empty());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
