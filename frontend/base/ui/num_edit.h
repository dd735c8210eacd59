// Numeric edit fields of the parameter grid: a QLineEdit whose text is judged by the shell core's
// number-text rules, so the grid, the core and the tests agree on what a valid entry is.
#pragma once

#include <QLineEdit>
#include <QValidator>

#include "frontend/base/core/number_text.h"

namespace lumavert::fe {

// Accepts a text when every character is in the mode's set and the mode's rule holds; any other
// change is refused, so the field keeps its last valid text (a Backspace that would leave "1" in
// a two-digit index field is refused too).
class CNumEditValidator : public QValidator {
 public:
  explicit CNumEditValidator(int mode = kNumEditReal, QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

 private:
  int mode_;
};

// A Tab typed into the field goes to its parent (PassTabToParent). The grid sets the mode before
// it shows the field over a cell; when the field is closed again (hidden), the mode goes back to
// real numbers, so a field shown without a mode set judges real numbers.
class CNumEdit : public QLineEdit {
 public:
  explicit CNumEdit(QWidget* parent = nullptr);

  void SetMode(int mode);
  int GetMode() const { return validator_->GetMode(); }

 protected:
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CNumEditValidator* validator_;  // owned by this widget as its QObject child
};

}  // namespace lumavert::fe
