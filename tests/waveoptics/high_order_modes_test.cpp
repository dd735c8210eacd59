// Laguerre-Gaussian and Hermite-Gaussian beams and modes across the orders BEAM and MODE accept:
// the normalized functions against plain recurrences written here in extended precision, the
// intrinsic power of MODE against 1, and the diameter of a BEAM against its closed form
// 2 sqrt(2 <r^2>).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/guided_mode.h"
#include "engine/waveoptics/polynomials.h"
#include "engine/waveoptics/polynomials_reference.h"
#include "engine/waveoptics/source_profiles.h"
#include "engine/waveoptics/source_profiles_reference.h"
#include "tests/support/beam_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;

// L_n^l(t) from the recurrence k L_k = (2k - 1 + l - t) L_(k-1) - (k - 1 + l) L_(k-2), in long
// double, whose range holds the polynomial of every order tested.
long double ReferenceLaguerre(int n, int l, long double t) {
  long double previous = 1, current = 1;
  if (n >= 1) current = 1 + l - t;
  for (int k = 2; k <= n; ++k) {
    const long double next = ((2 * k - 1 + l - t) * current - (k - 1 + l) * previous) / k;
    previous = current;
    current = next;
  }
  return current;
}

// sqrt(n!/(n+l)!) t^(l/2) L_n^l(t) exp(-t/2), the normalization and the Gaussian applied through
// logarithms.
long double ReferenceLaguerreGauss(int n, int l, long double t) {
  const long double polynomial = ReferenceLaguerre(n, l, t);
  if (t == 0) return l == 0 ? polynomial : 0;
  const long double log =
      0.5L * l * std::log(t) - t / 2 + 0.5L * (std::lgamma(n + 1.0L) - std::lgamma(n + l + 1.0L));
  return polynomial * std::exp(log);
}

// H_n(s) / sqrt(2^n n!) exp(-s^2/2) with s = sqrt(2) w, from H_k = 2 s H_(k-1) - 2 (k-1) H_(k-2).
long double ReferenceHermiteGauss(int n, long double w) {
  const long double s = std::sqrt(2.0L) * w;
  long double previous = 1, current = 1;
  if (n >= 1) current = 2 * s;
  for (int k = 2; k <= n; ++k) {
    const long double next = 2 * s * current - 2 * (k - 1) * previous;
    previous = current;
    current = next;
  }
  const long double log = -s * s / 2 - 0.5L * (n * std::log(2.0L) + std::lgamma(n + 1.0L));
  return current * std::exp(log);
}

struct Orders {
  int first, second;
};

std::string OrdersName(const char* prefix, const Orders& o) {
  return std::string(prefix) + "_" + std::to_string(o.first) + "_" +
         (o.second < 0 ? "minus" + std::to_string(-o.second) : std::to_string(o.second));
}

class LaguerreGaussValues : public ::testing::TestWithParam<Orders> {};

TEST_P(LaguerreGaussValues, MatchTheExtendedPrecisionRecurrence) {
  const auto [n, l] = GetParam();
  const double turning = 4.0 * n + 2.0 * std::abs(l) + 2;  // beyond it the function decays
  for (double t = 0; t <= turning + 60; t += turning / 157 + 0.013) {
    const long double expected = ReferenceLaguerreGauss(n, std::abs(l), t);
    ASSERT_NEAR(reference::LaguerreGaussFunction(n, l, t), static_cast<double>(expected), 1e-11)
        << "t=" << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, LaguerreGaussValues,
                         ::testing::Values(Orders{0, 0}, Orders{1, 0}, Orders{3, 2}, Orders{20, 0},
                                           Orders{0, 20}, Orders{30, 40}, Orders{50, -99},
                                           Orders{99, 0}, Orders{99, 99}, Orders{400, 300}),
                         [](const auto& info) { return OrdersName("LG", info.param); });

class HermiteGaussValues : public ::testing::TestWithParam<int> {};

TEST_P(HermiteGaussValues, MatchTheExtendedPrecisionRecurrence) {
  const int n = GetParam();
  const double edge = std::sqrt(n + 0.5) + 8;
  for (double w = -edge; w <= edge; w += edge / 211 + 0.0011) {
    const long double expected = ReferenceHermiteGauss(n, w);
    ASSERT_NEAR(reference::HermiteGaussFunction(n, w), static_cast<double>(expected), 1e-11)
        << "w=" << w;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, HermiteGaussValues,
                         ::testing::Values(0, 1, 2, 7, 40, 99, 150, 500, 999),
                         [](const auto& info) { return "HG_" + std::to_string(info.param); });

TEST(HermiteGaussFunction, IsTheHermiteFactorTimesTheReducedPolynomial) {
  for (const int n : {0, 1, 2, 5, 8}) {
    for (const double w : {0.0, 0.3, -1.1, 2.0}) {
      EXPECT_NEAR(reference::HermiteGaussFunction(n, w),
                  HermiteFactor(n) * ReducedHermite(n, static_cast<float>(w)) * std::exp(-w * w),
                  2e-6)
          << n << " " << w;
    }
  }
}

TEST(LaguerreGaussFunction, FarOutItUnderflowsToZeroInsteadOfOverflowing) {
  EXPECT_EQ(reference::LaguerreGaussFunction(99, 99, 1e6), 0.0);
  EXPECT_EQ(reference::HermiteGaussFunction(999, 1e4), 0.0);
  EXPECT_EQ(reference::LaguerreGaussFunction(3, 2, 0.0), 0.0);
  EXPECT_EQ(reference::LaguerreGaussFunction(3, 0, 0.0), 1.0);
}

// A square mesh that resolves a mode whose largest order along an axis is n and whose base
// radius is r: the field's highest spatial frequency is sqrt(2 (2n + 1))/r radians per length,
// the intensity's twice that, sampled here at 0.8 of its Nyquist spacing; the mesh spans the
// aperture radius ra on each side.
struct ResolvingMesh {
  int points;
  float length;
};

ResolvingMesh MeshFor(int n, double r, double ra) {
  const double spacing = 0.8 * std::acos(-1.0) / (2 * std::sqrt(2.0 * (2 * n + 1)) / r);
  const int points = 2 * static_cast<int>(std::ceil(ra / spacing)) + 2;
  return {points, static_cast<float>(points * spacing)};
}

// The radius past which a mode of total order n (2 Nr + |Na| or Nx + Ny) of base radius r holds
// no light worth counting: its turning point sqrt(n + 1) r and six radii more.
double ApertureFor(int n, double r) { return r * (std::sqrt(n + 1.0) + 6); }

struct ModeCase {
  ModeType type;
  int first, second;
  float r1, r2, theta;
};

std::string ModeName(const ModeCase& c) {
  return OrdersName(c.type == ModeType::kLaguerre ? "LG" : "HG", {c.first, c.second});
}

GuidedMode MakeMode(const ModeCase& c) {
  GuidedMode mode;
  mode.type = c.type;
  if (c.type == ModeType::kLaguerre) {
    mode.nr = c.first;
    mode.na = c.second;
    mode.r0 = c.r1;
  } else {
    mode.nx = c.first;
    mode.ny = c.second;
    mode.rx0 = c.r1;
    mode.ry0 = c.r2;
  }
  mode.theta = c.theta;
  return mode;
}

int TotalOrder(const ModeCase& c) {
  return c.type == ModeType::kLaguerre ? 2 * c.first + std::abs(c.second) : c.first + c.second;
}

// The largest order along one axis and the smallest base radius of the case.
int AxisOrder(const ModeCase& c) {
  return c.type == ModeType::kLaguerre ? TotalOrder(c) : std::max(c.first, c.second);
}

float SmallestRadius(const ModeCase& c) {
  return c.type == ModeType::kLaguerre ? c.r1 : std::min(c.r1, c.r2);
}
float LargestRadius(const ModeCase& c) {
  return c.type == ModeType::kLaguerre ? c.r1 : std::max(c.r1, c.r2);
}

// The context of a case: mesh, arrays and the aperture radius that holds the mode.
struct ModeMesh {
  std::unique_ptr<EngineContext> context;
  double ra;
};

ModeMesh MeshForCase(const ModeCase& c) {
  const double ra = ApertureFor(TotalOrder(c), LargestRadius(c));
  const ResolvingMesh m = MeshFor(AxisOrder(c), SmallestRadius(c), ra);
  return {BeamContext(m.points, m.points, m.points, m.length, m.length), ra};
}

class HighOrderModePower : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HighOrderModePower, IsOneOnAMeshThatResolvesTheMode) {
  ModeMesh m = MeshForCase(GetParam());
  GuidedMode mode = MakeMode(GetParam());
  mode.ra = static_cast<float>(m.ra);
  EngineContext& c = *m.context;
  const ModeOverlap overlap =
      ComputeModeOverlap(c.mesh, c.beamst, mode, {}, c.arrays.AX, c.arrays.AY, c.arrays.AZ);
  EXPECT_NEAR(overlap.intrinsicPower, 1.0, 1e-4);
}

const ModeCase kModes[] = {
    {ModeType::kLaguerre, 20, 0, 5, 0, 0},    {ModeType::kLaguerre, 0, 99, 1, 0, 0},
    {ModeType::kLaguerre, 30, 40, 1, 0, 30},  {ModeType::kLaguerre, 99, 0, 1, 0, 0},
    {ModeType::kLaguerre, 99, -99, 1, 0, 0},  {ModeType::kLaguerre, 60, 17, 2, 0, 0},
    {ModeType::kHermite, 40, 0, 2, 2, 0},     {ModeType::kHermite, 99, 0, 1, 1.5f, 0},
    {ModeType::kHermite, 0, 99, 1.5f, 1, 20}, {ModeType::kHermite, 99, 99, 1, 1, 45},
    {ModeType::kHermite, 73, 12, 1, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, HighOrderModePower, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return ModeName(info.param); });

// The second radial moment of the normalized modes: <r^2> = r0^2 (2 Nr + |Na| + 1)/2 for LG and
// <x^2> + <y^2> = (RX0^2 (Nx + 1/2) + RY0^2 (Ny + 1/2))/2 for HG, so DIAM = 2 sqrt(2 <r^2>).
double ClosedFormDiam(const ModeCase& c) {
  if (c.type == ModeType::kLaguerre) return 2 * c.r1 * std::sqrt(TotalOrder(c) + 1.0);
  return 2 * std::sqrt(c.r1 * c.r1 * (c.first + 0.5) + c.r2 * c.r2 * (c.second + 0.5));
}

SourceProfile ProfileOf(const ModeCase& c) {
  if (c.type == ModeType::kLaguerre) return LaguerreGaussian{c.first, c.second, c.r1, c.theta};
  return HermiteGaussian{c.first, c.second, c.r1, c.r2, c.theta};
}

class HighOrderBeam : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HighOrderBeam, HasUnitPowerAndTheClosedFormDiameter) {
  ModeMesh m = MeshForCase(GetParam());
  EngineContext& c = *m.context;
  const IncidentBeam beam{ProfileOf(GetParam()), static_cast<float>(m.ra), 0, 0,
                          ComputePolarizationState(0, 0)};
  ASSERT_EQ(FillIncidentBeam(beam, c.aberr, c.mesh, c.beamst, c.arrays.AX, c.arrays.AY),
            SourceStatus::kOk);
  ASSERT_TRUE(ComputeBeamStatistics(c));
  EXPECT_NEAR(c.bstats.XPOWER, 1.0, 1e-5);
  const double diam = ClosedFormDiam(GetParam());
  EXPECT_NEAR(c.bstats.DIAM, diam, 1e-4 * diam);
  EXPECT_NEAR(c.bstats.CENX, 0.0, 1e-3);
  EXPECT_NEAR(c.bstats.CENY, 0.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Beams, HighOrderBeam, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return ModeName(info.param); });

// The beam put on the mesh is F scaled to unit power, sign included: a Hermite profile whose
// normalized factors have the opposite sign to the reduced polynomials is not launched negated.
class FilledBeamSign : public ::testing::TestWithParam<Orders> {};

TEST_P(FilledBeamSign, IsTheSignOfTheProfile) {
  auto context = BeamContext(64, 64, 64, 32, 32);
  EngineContext& c = *context;
  const HermiteGaussian hg{GetParam().first, GetParam().second, 3, 4, 0};
  const IncidentBeam beam{hg, 15, 0, 0, ComputePolarizationState(0, 0)};
  ASSERT_EQ(FillIncidentBeam(beam, c.aberr, c.mesh, c.beamst, c.arrays.AX, c.arrays.AY),
            SourceStatus::kOk);
  int compared = 0;
  for (int k = 1; k <= c.mesh.NMAY; k += 3) {
    for (int j = 1; j <= c.mesh.NMAX; j += 3) {
      const float f = reference::EvaluateProfile(hg, c.mesh.X(j), c.mesh.Y(k)).real();
      const bool inside = std::hypot(c.mesh.X(j), c.mesh.Y(k)) <= beam.ra;
      if (!inside || std::fabs(f) < 1e-3f) continue;
      ASSERT_EQ(f > 0, c.arrays.AX(j, k).real() > 0) << j << "," << k;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

INSTANTIATE_TEST_SUITE_P(Orders, FilledBeamSign,
                         ::testing::Values(Orders{0, 0}, Orders{2, 0}, Orders{2, 1}, Orders{3, 2},
                                           Orders{4, 6}),
                         [](const auto& info) { return OrdersName("HG", info.param); });

// The profile F = rho^l L_n^l(2 rho^2)/C(n+l, n) exp(-rho^2) exp(i l phi) of an order where the
// nested single-precision form had already lost its digits.
TEST(HighOrderBeam, ProfileIsTheReducedLaguerreFormTimesTheGaussian) {
  const float x = 3.1f, y = -1.7f, r0 = 2.5f;
  const int n = 20, l = 3;
  const long double rho2 = (static_cast<long double>(x) * x + static_cast<long double>(y) * y) /
                           (static_cast<long double>(r0) * r0);
  const long double binomial =
      std::exp(std::lgamma(n + l + 1.0L) - std::lgamma(n + 1.0L) - std::lgamma(l + 1.0L));
  const long double magnitude =
      std::pow(std::sqrt(rho2), l) * ReferenceLaguerre(n, l, 2 * rho2) / binomial * std::exp(-rho2);
  const Complex f = reference::EvaluateProfile(LaguerreGaussian{n, l, r0, 0}, x, y);
  EXPECT_NEAR(f.real(), static_cast<double>(magnitude * std::cos(l * std::atan2(y, x))),
              1e-5 * std::fabs(static_cast<double>(magnitude)));
  EXPECT_NEAR(f.imag(), static_cast<double>(magnitude * std::sin(l * std::atan2(y, x))),
              1e-5 * std::fabs(static_cast<double>(magnitude)));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
