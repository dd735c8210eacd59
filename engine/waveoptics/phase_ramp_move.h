// A whole field moved across its mesh by a fraction of a pixel without blurring it: the move is a
// phase ramp on the field's plane-wave spectrum, exp(2 pi i (u xs + v ys)), between a transform
// there and back. Bilinear interpolation between the samples of a field of 1/e radius w and
// spacing dx loses (1/3)(dx/w)^2 of its power and widens it, a little more with every move; the
// ramp keeps both, so that a beam moved to the centre of its mesh and back, step after step,
// stays as it was.
//
// Conventions: lengths in wavelengths of the medium; pixel x of the result takes the field's
// value at x + (xs, ys), as a move of the origin to (xs, ys) reads it. The spectrum is periodic:
// light that would come in from beyond the mesh's edge, where bilinear interpolation finds
// nothing, is cleared (the points LocateOnMesh refuses), so light that leaves the mesh is lost
// as it is by interpolation.
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

// How far off whole pixels a move still counts as whole: the rounding of its own arithmetic. The
// rounding a located point is allowed (kOnSample) is far too wide here: a move that much off whole
// pixels, copied, is read bilinearly at that fraction, which blurs the field and costs the
// fraction times (dx/w)^2 of a beam's power (7.4e-4 at 2.006 px by 4.003 px for w = 4 px), and
// more of a field whose phase turns fast from pixel to pixel (a focus met off its axis lost
// 1.3e-3 moved by 11.998 and 2.995 of its pixels).
inline constexpr double kWholeMove = 1e-6;

// Whether a move by s along an axis of that spacing is whole pixels (kWholeMove).
bool WholePixelsExactly(double s, float spacing);

// Whether a move by (xs, ys) lands every sample on a sample (whole pixels along both axes, up to
// kWholeMove): then copying the samples moves the field as it is and the ramp has nothing to add.
bool MovesByWholePixels(const MESH& mesh, double xs, double ys);

// Moves the present components of a1, a2 (AXON, AYON) so that pixel x takes the value at
// x + (xs, ys); the mesh is left as it was. False, with the arrays unusable, when the transforms
// refused the mesh or found no memory for their work.
// exp(2 pi i s (n - half - 1)/length) for n = 1..count (element 0 unused): the ramp of a move by
// s along an axis of `count` pixels over `length` wavelengths, on its spectral axis with the
// zero frequency at n = half + 1.
// With `centre`, the frequency (in pixels of the spectrum from the zero frequency) about which the
// field's spectrum lies: a spectrum that reaches past the band's edge (a focus whose light comes
// in at steeper angles than its mesh's band holds, sampled exactly but aliased) stands past that
// edge, and its pixels farther than half the band from the centre take the ramp of the frequency
// they alias, one band over; about the zero frequency the ramp is the plain one.
std::vector<Complex> MoveRamp(double s, int count, int half, float length, double centre = 0.0);

// The centre of the power |A|^2 of a spectrum held in a1, a2 (AXON, AYON) along each axis, in
// pixels from the zero frequency (pixel half + 1): the direction of the mean of exp(2 pi i m /
// count) over the frequencies m, weighted by the power, so that a spectrum round the band's edge
// has its centre there.
std::array<double, 2> SpectrumCentre(const MESH& mesh, const BEAMST& beamst, const ComplexArray& a1,
                                     const ComplexArray& a2);

// What a move kept of a field and what it dropped at the mesh's edge: sums of |A|^2 over the
// present components (not scaled by the pixel's area), and the first moments of all of it about
// the new origin, the dropped light where it would stand on a mesh without edges.
struct MovedLight {
  double kept = 0, dropped = 0;
  double sx = 0, sy = 0;

  double Total() const { return kept + dropped; }
  double DroppedShare() const { return Total() > 0 ? dropped / Total() : 0.0; }
  double CentroidX() const { return Total() > 0 ? sx / Total() : 0.0; }
  double CentroidY() const { return Total() > 0 ? sy / Total() : 0.0; }
};

// Clears the pixels of the present components of a1, a2 whose source point x + (xs, ys) lies
// beyond the mesh: what a move by the phase ramp brought in across the opposite edge. With
// `light`, what was kept and cleared is summed there (a cleared pixel's light belongs one mesh
// length away, beyond the edge it left by), column by column in order, so the same bits whatever
// the thread count.
void ClearWhatCameRound(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2,
                        double xs, double ys, MovedLight* light = nullptr);

// With `light`, what the move kept on the mesh and what it cleared there, summed on the moved
// samples (ClearWhatCameRound): the share the move really dropped, which a sample-by-sample guess
// from where each sample would land misses by up to a column of the mesh.
bool MoveFieldByPhaseRamp(const MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                          ComplexArray& a2, double xs, double ys,
                          const TransformNotice& notice = {}, MovedLight* light = nullptr);

}  // namespace lumavert
