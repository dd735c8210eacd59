// GEOP, the main-menu option "Geometric-optical system": the menu of actions on the resident
// system. NSYS defines a new system, INSP inspects it by selective ray tracing, TRAY traces all
// incident rays through it and rebuilds the emergent beam, QUIT returns to the main menu. A
// command file may hold only NSYS and TRAY, one action per GEOP block.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Result: 1 when the beam is unchanged; 0 when TRAY replaced it by the emergent beam.
int RunGeometricOpticsMenu(EngineContext& context);

}  // namespace lumavert
