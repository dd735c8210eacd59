// "View Signal Data": the data sets of the signal map with their number and origin, the values of
// the shown data set with its TAG1 and TAG2 values, a preview graph, and the commands that compute
// a data set from a formula, rename (by editing the name), remove and import data sets. Works on
// the view's map directly.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "frontend/framework/ui/file_choice.h"
#include "frontend/viewers/core/graph.h"

namespace lumavert::fe {

// The frame that the preview graph is painted into.
class GraphFrame : public QFrame {
 public:
  GraphFrame(CGraph& graph, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CGraph& graph_;
};

class CSignalDataDlg : public QDialog {
 public:
  explicit CSignalDataDlg(CSignalMap& map, QWidget* parent = nullptr);

  void FillSignalList();
  // Shows the data set `name` in the values list and the preview; empty: shows nothing.
  void ShowDataSet(const std::string& name);
  void OnParseExpression();
  void OnRemoveSignal();
  void OnImport();

  QTableWidget* signalList() const { return signals_; }
  QTableWidget* valueList() const { return values_; }
  QLineEdit* formulaField() const { return formula_; }
  QPlainTextEdit* statusField() const { return status_; }
  QLabel* originLabel() const { return origin_; }
  const std::string& shownName() const { return shown_; }

  FileChooser chooseFile = ShowFileDialog;

 private:
  void OnNameEdited(QTableWidgetItem* item);

  CSignalMap& map_;
  CGraph preview_;
  std::string shown_;
  bool filling_ = false;
  QTableWidget* signals_;
  QTableWidget* values_;
  QLabel* shownLabel_;
  QLabel* origin_;
  QLineEdit* formula_;
  QPlainTextEdit* status_;
  GraphFrame* frame_;
};

}  // namespace lumavert::fe
