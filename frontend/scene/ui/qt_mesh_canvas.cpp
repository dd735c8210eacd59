/*
 * Carries out the mesh canvas's drawing calls on a QPainter that it borrows and that must outlive
 * it. Polygon, Line and Polyline share Select, which turns pen and brush into Qt's, and they
 * convert their points to integer Qt coordinates.
 */
#include "frontend/scene/ui/qt_mesh_canvas.h"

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

// Changes the painter's pen and brush without restoring them, so callers save the painter first.
// An invisible pen gives a fill without an outline.
void QtMeshCanvas::Select(const CanvasPen& pen, const CanvasBrush& brush) {
  if (pen.visible) {
    QPen qpen(ToColor(pen.colour));
    qpen.setWidth(pen.width);
    qpen.setStyle(pen.style == PenStyle::kDotted ? Qt::DotLine : Qt::SolidLine);
    painter_.setPen(qpen);
  } else {
    painter_.setPen(Qt::NoPen);
  }
  painter_.setBrush(brush.filled ? QBrush(ToColor(brush.colour)) : QBrush(Qt::NoBrush));
}

// Each call leaves the painter as it found it, so a view can mix its own drawing with the
// canvas's.
void QtMeshCanvas::Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen,
                           const CanvasBrush& brush, RasterOp op) {
  painter_.save();
  Select(pen, brush);
  if (op == RasterOp::kMaskPen) {
    // Combines source and destination bit by bit with AND: yellow (255, 255, 0) over cyan (0, 255,
    // 255) leaves green (0, 255, 0).
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  }
  painter_.drawPolygon(ToPolygon(points), Qt::OddEvenFill);
  painter_.restore();
}

void QtMeshCanvas::Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) {
  if (!pen.visible) return;
  painter_.save();
  Select(pen, CanvasBrush{});
  painter_.drawLine(from.x, from.y, to.x, to.y);
  painter_.restore();
}

void QtMeshCanvas::Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) {
  // Fewer than two points make no segment.
  if (!pen.visible || points.size() < 2) return;
  painter_.save();
  Select(pen, CanvasBrush{});
  painter_.drawPolyline(ToPolygon(points));
  painter_.restore();
}

}  // namespace lumavert::fe
