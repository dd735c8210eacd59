// The mesh canvas on a QPainter: what the cores draw through MeshCanvas lands in a widget, an
// image or a printer page. No antialiasing, so lines and facets keep their exact colours.
#pragma once

#include <QPainter>

#include "frontend/geometry/core/canvas.h"
#include "frontend/viewers/ui/qt_graph_canvas.h"

namespace lumavert::fe {

class PainterCanvas : public MeshCanvas {
 public:
  explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp op) override;
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override;
  void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) override;

 private:
  void Select(const CanvasPen& pen, const CanvasBrush& brush);

  QPainter& painter_;
};

}  // namespace lumavert::fe
