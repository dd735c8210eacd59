// The main-menu option PROP: carries the beam over a distance through the homogeneous
// environment, forwards or backwards, after asking whether a curvature kept beside the mesh is to
// be multiplied in and whether the beam is first to be moved to the mesh centre.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// 1 when the beam was propagated (the menu recomputes the statistics), 2 after a zero distance
// (the beam, the mesh and the curvature are unchanged).
int PropagateInEnvironment(EngineContext& context);

}  // namespace lumavert
