/*
 * Drives three dialogs through their widgets and checks both what they show and what they leave in
 * the document or in the caller's state. The fixture builds a fresh document for each test, and
 * the tests rely on the order, labels and $-lines of its three objects. A test shows a dialog,
 * lets pending events run so that the layout is settled, then selects rows, types or clicks. One
 * test enters through RunDollarCommands and closes the dialog from a timer.
 */
#include "frontend/document/ui/dollar_commands_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "frontend/base/core/settings_store.h"
#include "frontend/base/ui/num_edit.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/ui/choose_object_dlg.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/ui/param_grid_ctrl.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EnsureApplication;

// Answers the document's questions with true and shows nothing, so that no test waits for a user;
// AskWavelength leaves its model unchanged.
class QuietHooks : public DocumentHooks {
 public:
  bool AskWavelength(WavelengthModel&, const std::string&) override { return true; }
  bool AskYesNo(const std::string&) override { return true; }
  void CopyToClipboard(const std::string&) override {}
  void SetStatusText(const std::string&, int) override {}
};

struct Application {
  Application() { EnsureApplication(); }
};

// A document of the three fixture objects with labelled lines: the beam's waist line 20, the
// lens's focal length 12 and its aperture 21; the plot's $-line asks for an item the aperture
// line does not have.
class DollarDialogTest : public ::testing::Test {
 protected:
  DollarDialogTest() : settings(store, {dir.path().string(), dir.path().string()}) {
    settings.ReadAll();
    // Set after ReadAll, so that this directory has the last word over what the store delivered.
    settings.modelDirectory = std::string(LUMAVERT_FIXTURES_DIR) + "/models/document";
    document = std::make_unique<CLumavertGUIDoc>(settings, hooks);
    // The build order fixes the indices the tests use: 0 is the beam, 1 the lens, 2 the plot.
    for (const char* model : {"Beam", "Lens", "Plot"}) document->BuildObjectFromModel(model, 0);
    document->SetWavelength(0.00063);
    Model(0).FindGroup("MAIN")->FindLine("W")->label = 20;
    Model(1).FindGroup("MAIN")->FindLine("FL")->label = 12;
    Model(1).FindGroup("MAIN")->FindLine("NA")->label = 21;
    // The order of the two calls matters: the $-line for label 21, which fails the check, takes
    // the first rows of the dialog's list, and the one for label 20 becomes row 1 of the grid.
    Model(2).DollarLines().AddFromText("$INCREMENT#21,ITEM2...BY: 0.1");
    Model(2).DollarLines().AddFromText("$INCREMENT#20,ITEM1...BY: 20");
  }

  CModel3D& Model(int index) { return document->GetObjects().GetAt(index)->GetModel(); }

  int LineCount(const CDollarCommandsDlg& dialog) const { return dialog.LineList()->count(); }

  // Members are constructed from top to bottom and destroyed in reverse. So the application stays
  // first, the directory and the store stand above the settings made from them, and the document
  // comes last, to be destroyed before the settings and hooks it was given.
  Application application;
  lumavert::testing::TempDir dir;
  MemorySettingsStore store;
  AppSettings settings;
  QuietHooks hooks;
  std::unique_ptr<CLumavertGUIDoc> document;
};

TEST_F(DollarDialogTest, ListsObjectsLabelsAndTheCheckWithAnErrorLine) {
  CDollarCommandsDlg dialog(*document);
  dialog.show();
  QApplication::processEvents();
  ASSERT_EQ(dialog.ObjectList()->count(), 4);
  EXPECT_EQ(dialog.ObjectList()->item(1)->text(), QStringLiteral("Lens_1 #12,21"));
  EXPECT_EQ(dialog.ObjectList()->item(3)->text(), QStringLiteral("QUIT "));
  std::vector<std::string> texts;
  for (int i = 0; i < dialog.LineList()->count(); ++i) {
    texts.push_back(dialog.LineList()->item(i)->text().toStdString());
  }
  // Header, aperture line and error for the failing $-line, then two rows for the one on label 20.
  // The assertion protects the indexing below.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_TRUE(texts[0].starts_with("Plot_1 $INCREMENT21,ITEM2...BY:0.1")) << texts[0];
  EXPECT_TRUE(texts[1].starts_with("Lens_1 ") && texts[1].find("Aperture:") != std::string::npos)
      << texts[1];
  EXPECT_EQ(texts[2], "ERROR - item out of range: 2");
  EXPECT_EQ(dialog.LineList()->item(0)->background().color(), QColor(0, 255, 255));
  EXPECT_EQ(dialog.LineList()->item(2)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(dialog.LineList()->item(1)->foreground().color(), QColor(0, 0, 0));

  // The plot selected: its $-lines first in the grid, the increment of the waist in mm.
  dialog.ObjectList()->setCurrentRow(2);
  EXPECT_EQ(dialog.Grid()->Core().heading, "Plot_1");
  EXPECT_EQ(dialog.Grid()->Core().GetDollarLineCount(), 2);
  // Row 1 is the $-line with BY: 20, counted in wavelengths: 20 * 0.00063 mm = 0.0126 mm.
  EXPECT_EQ(dialog.Grid()->Core().Rows()[1].cells[1], " 0.0126 mm");
  EXPECT_EQ(dialog.WavelengthText()->text(), QStringLiteral("Free space wavelength: 0.00063 mm"));
  // The unit box does two things: it rewrites the wavelength, 0.00063 mm being 0.63 um, and stores
  // the unit in the selected object's model.
  dialog.UnitBox()->setCurrentIndex(1);
  EXPECT_EQ(dialog.WavelengthText()->text(), QStringLiteral("Free space wavelength: 0.63 um"));
  EXPECT_EQ(Model(2).unit, "um");
  // The layout: object list on 30 % of the width, the grid above the line list.
  EXPECT_EQ(dialog.ObjectList()->width(), dialog.width() * 30 / 100);
  EXPECT_EQ(dialog.Grid()->y(), 40);
  EXPECT_EQ(dialog.LineList()->y(), dialog.Grid()->y() + dialog.Grid()->height());
  testing::SaveScreenshot(dialog, "dollar_commands");
}

TEST_F(DollarDialogTest, EnterInAGridCellCommitsItWithoutRefreshing) {
  CDollarCommandsDlg dialog(*document);
  dialog.show();
  QApplication::processEvents();
  dialog.ObjectList()->setCurrentRow(1);  // the lens, whose only $-line is the empty one
  const int before = LineCount(dialog);
  ASSERT_EQ(dialog.Grid()->BeginEdit(0, 0), 1);
  CNumEdit* box = dialog.Grid()->EditBox();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "$MULTIPLY#12,ITEM1....BY: 2");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(dialog.Grid()->IsEditing());
  EXPECT_EQ(Model(1).DollarLines().GetAt(0)->type, kDollarMultiply);
  // The new $-line is in the model, but the list still shows the earlier check: this Return ended
  // the cell's edit and no more.
  EXPECT_EQ(LineCount(dialog), before);
  EXPECT_TRUE(dialog.isVisible());
  // Sent to the grid with no edit open, Return refreshes the list; label 12 exists, so the new
  // $-line adds two rows and no error.
  QTest::keyClick(dialog.Grid(), Qt::Key_Return);
  EXPECT_EQ(LineCount(dialog), before + 2);  // its header and the focal length line
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DollarDialogTest, AClickOnALineSelectsItsObject) {
  CDollarCommandsDlg dialog(*document);
  dialog.show();
  QApplication::processEvents();
  dialog.ObjectList()->setCurrentRow(0);
  dialog.LineList()->setCurrentRow(0);  // the plot's header
  EXPECT_EQ(dialog.ObjectList()->currentRow(), 2);
  EXPECT_EQ(dialog.Grid()->Core().GetModel(), &Model(2));
  dialog.LineList()->setCurrentRow(1);  // a description of the lens
  EXPECT_EQ(dialog.ObjectList()->currentRow(), 1);
  dialog.LineList()->setCurrentRow(2);  // an error line: the selection stays
  EXPECT_EQ(dialog.ObjectList()->currentRow(), 1);
  EXPECT_EQ(dialog.Grid()->Core().GetModel(), &Model(1));
}

TEST_F(DollarDialogTest, ClosingUpdatesAndMarksTheDocument) {
  document->SetModifiedFlag(false);
  // Queued before the call, because the timer needs the event loop that runs while
  // RunDollarCommands waits for the dialog to close. The test holds no pointer to that dialog, so
  // the lambda looks for it among the visible top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<CDollarCommandsDlg*>(widget); dialog && dialog->isVisible()) {
        dialog->reject();
      }
    }
  });
  RunDollarCommands(*document, nullptr);
  EXPECT_TRUE(document->IsModified());
  // The check's record change stays: the beam's empty $-lines gained a "$#" record.
  EXPECT_EQ(Model(0).DollarLines().GetSize(), 1);
}

TEST_F(DollarDialogTest, ChooseObjectMovesThenCloseReportsTheNewOrder) {
  ChooseObjectState state;
  state.title = "ChooseObject to edit";
  CChooseObjectDlg dialog(document->GetObjects(), state);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ChooseObject to edit"));
  ASSERT_EQ(dialog.List()->rowCount(), 3);
  EXPECT_EQ(dialog.List()->item(2, 2)->text(), QStringLiteral("2"));
  dialog.List()->selectRow(0);
  // Moves the selected row down by one and the selection with it: Beam_1 goes from row 0 to row 1,
  // which leaves Lens_1 first.
  dialog.OnShift(1);
  EXPECT_EQ(dialog.List()->item(1, 0)->text(), QStringLiteral("Beam_1"));
  EXPECT_TRUE(dialog.List()->item(1, 0)->isSelected());
  dialog.reject();
  EXPECT_TRUE(state.orderChanged);
  EXPECT_EQ(state.chosenName, "");
  EXPECT_EQ(document->GetObjects().GetAt(0)->objectName, "Lens_1");
  testing::SaveScreenshot(dialog, "choose_object");
}

// OK while no row is selected, the first one only having the focus, as the dialog opens: it
// says so and stays open with nothing chosen; OK on a selected row chooses it and closes.
TEST_F(DollarDialogTest, ChooseObjectOkWithoutASelectedRowSaysSoAndStaysOpen) {
  testing::BoxCapture boxes;
  ChooseObjectState state;
  state.title = "ChooseObject to edit";
  CChooseObjectDlg dialog(document->GetObjects(), state);
  dialog.show();
  QApplication::processEvents();
  QTableWidget& list = *dialog.List();
  list.setFocus();
  // NoUpdate moves the current index without selecting its row, which is the state under test;
  // selectRow would select it too.
  list.selectionModel()->setCurrentIndex(list.model()->index(0, 0), QItemSelectionModel::NoUpdate);
  ASSERT_TRUE(list.selectedRanges().isEmpty());
  QPushButton* ok = nullptr;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("OK")) ok = button;
  }
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_EQ(
      boxes.texts,
      std::vector<std::string>{
          "No object is selected. Click the object in the list, then OK (Close chooses none)."});
  EXPECT_TRUE(dialog.isVisible());
  // 0 is also the value of QDialog::Rejected, so it is the visibility check above that shows the
  // dialog is still open.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(state.chosenName, "");
  list.selectRow(1);
  ok->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(state.chosenName, document->GetObjects().GetAt(1)->objectName);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(DollarDialogTest, TheModelDescriptionIsEditedInPlace) {
  // A reference into the document's library, not a copy, so the dialog's edit can be read back
  // from models[1] below.
  std::vector<CModel3D>& models = document->GetLibrary().Models();
  CChooseModelDlg dialog(models);
  dialog.show();
  QApplication::processEvents();
  ASSERT_EQ(dialog.List()->rowCount(), 3);
  EXPECT_EQ(dialog.List()->item(0, 2)->text(), QStringLiteral("1"));
  // A click in the name column opens nothing; one in a description opens its edit.
  const QRect name = dialog.List()->visualItemRect(dialog.List()->item(1, 0));
  // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport and not to
  // the table.
  QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
  EXPECT_EQ(dialog.DescriptionEdit(), nullptr);
  const QRect cell = dialog.List()->visualItemRect(dialog.List()->item(1, 1));
  QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QLineEdit* edit = dialog.DescriptionEdit();
  ASSERT_NE(edit, nullptr);
  testing::SaveScreenshot(dialog, "choose_model");
  edit->selectAll();
  QTest::keyClicks(edit, "Focusing lens of the bench");
  // Return in the edit writes the text to the model and the cell and ends the edit, but leaves the
  // dialog open; the edit pointer is not to be used after this.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.DescriptionEdit(), nullptr);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(models[1].GetDescription(), "Focusing lens of the bench");
  EXPECT_EQ(dialog.List()->item(1, 1)->text(), QStringLiteral("Focusing lens of the bench"));
  QTest::keyClick(dialog.List(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.GetChosenName(), models[1].GetName());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
