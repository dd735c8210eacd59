// The overlap of a mesh pixel with a turned rectangle, against areas worked out by hand and
// against an independent clipping of the two polygons (Sutherland-Hodgman in double precision).
#include "engine/waveoptics/pixel_overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "common/numbers.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct Point {
  double x, y;
};

// The part of `subject` on the left of the directed edge a->b (counterclockwise clip polygons).
std::vector<Point> ClipByEdge(const std::vector<Point>& subject, Point a, Point b) {
  // Cross product of the edge with the vector from a to p: positive on the left, zero on the line.
  // For a = (0, 0), b = (1, 0) the point (0, 1) gives 1 and (0, -1) gives -1.
  const auto side = [&](Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  std::vector<Point> out;
  for (std::size_t i = 0; i < subject.size(); ++i) {
    const Point p = subject[i], q = subject[(i + 1) % subject.size()];
    const double sp = side(p), sq = side(q);
    if (sp >= 0) out.push_back(p);
    // The side p-q crosses the line, and the crossing divides it in the ratio of the two
    // distances: sp = 1, sq = -3 give t = 0.25. As one value is negative and the other is not, the
    // divisor is never zero. With p on the line and q outside, t = 0 repeats p, which adds no
    // area.
    if ((sp >= 0) != (sq >= 0)) {
      const double t = sp / (sp - sq);
      out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
  }
  return out;
}

std::vector<Point> Corners(const OverlapFigure& f) {
  std::vector<Point> points;
  for (int k = 0; k < 4; ++k) points.push_back({f.x[k], f.y[k]});
  return points;
}

// Cuts the pixel by each side of the rectangle in turn. Both figures must list their corners
// counterclockwise: the clipping keeps what lies left of an edge, and the area sum is positive
// only in that order.
double ClippedArea(const OverlapFigure& pixel, const OverlapFigure& rectangle) {
  std::vector<Point> polygon = Corners(pixel);
  const std::vector<Point> clip = Corners(rectangle);
  for (std::size_t i = 0; i < clip.size() && !polygon.empty(); ++i) {
    polygon = ClipByEdge(polygon, clip[i], clip[(i + 1) % clip.size()]);
  }
  double area = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    // Shoelace formula: each side adds the signed triangle it forms with the origin. A unit square
    // about the origin gets 0.25 from each of its four sides.
    area += (p.x * q.y - q.x * p.y) / 2;
  }
  return area;
}

struct OverlapCase {
  const char* name;
  float pixelX, pixelY, dx, dy;
  float rectX, rectY, lx, ly, degrees;
  double area;  // < 0: the axis-overlap product
};

// Holds for unturned rectangles only, as it ignores `degrees`. In Theta0CornerOverlap the pixel
// spans -1 to 1 on both axes and the rectangle 0.5 to 2.5 by 0.75 to 1.75, so the area is 0.5 *
// 0.25 = 0.125. Without the clamp at zero, two gaps would multiply to a positive area.
double AxisProduct(const OverlapCase& c) {
  const auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  return overlap(c.pixelX - c.dx / 2, c.pixelX + c.dx / 2, c.rectX - c.lx / 2, c.rectX + c.lx / 2) *
         overlap(c.pixelY - c.dy / 2, c.pixelY + c.dy / 2, c.rectY - c.ly / 2, c.rectY + c.ly / 2);
}

class OverlapTable : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTable, GivesTheAreaWorkedOutByHand) {
  const OverlapCase& c = GetParam();
  const OVRECT ovrect = OverlapTolerances(c.lx, c.ly, c.dx, c.dy);
  const float t = static_cast<float>(c.degrees * kPi / 180);
  // Sine and cosine come from a rounded float angle, so at 90 degrees the cosine is about -4e-8
  // instead of zero, and the figures must cope with that.
  const float s = std::sin(t), co = std::cos(t);
  const OverlapFigure pixel = PixelFigure(c.pixelX, c.pixelY, c.dx, c.dy);
  const OverlapFigure rectangle = RectangleFigure(ovrect, c.rectX, c.rectY, s, co);
  const double expected = c.area < 0 ? AxisProduct(c) : c.area;
  EXPECT_NEAR(PixelOverlapArea(ovrect, pixel, rectangle, s, co), expected, 1e-5);
  // Checking the clipping against the same figure tells a wrong reference from a wrong overlap;
  // the tests below rely on the clipping alone.
  EXPECT_NEAR(ClippedArea(pixel, rectangle), expected, 1e-5) << "the reference itself";
}

// At 45 degrees the turned unit square cuts four corners off the pixel, each a triangle of height
// sqrt(2)/2 - 1/2 = 0.207 and area 0.0429, which leaves 1 - 0.1716 = 0.8284. The shared-side cases
// touch along a whole side and must still give zero.
INSTANTIATE_TEST_SUITE_P(
    Figures, OverlapTable,
    ::testing::Values(OverlapCase{"PixelInside", 1, 2, 0.5f, 0.25f, 0, 0, 10, 10, 30, 0.125},
                      OverlapCase{"RectangleInside", 0, 0, 4, 4, 0.5f, -0.5f, 1, 2, 20, 2},
                      OverlapCase{"UnitSquareAt45Degrees", 0, 0, 1, 1, 0, 0, 1, 1, 45,
                                  2 * std::sqrt(2.0) - 2},
                      OverlapCase{"HalfCoveredByWideRectangle", 0, 0, 1, 1, 5, 0, 10, 10, 0, 0.5},
                      OverlapCase{"Theta0CornerOverlap", 0, 0, 2, 2, 1.5f, 1.25f, 2, 1, 0, -1},
                      OverlapCase{"Theta0Strip", 0.3f, 0, 1, 3, 0, 0.4f, 0.5f, 7, 0, -1},
                      OverlapCase{"Disjoint", 0, 0, 1, 1, 3, 3, 1, 1, 30, 0},
                      OverlapCase{"TurnedBy90", 0, 0, 1, 1, 0, 0.5f, 1, 4, 90, 0.5},
                      OverlapCase{"WideFirstFigureInside", 3, -1, 40, 20, 0, 0, 200, 100, 0, 800},
                      OverlapCase{"SharedSideAtTheta0", 0, 0, 2, 1, 2, 0, 2, 1, 0, 0},
                      OverlapCase{"SharedSideAtTheta90", 0, 0, 2, 1, 1.25f, 0, 2, 0.5f, 90, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MeshSpacing {
  float DX, DY;
};

TEST(PixelOverlap, TurnedRectanglesAgreeWithPolygonClipping) {
  MeshSpacing mesh;
  mesh.DX = 1.0f;
  mesh.DY = 0.8f;
  const OVRECT ovrect = OverlapTolerances(1.7f, 0.6f, mesh.DX, mesh.DY);
  for (int a = 0; a < 36; ++a) {
    // The extra 0.01 radian keeps every angle off the multiples of 90 degrees, so no side of the
    // rectangle is parallel to a side of the pixel.
    const float t = static_cast<float>(a * 10 * kPi / 180 + 0.01);
    const float s = std::sin(t), c = std::cos(t);
    // Slides the rectangle's centre along a slanted line through the pixel's centre, from one side
    // to the other.
    for (float shift = -1.2f; shift <= 1.2f; shift += 0.3f) {
      const OverlapFigure pixel = PixelFigure(0, 0, mesh.DX, mesh.DY);
      const OverlapFigure rectangle = RectangleFigure(ovrect, shift, 0.7f * shift, s, c);
      EXPECT_NEAR(PixelOverlapArea(ovrect, pixel, rectangle, s, c), ClippedArea(pixel, rectangle),
                  1e-5)
          << "angle " << a * 10 << " shift " << shift;
    }
  }
}

// A rectangle corner placed within 2 OVTOL of a pixel corner, at any angle and size: the
// tolerances accept extra candidate vertices next to each other (more than the 8 an intersection
// has), and the area must still be that of the clipped polygon, within the tolerances' reach.
TEST(PixelOverlap, CornerNearAPixelCornerKeepsTheClippedArea) {
  // The fixed seed repeats the same cases in every run, so a reported case number can be found
  // again.
  std::uint32_t state = 12345;
  const auto uniform = [&state] {
    // A linear congruential generator modulo 2^32 through unsigned wraparound. Its upper 24 bits,
    // the better mixed ones, fit a float exactly and divided by 2^24 give a value from 0 up to but
    // not including 1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int n = 0; n < 20000; ++n) {
    const float lx = 0.2f + 2 * uniform(), ly = 0.2f + 2 * uniform();
    const OVRECT ovrect = OverlapTolerances(lx, ly, 1, 1);
    const float t = static_cast<float>(2 * kPi) * uniform();
    const float s = std::sin(t), c = std::cos(t);
    // Sixteen consecutive cases pair every rectangle corner k with every pixel corner m; n = 6
    // gives k = 2, m = 1.
    const int k = n % 4, m = (n / 4) % 4;
    // Placed at the origin, the figure's corner k is its offset from the centre; subtracting that
    // from pixel corner m below gives the centre that makes the two corners meet, before the shift
    // of up to 2 OVTOL along each axis.
    const OverlapFigure centred = RectangleFigure(ovrect, 0, 0, s, c);
    const OverlapFigure pixel = PixelFigure(0, 0, 1, 1);
    const float cx = pixel.x[m] - centred.x[k] + (uniform() - 0.5f) * 4 * ovrect.OVTOL;
    const float cy = pixel.y[m] - centred.y[k] + (uniform() - 0.5f) * 4 * ovrect.OVTOL;
    const OverlapFigure rectangle = RectangleFigure(ovrect, cx, cy, s, c);
    ASSERT_NEAR(PixelOverlapArea(ovrect, pixel, rectangle, s, c), ClippedArea(pixel, rectangle),
                3 * ovrect.OVTOL)
        << "case " << n << ": LX " << lx << " LY " << ly << " angle " << t;
  }
}

TEST(PixelOverlap, ThetaZeroIsTheProductOfTheAxisOverlapsOverAScan) {
  MeshSpacing mesh;
  mesh.DX = 0.5f;
  mesh.DY = 0.5f;
  const OVRECT ovrect = OverlapTolerances(1.3f, 0.7f, mesh.DX, mesh.DY);
  // Steps of 0.125 are exact in float, so both ends are reached: 25 by 17 positions, from pixels
  // clear of the rectangle to pixels wholly inside it.
  for (float x = -1.5f; x <= 1.5f; x += 0.125f) {
    for (float y = -1.0f; y <= 1.0f; y += 0.125f) {
      const OverlapCase c{"", x, y, 0.5f, 0.5f, 0.1f, 0.05f, 1.3f, 0.7f, 0, -1};
      EXPECT_NEAR(PixelOverlapArea(ovrect, PixelFigure(x, y, 0.5f, 0.5f),
                                   RectangleFigure(ovrect, 0.1f, 0.05f, 0, 1), 0, 1),
                  AxisProduct(c), 1e-5)
          << x << " " << y;
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
