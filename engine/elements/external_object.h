// The main-menu option XOBJ: planar phase/amplitude objects, complex transmission functions
// F(X, Y) kept in object files XXXX.DAT (see object_file.h). IMPORT places an object in the
// beam's path; CREATE exposes a photographic plate to the beam and saves the developed
// transparency as an object file (transparency.h).
//
// Lengths are in wavelengths of the environment (index NVIRON) on the real mesh; object files
// keep free-space wavelengths, so their lengths are multiplied by NVIRON on reading and divided
// by it on writing, and an object keeps its physical size whatever the environment.
#pragma once

#include <optional>

#include "engine/core/engine_state.h"

namespace lumavert {

// Where an object lies on the mesh: its centre, the radius of the circular aperture about it,
// its size in wavelengths of the environment and its samples, and whether copies of it repeat
// periodically to fill the aperture.
struct ObjectPlacement {
  float OCX = 0, OCY = 0, RA = 0;
  int NX = 0, NY = 0;
  float LX = 0, LY = 0;
  bool periodic = false;
};

// The factor the object puts on the field at (x, y): 0 outside the aperture (a point at distance
// RA is inside), nothing where the field passes unchanged (beyond the object without periodic
// copies), else F interpolated bilinearly from object(1..NX, 1..NY), the interpolation wrapping
// from the last sample back to the first as the object repeats.
std::optional<Complex> ObjectFactor(const ObjectPlacement& placement, const ComplexArray& object,
                                    float x, float y);

// Multiplies the present components of the NMAX x NMAY corner by the object's factors.
void PlaceObject(const ObjectPlacement& placement, const ComplexArray& object, const MESH& mesh,
                 const BEAMST& beamst, ComplexArray& ax, ComplexArray& ay);

// The hints for a propagation after an object of spatial frequencies up to frqmax placed in an
// aperture of radius ra on a beam of curvature cr: DGUIDE = 0.5/(frqmax + s) and
// SMAX = min(0.99, frqmax + s), s = |cr| ra / sqrt(1 + cr^2 ra^2).
void SetObjectPropagationHints(PROPSTEP& step, double cr, float ra, float frqmax);

// The option. 1 after an object has been placed (the beam changed); 2 after a transparency has
// been created (the beam is unchanged) or after a cancel.
int HandleExternalObject(EngineContext& context);

}  // namespace lumavert
