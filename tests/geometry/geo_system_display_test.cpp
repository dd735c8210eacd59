// The system display on the shipped surface models: the display frame of the axes object (also
// turned, and with an axis that vanishes), the display parameters of each mode and shape, the
// real dimensions against the sag of a sphere, the rays meeting the drawn surfaces, and the scale
// commands.
#include "frontend/geometry/core/system/geo_system_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/geometry/core/mesh_drawing.h"
#include "frontend/geometry/core/system/geo_system_sync.h"
#include "frontend/geometry/core/workbench.h"
#include "tests/geometry/geometry_test_support.h"
#include "tests/geometry/recording_canvas.h"
#include "tests/models/model_test_support.h"
#include "tests/support/system_scene.h"

namespace lumavert::fe {
namespace {

using testing_support::ExpectNear;
using testing_support::LogCapture;

constexpr double kDegree = 0.017453292519943295;

// Records the lines as well as the polygons.
class LineCanvas : public testing_support::RecordingCanvas {
 public:
  struct LineCall {
    ScreenPoint from;
    ScreenPoint to;
    CanvasPen pen;
  };
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override {
    lines.push_back({from, to, pen});
  }
  std::vector<LineCall> lines;
};

bool AlwaysVisible(const ScreenRect&) { return true; }

// The largest distance of a grid vertex from the displayed axis (x through the reference point).
double RimRadius(const CMesh& mesh) {
  const CVertex ref = mesh.GetReferencePoint();
  double radius = 0.0;
  for (int i = 0; i < mesh.GridVertexCount(); ++i) {
    radius = std::max(radius, std::hypot(mesh.pva[i].y - ref.y, mesh.pva[i].z - ref.z));
  }
  return radius;
}

class GeoSystemDisplayTest : public ::testing::Test {
 protected:
  GeoSystemDisplayTest() {
    EXPECT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  }

  CMesh* AddSurface(const std::string& model,
                    const std::vector<std::pair<std::string, std::string>>& values) {
    CMesh* object = sync.objects.InsertNewObject(sync.library.FindModel(model), nullptr, false, 50);
    for (const auto& [name, text] : values) object->GetModel().SetParameter(name, text);
    EXPECT_EQ(object->GetModel().CheckParameters(""), 0);
    return object;
  }

  // The plano-convex singlet in millimetres: RC 50, 10 thick, index 1.5, aperture 20, the
  // destination 100 behind the second face.
  void AddSinglet() {
    AddSurface(
        "Glass",
        {{"SSHAPE", "S"}, {"RC", "50"}, {"RAPERT", "20"}, {"MEDIUM", "HOMO"}, {"NREFRACT", "1.5"}});
    AddSurface("Glass", {{"VCZ", "10"}, {"RAPERT", "20"}, {"MEDIUM", "FREE"}});
    AddSurface("Destination", {{"VCZ", "110"}});
  }

  CMesh& Axes() { return *sync.objects.GetAt(0); }

  GeoSystemSync sync;
  GeoSystemDisplay display{sync.objects};
};

TEST_F(GeoSystemDisplayTest, TheBuiltAxesGiveTheIdentityFrameAtTheirReferencePoint) {
  DisplayFrame frame;
  ASSERT_TRUE(UpdateDisplayFrame(Axes(), frame));
  ExpectNear(frame.origin, Axes().GetReferencePoint());
  ExpectNear(frame.e0, {1, 0, 0});
  ExpectNear(frame.e1, {0, 1, 0});
  ExpectNear(frame.e2, {0, 0, 1});
  ExpectNear(frame.Map({2, 3, 4}), frame.origin + CVertex(2, 3, -4));
}

TEST_F(GeoSystemDisplayTest, ATurnedAxesObjectMapsTheXAxisWhereItsEmergentVectorPoints) {
  Axes().RotateAxis(20, 35, 50);
  Axes().Translate({120, -40, 7});
  DisplayFrame frame;
  ASSERT_TRUE(UpdateDisplayFrame(Axes(), frame));
  // The x arrow's emergent vector, turned the way the matrices turn: Rz(50)·Ry(35)·Rx(20), each
  // elementary turn by minus its angle; x is unchanged by Rx.
  const double b = 35 * kDegree;
  const double c = 50 * kDegree;
  const CVertex afterY(std::cos(b), 0, std::sin(b));
  const CVertex e0(afterY.x * std::cos(c) + afterY.y * std::sin(c),
                   -afterY.x * std::sin(c) + afterY.y * std::cos(c), afterY.z);
  const CVertex r = Axes().GetReferencePoint();
  ExpectNear(r, {120, -40, 7});
  ExpectNear(frame.Map({1, 0, 0}), r + e0);
  // The matrix and the map agree.
  const CVertex p(3, -2, 5);
  ExpectNear(frame.Matrix().Apply(p) + frame.origin, frame.Map(p));
}

TEST_F(GeoSystemDisplayTest, AnAxisThatVanishesKeepsThePreviousFrame) {
  DisplayFrame frame;
  ASSERT_TRUE(UpdateDisplayFrame(Axes(), frame));
  Axes().EmergentVector({4e-6, -9e-6, 0}, 1);
  Axes().Translate({10, 10, 10});
  LogCapture log;
  EXPECT_FALSE(UpdateDisplayFrame(Axes(), frame));
  ExpectNear(frame.e1, {0, 1, 0});
  ExpectNear(frame.origin, {0, 0, 0});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogError);
  EXPECT_NE(log.lines[0].text.find("Coordinates_1"), std::string::npos) << log.lines[0].text;
}

TEST_F(GeoSystemDisplayTest, SmallComponentsAreDroppedBeforeNormalising) {
  Axes().EmergentVector({10, 9e-6, -9e-6}, 0);
  DisplayFrame frame;
  ASSERT_TRUE(UpdateDisplayFrame(Axes(), frame));
  EXPECT_EQ(frame.e0.y, 0.0);
  EXPECT_EQ(frame.e0.z, 0.0);
  EXPECT_EQ(frame.e0.x, 1.0);
}

struct ParameterCase {
  const char* name;
  const char* model;
  const char* shape;
  bool real;
  std::vector<std::pair<const char*, const char*>> expected;
};

class DisplayParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(DisplayParameters, AreWrittenForTheModeAndShape) {
  const ParameterCase& c = GetParam();
  CModelLibrary library;
  library.Load(lumavert::testing::SurfaceModelDirectory());
  CModel3D model = *library.FindModel(c.model);
  if (*c.shape != '\0') model.SetParameter("SSHAPE", c.shape);
  model.CheckParameters("");
  model.SetParameter("XLLA", "unchanged");
  model.SetParameter("XAXIANGLE", "unchanged");
  SetDisplayParameters(model, "7.5", c.real);
  EXPECT_EQ(model.GetParameterString("ZUZU"), "7.5");
  for (const auto& [name, text] : c.expected) {
    EXPECT_EQ(model.GetParameterString(name), text) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayParameters,
    ::testing::Values(
        ParameterCase{"SchematicSphere",
                      "Glass",
                      "S",
                      false,
                      {{"RADIUS", "50"},
                       {"XRC", "100*sgn(RC)"},
                       {"XKK", "0"},
                       {"XA4", "0"},
                       {"XAXIANGLE", "45*sgn(AXIANGLE)"},
                       {"XLLA", "50"}}},
        ParameterCase{"RealFlat",
                      "Glass",
                      "F",
                      true,
                      {{"RADIUS", "RAPERT*ZUZU"},
                       {"XRC", "RC*ZUZU"},
                       {"XKK", "0"},
                       {"XLLA", "unchanged"},
                       {"XAXIANGLE", "unchanged"}}},
        ParameterCase{"RealConic", "Mirror", "C", true, {{"XKK", "KK"}, {"XLLA", "unchanged"}}},
        ParameterCase{"RealCylinder",
                      "Glass",
                      "L",
                      true,
                      {{"XKK", "KK"}, {"XLLA", "LLA*ZUZU"}, {"XA4", "0"}}},
        ParameterCase{"RealAxicon", "Glass", "X", true, {{"XAXIANGLE", "AXIANGLE"}, {"XKK", "0"}}},
        ParameterCase{"RealAsphere",
                      "Mirror",
                      "A",
                      true,
                      {{"XKK", "KK"},
                       {"XA4", "A4/ZUZU/ZUZU/ZUZU"},
                       {"XA6", "A6/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU"},
                       {"XA8", "A8/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU"},
                       {"XA10", "A10/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU/ZUZU"}}},
        ParameterCase{"RealAperture",
                      "Aperture",
                      "",
                      true,
                      {{"RAD1", "RAPER1*ZUZU"}, {"RAD2", "RAPER2*ZUZU"}}},
        ParameterCase{"SchematicAperture", "Aperture", "", false, {{"RAD1", "10"}, {"RAD2", "20"}}},
        ParameterCase{"DestinationOnlyZuzu", "Destination", "", true, {{"RADIUS", "0"}}}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) {
      return std::string(info.param.name);
    });

// In real dimensions a sphere of RC 40 and aperture 10 is drawn with radius and curvature times
// the distance scale: its rim stands R − sqrt(R² − r²) pixels behind the vertex along the axis.
TEST_F(GeoSystemDisplayTest, RealDimensionsScaleTheRadiusOfCurvatureByZuzu) {
  CMesh* lens = AddSurface("Glass", {{"SSHAPE", "S"}, {"RC", "40"}, {"RAPERT", "10"}});
  display.realDimensions = true;
  display.Reposition();
  const double zuzu = display.distanceScale;
  EXPECT_DOUBLE_EQ(lens->GetModel().FindParameter("XRC")->doubleValue, 40 * zuzu);
  const double R = 40 * zuzu;
  const double r = 10 * zuzu;
  double maxX = -1e300;
  for (int i = 0; i < lens->GridVertexCount(); ++i) maxX = std::max(maxX, lens->pva[i].x);
  EXPECT_NEAR(maxX - lens->GetReferencePoint().x, R - std::sqrt(R * R - r * r), 1e-6);
  EXPECT_NEAR(RimRadius(*lens), r, 1e-6);

  // Schematic: a disc of 50 pixels whatever the aperture.
  display.realDimensions = false;
  display.Reposition();
  EXPECT_NEAR(RimRadius(*lens), 50, 1e-6);
}

// Each surface's vertex is drawn where the ray frame puts the system point (−VCX... as the tracer
// mirrors x), so the traced rays start their pieces on the drawn surfaces.
TEST_F(GeoSystemDisplayTest, TheRaysMeetTheDrawnSurfacesOnTheAxis) {
  AddSinglet();
  Axes().RotateAxis(0, 0, 0);
  display.initialRays.GetAt(0)->y = 5;
  display.initialRays.GetAt(0)->z = -20;
  display.Reposition();
  const RayProjection projection = display.frame.RayFrame();
  const CRay* ray = display.initialRays.GetAt(0)->GetFirstChild();
  for (int surface = 1; surface <= 3; ++surface) {
    SCOPED_TRACE(surface);
    ASSERT_NE(ray, nullptr);
    CMesh& object = *sync.objects.GetAt(surface);
    EXPECT_EQ(ray->name, object.objectName);
    const CModel3D& model = object.GetModel();
    // The vertex of the drawn surface and the ray frame's picture of the system vertex.
    ProjectMesh(object, 1.0);
    const CVertex vertex = object.GetReferencePoint();
    const ScreenPoint drawn =
        ProjectPoint(-model.GetParameterDouble("VCX"), model.GetParameterDouble("VCY"),
                     model.GetParameterDouble("VCZ"), projection, display.distanceScale);
    EXPECT_NEAR(drawn.x, vertex.x, 1.0);
    EXPECT_NEAR(drawn.y, vertex.y, 1.0);
    ray = ray->GetFirstChild();
  }
  // A ray parallel to the axis at height 5 crosses the axis at the focus of the singlet in air:
  // f = R / (n − 1) = 100 behind the principal plane at the curved face, less the thickness over
  // n for the flat back face: 100 − 10/1.5 past the exit vertex, within the paraxial error.
  const CRay* last = display.initialRays.GetAt(0)->GetFirstChild()->GetFirstChild();
  ASSERT_NE(last, nullptr);
  const double dy = std::sin(last->theta * kDegree) * std::sin(last->phi * kDegree);
  const double dz = std::cos(last->theta * kDegree);
  const double crossing = last->z - last->y * dz / dy;
  EXPECT_NEAR(crossing, 10 + 100 - 10 / 1.5, 1.0);
}

TEST_F(GeoSystemDisplayTest, WithTheAxesSelectedNoSurfaceIsRebuilt) {
  AddSinglet();
  display.Reposition();
  CMesh& lens = *sync.objects.GetAt(1);
  lens.Translate({30, 0, 0});
  const CVertex moved = lens.GetReferencePoint();
  display.selection = kAxesObjectName;
  display.Reposition();
  ExpectNear(lens.GetReferencePoint(), moved);
  display.selection = lens.objectName;
  display.Reposition();
  ExpectNear(lens.GetReferencePoint(), moved - CVertex(30, 0, 0));
}

TEST_F(GeoSystemDisplayTest, AnInflatedSurfaceKeepsItsZoomThroughRepositionUntilRealDimensions) {
  AddSinglet();
  display.Reposition();
  CMesh& lens = *sync.objects.GetAt(1);
  display.selection = lens.objectName;
  EXPECT_EQ(display.Zoom(GeoSystemDisplay::kInflateFactor), "Zoom: 1.2");
  display.Reposition();
  EXPECT_DOUBLE_EQ(lens.scale, 1.2);
  EXPECT_NEAR(RimRadius(lens), 60, 1e-6);
  display.selection.clear();
  display.UseLumavertDimensions();
  EXPECT_TRUE(display.realDimensions);
  EXPECT_DOUBLE_EQ(lens.scale, 1.0);
}

TEST_F(GeoSystemDisplayTest, ZoomDoesNothingInTheSection) {
  AddSinglet();
  display.zySection = true;
  EXPECT_EQ(display.Zoom(GeoSystemDisplay::kInflateFactor), "");
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(1)->scale, 1.0);
}

TEST_F(GeoSystemDisplayTest, ScaleUpThenDownReturnsTheDistanceScale) {
  display.ScaleDistance(GeoSystemDisplay::kInflateFactor);
  EXPECT_DOUBLE_EQ(display.distanceScale, 6.0);
  display.ScaleDistance(GeoSystemDisplay::kDeflateFactor);
  EXPECT_NEAR(display.distanceScale, 5.0, 1e-12);
}

TEST_F(GeoSystemDisplayTest, FitToScreenNeedsASurfaceAndThenFillsTheClient) {
  display.FitToScreen(800, 600);
  EXPECT_DOUBLE_EQ(display.distanceScale, 5.0);
  AddSinglet();
  display.Reposition();
  display.FitToScreen(800, 600);
  EXPECT_NE(display.distanceScale, 5.0);
  const ScreenRect bounds = sync.objects.GetScreenBounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_LE(bounds.right, 800 * 1.05);
}

TEST_F(GeoSystemDisplayTest, DrawingShowsEveryObjectTheFrameAndTheRays) {
  AddSinglet();
  display.Reposition();
  display.AlignToTop();
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  EXPECT_GE(canvas.calls.size(), 4u);
  bool redRay = false;
  for (const auto& line : canvas.lines) redRay = redRay || line.pen.colour == Rgb{255, 0, 0};
  EXPECT_TRUE(redRay);
  display.rayTracing = false;
  canvas.lines.clear();
  display.Draw(canvas, AlwaysVisible);
  for (const auto& line : canvas.lines) EXPECT_NE(line.pen.colour, (Rgb{255, 0, 0}));
}

TEST_F(GeoSystemDisplayTest, ScrollSizesAreATenthBeyondTheDrawing) {
  AddSinglet();
  display.Reposition();
  display.AlignToTop();
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  sync.objects.UpdateBounds();
  const ScrollSizes sizes = display.ComputeScrollSizes();
  EXPECT_EQ(sizes.totalWidth,
            sync.objects.boundsMax.sx * 110 / 100 + sync.objects.boundsMin.sx * -10 / 100);
  EXPECT_EQ(sizes.pageWidth, sizes.totalWidth / 10);
  EXPECT_EQ(sizes.lineHeight, sizes.totalHeight / 25);
}

}  // namespace
}  // namespace lumavert::fe
