// Geometry of the system table. Lengths in the user's unit unless a name says otherwise; angles
// in degrees, every one taken within one turn (WithinOneTurn) and converted to radians by
// DegreesToRadiansF (pi as kPiF).
#include "engine/rayoptics/system_table.h"

#include <cmath>

#include "common/numbers.h"
#include "common/system_rules.h"

namespace lumavert {

Vector3 DirectionOf(float theta, float phi) { return system_rules::DirectionOf(theta, phi); }

std::array<float, 9> EmergentRotation(float theta, float phi) {
  const float t = DegreesToRadiansF(WithinOneTurn(theta));
  const float p = DegreesToRadiansF(WithinOneTurn(phi));
  const float sT = std::sin(t), cT = std::cos(t), sP = std::sin(p), cP = std::cos(p);
  return {sP * sP + cP * cP * cT,
          cP * sP * (cT - 1),
          -cP * sT,
          sP * cP * (cT - 1),
          cP * cP + sP * sP * cT,
          -sP * sT,
          cP * sT,
          sP * sT,
          cT};
}

double EdgeSag(const SurfaceProfile& profile, double ra) {
  const double s = profile.sign;
  const double r = profile.radius;
  const double ra2 = ra * ra;
  const auto conicSag = [&] {
    return s * ra2 / (r + std::sqrt(r * r - (1 + profile.conic) * ra2));
  };
  switch (profile.shape) {
    case kFlat:
      return 0;
    case kSpherical:
      return s * (r - std::sqrt(r * r - ra2));
    case kConical:
    case kCylindrical:
      return conicSag();
    case kAspherical: {
      const auto& a = profile.aspheric;
      return conicSag() + s * ra2 * ra2 * (a[0] + ra2 * (a[1] + ra2 * (a[2] + ra2 * a[3])));
    }
    case kAxicon:
      return s * ra / profile.conic;
  }
  return 0;
}

void ClearSystemRow(Array2D<double>& table, int row) {
  for (int column = 1; column <= table.cols(); ++column) table(row, column) = 0;
}

void SetColumns(Array2D<double>& table, int row, int first, const Vector3& values) {
  for (int k = 0; k < 3; ++k) table(row, first + k) = values[static_cast<std::size_t>(k)];
}

}  // namespace lumavert
