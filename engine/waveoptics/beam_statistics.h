// Powers, centroid and diameter of the beam, recomputed after every option that changed it.
//
// Lengths are in wavelengths of the medium and the arrays are taken on the real mesh: the
// centroid and diameter use the pixel positions MESH::X(j), MESH::Y(k). Powers are
// NVIRON*DX*DY*sum|A|^2 over the NMAX x NMAY corner; every sum runs in double precision.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

// Resets the per-step state (PROPSTEP flags, ZDIR, QWX, QWY; ABTYPE "None"; AZON, RAYSON; the
// five statistics), then, when AXON or AYON is set, computes XPOWER, YPOWER, CENX, CENY and DIAM
// and clears a component whose power is at most 1e-10 (its flag and all of its array). Returns
// true when a beam was present on entry, that is when the status block is to be logged.
bool ComputeBeamStatistics(MESH const& mesh, BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep,
                           ABERR& aberr, ComplexArray& ax, ComplexArray& ay);

// The same on the engine's records and its AX, AY. The caller logs BeamStatusBlock when this
// returns true (the main menu does, through its session log).
bool ComputeBeamStatistics(EngineContext& context);

// The seven SESSION.DAT records of the status block that follows a recomputation.
std::vector<std::string> BeamStatusBlock(const MESH& mesh, const BEAMST& beamst,
                                         const BSTATS& bstats);

}  // namespace lumavert
