// Reference twin of the toric ring lens's extended method (XPHOB): the residual phase object put
// on the mesh in a pass of its own. The engine makes the same samples column by column inside
// the first transform of the focusing chain (FocusRingLensExtended) and never calls this; the
// tests compare the two. A fault found here is mended in the engine's path first. Defined in
// toric_ring_lens.cpp, beside the residual factor they share.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/elements/toric_ring_lens.h"

namespace lumavert::reference {

// XPHOB: the beam moved onto the lens's axis (MoveOntoLensAxis), then AX, AY become the residual
// phase object sampled about the lens centre (the stored curvature folded in and cleared). AZ,
// WRKY are overwritten.
void ApplyRingLensExtended(EngineContext& context, const ToricRingLens& lens, double p);

}  // namespace lumavert::reference
