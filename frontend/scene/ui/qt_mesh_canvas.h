// QtMeshCanvas: the mesh canvas over a QPainter, for the workbench, the relief view and the
// model icons. Polygons fill with the even-odd rule, without antialiasing, so facets keep their
// exact colours; the mask-pen raster operation needs a raster device, so views paint into a
// QImage and blit it.
#pragma once

#include <QPainter>

#include "frontend/scene/core/canvas.h"

namespace lumavert::fe {

class QtMeshCanvas : public MeshCanvas {
 public:
  explicit QtMeshCanvas(QPainter& painter) : painter_(painter) {}

  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp op) override;
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override;
  void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) override;

 private:
  void Select(const CanvasPen& pen, const CanvasBrush& brush);

  QPainter& painter_;
};

}  // namespace lumavert::fe
