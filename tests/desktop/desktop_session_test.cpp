// Whole engine sessions in the desktop windows, typed and clicked through QTest: the same
// answers give the same session log, recording and plot files as on the terminal; closing the
// frame mid-session ends the run with the end block.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/run_engine.h"
#include "engine/option_table.h"
#include "engine/platform/desktop/desktop_console.h"
#include "engine/platform/desktop/desktop_frame.h"
#include "engine/platform/desktop/modal_windows.h"
#include "engine/platform/dialog_form.h"
#include "engine/resources/dialog_templates.h"
#include "tests/desktop/desktop_driver.h"
#include "tests/support/engine_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EngineThread;
using testing::TempDir;
using testing::WaitForModal;

// One thing the user does: type a line at a prompt, click a box's button, or fill a dialog.
struct UserStep {
  std::string line;  // typed when neither of the others is set
  QMessageBox::StandardButton box = QMessageBox::NoButton;
  std::function<void(DialogWindow&)> dialog;  // fills the dialog, then presses its default
};

UserStep Line(std::string line) { return {std::move(line), QMessageBox::NoButton, nullptr}; }
UserStep Box(QMessageBox::StandardButton button) { return {"", button, nullptr}; }
UserStep Form(std::function<void(DialogWindow&)> fill) {
  return {"", QMessageBox::NoButton, std::move(fill)};
}

// Replaces a field's text as a user does: select it all and type.
void TypeInto(DialogWindow& window, int id, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(window.ControlWidget(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

std::string FieldText(DialogWindow& window, int id) {
  auto* edit = qobject_cast<QLineEdit*>(window.ControlWidget(id));
  return edit == nullptr ? std::string() : edit->text().trimmed().toStdString();
}

void Perform(DesktopConsole& console, const UserStep& step) {
  if (step.box != QMessageBox::NoButton) {
    QMessageBox* box = WaitForModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(step.box), Qt::LeftButton);
    return;
  }
  if (step.dialog) {
    DialogWindow* window = WaitForModal<DialogWindow>();
    ASSERT_NE(window, nullptr);
    step.dialog(*window);
    QWidget* button = window->ControlWidget(DefaultButtonId(window->Template()));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    return;
  }
  ASSERT_TRUE(testing::TypeLine(console, step.line)) << step.line;
}

struct SessionFiles {
  int status = -1;
  std::string log, recorded, ix, iy, dump;
};

SessionFiles Collect(int status, const TempDir& dir) {
  return {status,
          testing::MaskVolatile(ReadSessionLog(dir, "W1"), dir.path()),
          testing::MaskVolatile(dir.Read("W1/COMMAND.DAT"), dir.path()),
          dir.Read("W1/IX04.DAT"),
          dir.Read("W1/IY04.DAT"),
          dir.Read("W1/IS04.BMP")};
}

const std::vector<std::string> kArguments = {"W1", "256", "101", "NoRays"};

struct DesktopSession : ::testing::Test {
  void SetUp() override { testing::EnsureDesktopApplication(); }
};

// BEAM with the Seidel and Mesh Parameters dialogs, PLOT with its dialog (XMIN linking the other
// limits), saved under identifier 4, then QUIT.
TEST_F(DesktopSession, TypedSessionMatchesTheTerminalRun) {
  namespace mesh = mesh_parameters;
  namespace plot = plot_settings;
  SessionFiles terminal;
  {
    TempDir dir;
    testing::ScriptedTerminal keys(
        "\n\nBEAM\nsg\n\n5 -5\n30 20\n150 30\nS\n1071=0.25\n\n30 10\n1086=128\n1088=500\n\n"
        "PLOT\n1014=-10\nOK\nY\n4\n\nQUIT\n");
    terminal =
        Collect(RunEngine(kArguments, keys.console, EngineProgramServices(), dir.path()), dir);
  }
  ASSERT_EQ(terminal.status, 0);
  ASSERT_FALSE(terminal.ix.empty());

  DesktopConsole console(testing::TestDesktopSettings());
  std::string meshYFields, plotLimits;
  QString dialogueAtPlot;
  const std::vector<UserStep> steps = {
      Box(QMessageBox::Ok),        // W1 holds no COMMAND.DAT
      Form([](DialogWindow&) {}),  // Initial Settings as preset
      Line("BEAM"),
      Line("sg"),
      Line(""),
      Line("5 -5"),
      Line("30 20"),
      Line("150 30"),
      Line("S"),
      Form([](DialogWindow& w) { TypeInto(w, seidel_coefficients::kC40, "0.25"); }),
      Line("30 10"),
      Form([&](DialogWindow& w) {
        TypeInto(w, mesh::kNmax, "128");
        TypeInto(w, mesh::kLmax, "500");
        meshYFields = FieldText(w, mesh::kNmay) + " " + FieldText(w, mesh::kLmay);
      }),
      Line("PLOT"),
      Form([&](DialogWindow& w) {
        dialogueAtPlot = console.Windows().Dialogue().toPlainText();
        TypeInto(w, plot::kXmin, "-10");
        plotLimits = FieldText(w, plot::kYmin) + " " + FieldText(w, plot::kXmax) + " " +
                     FieldText(w, plot::kYmax);
      }),
      Line("Y"),
      Line("4"),
      Line(""),  // save the files as 4, then the pause
      Line("QUIT"),
      Box(QMessageBox::Ok),  // the note naming SESSION.DAT
  };

  TempDir dir;
  std::atomic<int> status = -1;
  {
    EngineThread engine(console, [&] {
      status = RunEngine(kArguments, console, EngineProgramServices(), dir.path());
    });
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      Perform(console, steps[i]);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(engine.Finish());
  }
  EXPECT_EQ(meshYFields, "128 500");
  EXPECT_EQ(plotLimits, "-10 10 10");
  const SessionFiles desktop = Collect(status, dir);
  EXPECT_EQ(desktop.status, 0);
  EXPECT_EQ(desktop.log, terminal.log);
  EXPECT_EQ(desktop.recorded, terminal.recorded);
  EXPECT_EQ(desktop.ix, terminal.ix);
  EXPECT_EQ(desktop.iy, terminal.iy);
  EXPECT_EQ(desktop.dump, terminal.dump);

  // The windows showed what the terminal wrote, and the graphics window the plot.
  DesktopFrame& frame = console.Windows();
  EXPECT_TRUE(dialogueAtPlot.contains("PLOTTING ROUTINE")) << dialogueAtPlot.toStdString();
  EXPECT_TRUE(frame.Guidance().toPlainText().contains("Linear dimensions of the main array"));
  const QImage& plotShown = frame.Graphics().Image();
  ASSERT_FALSE(plotShown.isNull());
  int lit = 0;
  for (int y = 0; y < plotShown.height(); y += 4)
    for (int x = 0; x < plotShown.width(); x += 4) lit += plotShown.pixel(x, y) != qRgb(0, 0, 0);
  EXPECT_GT(lit, 1000);
}

// The frame closed at the main menu: the run ends as at the end of input, with the end block.
TEST_F(DesktopSession, ClosingTheFrameMidSessionEndsTheRun) {
  TempDir dir;
  DesktopConsole console(testing::TestDesktopSettings());
  std::atomic<int> status = -1;
  {
    EngineThread engine(console, [&] {
      status = RunEngine(kArguments, console, EngineProgramServices(), dir.path());
    });
    Perform(console, Box(QMessageBox::Ok));
    Perform(console, Form([](DialogWindow&) {}));
    Perform(console, Line("BEAM"));
    ASSERT_TRUE(testing::WaitForPrompt(console));
    console.Windows().close();
    ASSERT_TRUE(engine.Finish());
  }
  EXPECT_EQ(status, 1);
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("The windows were closed while the run was under way"), std::string::npos)
      << log;
  EXPECT_NE(log.find("End of session"), std::string::npos) << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
