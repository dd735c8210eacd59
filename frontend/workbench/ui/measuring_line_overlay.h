// MeasuringLineOverlay: the ZY section's measuring line, drawn over the system view in a widget
// of its own that covers the viewport, lets every mouse event through and paints nothing but the
// line, so the picture below is never redrawn for it.
#pragma once

#include <QLine>
#include <QWidget>

namespace lumavert::fe {

class MeasuringLineOverlay : public QWidget {
 public:
  // Covers `viewport` and follows its size.
  explicit MeasuringLineOverlay(QWidget* viewport);

  // The line in viewport coordinates; a line without length is not drawn.
  void SetLine(const QLine& line);
  const QLine& Line() const { return line_; }
  bool IsShown() const { return line_.p1() != line_.p2(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLine line_;
};

}  // namespace lumavert::fe
