// The beam transform beside a bare FFTW in-place 2-D transform of the same NDIM x NDIM array,
// both with the same thread count and both planned before the timed loop. The arrays hold zeros
// so that alternating directions never run into overflow; the work does not depend on the values.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>

#include "bench/bare_fftw.h"
#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

void BM_FourierTransformBeam(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ComplexArray ax, ay;
  if (!ax.Allocate(n, n)) {
    state.SkipWithError("no memory");
    return;
  }
  MESH mesh;
  mesh.Set(n, n, 1000.0f, 1000.0f);
  BEAMST beamst;
  beamst.AXON = true;
  // Both directions once, so that their plans are made here, outside the loop.
  FourierTransformBeam(mesh, beamst, ax, ay, 1);
  FourierTransformBeam(mesh, beamst, ax, ay, -1);
  int dir = -1;
  for (auto _ : state) {
    FourierTransformBeam(mesh, beamst, ax, ay, dir);
    dir = -dir;
    benchmark::DoNotOptimize(ax.data());
  }
}

void BM_BareFftwInPlace2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ComplexArray a;
  if (!a.Allocate(n, n)) {
    state.SkipWithError("no memory");
    return;
  }
  const BareFftwPlans plans(n, a.data());
  std::fill_n(a.data(), a.size(), Complex{});
  bool useForward = true;
  for (auto _ : state) {
    fftwf_execute(useForward ? plans.forward() : plans.backward());
    useForward = !useForward;
    benchmark::DoNotOptimize(a.data());
  }
}

void MeshSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {256, 1024, 2048, 4096}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FourierTransformBeam)->Apply(MeshSizes);
BENCHMARK(BM_BareFftwInPlace2D)->Apply(MeshSizes);

}  // namespace
}  // namespace lumavert
