// The ray tracer on a ten-row system (eight spheres and a conic in four lenses, an aperture, the
// Destination plane): a million parallel rays traced as the engine traces a beam's rays (TraceRays)
// on one thread, on four and on eight, and one by one with the one-ray tracer on one thread, beside
// ten million SurfaceSag calls on the same rows (one per row per ray), the least a trace must do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/rayoptics/ray_batch_trace.h"
#include "engine/rayoptics/ray_tracer.h"

namespace lumavert {
namespace {

constexpr int kRays = 1000000;

SurfaceRecord Row(int row, char type, double z) {
  SurfaceRecord sf;
  sf.row = row;
  sf.type = type;
  sf.shape = 'F';
  sf.V = {0, 0, z};
  sf.a = {0, 0, 1};
  sf.C = sf.V;
  return sf;
}

// A coated glass surface of radius rc (0: flat) and conic constant k, index n beyond.
SurfaceRecord Glass(int row, double z, double rc, double k, double n) {
  SurfaceRecord sf = Row(row, 'G', z);
  sf.RA = 400;
  sf.RA2 = sf.RA * sf.RA;
  sf.n = n;
  sf.k = 1;
  if (rc == 0) return sf;
  sf.shape = k == 0 ? 'S' : 'C';
  sf.s = rc > 0 ? 1 : -1;
  sf.RC = std::abs(rc);
  sf.RC2 = rc * rc;
  sf.K = k;
  sf.C = {0, 0, z + rc};
  sf.ZEDGE = sf.s * sf.RA2 / (sf.RC + std::sqrt(sf.RC2 - (1 + k) * sf.RA2));
  return sf;
}

TracedSystem TenRows() {
  TracedSystem system;
  system.EMROT = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  system.NVIRON = 1;
  system.ITEMS = 10;
  SurfaceRecord stop = Row(3, 'A', 120);
  stop.RA = 380;
  stop.RA2 = stop.RA * stop.RA;
  system.rows = {Glass(1, 10, 2000, 0, 1.5),
                 Glass(2, 80, -3000, 0, 1),
                 stop,
                 Glass(4, 150, 1500, -0.5, 1.6),
                 Glass(5, 230, -2500, 0, 1),
                 Glass(6, 290, 3000, 0, 1.5),
                 Glass(7, 350, -4000, 0, 1),
                 Glass(8, 410, 5000, 0, 1.7),
                 Glass(9, 470, 0, 0, 1),
                 Row(10, 'D', 600)};
  return system;
}

// Ray k of a square grid of kRays rays across the aperture.
Ray GridRay(int k) {
  const int side = 1000;
  Ray ray;
  ray.P = {-300 + 600.0 * (k % side) / side, -300 + 600.0 * (k / side) / side, 0};
  ray.U = {0, 0, 1};
  ray.E = {1.0, 0.0, 0.0};
  return ray;
}

int TraceRange(const TracedSystem& system, int begin, int end) {
  RayTracer tracer(system);
  int emitted = 0;
  for (int k = begin; k < end; ++k) {
    Ray ray = GridRay(k);
    if (tracer.Trace(ray).status == 0) ++emitted;
  }
  return emitted;
}

void BM_SurfaceSagCalls(benchmark::State& state) {
  const TracedSystem system = TenRows();
  for (auto _ : state) {
    double sum = 0;
    for (int k = 0; k < kRays; ++k) {
      const Ray ray = GridRay(k);
      const double rho2 = ray.P[0] * ray.P[0] + ray.P[1] * ray.P[1];
      for (const SurfaceRecord& sf : system.rows) sum += SurfaceSag(sf, rho2, 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRays * 10);
}
BENCHMARK(BM_SurfaceSagCalls)->Unit(benchmark::kMillisecond);

// The engine's trace of a beam's rays; the rays are made before the clock runs.
void BM_TraceRays(benchmark::State& state) {
  const TracedSystem system = TenRows();
  const int threads = static_cast<int>(state.range(0));
  std::vector<Ray> start(kRays), rays;
  for (int k = 0; k < kRays; ++k) start[static_cast<std::size_t>(k)] = GridRay(k);
  std::vector<TraceOutcome> outcomes(kRays);
  int emitted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rays = start;
    state.ResumeTiming();
    TraceRays(system, rays, outcomes, threads);
    emitted = 0;
    for (const TraceOutcome& o : outcomes) emitted += o.status == 0;
    benchmark::DoNotOptimize(emitted);
  }
  state.counters["emitted"] = emitted;
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_TraceRays)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-ray tracer, ray after ray, on one thread.
void BM_TraceRaysOneByOne(benchmark::State& state) {
  const TracedSystem system = TenRows();
  int emitted = 0;
  for (auto _ : state) {
    emitted = TraceRange(system, 0, kRays);
    benchmark::DoNotOptimize(emitted);
  }
  state.counters["emitted"] = emitted;
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_TraceRaysOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
