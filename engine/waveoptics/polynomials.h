// Reduced Laguerre and Hermite polynomials of the Laguerre-Gaussian and Hermite-Gaussian beams and
// of the guided modes. Pure numbers, no units; single precision throughout, in the nested
// (Horner-like) forms that keep the terms of high orders from overflowing.
#pragma once

namespace lumavert {

// L_n^alpha(t) / C(n + alpha, n), so that the value at t = 0 is 1; 1 for n <= 0. alpha is a
// non-negative index; a negative one is taken by its magnitude, as the Laguerre-Gaussian beam
// does with its azimuthal order, so that no term divides by zero.
float ReducedLaguerre(int n, int alpha, float t);

// H_n(sqrt(2) w) scaled to the value 1 at w = 0 for even n and to the slope 1 at w = 0 for odd n;
// 1 for n <= 0.
float ReducedHermite(int n, float w);

}  // namespace lumavert
