// The numerical steps of a propagation through the homogeneous environment, shared by PROP and
// the optical elements, which call them in orders of their own once PROPSTEP is filled.
//
// Conventions. Lengths are in wavelengths of the medium. A field becomes its plane-wave spectrum
// with FourierTransformBeam direction +1 (kernel exp(-2 pi i (u x + v y))) and returns with -1;
// on the reciprocal mesh the pixel positions MESH::X(j), MESH::Y(k) are the direction cosines
// u, v. Phases are formed in cycles, in double precision wherever CR or a square root of the
// obliquity enters, reduced to one cycle and only then taken to single precision.
//
// Curvature bookkeeping: a step that leaves a spherical phase on its result (the far field, the
// chirp of the extended Fresnel step) stores its curvature in BEAMST::CR with its centre
// (XC, YC) instead of sampling it; ApplyApertureAndCurvature folds it back into the arrays.
//
// A1, A2 are the X and Y components being worked on (PROP passes its copies AZ, WRKY, the
// elements AX, AY); B1, B2 are scratch arrays of the same size. Only the NMAX x NMAY corner is
// processed. Absent components (AXON, AYON false) take part as zero and are not touched, except
// where the quasi-vector treatment makes both present.
//
// Quasi-vector treatment mixes the components of each plane wave once, where the beam becomes a
// vector field, and sets BEAMST::vectorField: a beam that already holds the vector field is only
// carried by the free-space steps (the far field and the angular-spectrum step without a lens),
// so that free propagation composes. A lens step always mixes, as it turns the plane waves.
#pragma once

#include <algorithm>
#include <functional>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

struct MovedLight;  // phase_ramp_move.h

// Tells the caller which catalogue note to show (490, 350, 270, and 190 before a transform).
using StepNotice = std::function<void(int messageId)>;

// What a turn of the field did with its light, each a power on its mesh (sum |A|^2 DX DY over both
// components): the field's before the turn, the part of it whose directions the turned band
// holds (its spectrum turned, summed over the turned spectrum's samples: a sharp edge's spectrum
// fills the old band, whose corners a turn by other than a multiple of 90 degrees takes beyond
// the new one), and what the mesh kept of that after the transform back (the turned frame's
// corners lie beyond the old mesh, and what lands beyond the new one is lost).
struct TurnedLight {
  // `before` may be set by a caller that has summed the field's power already (0: the turn sums
  // it); `kept` is summed only where wanted.
  double before = 0, inBand = 0, kept = 0;
  bool keptWanted = true;
  // Where the caller measures it (a lens leaving its turned frame off the origin): the larger
  // relative change of the second moment about the centroid, along X or Y, that the light the
  // frame's place takes beyond the mesh's edge makes.
  double widthChange = 0;
  double SpectrumLost() const { return std::max(0.0, before - inBand); }
  double CornersLost() const { return std::max(0.0, inBand - kept); }
};

// The records the kernels read and write.
struct PropagationRecords {
  MESH& mesh;
  BEAMST& beamst;
  const PROPSTEP& propstep;
  StepNotice notice;  // may be empty
  // Where the angular-spectrum step keeps its phase factors for the next step with the same
  // numbers; null: made for the call alone.
  KeptTable* kept = nullptr;
  // Where a step whose last pass wrote the whole beam leaves the column sums of the result for
  // the statistics; null: none are made. A step that writes the beam after that pass clears them.
  FreshColumnSums* sums = nullptr;
  // The work arrays of the band-limited spectrum and the landing mesh kept from call to call;
  // null: made for the call alone.
  SpectrumWork* work = nullptr;
  // Where the far field (ConvertToFarField) leaves the share of the spectrum's power it does not
  // hold: the directions past those of its outermost pixels, tan = u_N, land beyond them (those
  // past u_N/sqrt(1 + u_N^2), the Nyquist line's among them); null: not measured.
  double* beyondFarField = nullptr;
  // Where a turn (ApplyLensDecentring by an angle) leaves what it did with the light; null: not
  // measured.
  TurnedLight* turned = nullptr;
};

// The records of an engine, with the notes going through its message catalogue.
PropagationRecords PropagationRecordsOf(EngineContext& context);

// The note of a transform made for these records (190).
TransformNotice TransformNoticeOf(const PropagationRecords& records);

// exp(i 2 pi P) for a phase P in cycles, as CyclePhaseFactor gives it (the whole cycles taken
// off in double precision, the rest in single precision), but with the sine and cosine from
// short polynomials on an eighth of a cycle: inline, and within a few units in the last place
// of the library's values. For the per-pixel phases of the spectral passes.
Complex UnitPhasor(double cycles);

// The largest pixel spacing that samples a phase whose steepest ray has slope g:
// sqrt(1 + g^2)/(2 g), half a cycle per pixel. Unlimited (infinity) for g < 1e-10.
double AllowedSpacing(double g);

// (sqrt(1 + CR^2 d^2) - 1)/CR for d the distance of (x, y) from (XC, YC), computed so that no
// precision is lost when CR d is small: the curvature phase without its constant 1/CR. 0 for
// CR = 0.
double CurvatureSag(const BEAMST& beamst, double x, double y);

// The whole curvature term at a point, in cycles: sqrt(1 + CR^2 d^2)/CR = 1/CR + sag, with
// 1/CR reduced to one cycle first. 0 for CR = 0.
double CurvatureCycles(const BEAMST& beamst, double x, double y);

// exp(i 2 pi frac(sqrt(1 + CR^2 ((x-XC)^2 + (y-YC)^2)) / CR)): the phase of a spherical wave
// of radius 1/CR about the axis through (XC, YC). 1 when CR is 0.
Complex CurvaturePhaseFactor(const BEAMST& beamst, float x, float y);

// True when the mesh cannot sample the curvature CR out to radius r: the local frequency there,
// |CR| r / sqrt(1 + CR^2 r^2) cycles per wavelength, exceeds half a cycle per pixel. Never true
// for CR = 0 or r = 0.
bool MeshTooCoarse(const MESH& mesh, double cr, float r);

// Before a curvature kept beside the mesh is multiplied in: when the mesh cannot sample it out
// to `radius`, the warning 940 asks whether to go on. False when the user answers No at the
// keyboard, after `abortMessage`; in Step mode that answer ends the run. Zoom mode goes on.
bool CurvatureSamplingAccepted(EngineContext& context, float radius, int abortMessage);

// The quasi-vector mixing of a plane wave of direction cosines (u, v) and obliquity w > 0:
// Ex' = xx Ex + xy Ey, Ey' = xy Ex + yy Ey.
struct QuasiVectorMatrix {
  float xx = 1, xy = 0, yy = 1;
};
QuasiVectorMatrix QuasiVectorMixing(double u, double v, double w);

// Runs body(k) for every column k = 1..NMAY of the mesh, on the kernel pool when the mesh is
// large (TransformThreadCount); the body must not throw.
void ForEachColumn(const MESH& mesh, const std::function<void(int k)>& body);

// Fraunhofer regime: the plane-wave spectrum in A1, A2 becomes the far field on the plane at
// ZPROP in direction ZDIR. The mesh is scaled by ZPROP and CR := ZDIR/ZPROP, XC = YC = 0.
// Returns false, touching nothing, when ZPROP is 0 or an array is smaller than the mesh.
bool ConvertToFarField(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                       ComplexArray& b1, ComplexArray& b2);

// Multiplies the spectrum by the free-propagation phase over ZPROP (and the lens terms when
// LENSON, the removed quadratic part when PROPZ and XFRESNEL), then transforms back to space.
// `pending` holds the factors that the transform to the spectrum left to this pass. Returns false
// when the transform refused the mesh or the memory for the phase factors cannot be had.
// A move of the origin to (xs, ys) that ApplyLensPhase may make with its transform back, as
// MoveFieldByPhaseRamp would after it: the ramp multiplied into the spectrum saves the move's own
// transform there and back. `done` tells whether it did (on the scalar path, by parts of a pixel
// on the real mesh; the caller moves the field itself otherwise). The curvature centre is not
// moved.
// With `light`, what the move kept and dropped at the edge is summed there (ClearWhatCameRound).
struct FoldedMove {
  double xs = 0, ys = 0;
  bool done = false;
  MovedLight* light = nullptr;
};

bool ApplyLensPhase(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                    const PendingScale& pending = {}, FoldedMove* move = nullptr);

// Multiplies the field by the chirp sqrt(QWX QWY) exp(i pi ZDIR (x^2/QWX + y^2/QWY)) and
// transforms it in direction ZDIR; with XFRESNEL the mesh is first divided by QWX, QWY and CR
// becomes ZDIR/sqrt(QWX QWY). `pending` holds the factors that an earlier transform left to this
// pass; with `leftOver`, the factors of this transform are stored there for the caller's next
// pass instead of applied. Returns false, touching nothing, unless QWX and QWY are finite and of
// one sign, or when the transform refused the mesh.
bool ApplyQuadraticPhase(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                         const PendingScale& pending = {}, PendingScale* leftOver = nullptr);

// The field in A1, A2 carried over ZPROP by the regime of the flags: transformed to its
// plane-wave spectrum, then the far field (FRAUNHOFER), the angular-spectrum step (FRESNEL) and,
// with XFRESNEL, the chirp and transform that rescale the mesh. B1, B2 are scratch. Returns false
// when no regime flag is set or a step refused the mesh or the parameters.
bool PropagateByRegime(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                       ComplexArray& b1, ComplexArray& b2);

// A frame of the old plane: origin (xs, ys), axes turned by the angle whose cosine and sine are
// c and s (exactly 1 and 0 when not turned).
struct TurnedFrame {
  double xs = 0, ys = 0, c = 1, s = 0;
  bool turn = false;
};

// The frame at (xs, ys) turned by `angle` radians when `turn` is set.
TurnedFrame TurnedFrameOf(double xs, double ys, bool turn, double angle);

// How a resampling takes the field between its samples: bilinear interpolation, which costs a
// field of 1/e radius w about (1/3)(dx/w)^2 of its power, or for a field with few samples per
// feature such as a focal spot, or one whose phase ramp a short kernel would weight, the windowed
// sinc (windowed_sinc_sample.h) for a move, and for a turn onto the same mesh the band-limited
// spectrum (band_limited_sampler.h), which passes every direction the mesh carries.
enum class Resampling { kBilinear, kWindowedSinc };

// Samples b1, b2 of the mesh `from` at the corner pixels of `onto` seen in `frame` into a1, a2;
// a turn re-expresses the polarization in the turned axes and makes both components present. A
// pixel off the old mesh is left zero in each component written, and light that lands beyond
// the new mesh is lost. The curvature centre (XC, YC) moves into the new frame. `work`: as
// PropagationRecords::work.
void ResampleInFrame(const MESH& from, const MESH& onto, const TurnedFrame& frame, BEAMST& beamst,
                     const ComplexArray& b1, const ComplexArray& b2, ComplexArray& a1,
                     ComplexArray& a2, Resampling sampler = Resampling::kBilinear,
                     SpectrumWork* work = nullptr, TurnedLight* light = nullptr);

// Resamples the beam into the frame whose origin is the old point (xs, ys) and whose axes are
// turned by theta degrees, turning the polarization with them and moving (XC, YC) along.
void ApplyLensDecentring(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                         ComplexArray& b1, ComplexArray& b2, float xs, float ys, float theta,
                         Resampling sampler = Resampling::kBilinear);

// Clears the beam farther than r from (x0, y0) (r = 0: no aperture) and, with fold, multiplies
// the curvature phase factor into the rest and clears CR, XC, YC.
void ApplyApertureAndCurvature(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                               float x0, float y0, float r, bool fold);

}  // namespace lumavert
