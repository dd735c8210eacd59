/*
 * Checks that the recent-file list stays bounded, ordered and free of repeats, both when paths are
 * added one at a time and when a whole list is assigned.
 */
#include "frontend/framework/core/recent_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using Paths = std::vector<std::string>;

TEST(RecentFileList, LatestFirstWithoutRepeatsAndAtMostEight) {
  CRecentFileList list;
  for (int i = 1; i <= 9; ++i) list.Add("/r/" + std::to_string(i) + "/COMMAND.DAT");
  EXPECT_EQ(list.GetCount(), 8);
  // Nine adds overflow the default limit of eight, so path 1, the oldest, drops out and path 2 is
  // last.
  EXPECT_EQ(list.Get(0), "/r/9/COMMAND.DAT");
  EXPECT_EQ(list.Get(7), "/r/2/COMMAND.DAT");
  // Adding a path already listed moves it to the front instead of growing the list.
  list.Add("/r/5/COMMAND.DAT");
  EXPECT_EQ(list.Get(0), "/r/5/COMMAND.DAT");
  EXPECT_EQ(list.GetCount(), 8);
  EXPECT_EQ(list.Get(8), "");
  EXPECT_EQ(list.Get(-1), "");
}

TEST(RecentFileList, AssignDropsEmptyAndRepeatedEntries) {
  CRecentFileList list(3);
  // Order is kept here, unlike repeated Add: the second "/a" is skipped, and "/d" exceeds the
  // limit of three.
  list.Assign({"/a", "", "/b", "/a", "/c", "/d"});
  EXPECT_EQ(list.Entries(), (Paths{"/a", "/b", "/c"}));
  list.Remove(1);
  // Only indices 0 and 1 remain, so removing 7 must change nothing.
  list.Remove(7);
  EXPECT_EQ(list.Entries(), (Paths{"/a", "/c"}));
  list.Add("");
  EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
