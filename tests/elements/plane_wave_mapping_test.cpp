// The shared pass over the plane-wave spectrum: the emergent spectrum replaces the beam whole,
// with nothing left over from what the work arrays held before, on the mesh and beyond it.
#include "engine/elements/plane_wave_mapping.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/waveoptics/beam_context.h"

namespace lumavert::testing {
namespace {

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

}  // namespace
}  // namespace lumavert::testing
