// The longitudinal (Z) component of the beam, derived from AX and AY through the plane-wave
// spectrum: every plane wave of direction cosines (u, v, w) is transverse, so its Z amplitude is
// Ez = -(u Ex + v Ey) / w.
//
// Conventions. Lengths are in wavelengths of the medium. AX and AY are on the real mesh and are
// only read; the spectra are taken with FourierTransformBeam direction +1 (kernel
// exp(-2 pi i (u x + v y))) in the working copies AZ and WRKY, and AZ alone comes back with -1.
// AZ includes the curvature phase factor (and the cut at DIAM around the centroid when CR is
// set), which AX and AY keep outside the mesh. The mesh is exactly as it was on return.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

// The kernel: fills AZ with the Z component and WRKY with the intensity
// NVIRON (|Ex|^2 + |Ey|^2 + |Ez|^2) of each pixel (a real number), sets FLUX, ZPOWER, PEAK,
// XPEAK, YPEAK and AZON. notice is called before each of the two transforms. Returns false,
// leaving AZON as it was, when the mesh cannot be transformed.
bool ComputeZComponent(MESH& mesh, BEAMST& beamst, BSTATS& bstats, const ComplexArray& ax,
                       const ComplexArray& ay, ComplexArray& az, ComplexArray& wrky,
                       const TransformNotice& notice = {});

// The engine's routine: the coarse-mesh warning when the beam carries a curvature (the user may
// abandon the computation in Interactive and Step mode; AZON then stays as it was), then the
// kernel with its progress note. When the kernel fails (a transform refused the mesh or found no
// memory) a note says so in the dialogue window and SESSION.DAT and AZON is left clear.
void ComputeLongitudinalComponent(EngineContext& context);

}  // namespace lumavert
