// The main-menu option CSYS: describes the beam in a moved coordinate system, resampled onto the
// unchanged mesh. A shift moves the origin within the XY plane, a rotation turns the plane about
// Z, and a tilt turns the whole XYZ system through three Euler angles, the beam then being given
// on the new X'Y' plane at Z' = 0. Beam parts that fall off the mesh are lost; the curvature
// phase factor kept beside the mesh follows the frame.
//
// Lengths are in wavelengths of the medium and angles in degrees. The shift and the rotation
// work on the real mesh (the shift through the phase of the beam's spectrum, the rotation
// bilinearly); the tilt takes the beam to its plane-wave spectrum (FourierTransformBeam direction
// +1, the reciprocal mesh giving direction cosines), turns each plane wave into the new frame and
// returns with direction -1.
#pragma once

#include <array>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {

// Orientation of the new axes: Z' at polar angle theta0 from Z and azimuth phi0 from X, X' then
// turned by psi0 about Z'.
struct EulerAngles {
  float theta0 = 0, phi0 = 0, psi0 = 0;
};

// Rows are the new unit vectors X', Y', Z' in old coordinates: old = R^T new.
using TiltMatrix = std::array<std::array<double, 3>, 3>;
TiltMatrix TiltRotation(const EulerAngles& angles);

// The old axis stays within three quarters of the highest spatial frequency the mesh holds:
// |R13| <= 0.75 NMAXH/LMAX and |R23| <= 0.75 NMAYH/LMAY of the real mesh.
bool TiltFitsMesh(const TiltMatrix& r, const MESH& mesh);

// Message 32 ("Error: Unacceptable deviation of beam direction from Z'") with what broke the rule
// and what to do, and the end of the run: `x` and `y` are the Z components of the new X' and Y'
// axes in the beam's frame (the direction sines the beam takes along them), which the mesh holds
// up to 0.75 NMAXH/LMAX and 0.75 NMAYH/LMAY.
[[noreturn]] void RefuseDirectionOffAxis(EngineContext& context, double x, double y);

// Moves the origin of the XY plane to the old point (xs, ys), the curvature centre (XC, YC)
// along: by a phase ramp on the beam's spectrum, which keeps its power and shape whatever part of
// a pixel it moves; by the decentring step where the move takes whole pixels (which copies the
// samples) or the arrays do not hold the mesh. b1, b2 are scratch. False, with the arrays
// unusable, when the ramp's transforms refused the mesh or found no memory.
bool ShiftBeamOrigin(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                     ComplexArray& b1, ComplexArray& b2, float xs, float ys);

// The spectrum `spectrum` of a field on the mesh whose reciprocal mesh is `incident`,
// re-expressed in the tilted frame on the reciprocal mesh `turned` into az, wrky (both written
// over the corner of `turned`); evanescent directions and those beyond `incident` stay zero.
void TurnSpectrum(const MESH& incident, const MESH& turned, const TiltMatrix& r,
                  const BandLimitedSpectrum& spectrum, ComplexArray& az, ComplexArray& wrky);

// The tilt of the beam in ax, ay with az, wrky as scratch: a curvature kept beside the mesh is
// first folded in within 2 DIAM of the centroid, then the spectrum is turned and brought back;
// light that lands beyond the mesh is lost. False when a transform refuses the mesh or the memory
// for the finer spectrum cannot be had.
bool TiltBeam(PropagationRecords records, ComplexArray& ax, ComplexArray& ay, ComplexArray& az,
              ComplexArray& wrky, const TiltMatrix& r, const BSTATS& stats);

// The option: 1 when done, 2 when the tilt was abandoned at the coarse-mesh warning.
int ChangeCoordinateSystem(EngineContext& context);

}  // namespace lumavert
