// One direct-Fresnel propagation of a two-component beam (the standard path: working copies,
// forward transforms, the angular-spectrum phase, inverse transforms, copies back) beside the
// four bare FFTW in-place 2-D transforms of the same size that it cannot do without, made with
// the same thread count. Both are planned before the timed loops.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <array>
#include <mutex>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/environment_propagation.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

// A smooth beam in both components, so that the phase pass sees ordinary numbers.
void FillBeam(const MESH& mesh, ComplexArray& a) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j) / (0.1f * mesh.LMAX);
      const float y = mesh.Y(k) / (0.1f * mesh.LMAY);
      a(j, k) = Complex(std::exp(-(x * x + y * y)), 0.0f);
    }
  }
}

void BM_DirectFresnelProp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ComplexArray ax, ay, az, wrky;
  for (ComplexArray* a : {&ax, &ay, &az, &wrky}) {
    if (!a->Allocate(n, n)) {
      state.SkipWithError("no memory");
      return;
    }
  }
  MESH mesh;
  mesh.Set(n, n, static_cast<float>(n), static_cast<float>(n));
  BEAMST beamst;
  beamst.AXON = beamst.AYON = true;
  PROPSTEP step;
  step.ZPROP = 100;
  step.ZDIR = 1;
  step.PROPZ = true;
  step.FRESNEL = true;
  FillBeam(mesh, ax);
  FillBeam(mesh, ay);
  const EnvironmentArrays arrays{ax, ay, az, wrky};
  const StandardPathChoice choice;
  CarryStandardPath({mesh, beamst, step, {}}, arrays, choice);  // makes the plans
  for (auto _ : state) {
    CarryStandardPath({mesh, beamst, step, {}}, arrays, choice);
    benchmark::DoNotOptimize(ax.data());
  }
}

void BM_FourBareTransforms(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::array<ComplexArray, 2> a;
  for (ComplexArray& c : a) {
    if (!c.Allocate(n, n)) {
      state.SkipWithError("no memory");
      return;
    }
  }
  auto* data0 = reinterpret_cast<fftwf_complex*>(a[0].data());
  auto* data1 = reinterpret_cast<fftwf_complex*>(a[1].data());
  fftwf_plan forward, backward;
  {
    std::lock_guard lock(FftwPlannerMutex());
    static const bool threadsReady = fftwf_init_threads() != 0;
    if (threadsReady) fftwf_plan_with_nthreads(TransformThreadCount(n, n));
    forward = fftwf_plan_dft_2d(n, n, data0, data0, FFTW_FORWARD, FFTW_MEASURE);
    backward = fftwf_plan_dft_2d(n, n, data0, data0, FFTW_BACKWARD, FFTW_MEASURE);
  }
  for (ComplexArray& c : a) std::fill_n(c.data(), c.size(), Complex{});
  for (auto _ : state) {
    fftwf_execute_dft(forward, data0, data0);
    fftwf_execute_dft(forward, data1, data1);
    fftwf_execute_dft(backward, data0, data0);
    fftwf_execute_dft(backward, data1, data1);
    benchmark::DoNotOptimize(a[0].data());
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(backward);
}

void MeshSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1024, 4096}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DirectFresnelProp)->Apply(MeshSizes);
BENCHMARK(BM_FourBareTransforms)->Apply(MeshSizes);

}  // namespace
}  // namespace lumavert
