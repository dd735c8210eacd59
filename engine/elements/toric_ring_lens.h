// The toric ring lens (TRNG): a lens with a central hole that brings a collimated beam to a
// sharp bright circle of radius RING in its focal plane.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles. Radii normalized by
// FL: r0 = R0/FL (the hole), rg = RING/FL, ra = RA/FL (the aperture). A lens point at normalized
// distance rho from the centre (LCX, LCY) gets the phase -FL sqrt(1 + (rho - rg)^2), the path to
// the ring point at its azimuth in the focal plane; only r0 <= rho <= ra is passed. The lens is
// a phase object, computed one of two ways:
// - DPHOB: the phase multiplied into the field, then free propagation over ZPROP in the regime
//   the user chooses;
// - XPHOB: the quadratic reference -FL P s^2/2 (s the normalized radius) taken out of the phase,
//   the residual sampled about the lens centre, and the quadratic part carried by the
//   multiple-transform chain of the focusing lens, on a mesh scaled by FL/P.
// Samples the mapping reads off the mesh count as zero.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

enum class RingLensMethod { kDirect, kExtended };  // DPHOB, XPHOB

struct ToricRingLens {
  float lcx = 0, lcy = 0;  // lens centre
  float r0 = 0;            // radius of the hole, 0 <= R0 < RA
  float ring = 0;          // radius of the focal circle
  float ra = 0;            // aperture radius, > 0
  float fl = 0;            // focal length, nonzero
  // The line of COMMAND.DAT that held the centre, for a refusal after the lens has computed.
  std::optional<std::string> centreLine;
};

// The zone bounds of the quadratic reference for (r0, rg, ra): the extended method takes the
// largest P for which the residual slopes of the inner and the outer zone stay balanced.
class ToricRingZones {
 public:
  ToricRingZones(double r0, double rg, double ra);
  // P0 = (sin B2 - sin B1)/(tan A0 + tan A2) with A0 = atan r0, A2 = atan ra, B1 = atan(rg - r0),
  // B2 = atan(ra - rg).
  double StartingScale() const;
  // Where the outer zone's two bounds meet (a bounded bisection).
  double FindOuterZoneCrossing() const;
  double OuterZoneBound(double x, double crossing) const;
  double InnerZoneBound(double x) const;

 private:
  double rg_, tanA0_, tanA2_, sinB1_, sinB2_, cos3B1_, cos3B2_;
};

// P and Q for the extended method. Every bisection stops at agreement within 1e-6, at an interval
// below 1e-12 or after 200 halvings, and takes the midpoint.
struct ToricRingParameter {
  double p = 1, q = 0;
};
ToricRingParameter BisectToricRingParameter(double r0, double rg, double ra);

// DPHOB: the ring-lens phase and the hole and aperture, in place on AX, AY (the stored curvature
// folded in and cleared).
void ApplyRingLensDirect(EngineContext& context, const ToricRingLens& lens);

// The computations once PROPSTEP ZPROP (and, for DPHOB, the regime flags and QUASIV) are set.
void PropagateRingLensDirect(EngineContext& context, const ToricRingLens& lens);
void FocusRingLensExtended(EngineContext& context, const ToricRingLens& lens);

// DGUIDE and SMAX of the direct method, from the ring and the stored curvature.
void SetDirectRingGuides(PROPSTEP& step, const ToricRingLens& lens, double cr);

// The LENS type TRNG: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplyToricRingLens(EngineContext& context);

}  // namespace lumavert
