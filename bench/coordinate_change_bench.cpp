// The frame changes of CSYS on a Gaussian beam (1/e radius LMAX/10, both components, a fraction
// of a pixel off the centre) and a propagation step that moves the beam to the mesh centre and
// back (PROP with Reposition Y): the tilt (two transforms and the turned spectrum between them),
// the shift of the origin by parts of a pixel, and the repositioned step in the direct Fresnel
// regime (where the moves there and back cancel) and the far field (where both are made).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/environment_propagation.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/propagation_regime.h"

namespace lumavert {
namespace {

struct GaussianBeam {
  MESH mesh;
  BEAMST beamst;
  PROPSTEP step;
  ComplexArray x, y;              // the beam kept
  ComplexArray ax, ay, az, wrky;  // the beam worked on and the scratch arrays

  bool Make(benchmark::State& state, int n) {
    for (ComplexArray* a : {&x, &y, &ax, &ay, &az, &wrky}) {
      if (!a->Allocate(n, n)) {
        state.SkipWithError("no memory");
        return false;
      }
    }
    mesh.Set(n, n, static_cast<float>(n), static_cast<float>(n));
    const double w = n / 10.0, x0 = 0.37 * mesh.DX, y0 = -0.21 * mesh.DY;
    for (int k = 1; k <= n; ++k) {
      for (int j = 1; j <= n; ++j) {
        const double dx = mesh.X(j) - x0, dy = mesh.Y(k) - y0;
        const float a = static_cast<float>(std::exp(-(dx * dx + dy * dy) / (w * w)));
        x(j, k) = Complex(a, 0);
        y(j, k) = Complex(0, 0.5f * a);
      }
    }
    beamst.AXON = beamst.AYON = true;
    Restore();
    return true;
  }
  void Restore() {
    std::copy_n(x.data(), x.size(), ax.data());
    std::copy_n(y.data(), y.size(), ay.data());
    mesh.Set(x.rows(), x.cols(), static_cast<float>(x.rows()), static_cast<float>(x.cols()));
    beamst.AXON = beamst.AYON = true;
    beamst.CR = 0;
    beamst.XC = beamst.YC = 0;
  }
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    Restore();
    state.ResumeTiming();
  }
  // With the work arrays kept from call to call, as the engine's context keeps them.
  PropagationRecords Records() {
    PropagationRecords records{mesh, beamst, step, {}};
    records.work = &work;
    return records;
  }
  SpectrumWork work;
};

void BM_TiltCoordinates(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state, static_cast<int>(state.range(0)))) return;
  const TiltMatrix r = TiltRotation({20, 0, 0});
  const BSTATS stats;
  TiltBeam(beam.Records(), beam.ax, beam.ay, beam.az, beam.wrky, r, stats);  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    TiltBeam(beam.Records(), beam.ax, beam.ay, beam.az, beam.wrky, r, stats);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

void BM_ShiftCoordinates(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state, static_cast<int>(state.range(0)))) return;
  const float xs = 0.3f * beam.mesh.DX, ys = 0.45f * beam.mesh.DY;
  ShiftBeamOrigin(beam.Records(), beam.ax, beam.ay, beam.az, beam.wrky, xs, ys);
  for (auto _ : state) {
    beam.Restore(state);
    ShiftBeamOrigin(beam.Records(), beam.ax, beam.ay, beam.az, beam.wrky, xs, ys);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

template <PropagationRegime kRegime>
void BM_RepositionedStep(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state, static_cast<int>(state.range(0)))) return;
  beam.step.ZPROP = 100;
  beam.step.ZDIR = 1;
  beam.step.PROPZ = true;
  beam.step.FRAUNHOFER = kRegime == PropagationRegime::kFraunhofer;
  beam.step.FRESNEL = !beam.step.FRAUNHOFER;
  const StandardPathChoice choice{true, false, 10.3f * beam.mesh.DX, 0.4f * beam.mesh.DY,
                                  beam.mesh.LMAX / 5};
  const EnvironmentArrays arrays{beam.ax, beam.ay, beam.az, beam.wrky};
  CarryStandardPath(beam.Records(), arrays, choice);  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    CarryStandardPath(beam.Records(), arrays, choice);
    benchmark::DoNotOptimize(beam.ax.data());
  }
}

void MeshSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {256, 1024}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_TiltCoordinates)->Apply(MeshSizes);
BENCHMARK(BM_ShiftCoordinates)->Apply(MeshSizes);
BENCHMARK(BM_RepositionedStep<PropagationRegime::kDirectFresnel>)->Apply(MeshSizes);
BENCHMARK(BM_RepositionedStep<PropagationRegime::kFraunhofer>)->Apply(MeshSizes);

}  // namespace
}  // namespace lumavert
