// The positive focusing lens (PFOC): a nearly collimated beam in the lens plane becomes the
// field in a plane near focus, on a new mesh.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles. The lens maps a pupil
// point at offset (xi, eta) from its centre (LCX, LCY) to the plane wave of direction cosines
// (u, v) = -(xi, eta)/FL (the sine condition); the aperture is the disc of radius FL NA. After
// the focusing step the arrays hold a plane-wave spectrum (APRX: on a mesh of direction cosines;
// EXCT: on a mesh scaled by FL/P that the transforms and the chirp turn into one), which the
// propagation kernels carry ZPROP behind the lens and transform back to space with direction -1.
// Samples the mapping reads off the mesh count as zero.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

struct FocusingLens {
  float lcx = 0, lcy = 0;  // lens centre
  float na = 0;            // numerical aperture, 0 < NA < 1
  float fl = 0;            // focal length, > 0
  // The line of COMMAND.DAT that held the centre, for a refusal after the lens has computed.
  std::optional<std::string> centreLine;
};

enum class FocusingMethod { kApproximate, kExact };  // APRX, EXCT

// x in [cos(asin NA), 1] where tan(asin NA) x - NA meets (1 - x^(2/3))^(3/2): P = x and Q the
// mean of the two sides there. Halving stops at agreement within 1e-6 or after a bounded number
// of steps; NA outside (0, 1) gives P = 1, Q = 0.
struct FocusingParameter {
  float p = 1;
  float q = 0;
};
FocusingParameter BisectFocusingParameter(float na);

// APRX: AX, AY (where present) become FL times the pupil field seen through the lens, in the
// order of the emergent directions; CR, XC, YC are folded in and cleared. AZ, WRKY are overwritten.
// With a cut angle a, only the pupil points (xi, eta) from the centre with
// eta cos a - xi sin a > 0 pass, and those on the line at half their amplitude: half a lens cut
// along the line at angle a, which with the other half (a + pi) about the same centre makes the
// whole lens.
void FocusByStationaryPhase(EngineContext& context, const FocusingLens& lens,
                            std::optional<double> cut = std::nullopt);

// EXCT: AX, AY become the field of the multiple-transform technique on the current mesh; CR,
// XC, YC are folded in and cleared. AZ, WRKY are overwritten.
void FocusByMultipleFft(EngineContext& context, const FocusingLens& lens, float p);

// The computation once PROPSTEP FL, ZPROP and QUASIV are set: the guide block, the focusing step
// of the method, the transforms to the plane ZPROP behind the lens and the shift that puts the
// lens axis at (LCX, LCY). Sets the PROPSTEP guide values and lens flags. A mesh that the
// transforms refuse ends the run.
void FocusBeam(EngineContext& context, const FocusingLens& lens, FocusingMethod method);

// The LENS type PFOC: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplyFocusingLens(EngineContext& context);

}  // namespace lumavert
