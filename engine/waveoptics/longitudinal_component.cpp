#include "engine/waveoptics/longitudinal_component.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// Plane waves this close to grazing get no Z amplitude instead of a division by a vanishing w.
constexpr float kGrazingObliquity = 0.001f;

// The full field of the present copies: the curvature phase factor folded in, and nothing
// farther than DIAM from the centroid, where the factor's samples would mean nothing.
void FoldCurvatureIntoCopies(const MESH& mesh, const BEAMST& beamst, const BSTATS& bstats,
                             ComplexArray& zx, ComplexArray& zy) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j);
      const bool outside = std::hypot(x - bstats.CENX, y - bstats.CENY) > bstats.DIAM;
      const Complex factor = outside ? Complex{} : CurvaturePhaseFactor(beamst, x, y);
      if (beamst.AXON) zx(j, k) *= factor;
      if (beamst.AYON) zy(j, k) *= factor;
    }
  }
}

// Replaces the spectra Ex (in az) and Ey (in wrky) by Ez in az; returns the flux sum
// sum Re(w) (|Ex|^2 + |Ey|^2 + |Ez|^2) over the reciprocal mesh.
double SpectralZComponent(const MESH& spectral, const BEAMST& beamst, ComplexArray& az,
                          const ComplexArray& wrky) {
  double flux = 0.0;
  for (int n = 1; n <= spectral.NMAY; ++n) {
    const float v = spectral.Y(n);
    for (int m = 1; m <= spectral.NMAX; ++m) {
      const float u = spectral.X(m);
      const float w2 = 1.0f - u * u - v * v;
      const Complex w = w2 >= 0.0f ? Complex{std::sqrt(w2), 0.0f} : Complex{0.0f, std::sqrt(-w2)};
      const Complex ex = beamst.AXON ? az(m, n) : Complex{};
      const Complex ey = beamst.AYON ? wrky(m, n) : Complex{};
      if (std::abs(w) <= kGrazingObliquity) {
        az(m, n) = Complex{};
        continue;
      }
      const Complex ez = -(u * ex + v * ey) / w;
      az(m, n) = ez;
      flux += static_cast<double>(w.real()) *
              (std::norm(ex) + std::norm(ey) + static_cast<double>(std::norm(ez)));
    }
  }
  return flux;
}

// WRKY := total intensity of each pixel; PEAK at the first pixel of the largest; ZPOWER.
void IntensityAndPeak(const MESH& mesh, const BEAMST& beamst, BSTATS& bstats,
                      const ComplexArray& ax, const ComplexArray& ay, const ComplexArray& az,
                      ComplexArray& wrky) {
  const float nviron = beamst.NVIRON;
  double zSum = 0.0;
  float peak = 0.0f;
  int jPeak = 1, kPeak = 1;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float z = std::norm(az(j, k));
      float sum = z;
      if (beamst.AXON) sum += std::norm(ax(j, k));
      if (beamst.AYON) sum += std::norm(ay(j, k));
      const float intensity = nviron * sum;
      wrky(j, k) = Complex{intensity, 0.0f};
      if (intensity > peak) {
        peak = intensity;
        jPeak = j;
        kPeak = k;
      }
      zSum += static_cast<double>(nviron) * z;
    }
  }
  bstats.PEAK = peak;
  bstats.ZPOWER = static_cast<float>(zSum * mesh.DX * mesh.DY);
  bstats.XPEAK = mesh.X(jPeak);
  bstats.YPEAK = mesh.Y(kPeak);
}

}  // namespace

bool ComputeZComponent(MESH& mesh, BEAMST& beamst, BSTATS& bstats, const ComplexArray& ax,
                       const ComplexArray& ay, ComplexArray& az, ComplexArray& wrky,
                       const TransformNotice& notice) {
  if (!CornerFits(az, mesh) || !CornerFits(wrky, mesh)) return false;
  if ((beamst.AXON && !CornerFits(ax, mesh)) || (beamst.AYON && !CornerFits(ay, mesh))) {
    return false;
  }
  if (beamst.AXON) CopyMeshCorner(ax, az, mesh);
  if (beamst.AYON) CopyMeshCorner(ay, wrky, mesh);
  if (beamst.CR != 0.0) FoldCurvatureIntoCopies(mesh, beamst, bstats, az, wrky);

  const MESH real = mesh;
  if (!FourierTransformBeam(mesh, beamst, az, wrky, +1, notice)) return false;
  const double flux = SpectralZComponent(mesh, beamst, az, wrky);
  bstats.FLUX = static_cast<float>(flux * beamst.NVIRON * mesh.DX * mesh.DY);

  // AZ comes back alone, whichever components the beam has.
  BEAMST zOnly = beamst;
  zOnly.AXON = true;
  zOnly.AYON = false;
  const bool back = FourierTransformBeam(mesh, zOnly, az, wrky, -1, notice);
  mesh = real;
  if (!back) return false;

  beamst.AZON = true;
  IntensityAndPeak(mesh, beamst, bstats, ax, ay, az, wrky);
  return true;
}

void ComputeLongitudinalComponent(EngineContext& context) {
  const BEAMST& beamst = context.beamst;
  const BSTATS& bstats = context.bstats;
  if (beamst.CR != 0.0) {
    const float radius =
        bstats.DIAM / 2.0f + std::hypot(bstats.CENX - beamst.XC, bstats.CENY - beamst.YC);
    if (MeshTooCoarse(context.mesh, beamst.CR, radius)) {
      context.dialog.BOXANS = 0;
      ShowMessage(context, 940);
      const bool attended = context.modes.INTERACTIVE || context.modes.STEP;
      if (attended && context.dialog.BOXANS == kBoxNo) {
        ShowMessage(context, 1142);
        return;
      }
    }
  }
  EngineArrays& arrays = context.arrays;
  if (ComputeZComponent(context.mesh, context.beamst, context.bstats, arrays.AX, arrays.AY,
                        arrays.AZ, arrays.WRKY, [&context] { ShowMessage(context, 190); })) {
    return;
  }
  // AZ and WRKY may hold part of a transform now: no Z component may be read from them (the
  // option calls this only while AZON is clear, so the flag keeps its value there).
  context.beamst.AZON = false;
  const std::string note =
      "     The Z component cannot be computed (the Fourier transform refused the mesh or found "
      "no memory): it is left out";
  context.io.console->WriteRecord(Window::kDialogue, note);
  LogRecord(context, note);
}

}  // namespace lumavert
