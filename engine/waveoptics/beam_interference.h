// Adding a stored beam to the present one, weighted by a complex factor Alpha, for the
// interferometric combination of two beams.
//
// Conventions. Lengths are in wavelengths of the medium, both beams on the real mesh. The stored
// beam has as many pixels as the present one; its own spacings are LMAX'/NMAX and LMAY'/NMAY.
// When its lengths differ from the present ones it is resampled bilinearly at the present pixel
// positions, without wrapping around its edges. Both curvature phase factors are folded into the
// samples before the sum, so the sum is made on the full fields and CR is 0 afterwards.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {

// Mesh lengths that agree to this fraction count as the same mesh. Lengths that went through a
// pair of reciprocal transforms differ in their last bits; resampling them would drop the last
// row and column of the stored beam for no reason.
inline constexpr float kSameMeshTolerance = 1e-5f;

// Environments that agree to this fraction are the same.
inline constexpr float kSameEnvironmentTolerance = 1e-5f;

bool SameMeshLength(float present, float stored);

// a += alpha * s, with s on the mesh `stored` (same NMAX, NMAY as `present`), resampled when its
// lengths differ.
void AddStoredComponent(const MESH& present, const MESH& stored, Complex alpha,
                        const ComplexArray& s, ComplexArray& a);

// Steps after a stored beam has been read and checked (same pixel counts, same environment):
// folds the present curvature into AX, AY; places the stored X and Y samples into AZ and WRKY and
// folds the stored curvature into them on the stored mesh; adds alpha times them to AX, AY; sets
// AXON, AYON for each stored component. notice shows the catalogue note of a folding step.
void CombineWithStoredBeam(EngineContext& context, const StoredBeam& stored, Complex alpha);

// The INTF option: asks for the file XXXX.DST and Alpha = A exp(i PHI), reads the stored beam
// whole and checks it (pixel counts, environment) before anything changes, then combines.
// Returns 1 when combined, 2 when cancelled or refused in Interactive mode; a refusal ends a
// command-file run.
int InterfereWithStoredBeam(EngineContext& context);

}  // namespace lumavert
