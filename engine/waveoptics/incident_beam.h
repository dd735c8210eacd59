// The incident-beam option BEAM: the dialogue that asks for a source, its environment, centre,
// parameters, aberrations, polarization and mesh, and puts the normalized distribution into AX
// and AY (AZ serves as work storage and is left holding the distribution before normalization).
//
// Lengths are in wavelengths of the environment, on the real mesh; angles are entered in
// degrees. The distribution is cut to a circle of radius RA about the beam centre and scaled to
// unit integrated intensity, NVIRON*DX*DY*sum(|AX|^2 + |AY|^2) = 1.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/source_profiles.h"

namespace lumavert {

// The BEAM option; returns 1. Values from COMMAND.DAT that leave the beam undefined (a radius
// or aperture that is not positive, divergence angles outside (0, 180), an aperture that holds
// no mesh point) end the run naming the value.
int DefineIncidentBeam(EngineContext& context);

// Asks for the state of polarization (Rho, Eta in degrees), logs it and sets AXON and AYON for
// the components that carry light (it never clears them).
PolarizationState SetPolarizationState(EngineContext& context);

// "a single mesh point (spacing DX=..., DY=...)", "mesh points at a single X (spacing DX=...)" or
// the same at a single Y.
std::string SingleAlong(const MESH& mesh, NarrowAxes narrow);

// Why an aperture about (cx, cy) holding the offsets within(x, y) gives the mesh no width to
// carry, as BEAM refuses its RA: " holds no mesh point" or " holds ... alone, too few to sample a
// beam" (ApertureSpan, NarrowAlong); nothing when it spans two positions along every axis that
// has them. An element's aperture under a pixel would fill what follows with one pixel's light.
std::optional<std::string> ApertureHoldsTooFew(const MESH& mesh, float cx, float cy,
                                               const std::function<bool(float, float)>& within);

}  // namespace lumavert
