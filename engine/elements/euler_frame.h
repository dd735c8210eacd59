// Frames given by three Euler angles (Theta, Phi, Psi) in degrees: the grating and emergent
// frames of the grating and the mirror, the stack and emergent frames of the multilayer option,
// and the rotation of a layer's dielectric tensor all use this one rule.
//
// The axes are unit vectors in the incident XYZ system. Z' lies at polar angle Theta and azimuth
// Phi; with Psi = 0 the frame is the one solid rotation that brings Z onto Z' at constant
// azimuth, and a nonzero Psi first turns the XY plane about Z through Psi. With a = Phi - Psi:
//   X' = (cos a cos Phi cos Theta + sin a sin Phi, cos a sin Phi cos Theta - sin a cos Phi,
//         -cos a sin Theta)
//   Y' = (sin a cos Phi cos Theta - cos a sin Phi, sin a sin Phi cos Theta + cos a cos Phi,
//         -sin a sin Theta)
//   Z' = (sin Theta cos Phi, sin Theta sin Phi, cos Theta)
//
// The single-precision frame (grating, mirror, multilayer frames) turns degrees into radians
// with kRadiansPerDegreeF; the double-precision frame (tensor rotation) with
// kRadiansPerDegreeTwelveFigures. Both take the angles' whole turns out first (WithinOneTurn), so
// a frame written as many turns is the frame of what is left.
#pragma once

#include <array>

namespace lumavert {

template <typename Real>
struct EulerFrame {
  std::array<Real, 3> x{};  // X'
  std::array<Real, 3> y{};  // Y'
  std::array<Real, 3> z{};  // Z'
};

// The axes X', Y', Z' of the frame (Theta, Phi, Psi), angles in degrees.
EulerFrame<float> ComputeEulerFrame(float theta, float phi, float psi);
EulerFrame<double> ComputeEulerFrame(double theta, double phi, double psi);

}  // namespace lumavert
