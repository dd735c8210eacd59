/*
 * Drives the parameter grid with real Qt events in two settings: inside the edit dialog, over the
 * parameters of a lens model, and alone in dollar mode, over a list of dollar lines. The tests act
 * through cell editors, keys and mouse clicks, then read the result back from the model or the
 * line array behind the grid, so they check the data as well as the display. Both fixtures show
 * their widget and process events before a test body starts. One further test goes through the
 * application's hook instead of a fixture, to see what a cancelled dialog returns.
 */
#include "frontend/scene/ui/param_grid_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <string>

#include "frontend/base/ui/num_edit.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/ui/edit_parameters_dlg.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "tests/support/model_test_support.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EnsureApplication;

// In millimetres: the dialog shows it as 0.00063 mm, and as 0.63 um (0.00063 x 1000) once the unit
// is changed.
constexpr double kWavelength = 0.00063;

// The shipped model of a lens, as the workbench would hand it over.
CModel3D ShippedModel(const std::string& name) {
  // The library is local, so the model found in it is copied before the return. A missing name
  // records a failure but still yields a default model, so the caller runs on.
  CModelLibrary library;
  library.Load(std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/");
  const CModel3D* model = library.FindModel(name);
  EXPECT_NE(model, nullptr) << name;
  CModel3D copy = model != nullptr ? *model : CModel3D();
  copy.wavelength = kWavelength;
  return copy;
}

// Gives the first row with this key, or -1 when no row has it.
int RowOf(const ParamGridModel& grid, const std::string& lineKey) {
  for (int i = 0; i < grid.GetRowCount(); ++i) {
    if (grid.Rows()[static_cast<size_t>(i)].lineKey == lineKey) return i;
  }
  return -1;
}

// Widgets made as members need the application before them.
struct Application {
  Application() { EnsureApplication(); }
};

class EditDialogTest : public ::testing::Test {
 protected:
  // The dialog works on the caller's model through the pointer, which is why tests can read edits
  // back from their own variable.
  void OpenOn(CModel3D& model) {
    dialog.Open(&model, "Lens_1", kWavelength);
    dialog.show();
    QApplication::processEvents();
  }

  // Must stay above the dialog: members are constructed in order of declaration, and a QWidget
  // can't be built before the QApplication.
  Application application;
  CEditParametersDlg dialog;
};

TEST_F(EditDialogTest, RowsColoursAndUnitOfAShippedLens) {
  CModel3D model = ShippedModel("PerfectLens");
  OpenOn(model);
  CParamGridCtrl& grid = *dialog.Grid();
  const int focal = RowOf(grid.Core(), "NAFL");
  ASSERT_GE(focal, 0);
  const QModelIndex value = grid.Items().index(focal, 2);
  EXPECT_TRUE(grid.Items().data(value, Qt::DisplayRole).toString().endsWith(" [mm]"));
  EXPECT_EQ(grid.Items().data(value, Qt::BackgroundRole).value<QBrush>().color(),
            QColor(255, 255, 0));
  EXPECT_EQ(grid.Items().data(grid.Items().index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
            grid.Items().faceColour);
  EXPECT_TRUE(dialog.UnitList()->isVisible());
  EXPECT_EQ(dialog.WavelengthText()->text(), QStringLiteral("Free space wavelength: 0.00063 mm"));
  EXPECT_TRUE(dialog.windowTitle().startsWith(" Edit LUMAVERT parameters for Lens_1 (LENS,PFOC)"));

  // The index taken before the change of unit is read again below, so the cell has to keep its row
  // and column while its text goes from mm to um.
  dialog.UnitList()->setCurrentIndex(1);
  EXPECT_EQ(dialog.WavelengthText()->text(), QStringLiteral("Free space wavelength: 0.63 um"));
  EXPECT_TRUE(grid.Items().data(value, Qt::DisplayRole).toString().endsWith(" [um]"));
  EXPECT_EQ(model.unit, "um");

  // One length cell open, for the look of the dialog.
  ASSERT_EQ(grid.BeginEdit(focal, 2), 2);
  ASSERT_NE(grid.EditBox(), nullptr);
  QApplication::processEvents();
  testing::SaveScreenshot(dialog, "edit_parameters_lens");
}

TEST_F(EditDialogTest, EnterCommitsAnOpenCellThenClosesTheDialog) {
  CModel3D model = ShippedModel("PerfectLens");
  OpenOn(model);
  CParamGridCtrl& grid = *dialog.Grid();
  const int focal = RowOf(grid.Core(), "NAFL");
  ASSERT_EQ(grid.BeginEdit(focal, 2), 2);
  CNumEdit* box = grid.EditBox();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  // With the old text selected, the typed digits replace it; otherwise they would be added to it.
  box->selectAll();
  QTest::keyClicks(box, "250");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(model.GetParameterString("FL"), "250");
  // The first Enter went to the open cell and left the dialog up. This one goes to the grid with
  // no cell open, and accepts the dialog.
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EditDialogTest, TabMovesTheEditorToTheNextCell) {
  CModel3D model = ShippedModel("PerfectLens");
  OpenOn(model);
  CParamGridCtrl& grid = *dialog.Grid();
  const int focal = RowOf(grid.Core(), "NAFL");
  ASSERT_EQ(grid.BeginEdit(focal, 2), 2);
  QTest::keyClick(grid.EditBox(), Qt::Key_Tab);
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_NE(grid.Core().GetEditedCell().row, focal);
  // The editor has to land in a later row, not merely in another column of the same one.
  EXPECT_GT(grid.Core().GetEditedCell().row, focal);
  // The Tab stays in the grid: the dialog moved no focus.
  EXPECT_TRUE(grid.EditBox() != nullptr ? grid.EditBox()->hasFocus() : grid.DropDown()->hasFocus());
}

TEST_F(EditDialogTest, TheRemarksEditFillsTheModelsRemarksOnOk) {
  CModel3D model = ShippedModel("PerfectLens");
  OpenOn(model);
  // The leading line break counts as an empty first line, so the text gives three remarks: "",
  // "Remarks:" and, at index 2, the focus line.
  dialog.Remarks()->setPlainText(QStringLiteral("\nRemarks:\nfocus at 100 mm"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(model.Remarks().GetSize(), 3);
  EXPECT_EQ(model.Remarks().GetAt(2), "focus at 100 mm");
}

TEST(EditParametersHook, CancelAfterTypingIsNotAccepted) {
  EnsureApplication();
  CModel3D model = ShippedModel("PerfectLens");
  const std::string before = model.GetParameterString("FL");
  QtDocumentHooks hooks;
  bool typed = false;
  // Queued before the hook is called, because that call returns only after the dialog is closed;
  // the timer fires from the event loop running meanwhile.
  QTimer::singleShot(0, [&typed] {
    CEditParametersDlg* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<CEditParametersDlg*>(widget); dialog && dialog->isVisible()) {
        shown = dialog;
      }
    }
    if (shown == nullptr) return;
    CParamGridCtrl& grid = *shown->Grid();
    if (grid.BeginEdit(RowOf(grid.Core(), "NAFL"), 2) == 2) {
      grid.EditBox()->setText(QStringLiteral("7"));
      // Ending the edit commits the 7 to the model before the dialog is rejected.
      grid.EndEdit();
      typed = true;
    }
    // Outside the condition, so the dialog closes even if the cell did not open; the test then
    // fails on typed instead of waiting in the dialog.
    shown->reject();
  });
  const EditParametersResult result = hooks.EditParameters(model, "Lens_1", "", kWavelength);
  ASSERT_TRUE(typed);
  EXPECT_FALSE(result.accepted);
  EXPECT_FALSE(result.rebuild);
  // The working copy took the value; the document keeps its own model when not accepted.
  EXPECT_NE(model.GetParameterString("FL"), before);
}

class DollarGridWidgetTest : public ::testing::Test {
 protected:
  DollarGridWidgetTest() {
    for (const char* text : {"$INCREMENT#12,ITEM1...BY: 1", "$MULTIPLY#13,ITEM2....BY: 2",
                             "$TAGS#14,ITEM1_#15,ITEM2:"}) {
      lines.AddFromText(text);
    }
    grid.SetDollarMode(true);
    grid.resize(600, 300);
    // No model here: the rows come from the line array, which the grid changes through this
    // pointer.
    grid.SetModel(nullptr, kWavelength, &lines);
    grid.show();
    QApplication::processEvents();
  }

  // The rectangle is in viewport coordinates, so the mouse events are sent to the viewport, not to
  // the grid.
  QPoint CellCentre(int row, int column) {
    return grid.visualRect(grid.Items().index(row, column)).center();
  }

  Application application;
  DollarCommandArray lines;
  CParamGridCtrl grid;
};

TEST_F(DollarGridWidgetTest, InsertAndRemoveCellsAreRedAndActOnDoubleClick) {
  EXPECT_EQ(grid.Items().data(grid.Items().index(0, 2), Qt::ForegroundRole).value<QBrush>().color(),
            QColor(255, 0, 0));
  EXPECT_EQ(grid.Items().data(grid.Items().index(2, 3), Qt::DisplayRole).toString(),
            QStringLiteral(" "));
  // The new empty line goes in below the clicked row, at index 1, making four. The double click on
  // column 3 of that row then removes it, and the multiply line moves back up to index 1.
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(0, 2));
  ASSERT_EQ(lines.GetSize(), 4);
  EXPECT_EQ(lines.GetAt(1)->type, kDollarNone);
  EXPECT_EQ(grid.Items().rowCount(), 4);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 3));
  EXPECT_EQ(lines.GetSize(), 3);
  EXPECT_EQ(lines.GetAt(1)->type, kDollarMultiply);
}

TEST_F(DollarGridWidgetTest, RightButtonDragMovesTheFirstLineOntoTheThird) {
  QTest::mousePress(grid.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(0, 0));
  QTest::mouseMove(grid.viewport(), CellCentre(1, 0));
  // The dragged line lands before the row it is dropped on: increment, multiply, tags becomes
  // multiply, increment, tags.
  QTest::mouseRelease(grid.viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(2, 0));
  EXPECT_EQ(lines.GetAt(0)->type, kDollarMultiply);
  EXPECT_EQ(lines.GetAt(1)->type, kDollarIncrement);
  EXPECT_EQ(lines.GetAt(2)->type, kDollarTags);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
