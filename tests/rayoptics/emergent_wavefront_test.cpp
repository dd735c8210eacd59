#include "engine/rayoptics/emergent_wavefront.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/beam_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

EmergentRay RayAt(float x, float y, Complex ex = 1.0f) {
  EmergentRay ray;
  ray.x = x;
  ray.y = y;
  ray.ratio = 1;
  ray.ex = ex;
  return ray;
}

// Rays on a square lattice of `n` by `n` points `step` apart, centred on the axis.
std::vector<EmergentRay> Lattice(int n, float step) {
  std::vector<EmergentRay> rays;
  for (int b = 0; b < n; ++b) {
    for (int a = 0; a < n; ++a) rays.push_back(RayAt((a - n / 2) * step, (b - n / 2) * step));
  }
  return rays;
}

TEST(EmergentWavefront, RegionBoundsTheRays) {
  const std::vector<EmergentRay> rays = {RayAt(-1, 2), RayAt(3, 2), RayAt(1, -4)};
  const RayRegion r = RegionOfRays(rays);
  EXPECT_DOUBLE_EQ(r.xc, 1);
  EXPECT_DOUBLE_EQ(r.yc, 0);
  EXPECT_DOUBLE_EQ(r.radius, 4);
  EXPECT_EQ(r.xmin, -1);
  EXPECT_EQ(r.xmax, 3);
  EXPECT_EQ(r.ymin, -4);
  EXPECT_EQ(r.ymax, 2);
}

struct MarginCase {
  int size, rays, margin;
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.size << "_" << c.rays; }
class FineGridMargin : public ::testing::TestWithParam<MarginCase> {};

TEST_P(FineGridMargin, IsSizeOverRootOfRaysWithinThreeToNine) {
  const MarginCase& c = GetParam();
  RayRegion region;
  region.xmax = region.ymax = 100;
  const FineGrid grid(region, c.size, c.rays);
  EXPECT_EQ(grid.margin(), c.margin);
  EXPECT_DOUBLE_EQ(grid.dx(), 100.0 / (c.size - 2 * c.margin));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FineGridMargin,
                         ::testing::Values(MarginCase{256, 1024, 8}, MarginCase{256, 100, 9},
                                           MarginCase{64, 10000, 3}, MarginCase{128, 400, 6}),
                         [](const auto& info) {
                           return "N" + std::to_string(info.param.size) + "_rays" +
                                  std::to_string(info.param.rays);
                         });

// Rays that all share x' would make cells of no width: the cells keep a minimum width and every
// ray still lands on the grid.
TEST(EmergentWavefront, RaysSharingXKeepAMinimumCell) {
  const std::vector<EmergentRay> rays = {RayAt(5, -10), RayAt(5, 0), RayAt(5, 10)};
  FineGrid grid(RegionOfRays(rays), 64, 3);
  EXPECT_GT(grid.dx(), 0);
  EXPECT_TRUE(std::isfinite(grid.dx()));
  grid.AssignNearestCells(rays);
  const std::vector<std::int32_t> counts = grid.CellCounts(3);
  for (int i = 1; i <= 3; ++i) EXPECT_GT(counts[static_cast<std::size_t>(i)], 0) << i;
}

TEST(EmergentWavefront, NearestCellAndItsThreeNeighbours) {
  const std::vector<EmergentRay> rays = {RayAt(0, 0), RayAt(100, 100)};
  FineGrid grid(RegionOfRays(rays), 64, 2);
  grid.AssignNearestCells(rays);
  const int m = grid.margin();
  EXPECT_EQ(grid.Owner(m, m), 1);
  EXPECT_EQ(grid.Owner(m + 1, m), 1);
  EXPECT_EQ(grid.Owner(m, m + 1), 1);
  EXPECT_EQ(grid.Owner(m + 1, m + 1), 1);
  EXPECT_EQ(grid.Owner(m - 1, m), 0);
  EXPECT_EQ(grid.Owner(64 - m, 64 - m), 2);
}

TEST(EmergentWavefront, GrowthIsReproducibleAndDependsOnTheSequence) {
  const std::vector<EmergentRay> rays = Lattice(8, 10);
  const auto grow = [&](std::int32_t seed) {
    FineGrid grid(RegionOfRays(rays), 64, static_cast<int>(rays.size()));
    grid.AssignNearestCells(rays);
    ParkMiller random(seed);
    grid.Grow(random);
    std::vector<std::int32_t> owners;
    for (int r = 1; r <= 64; ++r)
      for (int c = 1; c <= 64; ++c) owners.push_back(grid.Owner(c, r));
    return owners;
  };
  EXPECT_EQ(grow(1), grow(1));
  EXPECT_NE(grow(1), grow(12345));
}

// Rays a few cells apart: the growth fills every cell between them, and each cell goes to one of
// the rays nearest to it.
TEST(EmergentWavefront, GrowthFillsTheCellsBetweenTheRays) {
  const std::vector<EmergentRay> rays = Lattice(16, 4);
  FineGrid grid(RegionOfRays(rays), 72, static_cast<int>(rays.size()));
  grid.AssignNearestCells(rays);
  ParkMiller random;
  grid.Grow(random);
  const int m = grid.margin();
  for (int r = m; r <= 72 - m; ++r) {
    for (int c = m; c <= 72 - m; ++c) {
      const std::int32_t owner = grid.Owner(c, r);
      ASSERT_GT(owner, 0) << c << "," << r;
      const EmergentRay& ray = rays[static_cast<std::size_t>(owner) - 1];
      const double x = grid.xmin() + (c - m) * grid.dx(), y = grid.ymin() + (r - m) * grid.dy();
      EXPECT_LE(std::abs(ray.x - x), 4 * grid.dx());
      EXPECT_LE(std::abs(ray.y - y), 4 * grid.dy());
    }
  }
}

// A ray owning more cells than a 16-bit count could hold gets the factor of its real count.
TEST(EmergentWavefront, CellCountsBeyondSixteenBits) {
  const std::vector<EmergentRay> rays = {RayAt(0, 0), RayAt(1000, 1000)};
  FineGrid grid(RegionOfRays(rays), 256, 2);
  for (int r = 1; r <= 256; ++r)
    for (int c = 1; c <= 256; ++c) grid.Owner(c, r) = c <= 200 ? 1 : 2;
  const std::vector<std::int32_t> counts = grid.CellCounts(2);
  EXPECT_EQ(counts[1], 200 * 256);
  const std::vector<float> f = AmplitudeFactors(grid, rays, 400);
  const double scale = 400 / (grid.dx() * grid.dy());
  EXPECT_NEAR(f[0], std::sqrt(scale / (200 * 256)), 1e-6 * f[0]);
  EXPECT_NEAR(f[1], std::sqrt(scale / (56 * 256)), 1e-6 * f[1]);
}

// Later rays take the cell of the first and the three it claimed beside it: it owns nothing.
TEST(EmergentWavefront, RayOwningNoCellContributesNothing) {
  // Six rays make a margin of 9 cells; the far ray makes cells of 100/46.
  const float half = 1.5f * 100 / 46;
  const std::vector<EmergentRay> rays = {RayAt(0, 0),    RayAt(0, 0),       RayAt(half, 0),
                                         RayAt(0, half), RayAt(half, half), RayAt(100, 100)};
  FineGrid grid(RegionOfRays(rays), 64, 6);
  ASSERT_EQ(grid.margin(), 9);
  grid.AssignNearestCells(rays);
  EXPECT_EQ(grid.CellCounts(6)[1], 0);
  const std::vector<float> f = AmplitudeFactors(grid, rays, 1);
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_GT(f[1], 0.0f);
}

// A lattice of rays of unit field, each standing for a pixel of area step^2: the resampled beam
// carries the same power.
TEST(EmergentWavefront, ResamplingKeepsThePower) {
  constexpr float kStep = 8;
  const std::vector<EmergentRay> rays = Lattice(32, kStep);
  FineGrid grid(RegionOfRays(rays), 256, static_cast<int>(rays.size()));
  grid.AssignNearestCells(rays);
  ParkMiller random;
  grid.Grow(random);
  const std::vector<float> f = AmplitudeFactors(grid, rays, kStep * kStep);
  auto context = testing::BeamContext(256, 64, 64, 512, 512);
  EngineContext& c = *context;
  const ResampledBeam beam = ResampleOnMesh(grid, rays, f, c.mesh, c.arrays);
  double power = 0;
  for (int k = 1; k <= 64; ++k)
    for (int j = 1; j <= 64; ++j) power += std::norm(c.arrays.AX(j, k));
  power *= c.mesh.DX * c.mesh.DY;
  // The rays cover a square of side 32 kStep, the margin cells add a thin rim.
  EXPECT_NEAR(power, 32 * 32 * kStep * kStep, 0.05 * 32 * 32 * kStep * kStep);
  EXPECT_NEAR(beam.peak, 1, 0.2);
  EXPECT_EQ(c.arrays.AY(33, 33), Complex{});
  EXPECT_FLOAT_EQ(c.arrays.WRKY(33, 33).real(), std::norm(c.arrays.AX(33, 33)));
}

// A new mesh that lies wholly beside the fine grid receives nothing: the peak is 0 at its centre.
TEST(EmergentWavefront, MeshBesideTheGridHasItsPeakAtTheCentre) {
  std::vector<EmergentRay> rays = Lattice(4, 1);
  for (EmergentRay& r : rays) r.x += 1e6f;
  FineGrid grid(RegionOfRays(rays), 64, 16);
  grid.AssignNearestCells(rays);
  const std::vector<float> f = AmplitudeFactors(grid, rays, 1);
  auto context = testing::BeamContext(64, 16, 16, 16, 16);
  EngineContext& c = *context;
  c.arrays.AX(1, 1) = 7.0f;
  const ResampledBeam beam = ResampleOnMesh(grid, rays, f, c.mesh, c.arrays);
  EXPECT_EQ(beam.peak, 0.0f);
  EXPECT_EQ(beam.jp, 9);
  EXPECT_EQ(beam.kp, 9);
  EXPECT_EQ(c.arrays.AX(1, 1), Complex{});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// Rays of unit field on the points of a square lattice `step` apart that lie within `radius` of
// the axis: a uniform round beam.
std::vector<EmergentRay> Disk(float radius, float step) {
  std::vector<EmergentRay> rays;
  const int n = static_cast<int>(radius / step);
  for (int b = -n; b <= n; ++b) {
    for (int a = -n; a <= n; ++a) {
      if (std::hypot(a * step, b * step) <= radius) rays.push_back(RayAt(a * step, b * step));
    }
  }
  return rays;
}

double OutermostRadius(const std::vector<EmergentRay>& rays) {
  double r = 0;
  for (const EmergentRay& ray : rays)
    r = std::max(r, static_cast<double>(std::hypot(ray.x, ray.y)));
  return r;
}

// The centre of cell (c, r), vacuum wavelengths.
double CellRadius(const FineGrid& grid, int c, int r) {
  const int m = grid.margin();
  return std::hypot(grid.xmin() + (c - m) * grid.dx(), grid.ymin() + (r - m) * grid.dy());
}

struct DiskCase {
  const char* name;
  int size;
  float step;
};
void PrintTo(const DiskCase& d, std::ostream* os) { *os << d.name; }

// A round beam of radius 100 on a grid of d.size cells, its rays assigned their cells and grown.
class DiskGrowth : public ::testing::TestWithParam<DiskCase> {
 protected:
  DiskGrowth()
      : rays(Disk(100, GetParam().step)),
        outer(OutermostRadius(rays)),
        grid(RegionOfRays(rays), GetParam().size, static_cast<int>(rays.size())) {
    grid.AssignNearestCells(rays);
    ParkMiller random;
    grid.Grow(random);
  }
  const std::vector<EmergentRay> rays;
  const double outer;
  FineGrid grid;
};

// The outermost rays stand for the area of half a pitch around them: the growth reaches that far
// beyond them and no farther, and after the trim no cell lies more than one cell (along each axis)
// beyond them, while the cells still reach out to them.
TEST_P(DiskGrowth, CellsStayWithinTheRaysFootprint) {
  const DiskCase& d = GetParam();
  const double cell = std::max(grid.dx(), grid.dy());
  const auto farthest = [&] {
    double r = 0;
    for (int row = 1; row <= d.size; ++row) {
      for (int c = 1; c <= d.size; ++c) {
        if (grid.Owner(c, row) != 0) r = std::max(r, CellRadius(grid, c, row));
      }
    }
    return r;
  };
  const double halfPitch = std::max(d.step / 2.0, cell);
  EXPECT_LE(farthest(), outer + std::sqrt(2.0) * (halfPitch + cell));
  EXPECT_GE(farthest(), outer + d.step / 2.0 - cell);
  grid.TrimToSupport();
  EXPECT_LE(farthest(), outer + std::sqrt(2.0) * cell);
  EXPECT_GE(farthest(), outer);
}

// Each ray wins about the area it stands for, the outermost ones too: their amplitude factors,
// which spread a pixel of step^2 over the cells they own, stay near 1.
TEST_P(DiskGrowth, OutermostRaysKeepTheAmplitudeOfTheInnerOnes) {
  const DiskCase& d = GetParam();
  const std::vector<float> f = AmplitudeFactors(grid, rays, d.step * d.step);
  double rim = 0, inner = 0;
  int rims = 0, inners = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    if (std::hypot(rays[i].x, rays[i].y) > outer - d.step) {
      rim += f[i];
      ++rims;
    } else {
      inner += f[i];
      ++inners;
    }
  }
  EXPECT_NEAR(rim / rims, 1, 0.15);
  EXPECT_NEAR(inner / inners, 1, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Grids, DiskGrowth,
                         ::testing::Values(DiskCase{"TwoCellsPerPitch", 112, 4},
                                           DiskCase{"SixCellsPerPitch", 256, 5},
                                           DiskCase{"FourteenCellsPerPitch", 512, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rays scattered at random, on a line and at one point: the cells given to them lie within the
// support, which holds each ray's position.
TEST(EmergentWavefront, RegionsHoldEveryCellGivenToARay) {
  std::vector<EmergentRay> scattered;
  ParkMiller random;
  for (int i = 0; i < 300; ++i) {
    scattered.push_back(RayAt(static_cast<float>(200 * random.Uniform() - 100),
                              static_cast<float>(60 * random.Uniform())));
  }
  std::vector<EmergentRay> line = {RayAt(-5, 3), RayAt(0, 3), RayAt(7, 3)};
  std::vector<EmergentRay> point = {RayAt(2, 2), RayAt(2, 2)};
  for (const std::vector<EmergentRay>* rays : {&scattered, &line, &point}) {
    FineGrid grid(RegionOfRays(*rays), 128, static_cast<int>(rays->size()));
    grid.AssignNearestCells(*rays);
    for (int r = 1; r <= 128; ++r) {
      for (int c = 1; c <= 128; ++c) {
        if (grid.Owner(c, r) == 0) continue;
        EXPECT_TRUE(grid.support().Holds(c, r)) << c << "," << r;
      }
    }
    for (const EmergentRay& ray : *rays) EXPECT_TRUE(grid.Covers(ray.x, ray.y));
  }
}

// A new mesh finer than the ray pitch: pixels whose centres lie more than a cell and a half
// beyond the outermost rays stay dark, those within them are lit; scaled to a flux, the beam's
// power is that flux and its intensity and peak follow the scaled fields.
TEST(EmergentWavefront, ResampledDiskStaysWithinItsRaysAndCarriesTheFlux) {
  constexpr float kStep = 8;
  const std::vector<EmergentRay> rays = Disk(100, kStep);
  const double outer = OutermostRadius(rays);
  FineGrid grid(RegionOfRays(rays), 256, static_cast<int>(rays.size()));
  ParkMiller random;
  const std::vector<float> f = SpreadRaysOverGrid(grid, rays, random, kStep * kStep);
  auto context = testing::BeamContext(256, 128, 128, 256, 256);
  EngineContext& c = *context;
  ResampledBeam beam = ResampleOnMesh(grid, rays, f, c.mesh, c.arrays);
  const double cell = std::max(grid.dx(), grid.dy());
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) {
      const double r = std::hypot(c.mesh.X(j), c.mesh.Y(k));
      const bool lit = c.arrays.AX(j, k) != Complex{};
      if (r > outer + 1.5 * std::sqrt(2.0) * cell) {
        EXPECT_FALSE(lit) << j << "," << k;
      }
      if (r < outer - c.mesh.DX) {
        EXPECT_TRUE(lit) << j << "," << k;
      }
    }
  }
  constexpr double kFlux = 0.75;
  ScaleToFlux(beam, kFlux, 1.0f, c.mesh, c.arrays);
  double power = 0, peak = 0;
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) {
      power += std::norm(c.arrays.AX(j, k)) + std::norm(c.arrays.AY(j, k));
      const double intensity = std::norm(c.arrays.AX(j, k)) + std::norm(c.arrays.AY(j, k)) +
                               std::norm(c.arrays.AZ(j, k));
      EXPECT_FLOAT_EQ(c.arrays.WRKY(j, k).real(), intensity);
      peak = std::max(peak, intensity);
    }
  }
  EXPECT_NEAR(power * c.mesh.DX * c.mesh.DY, kFlux, 1e-6 * kFlux);
  EXPECT_NEAR(beam.power * c.mesh.DX * c.mesh.DY, kFlux, 1e-6 * kFlux);
  EXPECT_FLOAT_EQ(beam.peak, static_cast<float>(peak));
  EXPECT_FLOAT_EQ(c.arrays.WRKY(beam.jp, beam.kp).real(), beam.peak);
}

// A beam without power is left as it is.
TEST(EmergentWavefront, BeamWithoutPowerIsNotScaled) {
  auto context = testing::BeamContext(16, 16, 16, 16, 16);
  EngineContext& c = *context;
  ResampledBeam beam;
  ScaleToFlux(beam, 1.0, 1.0f, c.mesh, c.arrays);
  EXPECT_EQ(beam.power, 0);
  EXPECT_EQ(c.arrays.AX(8, 8), Complex{});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
