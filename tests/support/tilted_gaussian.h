// The part of a Gaussian beam that a plane tilted about Y holds between two points along its X'
// axis: the closed form against which a tilt of a beam across the mesh's edge is checked.
#pragma once

#include <cmath>
#include <complex>

#include "common/numbers.h"

namespace lumavert::testing {

struct TiltedShare {
  double share, centroid;
};

// The part of the power of a Gaussian beam (1/e amplitude radius w, its waist in the mesh's
// plane, centred at x0; power 1) that a frame tilted by theta (radians) about Y holds between a
// and b along its x' axis, and the centroid of that part. The tilted plane lies at
// z = -x' sin(theta), where the beam has spread to w(z) = w sqrt(1 + (z/zR)^2), zR = pi w^2 (in
// wavelengths); along Y its power does not change as it spreads. A beam polarized across the
// plane of the tilt (s) is taken as it is; for one polarized in it (p) the field's component
// along x' is Ex cos(theta) - Ez sin(theta), with Ez = -(x - x0)/(z + i zR) Ex (the field of a
// paraxial beam has no divergence). For a beam that stays narrow along the plane this is P (s)
// or P cos^2(theta) (p) times 1/cos(theta) times the share of the footprint stretched by
// 1/cos(theta).
inline TiltedShare TiltedGaussianShare(double x0, double w, double theta, char polarization,
                                       double a, double b) {
  constexpr int kSteps = 20000;
  const double c = std::cos(theta), s = std::sin(theta), rayleigh = kPi * w * w;
  const double h = (b - a) / kSteps;
  double power = 0, moment = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double along = a + (i + 0.5) * h, x = along * c, z = -along * s;
    const double sigma = 0.5 * w * std::sqrt(1 + z * z / (rayleigh * rayleigh));
    const double density =
        std::exp(-(x - x0) * (x - x0) / (2 * sigma * sigma)) / (sigma * std::sqrt(kTwoPi));
    const std::complex<double> ez = -(x - x0) / std::complex<double>(z, rayleigh);
    const double part = (polarization == 's' ? 1.0 : std::norm(c - ez * s)) * density * h;
    power += part;
    moment += part * along;
  }
  return {power, moment / power};
}

}  // namespace lumavert::testing
