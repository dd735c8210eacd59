// The intensities of neighbouring samples of four lines side by side, for the passes that sum them
// line by line in vector lanes. The lane kernels of these passes are built where the platform's
// wide lanes are (LUMAVERT_WIDE_LANES); elsewhere the passes run their plain forms, to the same
// bits.
#pragma once

#include <cstddef>

#include "engine/core/engine_state.h"
#include "engine/platform/vector_lanes.h"

namespace lumavert {

#if LUMAVERT_WIDE_LANES
// std::norm of samples j and j + 1 of four lines in double precision, line c in lane c of `first`
// and `second`: each part widened and squared, then re^2 + im^2 added as std::norm adds them.
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
[[gnu::always_inline]] inline void NormsOfFour(const Complex* const* lines, std::size_t j,
                                               DoubleLanes4& first, DoubleLanes4& second) {
  DoubleLanes4 squares[4];
  for (int c = 0; c < 4; ++c) {
    const DoubleLanes4 v = Lanes<DoubleLanes4>::Widen(
        Lanes<FloatLanes4>::Load(reinterpret_cast<const float*>(lines[c] + j)));
    squares[c] = v * v;
  }
  // (norm0[j], norm1[j], norm0[j+1], norm1[j+1]), and the same for lines 2 and 3.
  const DoubleLanes4 low = __builtin_shufflevector(squares[0], squares[1], 0, 4, 2, 6) +
                           __builtin_shufflevector(squares[0], squares[1], 1, 5, 3, 7);
  const DoubleLanes4 high = __builtin_shufflevector(squares[2], squares[3], 0, 4, 2, 6) +
                            __builtin_shufflevector(squares[2], squares[3], 1, 5, 3, 7);
  first = __builtin_shufflevector(low, high, 0, 1, 4, 5);
  second = __builtin_shufflevector(low, high, 2, 3, 6, 7);
}
#endif

}  // namespace lumavert
