// The system view and the document's other views, in the application on the shipped models: what
// the system view writes back is what the script view shows and what a save writes, whatever is
// edited there next; and the GeoSys command shows the document's current system even where a
// system view of another system, or of none, is open already.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/doc_template.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::string kShippedModels = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
const std::string kShippedSurfaces =
    std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/geomodels";

class GeoSysDocumentTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    CScriptView::ArmNote();
    Start(kShippedModels);
    if (HasFatalFailure()) return;
    app.GetSettings().surfaceModelDirectory = kShippedSurfaces;
    document = NewDocument();
    ASSERT_NE(document, nullptr);
    Frame().resize(1000, 700);
    Frame().show();
  }

  // The command panel's button of the document library's model `name`.
  int ModelButton(const std::string& name) {
    CModelLibrary& library = document->GetLibrary();
    for (int i = 0; i < library.GetSize(); ++i) {
      if (library.GetModel(i)->GetName() == name) return kIdFirstModelButton + i;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  // The surface panel's button of the system view's surface model `name`.
  static int SurfaceButton(CGeoSysView& view, const std::string& name) {
    CModelLibrary& library = view.Sync().library;
    for (int i = 1; i < library.GetSize(); ++i) {
      if (library.GetModel(i)->GetName() == name) return kIdFirstSurfaceButton + i - 1;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  CGeoSysView* OpenGeoSys() {
    EXPECT_TRUE(Frame().ExecuteCommand(kIdGeoSys));
    return dynamic_cast<CGeoSysView*>(Frame().GetActiveView());
  }
  CScriptView* OpenScript() {
    EXPECT_TRUE(Frame().ExecuteCommand(kIdScript));
    return dynamic_cast<CScriptView*>(Frame().GetActiveView());
  }
  // The number of lines of `text` that hold `part`.
  static int CountLines(CScriptText& text, const std::string& part) {
    int count = 0;
    for (const std::string& line : text.Lines()) count += line.find(part) != std::string::npos;
    return count;
  }

  CLumavertGUIDoc* document = nullptr;
};

// The glass that the surface panel adds is in the script as soon as the script view shows, and
// an edit of the system's name there, left by the caret, keeps the glass in the saved file.
TEST_F(GeoSysDocumentTest, TheScriptShowsASurfaceTheSystemViewAddedAndTheSaveKeepsIt) {
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CGeoSysView* system = OpenGeoSys();
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->Sync().objects.GetCount(), 2) << "the axes and the destination";
  ASSERT_TRUE(Frame().ExecuteCommand(SurfaceButton(*system, "Glass")));
  ASSERT_EQ(system->Sync().objects.GetCount(), 3);

  CScriptView* script = OpenScript();
  ASSERT_NE(script, nullptr);
  CScriptText& text = script->Model().Text();
  EXPECT_EQ(CountLines(text, "Type: G"), 1) << "the glass's type line";
  EXPECT_EQ(CountLines(text, "Type: D"), 1) << "the destination's type line";
  script->GetParentFrame()->showMaximized();
  script->Model().Editor().MoveCaret(text.Find("Type: G", 1), true);
  QCoreApplication::processEvents();
  testing::SaveScreenshot(Frame(), QStringLiteral("script_after_the_system_view_added_a_glass"));

  // The system's name typed over and the line left.
  const TextPos name = text.Find("SYS1", 1);
  ASSERT_GE(name.line, 0);
  script->Model().Editor().MoveCaret(name, true);
  QTest::keyClick(script->Area(), Qt::Key_Insert);
  QTest::keyClicks(script->Area(), "ABCD");
  QTest::keyClick(script->Area(), Qt::Key_Down);
  QTest::keyClick(script->Area(), Qt::Key_Down);
  EXPECT_EQ(CountLines(text, "Type: G"), 1) << "the glass stays in the script";

  std::filesystem::create_directories(dir / "RUN1");
  prompts.savePath = (dir / "RUN1" / "COMMAND.DAT").string();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  const std::string saved = dir.Read("RUN1/COMMAND.DAT");
  EXPECT_NE(saved.find("ABCD"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Type: G"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Type: D"), std::string::npos) << saved;
}

// With the script open beside it, the system view's write-back (the u key) shows in the script
// at once, while the system view stays active.
TEST_F(GeoSysDocumentTest, AnOpenScriptShowsEachWriteBackAtOnce) {
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CScriptView* script = OpenScript();
  ASSERT_NE(script, nullptr);
  CScriptText& text = script->Model().Text();
  ASSERT_EQ(CountLines(text, "Type: G"), 0);
  CMesh* object = document->currentObject;
  ASSERT_NE(object, nullptr);
  document->currentObject = document->GetObjects().GetAt(document->GetObjects().GetCount() - 1);
  ASSERT_EQ(document->currentObject, object);
  CGeoSysView* system = OpenGeoSys();
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->Sync().geopObject, object);
  ASSERT_TRUE(Frame().ExecuteCommand(SurfaceButton(*system, "Glass")));
  ASSERT_TRUE(Frame().ExecuteCommand(SurfaceButton(*system, "Glass")));
  QTest::keyClick(system->Canvas(), Qt::Key_U);
  EXPECT_EQ(Frame().GetActiveView(), static_cast<CView*>(system));
  EXPECT_EQ(CountLines(text, "Type: G"), 2);
  EXPECT_EQ(CountLines(text, "Type: D"), 1);
}

// A stand-alone system view with work of its own (a .sys file) stays as it is when the GeoSys
// command is chosen with the document's system current: a second view shows that system, and the
// command brings that view forward while the system stays current; another system gets its own.
TEST_F(GeoSysDocumentTest, TheCommandShowsTheCurrentSystemBesideAStandAloneView) {
  document->currentObject = nullptr;
  CGeoSysView* standAlone = OpenGeoSys();
  ASSERT_NE(standAlone, nullptr);
  ASSERT_EQ(standAlone->GetGeoSysObject(), nullptr);
  ASSERT_NE(standAlone->BuildNewSurface("Glass"), nullptr);
  ASSERT_NE(standAlone->BuildNewSurface("Destination"), nullptr);
  const std::string file = (dir / "singlet.sys").string();
  ASSERT_EQ(standAlone->OnDateiSavegeop(file), 1);
  const int standAloneObjects = standAlone->Sync().objects.GetCount();

  ASSERT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CMesh* system = document->currentObject;
  ASSERT_NE(system, nullptr);
  CGeoSysView* shown = OpenGeoSys();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, standAlone);
  EXPECT_EQ(shown->GetGeoSysObject(), system);
  EXPECT_EQ(
      shown->GetParentFrame()->windowTitle().toStdString(),
      "Geometric-optical system: " + system->objectName + " of " + document->GetPathOrTitle());
  EXPECT_EQ(standAlone->GetGeoSysObject(), nullptr);
  EXPECT_EQ(standAlone->Sync().objects.GetCount(), standAloneObjects);
  EXPECT_EQ(standAlone->Sync().systemFile, file);

  // Chosen again, from the workbench or from the stand-alone view: the view of the system.
  ASSERT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
  EXPECT_EQ(OpenGeoSys(), shown);
  Frame().ActivateView(*standAlone);
  EXPECT_EQ(OpenGeoSys(), shown);
  CDocTemplate* kind = Frame().GetDocManager().GetTemplate(kKindGeoSys);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(Frame().ViewsOfKind(*kind, *document).size(), 2u);

  // Another system current: a view of its own. No system current: the first view.
  ASSERT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CMesh* other = document->currentObject;
  ASSERT_NE(other, system);
  CGeoSysView* third = OpenGeoSys();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetGeoSysObject(), other);
  EXPECT_EQ(Frame().ViewsOfKind(*kind, *document).size(), 3u);
  document->currentObject = nullptr;
  EXPECT_EQ(OpenGeoSys(), standAlone);
}

// A system named like an option key is a name: typed over SYS1 in the script, LENS stays the
// system's name, the system keeps all its lines and surfaces, no error is logged, and the
// system view shows the system.
TEST_F(GeoSysDocumentTest, ASystemNamedLikeAKeyKeepsItsLines) {
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CGeoSysView* system = OpenGeoSys();
  ASSERT_NE(system, nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(SurfaceButton(*system, "Glass")));
  CScriptView* script = OpenScript();
  ASSERT_NE(script, nullptr);
  CScriptText& text = script->Model().Text();
  const int lines = text.GetSize();
  const int objects = document->GetObjects().GetCount();
  testing::LogCapture log;
  const TextPos name = text.Find("SYS1", 1);
  ASSERT_GE(name.line, 0);
  script->Model().Editor().MoveCaret(name, true);
  QTest::keyClick(script->Area(), Qt::Key_Insert);
  QTest::keyClicks(script->Area(), "LENS");
  QTest::keyClick(script->Area(), Qt::Key_Insert);
  QTest::keyClick(script->Area(), Qt::Key_Down);
  QTest::keyClick(script->Area(), Qt::Key_Down);
  for (const std::string& message : log.Messages()) {
    EXPECT_EQ(message.find(" ERROR "), std::string::npos) << message;
  }
  EXPECT_EQ(text.GetSize(), lines);
  EXPECT_EQ(document->GetObjects().GetCount(), objects);
  EXPECT_EQ(CountLines(text, "Type: G"), 1);
  EXPECT_EQ(CountLines(text, "Type: D"), 1);
  EXPECT_EQ(text.Find("Name of the system: LENS", 1).line, name.line);
  Frame().ActivateView(*system);
  EXPECT_EQ(system->Sync().objects.GetCount(), 3) << "the axes, the glass and the destination";
}

// ---- A script edit is never overwritten by the system view's older copy ----

enum class Leave { kVisit, kClose };

struct ScriptEditCase {
  const char* name;
  std::optional<double> viewRadius;  // the view's own grid sets the glass's RA first
  double scriptRadius;               // then the script sets it
  bool saveFirst;                    // the script's edit is saved before the view is left
  Leave leave;                       // the view is visited and left, or closed unvisited
};

void PrintTo(const ScriptEditCase& c, std::ostream* os) { *os << c.name; }

class ScriptEditAfterViewEdit : public GeoSysDocumentTest,
                                public ::testing::WithParamInterface<ScriptEditCase> {
 protected:
  static constexpr const char* kRadius = "Radius of aperture (RA):";
  static constexpr const char* kVertex = "Vertex (Vx,Vy,Vz):";
  // Value `field` of the first line holding `prompt` (the glass's: it comes first), -1 when none.
  static double ValueOf(const std::string& line, int field) {
    std::vector<std::string> values;
    std::vector<int> positions;
    if (CScriptText::ParseFieldsOf(line, values, positions) <= field) return -1;
    return std::stod(values[static_cast<size_t>(field)]);
  }
  static double ScriptValue(CScriptText& text, const char* prompt, int field) {
    const TextPos at = text.Find(prompt, 1);
    return at.line < 0 ? -1 : ValueOf(text.GetLine(at.line), field);
  }
  static double SavedValue(const std::string& saved, const char* prompt, int field) {
    const size_t at = saved.find(prompt);
    if (at == std::string::npos) return -1;
    const size_t lineStart = saved.rfind('\n', at) + 1;
    return ValueOf(saved.substr(lineStart, saved.find('\n', at) - lineStart), field);
  }
  // Types `value` over value `field` of the first line holding `prompt` in the script view
  // (Tab goes to the value column, then to each field in turn) and leaves the line.
  static void TypeValue(CScriptView& script, const char* prompt, int field, double value) {
    CScriptText& text = script.Model().Text();
    const TextPos at = text.Find(prompt, 1);
    ASSERT_GE(at.line, 0);
    script.Model().Editor().MoveCaret({at.line, 0}, true);
    for (int i = 0; i < field + 2; ++i) QTest::keyClick(script.Area(), Qt::Key_Tab);
    QTest::keyClicks(script.Area(), QString::number(value));
    QTest::keyClick(script.Area(), Qt::Key_Down);
  }
  // Presses and releases the mouse on the frame's close button, as the user does: the press
  // activates the frame first.
  static void ClickCloseButton(QMdiSubWindow& frame) {
    QStyleOptionTitleBar option;
    option.initFrom(&frame);
    option.subControls = QStyle::SC_TitleBarCloseButton;
    option.titleBarFlags = frame.windowFlags();
    option.titleBarState = frame.windowState();
    option.rect = QRect(0, 0, frame.width(),
                        frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &frame));
    const QRect button = frame.style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                       QStyle::SC_TitleBarCloseButton, &frame);
    ASSERT_TRUE(button.isValid());
    QTest::mouseMove(&frame, button.center());
    QTest::mouseClick(&frame, Qt::LeftButton, Qt::NoModifier, button.center());
    QCoreApplication::processEvents();
  }
  // The glass's parameter `name` in the view.
  static double ViewValue(CGeoSysView& view, const char* name) {
    for (int i = 0; i < view.Sync().objects.GetCount(); ++i) {
      CMesh* object = view.Sync().objects.GetAt(i);
      if (object->model != nullptr && object->model->GetKey() == "Glass") {
        return object->model->GetParameterDouble(name);
      }
    }
    return -1;
  }
};

// The view added a glass (RA 500, Vz 50), or its own grid then set RA; the script then set
// another RA and Vz 40.
// Whether the view is visited and left, or closed with its close button unvisited, and whether
// the script's edit was saved first: the script, the document and a save keep the script's RA,
// nothing is asked, and a visited view draws the script's RA.
TEST_P(ScriptEditAfterViewEdit, TheScriptsValueStays) {
  const ScriptEditCase& c = GetParam();
  ASSERT_TRUE(Frame().ExecuteCommand(ModelButton("GeoSys")));
  CGeoSysView* system = OpenGeoSys();
  ASSERT_NE(system, nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(SurfaceButton(*system, "Glass")));
  if (c.viewRadius) {
    system->hooks.editParameters = [&c](CModel3D& model, const std::string&, const std::string&,
                                        double) {
      model.SetParameter("RAPERT", QString::number(*c.viewRadius).toStdString());
      return EditParametersResult{true, true};
    };
    CMesh* glass = nullptr;
    for (int i = 0; i < system->Sync().objects.GetCount(); ++i) {
      CMesh* object = system->Sync().objects.GetAt(i);
      if (object->model != nullptr && object->model->GetKey() == "Glass") glass = object;
    }
    ASSERT_NE(glass, nullptr);
    system->EditSurface(*glass);
  }
  const double viewRadius = c.viewRadius.value_or(500);
  EXPECT_EQ(ViewValue(*system, "RAPERT"), viewRadius);

  CScriptView* script = OpenScript();
  ASSERT_NE(script, nullptr);
  CScriptText& text = script->Model().Text();
  ASSERT_EQ(ScriptValue(text, kRadius, 0), viewRadius);
  ASSERT_EQ(ScriptValue(text, kVertex, 2), 50);
  TypeValue(*script, kRadius, 0, c.scriptRadius);
  TypeValue(*script, kVertex, 2, 40);
  ASSERT_EQ(ScriptValue(text, kRadius, 0), c.scriptRadius);
  ASSERT_EQ(ScriptValue(text, kVertex, 2), 40);

  std::filesystem::create_directories(dir / "RUN1");
  prompts.savePath = (dir / "RUN1" / "COMMAND.DAT").string();
  if (c.saveFirst) {
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
    ASSERT_FALSE(document->IsModified());
  }
  if (c.leave == Leave::kVisit) {
    Frame().ActivateView(*system);
    EXPECT_EQ(ViewValue(*system, "RAPERT"), c.scriptRadius) << "the view takes the script's copy";
    EXPECT_EQ(ViewValue(*system, "VCZ"), 40);
    Frame().GetMdiArea()->tileSubWindows();
    QCoreApplication::processEvents();
    system->OnFitToScreen();
    script->Model().Editor().MoveCaret(text.Find(kRadius, 1), true);
    QCoreApplication::processEvents();
    testing::SaveScreenshot(Frame(),
                            QString::fromStdString(std::string("system_view_visited_") + c.name));
    EXPECT_EQ(OpenScript(), script);
  } else {
    CChildFrame* frame = system->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Frame().GetActiveView(), static_cast<CView*>(system));
    // Side by side, so that the system view's title bar shows.
    Frame().GetMdiArea()->tileSubWindows();
    QCoreApplication::processEvents();
    ASSERT_NE(Frame().GetActiveView(), static_cast<CView*>(system));
    const size_t views = document->GetViews().size();
    ClickCloseButton(*frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The press may only have activated the frame, whose title bar is then drawn anew.
    if (document->GetViews().size() == views) ClickCloseButton(*frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(document->GetViews().size(), views - 1) << "the system view is closed";
  }
  EXPECT_EQ(ScriptValue(text, kRadius, 0), c.scriptRadius);
  EXPECT_EQ(ScriptValue(text, kVertex, 2), 40);
  EXPECT_TRUE(prompts.questions.empty()) << prompts.questions.front();
  if (c.saveFirst) {
    EXPECT_FALSE(document->IsModified()) << "nothing changed since the save";
    // Exit's question: none, and the file keeps the script's RA.
    prompts.answer = PromptAnswer::kYes;
    EXPECT_TRUE(document->SaveModified());
  } else {
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  }
  const std::string saved = dir.Read("RUN1/COMMAND.DAT");
  EXPECT_EQ(SavedValue(saved, kRadius, 0), c.scriptRadius);
  EXPECT_EQ(SavedValue(saved, kVertex, 2), 40);
  EXPECT_TRUE(prompts.questions.empty()) << prompts.questions.front();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ScriptEditAfterViewEdit,
    ::testing::Values(ScriptEditCase{"AddedThenVisited", std::nullopt, 300, false, Leave::kVisit},
                      ScriptEditCase{"AddedThenClosed", std::nullopt, 300, false, Leave::kClose},
                      ScriptEditCase{"SavedThenVisited", std::nullopt, 300, true, Leave::kVisit},
                      ScriptEditCase{"SavedThenClosed", std::nullopt, 300, true, Leave::kClose},
                      ScriptEditCase{"GridThenVisited", 220, 180, false, Leave::kVisit},
                      ScriptEditCase{"GridThenClosed", 220, 180, false, Leave::kClose}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
