// The quad detector on a 1024 x 1024 two-component Gaussian, its elements covering the beam,
// beside one plain pass over the mesh that adds |AX|^2 + |AY|^2 of every pixel: the least any
// measurement of the beam's power has to do. The quad should stay within three times that pass,
// as it clips only the pixels along its element edges.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/analysis/detectors.h"
#include "engine/core/engine_state.h"

namespace lumavert {
namespace {

constexpr int kPoints = 1024;

struct GaussianBeam {
  MESH mesh;
  ComplexArray ax, ay;

  bool Make(benchmark::State& state) {
    if (!ax.Allocate(kPoints, kPoints) || !ay.Allocate(kPoints, kPoints)) {
      state.SkipWithError("no memory");
      return false;
    }
    mesh.Set(kPoints, kPoints, 1000.0f, 1000.0f);
    for (int k = 1; k <= kPoints; ++k) {
      for (int j = 1; j <= kPoints; ++j) {
        const float x = mesh.X(j), y = mesh.Y(k);
        const float a = std::exp(-(x * x + y * y) / (150.0f * 150.0f));
        ax(j, k) = Complex(a, 0.5f * a);
        ay(j, k) = Complex(0.3f * a, 0);
      }
    }
    return true;
  }
  DetectorBeam Beam() const { return {mesh, ax, ay, true, true, 1.0f}; }
};

void BM_IntensityPass(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state)) return;
  for (auto _ : state) {
    double sum = 0;
    for (int k = 1; k <= kPoints; ++k) {
      const Complex* x = beam.ax.column(k);
      const Complex* y = beam.ay.column(k);
      for (int j = 0; j < kPoints; ++j) sum += std::norm(x[j]) + std::norm(y[j]);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IntensityPass)->Unit(benchmark::kMillisecond);

void BM_QuadDetector(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state)) return;
  const RectangleDetector quad{3.0f, -2.0f, static_cast<float>(state.range(0)), 450, 450, 2};
  for (auto _ : state) benchmark::DoNotOptimize(MeasureQuadSignals(beam.Beam(), quad));
}
BENCHMARK(BM_QuadDetector)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_SplitDetector(benchmark::State& state) {
  GaussianBeam beam;
  if (!beam.Make(state)) return;
  const RectangleDetector split{0, 5.0f, 20, 900, 450, 2};
  for (auto _ : state) benchmark::DoNotOptimize(MeasureSplitSignals(beam.Beam(), split));
}
BENCHMARK(BM_SplitDetector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumavert
