// "Select a Curve": the graph's curves, each row with its sample (line and marker) and its name;
// Properties, Remove (the selected curve, or all after asking), Add New, and Save of the selected
// curve as a text table.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "frontend/framework/ui/file_choice.h"
#include "frontend/viewers/core/graph.h"

namespace lumavert::fe {

class CSelectCurveDlg : public QDialog {
 public:
  CSelectCurveDlg(CGraph* graph, const CSignalMap* map, QString folder, QWidget* parent = nullptr);

  // Without a graph or a map the dialog closes at once as cancelled.
  int exec() override;

  void OnProperties();
  void OnRemove();
  void OnAddNew();
  void OnSave();
  void Fill();

  QListWidget* list() const { return list_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* saveButton() const { return save_; }

  // Runs the curve options dialog on a curve; true after OK. Tests answer it themselves.
  std::function<bool(CKurve&)> editCurve;
  // Asks a Yes/No question; true for Yes.
  std::function<bool(const QString&)> askYesNo;
  FileChooser chooseFile = ShowFileDialog;

 private:
  void UpdateButtons();
  CKurve* Selected() const;

  CGraph* graph_;
  const CSignalMap* map_;
  QString folder_;
  QListWidget* list_;
  QPushButton* properties_;
  QPushButton* remove_;
  QPushButton* addNew_;
  QPushButton* save_;
};

}  // namespace lumavert::fe
