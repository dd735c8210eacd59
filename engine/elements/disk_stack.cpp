/*
 * Turns a layer stack into one complex reflection coefficient: InterfaceFactors prepares the
 * interface and phase terms, and StackReflection folds them together from the bottom layer upward.
 */
#include "engine/elements/disk_stack.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/numbers.h"

namespace lumavert {

namespace {}

std::complex<double> LayerRoundTrip(std::complex<double> n, double t) {
  return std::exp(std::complex<double>(0.0, 4.0 * kPi) * n * t);
}

StackFactors InterfaceFactors(const DiskStack& stack) {
  StackFactors f;
  for (int i = 1; i <= stack.nl; ++i) {
    f.fr[i] = (stack.n[i - 1] - stack.n[i]) / (stack.n[i - 1] + stack.n[i]);
    // Interface i is paired with the layer above it, so the bottom layer's thickness is not read.
    f.fe[i] = LayerRoundTrip(stack.n[i - 1], stack.t[i - 1]);
  }
  return f;
}

std::complex<double> StackReflection(const StackFactors& factors, int nl) {
  std::complex<double> g = factors.fe[nl] * factors.fr[nl];
  for (int i = nl - 1; i >= 1; --i) {
    g = factors.fe[i] * (factors.fr[i] + g) / (1.0 + factors.fr[i] * g);
  }
  return g;
}

double FrontFacetFactor(float nviron, float ninc) {
  if (nviron == ninc) return 1.0;
  const double sum = double{nviron} + ninc;
  return 4.0 * nviron * ninc / (sum * sum);
}

std::array<int, 2> NormalizedLayers(int l1, int l2, int nl) {
  // With NL = 4, (6, 2) becomes (4, 2) and then (2, 4), while (3, 3) becomes (3, 4).
  l1 = std::min(l1, nl);
  if (l2 > nl || l2 == l1) l2 = nl;
  if (l1 > l2) std::swap(l1, l2);
  return {l1, l2};
}

}  // namespace lumavert
