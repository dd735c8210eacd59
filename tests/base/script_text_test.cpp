/*
 * Checks a script held as a list of text lines, together with a small table of strings. Tables of
 * hand-built lines drive the column-based parsing: value words, the label after the closing '#',
 * and the upward search for the start of a block. Further tests cover searching, selection and
 * word lookup, where columns count from 0 and end positions are inclusive. The last script tests
 * follow the one-shot snapshot: KeepLinesBeforeChange arms it, the first possible change fills it,
 * and TakeLinesBeforeChange hands it over and disarms it.
 */
#include "frontend/base/core/script_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Blanks(size_t n) { return std::string(n, ' '); }

// A parameter line: 24 prompt columns, ':' and the value field from index 25.
std::string Line(const std::string& values) { return Blanks(18) + "prompt:" + values; }

TEST(ScriptText, LinesOutsideTheListAreEmpty) {
  const CScriptText script({"ab"});
  EXPECT_EQ(script.GetLine(-1), "");
  EXPECT_EQ(script.GetLine(1), "");
  EXPECT_EQ(script.GetCharAt(0, 1), 'b');
  // Column 2 is one past the end of "ab" and reads as character 0, not as an access outside the
  // string.
  EXPECT_EQ(script.GetCharAt(0, 2), 0);
  EXPECT_EQ(script.GetLineLength(3), 0);
  EXPECT_EQ(script.edited, 0);
  EXPECT_EQ(script.rewritten, 0);
}

struct FieldsCase {
  const char* name;
  std::string line;
  std::vector<std::string> words;
  std::vector<int> starts;
};

class ParseFieldsTable : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ParseFieldsTable, ReadsUpToThreeValueWords) {
  const CScriptText script({GetParam().line});
  // Both outputs start with old content, so the cases without words prove that ParseFields clears
  // them.
  std::vector<std::string> words = {"stale"};
  std::vector<int> starts = {99};
  EXPECT_EQ(script.ParseFields(0, words, starts), static_cast<int>(GetParam().words.size()));
  EXPECT_EQ(words, GetParam().words);
  EXPECT_EQ(starts, GetParam().starts);
}

// Starts are columns of the whole line. In " 0.5 mm  #" the field begins at 25 with a blank, so
// 0.5 starts at 26 and mm at 30. A '#' inside a word belongs to it, whereas one standing alone
// closes the field. A '!' after a value begins a remark, and a fourth word is ignored. A line of
// exactly 25 characters ends where the value field would begin.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseFieldsTable,
    ::testing::Values(FieldsCase{"TwentyFiveCharacters", Blanks(18) + "prompt:", {}, {}},
                      FieldsCase{"ValueAndUnit", Line(" 0.5 mm  #"), {"0.5", "mm"}, {26, 30}},
                      FieldsCase{"HashInsideAWord", Line("a#b  c"), {"a#b", "c"}, {25, 30}},
                      FieldsCase{"EmptyField", Line(Blanks(49) + "#"), {}, {}},
                      FieldsCase{"RemarkAfterAWord", Line("1 !note"), {"1"}, {25}},
                      FieldsCase{"FourWords", Line("1 2 3 4"), {"1", "2", "3"}, {25, 27, 29}},
                      FieldsCase{"DollarLine", "$" + Line("1"), {}, {}},
                      FieldsCase{"RemarkLine", "!" + Line("1"), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TagCase {
  const char* name;
  std::string line;
  int tag;
};

class LineNumberTagTable : public ::testing::TestWithParam<TagCase> {};

TEST_P(LineNumberTagTable, ReadsTheTwoCharactersAfterTheLastHash) {
  const CScriptText script({GetParam().line});
  EXPECT_EQ(script.GetLineNumberTag(0), GetParam().tag);
}

// The closing '#' sits at index 25 + 3 + 46 = 74, with the label in the two characters behind it.
// A single character is no label, and a '#' at index 19, ahead of the value field, does not count.
INSTANTIATE_TEST_SUITE_P(Lines, LineNumberTagTable,
                         ::testing::Values(TagCase{"Twelve", Line("  1" + Blanks(46) + "#12"), 12},
                                           TagCase{"NoLabel", Line("  1" + Blanks(46) + "#"), 0},
                                           TagCase{"OneCharacter", Line("  1" + Blanks(46) + "#5"),
                                                   0},
                                           TagCase{"HashInColumnTwenty", Blanks(19) + "#12", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// separator must be from 0 to count - 1, since it indexes the vector directly.
std::vector<std::string> WithSeparatorAt(int count, int separator) {
  std::vector<std::string> lines(static_cast<size_t>(count), Line("1"));
  lines[static_cast<size_t>(separator)] = std::string(20, '!');
  return lines;
}

struct BlockCase {
  const char* name;
  std::vector<std::string> lines;
  int keyLine;
  int start;
};

class FindBlockStartTable : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FindBlockStartTable, FindsTheFirstLineOfTheBlock) {
  const CScriptText script(GetParam().lines);
  EXPECT_EQ(script.FindBlockStart(GetParam().keyLine), GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FindBlockStartTable,
    ::testing::Values(
        BlockCase{"BelowSeparator", WithSeparatorAt(4, 1), 2, 2},
        BlockCase{"RemarksAndDollarAbove",
                  {Line("1"), Line("2"), "!one", "!two", "$", Line("KEY")},
                  5,
                  2},
        BlockCase{"LineZero", {Line("KEY")}, 0, 0},
        BlockCase{"PlainLineZero", {Line("1"), Line("KEY")}, 1, 1},
        BlockCase{"RemarkLineZero", {"!r", Line("KEY")}, 1, 0},
        // A line starting with the digit 0 passes like a remark while no plain line was met.
        BlockCase{"ZeroDirectlyAbove", {Line("1"), Line("2"), "0 x", Line("KEY")}, 3, 2},
        BlockCase{"ZeroAbovePlainLine", {"!r", "0 x", Line("2"), Line("KEY")}, 3, 3},
        // Numbers between two control lines are a scan's counter, in the head of the block
        // below; a word there is the key line of a block without value lines, which ends above.
        BlockCase{"CounterBetweenControlLines",
                  {Line("1"), Line("2"), "$", Line("3"), "$", Line("KEY")},
                  5,
                  2},
        BlockCase{"KeyLineBetweenControlLines",
                  {Line("1"), Line("2"), "$", Line("BEAM"), "$", Line("KEY")},
                  5,
                  4},
        // A key line whose key a number was typed in front of still ends the block above.
        BlockCase{"KeyLineOfANumberBetweenControlLines",
                  {Line("1"), Line("2"), "$", Line("0.5 EAM  (Units=mm)#"), "$", Line("KEY")},
                  5,
                  4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptText, SubkeyFromTheKeyLineOrTheNextLineWithAField) {
  const CScriptText script({Line("LENS pfoc"), Line("LENS  (Units=mm)#"), "!r", Line("cyln")});
  EXPECT_EQ(script.GetSubkey(0), "PFOC");
  EXPECT_EQ(script.GetSubkey(1), "CYLN");
  EXPECT_EQ(script.GetSubkey(3), "");
}

// The second argument asks for the n-th matching line. "ab ab" counts once, so match 2 is "cab" at
// {2, 1}, and match 4 fails because three lines match. Starting at {0, 1} skips the hit in column
// 0 and finds column 3. Between {0, 4} and {2, 0} only a lone 'b' and "xx" remain before the end,
// which lies ahead of the hit in "cab".
TEST(ScriptText, FindCountsLinesNotOccurrences) {
  const CScriptText script({"ab ab", "xx", "cab", "ab"});
  EXPECT_EQ(script.Find("ab", 1), (TextPos{0, 0}));
  EXPECT_EQ(script.Find("ab", 2), (TextPos{2, 1}));
  EXPECT_EQ(script.Find("ab", 1, {0, 1}), (TextPos{0, 3}));
  EXPECT_EQ(script.Find("ab", 1, {0, 4}, {2, 0}), (TextPos{-1, -1}));
  EXPECT_EQ(script.Find("ab", 4), (TextPos{-1, -1}));
}

TEST(ScriptText, SelectionTextAndColumns) {
  CScriptText script({"l0", "l1", "0123456789", "abcdef", "ABCDEF"});
  EXPECT_FALSE(script.HasSelection());
  EXPECT_EQ(script.GetSelectedText(), "");
  script.SetSelectionOrdered({4, 3}, {2, 5});
  EXPECT_TRUE(script.HasSelection());
  EXPECT_EQ(script.GetSelectedText(), "56789\r\nabcdef\r\nABCD");
  EXPECT_TRUE(script.InSelection({2, 5}));
  EXPECT_TRUE(script.InSelection({4, 3}));
  EXPECT_FALSE(script.InSelection({4, 4}));
  int first = 7;
  int last = 7;
  script.GetSelectionColumns(3, 6, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 5);
  script.GetSelectionColumns(1, 2, first, last);
  EXPECT_EQ(last, -1);
  script.ClearSelection();
  EXPECT_FALSE(script.HasSelection());
}

// Column 4 is the 'd' of "cde", which spans columns 3 to 5. Column 2 is a blank and column 8 is
// one past the end; neither gives a word, and start and end then keep their previous -5.
TEST(ScriptText, WordAtAColumn) {
  int start = -5;
  int end = -5;
  EXPECT_EQ(CScriptText::GetWordAt("ab cde f", 4, &start, &end), "cde");
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 5);
  start = end = -5;
  EXPECT_EQ(CScriptText::GetWordAt("ab cde f", 2, &start, &end), "");
  EXPECT_EQ(CScriptText::GetWordAt("ab cde f", 8, &start, &end), "");
  EXPECT_EQ(start, -5);
  EXPECT_EQ(end, -5);
}

// What a text that keeps its lines before a change hands back: each step runs on the text
// {"a", "b"} once KeepLinesBeforeChange was called; the lines kept are those before the first
// step that may change them, none when no step may.
struct KeepCase {
  const char* name;
  // A plain function pointer: the step lambdas can capture nothing and reach the text only through
  // their argument.
  void (*step)(CScriptText&);
  bool kept;
  std::vector<std::string> after;
};

void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

class KeepLinesTable : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepLinesTable, KeepsTheLinesBeforeTheFirstChangeOnly) {
  const std::vector<std::string> before = {"a", "b"};
  CScriptText text(before);
  text.KeepLinesBeforeChange();
  GetParam().step(text);
  const std::optional<std::vector<std::string>> kept = text.TakeLinesBeforeChange();
  EXPECT_EQ(kept.has_value(), GetParam().kept);
  if (kept) {
    EXPECT_EQ(*kept, before);
  }
  // as_const selects the read-only Lines(). The other overload hands out a modifiable vector, so
  // calling it has to count as a change before anything is written.
  EXPECT_EQ(std::as_const(text).Lines(), GetParam().after);
  // Taken once: nothing more is kept, whatever changes next.
  text.Add("z");
  EXPECT_FALSE(text.TakeLinesBeforeChange().has_value());
}

// In TwoChanges the snapshot must be {"a", "b"} and not the {"x", "b"} present at the second
// change. Assigning another text counts as a change of the target, so its old lines must survive
// the assignment.
INSTANTIATE_TEST_SUITE_P(
    Steps, KeepLinesTable,
    ::testing::Values(
        KeepCase{"ReadsOnly",
                 [](CScriptText& t) {
                   (void)t.GetLine(1);
                   (void)std::as_const(t).Lines();
                 },
                 false,
                 {"a", "b"}},
        KeepCase{"ALineChanged", [](CScriptText& t) { t.Lines()[0] = "x"; }, true, {"x", "b"}},
        KeepCase{"TwoChanges",
                 [](CScriptText& t) {
                   t.Lines()[0] = "x";
                   t.Add("c");
                 },
                 true,
                 {"x", "b", "c"}},
        KeepCase{"LineAdded", [](CScriptText& t) { t.Add("c"); }, true, {"a", "b", "c"}},
        KeepCase{"AllRemoved", [](CScriptText& t) { t.RemoveAll(); }, true, {}},
        KeepCase{
            "AnotherTextAssigned", [](CScriptText& t) { t = CScriptText({"y"}); }, true, {"y"}},
        KeepCase{"ACopyChanged",
                 [](CScriptText& t) {
                   // The copy does not inherit the armed snapshot, so changing it records nothing
                   // in either text.
                   CScriptText copy = t;
                   copy.Lines()[0] = "x";
                   EXPECT_FALSE(copy.TakeLinesBeforeChange().has_value());
                 },
                 false,
                 {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows outside the table are ignored by SetAt. Inserting at 0 pushes the row with "c" down to
// index 1, and -1 appends, here as row 2. The column count outlives the rows: after SetSize(0, 4)
// a new row still gets four cells, and its requested index 3 is reduced to 0, the end of the empty
// table.
TEST(StringTable, SizesRowsAndInserts) {
  CStringTable table;
  table.SetSize(1, 3);
  table.SetAt(0, 2, "c");
  table.SetAt(5, 0, "ignored");
  EXPECT_EQ(table.InsertRow(0), 0);
  EXPECT_EQ(table.GetRow(0).size(), 3u);
  EXPECT_EQ(table.InsertRow(-1), 2);
  EXPECT_EQ(table.GetAt(1, 2), "c");
  table.SetSize(0, 4);
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.InsertRow(3), 0);
  EXPECT_EQ(table.GetRow(0).size(), 4u);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
