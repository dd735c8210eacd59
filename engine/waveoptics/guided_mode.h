// Laguerre-Gaussian and Hermite-Gaussian modes of unit power and their overlap with the beam,
// for launching a guided mode.
//
// Conventions. Lengths are in wavelengths of the medium, on the real mesh; a mode is evaluated at
// (x, y) relative to its centre (MCX, MCY) and vanishes beyond its aperture radius RA. Angles are
// entered in degrees. The modes are normalized to unit power over the whole plane:
//   LG: sqrt(2/pi)/R0 (sqrt 2 rho)^|Na| sqrt(Nr!/(Nr+|Na|)!) L(Nr,|Na|; 2 rho^2) exp(-rho^2)
//       exp(i (Na phi + G)),  rho = r/R0, phi measured from Theta;
//   HG: sqrt(2/(pi RX0 RY0)) h(Nx; xi) h(Ny; zeta) exp(-xi^2 - zeta^2) exp(i G), with
//       h(n; w) = H_n(sqrt 2 w)/sqrt(2^n n!) and xi, zeta along and across THETA in units of
//       RX0, RY0.
// The overlap of a beam A with the mode M is DX DY sum conj(M) A over the pixels of the aperture,
// the sums running in double precision.
#pragma once

#include "common/beam_rules.h"
#include "engine/core/engine_state.h"

namespace lumavert {

enum class ModeType { kLaguerre, kHermite };

struct GuidedMode {
  ModeType type = ModeType::kLaguerre;
  float mcx = 0, mcy = 0;  // centre
  float ra = 0;            // aperture radius
  int nr = 0, na = 0;      // LG radial and azimuthal orders (Na signed)
  float r0 = 0;            // LG 1/e amplitude radius
  int nx = 0, ny = 0;      // HG orders
  float rx0 = 0, ry0 = 0;  // HG 1/e amplitude radii
  float theta = 0;         // LG reference angle or HG orientation, degrees
};

// How the incident curvature enters the overlap sums. multiply: the beam's curvature phase factor
// is taken as part of the beam (the answer Y). offCentre: the factor is left in BEAMST but the
// mode carries the incident curvature about its own centre (answer N with the curvature centre
// away from the mode centre). g: the phase offset of the mode.
struct ModeCurvature {
  bool multiply = false;
  bool offCentre = false;
  float g = 0;
};

// The mode at (x, y) relative to its centre, inside the aperture or not.
Complex GuidedModeValue(const GuidedMode& mode, float x, float y, float g);

// The phase offset G of the mode in a beam of curvature cr (Gouy phases of its orders).
float ModePhaseOffset(const GuidedMode& mode, double cr);

struct ModeOverlap {
  double intrinsicPower = 0;  // DX DY sum |M|^2 over the mesh inside the aperture
  Complex ox, oy;             // DX DY sum K A for the present components
};

// Clears the whole of modeOut (the engine passes AZ), samples the mode into it and forms the
// overlap sums with the present components of the beam.
ModeOverlap ComputeModeOverlap(const MESH& mesh, const BEAMST& beamst, const GuidedMode& mode,
                               const ModeCurvature& curvature, const ComplexArray& ax,
                               const ComplexArray& ay, ComplexArray& modeOut);

// Replaces each present component by its overlap times the mode, over the whole array.
void LaunchMode(const BEAMST& beamst, const ModeOverlap& overlap, const ComplexArray& mode,
                ComplexArray& ax, ComplexArray& ay);

// Hermite orders above this are refused: a polynomial of higher order costs a loop of that length
// at every pixel.
inline constexpr int kMaxHermiteOrder = beam_rules::kHermiteOrders.high[0];

// The MODE option: asks for the mode and the handling of the incident curvature, reports the
// mode's intrinsic power and its overlaps, and launches it. Returns 1 when launched, 2 when the
// user cancelled at the intrinsic-power warning (the recorded block is then taken back). AZ holds
// the mode afterwards, so AZON is cleared.
int LaunchGuidedMode(EngineContext& context);

}  // namespace lumavert
