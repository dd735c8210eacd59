/*
 * Checks the rules that decide whether text typed into a number field may stand. The first table
 * calls the predicates directly; the second goes through NumEditAcceptsText, which picks a rule by
 * edit mode, and the last test covers the filter for single characters. Text is judged while it is
 * being typed, so the integer and real rules accept unfinished input such as "-" or "1e".
 */
#include "frontend/base/core/number_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// The predicate is held as a function pointer, so one table can serve several rules; judgeName
// exists because a pointer prints no readable name.
struct TextCase {
  bool (*judge)(const std::string&);
  const char* judgeName;
  std::string text;
  bool valid;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.judgeName << "(\"" << c.text << "\")";
}

class NumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, JudgesTextWhileTyped) {
  EXPECT_EQ(GetParam().judge(GetParam().text), GetParam().valid);
}

// Stringising the argument keeps the printed name and the called function in step.
#define CASE(judge, text, valid) \
  TextCase { judge, #judge, text, valid }

// An index must lie between 9 and 99, so "9" passes while "1" and "100" fail; "99999999999" also
// checks a value too large for an int. Real text allows one point and one exponent, and no point
// after the exponent, hence "1e5.2" fails. The entry variant also takes a unit after a number, but
// not a unit alone. Short decimals allow four characters before the point and three after it:
// "1234.567" passes, "12345" and "1.2345" do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(
        CASE(IsIntegerText, "", true), CASE(IsIntegerText, "-", true),
        CASE(IsIntegerText, "+12", true), CASE(IsIntegerText, "1-2", false),
        CASE(IsIntegerText, "1.", false), CASE(IsTwoDigitIndex, "", false),
        CASE(IsTwoDigitIndex, "9", true), CASE(IsTwoDigitIndex, "99", true),
        CASE(IsTwoDigitIndex, "1", false), CASE(IsTwoDigitIndex, "100", false),
        CASE(IsTwoDigitIndex, "99999999999", false), CASE(IsRealNumberText, "", true),
        CASE(IsRealNumberText, "+", true), CASE(IsRealNumberText, ".", true),
        CASE(IsRealNumberText, "1e", true), CASE(IsRealNumberText, "-1.5E+3", true),
        CASE(IsRealNumberText, "1.2.3", false), CASE(IsRealNumberText, "1e5e", false),
        CASE(IsRealNumberText, "1-2", false), CASE(IsRealNumberText, "e5", false),
        CASE(IsRealNumberText, ",5", false), CASE(IsRealNumberText, "1e5.2", false),
        CASE(IsRealNumberText, "12um", false), CASE(IsRealNumberTextEntry, "12um", true),
        CASE(IsRealNumberTextEntry, "5nm", true), CASE(IsRealNumberTextEntry, "1u2", true),
        CASE(IsRealNumberTextEntry, "1mm23", false), CASE(IsRealNumberTextEntry, "m", false),
        CASE(IsShortDecimalText, "1234.567", true), CASE(IsShortDecimalText, "1234", true),
        CASE(IsShortDecimalText, "12345", false), CASE(IsShortDecimalText, "12345.6", false),
        CASE(IsShortDecimalText, "1.2345", false), CASE(IsShortDecimalText, "1.2.3", false)),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, info.param.judgeName, info.param.text);
    });

#undef CASE

struct EditCase {
  int mode;
  std::string text;
  bool accepted;
};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << "mode " << c.mode << " \"" << c.text << "\"";
}

class NumEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(NumEditTest, AcceptsOrTakesBackTheChange) {
  EXPECT_EQ(NumEditAcceptsText(GetParam().mode, GetParam().text), GetParam().accepted);
}

// The short-name mode applies the four-plus-three limit to letters as well: "ABCD.EFG" fits and
// "ABCDE" is one too long. The index mode takes digits only, so "+15" fails although 15 is in
// range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumEditTest,
    ::testing::Values(
        EditCase{kNumEditInteger, "-12", true}, EditCase{kNumEditInteger, "1e", false},
        EditCase{kNumEditReal, "0.6328", true}, EditCase{kNumEditReal, "0,6328", false},
        EditCase{kNumEditAny, "a,b", true}, EditCase{kNumEditShortName, "ABCD.EFG", true},
        EditCase{kNumEditShortName, "ABCDE", false},
        // Backspace in "15" would leave "1", below 9; an empty field is no index.
        EditCase{kNumEditTwoDigitIndex, "1", false}, EditCase{kNumEditTwoDigitIndex, "", false},
        EditCase{kNumEditTwoDigitIndex, "15", true}, EditCase{kNumEditTwoDigitIndex, "+15", false},
        EditCase{kNumEditRealEntry, "633nm", true}, EditCase{kNumEditRealEntry, "633pm", false}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "mode", info.param.mode, info.param.text);
    });

TEST(NumEditChars, ControlCharactersAndBlankAlwaysPass) {
  for (const int mode : {kNumEditInteger, kNumEditReal, kNumEditTwoDigitIndex}) {
    EXPECT_TRUE(NumEditAcceptsChar(mode, ' '));
    // Backspace arrives as a character too; a filter refusing it would keep the user from
    // deleting.
    EXPECT_TRUE(NumEditAcceptsChar(mode, '\b'));
    EXPECT_FALSE(NumEditAcceptsChar(mode, 'x'));
  }
  EXPECT_TRUE(NumEditAcceptsChar(kNumEditAny, 'x'));
  // The filter sees one character without its surroundings, so unit letters pass only in the mode
  // whose text rule accepts units.
  EXPECT_FALSE(NumEditAcceptsChar(kNumEditReal, 'u'));
  EXPECT_TRUE(NumEditAcceptsChar(kNumEditRealEntry, 'u'));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
