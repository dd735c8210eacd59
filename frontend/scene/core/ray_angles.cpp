#include "frontend/scene/core/ray_angles.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"

namespace lumavert::fe {
namespace {

constexpr double kAxisTolerance = 1e-6;

double Degrees(double radians) { return radians / kRadiansPerDegree; }

}  // namespace

// sin θ and cos θ rather than cos(90° − θ) and sin(90° − θ): the same values, but a ray along an
// axis gets exact zeros, so an axial ray still meets an aperture of radius 0 on the axis.
CVertex AnglesToVector(double theta, double phi, double length) {
  const double polar = theta * kRadiansPerDegree;
  const double azimuth = phi * kRadiansPerDegree;
  return {std::cos(azimuth) * std::sin(polar) * length,
          std::sin(azimuth) * std::sin(polar) * length, std::cos(polar) * length};
}

void VectorToAngles(const CVertex& v, double& theta, double& phi) {
  if (std::fabs(v.x) < kAxisTolerance) {
    phi = v.y < 0.0 ? 270.0 : 90.0;
  } else {
    int halfTurns = 1;  // x < 0
    if (v.x > 0.0) halfTurns = v.y > 0.0 ? 0 : 2;
    phi = std::fmod(Degrees(std::atan(v.y / v.x)) + 180.0 * halfTurns, 360.0);
  }
  const double rho = std::sqrt(v.x * v.x + v.y * v.y);
  if (rho < kAxisTolerance) {
    theta = v.z < 0.0 ? 180.0 : 0.0;
  } else {
    theta = 90.0 - Degrees(std::atan(v.z / rho));
  }
}

double AngleBetween(double theta1, double phi1, double theta2, double phi2) {
  const double t1 = theta1 * kRadiansPerDegree;
  const double t2 = theta2 * kRadiansPerDegree;
  const double cosine = std::cos((phi2 - phi1) * kRadiansPerDegree) * std::sin(t1) * std::sin(t2) +
                        std::cos(t1) * std::cos(t2);
  // NaN stays NaN: clamp only real overshoots from rounding.
  return Degrees(std::acos(std::isnan(cosine) ? cosine : std::clamp(cosine, -1.0, 1.0)));
}

CVertex CrossProduct(const CVertex& a, const CVertex& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

CVertex RotateAboutAxis(const CVertex& a, double degrees, const CVertex& v) {
  const double length = a.Length();
  if (length < kAxisTolerance) return {v.x, v.y, v.z};
  const double ax = a.x / length;
  const double ay = a.y / length;
  const double az = a.z / length;
  const double c = std::cos(degrees * kRadiansPerDegree);
  const double s = std::sin(degrees * kRadiansPerDegree);
  const double t = 1.0 - c;
  return {(c + ax * ax * t) * v.x + (ax * ay * t + az * s) * v.y + (ax * az * t - ay * s) * v.z,
          (ax * ay * t - az * s) * v.x + (c + ay * ay * t) * v.y + (ay * az * t + ax * s) * v.z,
          (ax * az * t + ay * s) * v.x + (ay * az * t - ax * s) * v.y + (c + az * az * t) * v.z};
}

double Dot(const CVertex& a, const CVertex& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace lumavert::fe
