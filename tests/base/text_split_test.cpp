/*
 * Checks two ways of cutting text that append to a vector: SplitTokens cuts at blanks and honours
 * quotes, SplitString cuts at one given character and trims nothing. They count differently: the
 * first returns the size of the whole vector, the second only the number of pieces it added.
 */
#include "frontend/base/core/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using Pieces = std::vector<std::string>;

struct SplitCase {
  std::string name;
  std::string text;
  Pieces expected;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitTokensTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTokensTest, GivesTheTokens) {
  Pieces tokens;
  EXPECT_EQ(SplitTokens(GetParam().text, tokens), static_cast<int>(GetParam().expected.size()));
  EXPECT_EQ(tokens, GetParam().expected);
}

// A quote opens a quoted token only at a token's start, so "it's" stays whole. The closing quote
// ends the token even without a blank, which makes "'x y'z" two tokens. Repeated opening quotes
// are skipped rather than giving an empty token, and an unclosed quote runs to the end of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTokensTest,
    ::testing::Values(SplitCase{"BlankRuns", "   a    b   ", {"a", "b"}},
                      SplitCase{"QuotedThenBare", "'x y'z", {"x y", "z"}},
                      SplitCase{"DoubleQuoted", "f \"p q\" r", {"f", "p q", "r"}},
                      SplitCase{"RepeatedOpeningQuotes", "''ab' c", {"ab", "c"}},
                      SplitCase{"UnclosedQuote", "'open end", {"open end"}},
                      SplitCase{"QuoteInsideToken", "it's x", {"it's", "x"}},
                      SplitCase{"OtherQuoteInsideQuoted", "\"it's\" x", {"it's", "x"}},
                      SplitCase{"TabIsOrdinary", "a\tb c", {"a\tb", "c"}},
                      SplitCase{"OnlyBlanks", "    ", {}}, SplitCase{"Empty", "", {}}),
    [](const auto& info) { return info.param.name; });

TEST(SplitTokens, AppendsToWhatTheArrayHolds) {
  Pieces tokens{"a", "b"};
  // One token is added to two, and the result is 3, the new size.
  EXPECT_EQ(SplitTokens("c", tokens), 3);
  EXPECT_EQ(tokens, (Pieces{"a", "b", "c"}));
}

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, GivesThePieces) {
  Pieces pieces{"kept"};
  // The vector already holds "kept", yet the expected count leaves it out.
  EXPECT_EQ(SplitString(GetParam().text, ',', pieces),
            static_cast<int>(GetParam().expected.size()));
  Pieces expected{"kept"};
  expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
  EXPECT_EQ(pieces, expected);
}

// A separator closes a piece, so "a," has one piece and no empty one behind it, while ",a" starts
// with an empty piece and "a,,b" keeps the one between.
INSTANTIATE_TEST_SUITE_P(Cases, SplitStringTest,
                         ::testing::Values(SplitCase{"EmptyPieceBetween", "a,,b", {"a", "", "b"}},
                                           SplitCase{"TrailingSeparator", "a,", {"a"}},
                                           SplitCase{"Empty", "", {}},
                                           SplitCase{"LeadingSeparator", ",a", {"", "a"}},
                                           SplitCase{"NothingTrimmed", " a , b", {" a ", " b"}},
                                           SplitCase{"NoSeparator", "abc", {"abc"}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
