// CDollarCommandsDlg: the modal dialog "$commands". The object list shows every object of the
// active document with the labels it defines, then "QUIT" for the document's global $-lines; the
// parameter grid, in its $-line mode, edits the $-lines of the selected entry (and the values of
// a selected object); the line list shows the check of every $-line (DollarChecker): marked
// headers, the lines their labels refer to and "ERROR - ..." lines. The check runs when the
// dialog opens and on "Refresh" (the default button, which never closes the dialog); Enter in an
// open grid cell only commits the cell.
//
// The dialog changes the document's records as the check does (see dollar_checker.h: a "$#"
// record for every empty $-line array, the unit and wavelength of INCREMENT and JUMP records that
// refer to a length, own labels above 99 cut to two digits) and as the grid edits them; closing
// it keeps all of that, and the opener marks the document modified.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "frontend/document/core/dollar_checker.h"

namespace lumavert::fe {

class CLumavertGUIDoc;
class CParamGridCtrl;

class CDollarCommandsDlg : public QDialog {
 public:
  explicit CDollarCommandsDlg(CLumavertGUIDoc& document, QWidget* parent = nullptr);

  // The check over the document: both lists filled again, their selections kept by index.
  void Refresh();
  // "Refresh" and Enter: with a grid cell open only the cell is committed.
  void OnOK();
  void OnSelChangeObjects();
  void OnSelChangeLines();
  void OnSelChangeUnit(int position);

  QListWidget* ObjectList() const { return objects_; }
  QListWidget* LineList() const { return lines_; }
  CParamGridCtrl* Grid() const { return grid_; }
  QComboBox* UnitBox() const { return unitBox_; }
  QLabel* WavelengthText() const { return wavelengthText_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowWavelength(const std::string& unit);

  CLumavertGUIDoc& document_;
  DollarChecker checker_;
  QPushButton* refresh_;
  QPushButton* close_;
  QLabel* wavelengthText_;
  QComboBox* unitBox_;
  QListWidget* objects_;
  CParamGridCtrl* grid_;
  QListWidget* lines_;
};

// The workbench's "$-commands" command: runs the dialog on `document`, then updates every view of
// the document and marks it modified, whatever was done inside.
void RunDollarCommands(CLumavertGUIDoc& document, QWidget* parent);

}  // namespace lumavert::fe
