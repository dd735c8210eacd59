// The GeoSys command and the surface panel with a stand-in for the system view: a new view gets
// the settings and the current system once, an existing one is only activated, the surface
// panel's first showing lets the view enable its buttons, and a view that refuses to close (the
// save question answered with Cancel) keeps its frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <optional>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/view.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/workbench/core/geosys_view_hooks.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Is both a view the frame can hold and the set of hooks the frame calls. It only records those
// calls, so a test can tell whether one came once, again or not at all.
class StandInGeoSysView : public CView, public GeoSysViewHooks {
 public:
  void ApplySettings(const GeoSysSettingsFields& fields) override {
    ++settingsGiven;
    // One field is enough to show which state of the settings was handed over.
    translationStep = fields.translationStep;
  }
  // Keeps the pointer without owning it; in these tests the mesh comes from the document.
  void SetGeoSysObject(CMesh* object) override { system = object; }
  const CMesh* GetGeoSysObject() const override { return system; }
  void Reposition() override { ++repositions; }
  void RefreshSurfacePanel() override { ++panelRefreshes; }
  bool CanCloseFrame() override { return closeAnswer; }

  int settingsGiven = 0;
  double translationStep = 0;
  CMesh* system = nullptr;
  int repositions = 0;
  int panelRefreshes = 0;
  bool closeAnswer = true;
};

class MainFrameGeoSysTest : public MainFrameFixture {
 protected:
  // A failed assertion inside Start returns only from Start, so the failure is checked here before
  // the application is used.
  void SetUp() override {
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/geosys");
    if (HasFatalFailure()) return;
    app.AddViewKind(kKindGeoSys, [] { return new StandInGeoSysView; });
  }

  StandInGeoSysView* OpenGeoSys() {
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // A failure shows up as a null or unexpected view in the caller.
    EXPECT_TRUE(Frame().ExecuteCommand(kIdGeoSys));
    return dynamic_cast<StandInGeoSysView*>(Frame().GetActiveView());
  }
};

TEST_F(MainFrameGeoSysTest, ANewViewGetsTheSettingsAndTheCurrentSystemOnce) {
  auto* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  CMesh* system = document->BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(system, nullptr);
  app.GetSettings().translationStep = 2.5;
  // Shown first, so that the later check proves that opening the system view hides it.
  Frame().ShowCommandPanel(true);

  StandInGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(Frame().GetCommandPanel()->isVisible());
  EXPECT_EQ(view->settingsGiven, 1);
  EXPECT_DOUBLE_EQ(view->translationStep, 2.5);
  EXPECT_EQ(view->system, system);
  EXPECT_EQ(view->repositions, 1);

  // Chosen again with the view in place: activated, its settings and system left alone.
  app.GetSettings().translationStep = 7;
  // Together with the step of 7 this makes a repeated handover visible: the view would then hold 7
  // and no system instead of 2.5 and the first mesh.
  document->currentObject = nullptr;
  EXPECT_EQ(OpenGeoSys(), view);
  EXPECT_EQ(view->settingsGiven, 1);
  EXPECT_EQ(view->system, system);
  EXPECT_EQ(view->repositions, 1);
}

TEST_F(MainFrameGeoSysTest, ACurrentObjectOfAnotherModelIsNoSystem) {
  auto* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  // The built Glass object becomes the current one, but it is not of the GeoSys model and so is
  // not passed to the view.
  ASSERT_NE(document->BuildObjectFromModel("Glass", 0), nullptr);
  StandInGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->system, nullptr);
  // The view is placed even when there is no system to show.
  EXPECT_EQ(view->repositions, 1);
}

TEST_F(MainFrameGeoSysTest, TheSurfacePanelIsRefreshedByTheViewOnItsFirstShowing) {
  ASSERT_NE(app.OnFileNew(), nullptr);
  EXPECT_FALSE(Frame().QueryCommand(kIdSurfacePanel).enabled) << "the workbench is active";
  StandInGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Frame().QueryCommand(kIdSurfacePanel).enabled);
  // The command toggles the panel: shown, hidden and shown again. Only the first showing asks the
  // view for a refresh, so the count stays at 1.
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  EXPECT_TRUE(Frame().GetSurfacePanel()->isVisible());
  EXPECT_EQ(Frame().GetSurfacePanel()->windowTitle(), "Select surface");
  EXPECT_TRUE(Frame().QueryCommand(kIdSurfacePanel).checked);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  EXPECT_FALSE(Frame().GetSurfacePanel()->isVisible());
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  EXPECT_TRUE(Frame().GetSurfacePanel()->isVisible());
  EXPECT_EQ(view->panelRefreshes, 1) << "built once per run";
}

TEST_F(MainFrameGeoSysTest, ACancelledSaveQuestionKeepsTheFrame) {
  ASSERT_NE(app.OnFileNew(), nullptr);
  StandInGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  // Counted rather than assumed, as the document's workbench has a frame here too.
  const auto frames = Frame().GetMdiArea()->subWindowList().size();
  view->closeAnswer = false;
  // The close request reaches the view's CanCloseFrame, whose refusal must leave the frame both
  // present and active.
  Frame().GetMdiArea()->activeSubWindow()->close();
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), frames);
  EXPECT_EQ(Frame().GetActiveView(), static_cast<CView*>(view));
  view->closeAnswer = true;
  // A QPointer turns null when its object is deleted, so the frame can still be examined after the
  // close.
  QPointer<QMdiSubWindow> frame = Frame().GetMdiArea()->activeSubWindow();
  frame->close();
  // Without a running event loop a deferred deletion would stay pending. The check after it
  // accepts either outcome, frame deleted or merely hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
