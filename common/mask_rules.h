// The rules of a mask's sizes and transitions (MASK): one definition, which the engine applies as
// it reads a MASK block and the front end applies to the block where it is typed. Values arrive
// as the engine reads them: single precision, lengths in wavelengths. The engine takes the sizes
// in either order and a transition of either sign: each rule puts them in order first.
#pragma once

#include <cmath>

namespace lumavert::mask_rules {

// A transition parameter Alpha: within -1 to 1.
inline bool TransitionAccepted(float alpha) { return std::fabs(alpha) <= 1.0f; }
// An ellipse's semi-axes Rmax, Rmin (either order): above 0, with its transition.
inline bool EllipseAccepted(float rmax, float rmin, float alpha) {
  return rmax > 0 && rmin > 0 && TransitionAccepted(std::fabs(alpha));
}
// A rectangle's length and width (either order): above 0, with its transition.
inline bool RectangleAccepted(float length, float width, float alpha) {
  return length > 0 && width > 0 && TransitionAccepted(std::fabs(alpha));
}
// An annulus's circles (R1,Alpha1) and (R2,Alpha2), the smaller radius taken as the inner one:
// radii not negative, transitions within -1 to 1, and the inner circle's transition band inside
// the outer one's: (1 - |Alpha2|) R2 >= (1 + |Alpha1|) R1.
inline bool AnnulusAccepted(float r1, float alpha1, float r2, float alpha2) {
  if (r1 > r2) {
    const float r = r1, a = alpha1;
    r1 = r2;
    alpha1 = alpha2;
    r2 = r;
    alpha2 = a;
  }
  alpha1 = std::fabs(alpha1);
  alpha2 = std::fabs(alpha2);
  return r1 >= 0 && r2 >= 0 && TransitionAccepted(alpha1) && TransitionAccepted(alpha2) &&
         (1 - alpha2) * r2 >= (1 + alpha1) * r1;
}

}  // namespace lumavert::mask_rules
