/*
 * Tests the ray tracer from the bottom up: angle conversion, single surfaces, whole systems, then
 * drawing, collecting and lists of rays. Surface tests add meshes to a TestSystem with their
 * parameters as text, turn one into a CTraceSurface record and hand it a ray; Process hangs the
 * continuation in that ray, as first child when it passes and as second child when it is
 * reflected. System tests point a CRayTracer at the system's list before TraceRay and then walk
 * the same tree of children. Expected values come from closed formulas or from a separate trace in
 * the yz-plane, so the tracer is not compared with itself.
 */
#include "frontend/scene/core/ray_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_angles.h"
#include "frontend/scene/core/trace_surface.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/system_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::AxisCrossing;
using testing::ExpectNear;
using testing::GeometryLogCapture;
using testing::RayDirection;
using testing::TestSystem;

// std::to_string writes six decimals, so values such as 50, -45 or 1.5 reach the model parameters
// unchanged, while anything below about 5e-7 would arrive as zero.
std::string Text(double value) { return std::to_string(value); }

// --- Angle helpers -----------------------------------------------------------------------------

struct DirectionCase {
  const char* name;
  double theta;
  double phi;
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class DirectionRoundTrip : public ::testing::TestWithParam<DirectionCase> {};

// Theta is measured from +z and phi from +x towards +y, in degrees: 90 and 90 at length 2 give (0,
// 2, 0). The length is not 1, so the way back must also work for vectors that are not normalised.
TEST_P(DirectionRoundTrip, AnglesGiveTheirVectorAndBack) {
  const DirectionCase& c = GetParam();
  const CVertex v = AnglesToVector(c.theta, c.phi, 2.0);
  ExpectNear(
      v,
      CVertex(2.0 * std::sin(c.theta * kRadiansPerDegree) * std::cos(c.phi * kRadiansPerDegree),
              2.0 * std::sin(c.theta * kRadiansPerDegree) * std::sin(c.phi * kRadiansPerDegree),
              2.0 * std::cos(c.theta * kRadiansPerDegree)),
      1e-12);
  // Both start outside the range of the cases, so an angle that VectorToAngles failed to write
  // would show.
  double theta = -1.0;
  double phi = -1.0;
  VectorToAngles(v, theta, phi);
  EXPECT_NEAR(theta, c.theta, 1e-9);
  EXPECT_NEAR(phi, c.phi, 1e-9);
}

// One direction for each quadrant of the xy-plane, and three where x or y is zero. An arctangent
// alone would return 270 as -90 and mix up opposite quadrants. Directions along z are kept out
// because no azimuth can be recovered from them.
INSTANTIATE_TEST_SUITE_P(Directions, DirectionRoundTrip,
                         ::testing::Values(DirectionCase{"FirstQuadrant", 30, 40},
                                           DirectionCase{"SecondQuadrant", 60, 135},
                                           DirectionCase{"ThirdQuadrant", 120, 200},
                                           DirectionCase{"FourthQuadrant", 170, 300},
                                           DirectionCase{"AlongPlusY", 90, 90},
                                           DirectionCase{"AlongMinusY", 45, 270},
                                           DirectionCase{"AlongPlusX", 80, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RayAngles, AxisDirectionsTakeTheirFixedAngles) {
  double theta = 0.0;
  double phi = 0.0;
  // On the z axis every azimuth describes the same direction, so the conversion settles on 90. The
  // comparison is exact: these angles must come out without rounding error.
  VectorToAngles(CVertex(0, 0, -3), theta, phi);
  EXPECT_EQ(theta, 180.0);
  EXPECT_EQ(phi, 90.0);
  VectorToAngles(CVertex(0, -1, 0), theta, phi);
  EXPECT_EQ(phi, 270.0);
  EXPECT_EQ(theta, 90.0);
}

TEST(RayAngles, AngleBetweenEqualDirectionsIsZeroNotANumber) {
  // The cosine between equal directions can round to slightly more than 1, where acos gives NaN.
  // NaN compares unequal to 0, so this line fails if the cosine is not kept in range.
  EXPECT_EQ(AngleBetween(37.0, 123.0, 37.0, 123.0), 0.0);
  EXPECT_NEAR(AngleBetween(0, 0, 90, 45), 90.0, 1e-12);
  // The two directions lean 30° to opposite sides of the z axis, which makes 30 + 30 = 60 between
  // them.
  EXPECT_NEAR(AngleBetween(30, 90, 30, 270), 60.0, 1e-12);
}

TEST(RayAngles, RotationTurnsByMinusItsAngle) {
  // The axis is the first argument and the turned vector the last. Its length of 5 does not scale
  // the result. A right-handed quarter turn about +z would take +x to +y; the expected -y shows
  // the opposite sense.
  ExpectNear(RotateAboutAxis(CVertex(0, 0, 5), 90.0, CVertex(1, 0, 0)), CVertex(0, -1, 0), 1e-15);
  // An axis this short counts as having no direction, and the vector comes back unturned.
  ExpectNear(RotateAboutAxis(CVertex(0, 0, 1e-7), 90.0, CVertex(1, 0, 0)), CVertex(1, 0, 0));
  ExpectNear(CrossProduct(CVertex(1, 0, 0), CVertex(0, 1, 0)), CVertex(0, 0, 1));
}

// --- Exact traces written out for the tests ------------------------------------------------------

// A ray in the yz-plane.
struct PlaneRay {
  double y, z, dy, dz;
};

// Refracts the unit direction at the unit normal (ny, nz), which points along the propagation,
// from index n1 into n2 (vector form of Snell's law).
void RefractExactly(PlaneRay& ray, double ny, double nz, double n1, double n2) {
  // c is the cosine of incidence and k that of refraction. The direction must have unit length on
  // entry and keeps it. Straight on from air into 1.5, c = k = 1 and dz becomes 2/3 + 1/3 = 1.
  // Beyond the critical angle the root's argument is negative and the result NaN, so callers must
  // stay below it.
  const double eta = n1 / n2;
  const double c = ray.dy * ny + ray.dz * nz;
  const double k = std::sqrt(1.0 - eta * eta * (1.0 - c * c));
  ray.dy = eta * ray.dy + (k - eta * c) * ny;
  ray.dz = eta * ray.dz + (k - eta * c) * nz;
}

// Moves the ray to the surface with its vertex at zv (radius r, 0 for a plane) and refracts it.
void PassSurface(PlaneRay& ray, double zv, double r, double n1, double n2) {
  if (r == 0.0) {
    const double s = (zv - ray.z) / ray.dz;
    ray.y += s * ray.dy;
    ray.z += s * ray.dz;
    RefractExactly(ray, 0.0, 1.0, n1, n2);
    return;
  }
  // |P + s D − C|² = r², C = (0, zv + r): the smallest positive root.
  const double cz = zv + r;
  // With a unit direction the quadratic is s² + 2bs + c = 0. For r = 50 at zv = 0, a ray from y =
  // 1, z = -10 has b = -60 and c = 1101, so s = 60 - sqrt(2499), about 10.01, which puts the hit
  // at z = 0.01.
  const double b = ray.y * ray.dy + (ray.z - cz) * ray.dz;
  const double c = ray.y * ray.y + (ray.z - cz) * (ray.z - cz) - r * r;
  const double root = std::sqrt(b * b - c);
  // A surface with negative radius has its centre in front of it, so a ray inside the lens already
  // starts within the sphere. The nearer root then lies behind the ray and the farther one is the
  // exit face.
  const double s = -b - root > 0.0 ? -b - root : -b + root;
  ray.y += s * ray.dy;
  ray.z += s * ray.dz;
  // This is (C - P) / r. Dividing by the signed radius makes the normal point towards +z for both
  // signs, as RefractExactly requires; at the vertex it is (0, 1).
  RefractExactly(ray, -ray.y / r, (cz - ray.z) / r, n1, n2);
}

struct LensCase {
  const char* name;
  double r1;  // radius of the first surface
  double r2;  // radius of the second surface, 0 for a plane
  double thickness;
  double index;
};

void PrintTo(const LensCase& c, std::ostream* os) { *os << c.name; }

// A lens of two glass surfaces in air, then a destination far behind it.
void BuildLens(TestSystem& system, const LensCase& lens) {
  // MEDIUM and NREFRACT describe what follows the surface: glass after this one, air again after
  // the next. No VCZ is given, and the exact trace puts this vertex at z = 0.
  system.Add(system.models.glass, {{"SSHAPE", "Spherical"},
                                   {"RC", Text(lens.r1)},
                                   {"RAPERT", "20"},
                                   {"MEDIUM", "Homo"},
                                   {"NREFRACT", Text(lens.index)}});
  // A radius of 0 needs the Flat shape, because a Spherical surface with RC 0 is undefined and
  // ends the ray.
  system.Add(system.models.glass, {{"SSHAPE", lens.r2 == 0.0 ? "Flat" : "Spherical"},
                                   {"RC", Text(lens.r2)},
                                   {"VCZ", Text(lens.thickness)},
                                   {"RAPERT", "20"},
                                   {"MEDIUM", "Free"}});
  // Rays have crossed the axis and spread again by here. For the Biconvex case a ray of height 9
  // arrives some 44 off the axis even by paraxial reckoning, hence the wide radius.
  system.Add(system.models.destination, {{"VCZ", "300"}, {"RAPERT", "100"}});
}

// The ray behind the lens: the initial ray's second generation.
const CRay* Emergent(const CRay& initial) {
  const CRay* inside = initial.GetFirstChild();
  return inside != nullptr ? inside->GetFirstChild() : nullptr;
}

class ThickLensTrace : public ::testing::TestWithParam<LensCase> {};

// Compares the tracer with PassSurface, which is run over the same two surfaces from the same
// start. Both must agree on the exit point and on where the emerging ray meets the axis.
TEST_P(ThickLensTrace, RaysCrossTheAxisWhereSnellsLawPutsThem) {
  const LensCase& lens = GetParam();
  TestSystem system;
  BuildLens(system, lens);
  CRayTracer tracer;
  tracer.objects = &system.list;
  // The outer heights show clear spherical aberration, so a tracer that only followed paraxial
  // optics would fail here.
  for (double height : {1.0, 5.0, 9.0}) {
    CRay ray(0.0, height, -10.0, 0.0, 0.0);
    tracer.TraceRay(&ray);
    const CRay* out = Emergent(ray);
    ASSERT_NE(out, nullptr) << height;
    PlaneRay exact{height, -10.0, 0.0, 1.0};
    PassSurface(exact, 0.0, lens.r1, 1.0, lens.index);
    PassSurface(exact, lens.thickness, lens.r2, lens.index, 1.0);
    EXPECT_NEAR(out->y, exact.y, 1e-9) << height;
    EXPECT_NEAR(out->z, exact.z, 1e-9) << height;
    // The ray reaches y = 0 after a step of -y / dy. The slope is small at height 1, so the
    // division magnifies rounding errors, and the tolerance is wider than that for the exit point.
    EXPECT_NEAR(AxisCrossing(*out), exact.z - exact.y * exact.dz / exact.dy, 1e-6) << height;
    // The destination receives the ray and lets it leave unchanged.
    const CRay* leaving = out->GetFirstChild();
    ASSERT_NE(leaving, nullptr);
    EXPECT_NEAR(leaving->z, 300.0, 1e-9);
    EXPECT_NEAR(leaving->theta, out->theta, 1e-12);
  }
}

TEST_P(ThickLensTrace, ParaxialRayMeetsTheBackFocus) {
  const LensCase& lens = GetParam();
  TestSystem system;
  BuildLens(system, lens);
  CRayTracer tracer;
  tracer.objects = &system.list;
  // Aberration shifts the crossing by an amount that grows with the square of the height, so 0.01
  // keeps it within the tolerance of 1e-4.
  CRay ray(0.0, 0.01, -10.0, 0.0, 0.0);
  tracer.TraceRay(&ray);
  ASSERT_NE(Emergent(ray), nullptr);
  // Thick-lens formulas with curvatures (0 for a plane).
  const double n = lens.index;
  const double t = lens.thickness;
  const double c1 = 1.0 / lens.r1;
  const double c2 = lens.r2 == 0.0 ? 0.0 : 1.0 / lens.r2;
  // For PlanoConvex the power is 0.5 · 0.02 = 0.01 and the back focus (1 - 0.0333) / 0.01 = 96.67,
  // measured from the second vertex. The crossing is therefore expected at 5 + 96.67 = 101.67.
  const double power = (n - 1.0) * (c1 - c2 + (n - 1.0) * t * c1 * c2 / n);
  const double backFocus = (1.0 - (n - 1.0) * t * c1 / n) / power;
  EXPECT_NEAR(AxisCrossing(*Emergent(ray)), t + backFocus, 1e-4);
}

// A positive radius has its centre on the +z side. The three cases cover a flat second face, one
// curved against the first and one curved the same way.
INSTANTIATE_TEST_SUITE_P(Lenses, ThickLensTrace,
                         ::testing::Values(LensCase{"PlanoConvex", 50, 0, 5, 1.5},
                                           LensCase{"Biconvex", 50, -50, 5, 1.5},
                                           LensCase{"Meniscus", 30, 60, 4, 1.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Single surfaces ---------------------------------------------------------------------------

// One surface's record for a ray arriving from index nIn.
CTraceSurface Prepare(const CMesh& object, double nIn = 1.0) {
  CTraceSurface surface;
  surface.nIn = nIn;
  surface.SetFromModel(object);
  return surface;
}

TEST(TraceSurface, AxialRayCrossesAFlatSurfaceUnturned) {
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {{"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  CTraceSurface surface = Prepare(*glass);
  CRay ray(0, 0, -5, 0, 0);
  const CRay* child = surface.Process(ray);
  ASSERT_NE(child, nullptr);
  // The ray owns its child and Process returns a plain pointer to it, so the pointer is good only
  // while the ray keeps this tree.
  EXPECT_EQ(child, ray.GetFirstChild());
  EXPECT_EQ(ray.GetSecondChild(), nullptr);
  EXPECT_NEAR(child->theta, 0.0, 1e-12);
  EXPECT_NEAR(child->hitX, 0.0, 1e-12);
  EXPECT_NEAR(child->hitY, 0.0, 1e-12);
  EXPECT_EQ(child->name, glass->objectName);
  EXPECT_EQ(surface.nOut, 1.5);
}

TEST(TraceSurface, ObliqueRayFollowsSnellsLawOnTheSameSideOfTheNormal) {
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {{"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  CTraceSurface surface = Prepare(*glass);
  // The start is placed so that the ray reaches the origin: going 1 along z at 30° raises y by tan
  // 30°. The expected angle is asin(0.5 / 1.5), about 19.47°.
  CRay ray(0, -std::tan(30 * kRadiansPerDegree), -1, 30, 90);
  const CRay* child = surface.Process(ray);
  ASSERT_NE(child, nullptr);
  EXPECT_NEAR(child->theta, std::asin(0.5 / 1.5) / kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(child->phi, 90.0, 1e-12);
  EXPECT_NEAR(child->y, 0.0, 1e-12);
  EXPECT_NEAR(child->z, 0.0, 1e-12);
}

TEST(TraceSurface, TotalInternalReflectionEndsTheRayWithoutChild) {
  TestSystem system;
  system.Add(system.models.glass, {{"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  // Tilting the face by 60° makes an axial ray meet it at 60°. Going from 1.5 to air needs a sine
  // of 1.5 · 0.866 = 1.30, which no angle has. The limit is asin(1 / 1.5), about 41.8°.
  CMesh* exit = system.Add(system.models.glass,
                           {{"VCZ", "10"}, {"THETA", "60"}, {"PHI", "90"}, {"MEDIUM", "Free"}});
  // A surface processed alone has no predecessor to set the index in front of it, so 1.5 is passed
  // in. In the system trace below, the index has to come from the first glass.
  CTraceSurface surface = Prepare(*exit, 1.5);
  CRay inside(0, 0, 5, 0, 0);
  EXPECT_EQ(surface.Process(inside), nullptr);
  EXPECT_EQ(surface.stop, kStopTotalReflection);
  EXPECT_EQ(inside.GetFirstChild(), nullptr);

  // Through the whole system the ray enters the glass and ends at the exit face.
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRay ray(0, 0, -5, 0, 0);
  tracer.TraceRay(&ray);
  ASSERT_NE(ray.GetFirstChild(), nullptr);
  EXPECT_EQ(ray.GetFirstChild()->GetFirstChild(), nullptr);
  // The internally reflected ray is not followed either, so the second child must be empty as
  // well.
  EXPECT_EQ(ray.GetFirstChild()->GetSecondChild(), nullptr);
}

TEST(TraceSurface, BelowTheCriticalAngleTheRayLeavesTheGlass) {
  TestSystem system;
  CMesh* exit = system.Add(system.models.glass,
                           {{"VCZ", "10"}, {"THETA", "30"}, {"PHI", "90"}, {"MEDIUM", "Free"}});
  CTraceSurface surface = Prepare(*exit, 1.5);
  CRay inside(0, 0, 5, 0, 0);
  const CRay* out = surface.Process(inside);
  ASSERT_NE(out, nullptr);
  // 30° inside, asin(0.75) outside, measured from the face normal (0, sin 30°, cos 30°).
  double dx = 0, dy = 0, dz = 0;
  RayDirection(*out, dx, dy, dz);
  EXPECT_NEAR(
      std::acos(dy * std::sin(30 * kRadiansPerDegree) + dz * std::cos(30 * kRadiansPerDegree)),
      std::asin(0.75), 1e-12);
  // Refraction stays in the plane of the ray and the normal, here the yz-plane.
  EXPECT_NEAR(dx, 0.0, 1e-12);
}

TEST(TraceSurface, RayArrivingFromTheBackEnds) {
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {{"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  CTraceSurface surface = Prepare(*glass);
  // The plane does lie ahead of this ray, which travels from z = 5 towards -z, but it is met
  // against its normal. That is a different stop reason from a plane lying behind the start.
  CRay ray(0, 1, 5, 180, 0);
  EXPECT_EQ(surface.Process(ray), nullptr);
  EXPECT_EQ(surface.stop, kStopFromBehind);
  EXPECT_EQ(ray.GetFirstChild(), nullptr);
}

TEST(TraceSurface, ParaboloidMirrorSendsEveryHeightToOneFocus) {
  TestSystem system;
  // KK -1 makes the conic a paraboloid with z = y² / (2 · RC), so height 10 is met at z = -0.5.
  // Its focus is at RC / 2 = -50 for every height, without aberration.
  CMesh* mirror =
      system.Add(system.models.mirror,
                 {{"SSHAPE", "Conical"}, {"RC", "-100"}, {"KK", "-1"}, {"RAPERT", "30"}});
  CRayTracer tracer;
  tracer.objects = &system.list;
  for (double height : {2.0, 10.0, 25.0}) {
    CRay ray(0, height, -20, 0, 0);
    tracer.TraceRay(&ray);
    EXPECT_EQ(ray.GetFirstChild(), nullptr);
    const CRay* reflected = ray.GetSecondChild();
    ASSERT_NE(reflected, nullptr) << height;
    EXPECT_EQ(reflected->name, mirror->objectName);
    EXPECT_NEAR(reflected->z, -height * height / 200.0, 1e-6);
    EXPECT_NEAR(AxisCrossing(*reflected), -50.0, 1e-5) << height;
  }
}

struct ApertureCase {
  const char* name;
  const char* outer;
  const char* inner;
  const char* second;
  double height;
  bool passes;
};

void PrintTo(const ApertureCase& c, std::ostream* os) { *os << c.name; }

class ApertureTest : public ::testing::TestWithParam<ApertureCase> {};

TEST_P(ApertureTest, HitsPassOnlyBetweenTheRadii) {
  const ApertureCase& c = GetParam();
  TestSystem system;
  CMesh* stop = system.Add(system.models.aperture,
                           {{"RAPERT", c.outer}, {"RAPER1", c.inner}, {"RAPER2", c.second}});
  CTraceSurface surface = Prepare(*stop);
  // The ray runs parallel to the axis, so its height is the distance from the axis at which it
  // meets the stop.
  CRay ray(0, c.height, -1, 0, 0);
  EXPECT_EQ(surface.Process(ray) != nullptr, c.passes);
  EXPECT_EQ(surface.stop, c.passes ? kTraceGoesOn : kStopOutsideAperture);
}

// The outer radius itself still passes. With all radii 0 only the axis point is open, because 0 is
// not beyond 0. When RAPERT is 0, RAPER2 serves as the outer radius: 4 lets height 3 through.
INSTANTIATE_TEST_SUITE_P(
    Radii, ApertureTest,
    ::testing::Values(ApertureCase{"InsideTheInnerRadius", "5", "2", "0", 1.0, false},
                      ApertureCase{"BetweenTheRadii", "5", "2", "0", 3.0, true},
                      ApertureCase{"AtTheOuterRadius", "5", "2", "0", 5.0, true},
                      ApertureCase{"BeyondTheOuterRadius", "5", "2", "0", 6.0, false},
                      ApertureCase{"NoApertureOnTheAxis", "0", "0", "0", 0.0, true},
                      ApertureCase{"NoApertureOffTheAxis", "0", "0", "0", 0.5, false},
                      ApertureCase{"SecondRadiusStandsIn", "0", "0", "4", 3.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraceSurface, SphereIsMetWhereItsEquationPutsIt) {
  TestSystem system;
  for (double radius : {50.0, -50.0}) {
    CMesh* glass = system.Add(system.models.glass,
                              {{"SSHAPE", "Spherical"}, {"RC", Text(radius)}, {"RAPERT", "20"}});
    CTraceSurface surface = Prepare(*glass);
    // From z = -60 the ray is outside the sphere of radius 50 but inside the one of radius -50,
    // whose centre is at z = -50. The hit must be the one near the vertex in both cases, at 50 -
    // sqrt(2419), about 0.82, with the sign of the radius.
    CRay ray(0, 9, -60, 0, 0);
    const CRay* child = surface.Process(ray);
    ASSERT_NE(child, nullptr);
    EXPECT_NEAR(child->z, std::copysign(50.0 - std::sqrt(2500.0 - 81.0), radius), 1e-12);
    EXPECT_NEAR(child->hitY, 9.0, 1e-12);
  }
}

TEST(TraceSurface, AsphereAddsItsFourthOrderTerm) {
  TestSystem system;
  CMesh* glass =
      system.Add(system.models.glass, {{"SSHAPE", "Aspherical"}, {"RC", "50"}, {"A4", "1e-5"}});
  CTraceSurface surface = Prepare(*glass);
  CRay ray(0, 5, -10, 0, 0);
  const CRay* child = surface.Process(ray);
  ASSERT_NE(child, nullptr);
  // At height 5 the sphere contributes about 0.2506 and the A4 term 1e-5 · 5⁴ = 0.00625, together
  // about 0.2569.
  EXPECT_NEAR(child->z, 25.0 / (50.0 + std::sqrt(2475.0)) + 1e-5 * 625.0, 1e-6);
}

TEST(TraceSurface, ConicRunsFlatBeyondItsRimUnlessItHasNone) {
  TestSystem system;
  CMesh* sphere = system.Add(system.models.glass, {{"SSHAPE", "Conical"}, {"RC", "50"}});
  // The sphere ends at 50 from the axis, where its sag is 50. At 60 the square root would have a
  // negative argument, so the sag holds the rim value. A paraboloid has no rim and goes on to 3600
  // / 100 = 36.
  EXPECT_NEAR(Prepare(*sphere).Sag(60, 0, false), 50.0, 1e-12);
  EXPECT_NEAR(Prepare(*sphere).Sag(0, 30, false), 50.0 - 40.0, 1e-12);
  CMesh* paraboloid =
      system.Add(system.models.glass, {{"SSHAPE", "Conical"}, {"RC", "50"}, {"KK", "-1"}});
  EXPECT_NEAR(Prepare(*paraboloid).Sag(60, 0, false), 3600.0 / 100.0, 1e-12);
}

TEST(TraceSurface, CylinderCurvesAcrossItsAxisOnly) {
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {{"SSHAPE", "Cylindrical"},
                                                  {"RC", "50"},
                                                  {"LLA", "10"},
                                                  {"MEDIUM", "Homo"},
                                                  {"NREFRACT", "1.5"}});
  struct Case {
    double x, y, z;
    bool passes;
  };
  // The axis lies along x here. Moving along it leaves the hit at z = 0, moving across it by 5
  // gives about 0.25, and x = 12 is past the half-length LLA of 10.
  for (const Case& c :
       {Case{0, 5, 50 - std::sqrt(2475.0), true}, Case{5, 0, 0, true}, Case{12, 0, 0, false}}) {
    CTraceSurface surface = Prepare(*glass);
    CRay ray(c.x, c.y, -10, 0, 0);
    const CRay* child = surface.Process(ray);
    ASSERT_EQ(child != nullptr, c.passes) << c.x << " " << c.y;
    if (child != nullptr) {
      EXPECT_NEAR(child->z, c.z, 1e-8);
    }
  }
}

TEST(TraceSurface, AxiconIsMetOnItsProperHalfAndPassedStraightInOneMedium) {
  TestSystem system;
  for (double angle : {45.0, -45.0}) {
    CMesh* axicon =
        system.Add(system.models.glass, {{"SSHAPE", "Axiconical"}, {"AXIANGLE", Text(angle)}});
    CTraceSurface surface = Prepare(*axicon);
    CRay ray(0, 3, -10, 0, 0);
    const CRay* child = surface.Process(ray);
    ASSERT_NE(child, nullptr) << angle;
    // A line at height 3 cuts the full double cone at z = -3 and z = 3. For the angle 45 the ray
    // from -10 reaches -3 first, on the half that does not belong to the surface, so taking the
    // nearest hit would be wrong.
    EXPECT_NEAR(child->z, std::copysign(3.0, angle), 1e-12);
    EXPECT_NEAR(child->theta, 0.0, 1e-9);
  }
}

struct BadSurfaceCase {
  const char* name;
  const char* shape;
  const char* expected;
};

void PrintTo(const BadSurfaceCase& c, std::ostream* os) { *os << c.name; }

class UndefinedSurfaceTest : public ::testing::TestWithParam<BadSurfaceCase> {};

// Each case traces the broken surface twice and expects a single log line, naming both the fault
// and the object. The Axicon case relies on its AXIANGLE being 0 without setting it.
TEST_P(UndefinedSurfaceTest, EndsTheRayAndIsLoggedOnceUntilMended) {
  const BadSurfaceCase& c = GetParam();
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {{"SSHAPE", c.shape}, {"RC", "0"}});
  CRayTracer tracer;
  tracer.objects = &system.list;
  GeometryLogCapture log;
  CRay ray(0, 1, -10, 0, 0);
  tracer.TraceRay(&ray);
  tracer.TraceRay(&ray);
  EXPECT_EQ(ray.GetFirstChild(), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogError);
  EXPECT_NE(log.lines[0].text.find(c.expected), std::string::npos) << log.lines[0].text;
  EXPECT_NE(log.lines[0].text.find(glass->objectName), std::string::npos);

  CTraceSurface surface = Prepare(*glass);
  EXPECT_EQ(surface.Process(ray), nullptr);
  EXPECT_EQ(surface.stop, kStopBadSurfaceParameter);

  // Mended and broken again: reported again.
  glass->GetModel().SetParameter("RC", "50");
  glass->GetModel().SetParameter("AXIANGLE", "30");
  tracer.TraceRay(&ray);
  glass->GetModel().SetParameter("RC", "0");
  glass->GetModel().SetParameter("AXIANGLE", "0");
  tracer.TraceRay(&ray);
  EXPECT_EQ(log.lines.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UndefinedSurfaceTest,
    ::testing::Values(BadSurfaceCase{"Sphere", "Spherical", "radius of curvature RC 0"},
                      BadSurfaceCase{"Conic", "Conical", "radius of curvature RC 0"},
                      BadSurfaceCase{"Asphere", "Aspherical", "radius of curvature RC 0"},
                      BadSurfaceCase{"Cylinder", "Cylindrical", "radius of curvature RC 0"},
                      BadSurfaceCase{"Axicon", "Axiconical", "axicon angle AXIANGLE is 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraceSurface, PlaneBehindTheStartAndParallelRaysStop) {
  TestSystem system;
  CMesh* glass = system.Add(system.models.glass, {});
  CTraceSurface surface = Prepare(*glass);
  CRay behind(0, 0, 5, 0, 0);
  EXPECT_EQ(surface.Process(behind), nullptr);
  EXPECT_EQ(surface.stop, kStopPlaneBehind);
  // A new record is used, so the stop reason of the previous ray cannot be mistaken for that of
  // this one.
  surface = Prepare(*glass);
  CRay parallel(0, 0, -5, 90, 90);
  EXPECT_EQ(surface.Process(parallel), nullptr);
  EXPECT_EQ(surface.stop, kStopParallelToPlane);
}

TEST(TraceSurface, LocalFrameMirrorsXAndTurnsTheAxis) {
  TestSystem system;
  CMesh* glass =
      system.Add(system.models.glass,
                 {{"VCX", "5"}, {"VCY", "2"}, {"VCZ", "7"}, {"THETA", "30"}, {"PHI", "60"}});
  CTraceSurface surface = Prepare(*glass);
  // The model's x runs opposite to the tracer's, so VCX 5 puts the centre at x = -5. THETA and PHI
  // give the direction of the local z axis in world coordinates.
  ExpectNear(surface.centre, CVertex(-5, 2, 7));
  ExpectNear(surface.ToLocal(surface.centre), CVertex(0, 0, 0));
  ExpectNear(surface.ToWorld(CVertex(0, 0, 1)) - surface.centre, AnglesToVector(30, 60, 1), 1e-12);
  const CVertex p(1.5, -2.5, 4.0);
  ExpectNear(surface.ToWorld(surface.ToLocal(p)), p, 1e-12);
}

// --- Trees, drawing and collecting -------------------------------------------------------------

TEST(RayTracer, TracingAgainReplacesTheTree) {
  TestSystem system;
  BuildLens(system, LensCase{"PlanoConvex", 50, 0, 5, 1.5});
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRay ray(0, 3, -10, 0, 0);
  tracer.TraceRay(&ray);
  tracer.TraceRay(&ray);
  int depth = 0;
  for (const CRay* r = ray.GetFirstChild(); r != nullptr; r = r->GetFirstChild()) ++depth;
  // One ray follows each surface: two glass faces and the destination. Children added to the old
  // tree instead of replacing it would make the chain longer.
  EXPECT_EQ(depth, 3);
}

TEST(RayTracer, NothingIsTracedWithoutSurfaces) {
  TestSystem system;
  CRayTracer tracer;
  CRay ray(0, 0, 0, 0, 0);
  // The child set by hand shows the difference between the two situations: without a list TraceRay
  // returns 0 and leaves the old tree alone, whereas a list without surfaces still clears it.
  ray.SetFirstChild(std::make_unique<CRay>());
  EXPECT_EQ(tracer.TraceRay(&ray), 0);  // no list: nothing happens
  EXPECT_NE(ray.GetFirstChild(), nullptr);
  tracer.objects = &system.list;
  tracer.TraceRay(&ray);
  EXPECT_EQ(ray.GetFirstChild(), nullptr);
  EXPECT_EQ(tracer.TraceRay(nullptr), 0);
}

TEST(RayTracer, TracingGoesOnBehindTheDestination) {
  TestSystem system;
  system.Add(system.models.destination, {{"VCZ", "10"}});
  CMesh* last = system.Add(system.models.glass, {{"VCZ", "20"}});
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRay ray(0, 0, 0, 0, 0);
  tracer.TraceRay(&ray);
  ASSERT_NE(ray.GetFirstChild(), nullptr);
  ASSERT_NE(ray.GetFirstChild()->GetFirstChild(), nullptr);
  EXPECT_EQ(ray.GetFirstChild()->GetFirstChild()->name, last->objectName);
}

// Records each line and its pen in drawing order for comparison, and ignores polygons.
class LineCanvas : public MeshCanvas {
 public:
  void Polygon(std::span<const ScreenPoint>, const CanvasPen&, const CanvasBrush&,
               RasterOp) override {}
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override {
    lines.push_back({from, to});
    pens.push_back(pen);
  }
  std::vector<std::pair<ScreenPoint, ScreenPoint>> lines;
  std::vector<CanvasPen> pens;
};

// Screen x along z from (100, 50), screen y along y.
RayProjection ScreenXAlongZ() {
  RayProjection projection;
  projection.offX = 100;
  projection.offY = 50;
  // The default projection puts x on the screen's horizontal axis; this replaces it with z. At a
  // scale of 2, z = 10 falls on 100 + 20 = 120 and y = 3 on 50 + 6 = 56.
  projection.r0[0] = 0;
  projection.r0[2] = 1;
  return projection;
}

TEST(RayDrawing, PiecesRunToTheirContinuationsAndEndInAStub) {
  CRay ray(0, 0, 0, 0, 0);
  CRay* mirror = ray.SetFirstChild(std::make_unique<CRay>(0, 0, 10, 0, 0));
  mirror->SetSecondChild(std::make_unique<CRay>(0, 0, 20, 180, 0));
  const RayProjection projection = ScreenXAlongZ();
  LineCanvas canvas;
  const CanvasPen pen{true, Rgb{255, 0, 0}, 1};
  ray.Draw(canvas, projection, 2.0, pen);
  using Segment = std::pair<ScreenPoint, ScreenPoint>;
  // Each piece ends where its child starts, whether that is a first or a second child. The last
  // ray has no child, so it gets a stub in its own direction, here 50 pixels towards -z.
  EXPECT_EQ(canvas.lines,
            (std::vector<Segment>{
                {{100, 50}, {120, 50}}, {{120, 50}, {140, 50}}, {{140, 50}, {90, 50}}}));
  EXPECT_EQ(canvas.pens.front(), pen);
  // The scaled value is too large even for a double and becomes infinite. It must be clamped,
  // since converting such a value to int is undefined behaviour.
  EXPECT_EQ(ProjectPoint(1e300, 0, 0, RayProjection{}, 1e10).x, INT32_MAX);
}

// A ray traced through a destination at z 10 and a glass behind it at z 20 is drawn up to the
// destination plane and no further; the rays behind it stay for the hits.
TEST(RayDrawing, EndsAtTheDestinationPlane) {
  TestSystem system;
  system.Add(system.models.destination, {{"VCZ", "10"}});
  system.Add(system.models.glass, {{"VCZ", "20"}});
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRay ray(0, 3, 0, 0, 0);
  tracer.TraceRay(&ray);
  ASSERT_NE(ray.GetFirstChild(), nullptr);
  EXPECT_TRUE(ray.GetFirstChild()->leavesDestination);
  ASSERT_NE(ray.GetFirstChild()->GetFirstChild(), nullptr);
  const RayProjection projection = ScreenXAlongZ();
  LineCanvas canvas;
  ray.Draw(canvas, projection, 2.0, CanvasPen{true, Rgb{255, 0, 0}, 1});
  using Segment = std::pair<ScreenPoint, ScreenPoint>;
  // No stub follows the destination either, although the tree continues to the glass at z = 20.
  EXPECT_EQ(canvas.lines, (std::vector<Segment>{{{100, 56}, {120, 56}}}));
}

TEST(RayTree, CollectByNameFindsRaysOfBothBranches) {
  CRay ray(0, 0, 0, 0, 0);
  CRay* a = ray.SetFirstChild(std::make_unique<CRay>());
  a->name = "Glass_1";
  CRay* b = a->SetSecondChild(std::make_unique<CRay>());
  b->name = "Mirror_1";
  CRay* c = b->SetFirstChild(std::make_unique<CRay>());
  c->name = "Glass_1";
  std::vector<const CRay*> found;
  ray.CollectByName("Glass_1", found);
  // A parent comes before its descendants, and the search continues below a match and through both
  // branches. Names are compared with case, so the lower-case search below finds nothing.
  EXPECT_EQ(found, (std::vector<const CRay*>{a, c}));
  found.clear();
  ray.CollectByName("glass_1", found);
  EXPECT_TRUE(found.empty());
}

TEST(RayList, ItemsAreFoundByPositionOnly) {
  CRayList list;
  list.Append(std::make_unique<CRay>(1, 0, 0, 0, 0));
  // Inserting at 0 moves the existing item to position 1. Positions outside the list are harmless:
  // reading gives null and removing does nothing, so one item is left at the end.
  list.InsertAt(0, std::make_unique<CRay>(2, 0, 0, 0, 0));
  EXPECT_EQ(list.GetAt(0)->x, 2.0);
  EXPECT_EQ(list.GetAt(1)->x, 1.0);
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  list.RemoveAt(5);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
