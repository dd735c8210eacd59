// The keyboard after a modal dialog, through the real widgets on the offscreen platform: the main
// window is the active window again and the view that had the focus has it again, so the next
// Ctrl+S saves and typed text goes into that view, whichever dialog was open (the parameter
// grid, the wavelength dialog, the File Open dialog).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Closes each modal dialog that opens while it lives: with its OK button, or as Cancel does.
class DialogCloser {
 public:
  explicit DialogCloser(bool pressOk) : pressOk_(pressOk) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenDialog(); });
    timer_.start();
  }

  int closed = 0;

 private:
  void CloseOpenDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    ++closed;
    if (pressOk_) {
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) {
          button->click();
          return;
        }
      }
      dialog->accept();
      return;
    }
    dialog->reject();
  }

  bool pressOk_;
  QTimer timer_;
};

// The parameter grid of the desktop, the rest as the quiet hooks answer.
class GridHooks : public testing::QuietHooks {
 public:
  EditParametersResult EditParameters(CModel3D& model, const std::string& objectName,
                                      const std::string&, double wavelengthMm) override {
    return RunParameterEditor(model, objectName, wavelengthMm, parent);
  }
  QWidget* parent = nullptr;
};

struct DialogCase {
  const char* name;
  bool pressOk;
  // Opens the dialog as a user does.
  std::function<void(CMainFrame&)> open;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class KeysAfterADialog : public MainFrameFixture, public ::testing::WithParamInterface<DialogCase> {
 protected:
  void SetUp() override {
    Start(testing::TestStartOptions(dir, std::string(LUMAVERT_FIXTURES_DIR) + "/models/document"),
          &gridHooks);
    gridHooks.parent = &Frame();
    document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->BuildObjectFromModel("Beam", 0);
    path = (dir / "COMMAND.DAT").string();
    prompts.savePath = path;
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
    view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
    ASSERT_NE(view, nullptr);
    Frame().show();
    Frame().activateWindow();
    view->Area()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == &Frame() && view->Area()->hasFocus(); },
        30000));
  }

  GridHooks gridHooks;
  CLumavertGUIDoc* document = nullptr;
  CScriptView* view = nullptr;
  std::string path;
};

TEST_P(KeysAfterADialog, ReachTheViewThatHadTheFocus) {
  const DialogCase& c = GetParam();
  {
    DialogCloser closer(c.pressOk);
    c.open(Frame());
    ASSERT_EQ(closer.closed, 1) << "one dialog was shown and closed";
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &Frame());
  EXPECT_EQ(QApplication::focusWidget(), view->Area());

  // Keys as the window system delivers them: to the window, not to a chosen widget.
  document->SetModifiedFlag(true);
  QTest::keyClick(Frame().windowHandle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(document->IsModified()) << "Ctrl+S saved";
  const std::string before = view->Model().Text().GetLine(0);
  view->Model().Editor().MoveCaret({0, 0}, false);
  QTest::keyClick(Frame().windowHandle(), '!');
  EXPECT_NE(view->Model().Text().GetLine(0), before) << "the typed key went into the script";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeysAfterADialog,
    ::testing::Values(DialogCase{"ParameterGridOk", true,
                                 [](CMainFrame& frame) {
                                   frame.ExecuteCommand(kIdEditParameters);
                                 }},
                      DialogCase{"WavelengthOk", true,
                                 [](CMainFrame& frame) { frame.ExecuteCommand(kIdWavelength); }},
                      DialogCase{"FileOpenCancelled", false,
                                 [](CMainFrame& frame) {
                                   // The desktop's own file dialog, opened by its shortcut.
                                   auto* app = dynamic_cast<CLumavertGUIApp*>(frame.application);
                                   app->SetPrompts(nullptr);
                                   QTest::keyClick(frame.windowHandle(), Qt::Key_O,
                                                   Qt::ControlModifier);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
