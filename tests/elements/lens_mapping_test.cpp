// The pupil mapping of lenses whose pixels read the incident field at their own positions moved by
// a shift: with the interpolation weights found per row and per column, and a factor that is the
// same at mirrored pixels asked once for all four, it gives the bits of the pixel-by-pixel
// mapping.
#include "engine/elements/lens_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ShiftCase {
  const char* name;
  int ndim, nmax, nmay;
  double dx, dy;
  bool withY;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<EngineContext> ShiftContext(const ShiftCase& c) {
  auto context = BeamContext(c.ndim, c.nmax, c.nmay, 3.0f * c.nmax, 2.5f * c.nmay);
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= c.ndim; ++k) {
    for (int j = 1; j <= c.ndim; ++j) {
      a.AX(j, k) = Complex(std::sin(0.37f * j + 0.11f * k), std::cos(0.21f * j * k));
      a.AY(j, k) = Complex(0.5f - 0.01f * j, 0.02f * k);
    }
  }
  context->beamst.AXON = true;
  context->beamst.AYON = c.withY;
  return context;
}

class MapShiftedPixelsTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(MapShiftedPixelsTest, GivesTheBitsOfThePixelByPixelMapping) {
  const ShiftCase& c = GetParam();
  for (const bool mirrored : {true, false}) {
    auto expected = ShiftContext(c);
    auto mapped = ShiftContext(c);
    const MESH& mesh = expected->mesh;
    // Radial, so that mirrored pixels share it; pixels beyond a radius are left out.
    const auto factor = [&mesh](int j, int k) -> std::optional<Complex> {
      const double x = mesh.X(j), y = mesh.Y(k);
      const double r2 = x * x + y * y;
      if (r2 > 0.3 * mesh.LMAX * mesh.LMAX) return std::nullopt;
      return Complex(static_cast<float>(std::cos(r2)), static_cast<float>(std::sin(r2)));
    };
    MapFromPupil(*expected, PupilPoints::kOnSamples,
                 [&](int j, int k) -> std::optional<PupilSample> {
                   const std::optional<Complex> f = factor(j, k);
                   if (!f) return std::nullopt;
                   return PupilSample{mesh.X(j) + c.dx, mesh.Y(k) + c.dy, *f};
                 });
    MapShiftedPixels(*mapped, c.dx, c.dy, mirrored, factor);
    for (int k = 1; k <= c.ndim; ++k) {
      for (int j = 1; j <= c.ndim; ++j) {
        ASSERT_EQ(mapped->arrays.AX(j, k), expected->arrays.AX(j, k)) << j << "," << k;
        ASSERT_EQ(mapped->arrays.AY(j, k), expected->arrays.AY(j, k)) << j << "," << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, MapShiftedPixelsTest,
    ::testing::Values(ShiftCase{"EvenSquareUnshifted", 64, 64, 64, 0, 0, true},
                      ShiftCase{"EvenSquareShifted", 64, 64, 64, 5.3, -2.2, true},
                      ShiftCase{"OddOblong", 41, 41, 28, -1.7, 0.9, true},
                      ShiftCase{"CornerOfALargerArray", 48, 37, 30, 2.5, 2.5, false},
                      ShiftCase{"ShiftedOffTheMesh", 32, 32, 32, 400, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
