// The ray tracer against closed forms: lenses and a paraboloidal mirror focusing parallel rays,
// Snell's law and Fresnel's power factors at tilted planes, metal mirrors, total internal
// reflection, a GRIN rod of a quarter pitch, and the rows that block a ray.
#include "engine/rayoptics/ray_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>

#include "tests/rayoptics/traced_system.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using Cplx = std::complex<double>;

// The plano-convex lens traced in the test itself: sphere (centre z 5010, R 5000), index 1.5,
// plane at 110, then free space to the plane z = dz.
struct LensReference {
  double axisZ;  // where the emergent ray meets the axis
  double xAtD;
  double opl;  // from z = 0 to the plane dz
};

LensReference PlanoConvexReference(double h, double dz) {
  const Vector3 centre{0, 0, 5010};
  const double z1 = 5010 - std::sqrt(5000.0 * 5000.0 - h * h);
  const Vector3 p1{h, 0, z1};
  const Vector3 u1 = Refract({0, 0, 1}, (1 / 5000.0) * (centre - p1), 1, 1.5);
  const double t = (110 - z1) / u1[2];
  const Vector3 p2 = p1 + t * u1;
  const Vector3 u2 = Refract(u1, {0, 0, 1}, 1.5, 1);
  const double td = (dz - p2[2]) / u2[2];
  return {p2[2] - p2[0] * u2[2] / u2[0], p2[0] + td * u2[0], z1 + 1.5 * t + td};
}

struct LensCase {
  double height;
  double axisZ;  // the lens' focus for this height
};
void PrintTo(const LensCase& c, std::ostream* os) { *os << "h" << c.height; }

class PlanoConvexLens : public ::testing::TestWithParam<LensCase> {};

TEST_P(PlanoConvexLens, FocusesParallelRaysAsTheExactTraceDoes) {
  DefinedSystem lens(PlanoConvex(1));
  ASSERT_TRUE(lens.defined) << lens.s.Everything();
  const double h = GetParam().height;
  const Traced traced = TraceOne(lens.Load(), AxialRay(h));
  ASSERT_EQ(traced.outcome.status, 0);
  const LensReference ref = PlanoConvexReference(h, 210);
  EXPECT_NEAR(210 + AxisCrossing(traced.ray), GetParam().axisZ, 1e-3);
  EXPECT_NEAR(210 + AxisCrossing(traced.ray), ref.axisZ, 1e-6);
  EXPECT_NEAR(traced.ray.P[0], ref.xAtD, 1e-7);
  EXPECT_NEAR(traced.ray.P[2], ref.opl, 1e-4);
  EXPECT_NEAR(traced.ray.P[1], 0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Heights, PlanoConvexLens,
                         ::testing::Values(LensCase{1, 10043.3332}, LensCase{10, 10043.3217},
                                           LensCase{100, 10042.1684}, LensCase{200, 10038.6719},
                                           LensCase{300, 10032.8391}, LensCase{400, 10024.6618}),
                         [](const auto& info) {
                           return "h" + std::to_string(static_cast<int>(info.param.height));
                         });

TEST(PlanoConvexLens, ParaxialFocusIsTheThickLensFormula) {
  DefinedSystem lens(PlanoConvex(1));
  const Traced traced = TraceOne(lens.Load(), AxialRay(0.01));
  EXPECT_NEAR(210 + AxisCrossing(traced.ray), 110 + 10000 - 100 / 1.5, 1e-3);
}

TEST(PlanoConvexLens, ExitHeightsAtTheDestinationPlane) {
  DefinedSystem lens(PlanoConvex(1));
  EXPECT_NEAR(TraceOne(lens.Load(), AxialRay(100)).ray.P[0], 98.33971, 1e-5);
  EXPECT_NEAR(TraceOne(lens.Load(), AxialRay(300)).ray.P[0], 295.17265, 1e-5);
}

TEST(PlanoConvexLens, DestinationBehindTheLastSurfaceIsReachedBackwards) {
  DefinedSystem far(PlanoConvex(1));
  std::string text = PlanoConvex(1);
  text = text.substr(0, text.rfind(SurfaceType(3, "D"))) + Destination(3, 100);
  DefinedSystem near(text);
  ASSERT_TRUE(near.defined) << near.s.Everything();
  const Traced a = TraceOne(far.Load(), AxialRay(300));
  const Traced b = TraceOne(near.Load(), AxialRay(300));
  ASSERT_EQ(b.outcome.status, 0);
  EXPECT_NEAR(a.ray.P[2] - b.ray.P[2], 110 / a.ray.U[2], 1e-6);
  EXPECT_NEAR(b.ray.P[2], PlanoConvexReference(300, 100).opl, 1e-4);
}

// A biconvex thick lens: R1 2000 at z 10, R2 -3000 at z 210, index 1.5. The paraxial back focal
// distance is f (1 - t phi1 / n) with 1/f = phi1 + phi2 - t phi1 phi2 / n.
TEST(ThickLens, ParaxialRayMeetsTheAxisAtTheBackFocus) {
  const std::string text =
      SystemOpening("BICX", 1) +
      Glass(1, "S", 10, KeyLine("Radius of curvature (RC)", "2000"), 400, "Y",
            KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5")) +
      Glass(2, "S", 210, KeyLine("Radius of curvature (RC)", "-3000"), 400, "Y", Free()) +
      Destination(3, 300);
  DefinedSystem lens(text);
  ASSERT_TRUE(lens.defined) << lens.s.Everything();
  const double n = 1.5, t = 200, phi1 = (n - 1) / 2000, phi2 = (1 - n) / -3000;
  const double f = 1 / (phi1 + phi2 - t * phi1 * phi2 / n);
  const double backFocus = f * (1 - t * phi1 / n);
  const Traced traced = TraceOne(lens.Load(), AxialRay(0.05));
  ASSERT_EQ(traced.outcome.status, 0);
  EXPECT_NEAR(300 + AxisCrossing(traced.ray), 210 + backFocus, 1e-2);
}

// A paraboloidal mirror (RC -20000, K -1) at z 1000 and the Destination plane at 900 facing back:
// every parallel ray meets the axis at the focus z = -9000 with the optical path 11000.
class ParaboloidalMirror : public ::testing::TestWithParam<double> {};

TEST_P(ParaboloidalMirror, SendsParallelRaysThroughItsFocus) {
  const std::string text = SystemOpening("PARA", 1) + SurfaceType(1, "M") + KeyLine("Shape", "C") +
                           Place(1000) + KeyLine("RC,K", "-20000 -1") +
                           KeyLine("Radius of aperture (RA)", "500") +
                           KeyLine("Complex index (n,k)", "0 0") + Destination(2, 900, 180);
  DefinedSystem mirror(text);
  ASSERT_TRUE(mirror.defined) << mirror.s.Everything();
  const double h = GetParam();
  const Traced traced = TraceOne(mirror.Load(), AxialRay(h));
  ASSERT_EQ(traced.outcome.status, 0);
  // Back in the incident frame through EMROT (its single-precision angles tilt the emergent
  // frame by 1e-7, which a ray at height 1 would turn into a shift of the focus).
  const auto& r = mirror.s.t.context.geosys.EMROT;
  const auto incident = [&](const Vector3& v) {
    Vector3 out{};
    for (std::size_t j = 0; j < 3; ++j) {
      out[j] = r[j] * v[0] + r[3 + j] * v[1] + r[6 + j] * v[2];
    }
    return out;
  };
  const Vector3 p = Vector3{0, 0, 900} + incident({traced.ray.P[0], traced.ray.P[1], 0});
  const Vector3 u = incident(traced.ray.U);
  const double t = -p[0] / u[0];
  EXPECT_NEAR(p[2] + t * u[2], -9000, 1e-3);
  EXPECT_NEAR(traced.ray.P[2] + t, 11000, 1e-3);
  // On its way to the focus the ray crosses the plane at 900 at the height h (9900 / the mirror's
  // distance from the focus); the plane, facing back, sees it at -x.
  const double x = h * 9900 / (10000 - h * h / 40000);
  EXPECT_NEAR(traced.ray.P[0], -x, 1e-6 * h);
}

INSTANTIATE_TEST_SUITE_P(Heights, ParaboloidalMirror, ::testing::Values(1.0, 100.0, 300.0, 450.0),
                         [](const auto& info) {
                           return "h" + std::to_string(static_cast<int>(info.param));
                         });

// A flat glass surface tilted by `tilt` degrees at z 10 into glass of index 1.5, the Destination
// plane at 200 inside the glass; the ray runs along z.
std::string TiltedGlass(double tilt, const std::string& coating) {
  return SystemOpening("TILT", 1) +
         Glass(1, "F", 10, "", 100, coating,
               KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5"),
               tilt, 0) +
         Destination(2, 200);
}

struct Fresnel {
  double ts, tp;  // power transmittances
};
Fresnel FresnelTransmittance(double thetaI, double n) {
  const double ci = std::cos(thetaI), st = std::sin(thetaI) / n, ct = std::sqrt(1 - st * st);
  const double rs = (ci - n * ct) / (ci + n * ct), rp = (n * ci - ct) / (n * ci + ct);
  return {1 - rs * rs, 1 - rp * rp};
}

struct TiltCase {
  const char* name;
  double tilt;
  double ts, tp;  // expected power factors n |E|^2 for s and p light
};
void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }

class TiltedPlane : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltedPlane, RefractsBySnellsLawAndTransmitsFresnelsPower) {
  const TiltCase& c = GetParam();
  DefinedSystem plane(TiltedGlass(c.tilt, "N"));
  ASSERT_TRUE(plane.defined) << plane.s.Everything();
  // The surface as stored: its normal from single-precision angles.
  const Vector3 normal = LoadSurface(plane.s.t.context.arrays.SYSTAB, 1).a;
  const double tilt = std::acos(normal[2]);
  // s light is across the plane of incidence (y), p light in it.
  const Traced s = TraceOne(plane.Load(), RayFrom(0, 0, 0, 0, {0.0, 1.0, 0.0}));
  const Traced p = TraceOne(plane.Load(), RayFrom(0, 0, 0, 0, {1.0, 0.0, 0.0}));
  ASSERT_EQ(s.outcome.status, 0);
  const double sinT = std::sin(tilt) / 1.5;
  EXPECT_NEAR(Dot(s.ray.U, normal), std::sqrt(1 - sinT * sinT), 1e-12);
  EXPECT_NEAR(s.ray.U[1], 0, 1e-15);
  EXPECT_GE(s.ray.U[0], -1e-15);  // bent towards the normal
  const Fresnel f = FresnelTransmittance(tilt, 1.5);
  EXPECT_NEAR(1.5 * Power(s.ray.E), f.ts, 1e-12);
  EXPECT_NEAR(1.5 * Power(p.ray.E), f.tp, 1e-12);
  EXPECT_NEAR(1.5 * Power(s.ray.E), c.ts, 1e-6);
  EXPECT_NEAR(1.5 * Power(p.ray.E), c.tp, 1e-6);
  // The field stays transverse.
  EXPECT_NEAR(std::abs(p.ray.U[0] * p.ray.E[0] + p.ray.U[1] * p.ray.E[1] + p.ray.U[2] * p.ray.E[2]),
              0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Angles, TiltedPlane,
                         ::testing::Values(TiltCase{"Normal", 0, 0.96, 0.96},
                                           TiltCase{"Tilt30", 30, 0.942204, 0.974751},
                                           TiltCase{"Brewster", 56.3099, 0.852071, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiltedPlane, AntireflectionCoatingTransmitsEverything) {
  DefinedSystem plane(TiltedGlass(30, "Y"));
  const Traced s = TraceOne(plane.Load(), RayFrom(0, 0, 0, 0, {0.0, 1.0, 0.0}));
  const Traced p = TraceOne(plane.Load(), RayFrom(0, 0, 0, 0, {1.0, 0.0, 0.0}));
  EXPECT_NEAR(1.5 * Power(s.ray.E), 1, 1e-12);
  EXPECT_NEAR(1.5 * Power(p.ray.E), 1, 1e-12);
}

TEST(GlassSlab, TwoUncoatedFacesPassTheProductOfTheirPowers) {
  const std::string text =
      SystemOpening("SLAB", 1) +
      Glass(1, "F", 10, "", 100, "N",
            KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5")) +
      FlatGlass(2, 20) + Destination(3, 30);
  DefinedSystem slab(text);
  const Traced traced = TraceOne(slab.Load(), AxialRay(5));
  ASSERT_EQ(traced.outcome.status, 0);
  EXPECT_NEAR(Power(traced.ray.E), 0.9216, 1e-12);
  EXPECT_NEAR(traced.ray.P[2], 10 + 1.5 * 10 + 10, 1e-12);
}

// Glass to air through a plane tilted by `tilt`: beyond the critical angle (41.81 degrees) the
// ray is blocked by that surface.
struct CriticalCase {
  double tilt;
  int status;
  int row;
};
void PrintTo(const CriticalCase& c, std::ostream* os) { *os << "tilt" << c.tilt; }
class GlassToAir : public ::testing::TestWithParam<CriticalCase> {};

TEST_P(GlassToAir, BlocksBeyondTheCriticalAngle) {
  const std::string text =
      SystemOpening("PRSM", 1) +
      Glass(1, "F", 10, "", 100, "Y",
            KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5")) +
      Glass(2, "F", 110, "", 100, "Y", Free(), GetParam().tilt, 0) + Destination(3, 210);
  DefinedSystem prism(text);
  ASSERT_TRUE(prism.defined) << prism.s.Everything();
  const Traced traced = TraceOne(prism.Load(), AxialRay(0));
  EXPECT_EQ(traced.outcome.status, GetParam().status);
  if (GetParam().status != 0) {
    EXPECT_EQ(traced.outcome.blockingRow, GetParam().row);
    return;
  }
  const Vector3 normal = LoadSurface(prism.s.t.context.arrays.SYSTAB, 2).a;
  const double sinOut = 1.5 * std::sqrt(1 - normal[2] * normal[2]);
  EXPECT_NEAR(Dot(traced.ray.U, normal), std::sqrt(1 - sinOut * sinOut), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Tilts, GlassToAir,
                         ::testing::Values(CriticalCase{45, -1, 2}, CriticalCase{40, 0, 0}),
                         [](const auto& info) {
                           return "tilt" + std::to_string(static_cast<int>(info.param.tilt));
                         });

// Metal mirrors: the reflectances of the complex index against Fresnel's formulas.
Cplx MirrorRs(Cplx index, double ci) {
  const Cplx ct = std::sqrt(1.0 - (1 - ci * ci) / (index * index));
  return (ci - index * ct) / (ci + index * ct);
}
Cplx MirrorRp(Cplx index, double ci) {
  const Cplx ct = std::sqrt(1.0 - (1 - ci * ci) / (index * index));
  return (index * ci - ct) / (index * ci + ct);
}

std::string TiltedMirror(double tilt, const std::string& index) {
  // The reflected ray runs along (-sin 2t, 0, -cos 2t); the Destination plane faces it.
  const double out = 180 - 2 * tilt;
  return SystemOpening("MIRR", 1) + SurfaceType(1, "M") + KeyLine("Shape", "F") +
         Place(10, tilt, 0) + KeyLine("Radius of aperture (RA)", "100") +
         KeyLine("Complex index (n,k)", index) + SurfaceType(2, "D") +
         KeyLine("Vertex (Vx,Vy,Vz)", Nums({-50 * std::sin(2 * tilt * M_PI / 180), 0,
                                            10 - 50 * std::cos(2 * tilt * M_PI / 180)})) +
         KeyLine("Normal (Theta,Phi)", Nums({out, 180}));
}

struct MirrorCase {
  const char* name;
  double tilt;
  const char* index;
  double rs2, rp2;  // |rs|^2, |rp|^2
};
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }
class MetalMirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MetalMirror, ReflectsFresnelsPowerForEachPolarization) {
  const MirrorCase& c = GetParam();
  DefinedSystem mirror(TiltedMirror(c.tilt, c.index));
  ASSERT_TRUE(mirror.defined) << mirror.s.Everything();
  const Traced s = TraceOne(mirror.Load(), RayFrom(0, 0, 0, 0, {0.0, 1.0, 0.0}));
  const Traced p = TraceOne(mirror.Load(), RayFrom(0, 0, 0, 0, {1.0, 0.0, 0.0}));
  ASSERT_EQ(s.outcome.status, 0);
  EXPECT_NEAR(Power(s.ray.E), c.rs2, 1e-6);
  EXPECT_NEAR(Power(p.ray.E), c.rp2, 1e-6);
  EXPECT_NEAR(s.ray.U[2], 1, 1e-12);  // along the Destination plane's normal
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MetalMirror,
                         ::testing::Values(MirrorCase{"MetalNormal", 0, "1.2 7.0", 0.910847,
                                                      0.910847},
                                           MirrorCase{"Metal45", 45, "1.2 7.0", 0.936396, 0.876837},
                                           MirrorCase{"Perfect45", 45, "0 0", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MetalMirror, ClosedFormsAgreeWithTheTable) {
  const double c45 = std::cos(M_PI / 4);
  EXPECT_NEAR(std::norm(MirrorRs({1.2, 7.0}, 1)), 0.910847, 1e-6);
  EXPECT_NEAR(std::norm(MirrorRs({1.2, 7.0}, c45)), 0.936396, 1e-6);
  EXPECT_NEAR(std::norm(MirrorRp({1.2, 7.0}, c45)), 0.876837, 1e-6);
}

TEST(MetalMirror, PerfectMirrorAtNormalIncidenceKeepsTheField) {
  DefinedSystem mirror(TiltedMirror(0, "0 0"));
  const ComplexVector3 e{Cplx(0.6, 0.1), Cplx(0.2, -0.7), 0.0};
  const Traced traced = TraceOne(mirror.Load(), RayFrom(0, 0, 0, 0, e));
  ASSERT_EQ(traced.outcome.status, 0);
  // Back in the incident frame: E = EMROT E'.
  const auto& r = mirror.s.t.context.geosys.EMROT;
  for (std::size_t j = 0; j < 3; ++j) {
    const Cplx back = static_cast<double>(r[j]) * traced.ray.E[0] +
                      static_cast<double>(r[3 + j]) * traced.ray.E[1] +
                      static_cast<double>(r[6 + j]) * traced.ray.E[2];
    EXPECT_NEAR(std::abs(back - e[j]), 0, 1e-6) << j;
  }
}

// A GRIN rod n = N0 (1 + Q1 (r/R0)^2) with N0 1.6, R0 1000, Q1 -0.02: g = sqrt(-2 Q1)/R0 = 2e-4,
// a pitch of 2 pi/g; faces a quarter pitch apart, coated; the Destination plane 1000 beyond.
std::string GrinLines(double q1) {
  return KeyLine("Medium beyond surface", "GRIN") + KeyLine("Origin (Ox,Oy,Oz)", "0 0 0") +
         KeyLine("Axis (Theta,Phi)", "0 0") + KeyLine("N0,R0,Z0", "1.6 1000 0") +
         KeyLine("R coefficients: Q1,Q2,Q3", Nums({q1, 0, 0})) + KeyLine("Q4,Q5,Q6", "0 0 0") +
         KeyLine("Z coefficients: W1,W2,W3", "0 0 0") + KeyLine("W4,W5,W6", "0 0 0") +
         KeyLine("W7,W8,W9", "0 0 0") + KeyLine("W10,W11,W12", "0 0 0");
}

constexpr double kQuarterPitch = 7853.98;

std::string GrinRod(double q1, double ra = 1000) {
  return SystemOpening("GRIN", 1) + Glass(1, "F", 10, "", ra, "Y", GrinLines(q1)) +
         Glass(2, "F", 10 + kQuarterPitch, "", ra, "Y", Free()) +
         Destination(3, 10 + kQuarterPitch + 1000);
}

struct GrinCase {
  double height;
  double xExit, sinExit, xAtD;
};
void PrintTo(const GrinCase& c, std::ostream* os) { *os << "h" << c.height; }
class GrinRodQuarterPitch : public ::testing::TestWithParam<GrinCase> {};

TEST_P(GrinRodQuarterPitch, BringsParallelRaysToTheAxis) {
  DefinedSystem rod(GrinRod(-0.02));
  ASSERT_TRUE(rod.defined) << rod.s.Everything();
  const GrinCase& c = GetParam();
  const Traced traced = TraceOne(rod.Load(), AxialRay(c.height));
  ASSERT_EQ(traced.outcome.status, 0);
  const Ray& ray = traced.ray;
  const double xExit = ray.P[0] - 1000 * ray.U[0] / ray.U[2];
  EXPECT_NEAR(xExit, c.xExit, 0.01);
  EXPECT_NEAR(ray.U[0], c.sinExit, 2e-5);
  EXPECT_NEAR(ray.P[0], c.xAtD, 0.02);
  const double g = std::sqrt(2 * 0.02) / 1000;
  EXPECT_NEAR(ray.U[0], -1.6 * g * c.height, 1e-3 * c.height * 1.6 * g + 2e-5);
  // The coated faces keep the power; the field stays transverse.
  EXPECT_NEAR(Power(ray.E), 1, 1e-6);
  EXPECT_NEAR(std::abs(ray.U[0] * ray.E[0] + ray.U[2] * ray.E[2]), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Heights, GrinRodQuarterPitch,
                         ::testing::Values(GrinCase{10, -0.00002, -0.0032000, -3.2000},
                                           GrinCase{100, -0.01964, -0.0319984, -32.0344},
                                           GrinCase{300, -0.53109, -0.0959566, -96.9326}),
                         [](const auto& info) {
                           return "h" + std::to_string(static_cast<int>(info.param.height));
                         });

TEST(GrinRod, IndexBelowOneBlocksAtTheEntryFace) {
  DefinedSystem rod(GrinRod(-0.8));
  const Traced traced = TraceOne(rod.Load(), AxialRay(700));
  EXPECT_EQ(traced.outcome.status, -1);
  EXPECT_EQ(traced.outcome.blockingRow, 1);
}

TEST(GrinRod, RayOutsideTheCylinderIsBlocked) {
  DefinedSystem rod(GrinRod(-0.02, 1200));
  EXPECT_EQ(TraceOne(rod.Load(), AxialRay(1100)).outcome.blockingRow, 1);
  EXPECT_EQ(TraceOne(rod.Load(), AxialRay(900)).outcome.status, 0);
}

TEST(GrinRod, DestinationInsideTheMediumBlocksThere) {
  DefinedSystem rod(GrinRod(-0.02));
  // Turn the exit face into the Destination plane: the system definition never writes this.
  Array2D<double>& table = rod.s.t.context.arrays.SYSTAB;
  table(2, kColType) = kDestination;
  const Traced traced = TraceOne(rod.Load(), AxialRay(10));
  EXPECT_EQ(traced.outcome.status, -1);
  EXPECT_EQ(traced.outcome.blockingRow, 2);
}

TEST(Rows, UnknownShapeBlocksAtItsRow) {
  DefinedSystem lens(PlanoConvex(1));
  lens.s.t.context.arrays.SYSTAB(2, kColShape) = 7;
  const Traced traced = TraceOne(lens.Load(), AxialRay(10));
  EXPECT_EQ(traced.outcome.status, -1);
  EXPECT_EQ(traced.outcome.blockingRow, 2);
}

TEST(Rows, NoDestinationWithinItemsNamesTheRowAfterTheLast) {
  DefinedSystem lens(PlanoConvex(1));
  const EngineContext& c = lens.s.t.context;
  const TracedSystem twoRows = LoadTracedSystem(c.arrays.SYSTAB, 2, c.geosys.EMROT, 1.0f);
  const Traced traced = TraceOne(twoRows, AxialRay(10));
  EXPECT_EQ(traced.outcome.status, -1);
  EXPECT_EQ(traced.outcome.blockingRow, 3);
}

TEST(Rows, AnnularApertureOnlyTestsItsRadii) {
  const std::string text = SystemOpening("STOP", 1) + SurfaceType(1, "A") + Place(10) +
                           KeyLine("Aperture radii Rmin,Rmax", "20 80") + Destination(2, 50);
  DefinedSystem stop(text);
  ASSERT_TRUE(stop.defined) << stop.s.Everything();
  EXPECT_EQ(TraceOne(stop.Load(), AxialRay(10)).outcome.blockingRow, 1);
  EXPECT_EQ(TraceOne(stop.Load(), AxialRay(90)).outcome.blockingRow, 1);
  const Traced passed = TraceOne(stop.Load(), AxialRay(50));
  EXPECT_EQ(passed.outcome.status, 0);
  EXPECT_EQ(passed.ray.P[0], 50);
  EXPECT_EQ(passed.ray.P[2], 50);
}

// Psi and Eta of the emergent ray's ellipse in its own frame.
struct EllipseCase {
  const char* name;
  Vector3 u;
  ComplexVector3 e;
  float psi, eta;
};
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.name; }
class Ellipse : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(Ellipse, AnglesOfTheFieldInTheRaysFrame) {
  const PolarizationAngles a = EmergentPolarization(GetParam().u, GetParam().e);
  EXPECT_FALSE(a.weak);
  EXPECT_NEAR(a.psi, GetParam().psi, 1e-3);
  EXPECT_NEAR(a.eta, GetParam().eta, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Ellipse,
    ::testing::Values(EllipseCase{"Rho30Eta20", {0, 0, 1}, EllipseField(30, 20), 30, 20},
                      EllipseCase{"Rho120EtaMinus10", {0, 0, 1}, EllipseField(120, -10), -60, -10},
                      EllipseCase{"AlongY", {0, 0, 1}, {0.0, 1.0, 0.0}, 90, 0},
                      EllipseCase{"Circular", {0, 0, 1}, EllipseField(0, 45), 0, 45},
                      EllipseCase{"BackwardsAlongZ", {0, 0, -1}, EllipseField(30, 0), -30, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ellipse, ZeroFieldIsTooWeak) {
  const PolarizationAngles a = EmergentPolarization({0, 0, 1}, {0.0, 0.0, 0.0});
  EXPECT_TRUE(a.weak);
  EXPECT_EQ(a.psi, 0);
  EXPECT_EQ(a.eta, 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
