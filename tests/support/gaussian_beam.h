// Closed-form Gaussian beams on the engine's mesh, for checking the propagation against the
// textbook: amplitude exp(-r^2/w^2) (w the 1/e amplitude radius, so DIAM = 2w), Rayleigh range
// zR = pi w0^2 and radius w(z) = w0 sqrt(1 + (z/zR)^2), lengths in wavelengths.
#pragma once

#include <cmath>

#include "common/numbers.h"
#include "engine/core/engine_state.h"

namespace lumavert::testing {

inline double RayleighRange(double w0) { return kPi * w0 * w0; }
inline double GaussianRadius(double w0, double z) {
  const double t = z / RayleighRange(w0);
  return w0 * std::sqrt(1.0 + t * t);
}

// Fills the NMAX x NMAY corner of `a` with a waist of radius w0 centred at (x0, y0), travelling
// with direction cosines (u, 0) through the linear phase exp(2 pi i u x).
inline void FillGaussianWaist(const MESH& mesh, ComplexArray& a, double w0, double x0 = 0,
                              double y0 = 0, double u = 0) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j) - x0;
      const double y = mesh.Y(k) - y0;
      const double amplitude = std::exp(-(x * x + y * y) / (w0 * w0));
      const double phase = 2 * kPi * u * mesh.X(j);
      a(j, k) = Complex(static_cast<float>(amplitude * std::cos(phase)),
                        static_cast<float>(amplitude * std::sin(phase)));
    }
  }
}

// A test option for session loops: a Gaussian waist of the given radius along X on n x n points
// over the given length. Result 1.
template <int n, int length, int radius>
int FillGaussianOn(EngineContext& context) {
  context.mesh.Set(n, n, length, length);
  FillGaussianWaist(context.mesh, context.arrays.AX, radius);
  context.beamst.AXON = true;
  return 1;
}

// The usual one: radius 4 on 64 points over 32 wavelengths.
inline int FillGaussianOption(EngineContext& context) { return FillGaussianOn<64, 32, 4>(context); }

// A test option for session loops: a Gaussian of radius 8 along X on n points of spacing 0.75
// carrying a curvature a wavelength away, which that mesh cannot sample. Result 1.
template <int n>
int FillUndersampledCurvedOption(EngineContext& context) {
  context.mesh.Set(n, n, 0.75 * n, 0.75 * n);
  FillGaussianWaist(context.mesh, context.arrays.AX, 8);
  context.beamst.AXON = true;
  context.beamst.CR = 1;
  return 1;
}

}  // namespace lumavert::testing
