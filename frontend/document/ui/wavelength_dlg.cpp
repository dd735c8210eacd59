/*
 * Puts a prompt, a value field and a unit box in front of a wavelength model that the caller has
 * opened. The model keeps the number while the field holds only text, so the text is parsed before
 * a unit change or OK uses it. After a conversion the field is written again from the model.
 */
#include "frontend/document/ui/wavelength_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <charconv>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"

namespace lumavert::fe {

CWavelengthDlg::CWavelengthDlg(WavelengthModel& model, const QString& text, QWidget* parent)
    : QDialog(parent),
      model_(model),
      textBox_(new QPlainTextEdit(text, this)),
      valueEdit_(new QLineEdit(this)),
      unitBox_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Wavelength"));
  textBox_->setReadOnly(true);
  // The prompt is only read: the keyboard starts in the value, selected so that typing replaces
  // it, and Tab passes the prompt by.
  textBox_->setFocusPolicy(Qt::NoFocus);
  textBox_->setFixedHeight(textBox_->fontMetrics().lineSpacing() * 4);
  for (const std::string& unit : WavelengthModel::Units()) {
    unitBox_->addItem(QString::fromStdString(unit));
  }
  // Set before the signal is connected, so that the starting unit converts nothing.
  unitBox_->setCurrentIndex(model_.unitIndex);
  ShowValue();

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Wavelength:"), valueEdit_);
  fields->addRow(QStringLiteral("Unit:"), unitBox_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textBox_);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CWavelengthDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CWavelengthDlg::reject);
  connect(unitBox_, &QComboBox::currentIndexChanged, this, &CWavelengthDlg::OnUnitChanged);
  valueEdit_->setFocus();
  valueEdit_->selectAll();
}

void CWavelengthDlg::ShowValue() {
  // Fifteen digits hide the rounding left by a conversion: 1550.0000000000002 shows as 1550.
  valueEdit_->setText(QString::fromStdString(FormatC("%.15G", model_.shownValue)));
}

// from_chars accepts no leading plus, so one is skipped by hand. It also stops at the first
// character it cannot use; comparing the end refuses "1.5x" and "1,5" instead of reading 1.5 and
// 1.
std::optional<double> CWavelengthDlg::FieldValue() const {
  const std::string text = valueEdit_->text().trimmed().toStdString();
  double value = 0.0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// When the text is no number, the model's last shown value is converted and replaces the text.
void CWavelengthDlg::OnUnitChanged(int index) {
  // A value typed before the unit changed is the one converted.
  if (const std::optional<double> typed = FieldValue()) model_.shownValue = *typed;
  model_.SelectUnit(index);
  ShowValue();
}

void CWavelengthDlg::accept() {
  const std::optional<double> value = FieldValue();
  // Unreadable text and a number out of range get the same message, and the text stays in the
  // field to be corrected.
  if (!value || !model_.Accept(*value)) {
    ShowMessageBox(WavelengthModel::RangeMessage());
    valueEdit_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace lumavert::fe
