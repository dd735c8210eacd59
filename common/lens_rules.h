// The rules of a lens's defining values (LENS blocks): one definition, which the engine applies
// as it reads a lens and the front end applies to the block where it is typed. Values arrive as
// the engine reads them: single precision, lengths in wavelengths.
#pragma once

#include <cmath>

namespace lumavert::lens_rules {

// A perfect focusing lens or a split lens: 0 < NA < 1 and a finite FL above 0.
inline bool FocusingLensDefined(float na, float fl) {
  return na > 0.0f && na < 1.0f && fl > 0.0f && std::isfinite(fl);
}
// A collimator: 0 < |NA| < 1 and a finite FL other than 0.
inline bool CollimatorDefined(float na, float fl) {
  return na != 0.0f && std::fabs(na) < 1.0f && fl != 0.0f && std::isfinite(fl);
}
// A cylindrical lens: a finite aperture radius RA and focal length FL, both above 0.
inline bool CylindricalLensDefined(float ra, float fl) {
  return ra > 0.0f && fl > 0.0f && std::isfinite(ra) && std::isfinite(fl);
}
// An astigmatic lens: 0 < NA < 1 and finite focal lengths FL1, FL2 above 0.
inline bool AstigmaticLensDefined(float na, float fl1, float fl2) {
  return na > 0.0f && na < 1.0f && fl1 > 0.0f && fl2 > 0.0f && std::isfinite(fl1) &&
         std::isfinite(fl2);
}
// A general lens: |NA1| < 1, |NA2| < 1 and a finite FL with (NA1 + NA2)·FL > 0.
inline bool GeneralLensDefined(float na1, float na2, float fl) {
  return std::fabs(na1) < 1.0f && std::fabs(na2) < 1.0f && std::isfinite(fl) &&
         (double{na1} + na2) * fl > 0.0;
}

}  // namespace lumavert::lens_rules
