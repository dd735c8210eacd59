// Profiles of the six incident-beam sources, the polarization state, and the filling of the
// beam arrays with a normalized distribution.
//
// Lengths are in wavelengths of the medium, on the real mesh. Profiles take (x, y) relative to
// the beam centre; angles in the parameter structs are in degrees, as they are entered. With the
// rotation angle THETA, u = x cos + y sin runs along THETA and v = y cos - x sin across it.
// Profiles are evaluated in single precision, except the Laguerre and Hermite ones, which are
// formed in double precision and stored in single; the normalizing sum runs in double.
#pragma once

#include <variant>

#include "engine/core/engine_state.h"

namespace lumavert {

struct UniformBeam {};  // F = 1

// F = exp(-(u/Rmax)^2 - (v/Rmin)^2): 1/e amplitude radii along and across THETA (the major axis).
// The larger of the two radii is always taken as Rmax.
struct SimpleGaussian {
  float rmin = 0, rmax = 0, theta = 0;
};

// F = exp(-pi (a x^2 + 2 b x y + c y^2)) with complex a, b, c; needs Re a >= 0, Re c >= 0 and
// (Re b)^2 <= Re a * Re c.
struct GeneralGaussian {
  Complex a, b, c;
};

// F = rho^|Na| L(Nr, |Na|; 2 rho^2) exp(-rho^2) exp(i Na (phi - theta)), rho = r/R0.
struct LaguerreGaussian {
  int nr = 0, na = 0;
  float r0 = 0, theta = 0;
};

// F = H(Nx; xi) H(Ny; zeta) exp(-xi^2 - zeta^2), xi = u/RX0, zeta = v/RY0 (reduced Hermite).
struct HermiteGaussian {
  int nx = 0, ny = 0;
  float rx0 = 0, ry0 = 0, theta = 0;
};

// The factors of the X and Y components and which of them carry light.
struct PolarizationState {
  Complex PX{1.0f, 0.0f}, PY{0.0f, 0.0f};
  bool AXON = true, AYON = false;
  float rho = 0;  // Rho as it is logged: plus 360 when negative, 360 as 0
};

// Semiconductor laser diode: FWHM divergence angles PHI, PSI and junction angle THETA in degrees,
// astigmatic distance DELTA and distance Z0 of the waists' mid-point from the XY plane.
struct LaserDiode {
  float phi = 0, psi = 0, delta = 0, theta = 0, z0 = 0;
};

// What the laser diode's parameters give: the 1/e amplitude waists along (w1) and across (w2)
// the junction, the complex beam parameters with exp(-i pi r^2 / Z0) taken out of the samples,
// the aperture radius (five times the larger 1/e radius in the plane) and the linear
// polarization along the junction. F = exp(-q1 u^2 - q2 v^2).
struct LaserDiodeBeam {
  LaserDiode input;  // DELTA made non-negative
  float w1 = 0, w2 = 0;
  Complex q1, q2;
  float ra = 0;
  PolarizationState polarization;
};

using SourceProfile = std::variant<UniformBeam, SimpleGaussian, GeneralGaussian, LaguerreGaussian,
                                   HermiteGaussian, LaserDiodeBeam>;

// Why a source cannot be put on the mesh; the option turns these into its messages.
enum class SourceStatus {
  kOk,
  kBadRadius,           // a base or 1/e radius that is not positive
  kBadOrder,            // a negative Hermite order, or any mode order above 1000
  kBadGeneralGaussian,  // Re a < 0, Re c < 0 or (Re b)^2 > Re a * Re c
  kBadAngle,            // a laser-diode divergence outside (0, 180) degrees
  kBadAperture,         // an aperture radius that is not positive
  kBadIndex,            // an environment index that is not positive
  kBadMesh,             // no mesh points, no positive spacing, or a corner beyond the arrays
  kEmptyAperture,       // no mesh point inside the aperture: nothing to normalize
  kNotNormalizable,     // the integrated intensity overflowed
};

// The checks above that concern the source's own parameters.
SourceStatus CheckSource(const SourceProfile& source);

// The laser diode's derived quantities, or kBadAngle when PHI or PSI lies outside (0, 180) and
// kBadAperture when the beam is too wide for a finite aperture.
SourceStatus MakeLaserDiodeBeam(const LaserDiode& diode, LaserDiodeBeam& beam);

// The polarization of Rho (angle of the ellipse's major axis from X) and Eta (ellipticity; 0
// linear, 45 right and -45 left circular), both in degrees. |PX|^2 + |PY|^2 = 1; a component
// carries light when its factor exceeds 1e-5 in magnitude.
PolarizationState ComputePolarizationState(float rho, float eta);

// Orientation (degrees, of the major axis from X) and full widths at half maximum of the
// intensity of a general Gaussian; a width without bound is the largest float.
struct GaussianEllipse {
  float psi = 0, minorWidth = 0, majorWidth = 0;
};
GaussianEllipse EllipseOf(const GeneralGaussian& gg);

// A source put on the mesh: profile, aperture radius about the centre (the laser diode uses its
// own and ignores this one), beam centre and polarization (the laser diode's own is used).
struct IncidentBeam {
  SourceProfile source;
  float ra = 0;
  float bcx = 0, bcy = 0;
  PolarizationState polarization;
};

// Fills AX and AY with F (times exp(2 pi i W) when ABERR holds aberrations, W at r/RA and the
// azimuth about the centre) inside the aperture and 0 outside, times the polarization factors,
// normalized so that NVIRON*DX*DY*sum(|AX|^2 + |AY|^2) = 1. Sets AXON and AYON from the
// polarization and the curvature factor (CR = 1/Z0 about the centre for a laser diode with
// Z0 != 0, else none). Reads the mesh and NVIRON. On any status but kOk the beam records and AX,
// AY are left as they were.
SourceStatus FillIncidentBeam(const IncidentBeam& beam, const ABERR& aberr, const MESH& mesh,
                              BEAMST& beamst, ComplexArray& ax, ComplexArray& ay);

}  // namespace lumavert
