/*
 * Paints a push button whose face carries its label and a swatch of the current colour. A click
 * runs chooseColour(), and the new colour goes through setColour(), which schedules the repaint.
 */
#include "frontend/viewers/ui/colour_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace lumavert::fe {

ColourButton::ColourButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Push buttons in a QDialog are auto-default, so without this Enter could open the colour dialog
  // instead of pressing OK.
  setAutoDefault(false);
  // At this minimum width the swatch beside a label is 22 pixels wide: 40 less two margins of 6
  // and the gap of 6.
  setMinimumSize(QSize(fontMetrics().horizontalAdvance(text) + 40, 26));
  connect(this, &QPushButton::clicked, this, [this] { chooseColour(); });
}

void ColourButton::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

bool ColourButton::chooseColour() {
  const QColor chosen = QColorDialog::getColor(colour_, this);
  // Cancel yields an invalid colour; the old one then stays.
  if (!chosen.isValid()) return false;
  setColour(chosen);
  return true;
}

void ColourButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style draws the bare button; left in, the text would appear twice.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  // The label on the left, the swatch filling the rest (the whole button without a label).
  QRect swatch = rect().adjusted(6, 5, -6, -5);
  if (!text().isEmpty()) {
    const QRect label = swatch;
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
    swatch.setLeft(swatch.left() + fontMetrics().horizontalAdvance(text()) + 6);
  }
  painter.setPen(Qt::black);
  painter.setBrush(colour_);
  painter.drawRect(swatch);
}

}  // namespace lumavert::fe
