/*
 * Checks a list of remark texts that is read from and written as comment lines framed by '!' and
 * '#'. AddLine strips the frame and stores the bare text, Normalise brings the entries into their
 * written form, and GetLine puts the frame back around one entry. The written form is a blank
 * entry, a heading containing "Remarks", then the texts, with no entry longer than 73 characters.
 */
#include "frontend/base/core/remark_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using Entries = std::vector<std::string>;

// Entries pass through AddLine, which strips comment marks, so a case should hold bare text.
CRemarkList ListOf(const Entries& entries) {
  CRemarkList list;
  for (const std::string& entry : entries) list.AddLine(entry);
  return list;
}

struct NormaliseCase {
  std::string name;
  Entries before, after;
};

void PrintTo(const NormaliseCase& c, std::ostream* out) { *out << c.name; }

class NormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, BringsTheListIntoItsWrittenForm) {
  CRemarkList list = ListOf(GetParam().before);
  list.Normalise();
  EXPECT_EQ(list.Entries(), GetParam().after);
  // The written form has to be a fixed point, otherwise repeated calls would pile up blank entries
  // or headings.
  list.Normalise();
  EXPECT_EQ(list.Entries(), GetParam().after) << "a second pass changes nothing";
}

// 73 is the room between the '!' and '#' of a 75-column line, so a text of 73 + 73 + 54 = 200
// characters fills two entries and leaves 54 for a third.
const std::string k73(73, 'a');
const std::string k54(54, 'c');

// A heading is recognised by "Remarks" with a capital R anywhere in the entry; without one,
// "Remarks:" is inserted. Text found above the heading moves below it, and blank entries above it
// collapse into the single leading one. A heading that is too long wraps like other text: 8 + 70 =
// 78 characters leave 73 in the heading and push five into the next entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseTest,
    ::testing::Values(NormaliseCase{"Empty", {}, {"", "Remarks:"}},
                      NormaliseCase{"SingleText", {"text"}, {"", "Remarks:", "text"}},
                      NormaliseCase{"HeadingAnywhereInEntryOne",
                                    {"", "My Remarks here", "a"},
                                    {"", "My Remarks here", "a"}},
                      NormaliseCase{"LowerCaseIsNoHeading",
                                    {"", "remarks", "a"},
                                    {"", "Remarks:", "remarks", "a"}},
                      NormaliseCase{"BlankFirstEntryOnly", {""}, {"", "Remarks:"}},
                      NormaliseCase{"TypedAboveTheHeading",
                                    {"typed", "Remarks:", "a"},
                                    {"", "Remarks:", "typed", "a"}},
                      NormaliseCase{"TypedOnALineAddedAboveTheHeading",
                                    {"", "typed", "", "Remarks:", "a"},
                                    {"", "Remarks:", "typed", "a"}},
                      NormaliseCase{"OwnHeadingFurtherDown",
                                    {"typed", "", "My Remarks here"},
                                    {"", "My Remarks here", "typed"}},
                      NormaliseCase{"WrapsAtExactly73",
                                    {"", "Remarks:", k73 + std::string(73, 'b') + k54},
                                    {"", "Remarks:", k73, std::string(73, 'b'), k54}},
                      NormaliseCase{"WrapsTheHeadingToo",
                                    {"", "Remarks:" + std::string(70, 'x')},
                                    {"", "Remarks:" + std::string(65, 'x'), std::string(5, 'x')}}),
    [](const auto& info) { return info.param.name; });

struct AddCase {
  std::string read, entry;
};

class AddLineTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddLineTest, KeepsTheTextAlone) {
  CRemarkList list;
  list.AddLine(GetParam().read);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetAt(0), GetParam().entry);
}

// The first case is a full line: 1 + 13 + 60 + 1 = 75 characters. Blanks before the closing '#'
// are padding and go, while a leading blank is the user's indentation and stays. Tabs and carriage
// returns are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddLineTest,
    ::testing::Values(AddCase{"!Focusing lens" + std::string(60, ' ') + "#", "Focusing lens"},
                      AddCase{"!", ""}, AddCase{"", ""}, AddCase{"!a\tb#  \r", "ab"},
                      AddCase{"! indented #", " indented"}, AddCase{"no marks", "no marks"}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.entry); });

TEST(RemarkList, WritesCommentLinesOf75Columns) {
  CRemarkList list;
  list.Normalise();
  // Added after Normalise, so the entry still has 80 characters and GetLine shows only the first
  // 73.
  list.AddLine(std::string(80, 'z'));
  EXPECT_EQ(list.GetLine(0), "!" + std::string(73, ' ') + "#");
  EXPECT_EQ(list.GetLine(1), "!Remarks:" + std::string(65, ' ') + "#");
  EXPECT_EQ(list.GetLine(2), "!" + std::string(73, 'z') + "#");  // cut, until normalised
  // The list has three entries, so 3 and -1 lie outside it and read as an empty comment line.
  EXPECT_EQ(list.GetLine(3), list.GetLine(0));
  EXPECT_EQ(list.GetLine(-1), list.GetLine(0));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
