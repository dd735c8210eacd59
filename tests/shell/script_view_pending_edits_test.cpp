// What the script view shows is what the document saves, wherever the caret stands: each edit
// (a typed value, a cut, a paste, a delete, an undo), the caret left where the edit put it, then
// Save, Launch!, a switch to another window, Close and Exit, each answered Yes; the file then
// holds the view's text and the objects hold what the view shows. Remarks that end in a key
// stay remarks: a file opened and saved unchanged keeps its bytes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/script_sync.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/shell/ui/engine_launcher.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/workbench/core/workbench.h"
#include "frontend/workbench/ui/view3d.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Prompts that note, at the document's own question, what the script view shows then (the view
// has handed its edits over by that time) and what the objects would write.
class WatchingPrompts : public testing::ScriptedPrompts {
 public:
  PromptAnswer AskYesNoCancel(const std::string& text) override {
    if (onAsk) onAsk();
    return ScriptedPrompts::AskYesNoCancel(text);
  }
  std::function<void()> onAsk;
};

// The edits of the table below drive the fixture: its steps are public.
class ScriptEditsFixture : public MainFrameFixture {
 public:
  void SetUp() override {
    CScriptView::ArmNote();
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
    if (HasFatalFailure()) return;
    app.SetPrompts(&watching);
    app.GetSettings().modelDirectory =
        std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  }

  std::filesystem::path DemoPath() { return dir / "DEMO" / "COMMAND.DAT"; }

  // `text` as DEMO/COMMAND.DAT opened, with its script view open and active; null on failure.
  CScriptView* OpenScriptOf(const std::string& text) {
    dir.Write("DEMO/COMMAND.DAT", text);
    watching.openPath = DemoPath().string();
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileOpen());
    if (document == nullptr) return nullptr;
    document->GetCommandFile().clock = [] { return std::time_t{1800000000}; };
    view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
    if (view != nullptr) view->Area()->setFocus();
    return view;
  }

  static std::string Demo() {
    return ReadBytes(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  }

  // The demo as the front end saves it.
  std::string SavedDemo() {
    if (OpenScriptOf(Demo()) == nullptr) return {};
    watching.savePath = DemoPath().string();
    if (!Frame().ExecuteCommand(kIdFileSave)) return {};
    const std::string saved = ReadBytes(DemoPath());
    watching.answer = PromptAnswer::kNo;
    Frame().ExecuteCommand(kIdFileClose);
    document = nullptr;
    view = nullptr;
    return saved;
  }

  std::vector<std::string>& Lines() { return view->Model().Text().Lines(); }
  int LineOf(const std::string& text, int n = 1) { return view->Model().Text().Find(text, n).line; }

  std::vector<std::string> Regenerated() {
    CScriptText fresh;
    document->GetCommandFile().BuildLines(document->GetObjects(), "lambda", &fresh);
    return fresh.Lines();
  }

  void Click(int line, int column) {
    view->Model().Editor().MoveCaret({line, column}, true);
    const QPoint point(view->GutterWidth() + column * view->CharWidth() + view->CharWidth() / 2 -
                           view->Area()->horizontalScrollBar()->value(),
                       line * view->LineHeight() + view->LineHeight() / 2 -
                           view->Area()->verticalScrollBar()->value());
    QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view->Area(), key, modifiers);
  }

  // Selects the first value of the line holding `prompt` (its first `length` characters).
  void SelectFirstValue(const std::string& prompt, int length) {
    const int line = LineOf(prompt);
    std::vector<std::string> values;
    std::vector<int> positions;
    ASSERT_GE(CScriptText::ParseFieldsOf(Lines()[static_cast<size_t>(line)], values, positions), 1);
    Click(line, positions[0]);
    for (int i = 0; i < length; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
  }
  // The PLOT block: a click in column 1 of its first line, Shift+Down over its 12 lines, Ctrl+X.
  void CutPlotBlock() {
    Click(LineOf("!Remarks:", 3) - 1, 0);
    for (int i = 0; i < 12; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
  }

  WatchingPrompts watching;
  CLumavertGUIDoc* document = nullptr;
  CScriptView* view = nullptr;
};

// ---- every edit, then every action ----

struct PendingEdit {
  const char* name;
  std::function<void(ScriptEditsFixture&)> edit;
  const char* marker;  // a text of the line the edit made or removed
  int count;           // how many lines of the file hold it then
  double value;        // the first value of the first such line; NaN: not checked
};

enum class Action { kSave, kLaunch, kWindowSwitch, kCloseYes, kExitYes };

struct PendingEditCase {
  int edit;
  Action action;
};

const std::vector<PendingEdit>& Edits() {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  static const std::vector<PendingEdit> edits = {
      {"TypedValue",
       [](ScriptEditsFixture& f) {
         f.SelectFirstValue("RA,THETA:", 3);
         QTest::keyClicks(f.view->Area(), "300");
       },
       "RA,THETA:", 1, 300},
      {"PastedValue",
       [](ScriptEditsFixture& f) {
         QGuiApplication::clipboard()->setText(QStringLiteral("300"));
         f.SelectFirstValue("RA,THETA:", 3);
         f.Key(Qt::Key_V, Qt::ControlModifier);
       },
       "RA,THETA:", 1, 300},
      {"DeletedDigit",
       [](ScriptEditsFixture& f) {
         // "4000.0000" loses a zero: 400.
         f.SelectFirstValue("Propagation distance:", 0);
         f.Key(Qt::Key_Right);
         f.Key(Qt::Key_Delete);
       },
       "Propagation distance:", 1, 400},
      {"CutBlock", [](ScriptEditsFixture& f) { f.CutPlotBlock(); }, "Plot distribution:", 0, kNone},
      {"PastedBlock",
       [](ScriptEditsFixture& f) {
         const int start = f.LineOf("!Remarks:", 2) - 1;
         const int end = f.LineOf("!Remarks:", 3) - 1;
         std::string block;
         for (int i = start; i < end; ++i) block += f.Lines()[static_cast<size_t>(i)] + "\r\n";
         QGuiApplication::clipboard()->setText(QString::fromStdString(block));
         f.Click(end, 0);
         f.Key(Qt::Key_V, Qt::ControlModifier);
       },
       "Lens: LENS", 2, kNone},
      {"UndoneCut",
       [](ScriptEditsFixture& f) {
         f.CutPlotBlock();
         f.Key(Qt::Key_Z, Qt::ControlModifier);
       },
       "Plot distribution:", 1, kNone},
  };
  return edits;
}

std::string CaseName(const ::testing::TestParamInfo<PendingEditCase>& info) {
  static const char* const kActions[] = {"Save", "Launch", "WindowSwitch", "CloseYes", "ExitYes"};
  return std::string(Edits()[static_cast<size_t>(info.param.edit)].name) + "Then" +
         kActions[static_cast<int>(info.param.action)];
}

std::vector<PendingEditCase> AllCases() {
  std::vector<PendingEditCase> cases;
  for (int e = 0; e < static_cast<int>(Edits().size()); ++e) {
    for (const Action action : {Action::kSave, Action::kLaunch, Action::kWindowSwitch,
                                Action::kCloseYes, Action::kExitYes}) {
      cases.push_back({e, action});
    }
  }
  return cases;
}

class PendingEditTest : public ScriptEditsFixture,
                        public ::testing::WithParamInterface<PendingEditCase> {};

TEST_P(PendingEditTest, TheFileHoldsWhatTheViewShows) {
  const PendingEdit& edit = Edits()[static_cast<size_t>(GetParam().edit)];
  // The demo as the front end writes it, so that the only change is the edit's.
  const std::string saved = SavedDemo();
  ASSERT_FALSE(saved.empty());
  ASSERT_NE(OpenScriptOf(saved), nullptr);
  Frame().resize(1100, 760);
  edit.edit(*this);
  const std::vector<std::string> edited = Lines();

  // What the view shows and what the objects write, when the document has its edits: at the
  // document's question, or after the action for those that ask none.
  std::vector<std::string> shown;
  std::vector<std::string> objects;
  watching.onAsk = [&] {
    shown = Lines();
    objects = Regenerated();
  };
  watching.answer = PromptAnswer::kYes;
  watching.savePath = DemoPath().string();
  switch (GetParam().action) {
    case Action::kSave:
      // Ctrl+S where the edit left the caret.
      Frame().activateWindow();
      view->Area()->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return view->Area()->hasFocus(); }, 30000));
      QTest::keyClick(view->Area(), Qt::Key_S, Qt::ControlModifier);
      EXPECT_FALSE(document->IsModified());
      if (std::string(edit.name) == "CutBlock") {
        view->Area()->viewport()->repaint();
        testing::SaveScreenshot(Frame(), "script_view_cut_then_ctrl_s");
      }
      break;
    case Action::kLaunch:
      // No program there: the launch stops after the save.
      app.GetSettings().engineName = (dir / "gone" / "LUMAVERT").string();
      Frame().GetLauncher().Launch(kLaunchZoom);
      break;
    case Action::kWindowSwitch:
      ASSERT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
      EXPECT_EQ(Regenerated(), Lines()) << "the objects hold what the view shows";
      ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
      break;
    case Action::kCloseYes:
      ASSERT_TRUE(Frame().ExecuteCommand(kIdFileClose));
      break;
    case Action::kExitYes:
      EXPECT_TRUE(Frame().close());
      break;
  }
  if (shown.empty()) {
    shown = Lines();
    objects = Regenerated();
  }
  EXPECT_EQ(objects, shown) << "the objects hold what the view shows";
  const std::vector<std::string> file = ReadLines(DemoPath());
  EXPECT_EQ(file, shown) << "the file holds what the view shows; the edit left "
                         << ::testing::PrintToString(edited);
  int count = 0;
  int first = -1;
  for (int i = 0; i < static_cast<int>(file.size()); ++i) {
    if (file[static_cast<size_t>(i)].find(edit.marker) == std::string::npos) continue;
    if (count++ == 0) first = i;
  }
  EXPECT_EQ(count, edit.count) << edit.marker;
  if (!std::isnan(edit.value) && first >= 0) {
    std::vector<std::string> values;
    std::vector<int> positions;
    ASSERT_GE(CScriptText::ParseFieldsOf(file[static_cast<size_t>(first)], values, positions), 1);
    EXPECT_DOUBLE_EQ(std::stod(values[0]), edit.value) << file[static_cast<size_t>(first)];
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, PendingEditTest, ::testing::ValuesIn(AllCases()), CaseName);

// ---- a block with a line kept as typed ----

// A line that cannot be read stays as typed and marked; the next line of its block, changed,
// reaches the object all the same, and Save names the kept line and writes the other.
TEST_F(ScriptEditsFixture, ALineKeptAsTypedLeavesTheOtherLinesOfItsBlockToTheObject) {
  ASSERT_NE(OpenScriptOf(Demo()), nullptr);
  const int radii = LineOf("1/e radii Rmin,Rmax:");
  std::vector<std::string> values;
  std::vector<int> positions;
  ASSERT_EQ(CScriptText::ParseFieldsOf(Lines()[static_cast<size_t>(radii)], values, positions), 2);
  Click(radii, positions[0]);
  const int end = positions[1] + static_cast<int>(values[1].size());
  for (int column = positions[0]; column < end; ++column) Key(Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClicks(view->Area(), "50");
  Key(Qt::Key_Down);
  SelectFirstValue("RA,THETA:", 3);
  QTest::keyClicks(view->Area(), "300");
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);

  const std::vector<KeptValueLine> kept = view->Model().KeptValueLines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].line, radii);
  EXPECT_EQ(ValueLineText(Lines()[static_cast<size_t>(radii)]), "1/e radii Rmin,Rmax: 50");
  const std::vector<std::string> written = Regenerated();
  const int ra = LineOf("RA,THETA:");
  ASSERT_EQ(CScriptText::ParseFieldsOf(written[static_cast<size_t>(ra)], values, positions), 2);
  EXPECT_DOUBLE_EQ(std::stod(values[0]), 300) << "the object took the line that reads";
  EXPECT_EQ(Lines()[static_cast<size_t>(ra)], written[static_cast<size_t>(ra)]);

  watching.savePath = DemoPath().string();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  ASSERT_EQ(hooks.questions.size(), 1u);
  EXPECT_NE(hooks.questions[0].find("line " + std::to_string(radii + 1) +
                                    ": 1/e radii Rmin,Rmax: 50 (2 values expected, 1 typed)"),
            std::string::npos)
      << hooks.questions[0];
  const std::vector<std::string> file = ReadLines(DemoPath());
  ASSERT_GT(file.size(), static_cast<size_t>(ra));
  ASSERT_EQ(CScriptText::ParseFieldsOf(file[static_cast<size_t>(ra)], values, positions), 2);
  EXPECT_DOUBLE_EQ(std::stod(values[0]), 300);
  // The line that does not read is saved as the view shows it, still marked.
  EXPECT_EQ(ValueLineText(file[static_cast<size_t>(radii)]), "1/e radii Rmin,Rmax: 50");
  EXPECT_EQ(view->Model().KeptValueLines().size(), 1u);
}

// ---- the workbench after blocks pasted in front of the first object ----

TEST_F(ScriptEditsFixture, BlocksPastedBeforeTheFirstObjectLeaveTheSceneInReach) {
  ASSERT_NE(OpenScriptOf(Demo()), nullptr);
  Frame().resize(1100, 760);
  auto* bench = dynamic_cast<CView3D*>(Frame().OpenViewCommand(kIdView3D));
  ASSERT_NE(bench, nullptr);
  Frame().GetActiveFrame()->showMaximized();
  bench->Canvas()->grab();
  ASSERT_FALSE(PictureOutOfReach(bench->GetWorkbench()->SceneBounds()));
  ASSERT_EQ(Frame().OpenViewCommand(kIdScript), view);
  // The LENS and PLOT blocks cut from the end of BEAM's last line to the end of PLOT's, and
  // pasted at the end of the line in front of BEAM's block.
  const int beamStart = LineOf("!Remarks:") - 1;
  const int lensStart = LineOf("!Remarks:", 2) - 1;
  const int plotLast = LineOf("File identifier:");
  Click(lensStart - 1, 0);
  Key(Qt::Key_End);
  for (int i = lensStart - 1; i < plotLast; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_End, Qt::ShiftModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  Click(beamStart - 1, 0);
  Key(Qt::Key_End);
  Key(Qt::Key_V, Qt::ControlModifier);
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_after_paste_before_beam");

  // The caret has not left the header: the switch hands the pasted blocks over.
  ASSERT_EQ(Frame().OpenViewCommand(kIdView3D), bench);
  ASSERT_EQ(document->GetObjects().GetCount(), 3);
  EXPECT_EQ(document->GetObjects().GetAt(2)->objectName, "Beam_1");
  // The first paint places the objects, the scene out of the bars' reach (left of and above
  // them); it is fitted at the next.
  bench->Canvas()->grab();
  EXPECT_TRUE(bench->FitPending());
  bench->Canvas()->grab();
  const ScreenRect scene = bench->GetWorkbench()->SceneBounds();
  EXPECT_FALSE(PictureOutOfReach(scene))
      << scene.left << "," << scene.top << " " << scene.right << "," << scene.bottom;
  const QSize client = bench->Canvas()->size();
  EXPECT_LE(scene.right, client.width() + 1);
  EXPECT_LE(scene.bottom, client.height() + 1);
  testing::SaveScreenshot(Frame(), "workbench_after_paste_before_beam");
}

// ---- remarks that end in a key ----

// Keys (those of the demo's blocks, one it lacks, QUIT) and option words (subkeys) at the end of
// a header remark and of a remark in a block.
class RemarkRoundTripTest : public ScriptEditsFixture,
                            public ::testing::WithParamInterface<const char*> {};

std::string Remark(const std::string& text) {
  std::string line = "!" + text;
  line.resize(74, ' ');
  return line + "#";
}

TEST_P(RemarkRoundTripTest, OpeningAndSavingKeepsTheBytes) {
  const std::string word = GetParam();
  const std::string saved = SavedDemo();
  ASSERT_FALSE(saved.empty());
  // Header line 5 ends in the word; so does a remark of the lens block.
  std::vector<std::string> lines;
  std::istringstream in(saved);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string ending = lines.front().back() == '\r' ? "\r" : "";
  const auto example = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("!   Example run:", 0) == 0;
  });
  ASSERT_NE(example, lines.end()) << saved;
  *example = Remark("   The focal spot is then drawn by a " + word) + ending;
  size_t lensRemarks = 0;
  for (size_t i = 0, seen = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("!Remarks:", 0) == 0 && ++seen == 2) lensRemarks = i;
  }
  ASSERT_GT(lensRemarks, 0u);
  lines.insert(lines.begin() + static_cast<long>(lensRemarks) + 1,
               Remark("   A singlet system named " + word) + ending);
  std::string file;
  for (const std::string& line : lines) file += line + "\n";

  ASSERT_NE(OpenScriptOf(file), nullptr);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  for (const std::string& box : boxes->texts) {
    EXPECT_EQ(box.find("could not be read"), std::string::npos) << box;
  }
  watching.savePath = DemoPath().string();
  // Saved unchanged: Save writes what the file held.
  document->SetModifiedFlag(true);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  EXPECT_EQ(ReadBytes(DemoPath()), file);
}

INSTANTIATE_TEST_SUITE_P(Keys, RemarkRoundTripTest,
                         ::testing::Values("BEAM", "LENS", "PLOT", "PROP", "GEOP", "PFOC", "TRAY",
                                           "QUIT"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
