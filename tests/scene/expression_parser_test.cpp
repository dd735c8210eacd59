/*
 * Pins down the expression evaluator: grammar, error codes, partial results, vector values,
 * nesting limit and the collection of variable names. Most checks are table rows evaluated against
 * one set of parameters, each row giving a text with its code, value and message. The evaluator
 * returns the code, writes the value to an output argument and keeps the details of the last error
 * for later queries, so the error has to be read before the next evaluation replaces it. Several
 * results differ from ordinary arithmetic, and the rows record them as the behaviour to keep.
 */
#include "frontend/scene/core/expression_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/model_parameter.h"
#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The parameters every table row may name.
CModelParameterMap MakeModelMap() {
  // Names and values here are tied to the numbers in the tables below; changing one changes the
  // expected results of the rows that use it.
  CModelParameterMap map;
  // Ownership moves into the map, and the returned pointer lets the caller fill in the typed value
  // afterwards. Text and typed value are set separately, so both must be given where a row reads
  // the number.
  auto add = [&map](int kind, const char* name, const char* text) {
    auto parameter = std::make_unique<CModelParameter>(kind, name, "");
    parameter->valueText = text;
    return map.Add(std::move(parameter));
  };
  add(kIntParameter, "n", "7")->intValue = 7;
  add(kDoubleParameter, "d", "2.5")->doubleValue = 2.5;
  add(kBoolParameter, "b", "1")->boolValue = true;
  add(kVertexParameter, "v", "Vertex(1,2,3)")->vertexValue = CVertex(1, 2, 3);
  add(kVertexArrayParameter, "va", "0");
  add(kStringParameter, "s", "hello");
  add(kFileParameter, "f", "a.txt");
  // An enum's text is itself looked up as a name: shape holds CIRCLE, and the parameter CIRCLE
  // below holds 4, so shape evaluates to 4.
  add(kEnumParameter, "shape", "CIRCLE")->SetChoices("CIRCLE,SQUARE", "");
  add(kDoubleParameter, "CIRCLE", "4")->doubleValue = 4.0;
  // This enum points at another enum. The lookup does not go on to a second level, so the name
  // counts as unknown.
  add(kEnumParameter, "toEnum", "shape");
  add(kEnumParameter, "toNothing", "MISSING");
  // A dot followed by letters belongs to the name, so these two must be read as single tokens and
  // not as a name and a number.
  add(kDoubleParameter, "IX01.dat", "1")->doubleValue = 1.0;
  add(kDoubleParameter, "IY01.dat", "2")->doubleValue = 2.0;
  add(kDoubleParameter, "Sig1_1", "0.25")->doubleValue = 0.25;
  return map;
}

// On failure the scalar is not ignored: it is the partial value that the evaluator must leave in
// the result.
struct ExpressionCase {
  const char* text;
  int code;
  double scalar;           // NaN: the result must be NaN
  const char* error = "";  // the error text; checked when the code is not 0
};

void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

// GoogleTest builds a new fixture for each row, so no row sees a map used by another.
class ExpressionTable : public ::testing::TestWithParam<ExpressionCase> {
 protected:
  CModelParameterMap map_ = MakeModelMap();
};

TEST_P(ExpressionTable, YieldsValueOrFirstErrorWithPartialValue) {
  const ExpressionCase& c = GetParam();
  // No row expects 99, so a result that the evaluator left untouched shows up as a failure.
  ExpressionValue result(99.0);
  const int code = EvaluateExpression(c.text, result, &map_);
  EXPECT_EQ(code, c.code);
  // NaN equals nothing, itself included, so an ordinary comparison could not confirm it.
  if (std::isnan(c.scalar)) {
    EXPECT_TRUE(std::isnan(result.AsDouble())) << result.AsDouble();
  } else {
    EXPECT_DOUBLE_EQ(result.AsDouble(), c.scalar);
  }
  // Messages are compared exactly, with the trailing blank that stays when there is no token to
  // name.
  EXPECT_EQ(GetLastExpressionError(), c.code == 0 ? "" : c.error);
}

// Traces: "3+1>2" is 3+(1>2) = 3+0 = 3, and "2=2*3" is (2=2)*3 = 3. "2^3^0" is 2^(3^0) = 2^1 = 0,
// as both sides are true. In "-2^0" the sign is applied first, giving (-2)^0 = 1. The remainder
// takes the sign of the left side, works beyond 32 bits, and with a zero divisor returns the left
// side. Text after a complete expression is ignored, so "2 3" is 2.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionTable,
    ::testing::Values(ExpressionCase{"1+2*3", 0, 7}, ExpressionCase{"(1+2)*3", 0, 9},
                      ExpressionCase{"10-4-3", 0, 3}, ExpressionCase{"8/2/2", 0, 2},
                      ExpressionCase{"2*3/4", 0, 1.5},
                      // Comparisons and logic bind as tightly as "*" and group to the left.
                      ExpressionCase{"3+1>2", 0, 3}, ExpressionCase{"2=2*3", 0, 3},
                      ExpressionCase{"1|0&0", 0, 0}, ExpressionCase{"1<2=1", 0, 1},
                      // "^" is an exclusive or, binds tighter than "*", groups to the right.
                      ExpressionCase{"2^3", 0, 0}, ExpressionCase{"2^0", 0, 1},
                      ExpressionCase{"2^3^0", 0, 0}, ExpressionCase{"2*3^0", 0, 2},
                      ExpressionCase{"-2^0", 0, 1}, ExpressionCase{"7 % 3", 0, 1},
                      ExpressionCase{"-7 % 3", 0, -1}, ExpressionCase{"7.5 % 2", 0, 1.5},
                      ExpressionCase{"5 % 0", 0, 5}, ExpressionCase{"1e10 % 3", 0, 1},
                      ExpressionCase{"-1e10 % 7", 0, -4}, ExpressionCase{"2 3", 0, 2},
                      ExpressionCase{"2)", 0, 2}, ExpressionCase{"2!3", 0, 2},
                      ExpressionCase{"(1))", 0, 1}, ExpressionCase{"\t 4 \t", 0, 4}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// An operand takes one prefix operator. "2*-3" works because the minus is the first one of its
// operand, while in "--2" the second minus stands where a value is expected; parentheses are
// needed to stack them.
INSTANTIATE_TEST_SUITE_P(Unary, ExpressionTable,
                         ::testing::Values(ExpressionCase{"-2", 0, -2}, ExpressionCase{"+3", 0, 3},
                                           ExpressionCase{"2*-3", 0, -6},
                                           ExpressionCase{"-(2+3)", 0, -5},
                                           ExpressionCase{"!0", 0, 1}, ExpressionCase{"!5", 0, 0},
                                           ExpressionCase{"--2", 1, 0, "syntax error -"},
                                           ExpressionCase{"-!1", 1, 0, "syntax error !"}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.index, info.param.text);
                         });

// An exponent without digits is dropped, so "1e+" is 1, but a second dot or exponent makes the
// number an error. In "3+1.2.3" the sum so far, 3, survives as the partial value. Division by zero
// is no error and follows floating-point rules.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ExpressionTable,
    ::testing::Values(ExpressionCase{"1e5+3", 0, 100003}, ExpressionCase{"2e-1", 0, 0.2},
                      ExpressionCase{"2E+2", 0, 200}, ExpressionCase{"1.", 0, 1},
                      ExpressionCase{".5", 0, 0.5}, ExpressionCase{"1e", 0, 1},
                      ExpressionCase{"1e+", 0, 1}, ExpressionCase{".", 0, 0},
                      ExpressionCase{"1.2.3", 1, 0, "syntax error "},
                      ExpressionCase{"1e5e2", 1, 0, "syntax error "},
                      ExpressionCase{"1e5.2", 1, 0, "syntax error "},
                      ExpressionCase{"3+1.2.3", 1, 3, "syntax error "},
                      ExpressionCase{"1/0", 0, kInf}, ExpressionCase{"-1/0", 0, -kInf},
                      ExpressionCase{"0/0", 0, kNaN}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// Names are case-sensitive, so pi is unknown while PI is built in. The strings "hello" and "a.txt"
// evaluate to 5, their length, and vertex parameters to 0. The two failing enums differ in their
// partial value: 0 when the text names another enum, 1 when it names nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, ExpressionTable,
    ::testing::Values(
        ExpressionCase{"PI", 0, 3.141592653589793}, ExpressionCase{"EULER", 0, 2.718281828459045},
        ExpressionCase{"true+true", 0, 2}, ExpressionCase{"false", 0, 0},
        ExpressionCase{"pi", 4, 1, "unknown variable pi"}, ExpressionCase{"n/2", 0, 3.5},
        ExpressionCase{"d", 0, 2.5}, ExpressionCase{"b", 0, 1}, ExpressionCase{"v", 0, 0},
        ExpressionCase{"va", 0, 0}, ExpressionCase{"s", 0, 5}, ExpressionCase{"f", 0, 5},
        ExpressionCase{"shape", 0, 4}, ExpressionCase{"toEnum", 4, 0, "unknown variable toEnum"},
        ExpressionCase{"toNothing", 4, 1, "unknown variable toNothing"},
        ExpressionCase{"IX01.dat + IY01.dat", 0, 3}, ExpressionCase{"Sig1_1*4", 0, 1},
        // A comma does not end a name.
        ExpressionCase{"d,3", 4, 1, "unknown variable d,3"}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// Roots and logarithms use the absolute value, so sqrt(-16) is 4. Functions are matched together
// with their argument count, which makes sin(1,2) an unknown function and not a wrong count.
// Cutting at each comma hands "pow(2" to the evaluator as the first argument of the nested pow,
// hence the parenthesis error. A blank before the parenthesis turns sin into a variable. A failed
// argument makes the call count as 0, so "2 + sin(FOO)" leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Functions, ExpressionTable,
    ::testing::Values(ExpressionCase{"pow(2,3)", 0, 8},
                      ExpressionCase{"atan(1)*4", 0, 3.141592653589793},
                      ExpressionCase{"sqrt(-16)", 0, 4}, ExpressionCase{"ln(-EULER)", 0, 1},
                      ExpressionCase{"log(-100)", 0, 2}, ExpressionCase{"abs(-3)", 0, 3},
                      ExpressionCase{"exp(0)", 0, 1}, ExpressionCase{"not(0)", 0, 1},
                      ExpressionCase{"sgn(-5)", 0, -1}, ExpressionCase{"sgn(0)", 0, 0},
                      ExpressionCase{"dsin(90)", 0, 1}, ExpressionCase{"dcos(180)", 0, -1},
                      ExpressionCase{"cosh(0)+sinh(0)+tanh(0)", 0, 1},
                      ExpressionCase{"and(1,0)", 0, 0}, ExpressionCase{"or(0,2)", 0, 1},
                      ExpressionCase{"xor(1,1)", 0, 0}, ExpressionCase{"mod(-7,3)", 0, -1},
                      ExpressionCase{"mod(7.5,2)", 0, 1.5}, ExpressionCase{"pow(n, 2) - 1", 0, 48},
                      ExpressionCase{"sin(1,2)", 5, 0, "unknown function sin"},
                      ExpressionCase{"f()", 5, 0, "unknown function f"},
                      ExpressionCase{"1+f(1,2,3,4)", 6, 1, "bad number of arguments f"},
                      ExpressionCase{"f(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)", 6, 0,
                                     "bad number of arguments "},
                      // Arguments are cut at every comma, nested parentheses notwithstanding.
                      ExpressionCase{"pow(pow(2,3),2)", 2, 0, "unbalanced parenthesis "},
                      ExpressionCase{"sin (1)", 4, 1, "unknown variable sin"},
                      ExpressionCase{"2 + sin(FOO)", 4, 2, "unknown variable FOO"},
                      ExpressionCase{"sin( )", 3, 0, "no expression present "}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// An unknown name counts as 1 and ends the reading, while pending operators are still applied: "2
// + FOO" leaves 3 and "2 * (FOO + 1)" leaves 2*1 = 2. The sign in "-FOO" is not applied. In "1 + 2
// + )" the right operand is still 2, so 3+2 = 5; in the longer row 2*3*3 = 18 and 4+18 = 22. A "#"
// ends the text, so "#1" holds no expression.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExpressionTable,
    ::testing::Values(ExpressionCase{"", 3, 0, "no expression present "},
                      ExpressionCase{"   ", 3, 0, "no expression present "},
                      ExpressionCase{"#1", 3, 0, "no expression present "},
                      ExpressionCase{"FOO", 4, 1, "unknown variable FOO"},
                      ExpressionCase{"2 + FOO", 4, 3, "unknown variable FOO"},
                      ExpressionCase{"FOO * 3 + 1", 4, 1, "unknown variable FOO"},
                      ExpressionCase{"-FOO", 4, 1, "unknown variable FOO"},
                      ExpressionCase{"2 * (FOO + 1)", 4, 2, "unknown variable FOO"},
                      ExpressionCase{"FOO + BAR", 4, 1, "unknown variable FOO"},
                      ExpressionCase{"1 + 2 + )", 1, 5, "syntax error )"},
                      // The failing right operand keeps the loop's previous right operand, 3.
                      ExpressionCase{"4 + 2 * 3 * )", 1, 22, "syntax error )"},
                      ExpressionCase{"2*", 1, 0, "syntax error "},
                      ExpressionCase{"1<=2", 1, 0, "syntax error ="},
                      ExpressionCase{"()", 1, 0, "syntax error )"},
                      ExpressionCase{")", 1, 0, "syntax error )"},
                      ExpressionCase{"(", 1, 0, "syntax error "},
                      ExpressionCase{"(2", 2, 2, "unbalanced parenthesis "},
                      ExpressionCase{"((1)", 2, 1, "unbalanced parenthesis "},
                      ExpressionCase{"f(1", 2, 0, "unbalanced parenthesis "},
                      ExpressionCase{"3 + g(1", 2, 3, "unbalanced parenthesis "}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// A value has a scalar and a vector part at the same time, and a row states both.
struct VectorCase {
  const char* text;
  double scalar;
  CVertex vector;
};

class VectorTable : public ::testing::TestWithParam<VectorCase> {};

// Exact comparison is fine here, since each expected number is an integer or 2.5 and has an exact
// binary form.
TEST_P(VectorTable, CarriesScalarAndVectorSideBySide) {
  CModelParameterMap map = MakeModelMap();
  ExpressionValue result;
  ASSERT_EQ(EvaluateExpression(GetParam().text, result, &map), 0) << GetLastExpressionError();
  EXPECT_EQ(result.AsDouble(), GetParam().scalar);
  EXPECT_EQ(result.AsVertex().x, GetParam().vector.x);
  EXPECT_EQ(result.AsVertex().y, GetParam().vector.y);
  EXPECT_EQ(result.AsVertex().z, GetParam().vector.z);
}

// Sums, differences and the sign act on both parts; subtracting (1,1,1) and adding 4 gives scalar
// 4 beside (0,1,2). "*" and "&" combine the scalars and keep the left vector, so "Vertex(1,2,3) *
// 2" stays (1,2,3), while "2 * Vertex(1,2,3)" has the zero vector of the number 2. "%" clears the
// vector.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorTable,
    ::testing::Values(VectorCase{"Vertex(1,2,3) * 2", 0, {1, 2, 3}},
                      VectorCase{"2 * Vertex(1,2,3)", 0, {0, 0, 0}},
                      VectorCase{"Vertex(1,2,3) + Vertex(1,0,0)", 0, {2, 2, 3}},
                      VectorCase{"Vertex(1,2,3) - CVertex(1,1,1) + 4", 4, {0, 1, 2}},
                      VectorCase{"-Vertex(1,2,3)", 0, {-1, -2, -3}},
                      VectorCase{"v + Vertex(1,1,1)", 0, {2, 3, 4}},
                      VectorCase{"Vertex(1,2,3) & 1", 0, {1, 2, 3}},
                      VectorCase{"Vertex(1,2,3) % 2", 0, {0, 0, 0}},
                      VectorCase{"Vertex(d, n, -1)", 0, {2.5, 7, -1}}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// Truth is taken from the scalar part, which is 0 for a vertex, whatever its coordinates.
TEST(ExpressionEvaluator, VertexIsFalseAsACondition) {
  CModelParameterMap map;
  ExpressionValue result;
  ASSERT_EQ(EvaluateExpression("Vertex(1,2,3)", result, &map), 0);
  EXPECT_FALSE(result.IsTrue());
}

// A null map is valid input; constants are still found, but parameters are not.
TEST(ExpressionEvaluator, WithoutAMapEveryNameButTheBuiltInOnesIsUnknown) {
  ExpressionValue result;
  EXPECT_EQ(EvaluateExpression("PI*2", result, nullptr), 0);
  EXPECT_EQ(EvaluateExpression("x + 1", result, nullptr), 4);
  EXPECT_EQ(result.AsDouble(), 1.0);  // the unknown name counts as 1 and ends the evaluation
}

// Both ends of the range are allowed. The draws are kept so that the first and last can be
// compared, which catches a generator that returns one constant.
TEST(ExpressionEvaluator, RandDrawsFromZeroToOneAndMoves) {
  CModelParameterMap map;
  ExpressionValue result;
  std::vector<double> draws;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(EvaluateExpression("rand()", result, &map), 0);
    EXPECT_GE(result.AsDouble(), 0.0);
    EXPECT_LE(result.AsDouble(), 1.0);
    draws.push_back(result.AsDouble());
  }
  EXPECT_NE(draws.front(), draws.back());
}

TEST(ExpressionEvaluator, ErrorsNameTheExpressionAndThePosition) {
  CModelParameterMap map;
  ExpressionValue result;
  EvaluateExpression("2 + FOO", result, &map);
  // Describe counts columns from 1 while position counts from 0: FOO starts at index 4 and is
  // reported at column 5.
  EXPECT_EQ(GetLastExpressionErrorDetails().Describe(),
            "unknown variable FOO at column 5 in '2 + FOO'");
  EvaluateExpression("1 + pow(2, BAR)", result, &map);
  // BAR is evaluated as a cut-out argument, yet its position is counted in the whole expression,
  // where it starts at index 11.
  EXPECT_EQ(GetLastExpressionErrorDetails().position, 11u);
  EXPECT_EQ(GetLastExpressionErrorDetails().expression, "1 + pow(2, BAR)");
  EvaluateExpression("1.5.2", result, &map);
  // Points at the second dot, the character that breaks the number, and not at the start of the
  // number.
  EXPECT_EQ(GetLastExpressionErrorDetails().position, 3u);
  // A successful evaluation clears the details; otherwise the error of the previous text would be
  // reported for this one.
  EvaluateExpression("1", result, &map);
  EXPECT_EQ(GetLastExpressionErrorDetails().Describe(), "");
}

TEST(ExpressionEvaluator, ASeparateParserKeepsItsOwnError) {
  CModelParameterMap map;
  ExpressionParser own;
  ExpressionValue result;
  // This success empties the shared error first, so the last check can tell whether the separate
  // parser wrote to it.
  EvaluateExpression("1", result, &map);
  EXPECT_EQ(own.Evaluate("QQ", result, &map), 4);
  EXPECT_EQ(own.GetError().text, "unknown variable QQ");
  EXPECT_EQ(GetLastExpressionError(), "");
}

// No fixed-size buffer: long texts are read whole; only nesting is bounded.
TEST(ExpressionEvaluator, LongSumsAreReadWhole) {
  // The text grows to 40001 characters but stays at one nesting level, so the depth limit must not
  // count the terms of a sum.
  std::string text = "1";
  for (int i = 0; i < 20000; ++i) text += "+1";
  ExpressionValue result;
  ASSERT_EQ(EvaluateExpression(text, result, nullptr), 0);
  EXPECT_EQ(result.AsDouble(), 20001.0);
  // Leading blanks must not use up any limit on the text's length.
  ASSERT_EQ(EvaluateExpression(std::string(300, ' ') + "2*21", result, nullptr), 0);
  EXPECT_EQ(result.AsDouble(), 42.0);
}

// Repeats open before and close after the inner text. With an empty close it builds a chain: "1^"
// at depth 2 gives "1^1^1", which nests because "^" groups to the right.
std::string Nest(const std::string& open, const std::string& inner, const std::string& close,
                 int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Texts are built at run time, so the row owns a string instead of pointing at a literal.
struct NestingCase {
  std::string text;
  int code;
  double scalar;  // checked on success only
};

class Nesting : public ::testing::TestWithParam<NestingCase> {};

// Beyond the limit the evaluator must return an error before the recursion exhausts the stack; the
// 100000-level rows would bring that about.
TEST_P(Nesting, DeepTextsEvaluateUpToTheLimitAndFailBeyondIt) {
  ExpressionValue result;
  EXPECT_EQ(EvaluateExpression(GetParam().text, result, nullptr), GetParam().code);
  if (GetParam().code == 0) {
    EXPECT_EQ(result.AsDouble(), GetParam().scalar);
  } else {
    EXPECT_EQ(GetLastExpressionError(), "expression nested too deeply");
  }
}

// The "-(" row applies 150 signs, an even number, and so ends at 1. The chain of 150 "1^" has 151
// ones; an exclusive or over an odd number of ones is 1. The function rows use fewer levels, 90,
// for the depth that must still succeed.
INSTANTIATE_TEST_SUITE_P(Table, Nesting,
                         ::testing::Values(NestingCase{Nest("(", "1", ")", 150), 0, 1},
                                           NestingCase{Nest("(", "1", ")", 100000), 1, 0},
                                           NestingCase{Nest("-(", "1", ")", 150), 0, 1},
                                           NestingCase{Nest("abs(", "-2", ")", 90), 0, 2},
                                           NestingCase{Nest("abs(", "-2", ")", 5000), 1, 0},
                                           NestingCase{Nest("1^", "1", "", 150), 0, 1},
                                           NestingCase{Nest("1^", "1", "", 100000), 1, 1}),
                         [](const auto& info) {
                           // The case is named by its size, because the text itself can run to
                           // hundreds of thousands of characters.
                           return ::lumavert::testing::CaseName(info.index, info.param.text.size(),
                                                                "characters");
                         });

// Function names and constants are left out, so sin and PI do not appear. The second call adds to
// the list it is given: B is already there and is not repeated, and new names follow in the order
// they are found.
TEST(ExpressionVariables, AreCollectedOnceEachWithoutBuiltInOnes) {
  std::vector<std::string> names;
  CollectExpressionVariables("A + sin(B*PI) + A", &names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  CollectExpressionVariables("IX01.dat + IY01.dat*EULER - true + B", &names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "IX01.dat", "IY01.dat"}));
}

TEST(ExpressionVariables, StopAtTheFirstTokenErrorAndLeaveTheLastErrorAlone) {
  ExpressionValue result;
  // Leaves a known error behind, so the check further down can prove that collecting does not
  // overwrite it.
  EvaluateExpression("FOO", result, nullptr);
  std::vector<std::string> names;
  // Names found before the bad number stay in the list, but B behind it is not reached.
  CollectExpressionVariables("A + 1.2.3 + B", &names);
  // The missing parenthesis hides the arguments, so C is collected and D is not.
  CollectExpressionVariables("C + g(D", &names);
  // The "#" ends the text here too, which leaves G out.
  CollectExpressionVariables("pow(E, F) # G", &names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "E", "F"}));
  EXPECT_EQ(GetLastExpressionError(), "unknown variable FOO");
  // A null list is accepted and must not crash.
  CollectExpressionVariables("X", nullptr);
  // The nesting exceeds the limit, so Z is not reached and the list keeps its four names.
  CollectExpressionVariables(Nest("abs(", "Z", ")", 5000), &names);
  EXPECT_EQ(names.size(), 4u);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
