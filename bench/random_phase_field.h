// A speckle field for the benchmarks: unit magnitude and a pseudo-random phase at every pixel.
// Its spectrum is as broad as the mesh, so no pass meets the subnormal numbers that the
// underflowing tails of a smooth beam's spectrum hold, which would time the processor's slow
// path instead of the code.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/numbers.h"
#include "engine/core/engine_arrays.h"

namespace lumavert {

inline void FillSpeckle(ComplexArray& a, unsigned seed) {
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < a.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const float phase = kTwoPiF * static_cast<float>(state >> 8) / 16777216.0f;
    a.data()[i] = Complex(std::cos(phase), std::sin(phase));
  }
}

}  // namespace lumavert
