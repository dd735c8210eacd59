// File Open and File New wherever the user is, on the offscreen platform: a file that a document
// has open already brings that document's window to the front and says so, under any name of the
// file; New makes a document while the session list is the active view.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <filesystem>
#include <string>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/view.h"
#include "frontend/shell/ui/main_frame.h"
#include "tests/shell/main_frame_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

class FileOpenNewTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
    first = NewDocument();
    ASSERT_NE(first, nullptr);
    first->BuildObjectFromModel("Beam", 0);
    std::filesystem::create_directories(dir / "RUN1");
    path = (dir / "RUN1" / "COMMAND.DAT").string();
    prompts.savePath = path;
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  }
  CDocument* ActiveDocument() { return Frame().GetActiveDocument(); }

  CLumavertGUIDoc* first = nullptr;
  std::string path;
};

TEST_F(FileOpenNewTest, AFileOpenAlreadyActivatesItsWindowAndSaysSo) {
  CView* script = Frame().OpenViewCommand(kIdScript);
  ASSERT_NE(script, nullptr);
  ASSERT_NE(NewDocument(), nullptr);
  ASSERT_NE(ActiveDocument(), first);
  const auto windows = Frame().GetMdiArea()->subWindowList().size();

  prompts.openPath = path;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_EQ(ActiveDocument(), first);
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), windows) << "no second window";
  EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(), AlreadyOpenText(path));
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 2u);

  // Its script view active: opening the file again keeps that window, not the workbench.
  Frame().GetMdiArea()->setActiveSubWindow(script->GetParentFrame());
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_EQ(Frame().GetActiveView(), script);

  // The same file through a link to its folder is the same document.
  std::filesystem::create_directory_symlink(dir / "RUN1", dir / "LINKED");
  ASSERT_NE(NewDocument(), nullptr);
  prompts.openPath = (dir / "LINKED" / "COMMAND.DAT").string();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_EQ(ActiveDocument(), first);
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 3u);
}

TEST_F(FileOpenNewTest, NewMakesADocumentWhileTheSessionListIsActive) {
  ASSERT_NE(Frame().OpenViewCommand(kIdSession), nullptr);
  ASSERT_EQ(Frame().GetActiveViewKind(), kKindSession);
  EXPECT_TRUE(Frame().QueryCommand(kIdFileNew).enabled);
  EXPECT_FALSE(Frame().QueryCommand(kIdFileSave).enabled) << "the session file is no document";
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileNew));
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 2u);
  EXPECT_NE(ActiveDocument(), first);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
