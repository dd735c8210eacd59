// The desktop console driven as a user would: boxes answered by clicking, each dialog template
// rendered and closed, text in the dialogue and guidance windows, the raster in the graphics
// window, and the closing of the frame under a waiting call.
#include "engine/platform/desktop/desktop_console.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "engine/core/initial_settings.h"
#include "engine/platform/desktop/desktop_frame.h"
#include "engine/platform/desktop/modal_windows.h"
#include "engine/platform/dialog_form.h"
#include "engine/platform/graphics_canvas.h"
#include "engine/resources/dialog_templates.h"
#include "tests/desktop/desktop_driver.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EngineThread;
using testing::WaitForModal;

// Base of the fixtures here. SetUp runs before each test body, because Qt needs an application
// object before the first widget is made, and every test builds a DesktopConsole with real
// windows.
struct DesktopConsoleTest : ::testing::Test {
  void SetUp() override { testing::EnsureDesktopApplication(); }
};

// ---- Boxes ----

struct BoxCase {
  // Becomes the suffix of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  std::string name;
  BoxButtons buttons;
  // The button the test presses, given as Qt's own code; the box must have it for the chosen kind
  // of buttons.
  QMessageBox::StandardButton click;
  BoxAnswer expected;
};

// WithParamInterface is mixed in rather than deriving from TestWithParam, which would bring in a
// second ::testing::Test beside the one from DesktopConsoleTest.
struct BoxAnswers : DesktopConsoleTest, ::testing::WithParamInterface<BoxCase> {};

// ShowBox blocks until it is answered, so it runs on the engine thread while this thread, which
// owns the widgets, finds the open box and clicks it. The same split between a blocked caller and
// a driving test thread is used in the dialog and prompt tests below.
TEST_P(BoxAnswers, TheClickedButtonGivesItsCode) {
  const BoxCase& c = GetParam();
  DesktopConsole console(testing::TestDesktopSettings());
  const MessageBoxRequest request{"Confirm", "Are you sure?", c.buttons, BoxIcon::kQuestion, 0};
  // Written by the engine thread and read here, hence atomic; -1 stands for "not answered yet".
  std::atomic<int> answer = -1;
  EngineThread engine(console, [&] { answer = console.ShowBox(request); });
  QMessageBox* box = WaitForModal<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Confirm");
  EXPECT_EQ(box->text(), "Are you sure?");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  // An assertion rather than an expectation, since the click below needs a real button.
  ASSERT_NE(box->button(c.click), nullptr);
  QTest::mouseClick(box->button(c.click), Qt::LeftButton);
  // The answer may be compared only once the engine thread is done, as ShowBox returns there some
  // time after the click.
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(answer, c.expected);
}

// One row for each button that a kind of box offers, so the OK box has a single row and the
// two-button kinds have two each.
INSTANTIATE_TEST_SUITE_P(
    EachButtonOfEachKind, BoxAnswers,
    ::testing::Values(
        BoxCase{"Ok", BoxButtons::kOk, QMessageBox::Ok, kBoxOk},
        BoxCase{"OkCancel_Ok", BoxButtons::kOkCancel, QMessageBox::Ok, kBoxOk},
        BoxCase{"OkCancel_Cancel", BoxButtons::kOkCancel, QMessageBox::Cancel, kBoxCancel},
        BoxCase{"YesNo_Yes", BoxButtons::kYesNo, QMessageBox::Yes, kBoxYes},
        BoxCase{"YesNo_No", BoxButtons::kYesNo, QMessageBox::No, kBoxNo},
        BoxCase{"RetryCancel_Retry", BoxButtons::kRetryCancel, QMessageBox::Retry, kBoxRetry},
        BoxCase{"RetryCancel_Cancel", BoxButtons::kRetryCancel, QMessageBox::Cancel, kBoxCancel}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// Two boxes are shown in turn by one engine thread: the first is answered with the keyboard's
// default, the second is cancelled. The second call does not start until the first has returned.
TEST_F(DesktopConsoleTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  DesktopConsole console(testing::TestDesktopSettings());
  // The last field is the place of the default button counted from 0: 1 in a Yes/No box picks No,
  // so Enter must give kBoxNo and not kBoxYes.
  const MessageBoxRequest yesNo{"Warning", "Overwrite?", BoxButtons::kYesNo, BoxIcon::kWarning, 1};
  const MessageBoxRequest okCancel{"Note", "Go on?", BoxButtons::kOkCancel, BoxIcon::kNone, 0};
  std::atomic<int> first = -1, second = -1;
  EngineThread engine(console, [&] {
    first = console.ShowBox(yesNo);
    second = console.ShowBox(okCancel);
  });
  QMessageBox* box = WaitForModal<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  QTest::keyClick(box, Qt::Key_Return);
  // Waiting for the first answer to be stored keeps the next WaitForModal from picking up the
  // first box again while it is still closing.
  ASSERT_TRUE(testing::ServeUntil([&] { return first != -1; }));
  EXPECT_EQ(first, kBoxNo);
  box = WaitForModal<QMessageBox>();
  ASSERT_NE(box, nullptr);
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(second, kBoxCancel);
}

// ---- Dialogs ----

struct TemplateCase {
  std::string name;
  int id;
};

struct DialogRendering : DesktopConsoleTest, ::testing::WithParamInterface<TemplateCase> {};

// Every control with an id has its widget inside the window; every caption fits its control;
// the default button closes the dialog with its id.
TEST_P(DialogRendering, EveryControlIsShownAndTheDefaultButtonClosesIt) {
  // The template is looked up by id and then serves as the measure of the test: title, controls,
  // captions and closing button are all compared with it, so a changed template needs no change
  // here.
  const DialogTemplate* dialogTemplate = FindDialogTemplate(GetParam().id);
  ASSERT_NE(dialogTemplate, nullptr);
  DesktopConsole console(testing::TestDesktopSettings());
  Dialog dialog(*dialogTemplate);
  std::atomic<int> result = -1;
  EngineThread engine(console, [&] { result = console.RunDialog(dialog, DialogShowing::kFirst); });
  DialogWindow* window = WaitForModal<DialogWindow>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), dialogTemplate->title);
  for (const ControlTemplate& control : dialogTemplate->controls) {
    // Template coordinates are in the dialog's own units; Pixels turns them into the window's
    // pixels, the unit in which caption widths are measured below.
    const QRect place = window->Pixels(control.x, control.y, control.width, control.height);
    // Widgets carry the object name "control" plus their id, for example "control12" for id 12.
    // Controls with a negative id cannot be looked up this way, so only their captions are
    // checked.
    QWidget* widget = control.id >= 0
                          ? window->findChild<QWidget*>(QStringLiteral("control%1").arg(control.id))
                          : nullptr;
    if (control.id >= 0) {
      // Both ways to reach the widget, by object name and through ControlWidget, must lead to the
      // same object.
      ASSERT_NE(widget, nullptr) << control.id;
      EXPECT_EQ(widget, window->ControlWidget(control.id));
      EXPECT_TRUE(widget->isVisible()) << control.id;
      EXPECT_TRUE(window->rect().contains(widget->geometry())) << control.id;
    }
    // A caption wider than its place would be cut.
    const QString caption = QString::fromStdString(control.label);
    // Controls without text have nothing to cut. Group boxes are left out of the width check as
    // well.
    if (caption.isEmpty() || control.kind == ControlKind::kGroupBox) continue;
    // A check box shares its place with the tick mark and the gap after it. With a place of 100
    // pixels, a mark of 13 and a gap of 6, the caption has 100 - 13 - 6 = 81 pixels left. Both
    // widths come from the style, so the check follows the style in use.
    const int room = control.kind == ControlKind::kCheckBox
                         ? place.width() - window->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                               window->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                         : place.width();
    EXPECT_LE(window->fontMetrics().horizontalAdvance(caption), room)
        << control.label << " in dialog " << GetParam().name;
  }
  // The button to press is derived from the template, and its id is then expected as the result of
  // RunDialog.
  const int closing = DefaultButtonId(*dialogTemplate);
  auto* button = qobject_cast<QPushButton*>(window->ControlWidget(closing));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isDefault());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(result, closing);
}

// A new dialog template is covered by adding a row with its id here; the row's name ends the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    EachTemplate, DialogRendering,
    ::testing::Values(TemplateCase{"InitialSettings", kInitialSettingsDialog},
                      TemplateCase{"PlottingRoutine", kPlotSettingsDialog},
                      TemplateCase{"Zernike", kZernikeDialog},
                      TemplateCase{"Seidel", kSeidelDialog},
                      TemplateCase{"MeshParameters", kMeshParametersDialog},
                      TemplateCase{"PolarizationElement", kPolarizationElementDialog}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

// The same Dialog object is run twice, closed first by its window and then by the Escape key. Both
// ways must give the cancel code that message boxes use.
TEST_F(DesktopConsoleTest, TheCloseBoxAndEscapeAreCancel) {
  DesktopConsole console(testing::TestDesktopSettings());
  Dialog dialog(MeshParametersTemplate());
  std::atomic<int> first = -1, second = -1;
  EngineThread engine(console, [&] {
    first = console.RunDialog(dialog, DialogShowing::kFirst);
    second = console.RunDialog(dialog, DialogShowing::kAgain);
  });
  DialogWindow* window = WaitForModal<DialogWindow>();
  ASSERT_NE(window, nullptr);
  window->close();
  // The first window must be finished with before the next one is looked for, or the search could
  // return the window that is just closing.
  ASSERT_TRUE(testing::ServeUntil([&] { return first != -1; }));
  EXPECT_EQ(first, kBoxCancel);
  window = WaitForModal<DialogWindow>();
  ASSERT_NE(window, nullptr);
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(second, kBoxCancel);
}

// The mode list of "Initial Settings" enables "Create COMMAND.DAT" for the Interactive mode only,
// and the NDSP field and its arrows follow each other, through the dialog's own callback.
TEST_F(DesktopConsoleTest, InitialSettingsChangesGoThroughTheCallback) {
  namespace c = initial_settings;
  DesktopConsole console(testing::TestDesktopSettings());
  Dialog dialog(InitialSettingsTemplate());
  // The choices built for a limit of 1024 are four entries, as the count below checks; the text
  // set next is shown exactly as given, leading blanks included.
  dialog.SetEntries(c::kNdimList, NdimChoices(1024));
  dialog.SetText(c::kNdimList, "   256");
  dialog.SetText(c::kNdspField, "   101");
  // The arrows run from 1 to 150, so the values used below, 101, 42 and 43, all lie within the
  // range.
  dialog.SetRange(c::kNdspSpin, 1, 150);
  dialog.SetInteger(c::kNdspSpin, 101);
  dialog.SetInteger(c::kModeList, 1);
  dialog.SetLogical(c::kCreateCommandFile, true);
  for (int id : {c::kNdimList, c::kNdspField, c::kNdspSpin, c::kEnableRayTracing, c::kModeList,
                 c::kCreateCommandFile}) {
    dialog.SetCallback(id, OnInitialSettingsChange);
  }
  std::atomic<int> result = -1;
  EngineThread engine(console, [&] { result = console.RunDialog(dialog, DialogShowing::kFirst); });
  DialogWindow* window = WaitForModal<DialogWindow>();
  ASSERT_NE(window, nullptr);
  auto* modes = qobject_cast<QComboBox*>(window->ControlWidget(c::kModeList));
  auto* create = qobject_cast<QCheckBox*>(window->ControlWidget(c::kCreateCommandFile));
  auto* ndim = qobject_cast<QComboBox*>(window->ControlWidget(c::kNdimList));
  auto* ndsp = qobject_cast<QLineEdit*>(window->ControlWidget(c::kNdspField));
  // Checks the four casts at once: a control of another widget class would give a null pointer
  // here instead of failing later in the middle of the typing.
  ASSERT_TRUE(modes && create && ndim && ndsp);
  EXPECT_EQ(modes->currentText(), "Interactive");
  EXPECT_EQ(ndim->count(), 4);
  EXPECT_EQ(ndim->currentText(), "   256");
  EXPECT_TRUE(create->isEnabled());
  EXPECT_TRUE(create->isChecked());

  // Leaving the Interactive mode both disables the check box and clears its mark; going back must
  // restore the mark set before, not just enable the box.
  QTest::keyClick(modes, Qt::Key_Down);
  EXPECT_EQ(modes->currentText(), "Step through COMMAND.DAT");
  EXPECT_FALSE(create->isEnabled());
  EXPECT_FALSE(create->isChecked());
  QTest::keyClick(modes, Qt::Key_Up);
  EXPECT_TRUE(create->isEnabled());
  EXPECT_TRUE(create->isChecked());

  ndsp->selectAll();
  // The typed digits replace the selected "   101". The dialog is still open, so the arrows' value
  // of 42 shows that the callback ran on the edit and not at closing.
  QTest::keyClicks(ndsp, "42");
  EXPECT_EQ(dialog.GetInteger(c::kNdspSpin), 42);
  // Now the other direction: one step up from 42 must write 43 back into the text field.
  QTest::mouseClick(window->ControlWidget(c::kNdspSpin)->findChild<QToolButton*>("up"),
                    Qt::LeftButton);
  EXPECT_EQ(ndsp->text(), "43");
  ndim->lineEdit()->selectAll();
  // 300 is typed into the list's edit line as free text, and the Dialog must hold it as typed.
  QTest::keyClicks(ndim->lineEdit(), "300");
  EXPECT_EQ(dialog.GetText(c::kNdimList), "300");

  QTest::keyClick(ndsp, Qt::Key_Return);  // the default button
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(result, c::kOk);
  // The values stay in the Dialog after its window is gone, which is where the engine thread reads
  // them.
  EXPECT_EQ(dialog.GetInteger(c::kModeList), 1);
  EXPECT_EQ(dialog.GetText(c::kNdspField), "43");
}

// A disabled control refuses the user: the Dialog keeps its value and the widget shows it.
TEST_F(DesktopConsoleTest, DisabledControlsAreShownDisabled) {
  namespace c = mesh_parameters;
  DesktopConsole console(testing::TestDesktopSettings());
  Dialog dialog(MeshParametersTemplate());
  dialog.SetText(c::kNmax, "64");
  dialog.SetEnabled(c::kNmax, false);
  EngineThread engine(console, [&] { console.RunDialog(dialog, DialogShowing::kFirst); });
  DialogWindow* window = WaitForModal<DialogWindow>();
  ASSERT_NE(window, nullptr);
  auto* nmax = qobject_cast<QLineEdit*>(window->ControlWidget(c::kNmax));
  ASSERT_NE(nmax, nullptr);
  EXPECT_FALSE(nmax->isEnabled());
  EXPECT_EQ(nmax->text(), "64");
  // Escape is needed only to let RunDialog return; without it the engine thread would stay blocked
  // and Finish could not succeed.
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(engine.Finish());
}

// ---- Windows ----

TEST_F(DesktopConsoleTest, WindowsShowTheirTextTitlesAndPlaces) {
  DesktopConsole console(testing::TestDesktopSettings());
  EXPECT_EQ(console.Frame().width, 1024);
  EXPECT_EQ(console.Frame().height, 768);
  EngineThread engine(console, [&] {
    console.SetTitle(Window::kDialogue, "LUMAVERT 7.9 (Dialogue Window)");
    console.SetTitle(Window::kGuidance, "Guiding Information");
    // The arguments are column, row, height and width, all in character cells. With a cell of 8 by
    // 16 pixels the window would stand at (64, 32) and measure 107 * 8 = 856 by 41 * 16 = 656
    // pixels; mind that height comes before width.
    console.PlaceWindow(Window::kDialogue, 8, 2, 41, 107);
    console.SetAboutText("About this program");
    console.WriteRecord(Window::kDialogue, "     MAIN MENU");
    // Write leaves the line open for an answer, whereas WriteRecord ends it; the expected texts
    // below have a newline only after the records.
    console.Write(Window::kDialogue, "     Option: ");
    console.WriteRecord(Window::kGuidance, "     Some guidance");
    console.Focus(Window::kGuidance);
  });
  ASSERT_TRUE(engine.Finish());
  // The text is waited for rather than taken as shown once the engine thread ends; "Option: " is
  // the last piece written to this window.
  ASSERT_TRUE(testing::ServeUntil(
      [&] { return console.Windows().Dialogue().toPlainText().contains("Option: "); }));
  DesktopFrame& frame = console.Windows();
  EXPECT_EQ(frame.Dialogue().toPlainText(), "     MAIN MENU\n     Option: ");
  EXPECT_EQ(frame.Guidance().toPlainText(), "     Some guidance\n");
  EXPECT_EQ(frame.SubWindow(Window::kDialogue)->windowTitle(), "LUMAVERT 7.9 (Dialogue Window)");
  EXPECT_EQ(frame.SubWindow(Window::kGuidance)->windowTitle(), "Guiding Information");
  EXPECT_EQ(frame.AboutText(), "About this program");
  const QSize cell = frame.CellSize();
  EXPECT_EQ(frame.SubWindow(Window::kDialogue)->geometry(),
            QRect(8 * cell.width(), 2 * cell.height(), 107 * cell.width(), 41 * cell.height()));
  EXPECT_TRUE(frame.Guidance().isReadOnly());
}

// The typed answer follows the open prompt on its line and is sent on Enter; a line typed ahead
// waits for the next read; a key typed into the graphics window goes to the dialogue.
TEST_F(DesktopConsoleTest, TypedLinesAnswerPromptsInOrder) {
  DesktopConsole console(testing::TestDesktopSettings());
  // Plain strings suffice here because they are read only after Finish has seen the engine thread
  // end.
  std::string first, second, third;
  EngineThread engine(console, [&] {
    console.Write(Window::kDialogue, "Name: ");
    first = console.ReadKeyboard();
    second = console.ReadKeyboard();
    third = console.ReadKeyboard();
  });
  // Typing begins only when the first read is waiting, so the first line is sure to answer the
  // open prompt.
  ASSERT_TRUE(testing::WaitForPrompt(console));
  DialogueView& dialogue = console.Windows().Dialogue();
  QTest::keyClicks(&dialogue, "BEAMX");
  // Removes the X, so the line that is sent is BEAM; editing must act on the answer and leave the
  // prompt before it alone.
  QTest::keyClick(&dialogue, Qt::Key_Backspace);
  QTest::keyClick(&dialogue, Qt::Key_Return);
  QTest::keyClicks(&dialogue, "PLOT");
  // Key_Enter is the keypad's key and Key_Return the main one; either must send the line.
  QTest::keyClick(&dialogue, Qt::Key_Enter);
  QTest::keyClicks(&console.Windows().Graphics(), "QUIT");
  QTest::keyClick(&console.Windows().Graphics(), Qt::Key_Return);
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(first, "BEAM");
  EXPECT_EQ(second, "PLOT");
  EXPECT_EQ(third, "QUIT");
  // Each answer is echoed with its line end, including the one typed into the graphics window.
  // Only the first has a prompt before it.
  EXPECT_EQ(dialogue.toPlainText(), "Name: BEAM\nPLOT\nQUIT\n");
}

TEST_F(DesktopConsoleTest, TheGraphicsWindowShowsTheRasterAfterDrawing) {
  DesktopConsole console(testing::TestDesktopSettings());
  EngineThread engine(console, [&] {
    GraphicsCanvas& canvas = console.Graphics();
    // Palette entries keep red in the lowest byte, the reverse of Qt's order, so 0x0000FF must
    // come out as qRgb(255, 0, 0).
    canvas.SetPaletteEntry(5, 0x0000FF);  // red
    canvas.SetColorIndex(5);
    // The arguments are two opposite corners: x from 10 to 29 and y from 20 to 39. Pixel (15, 25)
    // lies inside and is red, while (40, 25) lies to the right and keeps the black background.
    canvas.FillRectangle(10, 20, 29, 39);
    console.Focus(Window::kGraphics);
  });
  ASSERT_TRUE(engine.Finish());
  // The window has no image until a raster has been handed to it, so the size and pixels are
  // looked at only after that.
  ASSERT_TRUE(testing::ServeUntil([&] { return !console.Windows().Graphics().Image().isNull(); }));
  const QImage& shown = console.Windows().Graphics().Image();
  EXPECT_EQ(shown.size(), QSize(1024, 768));
  EXPECT_EQ(shown.pixel(15, 25), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(40, 25), qRgb(0, 0, 0));
  // Focus must also have made the graphics window the active one among the frame's windows.
  EXPECT_EQ(console.Windows().SubWindow(Window::kGraphics),
            console.Windows().SubWindow(Window::kGraphics)->mdiArea()->activeSubWindow());
}

// The start logo: a readable picture is drawn into the dialogue window, which takes the whole
// frame until it is placed again; a missing or unreadable one is refused.
TEST_F(DesktopConsoleTest, APictureIsShownInTheDialogueWindow) {
  testing::TempDir dir;
  GraphicsCanvas picture(40, 30);
  // The corners are inclusive, so 0 to 39 and 0 to 29 save the whole 40 by 30 canvas.
  ASSERT_TRUE(picture.SaveBmp((dir / "LOGO.BMP").string(), 0, 0, 39, 29));
  // Begins with the two letters that mark a bitmap file, so it has to be refused for its contents
  // and not for its first bytes.
  dir.Write("BROKEN.BMP", "BM not a picture");
  DesktopConsole console(testing::TestDesktopSettings());
  // Starting at -1 tells a refusal, which gives 0, from a call that never ran.
  std::atomic<int> shown = -1, missing = -1, broken = -1;
  EngineThread engine(console, [&] {
    shown = console.ShowPicture(Window::kDialogue, (dir / "LOGO.BMP").string(), 20, 30);
    missing = console.ShowPicture(Window::kDialogue, (dir / "NONE.BMP").string(), 20, 30);
    broken = console.ShowPicture(Window::kDialogue, (dir / "BROKEN.BMP").string(), 20, 30);
  });
  ASSERT_TRUE(engine.Finish());
  EXPECT_EQ(shown.load(), 1);
  EXPECT_EQ(missing.load(), 0);
  EXPECT_EQ(broken.load(), 0);
  ASSERT_TRUE(testing::ServeUntil([&] { return console.Windows().Dialogue().ShowsPicture(); }));
  EXPECT_EQ(console.Windows().SubWindow(Window::kDialogue)->size(), console.Windows().AreaSize());
}

// Closing the frame ends a waiting prompt with EndOfInput; after it the console acts as at the
// end of input: boxes take their default, dialogs their default button, writes go nowhere.
TEST_F(DesktopConsoleTest, ClosingTheFrameEndsTheWaitingCallOnce) {
  DesktopConsole console(testing::TestDesktopSettings());
  std::atomic<bool> ended = false;
  std::atomic<int> box = -1, dialogId = -1;
  // Starts with a text so that the nullopt expected at the end can only come from TryReadKeyboard.
  std::optional<std::string> line = "unset";
  Dialog dialog(PolarizationElementTemplate());
  EngineThread engine(console, [&] {
    try {
      console.ReadKeyboard();
    } catch (const EndOfInput& error) {
      // The message is examined too, so that an end of input for another reason does not count as
      // the closing of the frame.
      ended = std::string(error.what()).find("closed") != std::string::npos;
    }
    console.WriteRecord(Window::kDialogue, "gone");
    // The default is button 1, which is No, so kBoxNo is expected although nobody answers the box.
    box = console.ShowBox({"Warning", "Sure?", BoxButtons::kYesNo, BoxIcon::kWarning, 1});
    dialogId = console.RunDialog(dialog, DialogShowing::kAgain);
    line = console.TryReadKeyboard();
  });
  // The frame may be closed only when ReadKeyboard is already waiting; otherwise the test would
  // not show that a blocked call is woken.
  ASSERT_TRUE(testing::WaitForPrompt(console));
  console.Windows().close();
  ASSERT_TRUE(engine.Finish());
  EXPECT_TRUE(ended);
  EXPECT_EQ(box, kBoxNo);
  EXPECT_EQ(dialogId, kBoxCancel);
  EXPECT_EQ(line, std::nullopt);
  EXPECT_FALSE(console.Windows().isVisible());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
