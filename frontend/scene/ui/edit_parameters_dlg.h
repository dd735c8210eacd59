// CEditParametersDlg: the modal dialog in which the user edits one object's command-file block -
// its remarks, the unit in which lengths are shown and every value through the parameter grid.
// The caller hands it a working copy of the object's model and takes the copy over only when the
// dialog ends with OK; the rules (unit list, wavelength text, title, remarks) live in
// EditParametersModel.
//
// Keys: Enter while a grid cell is open commits the cell and keeps the dialog open; Tab keys that
// reach the dialog itself are swallowed, so they never move the focus out of the grid.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "frontend/scene/core/edit_parameters_model.h"

namespace lumavert::fe {

class CModel3D;
class CParamGridCtrl;

class CEditParametersDlg : public QDialog {
 public:
  explicit CEditParametersDlg(QWidget* parent = nullptr);

  // The working copy, the object's name and the free-space wavelength in millimetres; the dialog
  // shows them at once.
  void Open(CModel3D* model, const std::string& objectName, double wavelengthMm);
  // Copied from the grid when the dialog ends with OK.
  int GetRebuildFlag() const { return rules_.rebuildFlag; }

  CParamGridCtrl* Grid() const { return grid_; }
  QComboBox* UnitList() const { return unitList_; }
  QLabel* WavelengthText() const { return wavelengthText_; }
  QPlainTextEdit* Remarks() const { return remarks_; }

  // OK: with a grid cell open it only commits the cell.
  void OnOK();

 protected:
  // Tab keys that reach the dialog move no focus.
  bool focusNextPrevChild(bool next) override;

 private:
  void OnUnitChanged(int position);
  void ShowWavelength();

  EditParametersModel rules_;
  QPlainTextEdit* remarks_;
  QPushButton* cancelButton_;
  QPushButton* helperButton_;
  QLabel* wavelengthText_;
  QComboBox* unitList_;
  QPushButton* okButton_;
  CParamGridCtrl* grid_;
  bool opening_ = false;
};

}  // namespace lumavert::fe
