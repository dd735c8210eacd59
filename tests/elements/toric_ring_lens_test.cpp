// The toric ring lens: a flat beam brought to a bright circle of radius RING by both methods,
// and the quadratic reference of the extended method where the zone bounds meet.
#include "engine/elements/toric_ring_lens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/session_files.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/toric_ring_lens_reference.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"
#include "tests/elements/lens_fields.h"
#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// --- The reference scale P: where the outer and the inner zone bounds meet. ---

struct ZoneCase {
  const char* name;
  double r0, rg, ra;
};

class ToricRingBisectionTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ToricRingBisectionTest, BoundsMeetAtTheScaleOrTheCrossingHolds) {
  const ZoneCase c = GetParam();
  const ToricRingZones zones(c.r0, c.rg, c.ra);
  ASSERT_GT(zones.StartingScale(), 0.0);
  const double crossing = zones.FindOuterZoneCrossing();
  const ToricRingParameter pq = BisectToricRingParameter(c.r0, c.rg, c.ra);
  const double f = zones.OuterZoneBound(pq.p, crossing);
  const double g = zones.InnerZoneBound(pq.p);
  if (zones.InnerZoneBound(crossing) <= zones.OuterZoneBound(crossing, crossing)) {
    EXPECT_EQ(pq.p, crossing);
    EXPECT_EQ(pq.q, f);
  } else {
    EXPECT_NEAR(f, g, 1e-6);
    EXPECT_NEAR(pq.q, (f + g) / 2, 1e-6);
    EXPECT_GT(pq.p, 0.0);
    EXPECT_LE(pq.p, crossing);
  }
}

INSTANTIATE_TEST_SUITE_P(Lenses, ToricRingBisectionTest,
                         ::testing::Values(ZoneCase{"SmallHole", 0.02, 0.05, 0.2},
                                           ZoneCase{"NoHole", 0.0, 0.02, 0.2},
                                           ZoneCase{"WideRing", 0.05, 0.1, 0.4},
                                           ZoneCase{"LargeAperture", 0.1, 0.3, 1.5},
                                           ZoneCase{"RingInsideTheHole", 0.2, 0.05, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// sin B2 <= sin B1: the ring lies nearer the rim than the hole; P0 and its Q come back at once.
TEST(ToricRingBisectionTest, NonPositiveStartingScaleReturnsAtOnce) {
  const double r0 = 0.0, rg = 0.15, ra = 0.2;
  const ToricRingParameter pq = BisectToricRingParameter(r0, rg, ra);
  const double sinB1 = std::sin(std::atan(rg - r0)), sinB2 = std::sin(std::atan(ra - rg));
  EXPECT_DOUBLE_EQ(pq.p, (sinB2 - sinB1) / (r0 + ra));
  EXPECT_LE(pq.p, 0.0);
  EXPECT_DOUBLE_EQ(pq.q, (sinB1 * ra + sinB2 * r0) / (r0 + ra));
}

// --- The direct method's phase, pixel by pixel. ---

struct DirectPhaseCase {
  const char* name;
  int nmax, nmay;
  ToricRingLens lens;
  double cr;
  float xc, yc;
};

void PrintTo(const DirectPhaseCase& c, std::ostream* os) { *os << c.name; }

class DirectRingPhaseTest : public ::testing::TestWithParam<DirectPhaseCase> {};

// Each pixel takes exp(2 pi i (-FL sqrt(1 + (rho - rg)^2) + curvature)) inside the annulus
// R0 <= r <= RA about the lens centre (rho, rg in focal lengths) and is cleared outside it, the
// factor formed at that pixel alone: a lens on the mesh centre, whose factors are shared by
// mirrored pixels, gives the same bits.
TEST_P(DirectRingPhaseTest, EveryPixelTakesItsOwnFactorBitForBit) {
  const DirectPhaseCase& c = GetParam();
  const int ndim = std::max(c.nmax, c.nmay);
  auto context = BeamContext(ndim, c.nmax, c.nmay, 4.0f * c.nmax, 3.5f * c.nmay);
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= ndim; ++k) {
    for (int j = 1; j <= ndim; ++j) {
      a.AX(j, k) = Complex(std::sin(0.37f * j + 0.11f * k), std::cos(0.21f * j * k));
      a.AY(j, k) = Complex(0.5f - 0.01f * j, 0.02f * k);
    }
  }
  BEAMST& beamst = context->beamst;
  beamst.AXON = beamst.AYON = true;
  beamst.CR = c.cr;
  beamst.XC = c.xc;
  beamst.YC = c.yc;
  const BEAMST before = beamst;
  const ComplexArray x = a.AX, y = a.AY;
  ApplyRingLensDirect(*context, c.lens);

  const MESH& mesh = context->mesh;
  const double fl = c.lens.fl;
  const double rg = c.lens.ring / fl;
  const double focalCycles = ReduceToOneCycle(-fl);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double px = mesh.X(j), py = mesh.Y(k);
      const double rho = std::hypot((px - c.lens.lcx) / fl, (py - c.lens.lcy) / fl);
      Complex factor{};
      if (rho <= c.lens.ra / fl && rho >= c.lens.r0 / fl) {
        const double d2 = (rho - rg) * (rho - rg);
        factor = CyclePhaseFactor(focalCycles - fl * d2 / (1.0 + std::sqrt(1.0 + d2)) +
                                  CurvatureCycles(before, px, py));
      }
      Complex ex = x(j, k), ey = y(j, k);
      ex *= factor;
      ey *= factor;
      ASSERT_EQ(std::memcmp(&a.AX(j, k), &ex, sizeof ex), 0) << j << "," << k;
      ASSERT_EQ(std::memcmp(&a.AY(j, k), &ey, sizeof ey), 0) << j << "," << k;
    }
  }
  EXPECT_EQ(beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, DirectRingPhaseTest,
    ::testing::Values(
        DirectPhaseCase{"CentredEvenMesh", 64, 64, {0, 0, 20, 40, 100, 500}, 0, 0, 0},
        DirectPhaseCase{"CentredOddOblongMesh", 45, 30, {0, 0, 0, 30, 70, 400}, 0, 0, 0},
        DirectPhaseCase{"CentredWithCentredCurvature", 64, 48, {0, 0, 10, 40, 90, 500}, 2e-3, 0, 0},
        DirectPhaseCase{"CentredWithCurvatureAside", 64, 64, {0, 0, 10, 40, 90, 500}, 2e-3, 7, -3},
        DirectPhaseCase{"OffCentre", 63, 64, {12.5f, -7.25f, 10, 40, 90, 500}, 0, 0, 0},
        DirectPhaseCase{"ApertureBeyondTheMesh", 32, 32, {0, 0, 0, 20, 400, 300}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The extended method's chain. ---

struct ExtendedChainCase {
  const char* name;
  int ndim, nmax, nmay;
  ToricRingLens lens;
  double cr;
  bool withY;
};

void PrintTo(const ExtendedChainCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<EngineContext> ChainContext(const ExtendedChainCase& c) {
  auto context = BeamContext(c.ndim, c.nmax, c.nmay, 6.0f * c.nmax, 5.0f * c.nmay);
  EngineArrays& a = context->arrays;
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= c.ndim; ++k) {
    for (int j = 1; j <= c.ndim; ++j) {
      const double r2 = double{mesh.X(j)} * mesh.X(j) + double{mesh.Y(k)} * mesh.Y(k);
      const auto g = static_cast<float>(std::exp(-r2 / (0.1 * mesh.LMAX * mesh.LMAX)));
      a.AX(j, k) = Complex(g, 0.1f * std::sin(0.3f * j));
      a.AY(j, k) = Complex(0.2f * g, g * std::cos(0.2f * k));
    }
  }
  BEAMST& beamst = context->beamst;
  beamst.AXON = true;
  beamst.AYON = c.withY;
  beamst.CR = c.cr;
  PROPSTEP& step = context->propstep;
  step.QWX = step.QWY = step.ZDIR = 1.0f;
  step.ZPROP = 1.2f * c.lens.fl;
  step.PROPZ = true;
  return context;
}

class ExtendedChainTest : public ::testing::TestWithParam<ExtendedChainCase> {};

// The lens makes its phase object column by column inside the first transform of the chain; the
// result is that of the phase object made first and the chain run after it, to the bit.
TEST_P(ExtendedChainTest, GivesTheBitsOfThePhaseObjectFollowedByTheChain) {
  const ExtendedChainCase& c = GetParam();
  auto lens = ChainContext(c);
  // The plane check after the chain ends these meshes' runs (the fields' ripple fills the mesh, so
  // much of their light lies beyond the focal mesh's band); the chain has run by then, and its
  // bits are what this test compares.
  try {
    FocusRingLensExtended(*lens, c.lens);
  } catch (const SessionEnded&) {
  }

  auto steps = ChainContext(c);
  const double fl = c.lens.fl;
  const double p = BisectToricRingParameter(c.lens.r0 / fl, c.lens.ring / fl, c.lens.ra / fl).p;
  reference::ApplyRingLensExtended(*steps, c.lens, p);
  PropagateAndReturnToLensAxis(*steps, CarryQuadraticSpectrum(*steps, static_cast<float>(fl / p)),
                               c.lens.lcx, c.lens.lcy);

  const MESH& mesh = lens->mesh;
  EXPECT_EQ(mesh.DX, steps->mesh.DX);
  EXPECT_EQ(mesh.DY, steps->mesh.DY);
  EXPECT_EQ(lens->beamst.AYON, steps->beamst.AYON);
  EXPECT_EQ(lens->beamst.CR, 0.0);
  EXPECT_TRUE(SameCorner(lens->arrays.AX, steps->arrays.AX, mesh));
  if (c.withY) {
    EXPECT_TRUE(SameCorner(lens->arrays.AY, steps->arrays.AY, mesh));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, ExtendedChainTest,
    ::testing::Values(
        ExtendedChainCase{
            "CentredMeshFillingTheArrays", 64, 64, 64, {0, 0, 20, 40, 90, 600}, 0, true},
        ExtendedChainCase{"CentredWithCurvature", 64, 64, 64, {0, 0, 20, 40, 90, 600}, 1e-3, true},
        ExtendedChainCase{"OffCentre", 64, 64, 64, {9.5f, -6.25f, 0, 30, 80, 500}, 0, true},
        ExtendedChainCase{"OddOblongInLargerArrays", 48, 45, 38, {0, 0, 10, 30, 70, 500}, 0, true},
        ExtendedChainCase{"XComponentOnly", 64, 64, 64, {3, 2, 10, 40, 90, 600}, 5e-4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A flat beam focused to the ring. ---

// Mean intensity over rings one pixel wide about the mesh centre.
std::vector<double> RadialProfile(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const double dr = mesh.DX;
  std::vector<double> sum(static_cast<std::size_t>(mesh.NMAXH) + 1), count(sum.size());
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const auto bin = static_cast<std::size_t>(std::lround(std::hypot(mesh.X(j), mesh.Y(k)) / dr));
      if (bin >= sum.size()) continue;
      sum[bin] += std::norm(context.arrays.AX(j, k));
      count[bin] += 1;
    }
  }
  for (std::size_t b = 0; b < sum.size(); ++b) sum[b] /= std::max(count[b], 1.0);
  return sum;
}

struct RingCase {
  const char* name;
  RingLensMethod method;
  ToricRingLens lens;
  int n;
  float length;
};

class RingFocusTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingFocusTest, BrightestOnTheRingDarkInsideIt) {
  const RingCase c = GetParam();
  auto context = BeamOf(c.n, c.length, [](double) { return 1.0; });
  PROPSTEP& step = context->propstep;
  step.ZPROP = c.lens.fl;
  step.PROPZ = true;
  if (c.method == RingLensMethod::kDirect) {
    step.FRESNEL = true;
    PropagateRingLensDirect(*context, c.lens);
  } else {
    FocusRingLensExtended(*context, c.lens);
  }
  const std::vector<double> profile = RadialProfile(*context);
  const double dr = context->mesh.DX;
  const auto peak = std::max_element(profile.begin(), profile.end()) - profile.begin();

  EXPECT_NEAR(peak * dr, c.lens.ring, dr) << "spacing " << dr;
  const double top = profile[peak];
  // Between the axis and the ring the focal plane stays dark: no pupil point sends light there.
  // The hard edges of the hole and the rim still diffract into a small spot on the axis, where
  // every azimuth adds in phase, so the band left out is two diffraction widths FL/(RA - R0)
  // about the axis and about the ring.
  const double width = c.lens.fl / (c.lens.ra - c.lens.r0);
  for (std::size_t b = 0; b * dr < c.lens.ring - 2 * width; ++b) {
    if (b * dr < 2 * width) continue;
    EXPECT_LT(profile[b], 0.03 * top) << "radius " << b * dr;
  }
  EXPECT_EQ(context->beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RingFocusTest,
    ::testing::Values(
        RingCase{"Direct", RingLensMethod::kDirect, {0, 0, 100, 150, 400, 5000}, 256, 1024},
        RingCase{"Extended", RingLensMethod::kExtended, {0, 0, 100, 60, 400, 2000}, 256, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
