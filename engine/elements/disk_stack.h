// The reflection coefficient of a dye-polymer disk's thin-film stack at normal incidence.
//
// Layer 0 is the incidence medium, layers 1..NL follow downward and NL, the bottom layer, is
// infinitely thick. Indices are complex n + i k; thicknesses are in wavelengths of the
// environment. A layer of index N and thickness t gives the round-trip factor exp(i 4 pi N t),
// so an absorbing layer (k > 0) damps the light that crosses it. The interface i between layers
// i - 1 and i reflects (N(i-1) - N(i)) / (N(i-1) + N(i)). The phases use the layers' absolute
// indices with thicknesses in wavelengths of the environment, which is exact when the
// environment is vacuum-like (NVIRON = 1, the usual case); the model keeps that formula.
//
// Scalar model: both polarization components see the same coefficient.
#pragma once

#include <array>
#include <complex>

namespace lumavert {

struct DiskStack {
  static constexpr int kMaxLayers = 10;
  int nl = 1;                                            // the bottom layer, 1..10
  std::array<std::complex<double>, kMaxLayers + 1> n{};  // N(0..NL)
  std::array<double, kMaxLayers + 1> t{};                // T(0..NL-1); T(0) = 0
};

// FR(i) and FE(i) for i = 1..NL (index 0 unused).
struct StackFactors {
  std::array<std::complex<double>, DiskStack::kMaxLayers + 1> fr{}, fe{};
};

// exp(i 4 pi N t), the round-trip factor of a layer.
std::complex<double> LayerRoundTrip(std::complex<double> n, double t);

StackFactors InterfaceFactors(const DiskStack& stack);

// The recursion from the bottom: G = FE(NL) FR(NL), then G = FE(i) (FR(i) + G) / (1 + FR(i) G)
// for i = NL - 1 down to 1.
std::complex<double> StackReflection(const StackFactors& factors, int nl);

// The front-facet factor: 1 in direct incidence (Ninc = NVIRON), else the power transmitted
// through the substrate's front facet both ways, 4 NVIRON Ninc / (NVIRON + Ninc)^2.
double FrontFacetFactor(float nviron, float ninc);

// The two layers a groove or mark changes: L1 no deeper than NL; L2 the bottom layer when it is
// deeper or equal to L1; then in increasing order.
std::array<int, 2> NormalizedLayers(int l1, int l2, int nl);

}  // namespace lumavert
