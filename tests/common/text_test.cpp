#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/case_names.h"

namespace lumavert {
namespace {

// The three ideas of a blank on one text each: what each trim keeps.
struct TrimCase {
  const char* name;
  std::string_view text;
  std::string_view spaces, blanksAndTabs, whiteSpace;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, EachTrimRemovesItsOwnBlanksFromBothEnds) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(TrimSpaces(c.text), c.spaces);
  EXPECT_EQ(TrimBlanksAndTabs(c.text), c.blanksAndTabs);
  EXPECT_EQ(TrimWhiteSpace(c.text), c.whiteSpace);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TrimTest,
    ::testing::Values(TrimCase{"Empty", "", "", "", ""}, TrimCase{"OnlySpaces", "   ", "", "", ""},
                      TrimCase{"SpacesAround", "  a b  ", "a b", "a b", "a b"},
                      TrimCase{"TabsAround", "\t a \t", "\t a \t", "a", "a"},
                      TrimCase{"LineEnd", " a\r\n", "a\r\n", "a\r\n", "a"},
                      TrimCase{"FormFeedInside", "a\fb ", "a\fb", "a\fb", "a\fb"}),
    testing::CaseNameField());

TEST(Trim, OneSidedTrimsKeepTheOtherEnd) {
  EXPECT_EQ(TrimLeadingSpaces("  a  "), "a  ");
  EXPECT_EQ(TrimTrailingSpaces("  a  "), "  a");
  EXPECT_EQ(TrimTrailingWhiteSpace(" a \t\r\n"), " a");
  EXPECT_EQ(TrimTrailingSpaces("\t"), "\t");
}

TEST(Case, ComparisonIgnoresTheCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(EqualIgnoringCase("Session.Dat", "SESSION.DAT"));
  EXPECT_FALSE(EqualIgnoringCase("SESSION.DAT", "SESSION.DA"));
  EXPECT_FALSE(EqualIgnoringCase("[", "{"));  // 0x5B and 0x7B differ by the case bit only
  EXPECT_FALSE(EqualIgnoringCase("\xC9", "\xE9"));
  EXPECT_TRUE(StartsWithIgnoringCase("Microns", "mic"));
  EXPECT_FALSE(StartsWithIgnoringCase("mi", "mic"));
  EXPECT_TRUE(StartsWithIgnoringCase("mm", ""));
}

TEST(Case, UpperCaseChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("NoRays-7_z"), "NORAYS-7_Z");
  EXPECT_EQ(UpperCase("\xE9t\xE9"), "\xE9T\xE9");
}

}  // namespace
}  // namespace lumavert
