// GRAT's plane-wave pass (transform, the orders of trapezoidal grooves of period 20 gathered for
// every emergent plane wave, up to 41 of them, inverse transform) on a two-component 1024 x 1024
// beam, beside one direct-Fresnel propagation of the same beam. Both start every iteration from
// the same beam and are planned before the timed loops.
//
// Two beams: a speckle whose spectrum fills a cone of direction cosine 0.1, a beam of NA 0.1 as
// a grating sees it, where each emergent plane wave finds light in a few orders and skips the
// rest; and the full speckle, whose spectrum fills the mesh so that no order is skipped for want
// of light, the pass's worst case.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/random_field_context.h"
#include "engine/elements/groove_orders.h"
#include "engine/elements/order_recombination.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

void GratingPass(EngineContext& context, const GratingSetup& setup, const GratingOrders& orders) {
  EnterSpectrum(context);
  MapGratingSpectrum(context, setup, orders);
  LeaveSpectrum(context);
}

// Keeps the part of the speckle's spectrum inside the cone of direction cosine `na`.
void LimitToCone(SpeckleContext& beam, float na) {
  EngineContext& c = beam.context;
  EngineArrays& a = c.arrays;
  beam.Reset();
  FourierTransformBeam(c.mesh, c.beamst, a.AX, a.AY, 1);
  for (int k = 1; k <= c.mesh.NMAY; ++k) {
    for (int j = 1; j <= c.mesh.NMAX; ++j) {
      const float u = c.mesh.X(j), v = c.mesh.Y(k);
      if (u * u + v * v > na * na) a.AX(j, k) = a.AY(j, k) = Complex{};
    }
  }
  FourierTransformBeam(c.mesh, c.beamst, a.AX, a.AY, -1);
  std::copy_n(a.AX.data(), a.AX.size(), beam.x.data());
  std::copy_n(a.AY.data(), a.AY.size(), beam.y.data());
}

void BM_GrooveGratingTransmission(benchmark::State& state) {
  SpeckleContext beam;
  if (!beam.Make(state)) return;
  const float cone = static_cast<float>(state.range(0)) / 100;
  if (cone < 1) LimitToCone(beam, cone);
  GratingSetup setup;
  setup.reflection = false;
  setup.PERYD = 20;
  setup.gratingAngles = {10, 30, 0};
  const GrooveOrders orders = ComputeGrooveOrders(0, 0.1f, 0.4f, 0.5f, 0.5f, 1, 0.8f, 40);
  beam.Reset();
  GratingPass(beam.context, setup, {nullptr, &orders});  // makes the plans
  for (auto _ : state) {
    beam.Restore(state);
    GratingPass(beam.context, setup, {nullptr, &orders});
    benchmark::DoNotOptimize(beam.context.arrays.AX.data());
  }
}

// The argument is the cone of the beam's spectrum in hundredths; 100: the whole mesh.
BENCHMARK(BM_GrooveGratingTransmission)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DirectFresnelPropBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumavert
