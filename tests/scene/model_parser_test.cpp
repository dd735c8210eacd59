/*
 * Feeds model text to CModelParser, from fixture files, from strings or line by line, and checks
 * the CModel3D that results: parameters, line groups, function calls, keys and comments. Faulty
 * lines do not stop the parser; it reports them to the log, keeps them as faults with their line
 * numbers and goes on. The log capture therefore has to be created before the model is loaded.
 * Lines depend on what came before them, since a condition set by one applies to later calls and a
 * display line goes into a group declared earlier.
 */
#include "frontend/scene/core/model_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scene/core/model_functions.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::CallLine;
using testing::LoadModelFixture;
using testing::LogCapture;
using testing::MessageBoxCapture;
using testing::ModelFixturePath;
using testing::ParseModelText;

std::string Error(const std::string& text) { return "000 ERROR " + text; }
// The count is that of the arguments after the keyword, and the line is the number in the file.
// The model goes by its default name because the fixture's faulty mm line never gives it another.
std::string WrongCount(const char* keyword, int n, int line) {
  return Error(std::string("(") + keyword + ") wrong no of args: " + std::to_string(n) +
               " line: " + std::to_string(line) + " model:Model???");
}
// For calls from the function table. This message gives the full name, the alias and the allowed
// range, but no line number, so a log reader has to find the line by the function.
std::string BadArity(const char* name, const char* alias, int lo, int hi, int n) {
  return Error(std::string("ERROR - Function ") + name + " (" + alias +
               ") has  argmin: " + std::to_string(lo) + " argmax: " + std::to_string(hi) +
               " args: " + std::to_string(n) + " arguments ! model: Model???");
}
std::string Unknown(const std::string& keyword, int line) {
  return Error("Model??? unknown command: " + keyword + " line " + std::to_string(line));
}

// Each faulty line of the fixture and the one message it gives, in file order. Line numbers are
// those an editor shows: the empty line 3 and the blank-only line 5 count.
TEST(ModelParser, EveryFaultyLineOfTheFixtureGivesItsMessage) {
  LogCapture log;
  const CModel3D model = LoadModelFixture("bad_lines.m3d");
  // The whole log is compared, so an additional message or a changed order fails the test as well.
  const std::vector<std::string> expected = {
      WrongCount("int", 0, 7),
      WrongCount("int", 3, 8),
      WrongCount("bool", 1, 9),
      WrongCount("leng", 0, 10),
      WrongCount("double", 0, 11),
      WrongCount("secke", 0, 12),
      WrongCount("secke", 2, 13),
      WrongCount("string", 1, 14),
      WrongCount("file", 1, 15),
      WrongCount("enum", 1, 16),
      WrongCount("vertex", 1, 17),
      WrongCount("vertexarray", 1, 18),
      WrongCount("sfc", 0, 19),
      WrongCount("roc", 0, 20),
      Error("(roc) unknown parameter UNDECLARED line: 21 model:Model???"),
      WrongCount("dgrp", 0, 22),
      WrongCount("dgrp", 3, 23),
      WrongCount("ppost", 0, 24),
      WrongCount("ppost", 3, 25),
      WrongCount("dlin", 1, 26),
      WrongCount("dlin", 6, 27),
      WrongCount("mm", 1, 28),
      BadArity("AddVertex", "av", 2, 2, 1),
      BadArity("CreateMesh", "cm", 3, 3, 2),
      BadArity("PlaceMesh", "pm", 2, 3, 1),
      BadArity("BeginLoop", "loop", 3, 3, 2),
      BadArity("EndLoop", "next", 2, 2, 1),
      BadArity("EmergentVector", "ev", 1, 2, 3),
      BadArity("GeneralLens", "gel", 4, 9, 3),
      BadArity("PolyPrismMesh", "prism", 4, 8, 3),
      BadArity("ArrowMesh", "arrow", 5, 6, 4),
      BadArity("SetVertex", "sv", 1, 4, 0),
      BadArity("RotateMesh", "rm", 1, 3, 0),
      Unknown("!x", 40),
      Unknown("INT", 41),
      Unknown("int\tN3", 42),
      "000 WARNING Duplicate Parameter: N in model: Model???",
      Error("while parsing expression N+ of Y (syntax error at column 3) line: 44 model:Model???"),
      Error("AddLumaLine: LumaLineGroup  does not exist!"),
      Error("Duplicated Group: G"),
      Error("Duplicated Line: L1"),
      Error("AddPostProcess: Can't find group NOGROUP"),
  };
  EXPECT_EQ(log.Messages(), expected);
  // What the good lines among them did.
  ASSERT_NE(model.FindParameter("N"), nullptr);
  EXPECT_EQ(model.FindParameter("N")->kind, kIntParameter);
  EXPECT_EQ(model.FindParameter("N")->intValue, 4);
  // Calls with a wrong number of arguments are reported and not stored, so none of the fixture's
  // calls is left.
  EXPECT_TRUE(model.Functions().empty());
  ASSERT_EQ(model.Groups().GetSize(), 1);
  // The repeated group G and the repeated line L1 were refused. The comment "first" shows that the
  // earlier line was kept and not overwritten.
  const LumaLineGroup& group = model.Groups().GetAt(0);
  ASSERT_EQ(group.GetSize(), 1);
  EXPECT_EQ(group.GetAt(0).key, "L1");
  EXPECT_EQ(group.GetAt(0).comment, "first");
  EXPECT_EQ(group.GetAt(0).GetParameterCount(), 1);
}

// The parser keeps, for its caller, every line that logged an error, whoever logged it: the
// reader's own reports and those of the model operations (a bad value, a missing group). A
// warning makes no fault.
TEST(ModelParser, FaultsNameEveryLineThatLoggedAnErrorByItsNumberInTheFile) {
  LogCapture log;
  CModelParser parser;
  CModel3D model;
  ASSERT_EQ(parser.LoadModelFile(model, ModelFixturePath("bad_lines.m3d")), 0);
  std::vector<int> lines;
  for (const ModelLineFault& fault : parser.Faults()) {
    lines.push_back(fault.line);
    EXPECT_EQ(fault.errors.size(), 1u) << fault.line;
  }
  std::vector<int> expected;
  for (int line = 7; line <= 42; ++line) expected.push_back(line);
  for (int line : {44, 45, 47, 49, 50}) expected.push_back(line);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(parser.Faults()[36].errors[0],
            "while parsing expression N+ of Y (syntax error at column 3) line: 44 model:Model???");
  // The next file starts without faults.
  parser.SetLines({"mm Good 'no faults'", "int N 1"});
  EXPECT_TRUE(parser.Faults().empty());
}

TEST(ModelParser, BadValueNamesItsModelAndTheLineAnEditorShows) {
  LogCapture log;
  const CModel3D model = ParseModelText("mm Bad 'a faulty model'\n\n\ndouble X 4+*\n");
  EXPECT_EQ(log.Messages(),
            std::vector<std::string>{"000 ERROR while parsing expression 4+* of X (syntax error * "
                                     "at column 3) line: 4 model:Bad"});
  // The line number is noted in the model while it is being parsed, for use in messages, and is
  // back at 0 afterwards.
  EXPECT_EQ(model.sourceLine, 0);
}

TEST(ModelParser, ResultTellsReportedLinesFromAcceptedAndIgnoredOnes) {
  LogCapture log;
  CModelParser parser;
  CModel3D model;
  struct Case {
    const char* line;
    int result;
  };
  // The cases share one model and run in this order. The 0 for an ignored line and the 0 for an
  // accepted one look alike, so a caller cannot tell them apart by the result. Cm is refused
  // because keywords are matched with their case.
  const Case cases[] = {
      {"x", 0},      {"! comment", 0}, {"; comment", 0}, {"int N 1", 0},    {"int N", 1},
      {"cm 1 2", 1}, {"Cm 1 2 3", 1},  {"cm 1 2 3", 0},  {"dlin K T N", 0},  // no group yet:
                                                                             // reported by the
                                                                             // group operation, not
                                                                             // the parser
  };
  for (const Case& c : cases) EXPECT_EQ(parser.ParseModelLine(c.line, model), c.result) << c.line;
}

TEST(ModelParser, DeclaresParametersOfEveryKind) {
  LogCapture log;
  const CModel3D model = LoadModelFixture("library/beam.m3d");
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(model.GetName(), "Beam");
  EXPECT_EQ(model.GetDescription(), "Gaussian beam source");
  EXPECT_EQ(model.GetKeyString(), "BEAM");
  EXPECT_EQ(model.GetKeyComment(), "Beam source");
  EXPECT_EQ(model.GetSubKeyComment(), "Profile");
  EXPECT_EQ(model.GetSecke(), "Source");

  const CModelParameter* npts = model.FindParameter("NPTS");
  ASSERT_NE(npts, nullptr);
  EXPECT_EQ(npts->kind, kIntParameter);
  EXPECT_EQ(npts->intValue, 4);
  EXPECT_EQ(npts->rebuildOnChange, 1);
  const CModelParameter* radius = model.FindParameter("RADIUS");
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->kind, kDoubleParameter);
  EXPECT_EQ(radius->lengthFlag, 1);
  // The text keeps the expression while the number holds its result, here 5.0 for WAIST*2. WAIST
  // therefore has to be declared before RADIUS.
  EXPECT_EQ(radius->valueText, "WAIST*2");
  EXPECT_DOUBLE_EQ(radius->doubleValue, 5.0);
  EXPECT_EQ(model.FindParameter("WAIST")->lengthFlag, 0);
  EXPECT_TRUE(model.FindParameter("SHOWAX")->boolValue);
  EXPECT_DOUBLE_EQ(model.FindParameter("DIR")->vertexValue.z, 1.0);
  const CModelParameter* profile = model.FindParameter("PROFILE");
  // The value 0 gives an array that exists and has no vertices, which is not the same as having no
  // array.
  EXPECT_EQ(profile->valueText, "0");
  ASSERT_TRUE(profile->vertexArray.has_value());
  EXPECT_TRUE(profile->vertexArray->empty());
  EXPECT_EQ(model.FindParameter("TITLE")->valueText, "my beam");
  EXPECT_EQ(model.FindParameter("DATA")->kind, kFileParameter);
  const CModelParameter* shape = model.FindParameter("SHAPE");
  EXPECT_EQ(shape->kind, kEnumParameter);
  // The declaration selects the first of its options. JoinChoices returns the options and
  // JoinChoiceTexts their codes.
  EXPECT_EQ(shape->valueText, "Gauss");
  EXPECT_EQ(shape->JoinChoices(), "Gauss,Flat,Ring");
  EXPECT_EQ(shape->JoinChoiceTexts(), "G,F,R");
}

TEST(ModelParser, ReadsGroupsLinesAndPostProcesses) {
  const CModel3D model = LoadModelFixture("library/beam.m3d");
  ASSERT_EQ(model.Groups().GetSize(), 2);
  const LumaLineGroup& main = model.Groups().GetAt(0);
  EXPECT_EQ(main.name, "MAIN");
  EXPECT_EQ(main.condition, "1");
  ASSERT_EQ(main.GetSize(), 2);
  const LumaLine& size = main.GetAt(1);
  EXPECT_EQ(size.key, "SIZE");
  EXPECT_EQ(size.comment, "Waist, radius");
  ASSERT_EQ(size.GetParameterCount(), 2);
  EXPECT_EQ(size.GetParameterName(0), "WAIST");
  EXPECT_EQ(size.GetParameterName(1), "RADIUS");
  EXPECT_EQ(size.GetParameterValue(1), "%G");
  const LumaLineGroup& axes = model.Groups().GetAt(1);
  // The condition is kept as the text from the file, here the name of a parameter, and not as an
  // evaluated result.
  EXPECT_EQ(axes.condition, "SHOWAX");
  ASSERT_EQ(axes.GetPostProcessCount(), 1);
  EXPECT_EQ(axes.GetPostProcess(0), "RADIUS=WAIST*2");
}

TEST(ModelParser, GroupWithoutNameGetsAUniqueOne) {
  // The display line goes into the group declared last, so the second group has one line. It is
  // stored although X was never declared.
  const CModel3D model = ParseModelText("dgrp 1\ndgrp 0\ndlin K T X\n");
  ASSERT_EQ(model.Groups().GetSize(), 2);
  EXPECT_NE(model.Groups().GetAt(0).name, model.Groups().GetAt(1).name);
  EXPECT_EQ(model.Groups().GetAt(1).GetSize(), 1);
}

TEST(ModelParser, QuotesInTokens) {
  const CModel3D model =
      ParseModelText("dgrp 1 G\ndlin 'KEY 1' 'Text with blanks' P\nstring S 'ab'cd\n");
  // Quotes hold a token with blanks together and are not part of the stored text.
  const LumaLine& line = model.Groups().GetAt(0).GetAt(0);
  EXPECT_EQ(line.key, "KEY 1");
  EXPECT_EQ(line.comment, "Text with blanks");
  EXPECT_EQ(line.GetParameterCount(), 1);
  // 'ab'cd is two tokens, so the string line has three arguments and is refused.
  EXPECT_EQ(model.FindParameter("S"), nullptr);
}

TEST(ModelParser, FunctionConditionAppliesToLaterCallsOnly) {
  // The sfc line stores no call of its own, so four lines give three functions. The first call has
  // the initial condition 1, the two after sfc have N>2. N is not declared, which does not matter
  // because the condition is stored as text.
  const CModel3D model = ParseModelText("rw\nsfc N>2 ignored\nrw\nsw 0 0 1 1\n");
  ASSERT_EQ(model.Functions().size(), 3u);
  EXPECT_EQ(model.Functions()[0].condition, "1");
  EXPECT_EQ(model.Functions()[1].condition, "N>2");
  EXPECT_EQ(model.Functions()[2].condition, "N>2");
  EXPECT_EQ(model.Functions()[2].functionId, kSetWorkbench);
  EXPECT_EQ(model.Functions()[2].arguments, (std::vector<std::string>{"0", "0", "1", "1"}));
}

TEST(ModelParser, KeyAndCommentCallsTakeTheirTextVerbatim) {
  // The comma splits each argument into the part for the key and the part for the subkey. Both
  // calls act while the line is parsed and are stored as functions besides.
  const CModel3D model = ParseModelText("lk LENS,CONVEX\nlc 'Lens,Kind'\n");
  EXPECT_EQ(model.GetKey(), "LENS");
  EXPECT_EQ(model.GetSubKey(), "CONVEX");
  EXPECT_EQ(model.GetKeyComment(), "Lens");
  EXPECT_EQ(model.Functions().size(), 2u);
}

// Every alias of the table is a keyword that stores a call of its own id.
TEST(ModelParser, EveryAliasStoresItsFunction) {
  LogCapture log;
  // Ids start at 1 and run up to and including the count. Model and parser are new in each round,
  // so the call under test is the one at index 0.
  for (int id = 1; id <= kModelFunctionCount; ++id) {
    const std::string line = CallLine(id, false, "1");
    CModel3D model;
    CModelParser parser;
    EXPECT_EQ(parser.ParseModelLine(line, model), 0) << line;
    ASSERT_EQ(model.Functions().size(), 1u) << line;
    EXPECT_EQ(model.Functions()[0].functionId, id) << line;
  }
  EXPECT_TRUE(log.Messages().empty());
}

// A byte-order mark in front of line 1 is no part of its keyword.
TEST(ModelParser, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  LogCapture log;
  CModel3D model = LoadModelFixture("byte_order_mark.m3d");
  EXPECT_TRUE(log.Messages().empty());
  // If the mark stayed attached to the first keyword, the line would be unknown and the model
  // would keep its default name.
  EXPECT_EQ(model.GetName(), "Marked");
  EXPECT_EQ(model.GetDescription(), "saved with a byte-order mark");
  EXPECT_EQ(model.Functions().size(), 1u);
}

TEST(ModelParser, FileThatCannotBeOpenedIsShownAndReported) {
  MessageBoxCapture boxes;
  CModel3D model;
  CModelParser parser;
  const std::string path = ModelFixturePath("no_such_model.m3d");
  // The failure shows in the return value as well as in a box, so a caller can skip the file and
  // go on with the next.
  EXPECT_EQ(parser.LoadModelFile(model, path), 1);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Can't open file " + path});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
