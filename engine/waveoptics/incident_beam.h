// The incident-beam option BEAM: the dialogue that asks for a source, its environment, centre,
// parameters, aberrations, polarization and mesh, and puts the normalized distribution into AX
// and AY (AZ serves as work storage and is left holding the distribution before normalization).
//
// Lengths are in wavelengths of the environment, on the real mesh; angles are entered in
// degrees. The distribution is cut to a circle of radius RA about the beam centre and scaled to
// unit integrated intensity, NVIRON*DX*DY*sum(|AX|^2 + |AY|^2) = 1.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/source_profiles.h"

namespace lumavert {

// The BEAM option; returns 1. Values from COMMAND.DAT that leave the beam undefined (a radius
// or aperture that is not positive, divergence angles outside (0, 180), an aperture that holds
// no mesh point) end the run naming the value.
int DefineIncidentBeam(EngineContext& context);

// Asks for the state of polarization (Rho, Eta in degrees), logs it and sets AXON and AYON for
// the components that carry light (it never clears them).
PolarizationState SetPolarizationState(EngineContext& context);

}  // namespace lumavert
