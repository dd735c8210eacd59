// The system display on the shipped surface models: the display frame of the axes object (also
// turned, and with an axis that vanishes), the display parameters of each mode and shape, the
// real dimensions against the sag of a sphere, the rays meeting the drawn surfaces, and the scale
// commands; the ZY section, printing, the hits graph, the ZY readout, the clipboard blocks and
// the context menu.
#include "frontend/workbench/core/geo_system_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/viewers/core/graph.h"
#include "frontend/workbench/core/geo_system_sync.h"
#include "frontend/workbench/core/ray_hits_graph.h"
#include "frontend/workbench/core/system_clipboard.h"
#include "frontend/workbench/core/system_context_menu.h"
#include "frontend/workbench/core/workbench.h"
#include "frontend/workbench/core/zy_measurement.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/system_scene.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ExpectNear;
using testing::GeometryLogCapture;

constexpr double kDegree = 0.017453292519943295;

// Records the lines as well as the polygons.
class LineCanvas : public testing::RecordingCanvas {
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

  // The singlet with three rays parallel to the axis from 20 before it: on it, 8 above and 8 below.
  void AddSingletWithRays() {
    AddSinglet();
    display.initialRays.GetAt(0)->z = -20;
    display.initialRays.Append(std::make_unique<CRay>(0, 8, -20, 0, 0));
    display.initialRays.Append(std::make_unique<CRay>(0, -8, -20, 0, 0));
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
  GeometryLogCapture log;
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

// The section is drawn from the distance scale alone: Inflate and Deflate change it there.
TEST_F(GeoSystemDisplayTest, ZoomInTheSectionScalesTheDistances) {
  AddSinglet();
  display.zySection = true;
  EXPECT_EQ(display.Zoom(GeoSystemDisplay::kInflateFactor), "");
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(1)->scale, 1.0);
  EXPECT_DOUBLE_EQ(display.distanceScale, 6.0);
  display.Zoom(GeoSystemDisplay::kDeflateFactor);
  EXPECT_NEAR(display.distanceScale, 5.0, 1e-12);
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

// Everything a drawing of the display covers: polygons and lines.
ScreenRect DrawnRect(GeoSystemDisplay& display) {
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  ScreenRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  const auto take = [&r](ScreenPoint p) {
    r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
         std::max(r.bottom, p.y)};
  };
  for (const auto& call : canvas.calls) {
    for (ScreenPoint p : call.points) take(p);
  }
  for (const auto& line : canvas.lines) {
    take(line.from);
    take(line.to);
  }
  return r;
}

struct FitCase {
  const char* name;
  bool real;     // "Use LUMAVERT dimensions"
  bool section;  // the ZY section
  double scale;  // the distance scale before the fit
  int width;
  int height;
};

class FitToScreen : public GeoSystemDisplayTest, public ::testing::WithParamInterface<FitCase> {};

// The singlet with rays from 20 before it: the whole picture - surfaces, frame, rays, profiles -
// lies inside the client after the fit, from the top left, and fills one of its sides to within
// a tenth, whether it was far too small or far too large before.
TEST_P(FitToScreen, PutsTheWholePictureInsideTheClientAndFillsIt) {
  const FitCase& c = GetParam();
  AddSingletWithRays();
  display.distanceScale = c.scale;
  display.Reposition();
  if (c.real) display.UseLumavertDimensions();
  if (c.section) display.SetZYSection(true);
  display.FitToScreen(c.width, c.height);
  const ScreenRect drawn = DrawnRect(display);
  EXPECT_EQ(drawn.left, 0);
  EXPECT_EQ(drawn.top, 0);
  EXPECT_LT(drawn.right, c.width);
  EXPECT_LT(drawn.bottom, c.height);
  EXPECT_TRUE(drawn.right >= c.width * 0.85 || drawn.bottom >= c.height * 0.85)
      << drawn.right << " x " << drawn.bottom << " in " << c.width << " x " << c.height;
  // The surfaces stand where the rays meet them: the fit moved the axes with them.
  const ScreenRect bounds = sync.objects.GetScreenBounds();
  EXPECT_GE(bounds.left, 0);
  EXPECT_GE(bounds.top, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToScreen,
    ::testing::Values(FitCase{"Schematic", false, false, 5.0, 680, 420},
                      FitCase{"SchematicFiveTimesTheWindow", false, false, 150.0, 680, 420},
                      FitCase{"SchematicTiny", false, false, 0.05, 1200, 900},
                      FitCase{"Real", true, false, 5.0, 680, 420},
                      FitCase{"RealFiveTimesTheWindow", true, false, 150.0, 680, 420},
                      FitCase{"Section", true, true, 5.0, 680, 420},
                      FitCase{"SectionFiveTimesTheWindow", true, true, 150.0, 680, 420},
                      FitCase{"SectionTall", true, true, 5.0, 300, 900}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitScale, SolvesAFixedPartPlusAProportionalOne) {
  // 40 pixels that do not scale and 3 per unit of scale across, 10 + 1 per unit down.
  const auto extent = [](double s) { return ScreenExtent{40 + 3 * s, 10 + s}; };
  EXPECT_NEAR(*FitScale(1.0, 340, 1000, extent), 100.0, 1e-9);
  EXPECT_NEAR(*FitScale(7.0, 1000, 60, extent), 50.0, 1e-9);
  // What does not scale is larger than the room, or nothing scales.
  EXPECT_EQ(FitScale(1.0, 30, 1000, extent), std::nullopt);
  EXPECT_EQ(FitScale(1.0, 300, 300, [](double) { return ScreenExtent{20, 20}; }), std::nullopt);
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

// A singlet of aperture 10 focusing at about 108 with its destination at 542: ten rays across
// the upper half of its aperture spread behind the focus far beyond the surfaces. The picture's
// bounds take every ray point; after Fit To Screen they lie inside the room the fit leaves, from
// the top left, and the scroll sizes are taken from them.
TEST_F(GeoSystemDisplayTest, ThePictureBoundsHoldTheRaysBeyondTheSurfacesAndAreFitted) {
  AddSurface(
      "Glass",
      {{"SSHAPE", "S"}, {"RC", "54"}, {"RAPERT", "10"}, {"MEDIUM", "HOMO"}, {"NREFRACT", "1.5"}});
  AddSurface("Glass", {{"VCZ", "2"}, {"RAPERT", "10"}, {"MEDIUM", "FREE"}});
  AddSurface("Destination", {{"VCZ", "542"}});
  display.initialRays.RemoveAll();
  for (int k = 0; k < 10; ++k) {
    display.initialRays.Append(std::make_unique<CRay>(0, k, -10, 0, 0));
  }
  display.realDimensions = true;
  display.Reposition();
  constexpr int kWidth = 1000;
  constexpr int kHeight = 500;
  display.FitToScreen(kWidth, kHeight);
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  const ScreenRect picture = display.PictureBounds();
  const ScreenRect surfaces = sync.objects.GetScreenBounds();
  int rayPoints = 0;
  for (const auto& line : canvas.lines) {
    if (line.pen.colour != display.rayColour) continue;
    for (const ScreenPoint p : {line.from, line.to}) {
      ++rayPoints;
      EXPECT_TRUE(p.x >= picture.left && p.x <= picture.right && p.y >= picture.top &&
                  p.y <= picture.bottom)
          << p.x << "," << p.y;
    }
  }
  EXPECT_GT(rayPoints, 40);
  EXPECT_GT(picture.bottom, surfaces.bottom + 20)
      << "the rays spread below the surfaces " << picture.left << "," << picture.top << " "
      << picture.right << "," << picture.bottom << " surfaces " << surfaces.left << ","
      << surfaces.top << " " << surfaces.right << "," << surfaces.bottom;
  EXPECT_LT(picture.left, surfaces.left) << "the rays start before the first surface";
  EXPECT_EQ(picture.left, 0);
  EXPECT_EQ(picture.top, 0);
  EXPECT_LE(picture.right, kWidth * 100 / 110);
  EXPECT_LE(picture.bottom, kHeight * 100 / 110);
  EXPECT_EQ(display.ComputeScrollSizes().totalHeight, picture.bottom * 110 / 100);
}

// A bound view names its document, so that the Window menu tells the views of two documents'
// GeoSys_1 apart; a view of a system file or of nothing names only that.
TEST(SystemViewTitle, ABoundViewNamesItsDocument) {
  EXPECT_EQ(SystemViewTitle("GeoSys_1 ", true, "/runs/A/COMMAND.DAT"),
            "Geometric-optical system: GeoSys_1 of /runs/A/COMMAND.DAT");
  EXPECT_EQ(SystemViewTitle("GeoSys_1 ", true, "Untitled2"),
            "Geometric-optical system: GeoSys_1 of Untitled2");
  EXPECT_EQ(SystemViewTitle(" /sys/singlet.sys", false, "/runs/A/COMMAND.DAT"),
            "Geometric-optical system:  /sys/singlet.sys");
  // No system left (it was deleted): the document still tells the view apart.
  EXPECT_EQ(SystemViewTitle("???", false, "Untitled2"),
            "Geometric-optical system: ??? of Untitled2");
  EXPECT_EQ(SystemViewTitle("???", false, ""), "Geometric-optical system: ???");
  EXPECT_EQ(SystemViewTitle("GeoSys_1 ", true, ""), "Geometric-optical system: GeoSys_1 ");
}

struct RayEndCase {
  const char* name;
  bool real;     // "Use LUMAVERT dimensions"
  bool section;  // the ZY section
};

class RaysEnd : public GeoSystemDisplayTest, public ::testing::WithParamInterface<RayEndCase> {};

// The singlet's destination stands 110 behind the first vertex, so its plane is drawn at the axes'
// x plus 110 times the distance scale. Three rays (on the axis, 8 above and 8 below it, from 20
// before the lens) end there: each one's last drawn point lies on that x within a pixel, and no
// ray piece reaches past it.
TEST_P(RaysEnd, AtTheDestinationPlane) {
  const RayEndCase& c = GetParam();
  AddSingletWithRays();
  display.Reposition();
  if (c.real) display.UseLumavertDimensions();
  if (c.section) display.SetZYSection(true);
  display.FitToScreen(900, 500);
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  const double plane = Axes().GetReferencePoint().x + 110 * display.distanceScale;
  if (c.section) {
    EXPECT_NEAR(display.tracer.originX + 110 * display.distanceScale, plane, 1.0);
  }
  int rightmost = INT_MIN;
  int ending = 0;
  for (const auto& line : canvas.lines) {
    if (line.pen.colour != Rgb{255, 0, 0}) continue;
    rightmost = std::max({rightmost, line.from.x, line.to.x});
    ending += std::abs(line.to.x - plane) <= 1.0;
  }
  EXPECT_NEAR(rightmost, plane, 1.0);
  EXPECT_EQ(ending, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaysEnd,
                         ::testing::Values(RayEndCase{"Schematic", false, false},
                                           RayEndCase{"Real", true, false},
                                           RayEndCase{"Section", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Aligning or moving the whole drawing moves the axes after the last Reposition; the rays follow.
TEST_F(GeoSystemDisplayTest, RaysFollowTheWholeDrawingMovedAfterReposition) {
  AddSinglet();
  display.initialRays.GetAt(0)->z = -20;
  display.Reposition();
  sync.objects.TranslateAll(37, 21, 0);
  LineCanvas canvas;
  display.Draw(canvas, AlwaysVisible);
  const auto first = std::find_if(canvas.lines.begin(), canvas.lines.end(), [](const auto& line) {
    return line.pen.colour == Rgb{255, 0, 0};
  });
  ASSERT_NE(first, canvas.lines.end());
  const CVertex entrance = sync.objects.GetAt(1)->GetReferencePoint();
  EXPECT_NEAR(first->to.x, entrance.x, 1.0);
  EXPECT_NEAR(first->to.y, entrance.y, 1.0);
}

// ---- ZY section and printing ----

TEST_F(GeoSystemDisplayTest, TheSectionShowsRealSizesWithoutZoomsAndKeepsThemWhenLeft) {
  AddSinglet();
  display.Reposition();
  CMesh& lens = *sync.objects.GetAt(1);
  display.selection = lens.objectName;
  display.Zoom(GeoSystemDisplay::kInflateFactor);
  Axes().RotateAxis(30, 0, 0);
  display.SetZYSection(true);
  EXPECT_TRUE(display.zySection);
  EXPECT_TRUE(display.selection.empty());
  EXPECT_TRUE(display.realDimensions);
  EXPECT_DOUBLE_EQ(lens.scale, 1.0);
  // The axes are as their model builds them again.
  ExpectNear(display.frame.e1, {0, 1, 0});
  // Aligned in the real sizes: nothing reaches above or left of the view.
  const ScreenRect bounds = sync.objects.GetScreenBounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  display.SetZYSection(false);
  EXPECT_FALSE(display.zySection);
  EXPECT_TRUE(display.realDimensions);
}

TEST_F(GeoSystemDisplayTest, PrintingFitsTheSceneIntoThePageAndRestoresTheScale) {
  AddSinglet();
  display.Reposition();
  sync.objects.UpdateBounds();
  const double width = sync.objects.boundsMax.x - sync.objects.boundsMin.x;
  const double height = sync.objects.boundsMax.y - sync.objects.boundsMin.y;
  display.BeginPrinting(4000, 6000);
  const double scale = 0.95 * std::min(4000 / width, 6000 / height);
  EXPECT_DOUBLE_EQ(display.drawingScale, scale);
  // Centred: the margins left and right (and above and below) are equal within a pixel.
  const ScreenPoint offset = display.PageOffset(4000, 6000);
  const double left = sync.objects.boundsMin.x * scale + offset.x;
  const double right = 4000 - (sync.objects.boundsMax.x * scale + offset.x);
  EXPECT_NEAR(left, right, 1.0);
  const double top = sync.objects.boundsMin.y * scale + offset.y;
  EXPECT_NEAR(top, 6000 - (sync.objects.boundsMax.y * scale + offset.y), 1.0);
  display.EndPrinting();
  EXPECT_DOUBLE_EQ(display.drawingScale, 1.0);
  EXPECT_TRUE(display.recomputeAll);
}

// On a page of 12 pixels per screen pixel the rays and the frame are drawn 12 pixels wide in their
// colours; after printing, one pixel again.
TEST_F(GeoSystemDisplayTest, PrintedRaysAndLinesAreAsWideAsAScreenPixelOnThePage) {
  AddSinglet();
  display.Reposition();
  const auto widths = [this](const Rgb& colour) {
    LineCanvas canvas;
    display.Draw(canvas, AlwaysVisible);
    std::vector<int> found;
    for (const auto& line : canvas.lines) {
      if (line.pen.colour == colour) found.push_back(line.pen.width);
    }
    return found;
  };
  display.BeginPrinting(4000, 6000, 12);
  const std::vector<int> rays = widths(Rgb{255, 0, 0});
  ASSERT_FALSE(rays.empty());
  EXPECT_EQ(rays, std::vector<int>(rays.size(), 12));
  const std::vector<int> frame = widths(Rgb{0, 0, 0});
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame, std::vector<int>(frame.size(), 12));
  display.EndPrinting();
  const std::vector<int> shown = widths(Rgb{255, 0, 0});
  EXPECT_EQ(shown, std::vector<int>(shown.size(), 1));
}

TEST(PrintCaption, NamesTheSystemElseItsFileElseNone) {
  EXPECT_EQ(PrintCaption("/d/lens.lmv", "GeoSys_1", "a.sys"), "/d/lens.lmv GeoSys_1");
  EXPECT_EQ(PrintCaption("/d/lens.lmv", "", "a.sys"), "/d/lens.lmv a.sys");
  EXPECT_EQ(PrintCaption("Untitled", "", ""), "Untitled ???");
}

// ---- Ray hits ----

TEST_F(GeoSystemDisplayTest, HitsOnASurfaceNoRayReachesGiveAnEmptyCurveAndTheAperture) {
  AddSinglet();
  CMesh* stop =
      AddSurface("Aperture", {{"VCY", "500"}, {"VCZ", "50"}, {"RAPER1", "4"}, {"RAPER2", "12"}});
  display.Reposition();
  std::vector<const CRay*> hits{nullptr};
  CollectHits(display.initialRays, stop->objectName, hits);
  EXPECT_TRUE(hits.empty());
  CGraph graph;
  FillRayHitsGraph(graph, hits, ReadHitsAperture(stop->GetModel()));
  ASSERT_EQ(graph.GetCurveCount(), 3);
  EXPECT_EQ(graph.GetCurve(0)->GetPointCount(), 0);
  EXPECT_EQ(graph.GetCurve(0)->pointType, 8);
  EXPECT_TRUE(graph.axes);
  EXPECT_FALSE(graph.frame);
  for (int c = 1; c <= 2; ++c) {
    const CKurve& circle = *graph.GetCurve(c);
    const double radius = c == 1 ? 12 : 4;
    ASSERT_EQ(circle.GetPointCount(), 30);
    EXPECT_NEAR(circle.GetYSet().GetAt(0), radius, 1e-12) << "starts at the top";
    EXPECT_NEAR(circle.GetXSet().GetAt(29), 0, 1e-12) << "ends on the first point";
    for (int k = 0; k < 30; ++k) {
      EXPECT_NEAR(std::hypot(circle.GetXSet().GetAt(k), circle.GetYSet().GetAt(k)), radius, 1e-9);
    }
  }
}

TEST_F(GeoSystemDisplayTest, TheHitsAreTheRaysMadeAtTheSurfaceInTheirSurfacesFrame) {
  AddSinglet();
  display.initialRays.GetAt(0)->z = -20;
  display.initialRays.Append(std::make_unique<CRay>(0, 8, -20, 0, 0));
  display.Reposition();
  const std::string exit = sync.objects.GetAt(2)->objectName;
  std::vector<const CRay*> hits;
  CollectHits(display.initialRays, exit, hits);
  ASSERT_EQ(hits.size(), 2u);
  CGraph graph;
  FillRayHitsGraph(graph, hits, ReadHitsAperture(sync.objects.GetAt(2)->GetModel()));
  const CKurve& points = *graph.GetCurve(0);
  ASSERT_EQ(points.GetPointCount(), 2);
  EXPECT_EQ(points.GetXSet().GetName(), "X");
  EXPECT_EQ(points.GetYSet().GetName(), "Y");
  EXPECT_DOUBLE_EQ(points.GetYSet().GetAt(1), hits[1]->hitY);
  // The ray at height 8 leaves the flat face lower, bent towards the axis by the curved face.
  EXPECT_GT(points.GetYSet().GetAt(1), 0);
  EXPECT_LT(points.GetYSet().GetAt(1), 8);
}

TEST(RayHitsGraph, ACylinderWithLphi90ShowsItsRectangleWithTheLengthUpright) {
  HitsAperture cylinder;
  cylinder.shape = "Cylindrical";
  cylinder.outer = -5;
  cylinder.halfLength = 30;
  cylinder.axisAngle = 90;
  CGraph graph;
  FillRayHitsGraph(graph, {}, cylinder);
  ASSERT_EQ(graph.GetCurveCount(), 2);
  const CKurve& outline = *graph.GetCurve(1);
  ASSERT_EQ(outline.GetPointCount(), 5);
  EXPECT_EQ(outline.lineWidth, 2);
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  outline.GetRanges(xmin, xmax, ymin, ymax);
  EXPECT_NEAR(xmax, 5, 1e-9);
  EXPECT_NEAR(xmin, -5, 1e-9);
  EXPECT_NEAR(ymax, 30, 1e-9);
  EXPECT_NEAR(ymin, -30, 1e-9);
}

TEST(RayHitsGraph, WithoutAnApertureTheGraphKeepsItsFrame) {
  CGraph graph;
  FillRayHitsGraph(graph, {}, HitsAperture{});
  EXPECT_EQ(graph.GetCurveCount(), 1);
  EXPECT_FALSE(graph.axes);
  EXPECT_TRUE(graph.frame);
}

// ---- ZY readout and measurement ----

TEST(ZYMeasurement, TheReadoutCountsYUpwardsFromTheSectionOrigin) {
  const ScreenPoint origin{100, 200};
  const ZYPoint above = ZYPointAt({150, 150}, {0, 0}, origin, 5);
  EXPECT_DOUBLE_EQ(above.z, 10);
  EXPECT_DOUBLE_EQ(above.y, 10);
  const ZYPoint scrolled = ZYPointAt({150, 150}, {50, 100}, origin, 5);
  EXPECT_DOUBLE_EQ(scrolled.z, 20);
  EXPECT_DOUBLE_EQ(scrolled.y, -10);
  ZYMeasurement measurement;
  EXPECT_EQ(measurement.Track({150, 150}, above, false), " 10,10 ");
  EXPECT_FALSE(measurement.HasLine());
}

TEST(ZYMeasurement, AHorizontalMoveWithCtrlMeasuresTheChangeOfZ) {
  const ScreenPoint origin{100, 200};
  ZYMeasurement measurement;
  measurement.Track({150, 150}, ZYPointAt({150, 150}, {0, 0}, origin, 4), false);
  const std::string text =
      measurement.Track({187, 150}, ZYPointAt({187, 150}, {0, 0}, origin, 4), true);
  EXPECT_EQ(text, "-> 9.25 <-");
  EXPECT_TRUE(measurement.HasLine());
  EXPECT_EQ(measurement.lineStart, (ScreenPoint{150, 150}));
  EXPECT_EQ(measurement.lineEnd, (ScreenPoint{187, 150}));
  // Letting Ctrl go starts again where the mouse is.
  measurement.Track({190, 160}, ZYPointAt({190, 160}, {0, 0}, origin, 4), false);
  EXPECT_FALSE(measurement.HasLine());
  EXPECT_DOUBLE_EQ(measurement.start.z, 22.5);
}

// ---- Clipboard ----

struct PasteCase {
  const char* name;
  std::string text;
  size_t lines;  // 0: refused; else the lines before the added QUIT line
};

class SurfacePaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(SurfacePaste, TakesBlockTextWhateverItsLineEnds) {
  const std::vector<std::string> lines = SurfacePasteLines(GetParam().text);
  if (GetParam().lines == 0) {
    EXPECT_TRUE(lines.empty());
    return;
  }
  ASSERT_EQ(lines.size(), GetParam().lines + 1);
  EXPECT_EQ(lines.back(), "                             QUIT  ");
  EXPECT_EQ(lines[1], "$#");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfacePaste,
    ::testing::Values(PasteCase{"RemarkFirstCrLf", "! lens\r\n$#\r\nkey\r\n", 3},
                      PasteCase{"DollarFirstLf", "$ x\n$#\nkey\nvalue", 4},
                      PasteCase{"RemarkFirstCr", "! lens\r$#\rkey\r", 3},
                      PasteCase{"TwoLines", "! lens\r\n$#\r\n", 0},
                      PasteCase{"PlainText", "lens\n$#\nkey\n", 0},
                      PasteCase{"EmptyFirstLine", "\n$#\nkey\n", 0}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(GeoSystemDisplayTest, ACopiedSurfaceStartsWithItsRemarksAndPastesBehindTheSelection) {
  AddSinglet();
  CMesh& entrance = *sync.objects.GetAt(1);
  entrance.GetModel().SetParameter("RC", "42");
  ASSERT_EQ(entrance.GetModel().CheckParameters(""), 0);
  const std::string text = SurfaceClipboardText(entrance);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], '!');
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  GeometryLogCapture log;
  const std::vector<std::string> names =
      BuildPastedSurfaces(sync, SurfacePasteLines(text), &entrance);
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(sync.objects.GetCount(), 5);
  CMesh& pasted = *sync.objects.GetAt(2);
  EXPECT_EQ(pasted.objectName, names[0]);
  EXPECT_EQ(pasted.GetModel().GetKey(), "Glass");
  EXPECT_DOUBLE_EQ(pasted.GetModel().GetParameterDouble("RC"), 42);
  bool counted = false;
  for (const auto& line : log.lines) {
    counted = counted || line.text.find(" 1 new object(s) inserted from clipboard.") == 0;
  }
  EXPECT_TRUE(counted);
}

// ---- Context menu ----

struct MenuCase {
  const char* name;
  std::string selection;
  bool tracing;
  bool section;
  // id, text and enabled state of the items that depend on the state
  std::vector<ContextMenuItem> expected;
};

class ContextMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenu, ItemsFollowTheSelectionTracingAndSection) {
  const MenuCase& c = GetParam();
  const std::vector<ContextMenuItem> items = SystemContextMenu(c.selection, c.tracing, c.section);
  for (const ContextMenuItem& want : c.expected) {
    bool found = false;
    for (const ContextMenuItem& item : items) {
      if (item.id != want.id) continue;
      found = true;
      EXPECT_EQ(item.text, want.text) << want.id;
      EXPECT_EQ(item.enabled, want.enabled) << want.id;
    }
    EXPECT_TRUE(found) << want.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContextMenu,
                         ::testing::Values(MenuCase{"NothingSelected",
                                                    "",
                                                    true,
                                                    false,
                                                    {{32896, "Edit ...", true},
                                                     {32897, "Delete ", false},
                                                     {32900, "View Hits ...", false},
                                                     {32898, "Trace Rays", true},
                                                     {32899, "Initial Rays ...", true},
                                                     {32903, "2D view (ZY section)", true},
                                                     {32901, "Options ...", true}}},
                                           MenuCase{"AxesSelected",
                                                    "Coordinates_1",
                                                    true,
                                                    true,
                                                    {{32896, "Edit ...", false},
                                                     {32897, "Delete ", false},
                                                     {32900, "View Hits ...", false},
                                                     {32903, "3D view", true}}},
                                           MenuCase{"SurfaceSelected",
                                                    "Glass_2",
                                                    true,
                                                    false,
                                                    {{32896, "Edit Glass_2 ...", true},
                                                     {32897, "Delete Glass_2", true},
                                                     {32900, "View Hits on Glass_2", true}}},
                                           MenuCase{"TracingOff",
                                                    "Glass_2",
                                                    false,
                                                    false,
                                                    {{32900, "View Hits on Glass_2", false},
                                                     {32898, "Trace Rays", false},
                                                     {32899, "Initial Rays ...", false}}}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
