#include "engine/waveoptics/guided_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>

#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"
#include "tests/support/gaussian_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;

GuidedMode Laguerre(int nr, int na, float r0, float theta = 0) {
  GuidedMode mode;
  mode.type = ModeType::kLaguerre;
  mode.nr = nr;
  mode.na = na;
  mode.r0 = r0;
  mode.theta = theta;
  mode.ra = 15;
  return mode;
}

GuidedMode Hermite(int nx, int ny, float rx0, float ry0, float theta = 0) {
  GuidedMode mode;
  mode.type = ModeType::kHermite;
  mode.nx = nx;
  mode.ny = ny;
  mode.rx0 = rx0;
  mode.ry0 = ry0;
  mode.theta = theta;
  mode.ra = 15;
  return mode;
}

// "LG_1_2" or "HG_3_1": the family and orders of a mode, as a case name.
std::string ModeName(const GuidedMode& mode) {
  return mode.type == ModeType::kLaguerre ? testing::CaseName("LG", mode.nr, mode.na)
                                          : testing::CaseName("HG", mode.nx, mode.ny);
}

// A 64 x 64 mesh of 32 wavelengths, fine enough for modes of a few wavelengths.
std::unique_ptr<EngineContext> ModeMesh() { return BeamContext(64, 64, 64, 32, 32); }

// AX := the mode (times an optional phase of the pixel's position).
template <typename Phase>
void FillWithMode(EngineContext& context, const GuidedMode& mode, Phase phase) {
  const MESH& mesh = context.mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j), y = mesh.Y(k);
      context.arrays.AX(j, k) = GuidedModeValue(mode, x - mode.mcx, y - mode.mcy, 0) * phase(x, y);
    }
  }
  context.beamst.AXON = true;
}

void FillWithMode(EngineContext& context, const GuidedMode& mode) {
  FillWithMode(context, mode, [](float, float) { return Complex(1); });
}

ModeOverlap Overlap(EngineContext& context, const GuidedMode& mode,
                    const ModeCurvature& curvature = {}) {
  return ComputeModeOverlap(context.mesh, context.beamst, mode, curvature, context.arrays.AX,
                            context.arrays.AY, context.arrays.AZ);
}

void PrintTo(const GuidedMode& m, std::ostream* os) {
  if (m.type == ModeType::kLaguerre) {
    *os << "LG" << m.nr << "," << m.na;
  } else {
    *os << "HG" << m.nx << "," << m.ny;
  }
}

// Every mode has unit power over the plane, whatever its orders, radii and orientation.
class ModeNormalization : public ::testing::TestWithParam<GuidedMode> {};

TEST_P(ModeNormalization, HasUnitPowerAndOverlapsItselfFully) {
  auto context = ModeMesh();
  FillWithMode(*context, GetParam());
  const ModeOverlap overlap = Overlap(*context, GetParam());
  EXPECT_NEAR(overlap.intrinsicPower, 1.0, 1e-3);
  EXPECT_NEAR(overlap.ox.real(), 1.0, 1e-3);
  EXPECT_NEAR(overlap.ox.imag(), 0.0, 1e-5);
  EXPECT_EQ(overlap.oy, Complex(0));
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeNormalization,
                         ::testing::Values(Laguerre(0, 0, 4), Laguerre(1, 2, 3, 30),
                                           Laguerre(2, -3, 2.5f), Laguerre(0, 7, 2),
                                           Hermite(0, 0, 3, 5), Hermite(3, 1, 2, 3, 45),
                                           Hermite(12, 0, 1.5f, 3), Hermite(5, 6, 1.5f, 1.5f)),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(ModeName(info.param));
                         });

struct Pair {
  GuidedMode beam, launched;
};

void PrintTo(const Pair& p, std::ostream* os) {
  PrintTo(p.beam, os);
  *os << " vs ";
  PrintTo(p.launched, os);
}

class OrthogonalModes : public ::testing::TestWithParam<Pair> {};

TEST_P(OrthogonalModes, DoNotOverlap) {
  auto context = ModeMesh();
  FillWithMode(*context, GetParam().beam);
  EXPECT_NEAR(std::abs(Overlap(*context, GetParam().launched).ox), 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Pairs, OrthogonalModes,
                         ::testing::Values(Pair{Laguerre(0, 1, 3), Laguerre(0, -1, 3)},
                                           Pair{Laguerre(0, 0, 3), Laguerre(1, 0, 3)},
                                           Pair{Laguerre(2, 1, 3), Laguerre(1, 1, 3)},
                                           Pair{Hermite(1, 0, 3, 3), Hermite(0, 1, 3, 3)},
                                           Pair{Hermite(2, 0, 2, 3), Hermite(0, 0, 2, 3)},
                                           Pair{Hermite(1, 2, 2, 3, 30), Hermite(3, 2, 2, 3, 30)}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(ModeName(info.param.beam), "and",
                                                                ModeName(info.param.launched));
                         });

// Two unit-power Gaussians of radius w whose centres are d apart overlap by exp(-d^2 / 2 w^2)
// in amplitude, so exp(-d^2 / w^2) of the power couples.
class DisplacedGaussian : public ::testing::TestWithParam<float> {};

TEST_P(DisplacedGaussian, CouplesTheAnalyticFraction) {
  const float w = 3, d = GetParam();
  auto context = ModeMesh();
  GuidedMode beam = Laguerre(0, 0, w);
  beam.mcx = d * 0.6f;
  beam.mcy = -d * 0.8f;
  FillWithMode(*context, beam);
  const Complex o = Overlap(*context, Laguerre(0, 0, w)).ox;
  EXPECT_NEAR(std::norm(o), std::exp(-d * d / (w * w)), 1e-4);
  EXPECT_NEAR(std::arg(o), 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Distances, DisplacedGaussian, ::testing::Values(0.0f, 1.0f, 2.5f, 4.0f));

// The phase of a spherical wave of curvature cr about (xc, yc), in double precision.
Complex Spherical(double cr, double xc, double yc, double x, double y) {
  const double p = std::sqrt(1 + cr * cr * ((x - xc) * (x - xc) + (y - yc) * (y - yc))) / cr;
  return Complex(std::polar(1.0, 2 * kPi * (p - std::floor(p))));
}

// A beam whose full field (samples times the curvature factor kept beside them) is the mode
// itself overlaps it fully when the factor is multiplied in; with the factor left out but the
// mode given the incident curvature about its own centre, a beam that is the mode carrying that
// curvature overlaps it fully too.
TEST(ModeOverlap, CurvatureFactorEntersTheSums) {
  constexpr double kCr = 0.02;
  auto context = ModeMesh();
  BEAMST& beamst = context->beamst;
  beamst.CR = kCr;
  beamst.XC = 3;
  beamst.YC = -2;
  GuidedMode mode = Laguerre(1, 1, 3);
  mode.mcx = -1;
  mode.mcy = 2;

  FillWithMode(*context, mode, [&](float x, float y) {
    return std::conj(Spherical(kCr, beamst.XC, beamst.YC, x, y));
  });
  EXPECT_NEAR(std::abs(Overlap(*context, mode, {.multiply = true}).ox), 1.0, 1e-3);

  FillWithMode(*context, mode, [&](float x, float y) {
    return std::conj(Spherical(kCr, beamst.XC, beamst.YC, x, y)) *
           Spherical(kCr, mode.mcx, mode.mcy, x, y);
  });
  EXPECT_NEAR(std::abs(Overlap(*context, mode, {.offCentre = true}).ox), 1.0, 1e-3);
  EXPECT_LT(std::abs(Overlap(*context, mode).ox), 0.9);
}

TEST(ModeOverlap, ApertureLimitsTheModeAndItsPower) {
  auto context = ModeMesh();
  GuidedMode mode = Laguerre(0, 0, 4);
  mode.ra = 4;  // the power of a Gaussian inside its 1/e radius is 1 - exp(-2)
  const ModeOverlap overlap = Overlap(*context, mode);
  EXPECT_NEAR(overlap.intrinsicPower, 1 - std::exp(-2.0), 2e-2);
  EXPECT_EQ(context->arrays.AZ(1, 1), Complex(0));
  EXPECT_EQ(context->arrays.AZ(64, 64), Complex(0));
}

TEST(ModeLaunch, OnlyPresentComponentsAreReplaced) {
  auto context = ModeMesh();
  context->beamst.AYON = true;
  context->arrays.AX(3, 3) = Complex(7);
  context->arrays.AZ(3, 3) = Complex(2);
  context->arrays.AZ(64, 64) = Complex(0, 1);
  ModeOverlap overlap;
  overlap.ox = Complex(5);
  overlap.oy = Complex(0.5f, 0.5f);
  LaunchMode(context->beamst, overlap, context->arrays.AZ, context->arrays.AX, context->arrays.AY);
  EXPECT_EQ(context->arrays.AX(3, 3), Complex(7));
  EXPECT_EQ(context->arrays.AY(3, 3), Complex(1, 1));
  EXPECT_EQ(context->arrays.AY(64, 64), Complex(-0.5f, 0.5f));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
