// MLYR's pass over the plane waves of the spectrum takes them in batches of vector lanes, four
// or, with AVX2, eight wide: both widths give the same bits, in reflection and in transmission,
// with the spectrum or the beam compressed and decompressed, bare or coated surfaces, on a mesh in
// the corner of the arrays, for a stack the quick isotropic response takes and for one with an
// anisotropic layer that goes to the general solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/elements/multilayer_option.h"
#include "engine/platform/vector_lanes.h"
#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct TraceCase {
  const char* name;
  bool reflection;
  Spread compress, decompress;
  InterfaceKind surface;  // entrance, and bottom in transmission
  float nemerg;
  bool anisotropic;
  int nmax;  // of a 40 x 40 array
};

StackDefinition ThreeLayers(bool anisotropic, bool singular = false) {
  StackDefinition stack;
  stack.Nsub = 1.52f;
  stack.Ninc = 1.3f;
  stack.LAMBDA = 1;
  MultilayerStack& t = stack.tables;
  t.NLAY = 3;
  t.EPSTAB.push_back(IsotropicTensor(1.52 * 1.52));
  for (int j = 0; j < 3; ++j) {
    const double n = j % 2 == 0 ? 2.3 : 1.38;
    t.EPSTAB.push_back(IsotropicTensor(n * n));
    t.THICKTAB.push_back(0.25 / n);
  }
  if (anisotropic) t.EPSTAB[2](1, 1) = ComplexD(2.0, 0.01);
  // A substrate of (all but) zero permittivity: no wave's response can be inverted.
  if (singular) t.EPSTAB[0] = IsotropicTensor(1e-10);
  t.EPSTAB.push_back(IsotropicTensor(1.3 * 1.3));
  return stack;
}

// The emergent spectrum (AX then AY, whole arrays) of a random spectrum on a mesh of direction
// cosines 0.7 x 0.8 wide.
std::vector<Complex> EmergentSpectrum(const TraceCase& c, bool wideLanes, PlaneWaveFailures& f,
                                      bool singular = false) {
  constexpr int kArray = 40;
  auto context = BeamContext(kArray, c.nmax, c.nmax - 2, 0.7f, 0.8f);
  EngineArrays& a = context->arrays;
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < a.AX.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float re = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    seed = seed * 1664525u + 1013904223u;
    const float im = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    a.AX.data()[i] = {re, im};
    a.AY.data()[i] = {0.7f * im, re};
  }
  context->beamst.AXON = context->beamst.AYON = true;
  context->beamst.NVIRON = 1.1f;
  MultilayerAnswers answers;
  answers.reflection = c.reflection;
  answers.compress = c.compress;
  answers.decompress = c.decompress;
  answers.entrance = answers.bottom = c.surface;
  answers.nemerg = c.nemerg;
  answers.stackAngles = {15, 20, 5};
  answers.emergentAngles =
      c.reflection ? std::array<float, 3>{150, 180, 3} : std::array<float, 3>{10, 20, 0};
  const StackDefinition stack = ThreeLayers(c.anisotropic, singular);
  f = MapMultilayerSpectrum(*context, stack, answers, wideLanes);
  std::vector<Complex> fields(a.AX.data(), a.AX.data() + a.AX.size());
  fields.insert(fields.end(), a.AY.data(), a.AY.data() + a.AY.size());
  return fields;
}

class MultilayerLanes : public ::testing::TestWithParam<TraceCase> {};

TEST_P(MultilayerLanes, FourAndEightLanesGiveTheSameBits) {
  if (!LanesSupported(InstructionSet::kAvx2)) GTEST_SKIP() << "four lanes only";
  PlaneWaveFailures fourFailures, eightFailures;
  const std::vector<Complex> four = EmergentSpectrum(GetParam(), false, fourFailures);
  const std::vector<Complex> eight = EmergentSpectrum(GetParam(), true, eightFailures);
  ASSERT_EQ(four.size(), eight.size());
  EXPECT_EQ(std::memcmp(four.data(), eight.data(), four.size() * sizeof(Complex)), 0);
  EXPECT_EQ(fourFailures.singular, eightFailures.singular);
  EXPECT_EQ(fourFailures.grazing, eightFailures.grazing);
  double power = 0;
  for (const Complex& z : four) power += std::norm(z);
  EXPECT_GT(power, 0);
}

// A stack that no plane wave gets through: the pass reports the singular responses and leaves
// the emergent spectrum dark, at either width.
TEST_P(MultilayerLanes, SingularResponsesAreReportedAndLeaveNoLight) {
  for (const bool wide : {false, true}) {
    PlaneWaveFailures failures;
    const std::vector<Complex> fields = EmergentSpectrum(GetParam(), wide, failures, true);
    EXPECT_TRUE(failures.singular) << (wide ? "eight lanes" : "four lanes");
    EXPECT_EQ(failures.grazing, 0);
    double power = 0;
    for (const Complex& z : fields) power += std::norm(z);
    EXPECT_EQ(power, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, MultilayerLanes,
    ::testing::Values(TraceCase{"Reflection", true, Spread::kNone, Spread::kNone,
                                InterfaceKind::kBare, 1.0f, false, 40},
                      TraceCase{"Transmission", false, Spread::kNone, Spread::kNone,
                                InterfaceKind::kBare, 1.6f, false, 40},
                      TraceCase{"SpectrumCompressedAndDecompressed", true, Spread::kSpectrum,
                                Spread::kSpectrum, InterfaceKind::kBare, 1.0f, false, 40},
                      TraceCase{"TransmittedSpectrumDecompressedCoated", false, Spread::kSpectrum,
                                Spread::kSpectrum, InterfaceKind::kCoat, 1.6f, false, 40},
                      TraceCase{"BeamCompressedAndDecompressed", false, Spread::kBeam,
                                Spread::kBeam, InterfaceKind::kBare, 1.6f, false, 40},
                      TraceCase{"CornerOfTheArrays", true, Spread::kBeam, Spread::kSpectrum,
                                InterfaceKind::kCoat, 1.0f, false, 27},
                      TraceCase{"AnisotropicLayer", false, Spread::kSpectrum, Spread::kBeam,
                                InterfaceKind::kBare, 1.6f, true, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare glass substrate (index 1.5) turned by 5 degrees reflects a spectrum that holds one field
// in every sample, on a mesh of 2.4 direction cosines each way (its waves reach the light cone):
// no plane wave's reflection is stronger than the wave, whose longitudinal part takes the mean of
// 1/c over its cell near the cone (GrazingCellFactor). That mean left the incident field off the
// plane transverse to its wave, and the transversality of the reflected field in the stack's
// frame divided that part by the reflected wave's cosine to the normal: here a wave 2.7e-3 from
// the stack's horizon came out with 3.3 times the power it brought (on a disc's landing mesh, one
// 5e-4 from it with 50 times its neighbours').
TEST(MultilayerReflection, NoWaveAtTheStacksHorizonComesOutStrongerThanItWentIn) {
  constexpr int kSize = 128;
  constexpr float kWidth = 2.4f;
  auto context = BeamContext(kSize, kSize, kSize, kWidth, kWidth);
  EngineArrays& a = context->arrays;
  const Complex cx(0.6f, -0.3f), cy(-0.2f, 0.7f);
  for (int k = 1; k <= kSize; ++k) {
    for (int j = 1; j <= kSize; ++j) {
      a.AX(j, k) = cx;
      a.AY(j, k) = cy;
    }
  }
  context->beamst.AXON = context->beamst.AYON = true;
  StackDefinition stack;
  stack.Nsub = 1.5f;
  stack.Ninc = 1;
  stack.LAMBDA = 1;
  stack.tables.NLAY = 0;
  stack.tables.EPSTAB = {IsotropicTensor(2.25), IsotropicTensor(1)};
  MultilayerAnswers answers;
  answers.stackAngles = {5, 0, 0};
  answers.emergentAngles = {170, 180, 0};
  const MESH mesh = context->mesh;
  MapMultilayerSpectrum(*context, stack, answers);
  double worst = 0, nearest = 1;
  for (int k = 1; k <= kSize; ++k) {
    for (int j = 1; j <= kSize; ++j) {
      // The emergent wave (u, v) is the mirror image of the incident (-u, v).
      const double u = -double{mesh.X(j)}, v = mesh.Y(k), rho2 = u * u + v * v;
      if (!(rho2 < 1)) continue;
      const double w = std::sqrt(1 - rho2), rho = std::sqrt(rho2);
      const double kn = u * std::sin(DegreesToRadians(5)) + w * std::cos(DegreesToRadians(5));
      if (!(kn > 0)) continue;
      nearest = std::min(nearest, kn);
      const double h = 0.5 * (std::fabs(u) * mesh.DX + std::fabs(v) * mesh.DY) / rho;
      const double mean =
          (std::asin(std::min(rho + h, 1.0)) - std::asin(std::max(rho - h, 0.0))) / (2 * h);
      const std::complex<double> ex(cx), ey(cy), ez = -(u * ex + v * ey) * std::min(mean, 1 / w);
      const double in = std::norm(ex) + std::norm(ey) + std::norm(ez);
      const double out =
          std::norm(std::complex<double>(a.AX(j, k))) + std::norm(std::complex<double>(a.AY(j, k)));
      worst = std::max(worst, out / in);
    }
  }
  // Some wave lies within a few thousandths of the horizon.
  ASSERT_LT(nearest, 3e-3);
  EXPECT_LE(worst, 1.0) << "nearest cosine to the normal " << nearest;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
