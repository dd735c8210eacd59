// CParamGridCtrl: the parameter table of the parameter editor and of the $commands dialog - a
// QTableView over the rows of a ParamGridModel, which holds every rule (what a cell shows and
// accepts, what a commit changes, the Tab walk, the $-line moves). The widget draws the rows
// (colours through item roles), places the in-place editors the model asks for (a CNumEdit in
// the cell's mode, or a drop-down for choices), commits them when they lose the focus, on Tab and
// when the table scrolls or changes size, and drags $-lines with the right mouse button.
#pragma once

#include <QAbstractTableModel>
#include <QComboBox>
#include <QTableView>
#include <string>

#include "frontend/scene/core/param_grid_model.h"

class QEvent;
class QMouseEvent;

namespace lumavert::fe {

class CModel3D;
class CNumEdit;
class DollarCommandArray;

// The rows of a ParamGridModel as a Qt table model: texts, colours and alignment by role.
class ParamGridItemModel : public QAbstractTableModel {
 public:
  static const QColor kHighlight;           // lengths
  static const QColor kAlternateHighlight;  // lengths when the window colour is yellow itself

  ParamGridItemModel(ParamGridModel& grid, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Takes the rows of the grid again.
  void Reload();

  QColor faceColour;
  QColor windowColour;

 private:
  QVariant Background(const ParamGridRow& row, int column) const;

  ParamGridModel& grid_;
};

// The drop-down of a choice cell; a Tab typed into it goes to the grid.
class CTabComboBox : public QComboBox {
 public:
  explicit CTabComboBox(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

class CParamGridCtrl : public QTableView {
 public:
  explicit CParamGridCtrl(QWidget* parent = nullptr);
  ~CParamGridCtrl() override;

  ParamGridModel& Core() { return core_; }
  ParamGridItemModel& Items() { return *items_; }

  // Column widths from the width of the table: 35 %, three times 19 % and 5 %.
  void SetupColumns();
  // Fills the rows again from the model.
  void InitDlgData();
  void SetModel(CModel3D* model, double wavelengthMm, DollarCommandArray* dollarLines);
  void SetUnit(const std::string& unit);
  void SetDollarMode(bool on) { core_.SetDollarMode(on); }
  void SetHeading(const std::string& heading);
  // The owning dialog's unit list, shown only while the table holds a length.
  void SetUnitCombo(QWidget* combo) { unitCombo_ = combo; }

  // Acts on a cell as a double click does; `after` is the Ctrl key of "Insert!". 0 when no
  // editor opened, 1 for an editor on a $-line row, 2 on a model row.
  int BeginEdit(int row, int column, bool after = false);
  void EndEdit();
  void EndComboEdit();
  bool IsEditing() const { return editBox_ != nullptr || dropDown_ != nullptr; }
  CNumEdit* EditBox() const { return editBox_; }
  QComboBox* DropDown() const { return dropDown_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Sync();
  void OpenEditor(int row, int column, const ParamGridEditor& editor);
  QRect CellRect(int row, int column) const;
  void OnTab(bool backwards);
  void CommitBoth();
  void EndDrag();

  ParamGridModel core_;
  ParamGridItemModel* items_;
  QWidget* unitCombo_ = nullptr;
  CNumEdit* editBox_ = nullptr;
  CTabComboBox* dropDown_ = nullptr;
  int shownFill_ = -1;
  bool committing_ = false;
  bool dragging_ = false;
  int dragSource_ = -1;
};

}  // namespace lumavert::fe
