// Text typed into the QUIT line of the script view is never dropped: typed in front of it, into
// its heading or over its blanks (in either typing mode), the line stays as typed in the view and
// in the file. Where the engine would read no QUIT there, the line is marked and Save's question
// names it, or the trailer's QUIT line comes back below it (a line the engine passes over).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/command_file_documents.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LinesOf;
using testing::MaskSaveTime;
using testing::ShippedModelDocument;
using testing::TextOf;

struct QuitEditCase {
  const char* name;
  bool insert;  // insert mode, else overwrite
  int column;   // where the typing starts (from 0)
  const char* typed;
  bool named;      // Save's question names the line: the engine reads no QUIT there
  bool quitBelow;  // the trailer's QUIT line comes back below the line as typed
};

void PrintTo(const QuitEditCase& c, std::ostream* out) { *out << c.name; }

class QuitLineEdit : public ::testing::TestWithParam<QuitEditCase> {};

TEST_P(QuitLineEdit, TypedTextStaysInTheViewAndTheFile) {
  const QuitEditCase& c = GetParam();
  ShippedModelDocument opened;
  ASSERT_TRUE(opened.Open(testing::ReadSourceFile("examples/DEMO/COMMAND.DAT")));
  const std::string demo = opened.Save();
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(demo));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  const std::vector<std::string>& lines = view.Text().Lines();
  const auto quit = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("End of session: QUIT") != std::string::npos;
  });
  ASSERT_NE(quit, lines.end());
  const int line = static_cast<int>(quit - lines.begin());
  std::string expected = *quit;
  if (c.insert) {
    expected.insert(static_cast<size_t>(c.column), c.typed);
  } else {
    expected.replace(static_cast<size_t>(c.column), std::string(c.typed).size(), c.typed);
  }
  view.Editor().insertMode = c.insert;
  view.Editor().MoveCaret({line, c.column}, false);
  for (const char ch : std::string(c.typed)) view.Editor().Char(ch);
  view.Editor().KeyDown(ScriptKey::kDown);
  view.Deactivate();
  const std::vector<std::string> shown = view.Text().Lines();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), expected), 1) << TextOf(shown);
  const auto at = std::find(shown.begin(), shown.end(), expected);
  ASSERT_NE(at, shown.end());
  const int typedLine = static_cast<int>(at - shown.begin());
  // Below it: the trailer's QUIT line, or the closing line as before.
  const bool quitFollows = std::any_of(at + 1, shown.end(), [](const std::string& l) {
    return l.rfind("          End of session: QUIT ", 0) == 0;
  });
  EXPECT_EQ(quitFollows, c.quitBelow) << TextOf(shown);
  const std::vector<std::string> named = view.DescribeUnsavedLines();
  const std::string prefix = "line " + std::to_string(typedLine + 1) + ":";
  EXPECT_EQ(std::any_of(named.begin(), named.end(),
                        [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }),
            c.named)
      << ::testing::PrintToString(named);
  const std::string saved = document.Save();
  EXPECT_EQ(TextOf(LinesOf(MaskSaveTime(saved))), TextOf(LinesOf(MaskSaveTime(TextOf(shown)))));
  // Another view's change builds the text again from the document: the line is still there.
  document.document->SetModifiedFlag(true);
  view.DocumentChanged();
  EXPECT_EQ(std::count(view.Text().Lines().begin(), view.Text().Lines().end(), expected), 1)
      << TextOf(view.Text().Lines());
}

// The defocus scan with three remarks: a word typed over the QUIT line's blanks, then the
// trailer's lines (the last value line, the $-lines, the QUIT line) cut and pasted above the
// first block, Save: every remark, $-line and the word stay, in the view and the file (the edit
// property's counterexample, found while typing over the QUIT line was drawn).
TEST(QuitLineTypedOver, ThenPastedAboveTheBlocksKeepsEveryLine) {
  std::string text;
  for (const testing::NamedCommandFile& file : testing::ForeignCommandFiles()) {
    if (file.name == "Reference_Adefocusscan_1") text = file.text;
  }
  std::vector<std::string> lines = LinesOf(text);
  ASSERT_GT(lines.size(), 36u);
  const std::vector<std::string> words = {"note0x", "note1x", "note2x", "word000d"};
  lines.insert(lines.begin() + 34, testing::RemarkLine("   note0x stays where it stood"));
  lines.insert(lines.begin() + 3, testing::RemarkLine("   note1x stays where it stood"));
  lines.insert(lines.begin() + 36, testing::RemarkLine("   note2x stays where it stood"));
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(TextOf(lines)));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  ScriptEditor& editor = view.Editor();
  const auto count = [&](const std::vector<std::string>& shown, const std::string& word) {
    return std::count_if(shown.begin(), shown.end(),
                         [&](const std::string& l) { return l.find(word) != std::string::npos; });
  };
  const std::vector<std::string>& shown = view.Text().Lines();
  const int quit =
      static_cast<int>(std::find_if(shown.begin(), shown.end(),
                                    [](const std::string& l) {
                                      return l.find("End of session: QUIT") != std::string::npos;
                                    }) -
                       shown.begin());
  ASSERT_EQ(quit, 68) << TextOf(shown);
  editor.insertMode = false;
  editor.MoveCaret({quit, 2}, false);
  for (const char ch : std::string("word000d")) editor.Char(ch);
  editor.insertMode = true;
  editor.KeyDown(ScriptKey::kDown);
  const int dollars = static_cast<int>(count(view.Text().Lines(), "$INCREMENT#12") +
                                       count(view.Text().Lines(), "$JUMP#10"));
  ASSERT_GE(dollars, 2);
  view.Text().ClearSelection();
  editor.MoveCaret({quit - 6, 0}, false);
  view.Text().SetSelection(quit - 6, 0, quit, std::max(view.Text().GetLineLength(quit) - 1, 0));
  std::string clipboard;
  editor.Cut([&](const std::string& cut) {
    clipboard = cut;
    return true;
  });
  editor.KeyDown(ScriptKey::kDown);
  view.Text().ClearSelection();
  editor.MoveCaret({23, 0}, false);
  editor.Paste(clipboard + "\r\n");
  editor.KeyDown(ScriptKey::kDown);
  view.Deactivate();
  const std::vector<std::string> after = view.Text().Lines();
  for (const std::string& word : words) EXPECT_EQ(count(after, word), 1) << word << TextOf(after);
  EXPECT_EQ(count(after, "$INCREMENT#12") + count(after, "$JUMP#10"), dollars) << TextOf(after);
  const std::string saved = document.Save();
  EXPECT_EQ(TextOf(LinesOf(MaskSaveTime(saved))), TextOf(LinesOf(MaskSaveTime(TextOf(after)))));
}

// The recorded file: a word typed in front of the QUIT line (a line kept as typed then, the QUIT
// line below it), then another typed over that line's heading: both words stay, in the view and
// the file (the edit property's counterexample, found while typing over the QUIT line was drawn).
TEST(QuitLineTypedOver, TwiceKeepsBothWords) {
  ShippedModelDocument document;
  ASSERT_TRUE(
      document.Open(testing::ReadSourceFile("tests/fixtures/command_files/RECORDED_COMMAND.DAT")));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  ScriptEditor& editor = view.Editor();
  const auto lineOf = [&](const std::string& part) {
    const std::vector<std::string>& shown = view.Text().Lines();
    return static_cast<int>(
        std::find_if(shown.begin(), shown.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; }) -
        shown.begin());
  };
  editor.MoveCaret({lineOf("End of session: QUIT"), 2}, false);
  for (const char ch : std::string("word000d")) editor.Char(ch);
  editor.KeyDown(ScriptKey::kDown);
  const int typed = lineOf("word000d");
  ASSERT_LT(typed, view.Text().GetSize());
  editor.insertMode = false;
  editor.MoveCaret({typed, 23}, false);
  for (const char ch : std::string("word001d")) editor.Char(ch);
  editor.insertMode = true;
  editor.KeyDown(ScriptKey::kDown);
  view.Deactivate();
  const std::vector<std::string> shown = view.Text().Lines();
  EXPECT_LT(lineOf("word000d"), static_cast<int>(shown.size())) << TextOf(shown);
  EXPECT_EQ(lineOf("word000d"), lineOf("word001d")) << TextOf(shown);
  const std::string saved = document.Save();
  EXPECT_NE(saved.find("word001d"), std::string::npos);
  EXPECT_EQ(TextOf(LinesOf(MaskSaveTime(saved))), TextOf(LinesOf(MaskSaveTime(TextOf(shown)))));
}

INSTANTIATE_TEST_SUITE_P(
    Typing, QuitLineEdit,
    ::testing::Values(
        // Its ':' moves out of column 25: a line the engine passes over, the QUIT line below it.
        QuitEditCase{"WordInFront", true, 0, "word000d", false, true},
        QuitEditCase{"WordIntoTheHeading", true, 14, "word000d", false, true},
        QuitEditCase{"LetterInFront", true, 0, "Z", false, true},
        QuitEditCase{"LetterIntoTheHeading", true, 14, "x", false, true},
        // Typed over its heading, its ':' stays in column 25: the engine ends the session there.
        QuitEditCase{"WordOverItsBlanks", false, 0, "word000d", true, true},
        QuitEditCase{"LetterOverABlankOfItsHeading", false, 13, "x", true, true},
        QuitEditCase{"WordOverItsHeading", false, 5, "word000d", true, true},
        QuitEditCase{"LetterOverItsHeading", false, 12, "x", true, true},
        // Behind its key: the engine reads QUIT there and nothing after it.
        QuitEditCase{"WordBehindItsKey", true, 40, "word000d", false, false},
        QuitEditCase{"WordOverTheBlanksBehindItsKey", false, 40, "word000d", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
