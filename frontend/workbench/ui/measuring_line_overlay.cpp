/*
 * Keeps one line on a child widget laid over the viewport, which an event filter resizes along
 * with it, and asks for a repaint when the line changes.
 */
#include "frontend/workbench/ui/measuring_line_overlay.h"

#include <QEvent>
#include <QPainter>

namespace lumavert::fe {

MeasuringLineOverlay::MeasuringLineOverlay(QWidget* viewport) : QWidget(viewport) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(viewport->rect());
  viewport->installEventFilter(this);
  show();
}

void MeasuringLineOverlay::SetLine(const QLine& line) {
  if (line == line_) return;
  line_ = line;
  update();
}

bool MeasuringLineOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  // The resize is just observed; the base class's false lets the viewport still handle it.
  return QWidget::eventFilter(watched, event);
}

void MeasuringLineOverlay::paintEvent(QPaintEvent*) {
  if (!IsShown()) return;
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(line_);
}

}  // namespace lumavert::fe
