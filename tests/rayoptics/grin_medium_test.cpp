// GRIN media against closed forms: the index and its gradient against the profile's polynomials
// and central differences, an axial gradient whose optical path is the integral of n, a medium
// without profile that carries the ray straight, and the index bound.
#include "engine/rayoptics/grin_medium.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// N0 1.5 on the z axis through the origin, R0 100, Q1 -0.1, Q2 0.02, Z0 1000, W1 0.05, W2 -0.01.
GrinMedium Profiled() {
  GrinMedium m;
  m.N0 = 1.5;
  m.R0 = 100;
  m.Rn = 100;
  m.Z0 = 1000;
  m.A = {0, 0, 1};
  m.Q[0] = -0.1;
  m.Q[1] = 0.02;
  m.W[0] = 0.05;
  m.W[1] = -0.01;
  return m;
}

double IndexAt(const GrinMedium& m, const Vector3& x) {
  double n = 0, g = 0;
  EXPECT_EQ(GrinIndexAt(m, x, n, g), 0);
  return n;
}

Vector3 NumericGradient(const GrinMedium& m, const Vector3& x) {
  Vector3 grad{};
  const double h = 1e-4;
  for (std::size_t j = 0; j < 3; ++j) {
    Vector3 up = x, down = x;
    up[j] += h;
    down[j] -= h;
    grad[j] = (IndexAt(m, up) - IndexAt(m, down)) / (2 * h);
  }
  return grad;
}

TEST(GrinMedium, IndexIsTheProductOfItsProfiles) {
  const GrinMedium m = Profiled();
  const Vector3 x{30, 40, 200};
  double n = 0, g = 0;
  ASSERT_EQ(GrinIndexAt(m, x, n, g), 0);
  const double u = 0.25, v = 0.2;
  const double fr = 1 + u * (-0.1 + u * 0.02), fz = 1 + v * (0.05 + v * -0.01);
  EXPECT_NEAR(n, 1.5 * fr * fz, 1e-14);
  const Vector3 grad = NumericGradient(m, x);
  EXPECT_NEAR(g, std::sqrt(Dot(grad, grad)), 1e-9);
}

TEST(GrinMedium, GradientIsTheTransversePartOfGradLnN) {
  const GrinMedium m = Profiled();
  const Vector3 x{-20, 35, -150};
  const Vector3 u{0.6, 0, 0.8};
  Vector3 k{};
  ASSERT_EQ(GrinIndexGradient(m, x, u, k), 0);
  const Vector3 grad = (1 / IndexAt(m, x)) * NumericGradient(m, x);
  const Vector3 expected = grad - Dot(u, grad) * u;
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(k[j], expected[j], 1e-9) << j;
}

TEST(GrinMedium, IndexBelowOneFails) {
  GrinMedium m = Profiled();
  m.N0 = 1.01;
  double n = 0, g = 0;
  EXPECT_EQ(GrinIndexAt(m, {80, 0, 0}, n, g), 1);
  EXPECT_LT(n, 1);
}

// A flat glass surface at z `z`, its normal along z, radius 1000.
SurfaceRecord FlatAt(double z) {
  SurfaceRecord sf;
  sf.row = 2;
  sf.type = 'G';
  sf.shape = 'F';
  sf.V = {0, 0, z};
  sf.a = {0, 0, 1};
  sf.C = sf.V;
  sf.RA = 1000;
  sf.RA2 = 1e6;
  return sf;
}

// N0 1.5 without profile in a cylinder of radius r0 around the z axis.
GrinMedium Uniform(double r0) {
  GrinMedium m;
  m.N0 = 1.5;
  m.R0 = r0;
  m.A = {0, 0, 1};
  return m;
}

struct Stepped {
  int result;
  Vector3 p, u;
  double opl, n;
};

Stepped Step(const GrinMedium& m, const SurfaceRecord& sf, Vector3 p, Vector3 u) {
  ComplexVector3 e{1.0, 0.0, 0.0};
  Vector3 normal{};
  double opl = 0, n = 0, g = 0;
  EXPECT_EQ(GrinIndexAt(m, p, n, g), 0);
  double len = 2 * sf.V[2];
  const int result = TraceRayInGrinMedium(m, sf, p, u, e, normal, opl, n, g, 0, len);
  return {result, p, u, opl, n};
}

TEST(GrinStepper, MediumWithoutProfileCarriesTheRayStraight) {
  GrinMedium m = Uniform(1000);
  const Stepped s = Step(m, FlatAt(500), {10, 0, 0}, {0, 0, 1});
  ASSERT_EQ(s.result, kGrinSurfaceReached);
  EXPECT_NEAR(s.p[2], 500, 0.01);
  EXPECT_NEAR(s.p[0], 10, 1e-12);
  EXPECT_NEAR(s.opl, 1.5 * s.p[2], 1e-9);
}

// n = N0 (1 + W1 z / Z0) along the axis: the ray stays on it and its optical path is the integral
// N0 (z + W1 z^2 / (2 Z0)).
TEST(GrinStepper, AxialGradientIntegratesTheIndex) {
  GrinMedium m = Uniform(1000);
  m.Z0 = 1000;
  m.W[0] = 0.2;
  const Stepped s = Step(m, FlatAt(800), {0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(s.result, kGrinSurfaceReached);
  const double z = s.p[2];
  EXPECT_NEAR(z, 800, 0.01);
  EXPECT_NEAR(s.opl, 1.5 * (z + 0.2 * z * z / 2000), 1e-9);
  EXPECT_NEAR(s.n, 1.5 * (1 + 0.2 * z / 1000), 1e-12);
  EXPECT_EQ(s.u[2], 1);
}

TEST(GrinStepper, StartBehindTheSurfaceIsBlocked) {
  GrinMedium m = Uniform(1000);
  EXPECT_EQ(Step(m, FlatAt(500), {0, 0, 600}, {0, 0, 1}).result, kGrinBlocked);
}

TEST(GrinStepper, LeavingTheCylinderIsBlocked) {
  const GrinMedium m = Uniform(50);
  const double c = std::sqrt(0.5);
  EXPECT_EQ(Step(m, FlatAt(500), {0, 0, 0}, {c, 0, c}).result, kGrinBlocked);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
