#pragma once

// Where the incident spectrum holds light, so that an order fetching its plane wave elsewhere
// is skipped before its sample is taken: a sample falls between four pixels, and when all four
// are too dark the sample cannot pass the 1e-9 test. A pixel is lit when its power, with the
// entry factor, could reach the threshold at a sample next to it: the longitudinal part adds up
// to 1/Z^2, and a margin of 4 covers the interpolation and the change of Z across a pixel (a
// margin that holds unless Z changes by a factor 2 within a pixel, i.e. at grazing incidence).

#include "engine/core/engine_state.h"
#include "engine/elements/euler_frame.h"

namespace lumavert {

// Two views of the lit pixels, each widened by the reach of one pixel: the box of their (X, Y),
// and the band of their direction cosines (alpha, beta) in the grating frame, from which each
// emergent pixel finds the few orders that can fetch light without trying the others.
struct LitRegion {
  float x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // empty
  float a0 = 0, a1 = -1, b0 = 0, b1 = -1;
  bool banded = false;  // the band is left out near grazing incidence, where Z varies fast
  bool Holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The lit region of the spectrum in context's AX/AY (those switched on), g being the grating
// frame. The pixels of a row are tested and their extents taken in vector lanes.
LitRegion FindLitRegion(const EngineContext& context, float entryFactor,
                        const EulerFrame<float>& g);

}  // namespace lumavert
