// CCombineDlg: asks the formula that combines bitmap plots and the name of the plot it goes to.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace lumavert::fe {

class CCombineDlg : public QDialog {
 public:
  explicit CCombineDlg(QWidget* parent = nullptr);

  // Puts the strings into the controls; the OK button takes them back.
  void showEvent(QShowEvent* event) override;
  void accept() override;

  QString formula;
  QString destination;
  QString help;

 private:
  QLineEdit* formulaEdit_;
  QLineEdit* destinationEdit_;
  QPlainTextEdit* helpEdit_;
};

}  // namespace lumavert::fe
