// The Initial Rays dialog of the system view in the application, offscreen: Load and Store start
// in the folder of the main window's active document, and the dialog reaches that main window
// only through the hook the application connected the view with: not through the window it lives
// in, nor by looking among the application's windows.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "frontend/framework/ui/file_choice.h"
#include "frontend/workbench/ui/initial_rays_dlg.h"
#include "tests/shell/geosys_view_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

class InitialRaysFrameTest : public GeoSysViewTest {
 protected:
  CInitialRaysDlg* OpenDialog(CGeoSysView& view) {
    view.OnRayTracer();
    return view.findChild<CInitialRaysDlg*>();
  }

  // The folder Store starts its file dialog in; none when it showed no file dialog.
  static std::optional<std::string> StoreFolder(CInitialRaysDlg& dialog) {
    std::optional<std::string> folder;
    dialog.chooseFile = [&folder](QWidget*, const FileChoice& choice) {
      folder = choice.folder.toStdString();
      return QString();
    };
    dialog.OnStore();
    return folder;
  }

  static bool FileButtonsOn(const CInitialRaysDlg& dialog) {
    return dialog.loadButton()->isEnabled() && dialog.storeButton()->isEnabled();
  }
  static bool FileButtonsOff(const CInitialRaysDlg& dialog) {
    return !dialog.loadButton()->isEnabled() && !dialog.storeButton()->isEnabled();
  }
};

TEST_F(InitialRaysFrameTest, StoreStartsInTheFolderOfTheConnectedFramesActiveDocument) {
  document->SetPathName((dir / "work" / "COMMAND.DAT").string(), false);
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->hooks.mainFrame);
  EXPECT_EQ(view->hooks.mainFrame(), &Frame());
  CInitialRaysDlg* dialog = OpenDialog(*view);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(FileButtonsOn(*dialog));
  const std::optional<std::string> folder = StoreFolder(*dialog);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, document->GetDirectoryOfPath(""));
  EXPECT_NE(folder->find("work"), std::string::npos) << *folder;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  testing::SaveScreenshot(*dialog, QStringLiteral("initial_rays_in_frame"));
}

// The view lives in the main window, whose active document window it is; a hook that gives no
// main window all the same leaves Load and Store off.
TEST_F(InitialRaysFrameTest, AHookGivingNoFrameLeavesLoadAndStoreOffInsideTheFrame) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Frame().GetActiveFrame(), nullptr);
  int asked = 0;
  view->hooks.mainFrame = [&asked]() -> CMDIFrameWnd* {
    ++asked;
    return nullptr;
  };
  CInitialRaysDlg* dialog = OpenDialog(*view);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(FileButtonsOff(*dialog));
  EXPECT_GT(asked, 0) << "the dialog asks the view's hook";
  EXPECT_EQ(StoreFolder(*dialog), std::nullopt);
  // Connected again, the next showing finds the frame's active document.
  view->hooks.mainFrame = [this]() -> CMDIFrameWnd* { return &Frame(); };
  dialog->hide();
  OpenDialog(*view);
  EXPECT_TRUE(FileButtonsOn(*dialog));
}

// A dialog that no view connected reaches no main window, though the application has one with an
// active document window.
TEST_F(InitialRaysFrameTest, ADialogWithoutTheHookReachesNoFrame) {
  ASSERT_NE(OpenGeoSys(), nullptr);
  CRayList rays;
  CInitialRaysDlg dialog;
  dialog.SetRays(&rays);
  dialog.Create(nullptr);
  EXPECT_TRUE(FileButtonsOff(dialog));
  EXPECT_EQ(StoreFolder(dialog), std::nullopt);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
