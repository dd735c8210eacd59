// CWavelengthDlg: the "Wavelength" dialog. It explains why it asks (the caller's text), shows the
// wavelength in one of "mm", "um", "nm" and converts it when the unit changes; OK accepts values
// from 1e-10 to 1e10 and leaves the dialog open with a message for anything else. The rules are
// WavelengthModel's; the caller opens the model with the value and unit to show and reads it
// after OK.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "frontend/document/core/wavelength_model.h"

namespace lumavert::fe {

class CWavelengthDlg : public QDialog {
 public:
  CWavelengthDlg(WavelengthModel& model, const QString& text, QWidget* parent = nullptr);

  // OK: takes the field's value through the model's check.
  void accept() override;

  QLineEdit* ValueEdit() const { return valueEdit_; }
  QComboBox* UnitBox() const { return unitBox_; }

 private:
  void OnUnitChanged(int index);
  void ShowValue();
  // The field's number; none when the text is not one whole number.
  std::optional<double> FieldValue() const;

  WavelengthModel& model_;
  QPlainTextEdit* textBox_;
  QLineEdit* valueEdit_;
  QComboBox* unitBox_;
};

}  // namespace lumavert::fe
