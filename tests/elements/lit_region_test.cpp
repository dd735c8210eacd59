/*
 * Checks FindLitRegion bit for bit against a plain scalar scan of the same spectrum. Each table
 * case fills a mesh of direction cosines with speckle, builds an Euler frame, and runs both
 * searches for three entry factors. The scan bounds the lit pixels in x and y and, where it can,
 * their projections on the frame's first two axes. Because the bits are compared, the scan's
 * precision, order of operations, threshold and margins have to change together with those of
 * FindLitRegion.
 */
#include "engine/elements/lit_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The region as a plain scan finds it, pixel after pixel.
LitRegion ScanPixelByPixel(const EngineContext& context, float entryFactor,
                           const EulerFrame<float>& g) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const double scale = double{entryFactor} * entryFactor * mesh.DX * mesh.DY;
  // The bounds start inverted, so any lit pixel replaces them, and x1 < x0 after the loops means
  // that none was found.
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
  double zmin = 1;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      double p = 0;
      if (context.beamst.AXON) p += std::norm(a.AX(j, k));
      if (context.beamst.AYON) p += std::norm(a.AY(j, k));
      // Needed beyond the unit circle: there z2 is 0 and so is the threshold, and the strict
      // comparison below would let a dark pixel count as lit.
      if (p == 0) continue;
      const float x = mesh.X(j);
      const double z2 = std::max(0.0, 1 - double{x} * x - double{y} * y);
      // The threshold falls with the squared cosine: at x = 0.5, y = 0 it is 0.25e-9 * 0.75 =
      // 1.875e-10.
      if (p * scale < 0.25e-9 * z2) continue;
      const double z = std::sqrt(z2);
      const float zf = static_cast<float>(z);
      // Projections of the unit direction (x, y, z) on the frame's axes, kept in float since the
      // result is compared by its bits.
      const float alpha = g.x[0] * x + g.x[1] * y + g.x[2] * zf;
      const float beta = g.y[0] * x + g.y[1] * y + g.y[2] * zf;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
      a0 = std::min(a0, alpha);
      a1 = std::max(a1, alpha);
      b0 = std::min(b0, beta);
      b1 = std::max(b1, beta);
      zmin = std::min(zmin, z);
    }
  }
  LitRegion lit;
  if (x1 < x0) return lit;
  lit.x0 = x0 - mesh.DX;
  lit.x1 = x1 + mesh.DX;
  lit.y0 = y0 - mesh.DY;
  lit.y1 = y1 + mesh.DY;
  // A lit first column (row) lights the sample a period on, past the Nyquist line, too.
  const bool firstX = x0 == mesh.X(1), firstY = y0 == mesh.Y(1);
  if (firstX) lit.x1 = std::max(lit.x1, mesh.X(1) + mesh.LMAX + mesh.DX);
  if (firstY) lit.y1 = std::max(lit.y1, mesh.Y(1) + mesh.LMAY + mesh.DY);
  // No band near grazing directions, where 1/zmin blows up, nor with a lit first column or row,
  // whose sample a period on was not included in the alpha and beta ranges.
  if (zmin < 0.1 || firstX || firstY) return lit;
  // A step in x or y changes z by up to 1/zmin times as much, hence the factor. With DX = DY =
  // 0.02 and zmin = 0.5 the reach is 2 * 0.04 * 3 = 0.24.
  const float reach = static_cast<float>(2 * (mesh.DX + mesh.DY) * (1 + 1 / zmin));
  lit.a0 = a0 - reach;
  lit.a1 = a1 + reach;
  lit.b0 = b0 - reach;
  lit.b1 = b1 + reach;
  lit.banded = true;
  return lit;
}

struct LitCase {
  const char* name;
  int nmax, nmay;
  float width;  // of the mesh in direction cosines
  bool axon, ayon;
  float decades;  // the speckle's amplitudes spread over this many decades below 1
  std::array<float, 3> frame;
};

class LitRegionLanes : public ::testing::TestWithParam<LitCase> {};

// Rows of every length about the lane width, speckle whose dark pixels the threshold drops here
// and there, and meshes reaching past the unit circle.
TEST_P(LitRegionLanes, GiveTheRegionOfAPixelByPixelScan) {
  const LitCase& c = GetParam();
  // The height is scaled to give equal spacings: 64 by 33 at width 1.2 gives 1.2/64 = 0.61875/33 =
  // 0.01875. The array dimension 72 has to stay at least as large as any nmax or nmay in the
  // table.
  auto context = BeamContext(72, c.nmax, c.nmay, c.width, c.width * c.nmay / c.nmax);
  EngineArrays& a = context->arrays;
  for (int k = 1; k <= c.nmay; ++k) {
    for (int j = 1; j <= c.nmax; ++j) {
      const float amp = std::pow(10.0f, -c.decades * (0.5f + 0.5f * std::sin(1.7f * j * k + k)));
      // Both components are filled whatever the flags say, so a search that ignored AXON or AYON
      // would find light it should not.
      a.AX(j, k) = amp * Complex(std::sin(0.7f * j + 0.3f * k), std::cos(1.3f * j - 0.45f * k));
      a.AY(j, k) = amp * Complex(std::cos(0.2f * j * k), std::sin(0.9f * j - 0.1f * k));
    }
  }
  context->beamst.AXON = c.axon;
  context->beamst.AYON = c.ayon;
  const EulerFrame<float> g = ComputeEulerFrame(c.frame[0], c.frame[1], c.frame[2]);
  // The factor enters squared (1, 0.1369, 9e-6), so smaller ones push more of the speckle below
  // the threshold.
  for (const float entry : {1.0f, 0.37f, 3e-3f}) {
    LitRegion scan = ScanPixelByPixel(*context, entry, g);
    // No direction sine lies beyond 1: the band is held within +-2, past every direction.
    for (float* sine : {&scan.a0, &scan.a1, &scan.b0, &scan.b1})
      *sine = std::clamp(*sine, -2.0f, 2.0f);
    const LitRegion lanes = FindLitRegion(*context, entry, g);
    EXPECT_EQ(scan.banded, lanes.banded) << entry;
    // Copied into plain arrays so that memcmp sees the eight bounds only, without the flag or any
    // padding.
    const float s[] = {scan.x0, scan.x1, scan.y0, scan.y1, scan.a0, scan.a1, scan.b0, scan.b1};
    const float l[] = {lanes.x0, lanes.x1, lanes.y0, lanes.y1,
                       lanes.a0, lanes.a1, lanes.b0, lanes.b1};
    EXPECT_EQ(std::memcmp(s, l, sizeof s), 0) << entry;
  }
}

// At width 2.4 the cosines pass 1 even along the axes, which exercises the clamp of z2. Dark has
// both flags off and expects the region of an empty scan.
INSTANTIATE_TEST_SUITE_P(
    Spectra, LitRegionLanes,
    ::testing::Values(LitCase{"BothParts", 67, 61, 1.6f, true, true, 6, {10, 30, 5}},
                      LitCase{"OnlyX", 64, 33, 1.2f, true, false, 8, {20, 45, 10}},
                      LitCase{"OnlyY", 15, 9, 0.8f, false, true, 4, {0, 0, 0}},
                      LitCase{"ShortRows", 7, 12, 1.0f, true, true, 9, {35, 60, 0}},
                      LitCase{"PastTheUnitCircle", 41, 41, 2.4f, true, true, 6, {15, 30, 0}},
                      LitCase{"Dark", 33, 17, 1.0f, false, false, 6, {10, 30, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
