/*
 * Carries out the graph's drawing calls on a QPainter that the caller owns and that must outlive
 * the canvas. The constructor saves the painter's state and the destructor restores it, so pens,
 * brushes and clips set in between do not leak out. Shapes select their pen and brush through
 * Use(), and both text calls go through DrawText(), which shares its placement with TextBox().
 * SetClip() keeps at most one further saved state on top of the first, recorded in clipped_. Code
 * that saves the painter itself while the canvas lives must restore it before the next SetClip()
 * or the destructor.
 */
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

#include <QFontMetrics>
#include <QPolygonF>
#include <vector>

namespace lumavert::fe {

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

// Drops the alpha channel, as Rgb is built from three components.
Rgb ToRgb(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

// The text colour is taken now because later drawing calls replace the painter's pen.
QtGraphCanvas::QtGraphCanvas(QPainter& painter, bool printer)
    : painter_(painter), printer_(printer), textColour_(painter.pen().color()) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

QtGraphCanvas::~QtGraphCanvas() {
  // A clip's state lies on top of the constructor's, so it has to come off first.
  if (clipped_) painter_.restore();
  painter_.restore();
}

int QtGraphCanvas::TextHeight(const std::string& text) {
  // Measures the text's own bounding box, which can differ from the full font height that Place()
  // uses. Passing the device gives metrics in its resolution, which matters on a printer.
  return QFontMetrics(painter_.font(), painter_.device())
      .boundingRect(QString::fromStdString(text))
      .height();
}

void QtGraphCanvas::Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) {
  DrawText(text, anchor, h, v, nullptr);
}

void QtGraphCanvas::TextOnFill(const std::string& text, GraphPoint anchor, TextHAlign h,
                               TextVAlign v, Rgb fill) {
  DrawText(text, anchor, h, v, &fill);
}

// Turns the anchor into a box and a baseline. With ascent 12, descent 4 and anchor y 100, kTop
// puts the baseline at 112, kBottom at 96 and kCentre at 104; the centred box then runs from 92 to
// 108, evenly around the anchor. Other alignments leave x or the baseline on the anchor.
QRectF QtGraphCanvas::Place(const QString& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                            double& baseline) const {
  const QFontMetrics metrics(painter_.font(), painter_.device());
  const double width = metrics.horizontalAdvance(text);
  double x = anchor.x;
  if (h == TextHAlign::kCentre) x -= width / 2;
  if (h == TextHAlign::kRight) x -= width;
  baseline = anchor.y;
  if (v == TextVAlign::kTop) baseline += metrics.ascent();
  if (v == TextVAlign::kBottom) baseline -= metrics.descent();
  if (v == TextVAlign::kCentre) baseline += (metrics.ascent() - metrics.descent()) / 2.0;
  return QRectF(x, baseline - metrics.ascent(), width, metrics.height());
}

GraphRect QtGraphCanvas::TextBox(const std::string& text, GraphPoint anchor, TextHAlign h,
                                 TextVAlign v) {
  double baseline = 0;
  const QRectF box = Place(QString::fromStdString(text), anchor, h, v, baseline);
  return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

std::optional<GraphRect> QtGraphCanvas::Bounds() const {
  // Under a world transformation the window no longer tells where the drawing lands, so no bounds
  // are given.
  if (painter_.worldMatrixEnabled() && !painter_.worldTransform().isIdentity()) {
    return std::nullopt;
  }
  const QRect window = painter_.window();
  if (window.isEmpty()) return std::nullopt;
  // Left plus width is used because QRect::right() is one less: a window 640 wide from 0 ends at
  // 640 here, not 639.
  return GraphRect{double(window.left()), double(window.top()),
                   double(window.left() + window.width()), double(window.top() + window.height())};
}

void QtGraphCanvas::DrawText(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                             const Rgb* fill) {
  const QString shown = QString::fromStdString(text);
  double baseline = 0;
  const QRectF box = Place(shown, anchor, h, v, baseline);
  // The fill goes down first, or it would cover the text.
  if (fill != nullptr) painter_.fillRect(box, ToQColor(*fill));
  // An earlier shape or pixel may have left its own colour in the pen.
  painter_.setPen(textColour_);
  painter_.drawText(QPointF(box.left(), baseline), shown);
}

void QtGraphCanvas::Use(const GraphPen& pen, const Rgb* fill) {
  QPen qpen(ToQColor(pen.colour));
  qpen.setWidth(pen.width);
  // Flat caps end a line at its end points, and mitred joins keep corners sharp; Qt's defaults are
  // square caps and bevelled joins.
  qpen.setCapStyle(Qt::FlatCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(qpen);
  // Without a fill the brush must be cleared, or the shape would be filled with that of an earlier
  // one.
  painter_.setBrush(fill != nullptr ? QBrush(ToQColor(*fill)) : QBrush(Qt::NoBrush));
}

void QtGraphCanvas::Line(GraphPoint from, GraphPoint to, const GraphPen& pen) {
  Use(pen, nullptr);
  painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtGraphCanvas::Pixel(GraphPoint at, Rgb colour) {
  painter_.setPen(ToQColor(colour));
  painter_.drawPoint(QPointF(at.x, at.y));
}

void QtGraphCanvas::Polygon(std::span<const GraphPoint> corners, const GraphPen& pen,
                            const Rgb* fill) {
  QPolygonF polygon;
  for (const GraphPoint& p : corners) polygon << QPointF(p.x, p.y);
  Use(pen, fill);
  painter_.drawPolygon(polygon, Qt::OddEvenFill);
}

void QtGraphCanvas::Ellipse(const GraphRect& box, const GraphPen& pen, const Rgb* fill) {
  Use(pen, fill);
  painter_.drawEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

void QtGraphCanvas::Rectangle(const GraphRect& box, const GraphPen& pen, const Rgb* fill) {
  Use(pen, fill);
  painter_.drawRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

void QtGraphCanvas::SetClip(const GraphRect* box) {
  // Removing the old clip first makes a new box replace it instead of narrowing it further. Null
  // just removes it. The restore also brings back the pen and brush of that time, which does no
  // harm as each drawing call sets the pen it needs.
  if (clipped_) painter_.restore();
  clipped_ = box != nullptr;
  if (box == nullptr) return;
  // Saved before clipping, so the clip can be undone. One is added to each extent below: a box
  // from 10 to 110 clips 101 pixels, 10 to 110 inclusive. Intersecting respects a clip the painter
  // already had.
  painter_.save();
  // The plot's right and bottom edges belong to it: the frame is drawn on them.
  painter_.setClipRect(
      QRectF(box->left, box->top, box->right - box->left + 1, box->bottom - box->top + 1),
      Qt::IntersectClip);
}

}  // namespace lumavert::fe
