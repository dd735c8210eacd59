// Each lens type on a 1024 x 1024 two-component beam beside the focusing lens's
// stationary-phase method (PFOC APRX) on the same beam, the reference the other
// lenses are measured against: CYLN, ASTG and TRNG should take at most 1.5
// times as long, SPLN (two half lenses, each with its own propagation) at
// most 2.5 times. The lenses placed off the axis or turned add the move of the
// focal field back into the beam's frame, and the move onto the lens's own axes
// in the lens plane: by whole pixels a copy, by parts of a pixel a phase ramp
// (a transform there and back), a turn the band-limited spectrum.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/engine_state.h"
#include "engine/elements/astigmatic_lens.h"
#include "engine/elements/cylindrical_lens.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/elements/split_lens.h"
#include "engine/elements/toric_ring_lens.h"

namespace lumavert {
namespace {

constexpr int kN = 1024;
constexpr float kLength = 2048;
constexpr float kFl = 4000;

// A Gaussian beam of 1/e radius 200 in both components; the kept copy restores
// it before every timed iteration.
struct LensBench {
  std::unique_ptr<EngineContext> context = std::make_unique<EngineContext>();
  ComplexArray keptX, keptY;

  bool Make(benchmark::State &state) {
    EngineArrays &a = context->arrays;
    for (ComplexArray *array : {&a.AX, &a.AY, &a.AZ, &a.WRKY, &keptX, &keptY}) {
      if (!array->Allocate(kN, kN)) {
        state.SkipWithError("no memory");
        return false;
      }
    }
    context->sizes.NDIM = kN;
    MESH mesh;
    mesh.Set(kN, kN, kLength, kLength);
    for (int k = 1; k <= kN; ++k) {
      for (int j = 1; j <= kN; ++j) {
        const double r2 = double{mesh.X(j)} * mesh.X(j) + double{mesh.Y(k)} * mesh.Y(k);
        const auto value = static_cast<float>(std::exp(-r2 / (200.0 * 200.0)));
        keptX(j, k) = Complex(value, 0);
        keptY(j, k) = Complex(0, value);
      }
    }
    return true;
  }

  // Between timed iterations, outside the timing.
  void Restore(benchmark::State &state) {
    state.PauseTiming();
    Reset();
    state.ResumeTiming();
  }

  void Reset() {
    EngineContext &c = *context;
    c.mesh.Set(kN, kN, kLength, kLength);
    c.beamst = BEAMST{};
    c.beamst.AXON = c.beamst.AYON = true;
    c.beamst.NVIRON = 1.0f;
    c.propstep = PROPSTEP{};
    c.propstep.QWX = c.propstep.QWY = c.propstep.ZDIR = 1.0f;
    c.propstep.FL = kFl;
    c.propstep.ZPROP = kFl;
    c.propstep.PROPZ = true;
    c.propstep.FRESNEL = true;
    std::copy_n(keptX.data(), keptX.size(), c.arrays.AX.data());
    std::copy_n(keptY.data(), keptY.size(), c.arrays.AY.data());
  }
};

void RunLens(benchmark::State &state, const std::function<void(EngineContext &)> &lens) {
  LensBench bench;
  if (!bench.Make(state)) return;
  bench.Reset();
  lens(*bench.context);  // makes the transform plans
  for (auto _ : state) {
    bench.Restore(state);
    lens(*bench.context);
  }
}

void BM_FocusingLensAprx(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) {
    FocusBeam(c, {0, 0, 0.1f, kFl}, FocusingMethod::kApproximate);
  });
}

void BM_CylindricalLens(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusCylindricalLens(c, {0, 0, 0, 400, kFl}); });
}

void BM_AstigmaticLens(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusAstigmaticLens(c, {0, 0, 0, 0.1f, kFl, 3600}); });
}

void BM_FocusingLensAprxOffAxis(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) {
    FocusBeam(c, {10, 0, 0.1f, kFl}, FocusingMethod::kApproximate);
  });
}

void BM_CylindricalLensTurned(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusCylindricalLens(c, {0, 0, 30, 400, kFl}); });
}

void BM_AstigmaticLensTurned(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusAstigmaticLens(c, {0, 0, 30, 0.1f, kFl, 3600}); });
}

void BM_FocusingLensAprxOffAxisByPartsOfAPixel(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) {
    FocusBeam(c, {10.3f, 7.3f, 0.1f, kFl}, FocusingMethod::kApproximate);
  });
}

void BM_CylindricalLensOffAxisByPartsOfAPixel(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusCylindricalLens(c, {10.3f, 7.3f, 0, 400, kFl}); });
}

void BM_ToricRingLensDirect(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { PropagateRingLensDirect(c, {0, 0, 100, 150, 400, kFl}); });
}

void BM_ToricRingLensExtended(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusRingLensExtended(c, {0, 0, 100, 150, 400, kFl}); });
}

void BM_SplitLens(benchmark::State &state) {
  RunLens(state, [](EngineContext &c) { FocusSplitLens(c, {0, 0.1f, kFl, 0, 20, 0, -20}); });
}

BENCHMARK(BM_FocusingLensAprx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylindricalLens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AstigmaticLens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusingLensAprxOffAxis)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylindricalLensTurned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AstigmaticLensTurned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusingLensAprxOffAxisByPartsOfAPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylindricalLensOffAxisByPartsOfAPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToricRingLensDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToricRingLensExtended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitLens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
