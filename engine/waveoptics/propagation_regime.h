// The numbers behind the choice of a propagation regime: the guide values of mesh size and
// length each regime needs, the suggested regime, and the extended-Fresnel parameters (q, p).
//
// Lengths are in wavelengths of the medium; RA is the aperture radius of the beam, DGUIDE the
// largest pixel spacing the emergent beam allows, SMAX the largest direction sine that carries
// significant power. Everything is computed in single precision, as the guide table shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"

namespace lumavert {

enum class PropagationRegime { kFraunhofer, kDirectFresnel, kExtendedFresnel };

// "FRNHF", "DFRNL", "XFRNL".
std::string_view RegimeWord(PropagationRegime regime);
// "Fraunhofer", "Direct Fresnel", "Extended Fresnel".
std::string_view RegimeName(PropagationRegime regime);
// The regime of a word exactly as above; nothing for any other text.
std::optional<PropagationRegime> RegimeOfWord(std::string_view word);

// Sets FRAUNHOFER, FRESNEL, XFRESNEL for the regime.
void SetRegimeFlags(PROPSTEP& step, PropagationRegime regime);

// The regime the distance alone suggests: DFRNL up to 3 RA^2, XFRNL up to 5 RA^2, FRNHF beyond.
PropagationRegime SuggestRegime(float zprop, float ra);

// q in [1, 1/cos(asin S)] where t - S q (t = tan asin S) meets (q^(2/3) - 1)^(3/2), and p the
// value of both there. S = 0 gives (1, 0). The halving stops at agreement within 1e-6 or after a
// fixed number of steps, whichever comes first; S outside (0, 1) gives (1, 0).
struct RegimeParameter {
  float q = 1;
  float p = 0;
};
RegimeParameter BisectRegimeParameter(float s);

// The extended Fresnel step is a Fresnel step of QWX = q ZPROP, made by a chirp and a transform
// that rescale the mesh, after a residual step on the mesh itself that moves the plane wave of
// sine s by ZPROP s |1/w - q| (w = sqrt(1 - s^2)), up to ZPROP p for every s up to SMAX. The
// mesh is periodic: light the residual step takes across its edge comes back at the other side,
// and the chirp then lands it off by the distance it was moved, so that the result is widened by
// up to q - 1 of its size. Such an Smax is carried when the light of a beam of radius `radius`
// moved so stays within `half` of the centre, or when q - 1 is at most kCarriedStretch.
constexpr float kCarriedStretch = 2e-4f;
bool SmaxCarried(float smax, float zprop, float radius, float half);
// The largest Smax in (0, 0.99] that SmaxCarried holds for, 0 when none does.
float LargestCarriedSmax(float zprop, float radius, float half);

// The chirp and transform of the extended step land the beam on the mesh of length QWX/DX along
// X (QWY/DY along Y): the reciprocal of the mesh divided by QWX = q ZPROP. That landing mesh is
// periodic like any, and over a distance short beside LMAX DX it is narrower than the beam itself,
// whose light beyond its half comes round to the other side. It holds a beam that reaches `reach`
// from the mesh centre when its half is at least kLandingReach times that (its width twice the
// beam's diameter): the light beyond lies below e^-8 of the peak for a Gaussian beam.
constexpr double kLandingReach = 2;
bool LandingMeshHolds(double qw, float spacing, double reach);
// How far from the centre a beam of radius `radius` reaches after a distance z: the radius scaled
// by 1 + z c for the curvature c it carries forward (a diverging beam grows, a converging one
// closes onto its focus), with its own spread z/(pi radius) in quadrature, as a Gaussian's width.
double BeamReach(float radius, double z, double curvature);
// The 1/e radius at z of the Gaussian exp(-x^2/w^2 + i pi c x^2) (c > 0 diverging) behind a thin
// lens of `power` 1/f (0 for none), along one axis: from its spectrum exp(-beta u^2) at z,
// 1/(pi sqrt(Re(1/beta))); infinite where that has no width.
double GaussianRadiusAt(double w, double c, double power, double z);
// The shortest distance from which a step of q ZPROP lands a beam of radius `radius` without
// curvature on a mesh that holds it, for the coarser `spacing` of the two axes; infinity where the
// beam's spread outgrows the landing mesh at every distance (a beam of about a pixel).
double ShortestLandingDistance(float q, float spacing, float radius);

// One row of the guide table: the mesh length LGUIDE and the point count NGUIDE it needs.
struct RegimeGuide {
  double n = 0;  // as computed: GuideCount makes the count of it
  float l = 0;
};

// The three rows from ZPROP, RA, DGUIDE and SMAX; `parameter` is BisectRegimeParameter(SMAX).
// NGUIDE is the quotient truncated, however large (infinite for a zero spacing).
struct RegimeGuides {
  RegimeGuide fraunhofer, direct, extended;
  RegimeParameter parameter;
};
RegimeGuides ComputeRegimeGuides(const PROPSTEP& step);
// The extended-Fresnel row alone, for a given (q, p).
RegimeGuide ExtendedFresnelGuide(const PROPSTEP& step, RegimeParameter parameter);

}  // namespace lumavert
