// An engine context holding a two-component speckle beam (see random_phase_field.h) on a
// kSpeckleSize x kSpeckleSize mesh of as many wavelengths, restored before every timed pass, for
// the benchmarks of the options that work on the plane-wave spectrum.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/random_phase_field.h"
#include "engine/core/engine_state.h"
#include "engine/waveoptics/environment_propagation.h"

namespace lumavert {

inline constexpr int kSpeckleSize = 1024;

struct SpeckleContext {
  EngineContext context;
  ComplexArray x, y;

  bool Make(benchmark::State& state) {
    EngineArrays& a = context.arrays;
    const int n = kSpeckleSize;
    if (!x.Allocate(n, n) || !y.Allocate(n, n) || !a.AX.Allocate(n, n) || !a.AY.Allocate(n, n) ||
        !a.AZ.Allocate(n, n) || !a.WRKY.Allocate(n, n)) {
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
    context.mesh.Set(kSpeckleSize, kSpeckleSize, kSpeckleSize, kSpeckleSize);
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

// One direct-Fresnel propagation of a beam context's beam (anything with `context`, Reset() and
// Restore(state)), the yardstick the passes are timed beside.
template <typename Beam>
void TimeDirectFresnelProp(benchmark::State& state, Beam& beam) {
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

inline void BM_DirectFresnelPropBeside(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  TimeDirectFresnelProp(state, beam);
}

}  // namespace lumavert
