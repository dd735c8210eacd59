/*
 * Asks for a formula and a destination under a read-only help text. The caller sets the public
 * strings before the dialog is shown; showEvent() copies them into the controls, and accept()
 * copies the two editable ones back. Cancel goes through reject() and so leaves the strings as
 * they were.
 */
#include "frontend/viewers/ui/combine_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace lumavert::fe {

CCombineDlg::CCombineDlg(QWidget* parent)
    : QDialog(parent),
      formulaEdit_(new QLineEdit(this)),
      destinationEdit_(new QLineEdit(this)),
      helpEdit_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Combine two or more bitmaps"));
  helpEdit_->setReadOnly(true);
  // Four lines of text plus 12 pixels for the frame and margins; longer help scrolls.
  helpEdit_->setFixedHeight(helpEdit_->fontMetrics().lineSpacing() * 4 + 12);
  formulaEdit_->setMinimumWidth(formulaEdit_->fontMetrics().averageCharWidth() * 48);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Formula:"), formulaEdit_);
  fields->addRow(QStringLiteral("Destination bitmap:  "), destinationEdit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(helpEdit_);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

void CCombineDlg::showEvent(QShowEvent* event) {
  formulaEdit_->setText(formula);
  destinationEdit_->setText(destination);
  helpEdit_->setPlainText(help);
  QDialog::showEvent(event);
}

void CCombineDlg::accept() {
  // Taken before QDialog::accept(), which ends exec() and emits accepted(), so whoever reacts to
  // that reads the new strings.
  formula = formulaEdit_->text();
  destination = destinationEdit_->text();
  QDialog::accept();
}

}  // namespace lumavert::fe
