// The wavefront aberration W(rho, phi), in waves, of the ABERR record: the five primary (Seidel)
// terms or the 24 unnormalized Zernike circle polynomials with R(n, m; 1) = 1. rho is the radius
// over the caller's pupil radius (no length unit), phi the azimuth in radians about the caller's
// pupil centre; the angles Phinm of the record are in radians.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Positions of the coefficients in ABERR::coefficients.
enum AberrationTerm : int {
  kC11,
  kPhi11,
  kC20,
  kC22,
  kPhi22,
  kC31,
  kPhi31,
  kC33,
  kPhi33,
  kC40,
  kC42,
  kPhi42,
  kC44,
  kPhi44,
  kC51,
  kPhi51,
  kC53,
  kPhi53,
  kC55,
  kPhi55,
  kC60,
  kC62,
  kPhi62,
  kC64,
  kPhi64,
  kC66,
  kPhi66,
  kC71,
  kPhi71,
  kC73,
  kPhi73,
  kC75,
  kPhi75,
  kC77,
  kPhi77,
  kC80,
  kC82,
  kPhi82,
  kC84,
  kPhi84,
  kC86,
  kPhi86,
  kC88,
  kPhi88,
};

enum class AberrationKind { kNone, kSeidel, kZernike };

// The kind named by ABTYPE, blank padding ignored; anything else counts as none.
AberrationKind KindOfAberrations(const ABERR& aberr);

// W in waves; 0 when ABTYPE is "None". Terms whose magnitude is 0 are skipped.
float AberrationPhase(const ABERR& aberr, float rho, float phi);

}  // namespace lumavert
