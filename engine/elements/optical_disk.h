// DISK: the beam reflected from the recording surface of an optical disk and, when a distance is
// given, carried on to an observation plane.
//
// Inside a circular aperture about the focused spot the option builds a complex reflection
// factor per pixel in AZ (and, on magneto-optic media, a domain sign in WRKY), multiplies the
// beam by it, offers the surface relief for inspection, and propagates in a frame centred on the
// spot. Outside the aperture the beam is cleared. Lengths are in wavelengths of the environment;
// conventions of the surface in disk_surface.h.
//
// Media: RO (read-only: a uniform reflection coefficient and phase marks), WR (writable: grooves
// with land and groove reflectivities or a uniform coefficient, and marks of their own
// reflectivity), MO (magneto-optic: |Rp|, the magneto-optic term Rs that turns the polarization,
// phase grooves and marks, and domains that turn the sign of Rs), DP (dye-polymer: a thin-film
// stack whose layers grooves and marks thicken and thin, disk_multilayer.h).
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// 1 done (the statistics are recomputed), 2 cancelled at the coarse-mesh warning.
int ApplyOpticalDiskSurface(EngineContext& context);

}  // namespace lumavert
