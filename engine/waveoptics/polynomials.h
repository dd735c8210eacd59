// Laguerre and Hermite polynomials of the Laguerre-Gaussian and Hermite-Gaussian beams and of the
// guided modes. Pure numbers, no units.
//
// The beams and modes use the normalized functions below: they are formed in double precision
// by three-term recurrences whose terms stay of the size of the result, with the Gaussian factor
// carried as a separate power of e, so that no order overflows or loses its accuracy the way the
// nested polynomial forms do once the terms of high orders cancel.
#pragma once

#include <vector>

namespace lumavert {

// L_n^alpha(t) / C(n + alpha, n), so that the value at t = 0 is 1; 1 for n <= 0. alpha is a
// non-negative index; a negative one is taken by its magnitude, as the Laguerre-Gaussian beam
// does with its azimuthal order, so that no term divides by zero.
float ReducedLaguerre(int n, int alpha, float t);

// H_n(sqrt(2) w) scaled to the value 1 at w = 0 for even n and to the slope 1 at w = 0 for odd n;
// 1 for n <= 0.
float ReducedHermite(int n, float w);

// The Laguerre-Gauss function of unit norm on t >= 0:
//   sqrt(n!/(n+l)!) t^(l/2) L_n^l(t) exp(-t/2),  with  integral_0^inf of its square dt = 1.
// l is taken by its magnitude; 0 for t < 0 and for n < 0. The coefficients of its recurrence are
// worked out once, for evaluation at every pixel of a mesh.
class LaguerreGaussRecurrence {
 public:
  LaguerreGaussRecurrence(int n, int l);
  double operator()(double t) const;

 private:
  int n_ = 0, l_ = 0;
  double logNorm_ = 0;         // log(1/sqrt(l!))
  std::vector<double> terms_;  // per step k: 2k - 1 + l, sqrt((k-1)(k-1+l)), 1/sqrt(k(k+l))
};

// The Hermite-Gauss function h(n; w) exp(-w^2) with h(n; w) = H_n(sqrt(2) w)/sqrt(2^n n!), so that
// the integral of its square over the line is sqrt(pi/2). 0 for n < 0.
class HermiteGaussRecurrence {
 public:
  explicit HermiteGaussRecurrence(int n);
  double operator()(double w) const;

 private:
  int n_ = 0;
  std::vector<double> terms_;  // per step k: 2/sqrt(k), sqrt((k-1)/k)
};

// c_n = h(n; 0) for even n and the slope of h(n; w) at 0 for odd n, that is h(n; w) =
// c_n ReducedHermite(n, w). Built as a running product of factors near 1 in magnitude.
double HermiteFactor(int n);

// log of l!/(sqrt((n+l)!/n!) 2^(l/2)): the constant that turns the Laguerre-Gauss function of
// t = 2 rho^2 into rho^l L_n^l(2 rho^2)/C(n+l, n) exp(-rho^2). l is taken by its magnitude.
double LogLaguerreProfileFactor(int n, int l);

}  // namespace lumavert
