/*
 * Connects the widgets of a parameter dialog to rules_, which does the work on the grid's core
 * data. Open binds a model and fills the title, remarks, unit and grid from it. A change of unit
 * goes through rules_ and then refills the grid, and OK hands the remarks and the core to rules_
 * before the dialog closes. Both of these actions first end a cell edit that is still open.
 */
#include "frontend/scene/ui/edit_parameters_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "frontend/scene/ui/param_grid_ctrl.h"

namespace lumavert::fe {

CEditParametersDlg::CEditParametersDlg(QWidget* parent)
    : QDialog(parent),
      remarks_(new QPlainTextEdit(this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)),
      helperButton_(new QPushButton(QStringLiteral("Helper"), this)),
      wavelengthText_(new QLabel(this)),
      unitList_(new QComboBox(this)),
      okButton_(new QPushButton(QStringLiteral("OK"), this)),
      grid_(new CParamGridCtrl(this)) {
  setWindowTitle(QStringLiteral("Edit LUMAVERT parameters"));
  setSizeGripEnabled(true);

  auto* remarksBox = new QGroupBox(QStringLiteral("Remarks"), this);
  auto* remarksLayout = new QVBoxLayout(remarksBox);
  remarksLayout->setContentsMargins(4, 4, 4, 4);
  remarks_->setLineWrapMode(QPlainTextEdit::NoWrap);
  remarks_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  remarks_->setFixedHeight(remarks_->fontMetrics().lineSpacing() * 4 + 10);
  remarksLayout->addWidget(remarks_);

  wavelengthText_->setAlignment(Qt::AlignCenter);
  wavelengthText_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  for (const std::string& unit : EditParametersModel::Units()) {
    unitList_->addItem(QString::fromStdString(unit));
  }
  helperButton_->hide();
  helperButton_->setEnabled(false);
  // Without this, Cancel would become the default button on getting the focus, and Enter would
  // press it.
  cancelButton_->setAutoDefault(false);
  okButton_->setDefault(true);

  auto* bar = new QHBoxLayout;
  bar->addWidget(cancelButton_);
  bar->addWidget(helperButton_);
  bar->addWidget(wavelengthText_, 1);
  bar->addWidget(unitList_);
  bar->addWidget(okButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->addWidget(remarksBox);
  layout->addLayout(bar);
  layout->addWidget(grid_, 1);
  resize(640, 460);

  grid_->SetUnitCombo(unitList_);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(okButton_, &QPushButton::clicked, this, [this] { OnOK(); });
  // Connected after the list is filled, since adding the first item already changes the current
  // index.
  connect(unitList_, &QComboBox::currentIndexChanged, this,
          [this](int position) { OnUnitChanged(position); });
}

void CEditParametersDlg::Open(CModel3D* model, const std::string& objectName, double wavelengthMm) {
  // setCurrentIndex emits the same signal as a choice by the user; the flag keeps OnUnitChanged
  // from acting on it.
  opening_ = true;
  rules_.Open(model, objectName, wavelengthMm, grid_->Core());
  grid_->InitDlgData();
  unitList_->setCurrentIndex(rules_.unitPosition);
  opening_ = false;
  ShowWavelength();
  setWindowTitle(QString::fromStdString(rules_.Title()));
  remarks_->setPlainText(QString::fromStdString(rules_.RemarksText()));
  grid_->setFocus(Qt::OtherFocusReason);
}

void CEditParametersDlg::ShowWavelength() {
  wavelengthText_->setText(QString::fromStdString(rules_.WavelengthText()));
}

void CEditParametersDlg::OnUnitChanged(int position) {
  if (opening_) return;
  grid_->EndEdit();
  grid_->EndComboEdit();
  if (!rules_.SelectUnit(position, grid_->Core())) return;
  grid_->InitDlgData();
  ShowWavelength();
}

void CEditParametersDlg::OnOK() {
  // OK pressed during a cell edit only ends the edit; it takes another press to accept the dialog.
  if (grid_->IsEditing()) {
    grid_->EndEdit();
    grid_->EndComboEdit();
    return;
  }
  rules_.Accept(remarks_->toPlainText().toStdString(), grid_->Core());
  accept();
}

// Returning true without moving the focus tells Qt that the key was dealt with, so Tab and
// Shift+Tab leave the focus where it is.
bool CEditParametersDlg::focusNextPrevChild(bool /*next*/) { return true; }

}  // namespace lumavert::fe
