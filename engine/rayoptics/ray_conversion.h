// Rays from the beam: at every pixel the ray is the time-averaged Poynting vector Re(E x H*) of
// the field, computed from the plane-wave spectrum of AX and AY.
//
// Conventions. Lengths are in wavelengths of the medium (index NVIRON). The spectra are taken
// with FourierTransformBeam +1 in AZ and WRKY; every plane wave (u, v, w) is transverse and
// carries H = NVIRON (k x E). On return BX = RX + i RY and BY = RZ + i R0 on the real mesh, AZ
// holds Ez and WRKY the intensity NVIRON (|Ex|^2 + |Ey|^2 + |Ez|^2) as a real number. The mesh
// is exactly as it was.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

// The kernel. With `keepCurvatureOutside` the curvature CR about (XC, YC) stays beside the mesh:
// the field is collimated for the spectrum and the curvature's direction is added to each ray;
// AX and AY are restored afterwards. `onStore` and `onRestore` are called around that copy.
// Sets RAYSON, AZON, FLUX, ZPOWER, PEAK, XPEAK, YPEAK. False when a transform refused the mesh.
struct RayConversionNotices {
  TransformNotice transform;
  TransformNotice store;
  TransformNotice restore;
};
bool ConvertFieldToRays(MESH& mesh, BEAMST& beamst, BSTATS& bstats, EngineArrays& arrays,
                        bool keepCurvatureOutside, const RayConversionNotices& notices = {});

// The main-menu option RAYS: its questions, messages and recorded lines. Result 1.
int ConvertBeamToRays(EngineContext& context);

}  // namespace lumavert
