/*
 * Tests the post-processes that models run when a grid edit changes a parameter: "ppost" entries
 * that insert, append or remove groups of lines and give copies parameters of their own. A test
 * loads a model from a fixture, from the shipped resources or from inline text, sets parameters
 * where the entry needs them, calls DoPostProcess with a group name and the old and new text, then
 * checks the return code, the group order and the parameters. The helpers that set a count keep
 * the order the run needs: read the old text, store the new one, check the parameters, run. The
 * codes seen here are 0 when nothing ran, -1 for a refused or unknown group, 1 or 5 for a
 * completed run and 3 when an entry failed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::LogCapture;
using testing::MessageBoxCapture;
using testing::ParseModelText;

// Names are returned in model order, so a comparison checks where a copy was placed as well as
// that it exists.
std::vector<std::string> GroupNames(const CModel3D& model) {
  std::vector<std::string> names;
  for (const LumaLineGroup& group : model.Groups().Groups()) names.push_back(group.name);
  return names;
}

// Sets the count NSURF of the system fixture and runs the post-processes as a grid edit does.
int SetSurfaceCount(CModel3D& model, const std::string& count) {
  // The old text has to be read before SetParameter overwrites it; equal old and new texts make
  // DoPostProcess return 0 without running anything.
  const std::string old = model.GetParameterString("NSURF");
  model.SetParameter("NSURF", count);
  model.CheckParameters("NSURF");
  return model.DoPostProcess("SYS", old, count);
}

// The fixture declares two groups, so a count of n gives n + 2 groups: 4, 6 and 3 for the counts
// 2, 4 and 1 used below.
TEST(PostProcess, CountKeepsOneCopyPerSurfaceWithItsOwnParameters) {
  CModel3D model = LoadModelFixture("blocks/system.m3d");
  model.SetKeyString("SYSTEM");  // no surface limit here
  ASSERT_EQ(SetSurfaceCount(model, "2"), 1);
  ASSERT_EQ(model.Groups().GetSize(), 4);
  ASSERT_EQ(SetSurfaceCount(model, "4"), 1);
  ASSERT_EQ(model.Groups().GetSize(), 6);
  std::vector<int> numbers;
  // The copies stand in front of their source, at indices 1 to count, so after a count of 1 the
  // source SURF is at index 2.
  for (int g = 1; g <= 4; ++g) numbers.push_back(model.Groups().GetAt(g).instanceNumber);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
  // Copies 3 and 4 use parameters of their own, present in the model.
  const LumaLine& third = model.Groups().GetAt(3).GetAt(0);
  const LumaLine& fourth = model.Groups().GetAt(4).GetAt(0);
  EXPECT_NE(third.GetParameterName(0), "R");
  EXPECT_NE(third.GetParameterName(0), fourth.GetParameterName(0));
  EXPECT_NE(third.GetParameterName(1), fourth.GetParameterName(1));
  ASSERT_NE(model.FindParameter(third.GetParameterName(0)), nullptr);
  // Only the third copy's parameter changes; the fourth keeping 10 shows that the copies share no
  // value.
  model.SetParameter(third.GetParameterName(0), "5");
  model.CheckParameters("");
  EXPECT_EQ(model.FindParameter(fourth.GetParameterName(0))->doubleValue, 10.0);
  EXPECT_EQ(model.FindParameter(third.GetParameterName(0))->doubleValue, 5.0);

  // The name is copied out first because `fourth` refers to a line of a group that the next call
  // removes.
  const std::string removed = fourth.GetParameterName(0);
  ASSERT_EQ(SetSurfaceCount(model, "1"), 1);
  ASSERT_EQ(model.Groups().GetSize(), 3);
  EXPECT_EQ(model.Groups().GetAt(1).instanceNumber, 1);
  EXPECT_EQ(model.FindParameter(removed), nullptr);
  EXPECT_EQ(model.Groups().GetAt(2).name, "SURF");
}

TEST(PostProcess, SameTextRunsNothing) {
  CModel3D model = LoadModelFixture("blocks/system.m3d");
  EXPECT_EQ(model.DoPostProcess("SYS", "2", "2"), 0);
  // An unknown group gives -1, unlike the 0 for an existing group with nothing to run.
  EXPECT_EQ(model.DoPostProcess("NOGROUP", "1", "2"), -1);
  EXPECT_EQ(model.DoPostProcess("SURF", "1", "2"), 0);
  EXPECT_EQ(model.Groups().GetSize(), 2);
}

TEST(PostProcess, PairsOfOneRepetitionStandInReverseOrder) {
  CModel3D model = ParseModelText(
      "int R 0\nint XA 1\nint XB 2\nint N 3\ndgrp 1 HEAD\ndlin R \"R\" R\n"
      "ppost 1,INSGRPS,@THIS,R,A,1,B,N>@@@\ndgrp 0 A\ndlin X \"a\" XA\ndgrp 0 B\ndlin Y \"b\" "
      "XB\n");
  // The entry takes its repetition count from R, which is declared as 0, so R has to be 1 before
  // the run for one copy each of A and B to appear.
  model.SetParameter("R", "1");
  model.CheckParameters("R");
  EXPECT_EQ(model.DoPostProcess("HEAD", "0", "1"), 1);
  EXPECT_EQ(GroupNames(model), (std::vector<std::string>{"HEAD", "B_1", "A_1", "A", "B"}));
  // "@@@" in a pair's condition becomes '_' and the copy's name index.
  EXPECT_EQ(model.FindGroup("B_1")->condition, "N>_1");
}

TEST(PostProcess, SurfaceLimitOfTheSystem) {
  MessageBoxCapture boxes;
  CModel3D model = ParseModelText(
      "mm System \"s\"\nlk GEOP,NSYS\ndgrp 1 SURF_9\nppost 1,REMOVEGRP,X\ndgrp 1 SURF_8\n"
      "ppost 1,REMOVEGRP,X\ndgrp 1 X\n");
  // An unknown group also returns -1, so the box and the surviving X are what identify this as the
  // limit. SURF_8 has the same entry and runs.
  EXPECT_EQ(model.DoPostProcess("SURF_9", "1", "2"), -1);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "The maximum number of surfaces \nis limited to 10 !");
  EXPECT_NE(model.FindGroup("X"), nullptr);
  EXPECT_EQ(model.DoPostProcess("SURF_8", "1", "2"), 5);
  EXPECT_EQ(model.FindGroup("X"), nullptr);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// `offset` becomes the value of OFF, and `left` lists the groups expected to remain, in order.
struct RestCase {
  const char* name;
  int offset;
  std::vector<std::string> left;
};

class RemoveRestTable : public ::testing::TestWithParam<RestCase> {};

// The offset counts from the group that owns the entry: with G at 0, an offset of 2 keeps G and A
// and removes B and C. Offset 0 gives the same result as 1, so G itself is kept.
TEST_P(RemoveRestTable, RemovesFromTheOffsetOn) {
  CModel3D model = ParseModelText("int OFF " + std::to_string(GetParam().offset) +
                                  "\nint P 1\ndgrp 1 G\ndlin L \"l\" P\nppost "
                                  "1,REMOVEREST,OFF\ndgrp 1 A\ndgrp 1 B\ndgrp 1 C\n");
  EXPECT_EQ(model.DoPostProcess("G", "0", "1"), 1);
  EXPECT_EQ(GroupNames(model), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Offsets, RemoveRestTable,
                         ::testing::Values(RestCase{"Zero", 0, {"G"}}, RestCase{"One", 1, {"G"}},
                                           RestCase{"Two", 2, {"G", "A"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PostProcess, FaultyEntriesAreLoggedAndTheRestRun) {
  LogCapture log;
  CModel3D model = ParseModelText(
      "int P 1\ndgrp 1 G\nppost 1\nppost 1,REMOVEGRP,X\nppost 1,FROB\nppost 1+,REMOVEGRP,Y\n"
      "dgrp 1 X\ndgrp 1 Y\n");
  // Of the four entries only the removal of X succeeds. Y survives because its flag "1+" does not
  // parse, and the messages follow the order of the entries.
  EXPECT_EQ(model.DoPostProcess("G", "0", "1"), 3);
  EXPECT_EQ(GroupNames(model), (std::vector<std::string>{"G", "Y"}));
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("ERROR DoPostProcessless then 2 args [1]"), std::string::npos);
  EXPECT_NE(messages[1].find("ERROR DoPostProcessUnknown PostProcess (arg 1) FROB"),
            std::string::npos);
  EXPECT_NE(messages[2].find("ERROR DoPostProcessParseError 1 in PostProcess Flag (arg 0)1+"),
            std::string::npos);
}

TEST(PostProcess, OldAndNewValueStandInTheFlag) {
  CModel3D model =
      ParseModelText("int P 1\ndgrp 1 G\nppost (@NEWVAL)>(@OLDVAL),REMOVEGRP,X\ndgrp 1 X\n");
  // Going from 3 to 2 the flag reads (2)>(3), which is false, so X stays for the second call,
  // where (3)>(2) removes it.
  EXPECT_EQ(model.DoPostProcess("G", "3", "2"), 0);
  EXPECT_EQ(model.DoPostProcess("G", "2", "3"), 5);
}

// INSERTGRP puts its copy directly after G, while APPENDGRP puts it at the end, after Z.
// Conditions are rewritten to the copy's parameter, so Q+1 becomes Q_1+1 in T_1.
TEST(PostProcess, InsertAndAppendCopyTheSourceWithItsOwnParameters) {
  CModel3D model = ParseModelText(
      "int P 1\nint Q 4\ndgrp 1 G\nppost 1,INSERTGRP,T,Q+1\nppost 1,APPENDGRP,1,T,Q+3\n"
      "dgrp 0 T\ndlin L \"t\" Q\ndgrp 1 Z\n");
  EXPECT_EQ(model.DoPostProcess("G", "0", "1"), 1);
  EXPECT_EQ(GroupNames(model), (std::vector<std::string>{"G", "T_1", "T", "Z", "T_2"}));
  EXPECT_EQ(model.FindGroup("T_1")->condition, "Q_1+1");
  EXPECT_EQ(model.FindGroup("T_2")->condition, "Q_2+3");
  EXPECT_EQ(model.FindGroup("T_2")->GetAt(0).GetParameterName(0), "Q_2");
  EXPECT_NE(model.FindParameter("Q_2"), nullptr);
}

// The "(" cannot be evaluated, yet T_1 is still appended. Its line goes on using Q, and the run
// reports 3.
TEST(PostProcess, AppendWhoseSubstituteFailsKeepsTheSourceParameters) {
  LogCapture log;
  CModel3D model = ParseModelText(
      "int P 1\nint Q 4\ndgrp 1 G\nppost 1,APPENDGRP,(,T\ndgrp 0 T\ndlin L \"t\" Q\n");
  EXPECT_EQ(model.DoPostProcess("G", "0", "1"), 3);
  EXPECT_EQ(GroupNames(model), (std::vector<std::string>{"G", "T", "T_1"}));
  EXPECT_EQ(model.FindGroup("T_1")->GetAt(0).GetParameterName(0), "Q");
}

TEST(PostProcess, MapConditionNamesUsesTheAppendedGroupsOwnNames) {
  CModel3D model = ParseModelText("int Q 1\ndgrp 1 T\ndlin L \"t\" Q\n");
  model.Groups().Groups().push_back(model.Groups().GetAt(0));
  model.Groups().GetAt(1).name = "T_1";
  // The copy is made by hand and still uses Q. It needs its new name before this call, which
  // addresses it as T_1 and gives it Q_1.
  model.CloneGroupParameters("T_1", 0);
  EXPECT_EQ(model.MapConditionNames("Q>2", {"T_1"}), "Q_1>2");
  EXPECT_EQ(model.MapConditionNames("Q>2", {}), "Q>2");
  EXPECT_EQ(model.MapConditionNames("", {"T_1"}), "");
}

TEST(PostProcess, WaitCursorIsShownForARunAndRestored) {
  std::vector<bool> calls;
  const WaitCursorHook previous = SetWaitCursorHook([&](bool show) { calls.push_back(show); });
  CModel3D model = ParseModelText("int P 1\ndgrp 1 G\nppost 1,REMOVEGRP,X\ndgrp 1 X\n");
  model.DoPostProcess("G", "0", "1");
  // The hook writes to the local `calls`, so the previous one is put back before that vector goes
  // out of scope.
  SetWaitCursorHook(previous);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// The shipped multilayer model with its number of layers set as a grid edit sets it.
int SetLayerCount(CModel3D& model, const std::string& count) {
  const std::string old = model.GetParameterString("NLAY");
  model.SetParameter("NLAY", count);
  model.CheckParameters("NLAY");
  return model.DoPostProcess("STACK", old, count);
}

CModel3D ShippedMultilayer() {
  CModel3D model;
  CModelParser parser;
  parser.LoadModelFile(
      model, std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/multilayer.m3d");
  return model;
}

TEST(PostProcess, TwoThousandLayersEachGetGroupsAndParametersOfTheirOwn) {
  CModel3D model = ShippedMultilayer();
  // Both counts are taken before the first edit, so later checks measure only what the layers add.
  const int declared = model.Groups().GetSize();
  const size_t parameters = model.Parameters().GetCount();
  constexpr int kLayers = 2000;
  constexpr int kGroupsPerLayer = 8;  // type, A to E, thickness, rotation
  ASSERT_EQ(SetLayerCount(model, std::to_string(kLayers)), 1);
  ASSERT_EQ(model.Groups().GetSize(), declared + kLayers * kGroupsPerLayer);

  std::set<std::string> groupNames;
  std::set<std::string> ownParameters;
  size_t templateParameters = 0;
  for (int g = 1; g <= kLayers * kGroupsPerLayer; ++g) {
    const LumaLineGroup& copy = model.Groups().GetAt(g);
    // Copies stand in layer order, eight to a layer: g from 1 to 8 gives instance 1, and g = 9
    // gives 2.
    ASSERT_EQ(copy.instanceNumber, (g - 1) / kGroupsPerLayer + 1) << copy.name;
    groupNames.insert(copy.name);
    for (const LumaLine& line : copy.Lines()) {
      for (int i = 0; i < line.GetParameterCount(); ++i) {
        ASSERT_NE(model.FindParameter(line.GetParameterName(i)), nullptr);
        ownParameters.insert(line.GetParameterName(i));
        // Counts the parameter uses in the first layer only. The set of names must hold 2000 times
        // as many, which fails if any two uses share a name, within a layer or across layers.
        if (g <= kGroupsPerLayer) ++templateParameters;
      }
    }
  }
  EXPECT_EQ(groupNames.size(), static_cast<size_t>(kLayers * kGroupsPerLayer));
  EXPECT_EQ(ownParameters.size(), templateParameters * kLayers);
  EXPECT_EQ(model.Parameters().GetCount(), parameters + templateParameters * kLayers);
  // Every layer is written: its type line and its thickness line.
  std::vector<std::string> lines;
  model.WriteGroup("", lines, 0, "");
  const auto count = [&lines](const std::string& prompt) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(prompt) != std::string::npos;
    });
  };
  EXPECT_EQ(count("Layer#"), kLayers);
  EXPECT_EQ(count("Thickness:"), kLayers);

  // Copies are made from the last layer down: layer n's groups end in 2001 - n.
  EXPECT_EQ(model.Groups().GetAt(1).name, "LAYERTYPE_2000");
  EXPECT_EQ(model.Groups().GetAt(kLayers * kGroupsPerLayer).name, "LAYERROT_1");

  // Fewer layers take their groups and parameters away; more again take the freed names first.
  ASSERT_EQ(SetLayerCount(model, "3"), 1);
  EXPECT_EQ(model.Groups().GetSize(), declared + 3 * kGroupsPerLayer);
  EXPECT_EQ(model.Parameters().GetCount(), parameters + templateParameters * 3);
  // Layers 1 to 3 kept the suffixes 2000, 1999 and 1998, which freed 1 to 1997. The two new layers
  // are again made from the last down, so layer 5 takes 1 and layer 4 takes 2.
  ASSERT_EQ(SetLayerCount(model, "5"), 1);
  const LumaLineGroup& fifth = model.Groups().GetAt(5 * kGroupsPerLayer);
  EXPECT_EQ(fifth.name, "LAYERROT_1");
  EXPECT_EQ(fifth.GetAt(0).GetParameterName(0), "RotTheta_1");
  EXPECT_EQ(model.Groups().GetAt(4 * kGroupsPerLayer).name, "LAYERROT_2");
  EXPECT_EQ(model.Groups().GetAt(3 * kGroupsPerLayer).name, "LAYERROT_1998");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
