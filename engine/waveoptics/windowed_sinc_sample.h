// A field's value between its samples, wherever a field is taken at points that do not fall on
// the samples of its own mesh: a transmitted beam's spectrum is stretched by
// cos(theta_t)/cos(theta_i) in the plane of incidence, a turned emergent frame turns it, and a
// grating's orders shift it by fractions of a pixel. It sits with the transforms, below every
// element and option that moves a field onto another mesh, so that all of them take one sampler.
//
// The spectrum of a beam that fills a fraction of its mesh is sampled at only two or three
// points per 1/e radius. Bilinear interpolation between such samples spreads the spectrum: the
// beam is weighted by sinc^2(x/LMAX) and ghosts of it are folded in from the neighbouring periods,
// so a stretched spectrum loses or gains up to a few percent of power and its beam narrows. A
// sinc windowed by a Kaiser window over eight samples along each axis keeps both within 2e-4 for a
// beam of 1/e radius LMAX/10 or less.
//
// Where the point lies on the samples' lines (the fraction within kOnSample of 0 or 1, as
// reflection, normal incidence and equal indices place it up to rounding) the axis keeps the
// bilinear weights, and a point on the samples along both axes keeps the bilinear value bit for
// bit: the windowed sinc passes through the samples, so the two meet there.
//
// Arrays are NMAX x NMAY meshes (1-based, first index along X). Within four pixels of an edge an
// axis keeps the bilinear weights (with LocateOnMesh's wrap-around), so the kernel never reads
// across the period's seam.
#pragma once

#include <array>

#include "engine/core/engine_state.h"

namespace lumavert {

// How far from a sample, in pixels, a point still counts as lying on it: above the rounding of
// the traced directions on meshes of up to some ten thousand pixels across.
inline constexpr float kOnSample = 1.0f / 128.0f;

inline bool OnSampleLine(float fraction) {
  return fraction <= kOnSample || fraction >= 1.0f - kOnSample;
}

// The modified Bessel function of the first kind of order 0, which shapes the Kaiser windows, by
// its power series to the last bit of a double for the arguments the windows take (below 40).
double BesselI0(double x);

// BesselI0 with each term's division by k^2 taken as a product by a tabulated 1/k^2: within a
// unit or two in the last place of BesselI0, several times faster, for the kernels' tables of
// thousands of values (whose floats it leaves as BesselI0 gives them).
double BesselI0ForTable(double x);

// The values of `x` and `y` (a null array has the value 0) at the point between pixels (lowerX,
// lowerY) and the next ones with the fractions fx, fy of the way there (as LocateOnMesh gives
// them), on an nmax x nmay mesh: along each axis the windowed sinc, or the bilinear weights on a
// sample line. Both arrays are read with the same taps.
std::array<Complex, 2> WindowedSincSample(const ComplexArray* x, const ComplexArray* y, int nmax,
                                          int nmay, int lowerX, float fx, int lowerY, float fy);

// The taps of one axis: the sinc's eight pixels around the point, or the two of the bilinear
// weights on a sample line and near the mesh's edges (count 2).
inline constexpr int kMostSincTaps = 8;
struct AxisTaps {
  int count = 0;
  int pixel[kMostSincTaps];
  float weight[kMostSincTaps];
};

// The taps WindowedSincSample takes along an axis of n pixels for a point between pixel `lower`
// and the next one with the fraction `fraction` of the way there: for a resampling whose points
// share their place between the samples along a row or a column, such as a shift.
AxisTaps WindowedSincTaps(int lower, float fraction, int n);

// A point for WindowedSincSamples: the pixels below it and the fractions, as for
// WindowedSincSample.
struct SincPoint {
  int lowerX;
  float fx;
  int lowerY;
  float fy;
};

// The most points WindowedSincSamples takes at once: the widest lanes'.
inline constexpr int kMaxSincPoints = 16;

// WindowedSincSample of `count` points (up to kMaxSincPoints) into samples[0 .. count): for each
// point the same bits. The points that take the sinc along both axes have their taps worked out
// side by side, which makes them several times cheaper than one by one.
void WindowedSincSamples(const ComplexArray* x, const ComplexArray* y, int nmax, int nmay,
                         int count, const SincPoint* points, std::array<Complex, 2>* samples);

}  // namespace lumavert
