// The flat mirror's plane-wave pass (transform, the mirror image of every emergent plane wave
// reflected with its s and p coefficients, inverse transform), the biprism's and the polarization
// element's single passes over the mesh, each on a two-component 1024 x 1024 beam, beside one
// direct-Fresnel propagation of the same beam. All start every iteration from the same speckle
// and are planned before the timed loops.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/random_field_context.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/elements/polarization_element.h"
#include "engine/elements/weak_biprism.h"

namespace lumavert {
namespace {

// A glass mirror at 20 degrees to the beam, the reflected beam seen along its direction.
void MirrorPass(EngineContext& context) {
  FlatMirror mirror;
  mirror.n = 1.5f;
  mirror.theta0 = 170;
  mirror.emergent = {160, 0, 0};
  EnterSpectrum(context);
  MapMirrorSpectrum(context, mirror);
  LeaveSpectrum(context);
}

void BM_FlatMirror(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  beam.Reset();
  MirrorPass(beam.context);  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    MirrorPass(beam.context);
    benchmark::DoNotOptimize(beam.context.arrays.AX.data());
  }
}

void BM_WeakBiprism(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  const std::array<Prism, 2> prisms = {Prism{-200, 0, 800, 400, 90, 0.5f, 0},
                                       Prism{200, 0, 800, 400, 90, 0.5f, 180}};
  EngineContext& c = beam.context;
  beam.Reset();
  for (auto _ : state) {
    beam.Restore(state);
    ApplyPrismApertures(prisms, c.mesh, c.beamst, c.arrays.AX, c.arrays.AY);
    benchmark::DoNotOptimize(c.arrays.AX.data());
  }
}

void BM_PolarizationElement(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  PolarizationElement element;
  element.RA = 400;
  element.THETA = 30;
  element.PHIA = 90;
  element.BETA = 0.5f;
  EngineContext& c = beam.context;
  beam.Reset();
  for (auto _ : state) {
    beam.Restore(state);
    ApplyJonesMatrixInAperture(element, c.mesh, c.beamst, c.arrays.AX, c.arrays.AY);
    benchmark::DoNotOptimize(c.arrays.AX.data());
  }
}

BENCHMARK(BM_FlatMirror)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeakBiprism)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolarizationElement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectFresnelPropBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
