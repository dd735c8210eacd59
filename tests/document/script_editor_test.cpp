/*
 * Drives a script editor through its key, character, clipboard and mouse calls and compares the
 * text, caret and selection that result. A shared fixture owns the text, a recording view and the
 * editor that works on both, and each test loads lines and a caret before it sends input. The
 * larger behaviours run from tables, one row per case, the rest as single tests. Positions are
 * zero-based line and column pairs. Both ends of a selection are inclusive, while a caret stands
 * before the character at its column, so expected selection ends and carets often differ by one.
 */
#include "frontend/document/core/script_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/command_lines.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::HashColumnRecord;

// A 75-column parameter line: a prompt in columns 1 to 24, ':' in 25, the values at their
// indices and '#' in column 75.
std::string ParameterLine(const std::vector<std::pair<int, std::string>>& values) {
  std::string line = std::string(10, ' ') + "Prompt text:";
  // The blanks and the prompt make 22 characters, so three more blanks go in front and the ':'
  // lands at index 24, which is column 25.
  line.insert(0, 25 - line.size(), ' ');
  for (const auto& [at, value] : values) {
    // Pads with blanks up to the value's index. An index below the current length would cut the
    // line instead, so values must be given in ascending order, without overlap, and from index 25
    // on.
    line.resize(static_cast<size_t>(at), ' ');
    line += value;
  }
  return HashColumnRecord(line);
}

// One mark, 73 blanks and the '#' give the same 75 characters as a parameter line.
std::string Remark() { return "!" + std::string(73, ' ') + "#"; }

// Records what the editor asks of its view.
class RecordingHost : public ScriptEditorHost {
 public:
  void TextRegenerated() override { ++regenerated; }
  void ScrollToCaret(TextPos caret) override { scrolledTo.push_back(caret); }
  // Keeps just the latest position, whereas scroll requests are kept in a list so that a test can
  // also count them.
  void CaretMoved(TextPos caret) override { shown = caret; }
  int regenerated = 0;
  std::vector<TextPos> scrolledTo;
  TextPos shown;
};

// GoogleTest builds a new fixture for each test and each table row, so a Shift key left down or a
// changed insert mode does not reach the next one.
class EditorTest : public ::testing::Test {
 protected:
  void Load(std::vector<std::string> lines, TextPos caret) {
    // Replaces the lines directly, without an editing call, so the edited counter is still 0 when
    // a test begins and counts the editor's changes alone.
    text.Lines() = std::move(lines);
    // Comes after the lines are in place, so that the caret refers to the new text. The line just
    // below the last one is a valid caret line too, and some tests start there.
    editor.MoveCaret(caret, false);
  }
  // Gives the two ends as "line,column" strings, or an empty vector without a selection, so a
  // table row can state "none" as {}.
  std::vector<std::string> Selection() const {
    if (!text.HasSelection()) return {};
    const TextPos s = text.GetSelectionStart();
    const TextPos e = text.GetSelectionEnd();
    return {std::to_string(s.line) + "," + std::to_string(s.column),
            std::to_string(e.line) + "," + std::to_string(e.column)};
  }
  void Type(const std::string& characters) {
    for (const char c : characters) editor.Char(c);
  }

  CScriptText text;
  RecordingHost host;
  // Must stay declared after the text and the host: members are built in declaration order and
  // destroyed in reverse, so the editor never outlives what it was given.
  ScriptEditor editor{text, nullptr, &host};
};

// ---- Tab and Shift+Tab ----

struct TabCase {
  // Becomes part of the generated test name, so it must be unique within its table and hold no
  // blanks or punctuation.
  const char* name;
  bool shift;
  TextPos from;
  TextPos to;
  std::vector<std::string> selection;  // start and end "line,column"; empty for none
};

class TabTable : public EditorTest, public ::testing::WithParamInterface<TabCase> {};

// The rows rely on these three lines: the remark has no values, the middle line has "0.5" at 27 to
// 29 and "mm" at 40 to 41, and the last line has "7" at 26. A selected value includes the blank
// behind it, so "0.5" gives the ends 27 and 30.
TEST_P(TabTable, MovesBetweenValueFields) {
  // A remark, a line with values at 27 and 40, a line with one value at 26.
  Load({Remark(), ParameterLine({{27, "0.5"}, {40, "mm"}}), ParameterLine({{26, "7"}})},
       GetParam().from);
  // Shift is a key of its own that stays held until its KeyUp, so it has to go down before Tab.
  if (GetParam().shift) editor.KeyDown(ScriptKey::kShift);
  editor.KeyDown(ScriptKey::kTab);
  EXPECT_EQ(editor.GetCaret(), GetParam().to);
  EXPECT_EQ(Selection(), GetParam().selection);
}

// Forward, column 25 is a stop before the values of a line, and after the last value the caret
// goes to column 25 of the next line. Backward, the start of the current value comes first, as
// from 29 to 27, then earlier values, then column 25, then the last value of the line above. A
// line without values offers its column 25, and at either end of the text the caret stays put.
INSTANTIATE_TEST_SUITE_P(
    Fields, TabTable,
    ::testing::Values(
        TabCase{"FromColumn3ToColumn25", false, {1, 3}, {1, 25}, {}},
        TabCase{"FromColumn25SelectsTheFirstValueAndTheBlankAfterIt",
                false,
                {1, 25},
                {1, 27},
                {"1,27", "1,30"}},
        TabCase{"FromTheFirstValueSelectsTheSecond", false, {1, 27}, {1, 40}, {"1,40", "1,42"}},
        TabCase{"FromTheLastValueToColumn25OfTheNextLine", false, {1, 40}, {2, 25}, {}},
        TabCase{"FromTheLastValueOfTheLastLineNowhere", false, {2, 26}, {2, 26}, {}},
        TabCase{"BackFromTheSecondValueToTheFirst", true, {1, 40}, {1, 27}, {"1,27", "1,30"}},
        TabCase{"BackFromInsideAValueToItsStart", true, {1, 29}, {1, 27}, {"1,27", "1,30"}},
        TabCase{"BackWithoutValueBeforeToColumn25", true, {1, 26}, {1, 25}, {}},
        TabCase{"BackFromColumn25ToTheLastValueOfTheLineAbove",
                true,
                {2, 25},
                {1, 40},
                {"1,40", "1,42"}},
        TabCase{"BackFromColumn25BelowARemarkToItsColumn25", true, {1, 25}, {0, 25}, {}},
        TabCase{"BackOnTheFirstLineNowhere", true, {0, 25}, {0, 25}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Enter ----

struct EnterCase {
  const char* name;
  bool insertMode;
  int line;
  // An absent value differs from an empty string: it means that the line count, the caret and the
  // edited counter must all stay as they were.
  std::optional<std::string> inserted;  // the line after the caret's line; none: no new line
};

class EnterTable : public EditorTest, public ::testing::WithParamInterface<EnterCase> {};

// The caret starts at column 30, in the middle of the line, yet Return opens a whole new line
// below instead of splitting the current one.
TEST_P(EnterTable, InsertsABlankTemplateOfTheLinesKind) {
  Load({Remark(), ParameterLine({{27, "0.5"}}), "$" + std::string(73, ' ') + "#"},
       {GetParam().line, 30});
  editor.insertMode = GetParam().insertMode;
  editor.KeyDown(ScriptKey::kEnter);
  if (!GetParam().inserted) {
    EXPECT_EQ(text.GetSize(), 3);
    EXPECT_EQ(editor.GetCaret(), (TextPos{GetParam().line, 30}));
    EXPECT_EQ(text.edited, 0);
    return;
  }
  // An ASSERT, since the checks below read the line after the caret's line and need it to exist.
  ASSERT_EQ(text.GetSize(), 4);
  EXPECT_EQ(text.GetLine(GetParam().line + 1), *GetParam().inserted);
  EXPECT_EQ(text.GetLine(GetParam().line + 1).size(), 75u);
  // The caret stands behind the new line's '!' or '$': what is typed keeps the line's kind.
  EXPECT_EQ(editor.GetCaret(), (TextPos{GetParam().line + 1, 1}));
  EXPECT_EQ(text.edited, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EnterTable,
    ::testing::Values(EnterCase{"RemarkBelowARemark", true, 0, "!" + std::string(73, ' ') + "#"},
                      // A remark stays where Return opened it, also among a block's values.
                      EnterCase{"RemarkBelowAParameterLine", true, 1,
                                "!" + std::string(73, ' ') + "#"},
                      EnterCase{"ControlLineBelowAControlLine", true, 2,
                                "$" + std::string(23, ' ') + ":" + std::string(49, ' ') + "#"},
                      EnterCase{"NothingInOverwriteMode", false, 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Return replaces a selection as a character typed does: no selection stays behind for the
// next key to empty.
TEST_F(EditorTest, ReturnReplacesTheSelection) {
  Load({Remark(), Remark(), "abcdef"}, {2, 1});
  // The inclusive ends 1 and 2 cover "bc", so "adef" remains. It stays whole, because the new line
  // goes below it.
  text.SetSelection(2, 1, 2, 2);
  editor.KeyDown(ScriptKey::kEnter);
  EXPECT_FALSE(text.HasSelection());
  ASSERT_EQ(text.GetSize(), 4);
  EXPECT_EQ(text.GetLine(2), "adef");
  // Shows that the caret has left "adef": the character goes behind the '!' of the new line at
  // index 3.
  editor.Char('x');
  EXPECT_EQ(text.GetLine(2), "adef");
  EXPECT_EQ(text.GetLine(3).substr(0, 2), "!x");
}

// ---- Backspace, Delete, typing ----

TEST_F(EditorTest, BackspaceAtColumn0JoinsTheLineToTheOneAbove) {
  Load({"abc", "def", "ghi"}, {1, 0});
  editor.KeyDown(ScriptKey::kBackspace);
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"abcdef", "ghi"}));
  // The caret keeps its position through the join, and that position is now the start of "ghi".
  EXPECT_EQ(editor.GetCaret(), (TextPos{1, 0}));
  EXPECT_EQ(text.edited, 1);
  // At the very start of the text there is no line above to join, so the key changes nothing.
  Load({"abc"}, {0, 0});
  editor.KeyDown(ScriptKey::kBackspace);
  EXPECT_EQ(text.Lines(), std::vector<std::string>{"abc"});
}

TEST_F(EditorTest, BackspaceRemovesOrBlanksTheCharacterOnTheLeft) {
  Load({"abcd"}, {0, 2});
  editor.KeyDown(ScriptKey::kBackspace);
  EXPECT_EQ(text.GetLine(0), "acd");
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 1}));
  // Insert switches the mode when the key is released, not when it is pressed. The editor starts
  // in insert mode, so this first release turns to overwriting.
  editor.KeyUp(ScriptKey::kInsert);
  EXPECT_FALSE(editor.insertMode);
  editor.KeyDown(ScriptKey::kBackspace);
  // When overwriting, the character on the left becomes a blank and the rest keeps its columns,
  // though the caret still moves left.
  EXPECT_EQ(text.GetLine(0), " cd");
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 0}));
}

TEST_F(EditorTest, OverwriteDeleteKeepsTheClosingHashInColumn75) {
  Load({ParameterLine({{27, "0.5"}})}, {0, 27});
  editor.KeyUp(ScriptKey::kInsert);
  editor.KeyDown(ScriptKey::kDelete);
  // The '0' at 27 becomes a blank, which leaves ".5" at 28. The caret stays at 27, so the next
  // Delete acts on that blank.
  EXPECT_EQ(text.GetLine(0), ParameterLine({{28, ".5"}}));
  EXPECT_EQ(text.GetLine(0)[74], '#');
  // In insert mode the rest of the line closes up, and typing pushes it right.
  editor.KeyUp(ScriptKey::kInsert);
  editor.KeyDown(ScriptKey::kDelete);
  // Removing one character moves the '#' from index 74 to 73. The two typed next push it to 75 and
  // take the caret from 27 to 29.
  EXPECT_EQ(text.GetLine(0)[73], '#');
  Type("12");
  EXPECT_EQ(text.GetLine(0)[75], '#');
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 29}));
}

TEST_F(EditorTest, OverwriteOnePastTheEndAppendsAndDeleteThereDoesNothing) {
  Load({"ab"}, {0, 2});
  editor.KeyUp(ScriptKey::kInsert);
  editor.KeyDown(ScriptKey::kDelete);
  EXPECT_EQ(text.GetLine(0), "ab");
  // A key without effect must not count as a change either.
  EXPECT_EQ(text.edited, 0);
  Type("c");
  EXPECT_EQ(text.GetLine(0), "abc");
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 3}));
}

TEST_F(EditorTest, TypingBelowTheLastLineAppendsALine) {
  Load({"ab"}, {1, 0});
  Type("x");
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"ab", "x"}));
  EXPECT_EQ(editor.GetCaret(), (TextPos{1, 1}));
  // Tab does its work through KeyDown. As a character it is dropped, so no tab enters the text.
  editor.Char('\t');
  EXPECT_EQ(text.GetLine(1), "x");
}

TEST_F(EditorTest, TypingReplacesTheSelection) {
  Load({"abcdef"}, {0, 1});
  // Columns 1 to 3 inclusive are "bcd", and the 'X' takes their place.
  text.SetSelection(0, 1, 0, 3);
  Type("X");
  EXPECT_EQ(text.GetLine(0), "aXef");
  EXPECT_FALSE(text.HasSelection());
}

// ---- Keyboard selection and the clipboard ----

TEST_F(EditorTest, ShiftLeftThreeTimesSelectsThreeCharactersForCopy) {
  Load({"0123456789abc"}, {0, 10});
  editor.KeyDown(ScriptKey::kShift);
  for (int i = 0; i < 3; ++i) editor.KeyDown(ScriptKey::kLeft);
  editor.KeyUp(ScriptKey::kShift);
  // The caret goes from 10 to 7. It started before column 10, so the last character taken is at 9.
  EXPECT_EQ(Selection(), (std::vector<std::string>{"0,7", "0,9"}));
  EXPECT_EQ(editor.Copy(), "789");
  // Shift pressed again goes on from where the selection ended.
  editor.KeyDown(ScriptKey::kShift);
  editor.KeyDown(ScriptKey::kLeft);
  editor.KeyUp(ScriptKey::kShift);
  EXPECT_EQ(editor.Copy(), "6789");
  // A move without Shift clears it.
  editor.KeyDown(ScriptKey::kRight);
  EXPECT_FALSE(text.HasSelection());
  // The fourth step left had put the caret at 6, and a plain Right moves it on by one from there.
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 7}));
}

// Each key press with Shift takes one character more or less; a line break is one character.
struct ShiftCase {
  const char* name;
  std::vector<std::string> lines;
  TextPos caret;
  std::vector<ScriptKey> moves;    // without Shift
  std::vector<ScriptKey> shifted;  // with Shift held
  const char* copied;
  std::vector<std::string> afterCut;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftSelectionTable : public EditorTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftSelectionTable, TakesOneCharacterPerKeyPress) {
  const ShiftCase& c = GetParam();
  Load(c.lines, c.caret);
  for (const ScriptKey key : c.moves) editor.KeyDown(key);
  editor.KeyDown(ScriptKey::kShift);
  for (const ScriptKey key : c.shifted) editor.KeyDown(key);
  editor.KeyUp(ScriptKey::kShift);
  // Copy leaves the selection as it is, which lets Cut take the same text right after.
  EXPECT_EQ(editor.Copy(), c.copied);
  std::string cut;
  editor.Cut([&](const std::string& t) {
    cut = t;
    // Reports that the copy succeeded, without which Cut would leave the text alone.
    return true;
  });
  EXPECT_EQ(cut, c.copied);
  EXPECT_EQ(text.Lines(), c.afterCut);
}

// The copied text runs from the caret's start up to its final position, without the character
// there. In the last row End moves from column 1 to 3 and Down keeps column 3, giving "bc", a line
// break and "def"; the cut joins "a" and "g". A line break is copied as "\r\n" but costs a single
// key press.
INSTANTIATE_TEST_SUITE_P(Keys, ShiftSelectionTable,
                         ::testing::Values(ShiftCase{"HomeThenShiftRight",
                                                     {"abcdef", "gh"},
                                                     {0, 3},
                                                     {ScriptKey::kHome},
                                                     {ScriptKey::kRight},
                                                     "a",
                                                     {"bcdef", "gh"}},
                                           ShiftCase{"ShiftRightThenBack",
                                                     {"abcdef"},
                                                     {0, 3},
                                                     {},
                                                     {ScriptKey::kRight, ScriptKey::kRight,
                                                      ScriptKey::kLeft},
                                                     "d",
                                                     {"abcef"}},
                                           ShiftCase{"ShiftDownTwice",
                                                     {"!one#", "!two#", "!three#"},
                                                     {0, 0},
                                                     {},
                                                     {ScriptKey::kDown, ScriptKey::kDown},
                                                     "!one#\r\n!two#\r\n",
                                                     {"!three#"}},
                                           ShiftCase{"ShiftUpFromALineStart",
                                                     {"aa", "bb", "cc"},
                                                     {2, 0},
                                                     {},
                                                     {ScriptKey::kUp},
                                                     "bb\r\n",
                                                     {"aa", "cc"}},
                                           ShiftCase{"ShiftRightOverTheLineEnd",
                                                     {"ab", "cd"},
                                                     {0, 2},
                                                     {},
                                                     {ScriptKey::kRight},
                                                     "\r\n",
                                                     {"abcd"}},
                                           ShiftCase{"ShiftEndThenDown",
                                                     {"abc", "defg", "hi"},
                                                     {0, 1},
                                                     {},
                                                     {ScriptKey::kEnd, ScriptKey::kDown},
                                                     "bc\r\ndef",
                                                     {"ag", "hi"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, NavigationKeysWrapAndClamp) {
  Load({"abc", "de", "fghij"}, {0, 3});
  editor.KeyDown(ScriptKey::kRight);
  EXPECT_EQ(editor.GetCaret(), (TextPos{1, 0}));
  editor.KeyDown(ScriptKey::kLeft);
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 3}));
  editor.KeyDown(ScriptKey::kDown);
  // Column 3 does not exist in "de", so the caret is held at its end, column 2.
  EXPECT_EQ(editor.GetCaret(), (TextPos{1, 2}));
  editor.KeyDown(ScriptKey::kEnd);
  editor.pageLines = 10;
  editor.KeyDown(ScriptKey::kPageDown);
  EXPECT_EQ(editor.GetCaret(), (TextPos{3, 0}));
  editor.KeyDown(ScriptKey::kPageUp);
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 0}));
  EXPECT_EQ(host.shown, (TextPos{0, 0}));
  EXPECT_EQ(host.scrolledTo.back(), (TextPos{0, 0}));
}

TEST_F(EditorTest, CutCopiesBeforeDeletingAndKeepsTheTextWhenTheCopyFails) {
  Load({"abcdef", "ghijkl"}, {0, 2});
  text.SetSelection(0, 2, 1, 1);
  std::string clipboard;
  // A callback that returns false stands for a failed copy. The selection must survive it too,
  // since the second Cut uses it without selecting again.
  EXPECT_FALSE(editor.Cut([](const std::string&) { return false; }));
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"abcdef", "ghijkl"}));
  EXPECT_TRUE(editor.Cut([&](const std::string& t) {
    clipboard = t;
    return true;
  }));
  EXPECT_EQ(clipboard, "cdef\r\ngh");
  // Up to column 2 the first line stays, and the second continues behind column 1, so "ab" and
  // "ijkl" become one line.
  EXPECT_EQ(text.Lines(), std::vector<std::string>{"abijkl"});
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 2}));
}

struct PasteCase {
  const char* name;
  int column;
  std::vector<std::string> lines;
  // Rows that give no clipboard text of their own paste these three lines.
  const char* clipboard = "X\nY\nZ";
};

class PasteTable : public EditorTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTable, PlacesTheLinesAroundTheCaret) {
  Load({"abcdef", "zzz"}, {0, GetParam().column});
  editor.Paste(GetParam().clipboard);
  EXPECT_EQ(text.Lines(), GetParam().lines);
  // The caret stays where the paste began instead of following the pasted text, and the whole
  // paste counts as one change.
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, GetParam().column}));
  EXPECT_EQ(text.edited, 1);
}

// Inside a line the paste splits it, so the first piece joins "ab" and the last joins "cdef". At
// column 0 and at the line's end, whole lines go in above the caret's line. A clipboard that
// begins with a line break has an empty first piece: at the end of the line the rest then goes
// below it, while at column 0 the empty piece becomes a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Columns, PasteTable,
    ::testing::Values(
        PasteCase{"InsideTheLine", 2, {"abX", "Y", "Zcdef", "zzz"}},
        PasteCase{"AtColumn0", 0, {"X", "Y", "Z", "abcdef", "zzz"}},
        PasteCase{"AtTheEndOfTheLine", 6, {"X", "Y", "Z", "abcdef", "zzz"}},
        // Cut from the end of a line, the text goes back behind the line's end.
        PasteCase{"FromALineEndAtTheEndOfTheLine", 6, {"abcdef", "X", "Y", "zzz"}, "\r\nX\r\nY"},
        PasteCase{"FromALineEndAtColumn0", 0, {"", "X", "Y", "abcdef", "zzz"}, "\r\nX\r\nY"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, OnePastedLineGoesIntoTheLine) {
  Load({"abcdef"}, {0, 3});
  // The closing line break adds no second line, so this counts as a single piece and goes in at
  // the caret.
  editor.Paste("XY\r\n");
  EXPECT_EQ(text.Lines(), std::vector<std::string>{"abcXYdef"});
}

struct SplitCase {
  const char* name;
  const char* clipboard;
  std::vector<std::string> lines;
};

// Needs no editor or text, because the split is a static function of the clipboard string alone.
class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CutsAtEveryKindOfLineEnd) {
  EXPECT_EQ(ScriptEditor::SplitClipboardLines(GetParam().clipboard), GetParam().lines);
}

// "\r\n" counts as one line end, and one at the close of the text starts no further line. Two in a
// row do keep the empty line between them, and an empty clipboard gives no lines at all, not one
// empty line.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitTable,
    ::testing::Values(SplitCase{"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LineFeed", "a\nb\nc", {"a", "b", "c"}},
                      SplitCase{"CarriageReturn", "a\rb", {"a", "b"}},
                      SplitCase{"EmptyLineKept", "a\r\n\r\nb", {"a", "", "b"}},
                      SplitCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, DeletingASelectionOverLinesJoinsItsEnds) {
  Load({"abcdef", "middle", "ghijkl", "tail"}, {3, 0});
  text.SetSelection(0, 3, 2, 1);
  EXPECT_TRUE(editor.DeleteSelection());
  // "abc" from before the start meets "ijkl" from behind the inclusive end, and "middle"
  // disappears with the rest.
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"abcijkl", "tail"}));
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 3}));
  // The first call also cleared the selection, and without one the function reports false.
  EXPECT_FALSE(editor.DeleteSelection());
}

TEST_F(EditorTest, SelectObjectBlockSelectsTheNthMatchAndTheCharacterAfterIt) {
  Load({"x BEAM a", "y", "z  BEAM b"}, {1, 0});
  EXPECT_EQ(editor.SelectObjectBlock("BEAM", 2), (TextPos{2, 3}));
  EXPECT_EQ(editor.GetCaret(), (TextPos{2, 3}));
  EXPECT_EQ(editor.Copy(), "BEAM ");
  // With fewer matches than asked for, the result is {-1, -1} and the caret does not move.
  EXPECT_EQ(editor.SelectObjectBlock("BEAM", 3), (TextPos{-1, -1}));
  EXPECT_EQ(editor.GetCaret(), (TextPos{2, 3}));
}

// ---- Mouse ----

TEST_F(EditorTest, AClickInsideTheSelectionClearsItOnRelease) {
  Load({"abcdefghij"}, {0, 0});
  text.SetSelection(0, 2, 0, 8);
  editor.Press({0, 5}, false);
  // The press alone must keep the selection; it is the release at the same place that clears it
  // and leaves the caret there.
  EXPECT_TRUE(text.HasSelection());
  editor.Release({0, 5});
  EXPECT_FALSE(text.HasSelection());
  EXPECT_EQ(editor.GetCaret(), (TextPos{0, 5}));
}

TEST_F(EditorTest, ADoubleClickSelectsTheWordAndItsReleaseKeepsIt) {
  Load({"alpha beta gamma"}, {0, 0});
  editor.Press({0, 7}, false);
  editor.Release({0, 7});
  // Takes no position of its own, so the press and release before it decide the word. Column 7
  // lies in "beta", which spans 6 to 9.
  editor.DoubleClick();
  EXPECT_EQ(editor.Copy(), "beta");
  // A double click ends with one more release, which must not clear the selection the way a plain
  // click's release does.
  editor.Release({0, 7});
  EXPECT_EQ(editor.Copy(), "beta");
}

TEST_F(EditorTest, ShiftClickSelectsFromTheCaret) {
  Load({"abcdef", "ghijkl"}, {0, 2});
  editor.Press({1, 3}, true);
  // Unlike Shift with the arrow keys, the mouse includes the character at the clicked position.
  // The anchor then moves to that position.
  EXPECT_EQ(Selection(), (std::vector<std::string>{"0,2", "1,3"}));
  EXPECT_EQ(editor.GetAnchor(), (TextPos{1, 3}));
}

TEST_F(EditorTest, ADragInTheGutterSelectsWholeLines) {
  Load({"line0", "line1", "line2", "line3", "line4"}, {0, 0});
  editor.PointerMoved(true);
  // A negative column means the gutter left of the text. The press by itself already takes the
  // whole line, columns 0 to 4.
  editor.Press({1, -2}, false);
  EXPECT_EQ(Selection(), (std::vector<std::string>{"1,0", "1,4"}));
  editor.Drag({3, -1}, false, false);
  EXPECT_EQ(editor.Copy(), "line1\r\nline2\r\nline3");
  editor.Release({3, -1});
  // After the release the caret stands at the start of the line below the selected ones.
  EXPECT_EQ(editor.GetCaret(), (TextPos{4, 0}));
  // Upwards the anchor's line is taken whole too.
  editor.Press({3, -2}, false);
  editor.Drag({2, -1}, false, false);
  EXPECT_EQ(editor.Copy(), "line2\r\nline3");
}

TEST_F(EditorTest, ADragAtTheBottomEdgeMovesOnALinePerMove) {
  Load({"aaaa", "bbbb", "cccc", "dddd", "eeee"}, {0, 0});
  editor.Press({0, 1}, false);
  // The last argument marks the bottom edge. There the caret goes one line beyond the pointer,
  // from 2 to 3, so repeated moves carry the drag onward.
  editor.Drag({2, 2}, false, true);
  EXPECT_EQ(editor.GetCaret(), (TextPos{3, 2}));
  editor.Drag({3, 2}, false, true);
  EXPECT_EQ(editor.GetCaret(), (TextPos{4, 2}));
  EXPECT_EQ(Selection(), (std::vector<std::string>{"0,1", "3,2"}));
  EXPECT_EQ(host.scrolledTo.back(), (TextPos{4, 2}));
  // Away from the edges a move to the caret does nothing.
  const size_t scrolls = host.scrolledTo.size();
  editor.Drag({4, 2}, false, false);
  EXPECT_EQ(host.scrolledTo.size(), scrolls);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
