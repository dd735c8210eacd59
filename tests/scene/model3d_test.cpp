/*
 * Exercises the model object directly, with small model texts parsed in place and one library
 * fixture for the copy test. A parameter holds a text and a value computed from it: setters
 * replace the text alone, and CheckParameters later turns texts into values, so the tests read
 * texts straight after a set but values only after a check. Tests that expect messages create a
 * LogCapture before touching the model, so that it sees them all.
 */
#include "frontend/scene/core/model3d.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::LogCapture;
using testing::ParseModelText;

struct KeyCase {
  const char* key;
  const char* keyPart;
  const char* subkeyPart;
};

class KeySplit : public ::testing::TestWithParam<KeyCase> {};

// The same text goes through the key and the key comment, which must split alike. Later commas
// stay in the second part, so "A,B,C" gives "A" and "B,C"; without a comma the second part is
// empty.
TEST_P(KeySplit, SplitsAtTheFirstComma) {
  CModel3D model;
  model.SetKeyString(GetParam().key);
  model.SetKeyCommentString(GetParam().key);
  EXPECT_EQ(model.GetKey(), GetParam().keyPart);
  EXPECT_EQ(model.GetSubKey(), GetParam().subkeyPart);
  EXPECT_EQ(model.GetKeyComment(), GetParam().keyPart);
  EXPECT_EQ(model.GetSubKeyComment(), GetParam().subkeyPart);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySplit,
    ::testing::Values(KeyCase{"BEAM", "BEAM", ""}, KeyCase{"LENS,CONVEX", "LENS", "CONVEX"},
                      KeyCase{"A,B,C", "A", "B,C"}, KeyCase{",X", "", "X"}, KeyCase{"", "", ""}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.key); });

TEST(Model3D, DefaultsOfANewModel) {
  const CModel3D model;
  EXPECT_EQ(model.GetName(), "Model???");
  EXPECT_EQ(model.GetKeyString(), "kuku");
  EXPECT_EQ(model.GetKeyCommentString(), "kuku");
  EXPECT_EQ(model.GetDescription(), "?!?!?!");
  EXPECT_EQ(model.GetSfc(), "1");
  EXPECT_EQ(model.unit, "mm");
}

TEST(Model3D, ParameterTextsAreReadNotEvaluated) {
  CModel3D model = ParseModelText("double A 2*PI\nstring S ' 7.5e1xyz'\n");
  // The text is read as a leading number and the rest is ignored: "2*PI" gives 2, not 6.28, and '
  // 7.5e1xyz' gives 75 after its leading blank is skipped.
  EXPECT_DOUBLE_EQ(model.GetParameterDouble("A"), 2.0);
  EXPECT_DOUBLE_EQ(model.GetParameterDouble("S"), 75.0);
  EXPECT_DOUBLE_EQ(model.GetParameterDouble("NONE"), 0.0);
  EXPECT_EQ(model.GetParameterString("NONE"), "0");
  // Setting does not parse, so even a broken expression is stored and 0 returned; 1 means there is
  // no such parameter.
  EXPECT_EQ(model.SetParameter("A", "oops("), 0);
  EXPECT_EQ(model.GetParameterString("A"), "oops(");
  EXPECT_EQ(model.SetParameter("NONE", "1"), 1);
}

TEST(Model3D, RedeclaredParameterKeepsItsKindAndTakesTheNewText) {
  LogCapture log;
  CModel3D model;
  model.SetName("M");
  model.AddParameter(kIntParameter, "N", "", "3", "");
  // The second declaration returns the existing object, so pointers to N stay valid, and its
  // double kind is dropped.
  CModelParameter* again = model.AddParameter(kDoubleParameter, "N", "", "4.5", "");
  EXPECT_EQ(again, model.FindParameter("N"));
  EXPECT_EQ(again->kind, kIntParameter);
  EXPECT_EQ(again->valueText, "4.5");
  EXPECT_EQ(log.Messages(),
            std::vector<std::string>{"000 WARNING Duplicate Parameter: N in model: M"});
}

TEST(Model3D, CheckParametersFromANamedOneOrFromTheFirst) {
  LogCapture log;
  CModel3D model = ParseModelText("int A 1\nint BB 2\nint C 3\n");
  model.SetParameter("A", "1+");  // broken, but before the start of a named check
  model.SetParameter("C", "30");
  // The check runs from BB to the end: it skips the broken A and still brings C's new text 30 into
  // intValue.
  EXPECT_EQ(model.CheckParameters("BB"), 0);
  EXPECT_EQ(model.FindParameter("C")->intValue, 30);
  EXPECT_EQ(model.CheckParameters("UNKNOWN"), 0);
  // A name of one character checks them all, the broken one included.
  EXPECT_NE(model.CheckParameters("C"), 0);
  EXPECT_NE(model.CheckParameters(""), 0);
}

TEST(Model3D, VertexArraysAreEmptiedByAChecksAndFedByAddVertex) {
  LogCapture log;
  CModel3D model = ParseModelText("vertexarray P 0\nint N 1\n");
  model.AddVertexToArray("P", "", CVertex(1, 2, 3));
  model.AddVertexToArray("P", "Vertex(N,N,N)", CVertex());
  const auto& array = *model.FindParameter("P")->vertexArray;
  ASSERT_EQ(array.size(), 2u);
  EXPECT_DOUBLE_EQ(array[1].y, 1.0);
  model.AddVertexToArray("Q", "", CVertex());
  model.AddVertexToArray("N", "", CVertex());
  model.AddVertexToArray("P", "N+", CVertex());
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"000 ERROR Can't find VertexArray Q",
                                      "000 ERROR No VertexArray N defined",
                                      "000 ERROR AddVertexToArray. parse error in N+"}));
  // A check starts the array afresh, so vertices have to be added again after it.
  model.CheckParameters("");
  EXPECT_TRUE(model.FindParameter("P")->vertexArray->empty());
}

TEST(Model3D, CopiesAreDeep) {
  CModel3D source = LoadModelFixture("library/beam.m3d");
  CModel3D copy = source;
  // Each kind of nested data is changed in the source after copying; a shared pointer or list
  // would show up in the copy.
  source.SetParameter("NPTS", "9");
  source.Groups().GetAt(0).name = "CHANGED";
  source.Functions()[0].arguments[0] = "99";
  EXPECT_EQ(copy.GetParameterString("NPTS"), "4");
  EXPECT_EQ(copy.Groups().GetAt(0).name, "MAIN");
  EXPECT_EQ(copy.Functions()[0].arguments[0], "BEAM");
  EXPECT_EQ(copy.Parameters().GetCount(), source.Parameters().GetCount());
  copy = source;
  EXPECT_EQ(copy.GetParameterString("NPTS"), "9");
  EXPECT_NE(copy.FindParameter("NPTS"), source.FindParameter("NPTS"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
