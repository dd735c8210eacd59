// The ramp is formed per axis in double precision (the phase reduced to one cycle before it is
// taken to single precision) and multiplied into each line of the spectrum inside the transforms'
// own passes, so the move costs the two transforms and one pass to clear what came in from
// beyond the edge.
#include "engine/waveoptics/phase_ramp_move.h"

#include <cmath>
#include <complex>
#include <vector>

#include "common/numbers.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {
bool WholePixelsExactly(double s, float spacing) {
  const double t = s / spacing;
  return std::fabs(t - std::nearbyint(t)) <= kWholeMove;
}

std::vector<Complex> MoveRamp(double s, int count, int half, float length, double centre) {
  std::vector<Complex> ramp(static_cast<std::size_t>(count) + 1);
  for (int n = 1; n <= count; ++n) {
    double m = n - half - 1;
    if (m - centre > 0.5 * count) m -= count;
    if (centre - m > 0.5 * count) m += count;
    ramp[n] = CyclePhaseFactor(s * m / static_cast<double>(length));
  }
  return ramp;
}

std::array<double, 2> SpectrumCentre(const MESH& mesh, const BEAMST& beamst, const ComplexArray& a1,
                                     const ComplexArray& a2) {
  const int nx = mesh.NMAX, ny = mesh.NMAY;
  std::vector<double> columns(static_cast<std::size_t>(nx) + 1, 0.0);
  std::vector<double> rows(static_cast<std::size_t>(ny) + 1, 0.0);
  for (int k = 1; k <= ny; ++k) {
    for (int j = 1; j <= nx; ++j) {
      const double p = (beamst.AXON ? std::norm(std::complex<double>(a1(j, k))) : 0.0) +
                       (beamst.AYON ? std::norm(std::complex<double>(a2(j, k))) : 0.0);
      columns[j] += p;
      rows[k] += p;
    }
  }
  const auto centre = [](const std::vector<double>& power, int count, int half) {
    std::complex<double> sum;
    for (int n = 1; n <= count; ++n) {
      sum += power[n] * std::polar(1.0, 2 * kPi * (n - half - 1) / count);
    }
    return std::abs(sum) > 0 ? std::arg(sum) * count / (2 * kPi) : 0.0;
  };
  return {centre(columns, nx, mesh.NMAXH), centre(rows, ny, mesh.NMAYH)};
}

bool MovesByWholePixels(const MESH& mesh, double xs, double ys) {
  return WholePixelsExactly(xs, mesh.DX) && WholePixelsExactly(ys, mesh.DY);
}

bool MoveFieldByPhaseRamp(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                          ComplexArray& a2, double xs, double ys, const TransformNotice& notice,
                          MovedLight* light) {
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
  ClearWhatCameRound(mesh, beamst, a1, a2, xs, ys, light);
  return true;
}

void ClearWhatCameRound(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2,
                        double xs, double ys, MovedLight* light) {
  // What came in across the mesh's edge, where interpolation finds no source point; the light
  // there stood one mesh length away, on the side its source point lies.
  std::vector<double> offX(static_cast<std::size_t>(mesh.NMAX) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) {
    const double source = mesh.X(j) + xs;
    const bool off = !LocateOnAxis(static_cast<float>(source), mesh.DX, mesh.NMAXH, mesh.NMAX);
    offX[j] = !off ? 0.0 : source > 0 ? -double{mesh.LMAX} : double{mesh.LMAX};
  }
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  std::vector<MovedLight> columns(light != nullptr ? static_cast<std::size_t>(mesh.NMAY) + 1 : 0);
  ForEachColumn(mesh, [&](int k) {
    const double sourceY = mesh.Y(k) + ys;
    const bool offY = !LocateOnAxis(static_cast<float>(sourceY), mesh.DY, mesh.NMAYH, mesh.NMAY);
    const double y = mesh.Y(k) + (!offY         ? 0.0
                                  : sourceY > 0 ? -double{mesh.LMAY}
                                                : double{mesh.LMAY});
    MovedLight* sums = light != nullptr ? &columns[k] : nullptr;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const bool cleared = offY || offX[j] != 0.0;
      if (sums != nullptr) {
        const double i = (on1 ? std::norm(std::complex<double>(a1(j, k))) : 0.0) +
                         (on2 ? std::norm(std::complex<double>(a2(j, k))) : 0.0);
        (cleared ? sums->dropped : sums->kept) += i;
        sums->sx += i * (mesh.X(j) + offX[j]);
        sums->sy += i * y;
      }
      if (!cleared) continue;
      if (on1) a1(j, k) = Complex{};
      if (on2) a2(j, k) = Complex{};
    }
  });
  if (light == nullptr) return;
  *light = {};
  for (int k = 1; k <= mesh.NMAY; ++k) {
    light->kept += columns[k].kept;
    light->dropped += columns[k].dropped;
    light->sx += columns[k].sx;
    light->sy += columns[k].sy;
  }
}

}  // namespace lumavert
