// The system view and the document's other views, in the application on the shipped models: what
// the system view writes back is what the script view shows and what a save writes, whatever is
// edited there next; and the GeoSys command shows the document's current system even where a
// system view of another system, or of none, is open already.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>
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
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {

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

}  // namespace
}  // namespace lumavert::fe
