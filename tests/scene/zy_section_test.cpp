/*
 * Draws optical systems in the ZY section onto a recording canvas and compares pens, brushes and
 * pixel positions. The fixture projects the axes to fix the origin, then DrawAll resets the tracer
 * and passes it the objects in list order. That order matters, because the tracer keeps the
 * profile of a surface that opens a glass body until the next surface closes it with a filled
 * polygon. Surfaces that cannot be drawn as a profile are logged once and must leave no open body
 * behind, which GetPreviousCount shows as 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/ray_tracer.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/system_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GeometryLogCapture;
using testing::SurfaceValues;
using testing::TestSystem;

const CanvasPen kViewPen{true, Rgb{0, 0, 255}, 1};
const CanvasPen kFillPen{true, Rgb{200, 200, 200}, 1};
const CanvasBrush kFillBrush{true, Rgb{200, 200, 200}};

// Records polygons and polylines (lines drawn in a row are gathered back into one polyline).
class SectionCanvas : public MeshCanvas {
 public:
  // For a polyline the brush stays at its default. The points are copied because a span does not
  // own them and they may be gone after the call.
  struct Call {
    bool polygon;
    std::vector<ScreenPoint> points;
    CanvasPen pen;
    CanvasBrush brush;
  };
  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp) override {
    calls.push_back({true, {points.begin(), points.end()}, pen, brush});
  }
  // Profiles have to arrive through Polyline; a single line fails the test at once.
  void Line(ScreenPoint, ScreenPoint, const CanvasPen&) override { ADD_FAILURE(); }
  void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) override {
    calls.push_back({false, {points.begin(), points.end()}, pen, {}});
  }
  std::vector<Call> calls;
};

// A system drawn in the section: the axes' reference point lies at screen (60, 80).
class Section : public ::testing::Test {
 protected:
  Section() {
    CMesh* axes = system.list.GetAt(0);
    // Projected at scale 2, the centre (30, 40) gives the origin (60, 80) on which the expected
    // positions below rest.
    axes->Centre(CVertex(30, 40, 0));
    ProjectMesh(*axes, 2.0);
  }
  CMesh* Add(CModel3D& model, SurfaceValues values) {
    CMesh* object = system.Add(model, values);
    // Gives the object its screen rectangle, at scale 1 whatever scale DrawAll is called with
    // later.
    ProjectMesh(*object, 1.0);
    return object;
  }
  // Draws every object in list order, the axes first.
  void DrawAll(double scale, const CMesh* selected = nullptr) {
    // Starts each pass without a profile from the pass before. The axes have to come first in the
    // loop, as they supply the origin.
    tracer.ResetSection();
    for (int i = 0; i < system.list.GetCount(); ++i) {
      CMesh* object = system.list.GetAt(i);
      tracer.DrawZYSection(canvas, *object, scale, object == selected, kViewPen);
    }
  }

  TestSystem system;
  CRayTracer tracer;
  SectionCanvas canvas;
};

TEST_F(Section, LensIsFilledBetweenItsTwoProfilesOnly) {
  Add(system.models.glass, {{"SSHAPE", "Spherical"},
                            {"RC", "50"},
                            {"RAPERT", "10"},
                            {"MEDIUM", "Homo"},
                            {"NREFRACT", "1.5"}});
  CMesh* back = Add(system.models.glass, {{"VCZ", "5"}, {"RAPERT", "10"}, {"MEDIUM", "Free"}});
  Add(system.models.glass, {{"VCZ", "20"}, {"RAPERT", "10"}, {"MEDIUM", "Free"}});
  DrawAll(100.0, back);
  EXPECT_EQ(tracer.originX, 60);
  EXPECT_EQ(tracer.originY, 80);
  // The five calls are the front profile, the glass body, the front profile again on top of the
  // fill, the selected back profile and the third surface. The back surface has the medium Free,
  // so no body is filled after it.
  ASSERT_EQ(canvas.calls.size(), 5u);
  const SectionCanvas::Call& front = canvas.calls[0];
  EXPECT_FALSE(front.polygon);
  EXPECT_EQ(front.pen, kViewPen);
  // The sag is 50 - √2400, about 1.0102, which makes 101 pixels, so both rim points lie at x =
  // 161.
  ASSERT_EQ(front.points.size(), 50u);
  // The rim of the sphere lies at its sag R − √(R² − h²), h = 10, 100 pixels per unit.
  const int rimSag = static_cast<int>((50.0 - std::sqrt(2500.0 - 100.0)) * 100.0);
  EXPECT_EQ(front.points.front(), (ScreenPoint{60 + rimSag, 80 - 1000}));
  EXPECT_EQ(front.points.back(), (ScreenPoint{60 + rimSag, 80 + 1000}));
  // The vertex (not itself a sample of an even count) lies between the middle samples.
  EXPECT_LE(front.points[24].x, 60 + 1);

  const SectionCanvas::Call& glass = canvas.calls[1];
  EXPECT_TRUE(glass.polygon);
  EXPECT_EQ(glass.pen, kFillPen);
  EXPECT_EQ(glass.brush, kFillBrush);
  // 50 points of the front and 3 of the flat back. The outline runs up the front and down the
  // back; without the reversal its sides would cross.
  ASSERT_EQ(glass.points.size(), 53u);
  // The front profile enters reversed, so its last point meets the back profile's first.
  EXPECT_EQ(glass.points[0], front.points.back());
  EXPECT_EQ(glass.points[49], front.points.front());
  // The back vertex lies at 5, so x = 60 + 5 · 100 = 560, and the upper rim is at 80 - 10 · 100 =
  // -920.
  EXPECT_EQ(glass.points[50], (ScreenPoint{560, -920}));
  EXPECT_EQ(canvas.calls[2].points, front.points);
  EXPECT_EQ(canvas.calls[2].pen, kViewPen);
  // The selected back surface is drawn black and 3 pixels wide.
  EXPECT_EQ(canvas.calls[3].points,
            (std::vector<ScreenPoint>{{560, -920}, {560, 80}, {560, 1080}}));
  EXPECT_EQ(canvas.calls[3].pen, (CanvasPen{true, Rgb{0, 0, 0}, 3}));
  EXPECT_FALSE(canvas.calls[4].polygon);
  EXPECT_EQ(tracer.GetPreviousCount(), 0);
}

// A surface shifted sideways by VCX has no profile in this plane, so its projected rectangle
// stands in for it. The log gives the shift as -5, with the sign opposite to VCX.
TEST_F(Section, SurfaceOffThePlaneIsADottedRectangleAndLogged) {
  Add(system.models.glass, {{"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  CMesh* off = Add(system.models.glass, {{"VCX", "5"}, {"VCZ", "4"}});
  GeometryLogCapture log;
  DrawAll(4.0);
  DrawAll(4.0);  // drawn again: the same problem is not logged again
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogWarning);
  EXPECT_EQ(log.lines[0].text,
            "DrawZYSection Glass_2 scale: 4 (60,80)  x: -5 theta: 0 phi: 0 not representable in "
            "ZY-section !");
  // Two passes of two calls each: the first surface's profile, then the rectangle. The rectangle
  // is drawn again although its warning is not repeated.
  ASSERT_EQ(canvas.calls.size(), 4u);
  const SectionCanvas::Call& outline = canvas.calls[1];
  EXPECT_TRUE(outline.polygon);
  EXPECT_EQ(outline.pen, (CanvasPen{true, Rgb{0, 0, 0}, 1, PenStyle::kDotted}));
  EXPECT_FALSE(outline.brush.filled);
  const CMesh::ScreenRect rect = off->GetScreenRect();
  EXPECT_EQ(outline.points, (std::vector<ScreenPoint>{{rect.left, rect.top},
                                                      {rect.right, rect.top},
                                                      {rect.right, rect.bottom},
                                                      {rect.left, rect.bottom}}));
  // It closed the glass body: nothing is filled against it.
  EXPECT_EQ(tracer.GetPreviousCount(), 0);
}

TEST_F(Section, OppositeAzimuthsTiltOpposite) {
  Add(system.models.glass, {{"THETA", "10"}, {"PHI", "90"}, {"RAPERT", "10"}});
  Add(system.models.glass, {{"THETA", "10"}, {"PHI", "270"}, {"RAPERT", "10"}});
  DrawAll(100.0);
  ASSERT_EQ(canvas.calls.size(), 2u);
  // The value is -173.6, cut to -173. The first points therefore lie at x = -113 for azimuth 90
  // and at 233 for 270.
  const int shift = static_cast<int>(-10.0 * std::sin(10 * kRadiansPerDegree) * 100.0);
  EXPECT_EQ(canvas.calls[0].points.front().x, 60 + shift);
  EXPECT_EQ(canvas.calls[1].points.front().x, 60 - shift);
}

TEST_F(Section, AxiconIsAVOfItsDepth) {
  Add(system.models.glass, {{"SSHAPE", "Axiconical"}, {"AXIANGLE", "30"}, {"RAPERT", "10"}});
  DrawAll(10.0);
  ASSERT_EQ(canvas.calls.size(), 1u);
  // 10 / tan 30° is 17.32, or 173 pixels at scale 10, so three points describe the V: rim, vertex,
  // rim.
  const int depth = static_cast<int>(10.0 / std::tan(30 * kRadiansPerDegree) * 10.0);
  EXPECT_EQ(canvas.calls[0].points,
            (std::vector<ScreenPoint>{{60 + depth, -20}, {60, 80}, {60 + depth, 180}}));
}

// With its own radius of 0, the second surface uses the 12 of the one before it: 80 - 12 = 68 and
// 80 + 12 = 92, at x = 60 + 10.
TEST_F(Section, SurfaceWithoutApertureTakesTheLastOne) {
  Add(system.models.aperture, {{"RAPERT", "12"}});
  Add(system.models.aperture, {{"RAPERT", "0"}, {"VCZ", "10"}});
  DrawAll(1.0);
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[1].points,
            (std::vector<ScreenPoint>{{70, 68}, {70, 80}, {70, 92}}));  // 24 units high
}

TEST_F(Section, ProfileRunsOnFlatBeyondTheRim) {
  Add(system.models.glass, {{"SSHAPE", "Conical"}, {"RC", "5"}, {"RAPERT", "10"}});
  DrawAll(10.0);
  // The sag stays at 5 from radius 5 out to the aperture of 10, so x = 60 + 5 · 10 = 110 while y
  // still reaches 80 - 10 · 10 = -20.
  ASSERT_EQ(canvas.calls.size(), 1u);
  // Rim at radius 5 with the sag 5: the outermost samples lie on the rim's plane.
  EXPECT_EQ(canvas.calls[0].points.front(), (ScreenPoint{110, -20}));
  EXPECT_EQ(canvas.calls[0].points.back(), (ScreenPoint{110, 180}));
}

struct UndrawableCase {
  const char* name;
  const char* shape;
  const char* radius;
  const char* angle;
  const char* aperture;
  const char* expected;
};

void PrintTo(const UndrawableCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter without a second Test base, since Section already derives
// from Test.
class UndrawableProfile : public Section, public ::testing::WithParamInterface<UndrawableCase> {};

TEST_P(UndrawableProfile, IsSkippedWithOneLoggedErrorAndClosesTheGlass) {
  const UndrawableCase& c = GetParam();
  // Homogeneous glass here would open a body for the next surface to close, which gives the check
  // for missing polygons its meaning.
  Add(system.models.glass, {{"RAPERT", "0"}, {"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  // The first surface has no aperture either when the case has none.
  system.list.GetAt(1)->GetModel().SetParameter("RAPERT", c.aperture);
  Add(system.models.glass,
      {{"SSHAPE", c.shape}, {"RC", c.radius}, {"AXIANGLE", c.angle}, {"RAPERT", c.aperture}});
  GeometryLogCapture log;
  DrawAll(10.0);
  const size_t logged = log.lines.size();
  DrawAll(10.0);
  // One line for the surface (and one for the first when it has no aperture either).
  ASSERT_EQ(log.lines.size(), logged);
  // The last line is examined because the case without any aperture also logs the first surface,
  // ahead of Glass_2.
  ASSERT_GE(logged, 1u);
  EXPECT_EQ(log.lines.back().level, kLogError);
  EXPECT_NE(log.lines.back().text.find(c.expected), std::string::npos) << log.lines.back().text;
  EXPECT_NE(log.lines.back().text.find("Glass_2"), std::string::npos);
  // The failed surface has to drop the stored profile, or a later surface would be filled against
  // it across the gap.
  EXPECT_EQ(tracer.GetPreviousCount(), 0);
  for (const SectionCanvas::Call& call : canvas.calls) EXPECT_FALSE(call.polygon);
}

// The expected texts are fragments searched for within the logged line, so the wording around them
// may change.
INSTANTIATE_TEST_SUITE_P(
    Profiles, UndrawableProfile,
    ::testing::Values(
        UndrawableCase{"SphereOfRadiusZero", "Spherical", "0", "0", "10", "RC 0"},
        UndrawableCase{"CylinderOfRadiusZero", "Cylindrical", "0", "0", "10", "RC 0"},
        UndrawableCase{"AxiconOfAngleZero", "Axiconical", "0", "0", "10", "AXIANGLE is 0"},
        UndrawableCase{"NoApertureAnywhere", "Flat", "0", "0", "0", "no aperture radius"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
