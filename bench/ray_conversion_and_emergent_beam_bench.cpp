// Rays from a beam and the emergent beam from rays, each beside its yardstick on the same
// 512 x 512 mesh:
// - RAYS (spectrum, four inverse-transformed field components, the Poynting vector per pixel)
//   beside four FourierTransformBeam calls; the aim is a ratio of at most 1.5;
// - TRAY's construction (the qualified rays traced through a plano-convex lens, the centre of
//   curvature searched, the fine grid grown and the new mesh resampled) beside one direct-Fresnel
//   PROP; the aim is a ratio of at most 10.
// Every pass starts from the same Gaussian beam, restored outside the timed part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "bench/random_field_context.h"
#include "engine/core/engine_state.h"
#include "engine/rayoptics/emergent_wavefront.h"
#include "engine/rayoptics/incident_ray_trace.h"
#include "engine/rayoptics/ray_conversion.h"
#include "engine/rayoptics/wavefront_analysis.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

constexpr int kSize = 512;
constexpr float kLength = 2048;
constexpr float kWaist = 120;  // some 11000 rays above 1e-4 of the brightest, the default limit
constexpr int kLimit = 150 * 150 / 2;

struct GaussianContext {
  EngineContext context;
  ComplexArray beam;

  bool Make(benchmark::State& state) {
    EngineArrays& a = context.arrays;
    for (ComplexArray* array : {&beam, &a.AX, &a.AY, &a.AZ, &a.WRKY, &a.BX, &a.BY}) {
      if (!array->Allocate(kSize, kSize)) {
        state.SkipWithError("no memory");
        return false;
      }
    }
    context.mesh.Set(kSize, kSize, kLength, kLength);
    for (int k = 1; k <= kSize; ++k) {
      for (int j = 1; j <= kSize; ++j) {
        const float x = context.mesh.X(j), y = context.mesh.Y(k);
        beam(j, k) = std::exp(-(x * x + y * y) / (kWaist * kWaist));
      }
    }
    Reset();
    return true;
  }
  void Reset() {
    std::copy_n(beam.data(), beam.size(), context.arrays.AX.data());
    std::fill_n(context.arrays.AY.data(), beam.size(), Complex{});
    context.mesh.Set(kSize, kSize, kLength, kLength);
    context.beamst = BEAMST{};
    context.beamst.AXON = true;
    context.beamst.NVIRON = 1;
  }
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    Reset();
    state.ResumeTiming();
  }
  bool Rays() {
    return ConvertFieldToRays(context.mesh, context.beamst, context.bstats, context.arrays, false);
  }
};

void BM_RayConversion(benchmark::State& state) {
  GaussianContext g;
  if (!g.Make(state)) return;
  g.Rays();  // makes the plans
  for (auto _ : state) {
    g.Restore(state);
    benchmark::DoNotOptimize(g.Rays());
  }
}

void BM_FourTransformsBeside(benchmark::State& state) {
  GaussianContext g;
  if (!g.Make(state)) return;
  EngineContext& c = g.context;
  c.beamst.AYON = true;
  for (auto _ : state) {
    for (int dir : {1, -1, 1, -1}) {
      FourierTransformBeam(c.mesh, c.beamst, c.arrays.AX, c.arrays.AY, dir);
    }
    benchmark::DoNotOptimize(c.arrays.AX.data());
  }
}

// A plano-convex lens (RC 5000 at z 10, index 1.5, flat exit at 110) and the Destination plane
// at 210, as SYSTAB rows would load.
TracedSystem PlanoConvex() {
  const auto row = [](int n, char type, char shape, double z) {
    SurfaceRecord sf;
    sf.row = n;
    sf.type = type;
    sf.shape = shape;
    sf.V = {0, 0, z};
    sf.a = {0, 0, 1};
    sf.C = sf.V;
    sf.RA = 1000;
    sf.RA2 = sf.RA * sf.RA;
    sf.k = 1;
    return sf;
  };
  SurfaceRecord front = row(1, 'G', 'S', 10);
  front.s = 1;
  front.RC = 5000;
  front.RC2 = 5000.0 * 5000;
  front.C = {0, 0, 5010};
  front.ZEDGE = front.RA2 / (front.RC + std::sqrt(front.RC2 - front.RA2));
  front.n = 1.5;
  SurfaceRecord back = row(2, 'G', 'F', 110);
  back.n = 1;
  TracedSystem system;
  system.EMROT = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  system.NVIRON = 1;
  system.ITEMS = 3;
  system.rows = {front, back, row(3, 'D', 'F', 210)};
  return system;
}

// The construction as TRAY runs it, without its dialogue.
void Construct(GaussianContext& g, const TracedSystem& system, ParkMiller& random) {
  EngineContext& c = g.context;
  const QualifiedRays qualified = QualifyIncidentRays(c.mesh, c.arrays);
  IncidentRayTrace trace =
      TraceQualifiedRays(qualified, c.mesh, c.beamst, c.arrays, system, kLimit);
  const SphereFit fit = SearchSphereCentre({0, 0, 9000}, trace.rays, 1);
  benchmark::DoNotOptimize(fit.rms);
  const RayRegion region = RegionOfRays(trace.rays);
  FineGrid grid(region, kSize, static_cast<int>(trace.rays.size()));
  const std::vector<float> factors =
      SpreadRaysOverGrid(grid, trace.rays, random, static_cast<double>(c.mesh.DX) * c.mesh.DY);
  ResampledBeam beam = ResampleOnMesh(grid, trace.rays, factors, c.mesh, c.arrays);
  ScaleToFlux(beam, c.mesh.DX * c.mesh.DY * trace.flux, c.beamst.NVIRON, c.mesh, c.arrays);
}

void BM_TrayConstruction(benchmark::State& state) {
  GaussianContext g;
  if (!g.Make(state)) return;
  const TracedSystem system = PlanoConvex();
  ParkMiller random;
  for (auto _ : state) {
    state.PauseTiming();
    g.Reset();
    g.Rays();
    state.ResumeTiming();
    Construct(g, system, random);
    benchmark::DoNotOptimize(g.context.arrays.AX.data());
  }
}

void BM_PropBeside(benchmark::State& state) {
  GaussianContext g;
  if (!g.Make(state)) return;
  TimeDirectFresnelProp(state, g);
}

BENCHMARK(BM_RayConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourTransformsBeside)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrayConstruction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PropBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
