// The three questions every step that carries the beam through the environment asks before the
// propagation kernels run: the distance, the regime (with Smax for the extended Fresnel regime)
// and the field model. Answers come from the keyboard in Interactive mode and from COMMAND.DAT in
// Step and Zoom mode; each is recorded as a key line when recording and logged to SESSION.DAT.
// The answers go into PROPSTEP; nothing else is kept between calls.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Asks for the distance Z. On entry `required` true refuses a zero distance (typed: asked again;
// from COMMAND.DAT: the run ends). On return z holds the magnitude and `required` is true exactly
// when z is nonzero. Callers pass PROPSTEP's ZPROP and PROPZ.
void AskPropagationDistance(EngineContext& context, float& z, bool& required);

// SC or QV: sets `quasiVector` (callers pass QUASIV). Any other answer from COMMAND.DAT leaves it
// as it was and logs nothing.
void AskScalarOrQuasiVector(EngineContext& context, bool& quasiVector);

// Shows the guide values and the suggested regime for RA, DGUIDE, SMAX and ZPROP of PROPSTEP,
// asks for a regime (and Smax for XFRNL) and sets the regime flags (callers pass FRAUNHOFER,
// FRESNEL and XFRESNEL), and for XFRNL QWX = QWY = ZPROP q. A regime word from COMMAND.DAT that is
// none of FRNHF, DFRNL, XFRNL ends the run naming the word and its line: carrying the beam on
// with no regime would hand back its spectrum as if it had been propagated.
void ChoosePropagationRegime(EngineContext& context, bool& far, bool& fresnel, bool& xfresnel);

// With the extended Fresnel regime chosen (XFRESNEL and PROPZ), ends the run at the Smax line
// when the residual step of the regime, carried on the periodic `mesh` before its chirp, would
// take the light of a beam of radius `radius` about the mesh centre round the mesh's edge and so
// widen the result (SmaxCarried): the refusal names the largest Smax the mesh carries there.
// Then ends it at the distance's line when the chirp would land the beam on a mesh narrower than
// the beam where it reaches after the step (LandingMeshHolds of BeamReach, a distance short beside
// LMAX DX): the refusal names DFRNL and, for a beam without curvature, the shortest distance XFRNL
// carries with that Smax.
// `curvature`: what the beam carries forward into the step (ZDIR CR of a curvature multiplied in).
void RefuseExtendedStepBeyondMesh(EngineContext& context, const MESH& mesh, float radius,
                                  double curvature = 0);

// A curvature kept beside the mesh that is folded into the samples before a transform (PROP's
// DFRNL and FRNHF with the curvature multiplied in, the spectrum of MIRR, GRAT and MLYR, DISK's
// step) must be sampled by the mesh out to the beam's reach from its centre (DIAM beyond the
// centroid, at most `cut` where the samples are cut there) (MeshTooCoarse): where it is
// not, the transform folds its directions and the width comes out anything (a Gaussian carried
// 1e6 by FRNHF and back by DFRNL with its curvature multiplied in showed DIAM 12981 where it is
// 100; its far field conjugated and reflected by MIRR over DFRNL 1181). Ends the run at the line
// of `value` (the distance; with none, the reason alone), saying what the fold would do
// (`consequence`) and what carries the beam (`remedy`).
void RefuseUnsampledFoldedCurvature(EngineContext& context, double cut,
                                    const std::string& consequence, const std::string& remedy,
                                    float value);

// ChoosePropagationRegime on PROPSTEP's flags, then, for a mesh that holds light, the checks of
// RefuseExtendedStepBeyondMesh on the present mesh for a beam of `radius` standing up to `offset`
// off its centre that carries `curvature` into the step, and DFRNL's: on its own periodic mesh the
// beam must keep 3 of its radii at Z (BeamReach, a Gaussian's) within the mesh, or the run ends at
// the distance's line naming XFRNL and FRNHF. Every option that lets the user choose a regime on
// its own mesh (PROP, TRNG's DPHOB, DISK) chooses it here.
void ChooseCheckedRegime(EngineContext& context, float radius, float offset, double curvature);
// The checks alone, for a caller that chose the regime before it knew the beam's offset.
void CheckChosenRegime(EngineContext& context, float radius, float offset, double curvature);

// The second check alone, for a step whose residual part runs on a longer mesh of its own (the
// light MIRR, GRAT and MLYR land beyond their emergent mesh): the extended step's chirp lands the
// beam of radius `radius` on the mesh QWX/DX by QWY/DY, periodic like any, which over a distance
// short beside LMAX DX is narrower than the beam (Z = 3 gave a width of 0.8 for 100). Ends the run
// at the distance's line, naming DFRNL, which carries it, and the shortest distance XFRNL carries.
void RefuseLandingMeshUnderTheBeam(EngineContext& context, const MESH& mesh, float radius,
                                   double curvature = 0);

// After PROP's converging step, which computes the plane at Z on the mesh of the beam's focus
// (NMAX/(LMAX |CR|) long): a Gaussian of the 1/e radii `wx`, `wy` the beam had, converging by
// `s` (ZDIR CR, < 0) and carried |Z|, must have there a 1/e radius of a pixel or more along each
// axis and fit 3.3 radii into that mesh. Otherwise the run ends at the distance's line, naming Z,
// the radius and the mesh, and the curvature centre (-1/s along ZDIR) the beam may be carried to
// first: a plane far from the focus wrapped round that mesh (FRNHF to 1e6 and back 5e5 gave DIAM
// 1488 where the beam is 6367 wide).
void RefuseConvergingPlaneOffFocalMesh(EngineContext& context, double wx, double wy, double s,
                                       float distance);

// What a guide count grows with, for the refusal of a count beyond an integer: the distance Z of
// the step, or a lens's focal length.
struct GuideCause {
  const char* line;  // the prompt of its line, as the refusal names it
  const char* name;  // its name in the text, "Z" or "FL"
  float value;
};

// NGUIDE, the points a mesh of LGUIDE needs at the guide spacing: `quotient` = LGUIDE/DGUIDE
// truncated, 0 when it is not a positive number. Every mesh, and every count the kernels make of
// its points, is an integer: a quotient of 2^31 or more (an infinite one among them) is no mesh
// at all and ends the run naming the cause, its value and its line.
int GuideCount(EngineContext& context, double quotient, float lguide, const GuideCause& cause);
// The cause of a step's distance.
GuideCause DistanceCause(const EngineContext& context);
// The cause of a lens's focal length.
GuideCause FocalLengthCause(float fl);
// The cause of the guide count of a lens that carries the beam on to the distance Z of the step:
// the count grows with |Z - FL| (and, for a lens given by its aperture radius, as FL shrinks), so
// of the two the one that strays farther from a wavelength, either way, is named.
GuideCause LensGuideCause(const EngineContext& context, float fl);

}  // namespace lumavert
