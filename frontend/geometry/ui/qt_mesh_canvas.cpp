/*
 * Turns the mesh canvas calls into QPainter calls, with the pen set afresh from the style of every
 * call that draws, so that nothing depends on what an earlier call left selected.
 */
#include "frontend/geometry/ui/qt_mesh_canvas.h"

#include <QPolygon>

namespace lumavert::fe {
namespace {

QColor ToColor(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QPolygon ToPolygon(std::span<const ScreenPoint> points) {
  QPolygon polygon;
  polygon.reserve(static_cast<int>(points.size()));
  for (const ScreenPoint& p : points) polygon << QPoint(p.x, p.y);
  return polygon;
}

}  // namespace

void QtMeshCanvas::SetPen(const CanvasPen& pen) {
  if (!pen.visible) {
    // An invisible pen has to be set as well: the painter would otherwise outline the polygon with
    // the pen of the call before.
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen qpen(ToColor(pen.colour));
  qpen.setWidth(pen.width);
  qpen.setStyle(pen.style == PenStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
  painter_.setPen(qpen);
}

void QtMeshCanvas::Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen,
                           const CanvasBrush& brush, RasterOp op) {
  SetPen(pen);
  painter_.setBrush(brush.filled ? QBrush(ToColor(brush.colour)) : QBrush(Qt::NoBrush));
  painter_.setCompositionMode(op == RasterOp::kMaskPen ? QPainter::RasterOp_SourceAndDestination
                                                       : QPainter::CompositionMode_SourceOver);
  painter_.drawPolygon(ToPolygon(points), Qt::OddEvenFill);
  // Line and Polyline set no composition mode, so without this a masked polygon would make the
  // lines after it combine with the picture instead of covering it.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QtMeshCanvas::Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) {
  if (!pen.visible) return;
  SetPen(pen);
  painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QtMeshCanvas::Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) {
  if (!pen.visible || points.size() < 2) return;
  SetPen(pen);
  painter_.drawPolyline(ToPolygon(points));
}

}  // namespace lumavert::fe
