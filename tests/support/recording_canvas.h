// A MeshCanvas that records the polygons a mesh is drawn with, for checks of what DrawMesh paints.
#pragma once

#include <span>
#include <vector>

#include "frontend/scene/core/canvas.h"

namespace lumavert::testing {

class RecordingCanvas : public fe::MeshCanvas {
 public:
  struct Call {
    std::vector<fe::ScreenPoint> points;
    fe::CanvasPen pen;
    fe::CanvasBrush brush;
    fe::RasterOp op;
  };
  void Polygon(std::span<const fe::ScreenPoint> points, const fe::CanvasPen& pen,
               const fe::CanvasBrush& brush, fe::RasterOp op) override {
    calls.push_back({{points.begin(), points.end()}, pen, brush, op});
  }
  void Line(fe::ScreenPoint, fe::ScreenPoint, const fe::CanvasPen&) override {}
  std::vector<Call> calls;
};

}  // namespace lumavert::testing
