#pragma once

#include <limits>
#include <optional>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {

// The beam as it meets a lens, along the two axes of the lens frame: the 1/e radii 2·sqrt(<x²>)
// and 2·sqrt(<y²>) of its intensity about its centroid (a Gaussian's own w), and the curvature
// carried beside the samples.
struct IncidentWidths {
  double wx = 0.0;
  double wy = 0.0;
  double cr = 0.0;
  // The sides of the mesh the beam meets the lens on: a side far from a wavelength (LMAY 1e-30)
  // is what leaves the plane out of reach, rather than FL or Z.
  float lmax = 0.0f;
  float lmay = 0.0f;
};

// Of a mesh's two sides, the one that strays farther from a wavelength: the one a refusal names
// when the mesh's length, not the lens's, is what cannot be carried.
float StrayingSide(float lmax, float lmay);

// A lens computes its field about its own axis on a mesh centred on the origin, and moves it back
// onto the lens's centre (lcx, lcy) on that mesh: what lands beyond the mesh's edge is lost. The
// share of the light a lens off the origin may lose so is half the 1e-3 a moved scene keeps its
// power to: a smooth focus loses nothing, the Airy wings of a sharp-edged disc's focus moved by
// 2 % of the focal mesh lose 2.2e-4, by a fifth of it 2.6e-2.
constexpr double kMostLightBeyondMesh = 5e-4;

// A lens's centre as a refusal names it: the values of the line `name` ("LCX,LCY", or a split
// lens's half), the line of COMMAND.DAT they stand on (nothing at the keyboard), and the point the
// origin would best be moved to first (the centre, or the middle of a split lens's halves).
struct LensCentre {
  const char* name = "LCX,LCY";
  float lcx = 0, lcy = 0;
  std::optional<std::string> line;
  float originX = 0, originY = 0;
};

// Ends the run at the lens's centre line when the way into its frame (the beam's mesh `beamMesh`
// about the lens centre, turned by `degrees`) dropped more than kMostLightBeyondMesh of the beam
// beyond that frame's edge (`light`, as LightIntoLensFrame measured it before): a beam far off
// its lens, which the lens would otherwise focus without that part and without a word. Called
// with the lens's other checks, after its computation.
void RefuseBeamBeyondLensFrame(EngineContext& context, const LensCentre& centre,
                               const MovedLight& light, const MESH& beamMesh, float degrees);

// Of the beam, the share a lens whose frame is turned off the mesh's axes may lose in the turns
// into its frame and back without a word: the 1e-3 a lens keeps its power to.
constexpr double kMostLightTheTurnDrops = 1e-3;

// What the turns of a lens frame held of the beam: the share kept, and of the beam the shares
// lost (from `in`, the turn into the frame, and `out`, the turn back, whose drop beyond the mesh's
// edge for the lens's place, `placeDropped` of its light, is RefuseFocusBeyondMesh's to judge).
// Each part has its own remedy: a sharp edge's spectrum beyond the band the turned beam mesh
// holds falls with the beam's pixel; beyond the band the mesh the lens leaves holds turned back,
// it comes where that mesh's pixels differ along its axes (a cylinder lens's pixel FL/LMAY across
// its axis beside LMAX/NMAX along it), and goes where they are alike; the turned frame's corners
// leave the light beyond the mesh that lies there.
struct TurnedFrameLoss {
  double kept = 1, spectrumIn = 0, spectrumOut = 0, corners = 0;
};
TurnedFrameLoss TurnedFrameLossOf(const TurnedLight& in, const TurnedLight& out,
                                  double placeDropped);

// Ends the run at the line that sets the lens's turn (`centre`'s, with THETA `theta` as given)
// when the turns into its frame and back held less than 1 - kMostLightTheTurnDrops of the beam,
// naming the share kept, the largest part lost and what holds it: otherwise the light a sharp
// edge sends beyond the band and the light in the turned frame's corners would be lost unsaid.
// The context's mesh is the one the lens left.
void RefuseLightTheTurnDrops(EngineContext& context, const LensCentre& centre, float theta,
                             const TurnedFrameLoss& loss);

// The checks of a lens's way back out of its frame (turned by THETA `theta` as given; `in` and
// `out` as EnterLensFrame and LeaveLensFrame left them, nothing for a frame not turned; `light`
// what the way out kept and dropped for the lens's place): RefuseFocusBeyondMesh for the light
// the place drops (which, large, the measure of the corners' share cannot be told from), then
// RefuseLightTheTurnDrops, then RefuseFocusBeyondMesh with the change of the second moments the
// place's loss makes (out.widthChange: a scene and its twin moved with the lens lose the same
// corners but not the same edge light, which weighs on a focus's width the more the farther out
// it lies).
void RefuseLightLeavingTheFrame(EngineContext& context, const LensCentre& centre, float theta,
                                const TurnedLight& in, const TurnedLight& out,
                                const MovedLight& light);

// The centre of a lens with one centre (lcx, lcy) and its line (centreLine).
template <typename Lens>
LensCentre LensCentreOf(const Lens& lens) {
  return {"LCX,LCY", lens.lcx, lens.lcy, lens.centreLine, lens.lcx, lens.lcy};
}

// Of the second moment of a lens's light about its centroid along either axis, the relative
// change that the light a move takes beyond the mesh's edge may make: half the 0.5 % a moved scene
// keeps it to. A focus whose light spreads over the whole mesh (a split lens's straight edges)
// changes its width by more than its power.
constexpr double kMostWidthChangeBeyondMesh = 2.5e-3;

// After a lens moved its field back onto its centre, keeping `light`: a loss above
// kMostLightBeyondMesh, or a relative change of the second moments above
// kMostWidthChangeBeyondMesh (`widthChange`, where the lens measures it), ends the run at the
// centre's line, saying where the light lands, what the mesh spans, how much of the light it
// holds and what to do.
void RefuseFocusBeyondMesh(EngineContext& context, const LensCentre& centre,
                           const MovedLight& light, double widthChange = 0.0);

IncidentWidths MeasureIncidentWidths(const EngineContext& context);

// What a lens did to the plane at Z: the focal length along each axis of the lens frame
// (infinite along an axis the lens leaves alone). A lens that maps its pupil onto directions by
// stationary phase (the Debye model: APRX, CYLN, ASTG, SPLN) drops the beam's own diffraction
// across the lens; `mappingTolerance` is the width error it may leave against the thin lens (0
// for a method that keeps diffraction), `remedy` what the refusal then suggests. `fl` and `zLine`
// are the numbers of the lens's lines that a refusal names: FL's when the plane lies before the
// focus, Z's past it.
struct LensPlane {
  double fx = std::numeric_limits<double>::infinity();
  double fy = std::numeric_limits<double>::infinity();
  double z = 0.0;
  double mappingTolerance = 0.0;
  const char* remedy = "";
  float fl = 0.0f;
  float zLine = 0.0f;
  // The shares of the light whose directions along X and along Y lie beyond the band the mesh
  // left at Z carries, +-1/(2 pixel) (a lens that computes the plane on a mesh of its own pixel
  // measures them on the lens plane's field, its full phase in it). Free propagation keeps the
  // directions, so that light comes round the band and lands anywhere on that mesh: see
  // RefuseUnheldPlane.
  double beyondBandX = 0.0;
  double beyondBandY = 0.0;
  // The same shares for the lens without what sets it apart from a round lens of FL (a toric ring
  // lens without its ring): what the beam's own edges and the lens's aperture send beyond the band
  // is the round lens's, whose plane the width checks above hold; the lens is held to what it
  // adds, and to the whole share where the round lens alone stays within the bound.
  double roundLensBeyondBandX = 0.0;
  double roundLensBeyondBandY = 0.0;
  // The radius of the ring the light stands on at Z (a toric ring lens's RING·Z/FL), which the
  // mesh holds beside the beam's own width, across both sides.
  double ring = 0.0;
  // The radial width of the zone that lets light through (a toric ring lens's RA - R0): the
  // light focuses onto the ring zone by zone, so near the focus the ring is as wide as a beam of
  // half the zone focuses, however wide the beam on the lens and however narrow its own focus.
  double zoneWidth = 0.0;
};

// The width error APRX may leave: the demo's lens (w = 100, FL = 4000) reaches 6.6 % at
// Z = 0.88 FL, and EXCT carries any other.
constexpr double kApproximateFocusTolerance = 0.10;
// CYLN, ASTG and SPLN have no other method: their Debye model is kept where it parts from the thin
// lens by up to half the width (the reference's ASTG example, w = 20 with FL 1500 at Z = 1000,
// parts by 44 %), beyond which it no longer describes the plane at all.
constexpr double kDebyeModelTolerance = 0.50;

// After the lens has carried the beam to Z, on the mesh it left: the Gaussian beam of the incident
// radii, put through the lens and Z, must be sampled by that mesh (a pixel per 1/e radius at least)
// and held by it (3.3 radii across), and a stationary-phase mapping must give
// its width within its tolerance. Otherwise the run ends naming FL (a plane before the focus) or Z
// (past it) at its line, with the values, or the incident mesh's sides at theirs when a side
// strays farther from a wavelength than that length: a wrong width with status 0 is never handed
// on. Light beyond the mesh's band (beyondBandX, beyondBandY) may land as far as the mesh's edge,
// half its length from the axis: it is held when, landing there, it would move the plane's second
// moment by under 2 % (its DIAM by under 1 %). A method that keeps diffraction (no mapping
// tolerance) computes the focal plane exactly and carries Z from there on its band: the light of
// the incident Gaussian beyond it lands |Z - f|/pixel out of place, and is held to the same 2 %.
void RefuseUnheldPlane(EngineContext& context, const IncidentWidths& in, const LensPlane& plane);

}  // namespace lumavert
