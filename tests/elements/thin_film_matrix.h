// Flat thin-film stacks for the dye-polymer disk tests, and their reflection by the
// characteristic-matrix product, computed independently of the engine's recursion.
#pragma once

#include <complex>
#include <vector>

#include "common/numbers.h"
#include "engine/elements/disk_stack.h"

namespace lumavert::testing {

using cd = std::complex<double>;

struct Layer {
  cd n;
  double t;
};

// The stack from the incidence index, the finite layers and the bottom index.
inline DiskStack StackOf(double ninc, const std::vector<Layer>& layers, cd bottom) {
  DiskStack s;
  s.n[0] = ninc;
  int l = 1;
  for (const Layer& layer : layers) {
    s.n[l] = layer.n;
    s.t[l] = layer.t;
    ++l;
  }
  s.n[l] = bottom;
  s.nl = l;
  return s;
}

// Reflection at normal incidence by the characteristic matrices of the films (exp(-i w t) time
// convention, so N = n + i k), a computation independent of the recursion.
inline cd MatrixReflection(double ninc, const std::vector<Layer>& layers, cd bottom) {
  cd m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  for (const Layer& layer : layers) {
    const cd delta = 2.0 * kPi * layer.n * layer.t;
    const cd i(0, 1);
    const cd a11 = std::cos(delta), a12 = -i * std::sin(delta) / layer.n;
    const cd a21 = -i * layer.n * std::sin(delta), a22 = std::cos(delta);
    const cd n11 = m11 * a11 + m12 * a21, n12 = m11 * a12 + m12 * a22;
    const cd n21 = m21 * a11 + m22 * a21, n22 = m21 * a12 + m22 * a22;
    m11 = n11;
    m12 = n12;
    m21 = n21;
    m22 = n22;
  }
  const cd b = m11 + m12 * bottom;
  const cd c = m21 + m22 * bottom;
  return (ninc * b - c) / (ninc * b + c);
}

}  // namespace lumavert::testing
