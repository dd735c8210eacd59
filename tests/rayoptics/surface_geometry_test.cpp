// Surface geometry against closed forms: crossings of straight rays with tilted spheres, a
// paraboloid, a cylinder and an axicon solved in the test, the aspheric crossing within its
// margin, and the cases that block.
#include "engine/rayoptics/surface_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "tests/rayoptics/traced_system.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The first surface of a system that has the Destination plane far behind it.
SurfaceRecord FirstSurface(const std::string& surfaceLines) {
  const DefinedSystem system(SystemOpening("SURF", 1) + surfaceLines + Destination(2, 5000));
  EXPECT_TRUE(system.defined) << system.s.Everything();
  return LoadSurface(system.s.t.context.arrays.SYSTAB, 1);
}

// The smallest root t > 0 of a t^2 + b t + c = 0 (or the larger when `far`).
double Root(double a, double b, double c, bool far) {
  if (std::abs(a) < 1e-14) return -c / b;
  const double d = std::sqrt(b * b - 4 * a * c);
  const double t1 = (-b - d) / (2 * a), t2 = (-b + d) / (2 * a);
  const double lo = std::min(t1, t2), hi = std::max(t1, t2);
  return far || lo < 0 ? hi : lo;
}

struct Exact {
  Vector3 x;
  Vector3 normal;
};

struct CrossingCase {
  const char* name;
  std::string lines;
  Vector3 start;
  double theta, phi;
  std::function<Exact(const SurfaceRecord&, const Vector3&, const Vector3&)> exact;
};
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

Exact SphereExact(const SurfaceRecord& sf, const Vector3& p, const Vector3& u) {
  const Vector3 w = p - sf.C;
  const double t = Root(1, 2 * Dot(w, u), Dot(w, w) - sf.RC2, sf.s < 0);
  const Vector3 x = p + t * u;
  Vector3 n = sf.C - x;
  if (sf.s < 0) n = x - sf.C;
  return {x, (1 / sf.RC) * n};
}

// Surfaces on the z axis with the vertex at z 10: solved in (x, y, z - 10).
Exact ParaboloidExact(const SurfaceRecord& sf, const Vector3& p, const Vector3& u) {
  // x^2 + y^2 = 2 R z
  const double r = sf.RC, z0 = p[2] - 10;
  const double t = Root(u[0] * u[0] + u[1] * u[1], 2 * (p[0] * u[0] + p[1] * u[1]) - 2 * r * u[2],
                        p[0] * p[0] + p[1] * p[1] - 2 * r * z0, false);
  const Vector3 x = p + t * u;
  const Vector3 g{-x[0] / r, -x[1] / r, 1};
  return {x, (1 / std::sqrt(Dot(g, g))) * g};
}

Exact CylinderExact(const SurfaceRecord& sf, const Vector3& p, const Vector3& u) {
  // Generating lines along x: y^2 + (z - R)^2 = R^2 with z from the vertex.
  const double r = sf.RC, z0 = p[2] - 10 - r;
  const double t = Root(u[1] * u[1] + u[2] * u[2], 2 * (p[1] * u[1] + z0 * u[2]),
                        p[1] * p[1] + z0 * z0 - r * r, false);
  const Vector3 x = p + t * u;
  const Vector3 n{0, -x[1], 10 + r - x[2]};
  return {x, (1 / r) * n};
}

Exact AxiconExact(const SurfaceRecord& sf, const Vector3& p, const Vector3& u) {
  // rho = K z, z >= 0: x^2 + y^2 = K^2 z^2.
  const double k2 = sf.K * sf.K, z0 = p[2] - 10;
  const double t = Root(u[0] * u[0] + u[1] * u[1] - k2 * u[2] * u[2],
                        2 * (p[0] * u[0] + p[1] * u[1] - k2 * z0 * u[2]),
                        p[0] * p[0] + p[1] * p[1] - k2 * z0 * z0, false);
  const Vector3 x = p + t * u;
  const double rho = std::hypot(x[0], x[1]);
  const Vector3 g{-x[0] / rho, -x[1] / rho, sf.K};
  return {x, (1 / std::sqrt(Dot(g, g))) * g};
}

class SurfaceCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(SurfaceCrossing, MeetsTheSurfaceWhereTheClosedFormDoes) {
  const CrossingCase& c = GetParam();
  const SurfaceRecord sf = FirstSurface(c.lines);
  const Ray ray = RayFrom(c.start[0], c.start[1], c.theta, c.phi, {1.0, 0.0, 0.0});
  Vector3 p = c.start;
  double opl = 3;
  Vector3 normal{};
  RayState state;
  ASSERT_TRUE(CrossSurface(sf, state, p, ray.U, opl, 1.5, normal)) << c.name;
  const Exact exact = c.exact(sf, c.start, ray.U);
  // The stored axes come from single-precision angles: a cylinder's generating lines lie 4e-8
  // off the x axis that the closed form takes.
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(p[j], exact.x[j], 1e-6) << j;
    EXPECT_NEAR(normal[j], exact.normal[j], 1e-7) << j;
  }
  const Vector3 step = p - c.start;
  EXPECT_NEAR(opl, 3 + 1.5 * std::sqrt(Dot(step, step)), 1e-8);
  const SurfaceFrame frame = PointInSurfaceFrame(sf, p);
  // (The centre is stored from the unnormalized single-precision normal, 1e-8 of RC off the axis.)
  EXPECT_NEAR(SurfaceSag(sf, frame.rho2, frame.y), frame.w, 1e-5);
}

std::string Spherical(double rc, double vx, double vy, double theta, double phi) {
  return SurfaceType(1, "G") + KeyLine("Shape", "S") +
         KeyLine("Vertex (Vx,Vy,Vz)", Nums({vx, vy, 10})) +
         KeyLine("Normal (Theta,Phi)", Nums({theta, phi})) +
         KeyLine("Radius of curvature (RC)", Num(rc)) + KeyLine("Radius of aperture (RA)", "200") +
         KeyLine("AR coating (Y/N)", "Y") + Free();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SurfaceCrossing,
    ::testing::Values(
        CrossingCase{
            "TiltedConvexSphere", Spherical(500, 5, -3, 20, 30), {10, 20, 0}, 8, 250, SphereExact},
        CrossingCase{"TiltedConcaveSphere",
                     Spherical(-500, 5, -3, 20, 30),
                     {-30, 10, 0},
                     5,
                     40,
                     SphereExact},
        CrossingCase{"AxialRayOnParaboloid",
                     Glass(1, "C", 10, KeyLine("RC,K", "300 -1"), 150, "Y", Free()),
                     {60, -40, 0},
                     0,
                     0,
                     ParaboloidExact},
        CrossingCase{"SlantRayOnParaboloid",
                     Glass(1, "C", 10, KeyLine("RC,K", "300 -1"), 150, "Y", Free()),
                     {20, 10, 0},
                     12,
                     75,
                     ParaboloidExact},
        CrossingCase{
            "Cylinder",
            Glass(1, "L", 10, KeyLine("RC,K", "400 0") + KeyLine("Cylinder axis Phi,LA", "0 300"),
                  150, "Y", Free()),
            {25, 60, 0},
            10,
            300,
            CylinderExact},
        CrossingCase{"Axicon",
                     Glass(1, "X", 10, KeyLine("Axicon's half-angle", "30"), 150, "Y", Free()),
                     {40, 30, 0},
                     5,
                     120,
                     AxiconExact}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceGeometry, ConicWithoutConicConstantIsTheSphere) {
  const SurfaceRecord s = FirstSurface(Spherical(500, 0, 0, 0, 0));
  const SurfaceRecord c =
      FirstSurface(Glass(1, "C", 10, KeyLine("RC,K", "500 0"), 200, "Y", Free()));
  for (const double rho2 : {0.0, 100.0, 2500.0, 39999.0}) {
    EXPECT_NEAR(SurfaceSag(s, rho2, 0), SurfaceSag(c, rho2, 0), 1e-10) << rho2;
  }
  EXPECT_EQ(SurfaceSag(s, s.RA2, 0), s.ZEDGE);
  EXPECT_EQ(SurfaceSag(s, 2 * s.RA2, 0), s.ZEDGE);
}

TEST(SurfaceGeometry, AsphericCrossingStopsWithinItsMargin) {
  const SurfaceRecord sf = FirstSurface(
      Glass(1, "A", 10, KeyLine("RC,K,A4", "500 0 1E-9") + KeyLine("A6,A8,A10", "0 0 0"), 150, "Y",
            Free()));
  const Ray ray = RayFrom(80, -20, 4, 30, {1.0, 0.0, 0.0});
  Vector3 p = ray.P;
  double opl = 0;
  Vector3 normal{};
  RayState state;
  ASSERT_TRUE(CrossSurface(sf, state, p, ray.U, opl, 1, normal));
  const SurfaceFrame f = PointInSurfaceFrame(sf, p);
  const double r2 = f.rho2;
  const double sag = r2 / (500 + std::sqrt(500.0 * 500 - r2)) + 1e-9 * r2 * r2;
  EXPECT_LT(std::abs(sag - f.w), 0.01);
  // The normal is the gradient of the sag: dz/drho = rho / sqrt(R^2 - rho^2) + 4 A4 rho^3.
  const double rho = std::sqrt(r2);
  const double slope = rho / std::sqrt(500.0 * 500 - r2) + 4e-9 * rho * r2;
  EXPECT_NEAR(normal[2], 1 / std::sqrt(1 + slope * slope), 1e-6);
}

TEST(SurfaceGeometry, FlatPlaneBehindTheRayBlocksAllButTheDestination) {
  DefinedSystem lens(PlanoConvex(1));
  const Array2D<double>& table = lens.s.t.context.arrays.SYSTAB;
  const SurfaceRecord plane = LoadSurface(table, 2);
  const SurfaceRecord destination = LoadSurface(table, 3);
  RayState state;
  Vector3 normal{};
  Vector3 p{0, 0, 300};
  double opl = 0;
  EXPECT_FALSE(CrossSurface(plane, state, p, {0, 0, 1}, opl, 1, normal));
  EXPECT_EQ(p[2], 300);
  EXPECT_TRUE(CrossSurface(destination, state, p, {0, 0, 1}, opl, 1, normal));
  EXPECT_EQ(p[2], 210);
  EXPECT_EQ(opl, -90);
}

TEST(SurfaceGeometry, AxisParallelRayOutsideTheRimIsBlocked) {
  DefinedSystem lens(PlanoConvex(1));
  const SurfaceRecord sphere = LoadSurface(lens.s.t.context.arrays.SYSTAB, 1);
  RayState state;
  Vector3 normal{};
  Vector3 p{460, 0, 0};
  double opl = 0;
  EXPECT_FALSE(CrossSurface(sphere, state, p, {0, 0, 1}, opl, 1, normal));
  p = {440, 0, 0};
  EXPECT_TRUE(CrossSurface(sphere, state, p, {0, 0, 1}, opl, 1, normal));
}

// A cylinder whose generating lines run along x for a half length of 300: a ray beside the slab
// and parallel to the lines is blocked; one that enters the slab on a slant meets the surface.
TEST(SurfaceGeometry, CylinderSlabBoundsTheSurface) {
  const SurfaceRecord sf = FirstSurface(
      Glass(1, "L", 10, KeyLine("RC,K", "400 0") + KeyLine("Cylinder axis Phi,LA", "0 300"), 150,
            "Y", Free()));
  RayState state;
  Vector3 normal{};
  double opl = 0;
  Vector3 beside{350, 20, 0};
  EXPECT_FALSE(CrossSurface(sf, state, beside, {0, 0, 1}, opl, 1, normal));
  Vector3 inside{250, 20, 0};
  EXPECT_TRUE(CrossSurface(sf, state, inside, {0, 0, 1}, opl, 1, normal));
  EXPECT_NEAR(inside[2], 10 + 400 - std::sqrt(400.0 * 400 - 400), 1e-6);
  const Ray slant = RayFrom(320, 20, 80, 180, {0.0, 1.0, 0.0});
  Vector3 entering = slant.P;
  EXPECT_TRUE(CrossSurface(sf, state, entering, slant.U, opl, 1, normal));
  EXPECT_LT(std::abs(entering[0]), 300);
  const SurfaceFrame on = PointInSurfaceFrame(sf, entering);
  EXPECT_NEAR(on.w, 400 - std::sqrt(400.0 * 400 - on.rho2), 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
