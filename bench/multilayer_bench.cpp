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

#include "bench/random_field_context.h"
#include "engine/core/engine_state.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/multilayer_response.h"
#include "engine/elements/plane_wave_mapping.h"

namespace lumavert {
namespace {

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

// The response alone, per plane wave, for the same stack over a spread of incidence angles: the
// general solver one wave at a time, and the quick one for isotropic media on the whole row as the
// plane-wave pass hands it over (both matrices, and the reflection alone as MLYR R asks).
enum class Solver { kGeneral, kQuick, kQuickReflection };

template <Solver kSolver>
void BM_StackResponse(benchmark::State& state) {
  const StackDefinition stack = FiveLayers();
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack.tables);
  std::vector<MLWAVE> waves;
  for (int j = 0; j < 1024; ++j) {
    const double a = 0.9 * j / 1024.0;
    waves.push_back(MakePlaneWave(a * 0.8, a * 0.6));
  }
  std::vector<MultilayerResponse> responses(waves.size());
  for (auto _ : state) {
    if (kSolver != Solver::kGeneral) {
      ComputeStackResponses(waves.data(), static_cast<int>(waves.size()), stack.tables, &*media,
                            responses.data(),
                            kSolver == Solver::kQuickReflection ? ResponseParts::kReflectionOnly
                                                                : ResponseParts::kBoth);
      benchmark::DoNotOptimize(responses.data());
      continue;
    }
    for (const MLWAVE& wave : waves) {
      const MultilayerResponse response = ComputeMultilayerResponse(wave, stack.tables);
      benchmark::DoNotOptimize(response.RMAT.m[0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(waves.size()));
}

BENCHMARK(BM_StackResponse<Solver::kGeneral>)
    ->Name("BM_StackResponse/General")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackResponse<Solver::kQuick>)
    ->Name("BM_StackResponse/QuickIsotropic")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackResponse<Solver::kQuickReflection>)
    ->Name("BM_StackResponse/QuickReflection")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultilayerReflection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectFresnelPropBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
