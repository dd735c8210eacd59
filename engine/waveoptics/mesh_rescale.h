// The main-menu option RSCL: moves the beam onto a new mesh of NMAX0 x NMAY0 points over
// LMAX0 x LMAY0 wavelengths, centred at (Xc, Yc) of the old XY plane and turned by Theta, by
// bilinear resampling on the old mesh. The field values are kept, not rescaled, so the power
// follows the new pixel area and whatever falls off the old mesh; the Z component is not carried.
//
// Lengths are in wavelengths of the medium, on the real mesh; angles in degrees.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Where the new mesh lies in the old frame: its centre and the turn of its axes, in [0, 360).
struct MeshFrame {
  float xc = 0, yc = 0, theta = 0;
};

// Samples ax, ay of the old mesh at the points of the new one into az, wrky (whole arrays
// cleared first). A turn re-expresses the polarization in the turned axes and makes both
// components present; the curvature centre moves into the new frame. The new mesh must fit az
// and wrky (RescaleMesh refuses one beyond NDIM).
void ResampleOntoMesh(const MESH& old, const MESH& fresh, const MeshFrame& frame, BEAMST& beamst,
                      const ComplexArray& ax, const ComplexArray& ay, ComplexArray& az,
                      ComplexArray& wrky);

// The option: asks for the frame and the new mesh, resamples and makes the new mesh current.
// Always 1.
int RescaleMesh(EngineContext& context);

}  // namespace lumavert
