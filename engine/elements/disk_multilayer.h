// The dye-polymer surface of the DISK option: a thin-film stack whose layer thicknesses the
// pregrooves and the marks change pixel by pixel (numerics in disk_stack.h).
#pragma once

#include "engine/core/engine_state.h"
#include "engine/elements/disk_surface.h"

namespace lumavert {

// Asks for the stack, its grooves and its marks, and sets AZ inside the aperture to the stack's
// reflection coefficient times the front-facet factor; the relief ZG + ZM goes to TEMP.
void DefineDiskMultilayer(EngineContext& context, const DiskSurface& surface);

}  // namespace lumavert
