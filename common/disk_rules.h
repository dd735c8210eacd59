// The rules of an optical disk's values (DISK) as the engine takes them from a command file: one
// definition, which the engine applies as it reads a DISK block and the front end applies to the
// block where it is typed. Values arrive as the engine reads them: single precision, lengths in
// wavelengths.
#pragma once

#include <cmath>

namespace lumavert::disk_rules {

// The spot's aperture radius RA: above 0.
inline bool SpotApertureAccepted(float ra) { return ra > 0.0f; }
// The incidence medium's index Ninc: above 0 (a file's index below 1 is taken as it stands).
inline bool IncidenceIndexAccepted(float ninc) { return ninc > 0.0f; }
// An amplitude reflection coefficient (R, RM, RL, RG, |Rp|, |Rs|): at most 1.
inline bool ReflectionCoefficientAccepted(float r) { return !(r > 1.0f); }

// The radius of the circle through a round mark's rim and top, of half-width `halfWidth` and
// height `height` (> 0): (halfWidth^2/height + height)/2.
inline float RimRadius(float halfWidth, float height) {
  return (halfWidth * halfWidth / height + height) / 2;
}
// Whether the profile of a round mark of width W and height H (nonzero) can be computed: the
// square of its rim radius is a finite single-precision number. With W = 2 that holds for |H|
// from 2.7e-20 to 3.7e19; a height of 0 has no rim at all.
inline bool RoundMarkCarried(float width, float height) {
  const float rc = RimRadius(width / 2, std::fabs(height));
  return std::isfinite(rc * rc);
}
// A mark's length, width and height: L and W above 0, and a round mark's profile computable.
inline bool MarkSizeAccepted(float l, float w, float h, bool round) {
  return l > 0.0f && w > 0.0f && !(round && !RoundMarkCarried(w, h));
}
// A magnetic domain's length and width: above 0.
inline bool DomainSizeAccepted(float l, float w) { return l > 0.0f && w > 0.0f; }
// A dye-polymer mark (always round): half-length and half-width above 0, a height, and
// L >= W >= 2|H|.
inline bool DyeMarkAccepted(float l, float w, float h) {
  const float hl = l / 2, hw = w / 2, ah = std::fabs(h);
  return hl > 0.0f && hw > 0.0f && ah != 0.0f && !(hl < hw) && !(hw < ah);
}
// A modified layer's number L1 or L2: not negative.
inline bool LayerNumberAccepted(int layer) { return layer >= 0; }

}  // namespace lumavert::disk_rules
