// A MeshCanvas that records the polygons a mesh is drawn with, for checks of what DrawMesh paints.
#pragma once

#include <span>
#include <vector>

#include "frontend/scene/core/canvas.h"

namespace lumavert::fe::testing_support {

class RecordingCanvas : public MeshCanvas {
 public:
  struct Call {
    std::vector<ScreenPoint> points;
    CanvasPen pen;
    CanvasBrush brush;
    RasterOp op;
  };
  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp op) override {
    calls.push_back({{points.begin(), points.end()}, pen, brush, op});
  }
  void Line(ScreenPoint, ScreenPoint, const CanvasPen&) override {}
  std::vector<Call> calls;
};

}  // namespace lumavert::fe::testing_support
