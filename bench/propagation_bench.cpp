// One direct-Fresnel propagation of a two-component beam (the standard path: working copies,
// forward transforms, the angular-spectrum phase, inverse transforms, copies back) beside the
// four bare FFTW in-place 2-D transforms of the same size that it cannot do without, made with
// the same thread count, and beside the same four transforms through FourierTransformBeam; and
// one Fraunhofer step of the same beam (forward transforms, the far-field mapping). All are
// planned before the timed loops.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "bench/bare_fftw.h"
#include "bench/random_phase_field.h"
#include "engine/core/engine_state.h"
#include "engine/waveoptics/environment_propagation.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

// A two-component beam on an n x n mesh of n wavelengths; every timed iteration starts from the
// same speckle in both components.
struct SpeckleBeam {
  MESH mesh;
  BEAMST beamst;
  ComplexArray x, y;    // the speckle kept
  ComplexArray ax, ay;  // the beam worked on

  bool Make(benchmark::State& state, int n) {
    if (!x.Allocate(n, n) || !y.Allocate(n, n) || !ax.Allocate(n, n) || !ay.Allocate(n, n)) {
      state.SkipWithError("no memory");
      return false;
    }
    FillSpeckle(x, 1);
    FillSpeckle(y, 2);
    mesh.Set(n, n, static_cast<float>(n), static_cast<float>(n));
    beamst.AXON = beamst.AYON = true;
    return true;
  }
  // With the working copies of a propagation.
  bool MakeWithCopies(benchmark::State& state, int n, ComplexArray& az, ComplexArray& wrky) {
    if (!Make(state, n)) return false;
    if (!az.Allocate(n, n) || !wrky.Allocate(n, n)) {
      state.SkipWithError("no memory");
      return false;
    }
    return true;
  }
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    std::copy_n(x.data(), x.size(), ax.data());
    std::copy_n(y.data(), y.size(), ay.data());
    state.ResumeTiming();
  }
};

// A Gaussian beam of 1/e radius n/10 in both components, in place of the speckle.
void FillGaussian(SpeckleBeam& beam) {
  const MESH& mesh = beam.mesh;
  const double radius = mesh.LMAX / 10;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double r2 = double{mesh.X(j)} * mesh.X(j) + double{mesh.Y(k)} * mesh.Y(k);
      const auto value = static_cast<float>(std::exp(-r2 / (radius * radius)));
      beam.x(j, k) = Complex(value, 0);
      beam.y(j, k) = Complex(0, value);
    }
  }
}

// One propagation over `distance` by the standard path, in the direct Fresnel or the Fraunhofer
// regime, each timed iteration from the same beam and mesh.
void TimeStandardPath(benchmark::State& state, bool farField, float distance, bool gaussian) {
  const int n = static_cast<int>(state.range(0));
  SpeckleBeam beam;
  ComplexArray az, wrky;
  if (!beam.MakeWithCopies(state, n, az, wrky)) return;
  if (gaussian) FillGaussian(beam);
  PROPSTEP step;
  step.ZPROP = distance;
  step.ZDIR = 1;
  step.PROPZ = true;
  step.FRESNEL = !farField;
  step.FRAUNHOFER = farField;
  const EnvironmentArrays arrays{beam.ax, beam.ay, az, wrky};
  const StandardPathChoice choice;
  const MESH mesh = beam.mesh;
  CarryStandardPath({beam.mesh, beam.beamst, step, {}}, arrays, choice);  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    beam.mesh = mesh;
    beam.beamst.CR = 0;
    CarryStandardPath({beam.mesh, beam.beamst, step, {}}, arrays, choice);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

void BM_DirectFresnelProp(benchmark::State& state) { TimeStandardPath(state, false, 100, false); }

// The four transforms as the propagation makes them (FourierTransformBeam on both components,
// there and back), so that the difference to BM_DirectFresnelProp is the phase pass alone.
void BM_FourBeamTransforms(benchmark::State& state) {
  SpeckleBeam beam;
  if (!beam.Make(state, static_cast<int>(state.range(0)))) return;
  FourierTransformBeam(beam.mesh, beam.beamst, beam.ax, beam.ay, 1);
  FourierTransformBeam(beam.mesh, beam.beamst, beam.ax, beam.ay, -1);
  for (auto _ : state) {
    beam.Restore(state);
    FourierTransformBeam(beam.mesh, beam.beamst, beam.ax, beam.ay, 1);
    FourierTransformBeam(beam.mesh, beam.beamst, beam.ax, beam.ay, -1);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

void BM_FourBareTransforms(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SpeckleBeam beam;
  if (!beam.Make(state, n)) return;
  auto* data0 = reinterpret_cast<fftwf_complex*>(beam.ax.data());
  auto* data1 = reinterpret_cast<fftwf_complex*>(beam.ay.data());
  const BareFftwPlans plans(n, beam.ax.data());
  for (auto _ : state) {
    beam.Restore(state);
    fftwf_execute_dft(plans.forward(), data0, data0);
    fftwf_execute_dft(plans.forward(), data1, data1);
    fftwf_execute_dft(plans.backward(), data0, data0);
    fftwf_execute_dft(plans.backward(), data1, data1);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

// The far field of the speckle, whose spectrum fills the mesh so that the mapping takes the
// windowed sinc everywhere, or of a Gaussian beam, whose spectrum lights a small part of it.
void BM_FraunhoferProp(benchmark::State& state) { TimeStandardPath(state, true, 1000, false); }
void BM_FraunhoferPropGaussian(benchmark::State& state) {
  TimeStandardPath(state, true, 1000, true);
}

void MeshSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1024, 4096}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DirectFresnelProp)->Apply(MeshSizes);
BENCHMARK(BM_FourBeamTransforms)->Apply(MeshSizes);
BENCHMARK(BM_FourBareTransforms)->Apply(MeshSizes);
BENCHMARK(BM_FraunhoferProp)->Apply(MeshSizes);
BENCHMARK(BM_FraunhoferPropGaussian)->Apply(MeshSizes);

}  // namespace
}  // namespace lumavert
