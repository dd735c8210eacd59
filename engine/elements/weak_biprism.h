// BIPR: two mild prisms side by side in the XY plane, directly on the beam. Each prism has a
// rectangular aperture and multiplies the field inside it by a linear phase ramp, so that a plane
// wave arriving along +Z leaves it in the direction (THETA, PHI) chosen for that prism; light
// outside both rectangles is blocked. The two rectangles must not overlap.
//
// Lengths are in wavelengths of the medium, on the real mesh; angles in degrees. A prism's long
// side L lies at PSI from X and its width W across it; the ramp is zero at the prism's centre.
#pragma once

#include <array>

#include "engine/core/engine_state.h"

namespace lumavert {

struct Prism {
  float PCX = 0, PCY = 0;
  float L = 0, W = 0;  // after input the larger of the two is the length
  float PSI = 0;
  float THETA = 0, PHI = 0;

  // Direction cosines of the emergent direction.
  float Kx() const;
  float Ky() const;
};

// The area the two prisms share, worked out in the frame of the first with a tolerance of 0.001
// of the smaller width on every inside test: prisms that only share a side, or part of one, give
// 0; a first prism wholly inside the second gives its own area.
float PrismOverlapArea(const Prism& first, const Prism& second);

// A prism whose ramp turns by more than a quarter of a cycle from one pixel to the next, toward
// either side.
bool PrismIsNotWeak(const Prism& prism, const MESH& mesh);

// Multiplies the present components of the NMAX x NMAY corner by the ramp of the prism each pixel
// lies in (the first when both hold it; a pixel on an edge is inside) and clears them outside
// both; one pass over the kernel pool.
void ApplyPrismApertures(const std::array<Prism, 2>& prisms, const MESH& mesh, const BEAMST& beamst,
                         ComplexArray& ax, ComplexArray& ay);

// The option: asks for both prisms, refuses overlapping ones, applies them and leaves the aperture
// radius and sampling values of PROPSTEP for a later propagation. Always 1.
int ApplyWeakBiprism(EngineContext& context);

}  // namespace lumavert
