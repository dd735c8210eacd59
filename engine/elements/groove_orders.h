// Diffraction orders of a grating with trapezoidal grooves in the scalar model: the grating
// multiplies the field by a periodic function f(y) whose Fourier coefficients are the orders,
// evaluated in closed form.
//
// y runs across the grooves in units of the period. The corners ya <= yb <= yc <= yd (ya < yd,
// yd - ya <= 1) bound the first sidewall [ya, yb], the groove bottom [yb, yc] and the second
// sidewall [yc, yd]; the rest of the period is land. With the normalised depth h(y) (0 on the
// land, 1 on the bottom, linear on the sidewalls) and the real amplitudes AL (land) and AG
// (bottom):
//   f(y) = (AL + (AG - AL) h(y)) exp(-i 2 pi phi h(y)),
//   ORD(m) = integral over one period of f(y) exp(-i 2 pi m y) dy,
// so f(y) = sum over m of ORD(m) exp(+i 2 pi m y). phi is -2 Zeta for a reflection grating and
// Zeta for a transmission grating. Single precision throughout.
#pragma once

#include <vector>

#include "engine/core/engine_arrays.h"  // Complex

namespace lumavert {

// The orders -N..N. Indexing outside that range is refused by Contains; operator() expects it.
class GrooveOrders {
 public:
  explicit GrooveOrders(int n) : n_(n > 0 ? n : 0), values_(2 * n_ + 1) {}

  int N() const { return n_; }
  bool Contains(int m) const { return m >= -n_ && m <= n_; }
  Complex& operator()(int m) { return values_[m + n_]; }
  const Complex& operator()(int m) const { return values_[m + n_]; }

 private:
  int n_;
  std::vector<Complex> values_;
};

GrooveOrders ComputeGrooveOrders(float ya, float yb, float yc, float yd, float phi, float al,
                                 float ag, int n);

}  // namespace lumavert
