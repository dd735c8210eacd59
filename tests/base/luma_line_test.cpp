/*
 * Exercises a three-level container: lines holding named parameters, groups holding keyed lines,
 * and an array holding named groups, tested from the innermost level outwards. Parameters are
 * reached by index, while lines and groups are found by case-sensitive key or name. Adding a
 * duplicate, or adding to a target that does not exist, changes nothing but the log. Tests that
 * provoke such messages therefore create a LogCapture before the first call and compare the
 * complete message list at the end, so an extra message fails them too.
 */
#include "frontend/base/core/luma_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;
using Lines = std::vector<std::string>;

TEST(LumaLine, DefaultsAndParameters) {
  const LogCapture log;
  LumaLine line;
  EXPECT_EQ(line.key, "???");
  EXPECT_EQ(line.comment, "comment???");
  EXPECT_EQ(line.label, -1);
  line.AddParameter("radius", "1");
  // The repeated name adds no entry, so theta lands at index 1 and the count stops at 2. The value
  // "2" leaves no trace but the warning.
  line.AddParameter("radius", "2");
  line.AddParameter("theta", "0");
  EXPECT_EQ(line.GetParameterCount(), 2);
  EXPECT_EQ(line.GetParameterValue(0), "1");  // the first value is kept
  EXPECT_EQ(line.FindParameter("theta"), 1);
  EXPECT_EQ(line.FindParameter("phi"), -1);
  EXPECT_EQ(log.Messages(), Lines{"000 WARNING Duplicate LumaParameter: radius"});
}

TEST(LumaLine, OutOfRangeNameReadsTheKeyButNeverRenamesIt) {
  LumaLine line("RAD", "Radius");
  line.AddParameter("radius", "1");
  line.AddParameter("theta", "0");
  // Two parameters make 0 and 1 the valid indices; -1 and 2 are the nearest ones outside at either
  // end.
  EXPECT_EQ(line.GetParameterName(-1), "RAD");
  EXPECT_EQ(line.GetParameterName(2), "RAD");
  EXPECT_FALSE(line.SetParameterName(2, "other"));
  EXPECT_FALSE(line.SetParameterName(0, "theta"));  // names stay unique within the line
  EXPECT_TRUE(line.SetParameterName(0, "radius_1"));
  // If the rename at index 2 had mirrored the read at index 2, the key would now be "other".
  EXPECT_EQ(line.key, "RAD");
  EXPECT_EQ(line.GetParameterName(0), "radius_1");
}

TEST(LumaLineGroup, UniqueLineKeysAndDuplicates) {
  const LogCapture log;
  LumaLineGroup group("SURF", "1");
  // An empty key asks the group to generate one: LIN first, then LIN_1 and LIN_2, so that lines
  // stay distinguishable by key.
  group.AddLine("", "first");
  group.AddLine("", "second");
  group.AddLine("", "third");
  group.AddLine("KEY", "k");
  // KEY is taken, so no line is added: the size stays at 4 and FindLine still gives the comment
  // "k".
  group.AddLine("KEY", "again");
  ASSERT_EQ(group.GetSize(), 4);
  EXPECT_EQ(group.GetAt(0).key, "LIN");
  EXPECT_EQ(group.GetAt(1).key, "LIN_1");
  EXPECT_EQ(group.GetAt(2).key, "LIN_2");
  EXPECT_EQ(group.FindLine("KEY")->comment, "k");
  EXPECT_EQ(group.FindLine("key"), nullptr);  // keys are case-sensitive
  EXPECT_EQ(group.lastLineKey, "KEY");
  EXPECT_EQ(log.Messages(), Lines{"000 ERROR Duplicated Line: KEY"});
}

TEST(LumaLineGroup, DefaultsAndPostProcess) {
  LumaLineGroup group;
  EXPECT_EQ(group.name, "new group");
  EXPECT_EQ(group.condition, "1");
  EXPECT_EQ(group.instanceNumber, -1);
  // Reading outside the post-process list gives an empty string. Index 0 is outside too while the
  // list is empty.
  EXPECT_EQ(group.GetPostProcess(0), "");
  group.AddPostProcess("REPEAT SURF nsurf");
  EXPECT_EQ(group.GetPostProcess(0), "REPEAT SURF nsurf");
  EXPECT_EQ(group.GetPostProcess(1), "");
  EXPECT_EQ(group.GetPostProcess(-1), "");
}

TEST(LumaLineGroup, SubstituteTokensRenamesWholeTokens) {
  LumaLineGroup group("SURF_1", "n*2 & nn|x");
  group.AddPostProcess("REPEAT SURF n");
  // The first n is followed by x and belongs to the longer name nx, so it stays; the last n ends
  // the text and becomes n_1.
  group.AddPostProcess("nx+n");
  group.newParameterNames = "n_1";
  group.oldParameterNames = "n";
  group.SubstituteTokens();
  // The "n" ending "nn" is followed by '|' and so is renamed too: the front is not examined.
  EXPECT_EQ(group.condition, "n_1*2 & nn_1|x");
  EXPECT_EQ(group.GetPostProcess(0), "REPEAT SURF n_1");
  EXPECT_EQ(group.GetPostProcess(1), "nx+n_1");
}

TEST(LumaLineGroup, CopiesKeepBothNameLists) {
  LumaLineGroup source("SURF_1", "1");
  source.AddLine("A", "a");
  source.newParameterNames = "r_1";
  source.oldParameterNames = "r";
  source.AddPostProcess("p");
  const LumaLineGroup copied(source);
  // Declared first and assigned on its own line, because an initialiser would run the copy
  // constructor again. A member carried over by one of the two operations could be missing from
  // the other.
  LumaLineGroup assigned;
  assigned = source;
  for (const LumaLineGroup* group : {&copied, static_cast<const LumaLineGroup*>(&assigned)}) {
    EXPECT_EQ(group->newParameterNames, "r_1");
    EXPECT_EQ(group->oldParameterNames, "r");
    EXPECT_EQ(group->GetPostProcess(0), "p");
    EXPECT_EQ(group->GetSize(), 1);
  }
  assigned.GetAt(0).comment = "changed";
  EXPECT_EQ(source.GetAt(0).comment, "a");  // deep copy
}

struct CommentCase {
  std::string groupName;
  int instanceNumber;
  std::string comment, prompt;
};

class ExpandCommentTest : public ::testing::TestWithParam<CommentCase> {};

TEST_P(ExpandCommentTest, FillsInstanceAndNameIndex) {
  LumaLineGroup group(GetParam().groupName, "1");
  group.instanceNumber = GetParam().instanceNumber;
  EXPECT_EQ(group.ExpandComment(GetParam().comment), GetParam().prompt);
}

// @@@ takes the instance number with at least two digits, so 3 gives 03 and -1 gives -01.
// @NAMEINDEX takes the number after the underscore plus one: SURF_4 gives 05, and a name without a
// suffix gives 01. The suffix 99999999999 does not fit a 32-bit int; the expected 2147483648 is
// one above the largest such value, so the suffix is capped and the addition must not overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandCommentTest,
    ::testing::Values(CommentCase{"SURF", 3, "Surface @@@", "Surface 03"},
                      CommentCase{"SURF", -1, "Surface @@@", "Surface -01"},
                      CommentCase{"SURF_4", -1, "Layer @NAMEINDEX", "Layer 05"},
                      CommentCase{"SURF", -1, "Layer @NAMEINDEX", "Layer 01"},
                      CommentCase{"S_9", 12, "@@@/@NAMEINDEX", "12/10"},
                      CommentCase{"S_99999999999", -1, "@NAMEINDEX", "2147483648"}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, info.param.groupName,
                                           info.param.instanceNumber);
    });

TEST(LumaLineGroupArray, BuildsGroupsInParserOrder) {
  const LogCapture log;
  LumaLineGroupArray groups;
  EXPECT_EQ(groups.GetGroupText(""), "");
  groups.AddGroup("MAIN", "1");
  groups.AddLumaLine(groups.GetLastGroupName(), "R", "Radius");
  // The empty name selects the last group, here MAIN, and the text handed back is the line key R,
  // so the parameter lands in that line.
  groups.AddLumaParameter(groups.GetLastGroupName(), groups.GetGroupText(""), "radius", "1");
  groups.AddLumaParameter(groups.GetLastGroupName(), groups.GetGroupText(""), "conic", "0");
  // Only a condition is passed; the name GRP is generated. The empty name in the next call then
  // has to become GRP_1.
  groups.AddUniqueGroup("n>1");
  groups.AddGroup("", "1");
  // Refused as a duplicate: MAIN keeps its condition "1", and GRP_1 remains the last group.
  groups.AddGroup("MAIN", "0");
  groups.AddLumaLine("NONE", "X", "x");
  groups.AddLumaParameter("NONE", "X", "p", "1");
  groups.AddLumaParameter("MAIN", "NOLINE", "p", "1");

  // Fatal on failure, because the checks below index groups 1 and 2.
  ASSERT_EQ(groups.GetSize(), 3);
  EXPECT_EQ(groups.GetAt(1).name, "GRP");
  EXPECT_EQ(groups.GetAt(1).condition, "n>1");
  EXPECT_EQ(groups.GetAt(2).name, "GRP_1");
  EXPECT_EQ(groups.GetLastGroupName(), "GRP_1");
  EXPECT_EQ(groups.GetGroupText("MAIN"), "R");
  EXPECT_EQ(groups.GetGroupText("GRP"), "");
  EXPECT_EQ(groups.GetGroupText("NONE"), "");
  EXPECT_EQ(groups.FindGroup("MAIN")->condition, "1");
  EXPECT_EQ(groups.FindGroupIndex("GRP_1"), 2);
  EXPECT_EQ(groups.FindGroupIndex("grp"), -1);
  const LumaLine* line = groups.FindGroup("MAIN")->FindLine("R");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetParameterCount(), 2);
  EXPECT_EQ(line->GetParameterName(1), "conic");
  EXPECT_EQ(log.Messages(),
            (Lines{"000 ERROR Duplicated Group: MAIN",
                   "000 ERROR AddLumaLine: LumaLineGroup NONE does not exist!",
                   "000 ERROR AddLumaParameter: LumaLineGroup NONE does not exist!",
                   "000 ERROR AddLumaParameter: LumaLine NOLINE of LumaLineGroup MAIN does not "
                   "exist!"}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
