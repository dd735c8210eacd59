#include "frontend/document/core/script_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/document/core/command_file_model.h"
#include "frontend/document/core/key_registry.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Which character positions of a numbered line carry the class `cls`, as a string of 'x' and '.'.
std::string Marked(const std::vector<std::uint8_t>& classes, int cls) {
  std::string marks;
  for (const std::uint8_t c : classes) marks += c == cls ? 'x' : '.';
  return marks;
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class ClassifyTest : public ::testing::Test {
 protected:
  ClassifyTest() { keys.SetKey("BEAM", keys.keyStyleIndex, ""); }
  CKeyRegistry keys;
};

TEST_F(ClassifyTest, AControlLineIsDrawnWholeInThePromptStyle) {
  const std::string numbered = "  12$INCREMENT#10,ITEM1...BY: 2     #";
  const std::vector<std::uint8_t> classes = ClassifyLine(numbered, keys, keys.promptStyleIndex);
  EXPECT_EQ(Marked(classes, keys.promptStyleIndex), "...." + Repeat('x', 33));
}

TEST_F(ClassifyTest, AParameterLineHasItsPromptAndColonInThePromptStyle) {
  // The prompt with its colon fills script columns 1 to 25; the value field holds the key BEAM.
  const std::string numbered = "   5" + Repeat(' ', 13) + "Beam source: BEAM 0.5";
  const std::vector<std::uint8_t> classes = ClassifyLine(numbered, keys, keys.promptStyleIndex);
  EXPECT_EQ(Marked(classes, keys.promptStyleIndex), "...." + Repeat('x', 25) + Repeat('.', 9));
  EXPECT_EQ(Marked(classes, keys.keyStyleIndex), Repeat('.', 30) + "xxxx....");
  // Blanks between tokens are not covered; unknown tokens take the default style.
  EXPECT_EQ(classes[29], kUncoveredClass);
  EXPECT_EQ(classes[36], 0);
}

TEST_F(ClassifyTest, ARemarkFromColumn30OnIsInThePromptStyle) {
  // Script column 30 is numbered position 33.
  const std::string numbered = "   7" + Repeat(' ', 20) + "Size: 4 m! note";
  ASSERT_EQ(numbered.find('!'), 33u);
  const std::vector<std::uint8_t> classes = ClassifyLine(numbered, keys, keys.promptStyleIndex);
  EXPECT_EQ(Marked(classes, keys.promptStyleIndex),
            "...." + Repeat('x', 25) + "...." + Repeat('x', 6));
}

TEST_F(ClassifyTest, ARemarkLineAndAnEmptyLine) {
  const std::vector<std::uint8_t> remark =
      ClassifyLine("   1!Remarks: BEAM", keys, keys.promptStyleIndex);
  EXPECT_EQ(Marked(remark, keys.promptStyleIndex), "...." + Repeat('x', 14));
  const std::vector<std::uint8_t> empty = ClassifyLine("  40", keys, keys.promptStyleIndex);
  EXPECT_EQ(Marked(empty, keys.promptStyleIndex), "....");
}

TEST_F(ClassifyTest, ADrawnLineHasItsNumberAndItsSelection) {
  CScriptText text({"fi:st", "$MULTIP"});
  text.SetSelection(0, 3, 1, 1);
  const NumberedLine first =
      DrawnLine(text, 0, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  EXPECT_EQ(first.text, "   1fi:st");
  EXPECT_EQ(Marked(first.classes, keys.lineNumberStyleIndex), "xxxx.....");
  std::string selected;
  for (const std::uint8_t c : first.classes) selected += (c & kSelectedBit) != 0 ? 'x' : '.';
  EXPECT_EQ(selected, ".......xx");
  const NumberedLine second =
      DrawnLine(text, 1, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  EXPECT_EQ(second.classes[4], keys.promptStyleIndex | kSelectedBit);
  EXPECT_EQ(second.classes[6], keys.promptStyleIndex);
  const std::vector<ClassRun> runs = SplitRuns(second.classes);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].first, 4);
  EXPECT_EQ(runs[1].length, 2);
}

TEST_F(ClassifyTest, AKeyThatNamesNoModelIsDrawnMarked) {
  const std::string units = "(Units=mm)#";
  const std::string known = Repeat(' ', 13) + "Beam source: BEAM" + Repeat(' ', 34) + units;
  const std::string unknown = Repeat(' ', 13) + "Beam source: BEAX" + Repeat(' ', 34) + units;
  CScriptText text({known, unknown});
  const NumberedLine drawnKnown =
      DrawnLine(text, 0, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  EXPECT_EQ(Marked(drawnKnown.classes, keys.markedStyleIndex), Repeat('.', 79));
  const NumberedLine drawnUnknown =
      DrawnLine(text, 1, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  EXPECT_EQ(Marked(drawnUnknown.classes, keys.markedStyleIndex),
            Repeat('.', 30) + "xxxx" + Repeat('.', 45));
}

// A key line whose key was blanked (or deleted, so that the units field moved up to the colon)
// still opens its block, so it is marked where the key stood, as a mistyped key is.
TEST_F(ClassifyTest, ABlankedOrDeletedKeyIsMarkedWhereItStood) {
  const std::string units = "(Units=mm)#";
  const std::string blanked = Repeat(' ', 13) + "Beam source:     " + Repeat(' ', 34) + units;
  const std::string deleted = Repeat(' ', 13) + "Beam source: " + Repeat(' ', 34) + units;
  const std::string removed = Repeat(' ', 13) + "Beam source: " + units;
  CScriptText text({"!", blanked, deleted, removed});
  const auto marks = [&](int line) {
    return Marked(
        DrawnLine(text, line, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex).classes,
        keys.markedStyleIndex);
  };
  EXPECT_EQ(marks(1), Repeat('.', 30) + "xxxx" + Repeat('.', 45));
  EXPECT_EQ(marks(2), Repeat('.', 30) + "xxxx" + Repeat('.', 41));
  EXPECT_EQ(marks(3), Repeat('.', 29) + "x" + Repeat('.', 11));
}

// Text typed into the QUIT line's heading (in front of it, into it, over its blanks) makes it a
// line kept as typed, marked whole; the engine ends the session there only where its ':' is still
// in column 25. The QUIT line, one whose blank or heading letter was deleted (laid out anew as
// the QUIT line), one with a word behind its key, and a value line naming a QUIT file are not.
TEST_F(ClassifyTest, TextTypedIntoTheQuitLinesHeadingMarksTheLine) {
  keys.SetKey("QUIT", keys.keyStyleIndex, "");
  const std::string quit = Repeat(' ', 10) + "End of session: QUIT" + Repeat(' ', 44) + "#";
  std::string noE = quit;
  noE.erase(10, 1);
  std::string over = quit;
  over.replace(0, 8, "word000d");
  std::string behind = quit;
  behind.replace(40, 8, "word000d");
  const std::vector<std::string> lines = {
      quit,
      noE,
      "word000d" + quit,
      "Z" + quit,
      over,
      quit.substr(1),
      behind,
      Repeat(' ', 15) + "File name: QUIT.DAT" + Repeat(' ', 40) + "#"};
  const CScriptText text(lines);
  const auto marks = [&](int line) {
    return Marked(
        DrawnLine(text, line, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex).classes,
        keys.markedStyleIndex);
  };
  for (int line = 0; line < text.GetSize(); ++line) {
    const std::string& shown = text.GetLine(line);
    const bool displaced = line >= 2 && line <= 4;
    EXPECT_EQ(IsDisplacedQuitLine(text, line), displaced) << shown;
    EXPECT_EQ(IsDisplacedQuitLineTheEngineReads(text, line), line == 4) << shown;
    const int width = 4 + static_cast<int>(shown.size());
    EXPECT_EQ(marks(line), displaced ? "...." + Repeat('x', width - 4) : Repeat('.', width))
        << shown;
  }
}

TEST(ScriptLayout, VisibleLinesFollowTheClipBox) {
  const LineRange top = GetVisibleLines(0, 100, 16, 59);
  EXPECT_EQ(top.first, 0);
  EXPECT_EQ(top.last, 7);
  const LineRange end = GetVisibleLines(900, 100, 16, 59);
  EXPECT_EQ(end.first, 56);
  EXPECT_EQ(end.last, 59);
}

TEST(ScriptLayout, SixtyLinesAtTwentySevenPerPageMakeThreePages) {
  // Twenty-nine printer lines fit: one goes to the header, one to the footer.
  const PageLayout layout = MeasurePages(29 * 20 + 7, 20, 60);
  EXPECT_EQ(layout.linesPerPage, 27);
  EXPECT_EQ(layout.pageCount, 3);
  const LineRange second = GetPageLines(2, layout.linesPerPage, 59);
  EXPECT_EQ(second.first + 1, 28);
  EXPECT_EQ(second.last + 1, 54);
  const LineRange third = GetPageLines(3, layout.linesPerPage, 59);
  EXPECT_EQ(third.first + 1, 55);
  EXPECT_EQ(third.last + 1, 60);
  EXPECT_EQ(MeasurePages(56 * 20, 20, 54).pageCount, 1);
  // An area too small for three lines still prints a line per page.
  EXPECT_EQ(MeasurePages(30, 20, 5).linesPerPage, 1);
}

TEST(ScriptLayout, PrintMarginsAreTenAndFiveMillimetres) {
  // A4 at 600 dots per inch.
  const PrintRect area = PrintArea(4960, 7016, 210, 297);
  EXPECT_EQ(area.left, 236);
  EXPECT_EQ(area.right, 4960 - 118);
  EXPECT_EQ(area.top, 118);
  EXPECT_EQ(area.bottom, 7016 - 118);
}

TEST(ScriptLayout, PointsBecomeTextPositions) {
  EXPECT_EQ(PointToTextPos(40, 20, 0, 0, 32, 8, 16), (TextPos{1, 1}));
  EXPECT_EQ(PointToTextPos(40, 20, 16, 32, 32, 8, 16), (TextPos{3, 3}));
  // Over the gutter the column is 0 or below.
  EXPECT_EQ(PointToTextPos(10, 0, 0, 0, 32, 8, 16), (TextPos{0, -2}));
  const ExtentSize extent = ScrollExtent(600, 32, 8, 40, 16);
  EXPECT_EQ(extent.width, 640);
  EXPECT_EQ(extent.height, 41 * 16);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
