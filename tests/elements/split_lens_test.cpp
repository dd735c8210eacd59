// The split lens: two halves that meet give the focusing lens back; halves moved apart give two
// spots, each with the power of the beam beyond its half's edge.
#include "engine/elements/split_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/elements/perfect_focusing_lens.h"
#include "tests/elements/lens_fields.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr float kFl = 4000, kNa = 0.1f;

// The two half mappings add up to the whole lens, on the splitting line too, where each takes half
// of it: a sampled pupil has points on the line, which two halves about one centre must pass whole
// (dropped, they cost a Gaussian of 15 pixels' radius some 4 % of its power at THETA 0).
TEST(SplitLensTest, HalvesAddUpToTheWholeLensOnAndOffTheLine) {
  const float theta = 30;
  const double a = theta * std::numbers::pi / 180;
  auto whole = GaussianBeam(128, 1200, 100);
  auto upper = GaussianBeam(128, 1200, 100);
  auto lower = GaussianBeam(128, 1200, 100);
  const FocusingLens lens{0, 0, kNa, kFl};
  FocusByStationaryPhase(*whole, lens);
  FocusByStationaryPhase(*upper, lens, a);
  FocusByStationaryPhase(*lower, lens, a + std::numbers::pi);
  const MESH& mesh = whole->mesh;
  int onLine = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double xi = -double{mesh.X(j)}, eta = -double{mesh.Y(k)};
      const double side = eta * std::cos(a) - xi * std::sin(a);
      const Complex sum = upper->arrays.AX(j, k) + lower->arrays.AX(j, k);
      if (std::fabs(side) < 1e-9 * mesh.DX) {
        ++onLine;
        EXPECT_EQ(upper->arrays.AX(j, k), 0.5f * whole->arrays.AX(j, k)) << j << "," << k;
        EXPECT_EQ(lower->arrays.AX(j, k), 0.5f * whole->arrays.AX(j, k)) << j << "," << k;
        continue;
      }
      ASSERT_EQ(sum, whole->arrays.AX(j, k)) << j << "," << k;
      ASSERT_TRUE(upper->arrays.AX(j, k) == Complex{} || lower->arrays.AX(j, k) == Complex{});
    }
  }
  EXPECT_GE(onLine, 1);
}

TEST(SplitLensTest, CoincidentHalvesFocusLikeTheWholeLens) {
  auto split = GaussianBeam(256, 1200, 100);
  auto whole = GaussianBeam(256, 1200, 100);
  for (auto* context : {split.get(), whole.get()}) {
    context->propstep.ZPROP = kFl;
    context->propstep.PROPZ = true;
    context->propstep.FL = kFl;
  }
  // At 10 degrees only the centre pixel of the pupil lies on the line.
  FocusSplitLens(*split, {10, kNa, kFl, 5, -5, 5, -5});
  FocusBeam(*whole, {5, -5, kNa, kFl}, FocusingMethod::kApproximate);
  const MESH& mesh = split->mesh;
  ASSERT_FLOAT_EQ(mesh.LMAX, whole->mesh.LMAX);
  const double peak = std::sqrt(PeakIntensity(*whole));
  // The centre pixel of the pupil, left out, is one of about pi (NA FL / DX)^2 = 22000 lit ones.
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      ASSERT_NEAR(std::abs(split->arrays.AX(j, k) - whole->arrays.AX(j, k)), 0, 2e-3 * peak)
          << j << "," << k;
    }
  }
}

// Centres (0, +-20), cut along X: each half passes the beam beyond y = +-20, which holds
// 0.5 erfc(sqrt(2) 20/100) = 0.3446 of the power of a beam of 1/e amplitude radius 100, and
// focuses it on its own axis. The spots, about FL/100 = 10 wide, lie 40 apart.
TEST(SplitLensTest, SeparatedHalvesGiveTwoSpotsOnTheirAxes) {
  constexpr double kW = 100, kShift = 20;
  constexpr float kShortFl = 1000, kWideNa = 0.5f;
  // Pupil points on the cut belong to neither half, so each half misses a strip of about a third
  // of a pupil spacing beyond its edge: 1024 points keep that below 1 %.
  auto context = GaussianBeam(1024, 1200, kW);
  const double incident = MomentsOf(*context).power;
  context->propstep.ZPROP = kShortFl;
  context->propstep.PROPZ = true;
  FocusSplitLens(*context, {0, kWideNa, kShortFl, 0, static_cast<float>(kShift), 0,
                            static_cast<float>(-kShift)});
  const MESH& mesh = context->mesh;
  double upperPower = 0, lowerPower = 0, upperPeak = 0, lowerPeak = 0;
  int upperAt = 0, lowerAt = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = std::norm(context->arrays.AX(j, k));
      const bool upper = mesh.Y(k) > 0;
      if (mesh.Y(k) == 0) {
        upperPower += i / 2;
        lowerPower += i / 2;
        continue;
      }
      (upper ? upperPower : lowerPower) += i;
      double& peak = upper ? upperPeak : lowerPeak;
      if (i > peak) {
        peak = i;
        (upper ? upperAt : lowerAt) = k;
      }
    }
  }
  const double cell = double{mesh.DX} * mesh.DY;
  const double expected = 0.5 * std::erfc(std::sqrt(2.0) * kShift / kW);
  EXPECT_NEAR(expected, 0.3446, 1e-4);
  EXPECT_NEAR(upperPower * cell / incident, expected, 0.01 * expected);
  EXPECT_NEAR(lowerPower * cell / incident, expected, 0.01 * expected);
  EXPECT_NEAR(mesh.Y(upperAt), kShift, mesh.DY);
  EXPECT_NEAR(mesh.Y(lowerAt), -kShift, mesh.DY);
  EXPECT_EQ(context->beamst.CR, 0.0);
}

// In quasi-vector mode a beam with AX alone ends with both components, from both halves.
TEST(SplitLensTest, QuasiVectorHalvesMakeBothComponents) {
  auto context = GaussianBeam(128, 1200, 100);
  context->propstep.ZPROP = kFl;
  context->propstep.PROPZ = true;
  context->propstep.QUASIV = true;
  FocusSplitLens(*context, {0, kNa, kFl, 0, 20, 0, -20});
  EXPECT_TRUE(context->beamst.AXON);
  EXPECT_TRUE(context->beamst.AYON);
  EXPECT_GT(PeakIntensity(*context), 0.0);
}

// Where the mesh fills the arrays the lens keeps the incident beam by exchanging arrays instead
// of copying it; the fields are those of the same mesh in the corner of larger arrays, to the
// bit, on a first call and on a second that finds the held arrays of the first.
TEST(SplitLensTest, AMeshFillingItsArraysGivesTheBitsOfOneInLargerArrays) {
  const auto beam = [](int ndim) {
    auto context = BeamContext(ndim, 96, 96, 900, 900);
    const MESH& mesh = context->mesh;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const double r2 = double{mesh.X(j)} * mesh.X(j) + double{mesh.Y(k)} * mesh.Y(k);
        const auto g = static_cast<float>(std::exp(-r2 / (120.0 * 120.0)));
        context->arrays.AX(j, k) = Complex(g, 0.1f * g * (j % 3));
        context->arrays.AY(j, k) = Complex(0.3f * g, g);
      }
    }
    context->beamst.AXON = context->beamst.AYON = true;
    context->propstep.QWX = context->propstep.QWY = context->propstep.ZDIR = 1.0f;
    context->propstep.ZPROP = kFl;
    context->propstep.PROPZ = true;
    return context;
  };
  auto filled = beam(96);
  auto larger = beam(100);
  for (const SplitLens& lens : {SplitLens{20, kNa, kFl, 3, 15, -2, -15}, SplitLens{0, kNa, kFl}}) {
    FocusSplitLens(*filled, lens);
    FocusSplitLens(*larger, lens);
    EXPECT_TRUE(SameCorner(filled->arrays.AX, larger->arrays.AX, filled->mesh));
    EXPECT_TRUE(SameCorner(filled->arrays.AY, larger->arrays.AY, filled->mesh));
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
