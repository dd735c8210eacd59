/*
 * Checks CModelParameter, which holds a value as text together with its typed results, and
 * CModelParameterMap, which keeps parameters in order and finds them by name. The usual path is to
 * set the text, let CheckValue evaluate it against the other parameters of a map, and then read
 * the typed fields or format the value for display or for a command file. Enum parameters take a
 * path of their own, where codes and leading letters are turned into one of the declared options.
 * The rest covers ownership: copies, moves, removal and names that occur twice.
 */
#include "frontend/scene/core/model_parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

// Writes the text field directly instead of going through SetValueText. The default empty text
// replaces the "undefined" of a new parameter, so a case that wants an undefined text must build
// the parameter itself.
std::unique_ptr<CModelParameter> Make(int kind, const char* name, const char* text = "") {
  auto parameter = std::make_unique<CModelParameter>(kind, name, "");
  parameter->valueText = text;
  return parameter;
}

std::vector<std::string> Order(const CModelParameterMap& map) {
  std::vector<std::string> names;
  for (const CModelParameter& parameter : map) names.push_back(parameter.GetName());
  return names;
}

TEST(ModelParameter, NewParametersStartUndefined) {
  const CModelParameter fresh;
  EXPECT_EQ(fresh.kind, kDoubleParameter);
  EXPECT_EQ(fresh.GetName(), "whow!");
  EXPECT_EQ(fresh.unit, "undefined");
  EXPECT_EQ(fresh.valueText, "undefined");
  const CModelParameter named(kIntParameter, "N", "mm");
  EXPECT_EQ(named.unit, "mm");
  EXPECT_EQ(named.valueText, "undefined");
  // Without SetChoices there is no option list at all, which the tests below tell apart from a
  // list that exists.
  EXPECT_FALSE(named.options.has_value());
}

// One text to evaluate, the code CheckValue should return, and the three typed values expected
// afterwards.
struct CheckCase {
  int kind;
  const char* text;
  int code;
  std::int32_t intValue;  // the former values 11, true, 11.5 stay after an error
  bool boolValue;
  double doubleValue;
};

class CheckValueTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckValueTable, StoresAllThreeTypedValuesOrKeepsTheFormerOnes) {
  const CheckCase& c = GetParam();
  CModelParameterMap map;
  // The expression reads the stored number of w, not its text: w has an empty text, which would be
  // an error if it were evaluated, yet w*1.5 gives 3.0.
  map.Add(Make(kDoubleParameter, "w"))->doubleValue = 2.0;
  CModelParameter* p = map.Add(Make(c.kind, "p", c.text));
  // Values that no successful case produces, so a failed check that changed one of them would show
  // up.
  p->intValue = 11;
  p->boolValue = true;
  p->doubleValue = 11.5;
  LogCapture log;
  EXPECT_EQ(p->CheckValue(&map), c.code);
  EXPECT_EQ(p->intValue, c.intValue);
  EXPECT_EQ(p->boolValue, c.boolValue);
  EXPECT_DOUBLE_EQ(p->doubleValue, c.doubleValue);
  EXPECT_EQ(log.Messages().size(), c.code == 0 ? 0u : 1u);
}

// A successful check fills all three values whatever the kind: 7/2 is 3.5 as a double, 3 as an
// integer because the fraction is cut off, and true because it is not zero. 4294967301 is 2 to the
// power of 32 plus 5, so the 32-bit integer keeps 5 while the double keeps the whole number. The
// error codes are 2 for the unclosed parenthesis, 3 for an empty text and 4 for an unknown
// variable.
INSTANTIATE_TEST_SUITE_P(Table, CheckValueTable,
                         ::testing::Values(CheckCase{kIntParameter, "7/2", 0, 3, true, 3.5},
                                           CheckCase{kBoolParameter, "0.0", 0, 0, false, 0.0},
                                           CheckCase{kDoubleParameter, "w*1.5", 0, 3, true, 3.0},
                                           CheckCase{kIntParameter, "4294967301", 0, 5, true,
                                                     4294967301.0},
                                           CheckCase{kIntParameter, "", 3, 11, true, 11.5},
                                           CheckCase{kDoubleParameter, "w+nope", 4, 11, true, 11.5},
                                           CheckCase{kBoolParameter, "(1", 2, 11, true, 11.5}),
                         [](const auto& info) {
                           // GoogleTest needs a distinct name for every case of a suite; the index
                           // goes in because kind and text may repeat.
                           return ::lumavert::testing::CaseName(info.index, "kind", info.param.kind,
                                                                info.param.text);
                         });

TEST(ModelParameter, FailedCheckLogsTheErrorTheTextAndTheName) {
  CModelParameterMap map;
  CModelParameter* p = map.Add(Make(kDoubleParameter, "R", "nope*2"));
  LogCapture log;
  EXPECT_EQ(p->CheckValue(&map), 4);
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                "000 ERROR unknown variable nope in parameter value 'nope*2' of "
                                "parameter R"}));
}

TEST(ModelParameter, VertexKindsStoreOnlyTheVertexAndTextKindsAreNotEvaluated) {
  CModelParameterMap map;
  // The result is the vertex as written: z stays 3.0 and is not multiplied to 15.
  CModelParameter* vertex = map.Add(Make(kVertexParameter, "v", "Vertex(1,2,3)*5"));
  // Preset to show that a vertex check leaves the numeric value alone.
  vertex->doubleValue = 9.0;
  EXPECT_EQ(vertex->CheckValue(&map), 0);
  EXPECT_EQ(vertex->vertexValue.z, 3.0);
  EXPECT_EQ(vertex->doubleValue, 9.0);
  // The text of a vertex array is evaluated too, so the unfinished sum gives code 1, a syntax
  // error.
  CModelParameter* array = map.Add(Make(kVertexArrayParameter, "va", "1+"));
  LogCapture log;
  EXPECT_EQ(array->CheckValue(&map), 1);
  array->valueText = "Vertex(1,2,3)";
  EXPECT_EQ(array->CheckValue(&map), 0);
  // Three open parentheses could not pass as an expression, so code 0 shows that these kinds skip
  // the evaluation.
  for (int kind : {kStringParameter, kFileParameter}) {
    EXPECT_EQ(map.Add(Make(kind, "t", "((("))->CheckValue(&map), 0);
  }
}

// The options and codes as declared, the value as a file would give it, the result of the check,
// and the text the parameter should hold afterwards.
struct OptionCase {
  const char* options;
  const char* codes;
  const char* value;
  int result;
  const char* after;
};

class OptionCheck : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCheck, TurnsCodesAndLeadingLettersIntoTheOption) {
  const OptionCase& c = GetParam();
  CModelParameter p(kEnumParameter, "shape", "");
  p.SetChoices(c.options, c.codes);
  // SetValueText marks the text as newly given, so it may be read as a code. Assigning valueText
  // directly would not go through that step.
  p.SetValueText(c.value);
  LogCapture log;
  EXPECT_EQ(p.CheckOption(), c.result);
  // The second check meets the text the first one left behind. It must return the same result and
  // change nothing, even where the resolved option is also another option's code. Enum checks need
  // no map, so null is passed.
  EXPECT_EQ(p.CheckValue(nullptr), c.result);
  EXPECT_EQ(p.valueText, c.after);
}

// An exact code is tried first, then the text as the beginning of an option. S takes SMALL because
// it comes first, while SQ passes it over and reaches SQUARE. C equals neither CI nor SQ, so it
// falls through to the leading letter of CIRCLE. Case counts: circle matches nothing, and the text
// stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionCheck,
    ::testing::Values(OptionCase{"SMALL,SQUARE", "", "S", 0, "SMALL"},
                      OptionCase{"SMALL,SQUARE", "", "SQ", 0, "SQUARE"},
                      OptionCase{"CIRCLE,SQUARE", "CI,SQ", "SQ", 0, "SQUARE"},
                      OptionCase{"CIRCLE,SQUARE", "CI,SQ", "C", 0, "CIRCLE"},
                      OptionCase{"CIRCLE,SQUARE", "CI,SQ", "circle", 1, "circle"},
                      // An exact option is kept even when an earlier option begins with it.
                      OptionCase{"SQUARE2,SQUARE", "", "SQUARE", 0, "SQUARE"},
                      // A code beyond the last option selects nothing.
                      OptionCase{"A,B", "a,b,c", "c", 1, "c"},
                      OptionCase{"A,B", "a,b,c", "b", 0, "B"},
                      // Codes come before option texts: the file writes codes.
                      OptionCase{"A,B", "B,A", "A", 0, "B"}, OptionCase{"A,B", "B,A", "B", 0, "A"}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.value); });

// Options whose codes are each other's texts: every option is written as its code and read back
// as itself, and checking the held option again (as every build does) never swaps it.
TEST(ModelParameter, OptionsCodedAsEachOtherSurviveWriteReadAndRechecks) {
  for (const std::string option : {"A", "B"}) {
    CModelParameter p(kEnumParameter, "crossed", "");
    p.SetChoices("A,B", "B,A");
    p.SetValueText(option == "A" ? "B" : "A");  // as read from a file: the code of `option`
    LogCapture log;
    ASSERT_EQ(p.CheckValue(nullptr), 0);
    ASSERT_EQ(p.valueText, option);
    // The held option is itself the code of the other one. If a check read it as a code again, the
    // value would flip with each round.
    for (int build = 0; build < 3; ++build) {
      EXPECT_EQ(p.CheckValue(nullptr), 0);
      EXPECT_EQ(p.valueText, option) << "re-check " << build;
    }
    // The written text is a blank followed by the code, so option A, whose code is B, becomes "
    // B".
    const std::string written = p.FormatParameterValue("");
    EXPECT_EQ(written, option == "A" ? " B" : " A");
    CModelParameter readBack(p);
    // Drops the separating blank, as splitting a command line would. The copy brings its option
    // list along and needs nothing but the new text.
    readBack.SetValueText(written.substr(1));
    EXPECT_EQ(readBack.CheckValue(nullptr), 0);
    EXPECT_EQ(readBack.valueText, option);
    EXPECT_TRUE(log.Messages().empty());
  }
  // The option the declaration picks is held too.
  CModelParameter declared(kEnumParameter, "crossed", "");
  declared.SetChoices("A,B", "B,A");
  EXPECT_EQ(declared.CheckValue(nullptr), 0);
  EXPECT_EQ(declared.valueText, "A");
}

TEST(ModelParameter, BadOptionLogsTheOptionsAndCodes) {
  CModelParameter p(kEnumParameter, "shape", "");
  p.SetChoices("CIRCLE,SQUARE", "CI,SQ");
  p.valueText = "T";
  LogCapture log;
  EXPECT_EQ(p.CheckOption(), 1);
  // The first message names the rejected text and the parameter, the second lists the options with
  // their codes in brackets.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"000 ERROR Bad option: T for Parameter shape",
                                      "000 ERROR Legal options are: CIRCLE,SQUARE [CI,SQ]"}));
}

// An enum without a list can accept no value, so its check fails. For other kinds the option check
// does not apply and succeeds whatever the text is.
TEST(ModelParameter, OptionCheckNeedsAnEnumWithOptions) {
  CModelParameter noList(kEnumParameter, "e", "");
  LogCapture log;
  EXPECT_EQ(noList.CheckOption(), 1);
  CModelParameter number(kDoubleParameter, "d", "");
  number.valueText = "zzz";
  EXPECT_EQ(number.CheckOption(), 0);
}

TEST(ModelParameter, SetChoicesKeepsPiecesAsWrittenAndPicksTheFirstOption) {
  CModelParameter p(kEnumParameter, "e", "");
  // Splits at commas without trimming, into "A", " B", an empty piece and "C". The comma at the
  // end starts no fifth piece, and joining the pieces again leaves it out.
  p.SetChoices("A, B,,C,", "");
  EXPECT_EQ(p.valueText, "A");
  EXPECT_EQ(p.GetChoiceCount(), 4);
  EXPECT_EQ(p.GetChoiceText(1), " B");
  EXPECT_EQ(p.GetChoiceText(2), "");
  EXPECT_EQ(p.JoinChoices(), "A, B,,C");
  EXPECT_EQ(p.JoinChoiceTexts(), "");
  // C is also an option of the new list, so SetChoices keeps it instead of going back to the first
  // option, X.
  p.valueText = "C";
  p.SetChoices("X,C", "x1,c1");
  EXPECT_EQ(p.valueText, "C");
  EXPECT_EQ(p.JoinChoiceTexts(), "x1,c1");
  // Two characters or fewer leave the codes as they were.
  p.SetChoices("X,C", "CC");
  EXPECT_EQ(p.JoinChoiceTexts(), "x1,c1");
}

TEST(ModelParameter, ChoicesAreAskedForSafely) {
  CModelParameter p(kEnumParameter, "e", "");
  // This text means that there is no list; an index outside an existing list gives three question
  // marks instead, as the end of this test shows.
  EXPECT_EQ(p.GetChoiceText(0), "!?!");
  EXPECT_EQ(p.GetChoiceCount(), 0);
  p.SelectFirstChoice();
  EXPECT_EQ(p.valueText, "undefined");
  p.SetChoices("", "");
  p.SelectFirstChoice();
  EXPECT_EQ(p.valueText, "undefined");
  p.SetChoices("A,B,C", "");
  p.valueText = "B";
  // Goes back to the first option even though B is valid, unlike SetChoices, which keeps a text
  // that fits.
  p.SelectFirstChoice();
  EXPECT_EQ(p.valueText, "A");
  for (int index : {-1, 3, 5}) EXPECT_EQ(p.GetChoiceText(index), "???");
}

// A value that is not empty takes the place of valueText; an empty one means that the parameter's
// own text is written.
struct CommandValueCase {
  int kind;
  const char* options;  // nullptr: no SetChoices
  const char* codes;
  const char* valueText;
  const char* value;
  const char* expected;
};

class CommandFileValue : public ::testing::TestWithParam<CommandValueCase> {};

TEST_P(CommandFileValue, WritesTheValueTextOrTheOptionsCode) {
  const CommandValueCase& c = GetParam();
  CModelParameter p(c.kind, "p", "");
  if (c.options) p.SetChoices(c.options, c.codes);
  p.valueText = c.valueText;
  EXPECT_EQ(p.FormatParameterValue(c.value), c.expected);
}

// Enum values get a blank in front, other kinds are written as they are. Where an option has no
// code, its first letter is used: CI alone is too short to be taken as a code list, so SQUARE
// gives S, and C1 is the third option beside two codes, so it gives C. ZZ is no option and is
// still cut to its first letter. An empty text leaves just the blank.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandFileValue,
    ::testing::Values(
        CommandValueCase{kEnumParameter, "CIRCLE,SQUARE", "CI,SQ", "CIRCLE", "", " CI"},
        CommandValueCase{kEnumParameter, "CIRCLE,SQUARE", "CI,SQ", "CIRCLE", "SQUARE", " SQ"},
        CommandValueCase{kEnumParameter, "CIRCLE,SQUARE", "", "SQUARE", "", " S"},
        CommandValueCase{kEnumParameter, "CIRCLE,SQUARE", "CI", "SQUARE", "", " S"},
        CommandValueCase{kEnumParameter, "A1,B1,C1", "xa,xb", "C1", "", " C"},
        CommandValueCase{kEnumParameter, "A1,B1", "xa,xb", "ZZ", "", " Z"},
        CommandValueCase{kEnumParameter, nullptr, "", "", "", " "},
        CommandValueCase{kDoubleParameter, nullptr, "", "2.5*w", "", "2.5*w"},
        CommandValueCase{kStringParameter, nullptr, "", "name", "other", "other"}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "kind", info.param.kind,
                                           info.param.valueText);
    });

struct FormatCase {
  int kind;
  double number;  // the integer or the double, by kind
  const char* format;
  const char* expected;
};

class DisplayFormat : public ::testing::TestWithParam<FormatCase> {};

// The text field holds conversions on purpose. It must not turn up for the number kinds, and for
// the string kind it must come out unchanged, without being used as a format.
TEST_P(DisplayFormat, ShowsNumbersInTheCLocaleAndFallsBackOnUnsafeFormats) {
  const FormatCase& c = GetParam();
  CModelParameter p(c.kind, "p", "");
  p.intValue = static_cast<std::int32_t>(c.number);
  p.doubleValue = c.number;
  p.valueText = "%s%s";
  EXPECT_EQ(p.Format(c.format), c.expected);
}

// A format is used if it has a single conversion that suits the kind, with ordinary text and
// doubled percent signs allowed around it. A wrong type, two conversions, a huge width, %n or a
// lone percent sign lead to the default output, so 42 stays "42". That default writes exponents in
// upper case, as in 1E-07.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayFormat,
    ::testing::Values(
        FormatCase{kIntParameter, 42, "", "42"}, FormatCase{kIntParameter, 42, "%5d", "   42"},
        FormatCase{kIntParameter, 42, "%s", "42"}, FormatCase{kIntParameter, 42, "%d%d", "42"},
        FormatCase{kIntParameter, 42, "%99999d", "42"}, FormatCase{kIntParameter, 42, "%f", "42"},
        FormatCase{kDoubleParameter, 0.5, "", "0.5"},
        FormatCase{kDoubleParameter, 0.5, "%.3f mm", "0.500 mm"},
        FormatCase{kDoubleParameter, 0.5, "100%% %g", "100% 0.5"},
        FormatCase{kDoubleParameter, 0.5, "%n", "0.5"},
        FormatCase{kDoubleParameter, 0.5, "%", "0.5"},
        FormatCase{kDoubleParameter, 1e-7, "", "1E-07"},
        FormatCase{kStringParameter, 1, "%d", "%s%s"}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "kind", info.param.kind, info.param.format);
    });

TEST(ModelParameter, CopiesOwnTheirListsAndBelongToNoMap) {
  CModelParameterMap map;
  CModelParameter* original = map.Add(Make(kEnumParameter, "e", "A"));
  original->SetChoices("A,B", "aa,bb");
  original->vertexArray.emplace(2);
  // Gives the original a successor. Without one, the null next pointer of the copy would prove
  // nothing.
  map.Add(Make(kIntParameter, "after"));
  CModelParameter copy(*original);
  EXPECT_EQ(copy.GetNext(), nullptr);
  // A parameter in a map is filed under its name, so renaming it is refused. The copy belongs to
  // no map and may be renamed.
  EXPECT_TRUE(copy.SetName("renamed"));
  EXPECT_FALSE(original->SetName("renamed"));
  // Changes both lists of the copy, so the sizes checked on the original would differ if the two
  // shared storage.
  copy.options->push_back("C");
  copy.vertexArray->clear();
  EXPECT_EQ(original->GetChoiceCount(), 2);
  EXPECT_EQ(original->vertexArray->size(), 2u);
  EXPECT_EQ(copy.JoinChoiceTexts(), "aa,bb");
}

class ParameterMap : public ::testing::Test {
 protected:
  ParameterMap() {
    for (const char* name : {"A", "B", "C"}) map_.Add(Make(kDoubleParameter, name));
  }
  CModelParameterMap map_;
};

TEST_F(ParameterMap, AddsInOrderAndFindsExactNames) {
  EXPECT_EQ(Order(map_), (std::vector<std::string>{"A", "B", "C"}));
  // The parameters are linked in both directions, so the one before B is the first of the map.
  EXPECT_EQ(map_.Find("B")->GetPrevious(), map_.GetFirst());
  EXPECT_EQ(map_.Find("b"), nullptr);
  // Add without an argument files a default parameter under its default name, at the end.
  EXPECT_EQ(map_.Add()->GetName(), "whow!");
  EXPECT_EQ(map_.GetLast(), map_.Find("whow!"));
}

TEST_F(ParameterMap, RemovingFirstMiddleOrLastKeepsTheOrder) {
  map_.Add(Make(kDoubleParameter, "D"));
  // From A, B, C, D this takes the first, then one in the middle, then the last, leaving B. The
  // unknown name after that changes nothing. B must then be first and last at once, with no
  // neighbours.
  map_.Remove("A");
  map_.Remove("C");
  map_.Remove("D");
  map_.Remove("nothing");
  EXPECT_EQ(Order(map_), (std::vector<std::string>{"B"}));
  EXPECT_EQ(map_.GetFirst(), map_.GetLast());
  EXPECT_EQ(map_.GetFirst()->GetPrevious(), nullptr);
  EXPECT_EQ(map_.GetFirst()->GetNext(), nullptr);
  map_.Remove("B");
  EXPECT_EQ(map_.GetFirst(), nullptr);
  EXPECT_EQ(map_.GetLast(), nullptr);
  EXPECT_EQ(map_.GetCount(), 0u);
}

TEST_F(ParameterMap, ASecondParameterOfTheSameNameShadowsTheFirst) {
  CModelParameter* second = map_.Add(Make(kIntParameter, "A"));
  // Both parameters stay in the sequence, but the name leads to the later one.
  EXPECT_EQ(map_.Find("A"), second);
  EXPECT_EQ(Order(map_), (std::vector<std::string>{"A", "B", "C", "A"}));
  // Removes the parameter the name led to, along with the name itself. The earlier A remains in
  // the sequence and can be reached by iterating, not by Find.
  map_.Remove("A");
  EXPECT_EQ(map_.Find("A"), nullptr);
  EXPECT_EQ(Order(map_), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ParameterMap, MakeUniqueNameCountsUpFromOne) {
  map_.Add(Make(kDoubleParameter, "A_1"));
  // A and A_1 are both taken, so counting stops at 2. A free name such as Z comes back without a
  // suffix.
  EXPECT_EQ(map_.MakeUniqueName("A"), "A_2");
  EXPECT_EQ(map_.MakeUniqueName("Z"), "Z");
  EXPECT_EQ(map_.MakeUniqueName("B"), "B_1");
}

TEST_F(ParameterMap, CopiesAreDeepAndCopyingIntoItselfEnds) {
  CModelParameterMap copy(map_);
  copy.Find("A")->doubleValue = 5.0;
  EXPECT_EQ(map_.Find("A")->doubleValue, 0.0);
  // CopyFrom appends and does not replace, so the copy now holds the three names twice. Its first
  // A carries 5.0 and the appended one 0.0.
  copy.CopyFrom(map_);
  EXPECT_EQ(Order(copy), (std::vector<std::string>{"A", "B", "C", "A", "B", "C"}));
  // Source and target are the same map here. The copying has to stop after the three parameters
  // present at the start, although the sequence grows meanwhile.
  map_.CopyFrom(map_);
  EXPECT_EQ(map_.GetCount(), 6u);
  // Assignment does replace: the six parameters already in map_ give way to the six of the copy.
  map_ = copy;
  EXPECT_EQ(map_.Find("A")->doubleValue, 0.0);  // the last copy of A is found
  map_.RemoveAll();
  EXPECT_EQ(map_.GetFirst(), nullptr);
  EXPECT_EQ(Order(copy).size(), 6u);
}

TEST_F(ParameterMap, MovedParametersStayFiledInTheirNewMap) {
  CModelParameterMap moved(std::move(map_));
  EXPECT_EQ(Order(moved), (std::vector<std::string>{"A", "B", "C"}));
  // Q is a free name, so the refusal shows that the parameter still counts as filed in a map after
  // the move.
  EXPECT_FALSE(moved.Find("A")->SetName("Q"));
  moved.Remove("B");
  // Removing by name joins the neighbours, so both the names and the links have to have moved
  // along.
  EXPECT_EQ(moved.Find("A")->GetNext(), moved.Find("C"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
