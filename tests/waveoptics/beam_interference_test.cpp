#include "engine/waveoptics/beam_interference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>

#include "engine/waveoptics/stored_beam_reference.h"
#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;

double Power(const EngineContext& context, const ComplexArray& a) {
  double sum = 0;
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) sum += std::norm(a(j, k));
  }
  return sum * context.mesh.DX * context.mesh.DY;
}

// A beam added to its own stored copy with Alpha = exp(i PHI) carries |1 + exp(i PHI)|^2 times
// its power: 4 in phase, 2 in quadrature, 0 in opposition.
struct Phase {
  float degrees;
  double factor;
};

void PrintTo(const Phase& p, std::ostream* os) { *os << p.degrees << " deg"; }

class SelfInterference : public ::testing::TestWithParam<Phase> {};

TEST_P(SelfInterference, PowerFollowsThePhase) {
  testing::ScriptedTerminal terminal("");
  auto context = BeamContext(32, 32, 32, 16, 16);
  context->io.console = &terminal.console;
  context->beamst.AXON = context->beamst.AYON = true;
  context->beamst.CR = 0.05;  // folded into both before the sum
  context->beamst.XC = 1;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 3, 0.5, 0, 0.2);
  testing::FillGaussianWaist(context->mesh, context->arrays.AY, 2, -1, 1);
  const double before = Power(*context, context->arrays.AX) + Power(*context, context->arrays.AY);
  const StoredBeam copy = reference::CaptureStoredBeam(*context);

  const float phi = GetParam().degrees * static_cast<float>(kPi / 180);
  CombineWithStoredBeam(*context, copy, std::polar(1.0f, phi));

  const double after = Power(*context, context->arrays.AX) + Power(*context, context->arrays.AY);
  EXPECT_NEAR(after / before, GetParam().factor, 1e-5);
  EXPECT_EQ(context->beamst.CR, 0.0);
  EXPECT_EQ(context->beamst.XC, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Phases, SelfInterference,
                         ::testing::Values(Phase{0, 4}, Phase{90, 2}, Phase{180, 0}, Phase{60, 3}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.degrees, "degrees");
                         });

// A stored beam S(x, y) = x + 2i y, which bilinear resampling reproduces exactly.
StoredBeam LinearStoredBeam(int n, float length) {
  StoredBeam stored;
  stored.AXON = true;
  stored.NMAX = stored.NMAY = n;
  stored.LMAX = stored.LMAY = length;
  stored.NVIRON = 1;
  MESH mesh;
  mesh.Set(n, n, length, length);
  for (int k = 1; k <= n; ++k) {
    for (int j = 1; j <= n; ++j) stored.ax.push_back(Complex(mesh.X(j), 2 * mesh.Y(k)));
  }
  return stored;
}

TEST(StoredBeamResampling, LongerStoredMeshIsInterpolatedWithoutWrapping) {
  auto context = BeamContext(16, 16, 16, 8, 8);
  context->beamst.AXON = true;
  const Complex alpha(0, 2);
  CombineWithStoredBeam(*context, LinearStoredBeam(16, 16), alpha);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= 16; ++k) {
    for (int j = 1; j <= 16; ++j) {
      const Complex expected = alpha * Complex(mesh.X(j), 2 * mesh.Y(k));
      EXPECT_NEAR(std::abs(context->arrays.AX(j, k) - expected), 0, 1e-5) << j << "," << k;
    }
  }
  // The present mesh is the middle half of the stored one: the centre takes the stored centre.
  EXPECT_EQ(context->arrays.AX(9, 9), Complex(0));
}

TEST(StoredBeamResampling, PixelsBeyondTheStoredEdgeGetNothing) {
  auto context = BeamContext(16, 16, 16, 16, 16);
  context->beamst.AXON = true;
  CombineWithStoredBeam(*context, LinearStoredBeam(16, 8), Complex(1));
  // Stored pixels lie from -4 to 3.5; present ones from -8 to 7. Only x in [-4, 3.5) has both
  // neighbours on the stored mesh.
  const MESH& mesh = context->mesh;
  for (int j = 1; j <= 16; ++j) {
    const bool inside = mesh.X(j) >= -4 && mesh.X(j) < 3.5f;
    EXPECT_EQ(context->arrays.AX(j, 9) != Complex(0), inside && mesh.X(j) != 0) << j;
    EXPECT_EQ(context->arrays.AX(9, j) != Complex(0), inside && mesh.Y(j) != 0) << j;
  }
}

TEST(StoredBeamResampling, LengthsThatDifferInTheirLastBitsAreTheSameMesh) {
  auto context = BeamContext(16, 16, 16, 8, 8);
  context->beamst.AXON = true;
  StoredBeam stored = LinearStoredBeam(16, std::nextafter(8.0f, 9.0f));
  CombineWithStoredBeam(*context, stored, Complex(1));
  // Pixel by pixel, the last row and column included.
  EXPECT_EQ(context->arrays.AX(16, 16), stored.ax.back());
  EXPECT_EQ(context->arrays.AX(1, 1), stored.ax.front());
  EXPECT_FALSE(SameMeshLength(8, 8.001f));
}

TEST(StoredBeamCombination, AnAbsentComponentStartsDark) {
  auto context = BeamContext(8, 8, 8, 8, 8);
  context->beamst.AXON = true;
  context->arrays.AX(2, 2) = Complex(3);
  context->arrays.AY(2, 2) = Complex(99);  // left over from an earlier beam
  StoredBeam stored = LinearStoredBeam(8, 8);
  stored.AXON = false;
  stored.AYON = true;
  stored.ay = stored.ax;
  stored.ax.clear();
  CombineWithStoredBeam(*context, stored, Complex(1));
  EXPECT_TRUE(context->beamst.AXON && context->beamst.AYON);
  EXPECT_EQ(context->arrays.AX(2, 2), Complex(3));
  EXPECT_EQ(context->arrays.AY(2, 2), stored.ay[1 + 8]);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
