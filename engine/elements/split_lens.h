// The split lens (SPLN): a positive lens cut along a diameter at the angle THETA to X, whose two
// halves have been moved apart, each to its own centre. A nearly collimated beam gives two spots
// in the common focal plane.
//
// Conventions. Lengths are in wavelengths of the medium; THETA in degrees. Each half is the
// focusing lens's stationary-phase method without aberrations, restricted to the pupil points on
// its side of the cut (the upper half: eta cos a - xi sin a > 0 about its centre, a = THETA; the
// lower half the same with a + pi); a point on the line goes half into each. Each half is
// carried to ZPROP from the same incident beam and moved by its offset from the halves'
// midpoint; the two emergent fields are added, and their sum is moved onto the midpoint.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

struct SplitLens {
  float theta = 0;           // splitting line to X, -90..90 degrees
  float na = 0, fl = 0;      // 0 < NA < 1, FL > 0
  float lcx1 = 0, lcy1 = 0;  // centre of the upper half
  float lcx2 = 0, lcy2 = 0;  // centre of the lower half
  // The lines of COMMAND.DAT that held the two centres, for a refusal after the lens has computed.
  std::optional<std::string> upperLine, lowerLine;
};

// The computation once PROPSTEP ZPROP and QUASIV are set: guide values, both halves and their
// sum. Sets FL and the lens flags of PROPSTEP; the stored curvature is folded in and cleared.
void FocusSplitLens(EngineContext& context, const SplitLens& lens);

// The LENS type SPLN: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplySplitLens(EngineContext& context);

}  // namespace lumavert
