// The ray mapping of the thin lenses that work in place (the collimator and the general lens):
// the field in the lens plane is moved along the rays from where a ray meets the lens to where
// it leaves it on the same mesh, with the lens's phase and amplitude factor, and in
// quasi-vector mode each ray's polarization is turned from its incident to its emergent
// direction.
//
// Conventions. Lengths are in wavelengths of the medium, phases in cycles; (ex, ey) is the offset
// of a pixel from the lens centre (LCX, LCY). The incident ray direction comes from the stored
// curvature (CR about (XC, YC)); a lens of focal length FL bends it by -(ex, ey)/FL in slope.
#pragma once

#include <functional>
#include <limits>
#include <optional>

#include "engine/core/engine_state.h"

namespace lumavert {

struct FieldPair {
  Complex x, y;
};

// The field (Ex, Ey) of a pixel at (x, y), offset (ex, ey) from the lens centre, turned from the
// incident ray direction to the emergent one through a lens of focal length fl: the component
// along n = s x t is kept, the one in the plane of incidence follows the ray, and the amplitude
// takes sqrt(sz/tz). A ray that is not turned (|n| < 1e-4) keeps its field.
FieldPair TurnRayPolarization(const BEAMST& beamst, double x, double y, double ex, double ey,
                              double fl, Complex ex0, Complex ey0);

// What a lens does to one pixel inside its exit cone: its source point is the lens centre plus
// the offset divided by `scale`, and its value the source value times `factor`.
struct PixelMapping {
  double scale = 1;
  Complex factor{1, 0};
};

// How far, in pixels along each axis, a source point may lie from the nearest sample that holds
// light and still be read: the band-limited field's own shape about a sharp edge, its near
// ringing, is kept; its far tails are not.
inline constexpr int kPupilLightReach = 8;

struct InPlaceLens {
  double lcx = 0, lcy = 0;    // lens centre
  double fl = 0;              // signed focal length
  double entranceRadius = 0;  // pixels farther from the centre carry no incident light
  // Pixels farther from the centre than this lie outside the exit cone (map gives nothing there):
  // they are cleared without asking map.
  double exitRadius = std::numeric_limits<double>::infinity();
  bool quasiVector = false;
  // The mapping of the pixel at offset (ex, ey); nothing outside the exit cone, where the pixel
  // becomes zero.
  std::function<std::optional<PixelMapping>(double ex, double ey)> map;
};

// AZ, WRKY hold the incident light inside the entrance aperture (turned in quasi-vector mode,
// which then makes both components present); AX, AY receive the emergent field. A pixel whose
// source point lies off the mesh becomes zero: nothing is known of the light there. So does one
// whose source point lies farther than kPupilLightReach pixels from every sample that holds
// light: there the band-limited field holds only the ringing of a sharp edge between its
// samples, which would spread over the whole aperture, and with the aperture's place on the
// mesh, not with the light.
void ApplyInPlaceLens(EngineContext& context, const InPlaceLens& lens);

}  // namespace lumavert
