/*
 * Builds the three axes of a frame from Euler angles: each public overload reduces its angles to
 * radians at its own precision and hands them to one shared template.
 */
#include "engine/elements/euler_frame.h"

#include <cmath>

#include "common/numbers.h"

namespace lumavert {
namespace {

template <typename Real>
EulerFrame<Real> FrameFromRadians(Real theta, Real phi, Real psi) {
  // With Theta = 0 and Psi = 0, a equals Phi and the axes reduce to X, Y and Z whatever Phi is.
  const Real a = phi - psi;
  const Real ca = std::cos(a), sa = std::sin(a);
  const Real cp = std::cos(phi), sp = std::sin(phi);
  const Real ct = std::cos(theta), st = std::sin(theta);
  EulerFrame<Real> frame;
  frame.x = {ca * cp * ct + sa * sp, ca * sp * ct - sa * cp, -ca * st};
  frame.y = {sa * cp * ct - ca * sp, sa * sp * ct + ca * cp, -sa * st};
  frame.z = {st * cp, st * sp, ct};
  return frame;
}

}  // namespace

EulerFrame<float> ComputeEulerFrame(float theta, float phi, float psi) {
  return FrameFromRadians(AngleRadiansF(theta), AngleRadiansF(phi), AngleRadiansF(psi));
}

EulerFrame<double> ComputeEulerFrame(double theta, double phi, double psi) {
  return FrameFromRadians(WithinOneTurn(theta) * kRadiansPerDegreeTwelveFigures,
                          WithinOneTurn(phi) * kRadiansPerDegreeTwelveFigures,
                          WithinOneTurn(psi) * kRadiansPerDegreeTwelveFigures);
}

}  // namespace lumavert
