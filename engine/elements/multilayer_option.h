// MLYR: the beam falls on a multilayer stack and leaves reflected or transmitted, through the
// top surface of the medium of incidence or the bottom of the substrate, into the emergent
// environment NEMERG, which becomes the environment of the beam.
//
// The stack frame X'Y'Z' (Z' the stack normal, pointing into the stack) and the emergent frame
// X''Y''Z'' are Euler frames in the incident XYZ frame. The option works on the plane-wave
// spectrum: every plane wave of the emergent beam is traced back to the incident plane wave that
// feeds it, through the entrance surface, the stack response and the exit surface.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// 1 done, 2 cancelled.
int ApplyMultilayer(EngineContext& context);

}  // namespace lumavert
