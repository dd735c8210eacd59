// The ramp is formed per axis in double precision (the phase reduced to one cycle before it is
// taken to single precision) and multiplied into each line of the spectrum inside the transforms'
// own passes, so the move costs the two transforms and one pass to clear what came in from
// beyond the edge.
#include "engine/waveoptics/phase_ramp_move.h"

#include <cmath>
#include <vector>

#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {
namespace {

bool WholePixels(double s, float spacing) {
  const double t = s / spacing;
  return std::fabs(t - std::nearbyint(t)) <= kOnSample;
}

}  // namespace

std::vector<Complex> MoveRamp(double s, int count, int half, float length) {
  std::vector<Complex> ramp(static_cast<std::size_t>(count) + 1);
  for (int n = 1; n <= count; ++n) {
    ramp[n] = CyclePhaseFactor(s * (n - half - 1) / static_cast<double>(length));
  }
  return ramp;
}

bool MovesByWholePixels(const MESH& mesh, double xs, double ys) {
  return WholePixels(xs, mesh.DX) && WholePixels(ys, mesh.DY);
}

bool MoveFieldByPhaseRamp(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                          ComplexArray& a2, double xs, double ys, const TransformNotice& notice) {
  const std::vector<Complex> rampX = MoveRamp(xs, mesh.NMAX, mesh.NMAXH, mesh.LMAX);
  const std::vector<Complex> rampY = MoveRamp(ys, mesh.NMAY, mesh.NMAYH, mesh.LMAY);
  // rampY in the order of a spectral line along Y (from the zero frequency up, then the negative
  // frequencies from the lowest).
  const int nmay = mesh.NMAY;
  const int above = nmay - mesh.NMAYH;
  std::vector<Complex> lineY(static_cast<std::size_t>(nmay));
  for (int i = 0; i < nmay; ++i) {
    lineY[i] = rampY[i < above ? mesh.NMAYH + 1 + i : i - above + 1];
  }
  const SpectrumLinePass pass = [&](int, int j, Complex* spectrum, double factor) {
    const Complex x = rampX[j];
    for (int i = 0; i < nmay; ++i) spectrum[i] = ScaledSample(spectrum[i], factor) * (x * lineY[i]);
  };
  MESH moved = mesh;
  if (!FourierTransformThereAndBack(moved, beamst, a1, a2, pass, notice)) return false;
  ClearWhatCameRound(mesh, beamst, a1, a2, xs, ys);
  return true;
}

void ClearWhatCameRound(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2,
                        double xs, double ys) {
  // What came in across the mesh's edge, where interpolation finds no source point.
  std::vector<char> offX(static_cast<std::size_t>(mesh.NMAX) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) {
    offX[j] = !LocateOnAxis(static_cast<float>(mesh.X(j) + xs), mesh.DX, mesh.NMAXH, mesh.NMAX);
  }
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  ForEachColumn(mesh, [&](int k) {
    const bool offY =
        !LocateOnAxis(static_cast<float>(mesh.Y(k) + ys), mesh.DY, mesh.NMAYH, mesh.NMAY);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (!offY && offX[j] == 0) continue;
      if (on1) a1(j, k) = Complex{};
      if (on2) a2(j, k) = Complex{};
    }
  });
}

}  // namespace lumavert
