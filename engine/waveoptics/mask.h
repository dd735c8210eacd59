// The main-menu option MASK: multiplies the beam by an amplitude and phase mask parallel to the
// XY plane, made of regions of constant transmission A exp(iP) whose borders may be widened into
// bands where amplitude and phase pass smoothly from one region to the next.
//
// Lengths are in wavelengths of the medium, on the real mesh; phases are in degrees. A point of
// the mask is given relative to the mask centre (MCX, MCY).
#pragma once

#include <array>
#include <variant>

#include "engine/core/engine_state.h"

namespace lumavert {

// Transmission of one region: amplitude and phase in degrees.
struct MaskRegion {
  float amplitude = 1;
  float phase = 0;
};

// Inside and outside an ellipse of semi-axes rmax (along theta degrees from X) and rmin; the band
// runs over (1 - alpha) <= rho <= (1 + alpha) of the normalized radius rho.
struct EllipticalMask {
  float rmax = 0, rmin = 0, alpha = 0, theta = 0;
};
// Inside the circle r1, within the ring up to r2, outside r2; each border has its own band.
struct AnnularMask {
  float r1 = 0, alpha1 = 0, r2 = 0, alpha2 = 0;
};
// Inside and outside a rectangle whose long side `length` lies at theta degrees from X; the band
// runs straight along the sides and as quarter ellipses round the corners.
struct RectangularMask {
  float length = 0, width = 0, alpha = 0, theta = 0;
};

using MaskShape = std::variant<EllipticalMask, AnnularMask, RectangularMask>;

struct MaskPattern {
  MaskShape shape;
  float mcx = 0, mcy = 0;
  // The inside region, then the outside one (E, R) or the ring and the outside (A).
  std::array<MaskRegion, 3> regions{};
};

// Orders the sizes (the larger semi-axis or side first, the inner circle first with its band)
// and makes the transition parameters positive.
void NormalizeMaskShape(MaskShape& shape);

// The sizes and transition parameters of a normalized shape can be built: positive semi-axes
// and sides, radii not negative, |alpha| <= 1, and annular bands that do not overlap.
bool MaskShapeIsValid(const MaskShape& shape);

// A region's transmission as a complex factor.
Complex RegionFactor(const MaskRegion& region);

// The factor at position t of a band, t = -1 at its inner edge (the inner region) to +1 at its
// outer edge: amplitude and phase each pass along (in + out)/2 + (in - out) t (t^2 - 3)/4.
Complex BlendRegions(const MaskRegion& inner, const MaskRegion& outer, float t);

// The mask's factor at (x, y) relative to its centre, for a normalized, valid shape.
class MaskFunction {
 public:
  explicit MaskFunction(const MaskPattern& pattern);
  Complex operator()(float x, float y) const;

 private:
  Complex Ellipse(const EllipticalMask& e, float x, float y) const;
  Complex Annulus(const AnnularMask& a, float x, float y) const;
  Complex Rectangle(const RectangularMask& r, float x, float y) const;

  MaskPattern pattern_;
  std::array<Complex, 3> factors_{};
  float cosTheta_ = 1, sinTheta_ = 0;
};

// Multiplies the present components of the NMAX x NMAY corner by the mask.
void MultiplyByMask(const MaskPattern& pattern, const MESH& mesh, const BEAMST& beamst,
                    ComplexArray& ax, ComplexArray& ay);

// The option: asks for the mask, logs it, applies it and leaves the aperture radius and the
// sampling values of PROPSTEP for a later propagation. Always 1.
int ApplyMask(EngineContext& context);

}  // namespace lumavert
