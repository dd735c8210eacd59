// The framework's Qt layer on the offscreen platform: documents made and opened through the
// document kind, views in child frames, closing with the save question, the menu sets, command
// routing and the recent-file menu.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <deque>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/view.h"
#include "frontend/framework/ui/win_app.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::EnsureApplication;
using testing::ScriptedPrompts;

constexpr int kIdViewCommand = 40001;

class TextDocument : public CDocument {
 public:
  // Opening reads nothing from disk: a path is refused only when it contains BAD, so tests can
  // open paths without creating files.
  bool OnOpenDocument(const std::string& path) override { return path.find("BAD") == path.npos; }
  bool OnSaveDocument(const std::string& path) override {
    saved.push_back(path);
    ClearModifiedFlag();
    return true;
  }
  std::vector<std::string> saved;
};

// Counts its updates and commands. An update is counted even with no document attached, but the
// label changes only when there is one to take a title from.
class TextView : public CView {
 public:
  TextView() : label_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    OnCommand(kIdViewCommand, [this] { ++commands; });
  }
  void OnUpdate(DocumentView*, long, void*) override {
    ++updates;
    if (GetDocument() != nullptr)
      label_->setText(QString::fromStdString(GetDocument()->GetTitle()));
  }
  int updates = 0;
  int commands = 0;

 private:
  QLabel* label_;
};

// An application with two document kinds, two menu sets and scripted prompts, its main window
// already shown. The prompts are a member, so they exist before the constructor body hands out
// their address.
class TestApp : public CWinApp {
 public:
  TestApp() {
    // Qt needs its application object before the first widget is made, so this comes ahead of the
    // main frame.
    EnsureApplication();
    GetDocManager().AddTemplate(std::make_unique<CDocTemplate>(
        "Text", [] { return new TextView; }, [] { return std::make_unique<TextDocument>(); }));
    // This kind has no document factory: its views can only be opened on a document that already
    // exists.
    GetDocManager().AddTemplate(
        std::make_unique<CDocTemplate>("Other", [] { return new TextView; }));
    auto frame = std::make_unique<CMDIFrameWnd>(GetDocManager());
    frame->SetMenuResource(
        kMenuNoDocument,
        {{"&File", 0, {{"&New\tCtrl+N", kIdFileNew}, {"Recent File", kIdFileMruFirst}}}});
    frame->SetMenuResource(
        kMenuDocument,
        {{"&File",
          0,
          {{"&New", kIdFileNew}, {"&Close", kIdFileClose}, {"Recent File", kIdFileMruFirst}}},
         {"&View", 0, {{"Command", kIdViewCommand}}}});
    SetMainFrame(std::move(frame));
    // Brings in the menu for the state without documents, which a test sees before it opens
    // anything.
    GetMainFrame()->UpdateMenuSet();
    SetPrompts(&prompts);
    GetMainFrame()->resize(640, 480);
    GetMainFrame()->show();
  }
  // Closing here, in the destructor body, happens while `prompts` is still alive; the member is
  // destroyed only afterwards.
  ~TestApp() override { CloseMainFrame(); }
  ScriptedPrompts prompts;
};

// Qt carries out deleteLater only when such events are delivered. The tests run no event loop of
// their own, so closed windows would linger without this call.
void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(MdiFrame, NewDocumentsGetAFrameAndTheDocumentMenu) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  EXPECT_EQ(frame.GetCurrentMenuId(), kMenuNoDocument);
  // With no document nobody handles Close, so it is disabled; the same query turns true once one
  // is open.
  EXPECT_EQ(frame.QueryCommand(kIdFileClose).enabled, false);
  EXPECT_TRUE(frame.ExecuteCommand(kIdFileNew));
  ASSERT_EQ(app.GetDocManager().GetDocuments().size(), 1u);
  CDocument* document = frame.GetActiveDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetTitle(), "NoTitle1");
  EXPECT_EQ(frame.GetCurrentMenuId(), kMenuDocument);
  EXPECT_EQ(frame.GetActiveFrame()->windowTitle(), "NoTitle1");
  EXPECT_TRUE(frame.QueryCommand(kIdFileClose).enabled);
  app.OnFileNew();
  EXPECT_EQ(frame.GetActiveDocument()->GetTitle(), "NoTitle2");
  testing::SaveScreenshot(frame, "mdi_frame_two_documents");
}

TEST(MdiFrame, CommandsGoToTheActiveViewFirst) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  EXPECT_FALSE(frame.QueryCommand(kIdViewCommand).enabled);
  app.OnFileNew();
  auto* view = dynamic_cast<TextView*>(frame.GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(frame.QueryCommand(kIdViewCommand).enabled);
  EXPECT_TRUE(frame.ExecuteCommand(kIdViewCommand));
  EXPECT_EQ(view->commands, 1);
  // The menu action must reach the same view handler as the direct call, which takes the count
  // from 1 to 2.
  QAction* action = frame.FindMenuAction(kIdViewCommand);
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(view->commands, 2);
}

TEST(MdiFrame, AnOpenPathIsActivatedInsteadOfOpenedTwice) {
  TestApp app;
  TempDir dir;
  // The detour through A/.. must be removed before paths are compared; otherwise the plain path
  // opened later would count as a different file.
  const std::string path = (dir / "A" / ".." / "COMMAND.DAT").string();
  CDocument* first = app.GetDocManager().OpenDocumentFile(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPathName(), (dir / "COMMAND.DAT").string());
  EXPECT_EQ(first->GetTitle(), "COMMAND.DAT");
  // A second document takes over as the active one, so that opening the first path again has
  // something to switch back from.
  app.OnFileNew();
  EXPECT_NE(app.GetMainFrame()->GetActiveDocument(), first);
  EXPECT_EQ(app.GetDocManager().OpenDocumentFile((dir / "COMMAND.DAT").string()), first);
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 2u);
  EXPECT_EQ(app.GetMainFrame()->GetActiveDocument(), first);
  // A refused open must leave no half-made document in the list, so the count stays at 2.
  EXPECT_EQ(app.GetDocManager().OpenDocumentFile((dir / "BAD.DAT").string()), nullptr);
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 2u);
}

TEST(MdiFrame, ClosingTheLastViewAsksAndCancelKeepsTheDocument) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  CDocument* document = app.OnFileNew();
  document->SetModifiedFlag(true);
  app.prompts.answer = PromptAnswer::kCancel;
  // Cancel makes close() return false, and both the document and its child window must survive it.
  EXPECT_FALSE(frame.GetActiveFrame()->close());
  ProcessDeletes();
  EXPECT_EQ(app.prompts.questions, std::vector<std::string>{"Save changes to NoTitle1?"});
  ASSERT_EQ(app.GetDocManager().GetDocuments().size(), 1u);
  EXPECT_EQ(frame.GetMdiArea()->subWindowList().size(), 1);

  // The document is still modified, so the second close asks again; No lets it go without a write.
  app.prompts.answer = PromptAnswer::kNo;
  EXPECT_TRUE(frame.GetActiveFrame()->close());
  ProcessDeletes();
  EXPECT_TRUE(app.GetDocManager().GetDocuments().empty());
  EXPECT_TRUE(frame.GetMdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(frame.GetCurrentMenuId(), kMenuNoDocument);
}

TEST(MdiFrame, OtherKindsOpenFurtherViewsAndOnlyTheLastViewClosesTheDocument) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  CDocTemplate& other = *app.GetDocManager().GetTemplate("Other");
  EXPECT_EQ(frame.OpenView(other, true), nullptr);  // no document yet
  CDocument* document = app.OnFileNew();
  CView* second = frame.OpenView(other, true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(frame.newViewFlag, 1);
  // Makes another document active, so the next OpenView must rely on the document passed to it
  // rather than on the active one.
  app.OnFileNew();
  // The document already has a view of this kind, so that view is returned and newViewFlag drops
  // to 0.
  EXPECT_EQ(frame.OpenView(other, true, document), second);
  EXPECT_EQ(frame.newViewFlag, 0);
  EXPECT_EQ(document->GetViews().size(), 2u);
  document->SetModifiedFlag(true);
  // The document is modified, yet no question comes, because its first view remains and nothing
  // would be lost.
  EXPECT_TRUE(second->GetParentFrame()->close());
  ProcessDeletes();
  EXPECT_TRUE(app.prompts.questions.empty());
  EXPECT_EQ(document->GetViews().size(), 1u);
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 2u);
}

TEST(MdiFrame, TheRecentFileMenuShowsFullPaths) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  // No document is open, so the File menu is the short one: New and the recent-file entry, which
  // gives way to the paths when the menu is updated.
  app.GetRecentFiles().Assign({"/runs/A/COMMAND.DAT", "/runs/B/COMMAND.DAT"});
  QMenu* file = frame.menuBar()->actions().front()->menu();
  frame.UpdateMenu(file);
  QStringList texts;
  for (QAction* action : file->actions()) {
    if (action->isVisible()) texts << action->text();
  }
  EXPECT_EQ(texts, (QStringList{"&New", "/runs/A/COMMAND.DAT", "/runs/B/COMMAND.DAT"}));
  frame.UpdateMenu(file);
  // Three entries are visible and one is hidden, which makes 4; a second update must replace the
  // paths, not add them again.
  EXPECT_EQ(file->actions().size(), 4);  // no repeats after a second opening
}

TEST(MdiFrame, ExitAsksEveryModifiedDocument) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  app.OnFileNew()->SetModifiedFlag(true);
  app.prompts.answer = PromptAnswer::kCancel;
  // A refused close leaves the window open, so the same frame can be closed again after the answer
  // changes.
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(app.prompts.questions.size(), 1u);
  app.prompts.answer = PromptAnswer::kNo;
  EXPECT_TRUE(frame.close());
}

TEST(MdiFrame, FilesDroppedOnTheWindowOpen) {
  TestApp app;
  TempDir dir;
  const std::string path = (dir / "DROP.DAT").string();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  // The drop is handed over directly as a file URL, with no drag event. The file need not exist,
  // since the document kind accepts the path unread.
  app.GetMainFrame()->OpenDroppedFiles(data);
  ASSERT_EQ(app.GetDocManager().GetDocuments().size(), 1u);
  EXPECT_EQ(app.GetDocManager().GetDocuments()[0]->GetPathName(), path);
}

TEST(MdiFrame, ToolbarButtonsFollowTheCommandChain) {
  TestApp app;
  CMDIFrameWnd& frame = *app.GetMainFrame();
  auto* bar = frame.addToolBar(QStringLiteral("Main"));
  QAction* command = frame.MakeCommandAction(QStringLiteral("Command"), kIdViewCommand, bar);
  bar->addAction(command);
  bar->show();
  frame.RegisterToolBar(bar);
  // Called by hand so that the first state does not depend on when the timer fires.
  frame.UpdateToolBars();
  EXPECT_FALSE(command->isEnabled());
  app.OnFileNew();  // activating the new frame brings the bar into state
  EXPECT_TRUE(command->isEnabled());
  // Nothing updates the bar by hand after this. The wait below runs the event loop, so the timer
  // can fire, and ends as soon as the button is disabled; 30000 ms is only the upper limit.
  app.GetDocManager().CloseAllDocuments();
  // The timer notices; a loaded machine may hold the process past a tick or two.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !command->isEnabled(); }, 30000));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
