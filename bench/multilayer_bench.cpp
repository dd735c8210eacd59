// MLYR's plane-wave pass (transform, the stack's response traced back for every emergent plane
// wave, inverse transform) on a two-component 1024 x 1024 beam, for a quarter-wave stack of five
// layers turned by 30 degrees, beside one direct-Fresnel propagation of the same beam. Both start
// every iteration from the same speckle and are planned before the timed loops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "bench/random_phase_field.h"
#include "engine/core/engine_state.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/multilayer_response.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/waveoptics/environment_propagation.h"

namespace lumavert {
namespace {

constexpr int kSize = 1024;

// A context holding a two-component speckle beam on an n x n mesh of n wavelengths.
struct SpeckleContext {
  EngineContext context;
  ComplexArray x, y;

  bool Make(benchmark::State& state) {
    EngineArrays& a = context.arrays;
    if (!x.Allocate(kSize, kSize) || !y.Allocate(kSize, kSize) || !a.AX.Allocate(kSize, kSize) ||
        !a.AY.Allocate(kSize, kSize) || !a.AZ.Allocate(kSize, kSize) ||
        !a.WRKY.Allocate(kSize, kSize)) {
      state.SkipWithError("no memory");
      return false;
    }
    FillSpeckle(x, 1);
    FillSpeckle(y, 2);
    return true;
  }
  void Reset() {
    std::copy_n(x.data(), x.size(), context.arrays.AX.data());
    std::copy_n(y.data(), y.size(), context.arrays.AY.data());
    context.mesh.Set(kSize, kSize, kSize, kSize);
    context.beamst = BEAMST{};
    context.beamst.AXON = context.beamst.AYON = true;
    context.beamst.NVIRON = 1;
  }
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    Reset();
    state.ResumeTiming();
  }
};

StackDefinition FiveLayers() {
  StackDefinition stack;
  stack.Nsub = 1.52f;
  stack.Ninc = 1;
  stack.LAMBDA = 1;
  MultilayerStack& t = stack.tables;
  t.NLAY = 5;
  t.EPSTAB.push_back(IsotropicTensor(1.52 * 1.52));
  for (int j = 0; j < 5; ++j) {
    const double n = j % 2 == 0 ? 2.3 : 1.38;
    t.EPSTAB.push_back(IsotropicTensor(n * n));
    t.THICKTAB.push_back(0.25 / n);
  }
  t.EPSTAB.push_back(IsotropicTensor(1.0));
  return stack;
}

void MultilayerPass(EngineContext& context, const StackDefinition& stack,
                    const MultilayerAnswers& answers) {
  EnterSpectrum(context);
  MapMultilayerSpectrum(context, stack, answers);
  LeaveSpectrum(context);
}

void BM_MultilayerReflection(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  const StackDefinition stack = FiveLayers();
  MultilayerAnswers answers;
  answers.stackAngles = {30, 0, 0};
  answers.emergentAngles = {120, 180, 0};
  beam.Reset();
  MultilayerPass(beam.context, stack, answers);  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    MultilayerPass(beam.context, stack, answers);
    benchmark::DoNotOptimize(beam.context.arrays.AX.data());
  }
}

void BM_DirectFresnelPropBeside(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  PROPSTEP step;
  step.ZPROP = 100;
  step.ZDIR = 1;
  step.PROPZ = true;
  step.FRESNEL = true;
  EngineArrays& a = beam.context.arrays;
  const EnvironmentArrays arrays{a.AX, a.AY, a.AZ, a.WRKY};
  const StandardPathChoice choice;
  beam.Reset();
  CarryStandardPath({beam.context.mesh, beam.context.beamst, step, {}}, arrays, choice);
  for (auto _ : state) {
    beam.Restore(state);
    CarryStandardPath({beam.context.mesh, beam.context.beamst, step, {}}, arrays, choice);
    benchmark::DoNotOptimize(a.AX.data());
  }
}

// The response alone, per plane wave, for the same stack over a spread of incidence angles: the
// general solver and the quick one for isotropic media.
template <bool kQuick>
void BM_StackResponse(benchmark::State& state) {
  const StackDefinition stack = FiveLayers();
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack.tables);
  std::vector<MLWAVE> waves;
  for (int j = 0; j < 1024; ++j) {
    const double a = 0.9 * j / 1024.0;
    waves.push_back(MakePlaneWave(a * 0.8, a * 0.6));
  }
  for (auto _ : state) {
    for (const MLWAVE& wave : waves) {
      const MultilayerResponse response = kQuick ? ComputeStackResponse(wave, stack.tables, &*media)
                                                 : ComputeMultilayerResponse(wave, stack.tables);
      benchmark::DoNotOptimize(response.RMAT.m[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(waves.size()));
}

BENCHMARK(BM_StackResponse<false>)->Name("BM_StackResponse/General")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackResponse<true>)
    ->Name("BM_StackResponse/QuickIsotropic")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultilayerReflection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectFresnelPropBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
