// The grating's order recombination against closed forms: the diffraction efficiencies of
// rectangular, blazed and amplitude gratings read from the emergent spectrum (the far field) of
// a wide super-Gaussian beam, and the reflected field of a flat mirror-like grating.
#include "engine/elements/order_recombination.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/elements/groove_orders.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/platform/vector_lanes.h"
#include "tests/elements/grating_test_setup.h"
#include "tests/elements/lens_fields.h"
#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kMesh = 512;
constexpr float kLength = 1000;  // spectral spacing 0.001: order m (period 20) sits at v = 0.05 m

double SpectrumPower(const EngineContext& c, int jc, int kc, int half) {
  double sum = 0;
  for (int k = std::max(1, kc - half); k <= std::min(c.mesh.NMAY, kc + half); ++k) {
    for (int j = std::max(1, jc - half); j <= std::min(c.mesh.NMAX, jc + half); ++j) {
      sum += std::norm(c.arrays.AX(j, k)) + std::norm(c.arrays.AY(j, k));
    }
  }
  return sum;
}

struct EfficiencyCase {
  const char* name;
  float a, b, c, d, zeta, al, ag;
  std::map<int, double> efficiencies;  // order -> expected fraction of the input power
};

class GrooveEfficiency : public ::testing::TestWithParam<EfficiencyCase> {};

TEST_P(GrooveEfficiency, OrderPowersAreTheClosedForm) {
  const EfficiencyCase& e = GetParam();
  auto context = BeamOf(kMesh, kLength, [](double r) { return std::exp(-std::pow(r / 100, 6)); });
  ASSERT_TRUE(EnterSpectrum(*context));
  const int jc = context->mesh.NMAXH + 1, kc = context->mesh.NMAYH + 1;
  const double input = SpectrumPower(*context, jc, kc, kMesh);
  GratingSetup setup;
  setup.reflection = false;
  setup.PERYD = 20;
  setup.emergentAngles = {0, 0, 0};
  const GrooveOrders orders =
      ComputeGrooveOrders(e.a / 20, e.b / 20, e.c / 20, e.d / 20, e.zeta, e.al, e.ag, 40);
  MapGratingSpectrum(*context, setup, {nullptr, &orders});
  for (const auto& [m, eta] : e.efficiencies) {
    EXPECT_NEAR(SpectrumPower(*context, jc, kc + 50 * m, 20) / input, eta, 0.01) << "order " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gratings, GrooveEfficiency,
    ::testing::Values(
        EfficiencyCase{
            "HalfWaveDutyHalf",
            0,
            0,
            10,
            10,
            0.5f,
            1,
            1,
            {{0, 0}, {1, 0.4053}, {-1, 0.4053}, {2, 0}, {-2, 0}, {3, 0.0450}, {-3, 0.0450}}},
        EfficiencyCase{"QuarterWaveDutyHalf",
                       0,
                       0,
                       10,
                       10,
                       0.25f,
                       1,
                       1,
                       {{0, 0.5}, {1, 0.2026}, {-1, 0.2026}, {3, 0.0225}, {-3, 0.0225}}},
        EfficiencyCase{"HalfWaveDutyQuarter",
                       0,
                       0,
                       5,
                       5,
                       0.5f,
                       1,
                       1,
                       {{0, 0.25}, {1, 0.2026}, {-1, 0.2026}, {2, 0.1013}, {-2, 0.1013}}},
        EfficiencyCase{
            "BlazedOneWave", 0, 20, 20, 20, 1.0f, 1, 1, {{-1, 1.0}, {0, 0}, {1, 0}, {-2, 0}}},
        EfficiencyCase{"BlazedHalfWave",
                       0,
                       20,
                       20,
                       20,
                       0.5f,
                       1,
                       1,
                       {{0, 0.4053}, {-1, 0.4053}, {1, 0.0450}, {-2, 0.0450}}},
        EfficiencyCase{"AmplitudeDutyHalf",
                       0,
                       0,
                       10,
                       10,
                       0,
                       1,
                       0,
                       {{0, 0.25}, {1, 0.1013}, {-1, 0.1013}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reflection with no grooves' phase and unit amplitudes at normal incidence: the grating is a
// perfect mirror. Seen from the emergent frame turned to face it (Theta1 = 180), X'' = -X, so the
// reflected field -E gives AX'' = EX and AY'' = -EY at the mirrored direction.
TEST(OrderRecombination, FlatReflectionIsMinusTheIncidentField) {
  auto context = BeamOf(128, 400, [](double r) { return std::exp(-r * r / (40.0 * 40.0)); });
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) a.AY(j, k) = Complex(0.5f, 0.25f) * a.AX(j, k);
  }
  context->beamst.AYON = true;
  ASSERT_TRUE(EnterSpectrum(*context));
  ComplexArray ax = a.AX, ay = a.AY;
  GratingSetup setup;
  setup.reflection = true;
  setup.PERYD = 20;
  setup.emergentAngles = {180, 0, 0};
  const GrooveOrders orders = ComputeGrooveOrders(0, 0, 0.5f, 0.5f, 0, 1, 1, 40);
  MapGratingSpectrum(*context, setup, {nullptr, &orders});
  const int centre = context->mesh.NMAXH + 1;
  for (int k = centre - 10; k <= centre + 10; k += 5) {
    for (int j = centre - 10; j <= centre + 10; j += 5) {
      const int mirrored = 2 * centre - j;
      EXPECT_NEAR(std::abs(a.AX(j, k) - ax(mirrored, k)), 0, 1e-4 * std::abs(ax(centre, centre)));
      EXPECT_NEAR(std::abs(a.AY(j, k) + ay(mirrored, k)), 0, 1e-4 * std::abs(ax(centre, centre)));
    }
  }
}

// A flat grating in reflection keeps a uniform disc's power, its Nyquist row and column among it,
// on meshes of a wavelength or coarser, whose band holds no direction the plane drops: the emergent
// Nyquist row stands for the waves of -v_N and +v_N and takes the mean of both, and the image of
// +v_N is fetched from the incident mesh's first row. Where the fold was judged on 2v against LMAY
// instead of the quotient the location is worked out from, that image an ulp below the edge fell
// off the mesh (power kept: 0.999839 at normal incidence on 123 x 122 points of a wavelength,
// 0.999959 at 7 degrees, 0.999955 at 20 degrees on 135 x 134 points of 0.8).
struct FlatReflectionCase {
  const char* name;
  int nmay;
  float pixel, theta;
};

void PrintTo(const FlatReflectionCase& c, std::ostream* out) { *out << c.name; }

class FlatReflectionOfADisc : public ::testing::TestWithParam<FlatReflectionCase> {};

TEST_P(FlatReflectionOfADisc, KeepsItsPowerWithTheNyquistLines) {
  const FlatReflectionCase& c = GetParam();
  const int nmax = c.nmay + 1;
  auto context = BeamContext(nmax, nmax, c.nmay, nmax * c.pixel, c.nmay * c.pixel);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const bool in = std::hypot(mesh.X(j), mesh.Y(k)) <= 0.2 * c.nmay * c.pixel;
      context->arrays.AY(j, k) = Complex(in ? 1.0f : 0.0f, 0.0f);
    }
  }
  context->beamst.AYON = true;
  context->propstep.QWX = context->propstep.QWY = context->propstep.ZDIR = 1.0f;
  ASSERT_TRUE(EnterSpectrum(*context));
  const auto power = [&] {
    double sum = 0;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        sum += std::norm(std::complex<double>(context->arrays.AX(j, k))) +
               std::norm(std::complex<double>(context->arrays.AY(j, k)));
      }
    }
    return sum;
  };
  const double before = power();
  GratingSetup setup;
  setup.reflection = true;
  setup.PERYD = 20;
  setup.gratingAngles = {c.theta, 0, 0};
  setup.emergentAngles = {180 - 2 * c.theta, c.theta != 0 ? 180.0f : 0.0f, 0};
  const GrooveOrders orders = ComputeGrooveOrders(0, 0, 0.5f, 0.5f, 0, 1, 1, 40);
  MapGratingSpectrum(*context, setup, {nullptr, &orders});
  EXPECT_NEAR(power() / before, 1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Meshes, FlatReflectionOfADisc,
                         ::testing::Values(FlatReflectionCase{"NormalIncidence", 122, 1.0f, 0},
                                           FlatReflectionCase{"SevenDegrees", 122, 1.0f, 7},
                                           FlatReflectionCase{"TwentyDegrees", 134, 0.8f, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// A transmission grating's orders that the order array does not hold (F > 1 reaches beyond
// 2 PERYD) are left out instead of read past the array.
TEST(OrderRecombination, OrdersBeyondTheArrayAreSkipped) {
  auto context = BeamOf(64, 200, [](double r) { return std::exp(-r * r / (30.0 * 30.0)); });
  ASSERT_TRUE(EnterSpectrum(*context));
  GratingSetup setup;
  setup.reflection = false;
  setup.ninc = 3;
  setup.nsub = 1;
  setup.F = 3;
  setup.PERYD = 2;
  const GrooveOrders orders = ComputeGrooveOrders(0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 4);
  MapGratingSpectrum(*context, setup, {nullptr, &orders});
  EXPECT_TRUE(context->beamst.AXON);
}

// A grating and the part of an odd mesh (in an array with spare rows) where its spectrum holds
// light, for the comparisons of the lane codes.
struct LaneCase {
  const char* name;
  bool reflection;
  float ninc, nsub;
  float PERYD;
  std::array<float, 3> grating, emergent;
  int litRadius;  // pixels about the centre; 0: lit everywhere, so samples reach the fold
};

// The grooves' orders over the spectrum of the case: AX and AY one after the other.
std::vector<Complex> OrdersOnAnOddMesh(const LaneCase& c, OrderLanes lanes) {
  constexpr int kOdd = 67;
  auto context = BeamContext(72, kOdd, kOdd, kOdd * 0.025f, kOdd * 0.025f);
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= kOdd; ++k) {
    for (int j = 1; j <= kOdd; ++j) {
      const int dj = j - kOdd / 2 - 1, dk = k - kOdd / 2 - 1;
      if (c.litRadius > 0 && dj * dj + dk * dk > c.litRadius * c.litRadius) continue;
      a.AX(j, k) = Complex(std::sin(0.7f * j + 0.3f * k), std::cos(1.3f * j - 0.45f * k));
      a.AY(j, k) = Complex(std::cos(0.2f * j * k), std::sin(0.9f * j - 0.1f * k));
    }
  }
  context->beamst.AXON = context->beamst.AYON = true;
  const GratingSetup setup =
      GrooveSetup(c.reflection, c.ninc, c.nsub, c.PERYD, c.grating, c.emergent);
  const GrooveOrders orders = ComputeGrooveOrders(0, 0.1f, 0.4f, 0.5f, 0.5f, 1, 0.8f, 40);
  MapGratingSpectrum(*context, setup, {nullptr, &orders}, lanes);
  std::vector<Complex> fields(a.AX.data(), a.AX.data() + a.AX.size());
  fields.insert(fields.end(), a.AY.data(), a.AY.data() + a.AY.size());
  return fields;
}

class OrderLaneCodes : public ::testing::TestWithParam<LaneCase> {};

// Four lanes with each wave set up alone, four lanes with the waves set up side by side, eight in
// AVX2's encodings, eight in AVX-512's and the widest the processor has (sixteen where it has
// AVX-512) give the same bits.
TEST_P(OrderLaneCodes, GiveTheSameBits) {
  const std::vector<Complex> alone =
      OrdersOnAnOddMesh(GetParam(), OrderLanes::kFourPreparedOneByOne);
  double power = 0;
  for (const Complex& f : alone) power += std::norm(f);
  EXPECT_GT(power, 0);
  std::vector<OrderLanes> others = {OrderLanes::kFour};
  if (LanesSupported(InstructionSet::kAvx2))
    others.insert(others.end(),
                  {OrderLanes::kEightAvx2, OrderLanes::kEightAvx512, OrderLanes::kWidest});
  for (const OrderLanes lanes : others) {
    const std::vector<Complex> fields = OrdersOnAnOddMesh(GetParam(), lanes);
    ASSERT_EQ(alone.size(), fields.size());
    EXPECT_EQ(std::memcmp(alone.data(), fields.data(), alone.size() * sizeof(Complex)), 0)
        << "lanes " << static_cast<int>(lanes);
  }
}

// Emergent waves that no order reaches: beyond the cone of a transmission into a denser
// substrate, on the wrong side of a reflecting grating, and outside the lit band of a small
// spectrum.
INSTANTIATE_TEST_SUITE_P(
    Gratings, OrderLaneCodes,
    ::testing::Values(LaneCase{"OutOfGlass", false, 1.3f, 1, 4, {10, 30, 5}, {2, 40, 0}, 0},
                      LaneCase{"IntoGlass", false, 1, 1.5f, 3, {20, 45, 10}, {5, 10, 15}, 0},
                      LaneCase{"Reflection", true, 1.2f, 1, 5, {15, 30, 0}, {165, 20, 0}, 0},
                      LaneCase{"SmallLitSpectrum", false, 1, 1, 6, {10, 30, 0}, {0, 0, 0}, 9},
                      LaneCase{
                          "SmallLitReflection", true, 1, 1, 2.5f, {35, 60, 0}, {150, 0, 0}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
