#include "engine/waveoptics/pixel_overlap.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

struct Vertex {
  float x = 0, y = 0;
};

// Twice the signed area of the triangle o, a, b: positive when a -> b turns counterclockwise.
float Turn(const Vertex& o, const Vertex& a, const Vertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

class VertexList {
 public:
  explicit VertexList(float tolerance) : tolerance_(tolerance) {}

  void Add(float x, float y) {
    if (count_ < kOverlapCandidates) vertices_[count_++] = {x, y};
  }
  void AddMerged(float x, float y) {
    for (int k = 0; k < count_; ++k) {
      if (std::fabs(x - vertices_[k].x) + std::fabs(y - vertices_[k].y) < tolerance_) return;
    }
    Add(x, y);
  }

  // The area of the convex hull of the vertices (Andrew's monotone chain from the leftmost,
  // lowest vertex). Points that lie on the hull's edges or next to one of its corners drop out,
  // so near-duplicates left by the tolerances cannot fold the polygon over itself.
  float HullArea() {
    if (count_ < 3) return 0.0f;
    Vertex* begin = vertices_.data();
    std::sort(begin, begin + count_, [](const Vertex& a, const Vertex& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::array<Vertex, 2 * kOverlapCandidates> hull{};
    int n = 0;
    for (int k = 0; k < count_; ++k) {  // lower chain
      while (n >= 2 && Turn(hull[n - 2], hull[n - 1], vertices_[k]) <= 0.0f) --n;
      hull[n++] = vertices_[k];
    }
    for (int k = count_ - 2, lower = n + 1; k >= 0; --k) {  // upper chain
      while (n >= lower && Turn(hull[n - 2], hull[n - 1], vertices_[k]) <= 0.0f) --n;
      hull[n++] = vertices_[k];
    }
    float area = 0.0f;
    for (int k = 1; k + 1 < n - 1; ++k) area += Turn(hull[0], hull[k], hull[k + 1]) / 2.0f;
    return area;
  }

 private:
  std::array<Vertex, kOverlapCandidates> vertices_{};
  int count_ = 0;
  float tolerance_;
};

// Coordinates of a point in the rectangle's frame.
struct RectangleFrame {
  float cx, cy, sine, cosine;
  float Along(float x, float y) const { return (x - cx) * cosine + (y - cy) * sine; }
  float Across(float x, float y) const { return (y - cy) * cosine - (x - cx) * sine; }
};

}  // namespace

OVRECT OverlapTolerances(float lx, float ly, float dx, float dy) {
  OVRECT ovrect;
  ovrect.LX = lx;
  ovrect.LY = ly;
  ovrect.OVTOL = 0.001f * std::min({lx, ly, dx, dy});
  ovrect.LXTOL = lx / 2.0f + ovrect.OVTOL;
  ovrect.LYTOL = ly / 2.0f + ovrect.OVTOL;
  ovrect.DXTOL = dx / 2.0f + ovrect.OVTOL;
  ovrect.DYTOL = dy / 2.0f + ovrect.OVTOL;
  return ovrect;
}

OverlapFigure PixelFigure(float x, float y, float dx, float dy) {
  const float hx = dx / 2.0f, hy = dy / 2.0f;
  return {x, y, {x + hx, x - hx, x - hx, x + hx}, {y + hy, y + hy, y - hy, y - hy}, dx, dy};
}

OverlapFigure RectangleFigure(const OVRECT& ovrect, float x, float y, float sine, float cosine) {
  const float ax = ovrect.LX / 2.0f * cosine, ay = ovrect.LX / 2.0f * sine;
  const float bx = -ovrect.LY / 2.0f * sine, by = ovrect.LY / 2.0f * cosine;
  return {x,
          y,
          {x + ax + bx, x - ax + bx, x - ax - bx, x + ax - bx},
          {y + ay + by, y - ay + by, y - ay - by, y + ay - by}};
}

float PixelOverlapArea(const OVRECT& ovrect, const OverlapFigure& pixel,
                       const OverlapFigure& rectangle, float sine, float cosine) {
  const RectangleFrame frame{rectangle.cx, rectangle.cy, sine, cosine};
  const auto insideRectangle = [&](float x, float y) {
    return std::fabs(frame.Along(x, y)) <= ovrect.LXTOL &&
           std::fabs(frame.Across(x, y)) <= ovrect.LYTOL;
  };
  const auto insidePixelX = [&](float x) { return std::fabs(x - pixel.cx) <= ovrect.DXTOL; };
  const auto insidePixelY = [&](float y) { return std::fabs(y - pixel.cy) <= ovrect.DYTOL; };

  VertexList list(ovrect.OVTOL);
  int inside = 0;
  for (int k = 0; k < 4; ++k) {
    if (!insideRectangle(pixel.x[k], pixel.y[k])) continue;
    list.Add(pixel.x[k], pixel.y[k]);
    ++inside;
  }
  if (inside == 4) return pixel.width * pixel.height;
  inside = 0;
  for (int k = 0; k < 4; ++k) {
    if (!insidePixelX(rectangle.x[k]) || !insidePixelY(rectangle.y[k])) continue;
    list.AddMerged(rectangle.x[k], rectangle.y[k]);
    ++inside;
  }
  if (inside == 4) return ovrect.LX * ovrect.LY;

  // Edge crossings: the pixel's two X lines and two Y lines (through its corners 1 and 3) with the
  // rectangle's edges through its corners 1 and 3, along either axis. An edge through corner k
  // meets a Y line y at X = Xk + slope (y - Yk) and an X line x at Y = Yk + slope (x - Xk); the
  // crossing counts when it lies within the pixel and within the edge's length (`along`: the
  // rectangle's first-axis coordinate, else its second).
  const std::array<int, 2> corners = {0, 2};
  const auto withinEdge = [&](float x, float y, bool along) {
    return along ? std::fabs(frame.Along(x, y)) <= ovrect.LXTOL
                 : std::fabs(frame.Across(x, y)) <= ovrect.LYTOL;
  };
  const auto crossYLines = [&](float slope, bool along) {
    for (const float y : {pixel.y[0], pixel.y[2]}) {
      for (const int k : corners) {
        const float x = rectangle.x[k] + slope * (y - rectangle.y[k]);
        if (insidePixelX(x) && withinEdge(x, y, along)) list.AddMerged(x, y);
      }
    }
  };
  const auto crossXLines = [&](float slope, bool along) {
    for (const float x : {pixel.x[0], pixel.x[2]}) {
      for (const int k : corners) {
        const float y = rectangle.y[k] + slope * (x - rectangle.x[k]);
        if (insidePixelY(y) && withinEdge(x, y, along)) list.AddMerged(x, y);
      }
    }
  };
  if (sine != 0.0f) {
    const float w = cosine / sine;
    crossYLines(w, true);
    crossXLines(-w, false);
  }
  if (cosine != 0.0f) {
    const float v = sine / cosine;
    crossXLines(v, true);
    crossYLines(-v, false);
  }
  return list.HullArea();
}

}  // namespace lumavert
