// Generated edit sequences through the real script view (offscreen): a generated command file
// opened with File > Open, then drawn keystrokes and commands - Return and a line typed, text
// typed on a $-line, lines cut with Shift+Down and Ctrl+X and pasted with Ctrl+V, Ctrl+Z, a
// switch to the workbench and back, Ctrl+S. After every command each remark and typed word is
// still in the view unless a command took its line, and at every save the file holds the view's
// text. Also the script view after a remark typed on the line Return opens below the last value
// line and the caret moved Down, grabbed when LUMAVERT_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/open_rows.h"
#include "tests/support/property.h"
#include "tests/support/qt_application.h"
#include "tests/support/remark_documents.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LinesOf;
using testing::MaskSaveTime;
using testing::TextOf;

// The commands below drive the fixture: its steps are public.
struct ViewUnderTest;

class ScriptViewPropertiesFixture : public MainFrameFixture {
 public:
  void SetUp() override {
    CScriptView::ArmNote();
    Start(std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models");
  }
  CMainFrame& MainFrame() { return Frame(); }
  testing::ScriptedPrompts& Prompts() { return prompts; }
  // Writes `text` as `folder`/COMMAND.DAT and opens it, its save time fixed, with its script view
  // focused; `sut.document` or `sut.view` stays null where it does not open.
  void OpenInScriptView(const std::string& folder, const std::string& text, ViewUnderTest& sut);
};

// The application with one opened document and its script view: what the commands drive.
struct ViewUnderTest {
  ScriptViewPropertiesFixture* fixture = nullptr;
  CLumavertGUIDoc* document = nullptr;
  CScriptView* view = nullptr;
  std::map<std::string, int> expected;  // token -> lines that must hold it
  std::string clipboard;                // tokens of the last cut
  int next = 0;

  CMainFrame& Frame() { return fixture->MainFrame(); }
  std::vector<std::string>& Lines() { return view->Model().Text().Lines(); }
  int Size() { return view->Model().Text().GetSize(); }
  int LineAt(int fraction) {
    const int first = testing::SeparatorLine(Lines()) + 1;
    return first + (Size() - first) * fraction / 1000;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view->Area(), key, modifiers);
  }
  // A click on (line, column), the view scrolled to it first.
  void Click(int line, int column) {
    view->Model().Editor().MoveCaret({line, column}, true);
    const QPoint point(view->GutterWidth() + column * view->CharWidth() + view->CharWidth() / 2 -
                           view->Area()->horizontalScrollBar()->value(),
                       line * view->LineHeight() + view->LineHeight() / 2 -
                           view->Area()->verticalScrollBar()->value());
    QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  void Forget(int first, int last) {
    for (int i = std::max(first, 0); i <= last && i < Size(); ++i) {
      for (auto& [token, count] : expected) {
        if (count > 0 && Lines()[static_cast<size_t>(i)].find(token) != std::string::npos) --count;
      }
    }
  }
  void Check() {
    for (const auto& [token, count] : expected) {
      const int shown = static_cast<int>(std::count_if(
          Lines().begin(), Lines().end(),
          [&](const std::string& line) { return line.find(token) != std::string::npos; }));
      RC_LOG() << "token " << token << " expected on " << count << " line(s), shown on " << shown
               << "\n";
      RC_ASSERT(shown >= count);
    }
  }
};

void ScriptViewPropertiesFixture::OpenInScriptView(const std::string& folder,
                                                   const std::string& text, ViewUnderTest& sut) {
  dir.Write(folder + "/COMMAND.DAT", text);
  prompts.openPath = (dir / folder / "COMMAND.DAT").string();
  sut.fixture = this;
  sut.document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileOpen());
  if (sut.document == nullptr) return;
  sut.document->GetCommandFile().clock = [] { return std::time_t{1800000000}; };
  sut.view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  if (sut.view != nullptr) sut.view->Area()->setFocus();
}

struct ViewModel {};
using ViewCommand = rc::state::Command<ViewModel, ViewUnderTest>;

struct ReturnAndTypeKeys : ViewCommand {
  int fraction = *rc::gen::inRange(0, 1001);
  bool remark = *rc::gen::arbitrary<bool>();
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    const int line = std::min(sut.LineAt(fraction), sut.Size() - 1);
    const std::string token = "word" + std::to_string(sut.next++) + "t";
    RC_LOG() << "click line " << line + 1 << ", End, Return, type \"" << (remark ? "!   " : "")
             << token << "\", Down\n";
    sut.Click(line, 0);
    sut.Key(Qt::Key_End);
    sut.Key(Qt::Key_Return);
    QTest::keyClicks(sut.view->Area(), QString::fromStdString((remark ? "!   " : "") + token));
    sut.Key(Qt::Key_Down);
    ++sut.expected[token];
    sut.Check();
  }
  void show(std::ostream& os) const override { os << "ReturnAndTypeKeys(" << fraction << ")"; }
};

struct TypeOnDollarKeys : ViewCommand {
  int n = *rc::gen::inRange(0, 20);
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    std::vector<int> dollars;
    for (int i = testing::SeparatorLine(sut.Lines()) + 1; i < sut.Size(); ++i) {
      if (!sut.Lines()[static_cast<size_t>(i)].empty() &&
          sut.Lines()[static_cast<size_t>(i)][0] == '$')
        dollars.push_back(i);
    }
    if (dollars.empty()) return;
    const int line = dollars[static_cast<size_t>(n) % dollars.size()];
    const std::string token = "word" + std::to_string(sut.next++) + "d";
    RC_LOG() << "click column 2 of line " << line + 1 << ", type \"" << token << "\", Down\n";
    sut.Forget(line, line);
    sut.Click(line, 1);
    QTest::keyClicks(sut.view->Area(), QString::fromStdString(token));
    sut.Key(Qt::Key_Down);
    ++sut.expected[token];
    sut.Check();
  }
  void show(std::ostream& os) const override { os << "TypeOnDollarKeys(" << n << ")"; }
};

struct CutKeys : ViewCommand {
  int fraction = *rc::gen::inRange(0, 1001);
  int count = *rc::gen::inRange(1, 6);
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    const int first = std::min(sut.LineAt(fraction), sut.Size() - 2);
    const int last = std::min(first + count, sut.Size() - 1);
    RC_LOG() << "click line " << first + 1 << ", End, Shift+Down to line " << last + 1
             << ", Shift+End, Ctrl+X, Down\n";
    sut.Click(first, 0);
    sut.Key(Qt::Key_End);
    // The lines after `first` up to `last` go (as they stand once the click has carried the
    // caret's former line over); `first` keeps its text.
    sut.Forget(first + 1, last);
    sut.clipboard.clear();
    for (int i = first + 1; i <= last && i < sut.Size(); ++i) {
      sut.clipboard += sut.Lines()[static_cast<size_t>(i)];
    }
    for (int i = first; i < last; ++i) sut.Key(Qt::Key_Down, Qt::ShiftModifier);
    sut.Key(Qt::Key_End, Qt::ShiftModifier);
    sut.Key(Qt::Key_X, Qt::ControlModifier);
    sut.Key(Qt::Key_Down);
    sut.Check();
  }
  void show(std::ostream& os) const override {
    os << "CutKeys(" << fraction << ", " << count << ")";
  }
};

struct PasteKeys : ViewCommand {
  int fraction = *rc::gen::inRange(0, 1001);
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    if (sut.clipboard.empty()) return;
    const int line = std::min(sut.LineAt(fraction), sut.Size() - 1);
    RC_LOG() << "click line " << line + 1 << ", End, Ctrl+V, Down\n";
    sut.Click(line, 0);
    sut.Key(Qt::Key_End);
    sut.Key(Qt::Key_V, Qt::ControlModifier);
    sut.Key(Qt::Key_Down);
    for (auto& [token, count] : sut.expected) {
      if (sut.clipboard.find(token) != std::string::npos) ++count;
    }
    sut.clipboard.clear();
    sut.Check();
  }
  void show(std::ostream& os) const override { os << "PasteKeys(" << fraction << ")"; }
};

struct SwitchToWorkbenchAndBack : ViewCommand {
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    RC_LOG() << "View > 3D and back to the script\n";
    sut.Frame().OpenViewCommand(kIdView3D);
    sut.view = dynamic_cast<CScriptView*>(sut.Frame().OpenViewCommand(kIdScript));
    RC_ASSERT(sut.view != nullptr);
    sut.view->Area()->setFocus();
    sut.Check();
  }
  void show(std::ostream& os) const override { os << "SwitchToWorkbenchAndBack"; }
};

struct SaveKeys : ViewCommand {
  void run(const ViewModel&, ViewUnderTest& sut) const override {
    RC_LOG() << "Ctrl+S\n";
    sut.fixture->Prompts().savePath = sut.document->GetPathName();
    RC_ASSERT(sut.Frame().ExecuteCommand(kIdFileSave));
    std::ifstream in(sut.document->GetPathName(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RC_ASSERT(LinesOf(MaskSaveTime(saved)) == LinesOf(MaskSaveTime(TextOf(sut.Lines()))));
  }
  void show(std::ostream& os) const override { os << "Ctrl+S"; }
};

TEST_F(ScriptViewPropertiesFixture, ScriptViewProperties_KeystrokesKeepEveryRemarkAndWord) {
  int run = 0;
  lumavert::test::CheckProperty(3, [&] {
    const testing::RemarkDocument generated = *testing::GenRemarkDocument();
    RC_LOG() << generated.description;
    ViewUnderTest sut;
    OpenInScriptView("RUN" + std::to_string(run++), generated.text, sut);
    RC_ASSERT(sut.view != nullptr);
    for (const std::string& token : generated.tokens) ++sut.expected[token];
    sut.Check();
    rc::state::check(
        ViewModel{}, sut,
        rc::state::gen::execOneOfWithArgs<ReturnAndTypeKeys, TypeOnDollarKeys, CutKeys, PasteKeys,
                                          SwitchToWorkbenchAndBack, SaveKeys>());
    SaveKeys().run(ViewModel{}, sut);
    prompts.answer = PromptAnswer::kNo;
    Frame().ExecuteCommand(kIdFileClose);
  });
}

// Sequences the property found, replayed through the same keys (line numbers from 1): a cut
// from the end of `line` to the end of `toLine`, a paste at the end of `line`, Return at the
// end of `line` and a word typed. Every word typed stays, once, and Ctrl+S writes the view.
struct KeyStep {
  enum Kind { kCut, kPasteAtEnd, kReturnAndType, kTypeOnDollar, kSwitch, kSave } kind;
  int line = 0;
  int toLine = 0;
  const char* typed = "";
};

struct KeySequence {
  const char* name;
  const char* base;  // a base of the generated documents
  std::vector<KeyStep> steps;
  const char* remarkAfter = "";  // a remark goes after the first line starting so
  const char* open = "";         // the open fault the row still shows; "" for none
  const char* alsoAfter = "";    // a second remark goes after the first line starting so
};

void PrintTo(const KeySequence& c, std::ostream* out) { *out << c.name; }

class KeySequenceTable : public ScriptViewPropertiesFixture,
                         public ::testing::WithParamInterface<KeySequence> {};

TEST_P(KeySequenceTable, EveryTypedWordStaysAndCtrlSWritesTheView) {
  if (lumavert::testing::RowWaits(GetParam().open))
    GTEST_SKIP() << "still shows " << GetParam().open;
  const auto base = std::find_if(
      testing::RemarkPropertyBases().begin(), testing::RemarkPropertyBases().end(),
      [](const testing::NamedCommandFile& file) { return file.name == GetParam().base; });
  ASSERT_NE(base, testing::RemarkPropertyBases().end()) << GetParam().base;
  std::vector<std::string> lines = LinesOf(base->text);
  std::vector<std::string> typed;
  if (*GetParam().remarkAfter != '\0') {
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind(GetParam().remarkAfter, 0) == 0;
    });
    ASSERT_NE(at, lines.end());
    lines.insert(at + 1, testing::RemarkLine("   note0x stays where it stood"));
    typed.emplace_back("note0x");
  }
  if (*GetParam().alsoAfter != '\0') {
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind(GetParam().alsoAfter, 0) == 0;
    });
    ASSERT_NE(at, lines.end());
    lines.insert(at + 1, testing::RemarkLine("   note1x stays where it stood"));
    typed.emplace_back("note1x");
  }
  ViewUnderTest sut;
  OpenInScriptView("RUN", TextOf(lines), sut);
  ASSERT_NE(sut.view, nullptr);
  for (const KeyStep& step : GetParam().steps) {
    const int line = step.line - 1;
    switch (step.kind) {
      case KeyStep::kCut:
        sut.Click(line, 0);
        sut.Key(Qt::Key_End);
        for (int i = line; i < step.toLine - 1; ++i) sut.Key(Qt::Key_Down, Qt::ShiftModifier);
        sut.Key(Qt::Key_End, Qt::ShiftModifier);
        sut.Key(Qt::Key_X, Qt::ControlModifier);
        break;
      case KeyStep::kPasteAtEnd:
        sut.Click(line, 0);
        sut.Key(Qt::Key_End);
        sut.Key(Qt::Key_V, Qt::ControlModifier);
        break;
      case KeyStep::kReturnAndType:
        sut.Click(line, 0);
        sut.Key(Qt::Key_End);
        sut.Key(Qt::Key_Return);
        QTest::keyClicks(sut.view->Area(), QString::fromStdString(step.typed));
        typed.emplace_back(step.typed);
        break;
      case KeyStep::kTypeOnDollar:
        sut.Click(line, 1);
        QTest::keyClicks(sut.view->Area(), QString::fromStdString(step.typed));
        typed.emplace_back(step.typed);
        break;
      case KeyStep::kSave: {
        prompts.savePath = sut.document->GetPathName();
        ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
        EXPECT_EQ(LinesOf(MaskSaveTime(dir.Read("RUN/COMMAND.DAT"))),
                  LinesOf(MaskSaveTime(TextOf(sut.Lines()))));
        break;
      }
      case KeyStep::kSwitch:
        sut.Frame().OpenViewCommand(kIdView3D);
        sut.view = dynamic_cast<CScriptView*>(sut.Frame().OpenViewCommand(kIdScript));
        ASSERT_NE(sut.view, nullptr);
        sut.view->Area()->setFocus();
        break;
    }
    if (step.kind != KeyStep::kSwitch && step.kind != KeyStep::kSave) sut.Key(Qt::Key_Down);
    for (const std::string& word : typed) {
      EXPECT_EQ(
          std::count_if(sut.Lines().begin(), sut.Lines().end(),
                        [&](const std::string& l) { return l.find(word) != std::string::npos; }),
          1)
          << "after the step at line " << step.line << ":\n"
          << TextOf(sut.Lines());
    }
  }
  prompts.savePath = sut.document->GetPathName();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  const std::string saved = dir.Read("RUN/COMMAND.DAT");
  EXPECT_EQ(LinesOf(MaskSaveTime(saved)), LinesOf(MaskSaveTime(TextOf(sut.Lines()))));
  for (const std::string& word : typed) EXPECT_NE(saved.find(word), std::string::npos) << word;
  prompts.answer = PromptAnswer::kNo;
  Frame().ExecuteCommand(kIdFileClose);
}

INSTANTIATE_TEST_SUITE_P(
    Found, KeySequenceTable,
    ::testing::Values(
        // GENL: a key line cut alone, a word typed on the $-line it joined, the cut pasted at
        // the end of a line higher up.
        KeySequence{"LineCutWordTypedAndPastedHigherUp",
                    "Reference_GENLgeneralpurposethinlens_1",
                    {{KeyStep::kCut, 36, 37},
                     {KeyStep::kTypeOnDollar, 36, 0, "word0d"},
                     {KeyStep::kPasteAtEnd, 24}}},
        // The demo: a word typed below the header, LENS's key line cut and pasted below its
        // values, cut again with PLOT's head and pasted at the end of the word's line.
        KeySequence{"WordTypedInABlocksHeadThenLinesCutAndPastedTwice",
                    "FrontEndDemo",
                    {{KeyStep::kReturnAndType, 26, 0, "word0t"},
                     {KeyStep::kCut, 42, 44},
                     {KeyStep::kPasteAtEnd, 44},
                     {KeyStep::kCut, 46, 48},
                     {KeyStep::kPasteAtEnd, 27}}},
        // PFOC: both key lines cut, a word typed, another view and back, a key line pasted
        // above the other block's values.
        KeySequence{"BothKeyLinesCutThenOnePastedAboveTheOthersValues",
                    "Reference_PFOCperfectfocusinglens_1",
                    {{KeyStep::kCut, 21, 24},
                     {KeyStep::kCut, 31, 34},
                     {KeyStep::kReturnAndType, 21, 0, "word0t"},
                     {KeyStep::kSwitch, 0},
                     {KeyStep::kPasteAtEnd, 21}}},
        // FMAN: its key line cut alone with the keys and pasted at the end of a remark below the
        // header's separator, Return and a word typed there, Ctrl+S, a word typed on BEAM's
        // $-line (the property's counterexample).
        KeySequence{"KeyLineCutPastedBelowTheHeaderThenSaved",
                    "Reference_FMANfilemanagementoftheTEMParray_1",
                    {{KeyStep::kCut, 60, 61},
                     {KeyStep::kPasteAtEnd, 21},
                     {KeyStep::kReturnAndType, 21, 0, "word0t"},
                     {KeyStep::kSave, 0},
                     {KeyStep::kTypeOnDollar, 25, 0, "word1d"}},
                    "!!!!!!!!!!"},
        // The demo: LENS's last value line cut with the keys and pasted at the end of the line
        // above BEAM's head, a word typed on BEAM's $-line, Ctrl+S, Return and a word typed
        // at the end of the pasted line (the property's counterexample).
        KeySequence{"LinePastedAboveBeamsHeadWordsTypedAndSaved",
                    "FrontEndDemo",
                    {{KeyStep::kCut, 41, 42},
                     {KeyStep::kPasteAtEnd, 26},
                     {KeyStep::kTypeOnDollar, 29, 0, "word0d"},
                     {KeyStep::kSave, 0},
                     {KeyStep::kReturnAndType, 26, 0, "word1t"}}},
        // The defocus scan with a remark below PSIG's last action: two lines cut and pasted at
        // the end of a line higher up, a word typed on a $-line, Ctrl+S, another view and back
        // (the property's counterexample).
        KeySequence{"ScanLinesPastedHigherUpWordTypedSavedAndSwitched",
                    "Reference_Adefocusscan_1",
                    {{KeyStep::kCut, 50, 51},
                     {KeyStep::kPasteAtEnd, 46},
                     {KeyStep::kTypeOnDollar, 26, 0, "word0d"},
                     {KeyStep::kSave, 0},
                     {KeyStep::kSwitch, 0}},
                    "                  Action: E"},
        // ASTG with remarks below the header's separator and behind the QUIT line: lines cut
        // up to the one above the QUIT line (its $-line with them), then the closing line
        // selected with Shift+Down and cut. The trailer written again above the selection's
        // anchor moved the remark under it, and the cut took the remark (the property's
        // counterexample).
        KeySequence{"ClosingLineCutBelowARemarkBehindQuit",
                    "Reference_ASTGastigmaticlens_1",
                    {{KeyStep::kCut, 43, 47}, {KeyStep::kCut, 48, 49}},
                    "          End of session: QUIT",
                    "",
                    "!!!!!!!!!!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Item 2's steps in the demo's script: Return at the end of "File identifier: 1", a remark typed
// on the line Return opened, Down. The remark stays where it was typed.
TEST_F(ScriptViewPropertiesFixture, ARemarkTypedAfterTheLastValueStaysAfterDown) {
  ViewUnderTest sut;
  OpenInScriptView("DEMO", testing::ReadSourceFile("examples/DEMO/COMMAND.DAT"), sut);
  ASSERT_NE(sut.view, nullptr);
  const int line = sut.view->Model().Text().Find("File identifier: 1", 1).line;
  ASSERT_GE(line, 0);
  sut.Click(line, 0);
  sut.Key(Qt::Key_End);
  sut.Key(Qt::Key_Return);
  QTest::keyClicks(sut.view->Area(), QStringLiteral("!   my closing note"));
  sut.Key(Qt::Key_Down);
  // Typed behind the '!' of the remark line Return opened: a remark holding every key typed.
  const std::string typed = sut.Lines()[static_cast<size_t>(line + 1)];
  EXPECT_EQ(typed.rfind("!!   my closing note", 0), 0u) << typed;
  EXPECT_TRUE(sut.document->IsModified());
  sut.view->Area()->viewport()->repaint();
  testing::SaveScreenshot(*sut.view, "script_remark_after_down");
  prompts.savePath = sut.document->GetPathName();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  const std::vector<std::string> saved = LinesOf(dir.Read("DEMO/COMMAND.DAT"));
  const auto at = std::find(saved.begin(), saved.end(), typed);
  ASSERT_NE(at, saved.end());
  EXPECT_NE((at - 1)->find("File identifier: 1"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
