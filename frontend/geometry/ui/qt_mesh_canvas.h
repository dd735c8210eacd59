// QtMeshCanvas: the mesh canvas over a QPainter. Polygons fill with the even-odd rule; the
// mask-pen raster operation needs a raster device, so views paint into a QImage and blit it.
#pragma once

#include <QPainter>

#include "frontend/geometry/core/canvas.h"

namespace lumavert::fe {

class QtMeshCanvas : public MeshCanvas {
 public:
  explicit QtMeshCanvas(QPainter& painter) : painter_(painter) {}

  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp op) override;
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override;
  void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) override;

 private:
  void SetPen(const CanvasPen& pen);

  QPainter& painter_;
};

}  // namespace lumavert::fe
