#include "frontend/base/ui/num_edit.h"

#include <QHideEvent>

#include "frontend/base/ui/tab_edit.h"

namespace lumavert::fe {

CNumEditValidator::CNumEditValidator(int mode, QObject* parent) : QValidator(parent), mode_(mode) {}

QValidator::State CNumEditValidator::validate(QString& input, int& /*pos*/) const {
  // Non-Latin-1 characters become '?' and so fail every mode with a character set.
  return NumEditAcceptsText(mode_, input.toLatin1().toStdString()) ? Acceptable : Invalid;
}

CNumEdit::CNumEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new CNumEditValidator(kNumEditReal, this)) {
  setValidator(validator_);
}

void CNumEdit::SetMode(int mode) {
  validator_->SetMode(mode);
  setValidator(validator_);  // makes the field judge its text afresh
}

bool CNumEdit::event(QEvent* event) {
  if (PassTabToParent(*this, event)) return true;
  return QLineEdit::event(event);
}

// Closing the field resets it; a window being minimised is no closing.
void CNumEdit::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) SetMode(kNumEditReal);
  QLineEdit::hideEvent(event);
}

}  // namespace lumavert::fe
