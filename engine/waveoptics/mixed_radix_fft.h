// One-dimensional mixed-radix fast Fourier transform of any length, in single precision.
//
// Sign: X(k) = sum_n x(n) exp(+2 pi i n k / N), n and k from 0 to N-1, unscaled. Element n is
// data[n]; there is no mesh here, only samples. It is the independent reference that the FFTW
// path of the beam transform is checked against.
#pragma once

#include <span>
#include <vector>

#include "engine/core/engine_arrays.h"

namespace lumavert {

// Transforms data[0..n-1] in place, result in natural order. Any n >= 1; n < 1 returns at once.
// work holds the intermediate samples and needs 2*n floats (the engine passes WORK of
// 6*NDIM+150); when it is shorter the routine takes its own storage. iwork is not needed.
void ComputeFft1D(Complex* data, int n, std::span<int> iwork, std::span<float> work);

// The radices of the stages for length n, in the order they run: the square factors, the
// square-free rest, the square factors again in reverse, with adjacent pairs of 2 (paired from
// the end of the list) merged into one radix-4 stage. For 72: 2 3 2 3 2; for 8: 2 4; for 1: none.
std::vector<int> FftStageRadices(int n);

}  // namespace lumavert
