/*
 * Draws the mesh's polygons and lines on a borrowed QPainter, which must outlive the canvas. Each
 * drawing call saves the painter, sets pen and brush through Select(), draws and restores, so no
 * style carries over to the next call.
 */
#include "frontend/viewers/ui/painter_canvas.h"

#include <QPolygon>

#include "frontend/viewers/ui/qt_graph_canvas.h"

namespace lumavert::fe {

namespace {

QPolygon ToPolygon(std::span<const ScreenPoint> points) {
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const ScreenPoint& p : points) polygon << QPoint(p.x, p.y);
  return polygon;
}

}  // namespace

// An invisible pen becomes Qt::NoPen, which leaves a polygon without an outline.
void PainterCanvas::Select(const CanvasPen& pen, const CanvasBrush& brush) {
  if (pen.visible) {
    QPen qpen(ToQColor(pen.colour));
    qpen.setWidth(pen.width);
    qpen.setStyle(pen.style == PenStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
    painter_.setPen(qpen);
  } else {
    painter_.setPen(Qt::NoPen);
  }
  painter_.setBrush(brush.filled ? QBrush(ToQColor(brush.colour)) : QBrush(Qt::NoBrush));
}

void PainterCanvas::Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen,
                            const CanvasBrush& brush, RasterOp op) {
  painter_.save();
  Select(pen, brush);
  // Combines outline and fill with the picture by bitwise AND: white leaves a pixel as it was,
  // black makes it black. The restore below ends this mode.
  if (op == RasterOp::kMaskPen) {
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  }
  painter_.drawPolygon(ToPolygon(points), Qt::OddEvenFill);
  painter_.restore();
}

void PainterCanvas::Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) {
  // A line has no fill, so nothing would show.
  if (!pen.visible) return;
  painter_.save();
  Select(pen, CanvasBrush{});
  painter_.drawLine(from.x, from.y, to.x, to.y);
  painter_.restore();
}

void PainterCanvas::Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) {
  if (!pen.visible) return;
  painter_.save();
  Select(pen, CanvasBrush{});
  painter_.drawPolyline(ToPolygon(points));
  painter_.restore();
}

}  // namespace lumavert::fe
