// The drawing surface that meshes are painted on. The Qt views implement it; tests record the
// calls. Every call carries its full style, so a canvas keeps no selected pen or brush and
// nothing needs restoring after a mesh is drawn.
#pragma once

#include <cstdint>
#include <span>

#include "frontend/base/core/rgb.h"

namespace lumavert::fe {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

enum class PenStyle { kSolid, kDotted };

// A missing pen draws no outline; a missing brush leaves the inside hollow.
struct CanvasPen {
  bool visible = false;
  Rgb colour;
  int width = 1;
  PenStyle style = PenStyle::kSolid;
  bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
  bool filled = false;
  Rgb colour;
  bool operator==(const CanvasBrush&) const = default;
};

// kCopy paints the colour; kMaskPen combines it with what is already there by bitwise AND, which
// makes grey facets look transparent.
enum class RasterOp { kCopy, kMaskPen };

class MeshCanvas {
 public:
  virtual ~MeshCanvas() = default;
  // A closed polygon, filled with the alternate (even-odd) rule.
  virtual void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen,
                       const CanvasBrush& brush, RasterOp op) = 0;
  virtual void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) = 0;
  // An open line through the points in order; a canvas may draw it in one go.
  virtual void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) {
    for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], pen);
  }
};

}  // namespace lumavert::fe
