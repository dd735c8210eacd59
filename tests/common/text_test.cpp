#include "common/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>
#include <string_view>

#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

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
  EXPECT_EQ(TrimLeadingWhiteSpace("\r\n\v\f\t a \n"), "a \n");
}

TEST(Trim, OnlySpacesCountsTheSpaceCharacterAlone) {
  EXPECT_TRUE(OnlySpaces(""));
  EXPECT_TRUE(OnlySpaces("    "));
  EXPECT_FALSE(OnlySpaces(" \t "));
  EXPECT_FALSE(OnlySpaces("   a"));
  EXPECT_FALSE(OnlySpaces(std::string_view("\0", 1)));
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

TEST(Case, LowerCaseChangesAsciiLettersOnly) {
  EXPECT_EQ(LowerCase("NoRays-7_Z[@]"), "norays-7_z[@]");
  EXPECT_EQ(LowerCase("\xC9T\xC9"), "\xC9t\xC9");
}

// Both programs run in the C locale, where the C library changes the case of the 52 ASCII letters
// and of nothing else: the helpers give what toupper and tolower give there, for every byte.
TEST(Case, AgreesWithTheCLibraryInTheCLocale) {
  const char* const previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string restore = previous != nullptr ? previous : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(UpperAscii(c), static_cast<char>(std::toupper(byte))) << byte;
    EXPECT_EQ(LowerAscii(c), static_cast<char>(std::tolower(byte))) << byte;
  }
  std::setlocale(LC_CTYPE, restore.c_str());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
