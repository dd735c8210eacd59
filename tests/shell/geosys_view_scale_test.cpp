// The system view draws every surface at its own scale: a document's system opens, and is fitted
// by Fit To Screen, with each glass surface as tall as its aperture at the distance scale and the
// rays ending inside the picture, for short and long systems alike and for one whose surfaces came
// from the surface panel one by one; after a fit no scroll bar is left to move.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/canvas.h"
#include "tests/shell/geosys_view_fixture.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// The lines drawn in one colour.
class RayLineCanvas : public MeshCanvas {
 public:
  explicit RayLineCanvas(Rgb colour) : colour_(colour) {}
  void Polygon(std::span<const ScreenPoint>, const CanvasPen&, const CanvasBrush&,
               RasterOp) override {}
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override {
    if (pen.colour == colour_) points.insert(points.end(), {from, to});
  }
  std::vector<ScreenPoint> points;

 private:
  Rgb colour_;
};

constexpr double kAperture = 10.0;

// Each glass surface as tall as its aperture at the view's scale, within a pixel; the rays inside
// the viewport and ending no further right than the scene's frame. Returns the rectangle the
// scene and the rays cover.
QRect ExpectDrawnAtScale(CGeoSysView& view) {
  const double scale = view.Display().distanceScale * view.Display().drawingScale;
  CObjectList& objects = view.Sync().objects;
  int glasses = 0;
  for (int i = 1; i < objects.GetCount(); ++i) {
    CMesh& surface = *objects.GetAt(i);
    if (surface.GetModel().GetKey() != "Glass") continue;
    ++glasses;
    const double aperture = surface.GetModel().GetParameterDouble("RAPERT");
    EXPECT_NEAR(surface.boundsMax.sy - surface.boundsMin.sy, 2 * aperture * scale, 1.0)
        << surface.objectName << " at " << scale << " pixels per unit";
  }
  EXPECT_GE(glasses, 2);
  RayLineCanvas canvas(view.Display().rayColour);
  view.Display().Draw(canvas, [](const ScreenRect&) { return true; });
  const ScreenRect scene = objects.GetScreenBounds();
  QRect covered(QPoint(scene.left, scene.top), QPoint(scene.right, scene.bottom));
  EXPECT_FALSE(canvas.points.empty()) << "the rays";
  const QSize client = view.Canvas()->size();
  const QPoint scroll(view.ScrollArea()->horizontalScrollBar()->value(),
                      view.ScrollArea()->verticalScrollBar()->value());
  for (const ScreenPoint& p : canvas.points) {
    covered |= QRect(p.x, p.y, 1, 1);
    EXPECT_LE(p.x, scene.right + 1) << p.x << "," << p.y;
    EXPECT_GE(p.y, scene.top - 1) << p.x << "," << p.y;
    EXPECT_LE(p.y, scene.bottom + 1) << p.x << "," << p.y;
    EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(QPoint(p.x, p.y) - scroll))
        << p.x << "," << p.y << " in " << client.width() << " x " << client.height();
  }
  return covered;
}

// Nothing to scroll after a fit: both bars at their start, without room to move, and hidden once
// the area has seen their ranges.
void ExpectNoScrolling(CGeoSysView& view) {
  QCoreApplication::processEvents();
  for (QScrollBar* bar :
       {view.ScrollArea()->horizontalScrollBar(), view.ScrollArea()->verticalScrollBar()}) {
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isVisible());
  }
}

void AddRays(CGeoSysView& view, double start) {
  CRayList& rays = view.Display().initialRays;
  rays.GetAt(0)->z = start;
  rays.Append(std::make_unique<CRay>(0, kAperture / 2, start, 0, 0));
  rays.Append(std::make_unique<CRay>(0, -kAperture / 2, start, 0, 0));
  view.TraceRays();
}

class GeoSysScaleTest : public GeoSysViewTest, public ::testing::WithParamInterface<double> {};

// A singlet of aperture 10, 1/10 of the system's length thick, its destination at that length.
TEST_P(GeoSysScaleTest, EachSurfaceIsDrawnAtTheScaleOnOpeningAndAfterFitToScreen) {
  const double length = GetParam();
  CMesh* singlet = document->BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(singlet, nullptr);
  const std::string ra = FormatC("%g", kAperture);
  FillSystem(*singlet, {{"Glass",
                         {{"SSHAPE", "S"},
                          {"RC", FormatC("%g", length)},
                          {"RAPERT", ra},
                          {"MEDIUM", "HOMO"},
                          {"NREFRACT", "1.5"}}},
                        {"Glass", {{"VCZ", FormatC("%g", length / 10)}, {"RAPERT", ra}}},
                        {"Destination", {{"VCZ", FormatC("%g", length)}}}});
  document->currentObject = singlet;
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetGeoSysObject(), singlet);
  AddRays(*view, -length / 10);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  {
    SCOPED_TRACE("opened");
    ExpectDrawnAtScale(*view);
    ExpectNoScrolling(*view);
  }
  testing::SaveScreenshot(*FrameOf(view), FormatC("geosys_length_%g_opened", length).c_str());
  // Fitted again after another scale was chosen.
  ASSERT_TRUE(Frame().ExecuteCommand(kIdScaleUp));
  ASSERT_TRUE(Frame().ExecuteCommand(kIdScaleUp));
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
  view->Canvas()->repaint();
  {
    SCOPED_TRACE("fitted");
    ExpectDrawnAtScale(*view);
    ExpectNoScrolling(*view);
  }
  testing::SaveScreenshot(*FrameOf(view), FormatC("geosys_length_%g_fitted", length).c_str());
}

INSTANTIATE_TEST_SUITE_P(Lengths, GeoSysScaleTest, ::testing::Values(20.0, 108.0, 542.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "Length" + std::to_string(static_cast<int>(info.param));
                         });

// A new system, its glass surfaces added one by one on the surface panel: Fit To Screen spreads
// the system over the window, each surface drawn at the scale.
TEST_F(GeoSysViewTest, SurfacesAddedOneByOneAreDrawnAtTheScaleAndFitTheWindow) {
  CMesh* fresh = document->BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(fresh, nullptr);
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetGeoSysObject(), fresh);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  for (int i = 0; i < 2; ++i) {
    view->SelectObject(nullptr);
    CMesh* glass = view->BuildNewSurface("Glass");
    ASSERT_NE(glass, nullptr);
    glass->GetModel().SetParameter("RAPERT", FormatC("%g", kAperture));
    ASSERT_EQ(glass->GetModel().CheckParameters(""), 0);
    view->Reposition();
    view->Canvas()->repaint();
  }
  view->SelectObject(nullptr);
  AddRays(*view, -10);
  view->Canvas()->repaint();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
  view->Canvas()->repaint();
  QRect picture;
  {
    SCOPED_TRACE("fitted");
    picture = ExpectDrawnAtScale(*view);
    ExpectNoScrolling(*view);
  }
  const QSize client = view->Canvas()->size();
  EXPECT_TRUE(picture.width() >= client.width() * 0.85 ||
              picture.height() >= client.height() * 0.85)
      << picture.width() << " x " << picture.height() << " in " << client.width() << " x "
      << client.height();
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_added_one_by_one_fitted"));
}

// What one drawing of the view puts on the screen: the frame drawn around the scene (a closed
// black line of five corners) and the points of the rays.
class FrameAndRaysCanvas : public RayLineCanvas {
 public:
  explicit FrameAndRaysCanvas(Rgb rays) : RayLineCanvas(rays) {}
  void Polyline(std::span<const ScreenPoint> corners, const CanvasPen& pen) override {
    if (corners.size() == 5 && corners.front() == corners.back() && pen.colour == Rgb{0, 0, 0}) {
      frame = QRect(QPoint(corners[0].x, corners[0].y), QPoint(corners[2].x, corners[2].y));
    }
  }
  QRect frame;
};

struct SpreadingRaysCase {
  const char* name;
  double firstY;  // the first ray's height; nine more follow `stepY` apart
  double stepY;
  double startZ;  // where the rays start
};

void PrintTo(const SpreadingRaysCase& c, std::ostream* os) { *os << c.name; }

class FitFramesTheRaysTest : public GeoSysViewTest,
                             public ::testing::WithParamInterface<SpreadingRaysCase> {
 protected:
  // The singlet of aperture 10 whose focus lies at about 108 and destination at 542, its view
  // open on it with ten parallel rays from `c`, traced; null when it did not open.
  CGeoSysView* OpenSpreadingSinglet(const SpreadingRaysCase& c) {
    CMesh* singlet = document->BuildObjectFromModel("GeoSys", 0);
    if (singlet == nullptr) return nullptr;
    FillSystem(*singlet, {{"Glass",
                           {{"SSHAPE", "S"},
                            {"RC", "54"},
                            {"RAPERT", "10"},
                            {"MEDIUM", "HOMO"},
                            {"NREFRACT", "1.5"}}},
                          {"Glass", {{"VCZ", "2"}, {"RAPERT", "10"}, {"MEDIUM", "FREE"}}},
                          {"Destination", {{"VCZ", "542"}}}});
    document->currentObject = singlet;
    CGeoSysView* view = OpenGeoSys();
    if (view == nullptr || view->GetGeoSysObject() != singlet) return nullptr;
    CRayList& rays = view->Display().initialRays;
    rays.RemoveAll();
    for (int k = 0; k < 10; ++k) {
      rays.Append(std::make_unique<CRay>(0, c.firstY + k * c.stepY, c.startZ, 0, 0));
    }
    view->TraceRays();
    return view;
  }
};

// A singlet of aperture 10 focusing at about 108, its destination at 542, and ten parallel rays
// across its aperture: behind the focus they spread far beyond the surfaces (to about -38 at the
// destination for rays above the axis). After Fit To Screen the frame holds every ray and the
// surfaces, and the window holds the frame, with nothing to scroll.
TEST_P(FitFramesTheRaysTest, EveryRayIsInsideTheFrameAndTheWindowAfterTheFit) {
  const SpreadingRaysCase& c = GetParam();
  CGeoSysView* view = OpenSpreadingSinglet(c);
  ASSERT_NE(view, nullptr);
  FrameOf(view)->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
  view->Canvas()->repaint();
  FrameAndRaysCanvas canvas(view->Display().rayColour);
  view->Display().Draw(canvas, [](const ScreenRect&) { return true; });
  ASSERT_FALSE(canvas.frame.isNull()) << "the frame is drawn";
  ASSERT_FALSE(canvas.points.empty()) << "the rays are drawn";
  const QRect& frame = canvas.frame;
  int outside = 0;
  for (const ScreenPoint& p : canvas.points) {
    if (frame.contains(QPoint(p.x, p.y))) continue;
    if (++outside <= 3) ADD_FAILURE() << "ray point " << p.x << "," << p.y << " outside the frame";
  }
  EXPECT_EQ(outside, 0) << "frame " << frame.left() << "," << frame.top() << " to " << frame.right()
                        << "," << frame.bottom();
  const ScreenRect scene = view->Sync().objects.GetScreenBounds();
  EXPECT_TRUE(
      frame.contains(QRect(QPoint(scene.left, scene.top), QPoint(scene.right, scene.bottom))))
      << "the surfaces";
  const QRect client(QPoint(0, 0), view->Canvas()->size());
  EXPECT_TRUE(client.contains(frame))
      << "frame " << frame.left() << "," << frame.top() << " to " << frame.right() << ","
      << frame.bottom() << " in " << client.width() << " x " << client.height();
  ExpectNoScrolling(*view);
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_fit_rays_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Spreads, FitFramesTheRaysTest,
    ::testing::Values(SpreadingRaysCase{"AboveTheAxisSpreadingBelow", 0, 1, -10},
                      SpreadingRaysCase{"BelowTheAxisSpreadingAbove", 0, -1, -10},
                      SpreadingRaysCase{"AcrossTheAperture", -9, 2, -10},
                      SpreadingRaysCase{"StartingFarBeforeTheLens", 0, 1, -300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
