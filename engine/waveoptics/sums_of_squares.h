// The sums of squares the transforms measure their power gain with, for many lines at once.
#pragma once

#include <cstddef>

#include "engine/core/engine_state.h"

namespace lumavert {

// sum |s|^2 over the samples in order, each |s|^2 = re^2 + im^2 and the sum in double precision.
double SumOfSquares(const Complex* samples, std::size_t count);

// sums[b] = SumOfSquares(lines[b], count) for b < n, to the bit: each line is still summed in its
// own order, but several lines side by side (in vector registers where the processor has them),
// so that the additions of different lines overlap instead of each waiting for the one before.
void SumsOfSquares(const Complex* const* lines, int n, std::size_t count, double* sums);

// sum |s|^2 over the samples in double precision, in eight running sums side by side (the real
// and imaginary parts of four neighbouring samples) added at the end: not the bits of
// SumOfSquares, but several times faster on one line, and the same bits for the same samples
// on every processor.
double SumOfSquaresInLanes(const Complex* samples, std::size_t count);

}  // namespace lumavert
