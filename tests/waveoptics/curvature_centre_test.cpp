// A beam converging towards the centre of a curvature kept beside the mesh, focused by PROP, or
// diverging from it, magnified by PROP, on generated scenes: a Gaussian anywhere on an even or
// odd mesh, the curvature centre anywhere about it, between the samples or on them. Against the
// closed forms: the focus keeps the power and lands at the curvature centre, its 1/e radius
// F/(pi w); the diverging beam keeps the power and grows about the centre, x -> XC + M (x - XC),
// its 1/e radius M w. The focal mesh spans F NMAX/LMAX about the axis, not about the centre: a
// focus that lands near its edge loses light there, which PROP tells (and then ends the run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "engine/waveoptics/environment_propagation.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/property.h"
#include "tests/waveoptics/propagation_test_beam.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct PowerAndCentre {
  double power = 0, x = 0, y = 0, r2 = 0;
};

PowerAndCentre Measure(const MESH& mesh, const ComplexArray& a) {
  PowerAndCentre m;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double p = std::norm(a(j, k));
      m.power += p;
      m.x += p * mesh.X(j);
      m.y += p * mesh.Y(k);
    }
  }
  m.x /= m.power;
  m.y /= m.power;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double dx = mesh.X(j) - m.x, dy = mesh.Y(k) - m.y;
      m.r2 += std::norm(a(j, k)) * (dx * dx + dy * dy);
    }
  }
  m.r2 /= m.power;
  m.power *= static_cast<double>(mesh.DX) * mesh.DY;
  return m;
}

// A Gaussian of 1/e radius w at (bx, by), tilted by u along X, on n points over `length`, with a
// curvature of radius f converging towards (xc, yc) kept beside the mesh, focused by PROP over f:
// the beam before, the focus after, and what the move to the centre's place kept and dropped.
struct Focused {
  PowerAndCentre before, after;
  MovedLight light;
  double dx = 0;  // the focal pixel
  bool ran = false;
};

Focused FocusAt(int n, double length, double w, double bx, double by, double u, double xc,
                double yc, double f) {
  Beam b(n, static_cast<float>(length));
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, w, bx, by, u);
  Focused r;
  r.before = Measure(b.mesh, b.ax);
  b.beamst.CR = -1 / f;
  b.beamst.XC = static_cast<float>(xc);
  b.beamst.YC = static_cast<float>(yc);
  b.step.ZPROP = static_cast<float>(f);
  b.step.ZDIR = 1;
  b.step.PROPZ = true;
  r.ran = FocusConvergingBeam(b.Records(), {b.ax, b.ay, b.bx, b.by}, static_cast<float>(2 * w),
                              &r.light);
  r.after = Measure(b.mesh, b.ax);
  r.dx = b.mesh.DX;
  return r;
}

TEST(CurvatureCentreProperties, FocusKeepsThePowerAtTheCentre) {
  lumavert::test::CheckProperty(40, [] {
    const int n = *rc::gen::element(96, 97, 128, 129);
    const double dx = *rc::gen::inRange(150, 301) / 100.0;
    const double w = *rc::gen::inRange(40, 71) / 10.0;  // pixels
    const double lengths = *rc::gen::inRange(2, 11);    // F in mesh lengths
    const double length = n * dx, f = lengths * length;
    // A tilt along X within a fifth of the band: the focus moves by about F u, and its place is
    // checked untilted only.
    const double u = *rc::gen::element(0.0, 0.0, *rc::gen::inRange(-20, 21) / 100.0 * 0.5 / dx);
    // The curvature centre anywhere on the central half of the mesh, between the samples or on
    // them, and the beam anywhere the pupil read about it holds (the mesh's half length from
    // the centre), on the mesh: the pupil is read at x/w, which drifts off the samples away from
    // the centre, as the band-limited field gives it (read bilinearly, a beam 17 off lost 1.4e-3,
    // w = 6, F = 288 on 96 points of 1.5; a tilted one far off 2.8e-3).
    double xc = *rc::gen::inRange(-25 * n, 25 * n + 1) / 100.0;
    const double yc = *rc::gen::inRange(-25 * n, 25 * n + 1) / 100.0;
    const double room = n / 2.0 - 3 * w - 1;
    // Or, one scene in three, the centre where the focus (XC + F u) lands near an edge of the
    // focal mesh, which spans F NMAX/LMAX about the axis, not about the centre: from four standard
    // deviations of its intensity inside the edge to one beyond it, as near as a beam on the mesh
    // allows (the centre within twice the room of the origin).
    if (*rc::gen::element(false, false, true)) {
      const double pixel = f / (n * dx), side = *rc::gen::element(-1.0, 1.0);
      const double edge = side < 0 ? -(n / 2 + 0.5) * pixel : (n - 1 - n / 2 + 0.5) * pixel;
      const double sigma = f / (kPi * w * dx) / 2;
      const double focus = edge - side * *rc::gen::inRange(-10, 41) / 10.0 * sigma;
      xc = std::clamp((focus - f * u) / dx, -2 * room, 2 * room);
    }
    const auto place = [room](double c, int part) {
      return std::clamp(c + part / 100.0 * room, -room, room);
    };
    const double bx = place(xc, *rc::gen::inRange(-100, 101));
    const double by = place(yc, *rc::gen::inRange(-100, 101));
    RC_LOG() << "BEAM SG  BCX,BCY: " << bx * dx << " " << by * dx << "  1/e radii: " << w * dx
             << "  tilt sine " << u << "  NMAX,NMAY: " << n << " " << n << "  LMAX,LMAY: " << length
             << " " << length << "\nLENS GENL  LCX,LCY: " << xc * dx << " " << yc * dx
             << "  NA1,NA2,FL: 0 0.2 " << f << "  Multiply curvature: N\nPROP " << f
             << "  Multiply curvature: N\n";

    const Focused r = FocusAt(n, length, w * dx, bx * dx, by * dx, u, xc * dx, yc * dx, f);
    RC_ASSERT(r.ran);
    const MovedLight& light = r.light;
    const double dropped = light.DroppedShare();
    const PowerAndCentre& after = r.after;
    const double kept = after.power / r.before.power;
    RC_LOG() << "power " << kept << " (told dropped " << dropped << "), focus at " << after.x << " "
             << after.y << " (pixel " << r.dx << "), all the light about " << light.CentroidX()
             << " " << light.CentroidY() << ", rms radius " << std::sqrt(after.r2) << "\n";
    // What the move to the centre's place drops is told, all of it: PROP ends the run with it
    // above kCurvatureMoveDropLimit, and the rest is the power kept.
    RC_ASSERT(std::fabs(kept + dropped - 1) <= 1e-3);
    if (dropped > kCurvatureMoveDropLimit) {
      // All the light, the dropped part where it would stand, centres on the focus.
      if (u != 0) return;
      RC_ASSERT(std::fabs(light.CentroidX() - xc * dx) <= 0.005 * r.dx);
      RC_ASSERT(std::fabs(light.CentroidY() - yc * dx) <= 0.005 * r.dx);
      return;
    }
    RC_ASSERT(std::fabs(kept - 1) <= 1e-3);
    if (u != 0) return;
    RC_ASSERT(std::fabs(after.x - xc * dx) <= 0.005 * r.dx);
    RC_ASSERT(std::fabs(after.y - yc * dx) <= 0.005 * r.dx);
    // A Gaussian of 1/e amplitude radius W has <r^2> = W^2/2: F/(pi w) paraxially, about the
    // centre; a beam off it fills a pupil stretched radially by 1/w^3 there, and focuses narrower.
    if (std::hypot(bx - xc, by - yc) > 0.7 * w) return;
    const double waist = f / (kPi * w * dx);
    RC_ASSERT(std::fabs(std::sqrt(2 * after.r2) / waist - 1) <= 5e-3);
  });
}

// A centre 0.003 of a pixel off whole pupil pixels (6.006 on 1.5) and off whole focal pixels
// (on 2): within the rounding a located point is allowed, where the pupil was read and the focus
// copied bilinearly at that fraction, which lost 2.7e-4 of the power (5e-5 on the samples).
TEST(ConvergingBeamCentre, JustOffWholePixelsKeepsThePower) {
  const int n = 96;
  const double dx = 1.5, w = 4 * dx, length = n * dx, f = 2 * length, xc = 6.006;
  const Focused r = FocusAt(n, length, w, xc, 0, 0, xc, 0, f);
  ASSERT_TRUE(r.ran);
  EXPECT_NEAR(r.after.power / r.before.power, 1, 1e-4);
  EXPECT_NEAR(r.after.x, xc, 0.005 * r.dx);
  EXPECT_NEAR(std::sqrt(2 * r.after.r2) / (f / (kPi * w)), 1, 5e-4);
}

// A focus that lands near the edge of the focal mesh, which spans F NMAX/LMAX about the axis (not
// about the curvature centre), on 97 points of 2.67 (the focal mesh 194 across for F = 517.98, two
// mesh lengths): a Gaussian of 1/e radius w (pixels) at (bx, by), its curvature centre at
// (xc, yc), tilted by u along X, in pixels of the beam's mesh. The focus lands at
// (XC + F u, YC) with a 1/e radius F/(pi w); what lies beyond the edge is dropped, and all of it
// is told.
struct EdgeFocusCase {
  const char* name;
  double bx, by, xc, yc, u;
};

class FocusNearTheFocalMeshEdge : public ::testing::TestWithParam<EdgeFocusCase> {};

TEST_P(FocusNearTheFocalMeshEdge, TellsAllItDrops) {
  const EdgeFocusCase& c = GetParam();
  const int n = 97;
  const double dx = 2.67, w = 4 * dx, length = n * dx, f = 2 * length;
  const double fx = c.xc * dx + f * c.u, fy = c.yc * dx;
  const Focused r = FocusAt(n, length, w, c.bx * dx, c.by * dx, c.u, c.xc * dx, fy, f);
  ASSERT_TRUE(r.ran);
  const double dropped = r.light.DroppedShare();
  EXPECT_NEAR(r.after.power / r.before.power + dropped, 1, 1e-4);
  // All the light, the dropped part where it would stand, centres on the focus.
  EXPECT_NEAR(r.light.CentroidX(), fx, 0.1 * r.dx);
  EXPECT_NEAR(r.light.CentroidY(), fy, 0.1 * r.dx);
  // The Gaussian's tails beyond the edges, half a pixel beyond the outermost samples (half the
  // focal mesh from the axis); the intensity's standard deviation is half the 1/e radius.
  const double sigma = f / (kPi * w) / 2, edge = f / (2 * dx);
  const auto tails = [&](double focus) {
    return 0.5 * std::erfc((edge + focus) / (sigma * std::sqrt(2.0))) +
           0.5 * std::erfc((edge - focus) / (sigma * std::sqrt(2.0)));
  };
  EXPECT_NEAR(dropped / (tails(fx) + tails(fy)), 1, 0.1) << dropped;
}

// TiltedTowardsTheEdge is the property's counterexample: a Gaussian of 1/e radius 10.68 at
// (-94.785, -94.785), 42 off a curvature centre at (-64.7475, -64.7475), tilted by -0.0374532:
// the focus lands at XC + F u = -84.15, 12.9 from the edge, where the Gaussian's tail holds
// 4.80 %. The move to the centre's place dropped 5.04 % and told 4.12 % (the samples that landed
// beyond the edge, a column short of what the moved samples cleared); the run ended naming 3.86 %.
// The others land the focus at the same place untilted, the centre moved there, and with the
// beam on its centre: the class is a focus near the focal mesh's edge, whatever puts it there.
INSTANTIATE_TEST_SUITE_P(Found, FocusNearTheFocalMeshEdge,
                         ::testing::Values(EdgeFocusCase{"TiltedTowardsTheEdge", -35.5, -35.5,
                                                         -24.25, -24.25, -0.2 * 0.5 / 2.67},
                                           EdgeFocusCase{"CentreNearTheEdgeUntilted", -35.5, -35.5,
                                                         -84.1477 / 2.67, -24.25, 0},
                                           EdgeFocusCase{"BeamOnItsCentreTiltedTowardsTheEdge",
                                                         -24.25, -24.25, -24.25, -24.25,
                                                         -0.2 * 0.5 / 2.67}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tilted Gaussian far off the centre (40 and -25 pixels, tilted by a tenth of the band): its
// pupil points drift up to 0.2 of a pixel off the samples, where bilinear weights lost 2.8e-3 of
// a tilted beam's power.
TEST(ConvergingBeamCentre, TiltedFarOffTheCentreKeepsThePower) {
  const int n = 128;
  const double dx = 1.5, w = 6 * dx, length = n * dx, f = 2 * length;
  const Focused r = FocusAt(n, length, w, 40 * dx, -25 * dx, 0.1 * 0.5 / dx, 0, 0, f);
  ASSERT_TRUE(r.ran);
  EXPECT_NEAR(r.after.power / r.before.power, 1, 1e-4);
}

// A diverging scene in pixels of the first mesh: n points of spacing dx, a Gaussian of 1/e radius
// w at (bx, by), its curvature of radius `radius` (wavelengths) about (xc, yc), carried over the
// distance that magnifies it by m, forward (dir 1) or backward (-1).
struct DivergingScene {
  int n;
  double dx, w, xc, yc, bx, by, radius, m, dir;
};

// The magnified beam against the closed form: its power over the power it had, its centroid's
// distance from XC + M (x - XC) in pixels of the new mesh, its 1/e radius over M w.
struct DivergingResult {
  bool ran = false;
  double power = 0, offX = 0, offY = 0, radius = 0;
  bool centreKept = false;
  MovedLight light;  // what the move about the centre kept and dropped
  double dx = 0;     // the grown pixel
};

DivergingResult Diverge(const DivergingScene& c) {
  const double length = c.n * c.dx, z = c.dir * (c.m - 1) * c.radius;
  Beam b(c.n, static_cast<float>(length));
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, c.w * c.dx, c.bx * c.dx, c.by * c.dx);
  const PowerAndCentre before = Measure(b.mesh, b.ax);
  b.beamst.CR = c.dir / c.radius;
  b.beamst.XC = static_cast<float>(c.xc * c.dx);
  b.beamst.YC = static_cast<float>(c.yc * c.dx);
  b.step.ZPROP = static_cast<float>(z);
  b.step.ZDIR = static_cast<float>(c.dir);
  b.step.PROPZ = true;
  DivergingResult r;
  r.ran = MagnifyDivergingBeam(b.Records(), {b.ax, b.ay, b.bx, b.by}, &r.light);
  r.dx = b.mesh.DX;
  const PowerAndCentre after = Measure(b.mesh, b.ax);
  const double m = 1 + static_cast<double>(b.step.ZPROP) * (c.dir / c.radius);
  r.power = after.power / before.power;
  r.offX = (after.x - (c.xc + m * (c.bx - c.xc)) * c.dx) / b.mesh.DX;
  r.offY = (after.y - (c.yc + m * (c.by - c.yc)) * c.dx) / b.mesh.DY;
  r.radius = std::sqrt(2 * after.r2) / (m * c.w * c.dx);
  r.centreKept = b.beamst.XC == static_cast<float>(c.xc * c.dx) &&
                 b.beamst.YC == static_cast<float>(c.yc * c.dx);
  return r;
}

TEST(CurvatureCentreProperties, DivergingBeamGrowsAboutTheCentre) {
  lumavert::test::CheckProperty(60, [] {
    DivergingScene c;
    c.n = *rc::gen::element(96, 97, 128, 129);
    c.dx = *rc::gen::inRange(150, 301) / 100.0;
    c.w = *rc::gen::inRange(40, 71) / 10.0;
    // The centre anywhere on the central quarter of the mesh, between the samples or on them,
    // the beam within a radius of it: magnified, it stays three radii inside the grown mesh.
    c.xc = *rc::gen::inRange(-12 * c.n, 12 * c.n + 1) / 100.0;
    c.yc = *rc::gen::inRange(-12 * c.n, 12 * c.n + 1) / 100.0;
    c.bx = c.xc + *rc::gen::inRange(-70, 71) / 100.0 * c.w;
    c.by = c.yc + *rc::gen::inRange(-70, 71) / 100.0 * c.w;
    c.radius = *rc::gen::inRange(2, 11) * c.n * c.dx;  // in mesh lengths
    c.m = *rc::gen::inRange(105, 301) / 100.0;
    // Or, one scene in three, the centre on one side and the beam where it grows to near the
    // grown mesh's edge on the other, from four standard deviations of its intensity inside the
    // edge to one beyond it, as near as a beam on the mesh allows.
    if (*rc::gen::element(false, false, true)) {
      const double room = c.n / 2.0 - 3 * c.w - 1, side = *rc::gen::element(-1.0, 1.0);
      c.xc = -side * *rc::gen::inRange(0, static_cast<int>(100 * room)) / 100.0;
      const double edge = side < 0 ? -(c.n / 2 + 0.5) * c.m : (c.n - 1 - c.n / 2 + 0.5) * c.m;
      const double grown = edge - side * *rc::gen::inRange(-10, 41) / 10.0 * c.m * c.w / 2;
      c.bx = std::clamp(c.xc + (grown - c.xc) / c.m, -room, room);
    }
    c.dir = *rc::gen::element(1.0, -1.0);  // backward: a converging lens behind it
    const double length = c.n * c.dx;
    RC_LOG() << "BEAM SG  BCX,BCY: " << c.bx * c.dx << " " << c.by * c.dx
             << "  1/e radii: " << c.w * c.dx << "  NMAX,NMAY: " << c.n << " " << c.n
             << "  LMAX,LMAY: " << length << " " << length
             << "\nLENS GENL  LCX,LCY: " << c.xc * c.dx << " " << c.yc * c.dx << "  NA1,NA2,FL: 0 "
             << -c.dir * 0.6 << " " << -c.dir * c.radius << "  Multiply curvature: N\nPROP "
             << c.dir * (c.m - 1) * c.radius << "  Multiply curvature: N\n";
    const DivergingResult r = Diverge(c);
    RC_LOG() << "power " << r.power << " (told dropped " << r.light.DroppedShare()
             << "), centre off by " << r.offX << " " << r.offY << " px, 1/e radius " << r.radius
             << " of M w\n";
    RC_ASSERT(r.ran);
    RC_ASSERT(r.centreKept);
    // What the move about the centre drops is told, all of it: PROP ends the run with it above
    // kCurvatureMoveDropLimit, where all the light, the dropped part where it would stand, grows
    // about the centre.
    const double dropped = r.light.DroppedShare();
    RC_ASSERT(std::fabs(r.power + dropped - 1) <= 1e-4);
    if (dropped > kCurvatureMoveDropLimit) {
      const double grownX = (c.xc + c.m * (c.bx - c.xc)) * c.dx;
      const double grownY = (c.yc + c.m * (c.by - c.yc)) * c.dx;
      RC_ASSERT(std::fabs(r.light.CentroidX() - grownX) <= 0.005 * r.dx);
      RC_ASSERT(std::fabs(r.light.CentroidY() - grownY) <= 0.005 * r.dx);
      return;
    }
    RC_ASSERT(std::fabs(r.power - 1) <= 1e-4);
    RC_ASSERT(std::fabs(r.offX) <= 0.005);
    RC_ASSERT(std::fabs(r.offY) <= 0.005);
    RC_ASSERT(std::fabs(r.radius - 1) <= 1e-3);
  });
}

struct DivergingCase {
  const char* name;
  DivergingScene scene;
};

class DivergingBeamCentre : public ::testing::TestWithParam<DivergingCase> {};

TEST_P(DivergingBeamCentre, GrowsAboutTheCentre) {
  const DivergingResult r = Diverge(GetParam().scene);
  ASSERT_TRUE(r.ran);
  EXPECT_NEAR(r.power, 1, 1e-4);
  EXPECT_NEAR(r.offX, 0, 0.005);
  EXPECT_NEAR(r.offY, 0, 0.005);
  EXPECT_NEAR(r.radius, 1, 1e-3);
  EXPECT_TRUE(r.centreKept);
}

// Counterexamples of the property: a move of -2.006 and -4.003 new pixels, within the rounding
// a located point may have of whole pixels, was copied bilinearly and lost 7.4e-4 of the power.
INSTANTIATE_TEST_SUITE_P(Found, DivergingBeamCentre,
                         ::testing::Values(DivergingCase{
                             "JustOffWholePixels",
                             {97, 1.5, 4, -4.58, -9.14, -7.38, -11.94, 291, 1.78, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A beam 53.3 pixels from its diverging curvature's centre, between the samples, grown twice: the
// mesh grows about the axis and the beam about the centre, which takes it to 86.3 on a mesh whose
// last sample lies at 94 (grown 1/e radius 8): the Gaussian's samples beyond it are dropped, and
// all of them are told, as the focus's are. The closed form sums the grown Gaussian's samples
// (intensity exp(-x^2/(2 sigma^2)), sigma half the 1/e radius) beyond the last sample over all.
TEST(DivergingBeamEdge, GrownNearTheMeshEdgeTellsAllItDrops) {
  const DivergingScene c{96, 1, 4, -20.3, 0, 33, 0, 200, 2, 1};
  const DivergingResult r = Diverge(c);
  ASSERT_TRUE(r.ran);
  const double dropped = r.light.DroppedShare();
  EXPECT_NEAR(r.power + dropped, 1, 1e-4);
  const double grown = (c.xc + c.m * (c.bx - c.xc)) * c.dx;
  EXPECT_NEAR(r.light.CentroidX(), grown, 0.005 * r.dx);
  const double sigma = c.m * c.w * c.dx / 2, last = (c.n - 1 - c.n / 2) * r.dx;
  double all = 0, beyond = 0;
  for (int k = -1000; k <= 1000; ++k) {
    const double x = k * r.dx, i = std::exp(-(x - grown) * (x - grown) / (2 * sigma * sigma));
    all += i;
    if (x > last + r.dx / 2) beyond += i;
  }
  EXPECT_NEAR(dropped, beyond / all, 1e-5);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
