// The shared pass over the plane-wave spectrum: the emergent spectrum replaces the beam whole,
// with nothing left over from what the work arrays held before, on the mesh and beyond it; the
// pixels of an emergent row are the plane waves of the plain formula.
#include "engine/elements/plane_wave_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/band_limited_sums.h"
#include "tests/support/beam_context.h"
#include "tests/support/property.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Passes the plane waves with u >= 0 > v straight through, X and Y exchanged; no light reaches
// the others.
std::optional<IncidentSample> OneQuadrantExchanged(float u, float v, float /*w*/,
                                                   const SpectrumSampler& sample) {
  const std::optional<IncidentSample> in = sample(u, v);
  if (!in || u < 0 || v >= 0) return std::nullopt;
  return IncidentSample{in->ey, in->ex};
}

struct MeshCase {
  const char* name;
  int ndim, nmax, nmay;
};

class EmergentSpectrum : public ::testing::TestWithParam<MeshCase> {};

TEST_P(EmergentSpectrum, ReplacesTheBeamWithNothingLeftFromTheWorkArrays) {
  const MeshCase& c = GetParam();
  // The mesh spans one unit of direction cosine, so every pixel is a plane wave; its pixel
  // spacings are powers of two, so a sample at a pixel is that pixel's value exactly.
  auto context = BeamContext(c.ndim, c.nmax, c.nmay, 1, 1);
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= c.ndim; ++k) {
    for (int j = 1; j <= c.ndim; ++j) {
      a.AX(j, k) = Complex(static_cast<float>(j), static_cast<float>(k));
      a.AY(j, k) = Complex(static_cast<float>(-k), static_cast<float>(j));
      a.AZ(j, k) = a.WRKY(j, k) = Complex(7, 7);  // stale work
    }
  }
  context->beamst.AXON = context->beamst.AYON = true;
  MapEmergentSpectrum(*context, 1.0f, OneQuadrantExchanged);
  for (int k = 1; k <= c.ndim; ++k) {
    for (int j = 1; j <= c.ndim; ++j) {
      const bool onMesh = j <= c.nmax && k <= c.nmay;
      const bool passed = onMesh && j > c.nmax / 2 && k <= c.nmay / 2;
      const Complex x = passed ? Complex(static_cast<float>(-k), static_cast<float>(j)) : Complex{};
      const Complex y = passed ? Complex(static_cast<float>(j), static_cast<float>(k)) : Complex{};
      ASSERT_EQ(a.AX(j, k), x) << j << "," << k;
      ASSERT_EQ(a.AY(j, k), y) << j << "," << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, EmergentSpectrum,
                         ::testing::Values(MeshCase{"WholeArray", 16, 16, 16},
                                           MeshCase{"CornerOfTheArray", 16, 8, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pixels of an emergent row are visited in order, each plane wave with the direction cosines
// of the plain formula for that pixel alone, and no pixel beyond the unit circle; rows of a length
// that fills no whole register, and rows near the edge of the circle.
struct RowCase {
  const char* name;
  int nmax, nmay;
  float lmax, lmay;  // of the emergent mesh
};

class EmergentRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(EmergentRows, VisitThePlaneWavesOfThePlainFormula) {
  const RowCase& c = GetParam();
  MESH incident;
  incident.Set(c.nmax, c.nmay, 1, 1);
  MESH emergent;
  emergent.Set(c.nmax, c.nmay, c.lmax, c.lmay);
  EmergentRow row;
  for (int k = 1; k <= c.nmay; ++k) {
    struct Visited {
      int j;
      float u, v, w;
    };
    std::vector<Visited> visited, expected;
    VisitEmergentRow(incident, emergent, k, row, [&](int j, float u, float v, float w) {
      visited.push_back({j, u, v, w});
    });
    const float v = static_cast<float>(k - incident.NMAYH - 1) * emergent.DY;
    for (int j = 1; j <= c.nmax && v * v < 1.0f; ++j) {
      const float u = static_cast<float>(j - incident.NMAXH - 1) * emergent.DX;
      const float w2 = 1.0f - u * u - v * v;
      if (!(w2 > 0.0f) || !(std::sqrt(w2) > 0.0f)) continue;
      expected.push_back({j, u, v, std::sqrt(w2)});
    }
    ASSERT_EQ(visited.size(), expected.size()) << "row " << k;
    for (std::size_t i = 0; i < visited.size(); ++i) {
      EXPECT_EQ(visited[i].j, expected[i].j) << "row " << k;
      EXPECT_EQ(std::memcmp(&visited[i].u, &expected[i].u, sizeof(float)), 0) << "row " << k;
      EXPECT_EQ(std::memcmp(&visited[i].v, &expected[i].v, sizeof(float)), 0) << "row " << k;
      EXPECT_EQ(std::memcmp(&visited[i].w, &expected[i].w, sizeof(float)), 0) << "row " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, EmergentRows,
                         ::testing::Values(RowCase{"InsideTheCircle", 16, 12, 1.0f, 1.2f},
                                           RowCase{"OddRowsCutByTheCircle", 37, 9, 2.9f, 2.3f},
                                           RowCase{"RowsShorterThanARegister", 3, 5, 2.0f, 2.1f},
                                           RowCase{"OneRowOnePixel", 1, 1, 0.5f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cell that spans the radii 0 to 1.2 holds the whole of (1 - r^2)^(-1/4) from 0 to 1, half
// the beta function B(1/2, 3/4), over its width 1.2.
TEST(GrazingCellRoot, ACellOverTheWholeRadiusTakesTheBetaFunction) {
  const double half = 0.5 * std::tgamma(0.5) * std::tgamma(0.75) / std::tgamma(1.25);
  EXPECT_NEAR(GrazingCellRootFactor(0.8f, 0.6f), std::sqrt(0.8) * half / 1.2, 2e-6);
}

// The factor turns a pixel's c^(-1/2) into the mean of (1 - r^2)^(-1/4) over the radii its cell
// spans (none past the cone), for the cells within three half widths of the cone, and leaves the
// others' alone.
TEST(GrazingCellRootProperties, IsTheCellsMeanOverThePixelsValue) {
  lumavert::test::CheckProperty(100, [] {
    const double h = std::pow(10.0, -*rc::gen::inRange(10, 40) / 10.0);
    const double rho = 1 - h * *rc::gen::inRange(1, 400) / 100.0;
    const float c = static_cast<float>(std::sqrt((1 - rho) * (1 + rho)));
    RC_LOG() << "cosine " << c << ", half width " << h << "\n";
    const float factor = GrazingCellRootFactor(c, static_cast<float>(h));
    if (double{c} * c >= 6 * static_cast<float>(h)) {
      RC_ASSERT(factor == 1.0f);
      return;
    }
    const double cf = c, hf = static_cast<float>(h);
    const double r = std::sqrt(std::max(0.0, (1 - cf) * (1 + cf)));
    const double mean =
        lumavert::testing::RootMeanIntegral(std::max(r - hf, 0.0), std::min(r + hf, 1.0), 20000) /
        (2 * hf);
    RC_ASSERT(std::abs(factor - mean * std::sqrt(cf)) <= 2e-6 * mean * std::sqrt(cf));
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
