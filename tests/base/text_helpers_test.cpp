/*
 * Pins down the small text helpers with tables of cases: replacing text, splitting a word into
 * name and index, and reading a bracketed index range. Each row goes through all the helpers of
 * its group, so the table shows where they differ on the same input. The expected results include
 * the odd ones, such as missing indices and unclosed brackets.
 */
#include "frontend/base/core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ReplaceCase {
  std::string name;
  std::string text, find, replacement;
  std::string all;    // ReplaceAll
  std::string token;  // ReplaceToken
};

// GoogleTest finds this overload by its parameter type and prints the row's name in messages
// instead of its raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, ReplacesAndEnds) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.all);
  EXPECT_EQ(ReplaceToken(c.text, c.find, c.replacement), c.token);
}

// A token match needs a delimiter or the end of the text behind it. In "a#b#" the first "#" is
// followed by b and stays, the last is replaced: "a#b01". What stands in front does not count, so
// "XA+1" becomes "XB+1". After a removal the search does not start over: "aabb" without its inner
// "ab" leaves "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(ReplaceCase{"EveryOccurrence", "a#b#", "#", "01", "a01b01", "a#b01"},
                      // The second search starts inside the inserted "xa" and finds "ab" there.
                      ReplaceCase{"SearchGoesOnInsideReplacement", "abb", "ab", "xa", "xxa", "abb"},
                      ReplaceCase{"TokenNeedsDelimiterBehind", "A+AB,A", "A", "B", "B+BB,B",
                                  "B+AB,B"},
                      ReplaceCase{"FrontIsNotExamined", "XA+1", "A", "B", "XB+1", "XB+1"},
                      ReplaceCase{"EmptyFindChangesNothing", "abc", "", "x", "abc", "abc"},
                      // Once looped for ever: the replacement holds the searched text.
                      ReplaceCase{"ReplacementHoldsFind", "axbx", "x", "xx", "axxbxx", "axbxx"},
                      ReplaceCase{"ReplacementHoldsTokenFind", "A+A", "A", "AA", "AA+AA", "AA+AA"},
                      ReplaceCase{"ReplacementEndsWithFind", "ab", "b", "ab", "aab", "aab"},
                      ReplaceCase{"EmptyReplacement", "aabb", "ab", "", "ab", "aabb"}),
    [](const auto& info) { return info.param.name; });

struct NamePartsCase {
  std::string word, name, index;
  int number;
};

class NamePartsTest : public ::testing::TestWithParam<NamePartsCase> {};

TEST_P(NamePartsTest, SplitsAtTheLastUnderscore) {
  const NamePartsCase& c = GetParam();
  EXPECT_EQ(GetNamePart(c.word), c.name);
  EXPECT_EQ(GetIndexPart(c.word), c.index);
  EXPECT_EQ(GetIndexNumber(c.word), c.number);
}

// Only the last underscore splits, so "A_B_3" gives "A_B" and "3". A missing index reads as "0",
// but an empty word gives an empty one. An index that is no number keeps its text and counts as 0,
// as in "S_x".
INSTANTIATE_TEST_SUITE_P(
    Cases, NamePartsTest,
    ::testing::Values(NamePartsCase{"GRP_12", "GRP", "12", 12},
                      NamePartsCase{"GRP_", "GRP", "0", 0}, NamePartsCase{"GRP", "GRP", "0", 0},
                      NamePartsCase{"A_B_3", "A_B", "3", 3}, NamePartsCase{"S_x", "S", "x", 0},
                      NamePartsCase{"", "", "", 0}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.word); });

struct IndexRangeCase {
  std::string text, name;
  int from, to, kind;
};

class IndexRangeTest : public ::testing::TestWithParam<IndexRangeCase> {};

TEST_P(IndexRangeTest, ReadsNameAndRange) {
  const IndexRangeCase& c = GetParam();
  // No row expects -7 from a parsed range, so where it is still there the call left the variable
  // alone.
  int from = -7;
  int to = -7;
  int kind = -7;
  EXPECT_EQ(ParseIndexRange(c.text, from, to, kind), c.name);
  EXPECT_EQ(from, c.from);
  EXPECT_EQ(to, c.to);
  EXPECT_EQ(kind, c.kind);
}

// A single index goes into to, with from set to 0: "Sig[5]" gives 0 and 5. Without a closing
// bracket the whole text is the name. "Sig[:4]" counts as a single index of 0, and its 4 is not
// used.
INSTANTIATE_TEST_SUITE_P(Cases, IndexRangeTest,
                         ::testing::Values(IndexRangeCase{"Sig[2:5]", "Sig", 2, 5, kIndexRange},
                                           IndexRangeCase{"Sig[5]", "Sig", 0, 5, kSingleIndex},
                                           // No name before the bracket: from and to untouched.
                                           IndexRangeCase{"[1:2]", "[1:2]", -7, -7, kNoIndex},
                                           IndexRangeCase{"Sig[2", "Sig[2", -7, -7, kNoIndex},
                                           IndexRangeCase{"Sig[:4]", "Sig", 0, 0, kSingleIndex}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the brackets and colons of the text cannot be used as they
                           // are.
                           return ::lumavert::testing::CaseName(info.index, info.param.text);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
