// The choose-object dialog ("Choose Object") and the choose-model dialog ("Choose Model"): two
// small modal lists. The object dialog lists the objects of an object list with their models,
// numbered from 0, and moves the selected object down or up ("Shift down !", "Shift up !"),
// changing the order of the caller's objects at once; the model dialog lists the models of a
// library with their descriptions, numbered from 1, and edits a description in place when its
// cell is clicked (Enter ends that edit without closing the dialog). The rules live in
// ChooseObjectState and ChooseModelRows.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <string>
#include <vector>

#include "frontend/document/core/choose_object.h"

namespace lumavert::fe {

class CModel3D;
class CObjectList;

class CChooseObjectDlg : public QDialog {
 public:
  // `state` carries the title and fixed count in, and the chosen object, its name and the order
  // changed flag out; the dialog reorders `objects` in place.
  CChooseObjectDlg(CObjectList& objects, ChooseObjectState& state, QWidget* parent = nullptr);

  QTableWidget* List() const { return list_; }
  void OnShift(int direction);
  void OnOK();

 private:
  void Fill();
  int SelectedRow() const;

  CObjectList& objects_;
  ChooseObjectState& state_;
  QTableWidget* list_;
};

class CChooseModelDlg : public QDialog {
 public:
  // The descriptions are edited in `models` directly.
  explicit CChooseModelDlg(std::vector<CModel3D>& models, QWidget* parent = nullptr);

  // The name of the model picked with OK; empty when no row was selected.
  const std::string& GetChosenName() const { return chosenName_; }
  QTableWidget* List() const { return list_; }
  QLineEdit* DescriptionEdit() const { return edit_; }
  // A click at `point` of the list's viewport: a description cell opens its edit.
  void OnListClick(const QPoint& point);
  void EndDescriptionEdit();
  void OnOK();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<CModel3D>& models_;
  std::string chosenName_;
  QTableWidget* list_;
  QLineEdit* edit_ = nullptr;
  int editRow_ = -1;
};

// The column widths of both lists: 30 %, 60 % and 10 % of the width.
void SetChooseColumnWidths(QTableWidget& list);
// Fills a list with rows of three texts: the first left-aligned, the others centred.
void FillChooseRows(QTableWidget& list, const std::vector<std::array<std::string, 3>>& rows);

}  // namespace lumavert::fe
