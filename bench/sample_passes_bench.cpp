// The passes that walk every sample of the mesh beside the transforms: the scaling and phase
// passes, the per-line sums of squares and the beam statistics, on an NDIM x NDIM beam.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/sample_passes.h"
#include "engine/waveoptics/sums_of_squares.h"

namespace lumavert {
namespace {

// Samples and factors of unit magnitude, so that repeated passes neither overflow nor vanish.
std::vector<Complex> UnitSamples(std::size_t count) {
  std::vector<Complex> v(count);
  // The phase grows by 0.001 radian per sample, so sample 1000 stands at 1 radian and neighbours
  // differ slightly. The index stays exact as a float, since the largest count here, 2048 x 2048 =
  // 4,194,304, is below 2^24.
  for (std::size_t i = 0; i < count; ++i) v[i] = std::polar(1.0f, 0.001f * static_cast<float>(i));
  return v;
}

void BM_ScaleSamples(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> samples = UnitSamples(static_cast<std::size_t>(n) * n);
  for (auto _ : state) {
    for (int k = 0; k < n; ++k)
      ScaleSamples(samples.data() + static_cast<std::size_t>(k) * n, n, 1.0);
    benchmark::DoNotOptimize(samples.data());
  }
}

template <bool kReversed>
void BM_ScaleAndMultiply(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> samples = UnitSamples(static_cast<std::size_t>(n) * n);
  const std::vector<Complex> factors = UnitSamples(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) {
      Complex* column = samples.data() + static_cast<std::size_t>(k) * n;
      // The condition is a template constant, so each instantiation times one of the two passes
      // without a run-time choice per line.
      if (kReversed) {
        // The reversed pass is handed the address of the last factor, factors[1023] at n = 1024,
        // where the forward one gets the first.
        ScaleAndMultiplyReversed(column, factors.data() + n - 1, n, 1.0);
      } else {
        ScaleAndMultiply(column, factors.data(), n, 1.0);
      }
    }
    benchmark::DoNotOptimize(samples.data());
  }
}

void BM_SumsOfSquares(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Complex> samples = UnitSamples(static_cast<std::size_t>(n) * n);
  std::vector<const Complex*> lines(static_cast<std::size_t>(n));
  // These pointers refer into samples, which must not be resized while they are in use.
  for (int k = 0; k < n; ++k) lines[k] = samples.data() + static_cast<std::size_t>(k) * n;
  std::vector<double> sums(static_cast<std::size_t>(n));
  for (auto _ : state) {
    SumsOfSquares(lines.data(), n, static_cast<std::size_t>(n), sums.data());
    benchmark::DoNotOptimize(sums.data());
  }
}

void BM_BeamStatistics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ComplexArray ax, ay;
  // A failed allocation reports an error and returns before the timing loop is entered.
  if (!ax.Allocate(n, n) || !ay.Allocate(n, n)) {
    state.SkipWithError("no memory");
    return;
  }
  const std::vector<Complex> samples = UnitSamples(ax.size());
  std::copy(samples.begin(), samples.end(), ax.data());
  std::copy(samples.begin(), samples.end(), ay.data());
  MESH mesh;
  mesh.Set(n, n, 1000.0f, 1000.0f);
  BEAMST beamst;
  BSTATS bstats;
  PROPSTEP propstep;
  ABERR aberr;
  for (auto _ : state) {
    // Set inside the loop, so that every pass starts with both flags true whatever the previous
    // call left in beamst.
    beamst.AXON = beamst.AYON = true;
    ComputeBeamStatistics(mesh, beamst, bstats, propstep, aberr, ax, ay);
    benchmark::DoNotOptimize(bstats.DIAM);
  }
}

void MeshSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1024, 2048}) b->Arg(n);
  // Wall-clock time also covers work done on other threads, which the main thread's CPU time would
  // miss.
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_ScaleSamples)->Apply(MeshSizes);
BENCHMARK(BM_ScaleAndMultiply<false>)->Apply(MeshSizes);
BENCHMARK(BM_ScaleAndMultiply<true>)->Apply(MeshSizes);
BENCHMARK(BM_SumsOfSquares)->Apply(MeshSizes);
BENCHMARK(BM_BeamStatistics)->Apply(MeshSizes);

}  // namespace
}  // namespace lumavert
