// Where lanes of samples fall on a mesh and their bilinear interpolation: LocateOnAxis and
// InterpolateOnMesh (mesh_geometry.h) for several samples at once, lane i giving exactly what the
// scalar functions give for sample i (vector_lanes.h).
//
// Every function here is always inline: its lanes are passed by value, and a copy made outside
// an AVX2 caller would take them in another register convention than that caller hands them
// over in (a test's eight-lane sampler received garbage lanes once a helper grew past GCC's
// inlining limits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/engine_arrays.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {

// The pixel below a lane's sample along one axis of the mesh, as LocateOnAxis finds it.
template <class F>
struct AxisLanes {
  IntLanesOf<F> lower, upper;
  F fraction;
};

// The pixel below each lane's sample from t = x/spacing and the lanes where x < 0, for samples
// that lie on the axis (LocateOnAxisLanesAt's tests pass for them).
template <class F>
[[gnu::always_inline]] inline AxisLanes<F> PlaceOnAxisLanes(F t, IntLanesOf<F> negative, int half,
                                                            int count) {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  // A set mask is -1.
  const I start = Truncate(t) + negative;
  AxisLanes<F> axis;
  axis.fraction = t - ToFloat<F>(start);
  I lower = start + L::BroadcastInt(half + 1);
  axis.lower = SelectInt(lower == I{}, L::BroadcastInt(count), lower);
  axis.upper = SelectInt(axis.lower == L::BroadcastInt(count), L::BroadcastInt(1),
                         axis.lower + L::BroadcastInt(1));
  return axis;
}

// LocateOnAxisLanes from t = x/spacing, worked out by the caller, and the lanes where x < 0.
template <class F>
[[gnu::always_inline]] inline AxisLanes<F> LocateOnAxisLanesAt(F t, IntLanesOf<F> negative,
                                                               int half, int count,
                                                               IntLanesOf<F>& live) {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  live &= Abs(t) <= L::Broadcast(static_cast<float>(count) + 2.0f);
  // Lanes already dropped may hold anything: they are truncated as 0.
  const AxisLanes<F> axis = PlaceOnAxisLanes<F>(Select<F>(live, t, F{}), negative, half, count);
  // The pixel before the first, 0, is the last one (the fold).
  live &= (axis.lower > I{}) & (axis.lower <= L::BroadcastInt(count));
  return axis;
}

// `live` loses the lanes whose sample lies off the axis. The axis holds points (count >= 1,
// spacing > 0): the caller refuses a mesh without them, as LocateOnAxis does.
template <class F>
[[gnu::always_inline]] inline AxisLanes<F> LocateOnAxisLanes(F x, float spacing, int half,
                                                             int count, IntLanesOf<F>& live) {
  return LocateOnAxisLanesAt<F>(x / Lanes<F>::Broadcast(spacing), x < F{}, half, count, live);
}

// The offsets in a mesh array of the four pixels around each lane's sample: (I, J), (I, J1),
// (I1, J), (I1, J1). Lanes that are not live take pixel (1, 1), so every load stays in the array.
template <class F>
struct CornerOffsets {
  std::size_t at[4][Lanes<F>::kCount];
};

template <class F>
[[gnu::always_inline]] inline CornerOffsets<F> FindCornerOffsets(const AxisLanes<F>& x,
                                                                 const AxisLanes<F>& y,
                                                                 IntLanesOf<F> live, int rows) {
  using I = IntLanesOf<F>;
  const I first = Lanes<F>::BroadcastInt(1);
  const I i0 = SelectInt(live, x.lower, first), i1 = SelectInt(live, x.upper, first);
  const I j0 = SelectInt(live, y.lower, first), j1 = SelectInt(live, y.upper, first);
  CornerOffsets<F> o;
  for (int i = 0; i < Lanes<F>::kCount; ++i) {
    const std::size_t column0 = static_cast<std::size_t>(j0[i] - 1) * rows;
    const std::size_t column1 = static_cast<std::size_t>(j1[i] - 1) * rows;
    o.at[0][i] = static_cast<std::size_t>(i0[i] - 1) + column0;
    o.at[1][i] = static_cast<std::size_t>(i0[i] - 1) + column1;
    o.at[2][i] = static_cast<std::size_t>(i1[i] - 1) + column0;
    o.at[3][i] = static_cast<std::size_t>(i1[i] - 1) + column1;
  }
  return o;
}

// InterpolateOnMesh's sum over the corners (I, J), (I, J1), (I1, J), (I1, J1) in every lane.
template <class F>
[[gnu::always_inline]] inline ComplexLanes<F> BilinearLanes(const ComplexLanes<F> (&corner)[4],
                                                            const AxisLanes<F>& x,
                                                            const AxisLanes<F>& y) {
  const F one = Lanes<F>::Broadcast(1.0f);
  const F gx = one - x.fraction, gy = one - y.fraction, fx = x.fraction, fy = y.fraction;
  return {
      gx * (gy * corner[0].re + fy * corner[1].re) + fx * (gy * corner[2].re + fy * corner[3].re),
      gx * (gy * corner[0].im + fy * corner[1].im) + fx * (gy * corner[2].im + fy * corner[3].im)};
}

// The bilinear sample of InterpolateOnMesh in every lane.
template <class F>
[[gnu::always_inline]] inline ComplexLanes<F> InterpolateOnMeshLanes(const ComplexArray& b,
                                                                     const CornerOffsets<F>& o,
                                                                     const AxisLanes<F>& x,
                                                                     const AxisLanes<F>& y) {
  ComplexLanes<F> corner[4];
  for (int c = 0; c < 4; ++c) corner[c] = Lanes<F>::Gather(b.data(), o.at[c]);
  return BilinearLanes(corner, x, y);
}

// Where no lane's sample lies in the fold along X (I1 = I + 1), the pixels (I1, J) and (I1, J1)
// follow (I, J) and (I, J1) in memory, so that each lane's sample takes two loads of a pair of
// pixels instead of four. The offsets of (I, J) and (I, J1); lanes that are not live take pixel
// (1, 1), and the caller's arrays hold at least two rows and fewer than 2^31 elements.
template <class F>
struct PairOffsets {
  std::int32_t at[2][Lanes<F>::kCount];
};

// The offsets of the pairs from i, I - 1 of the live lanes, none of them in the fold along X.
template <class F>
[[gnu::always_inline]] inline void SetPairOffsets(IntLanesOf<F> i, const AxisLanes<F>& y,
                                                  IntLanesOf<F> live, int rows, PairOffsets<F>& o) {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  const I one = L::BroadcastInt(1);
  const I r = L::BroadcastInt(rows);
  i = SelectInt(live, i, I{});
  const I at0 = i + (SelectInt(live, y.lower, one) - one) * r;
  const I at1 = i + (SelectInt(live, y.upper, one) - one) * r;
  std::memcpy(o.at[0], &at0, sizeof at0);
  std::memcpy(o.at[1], &at1, sizeof at1);
  // The offsets go through memory: GCC would otherwise take them out of the register lane by
  // lane, which costs more than the loads they address.
  asm volatile("" : : "r"(o.at) : "memory");
}

// False, with `o` unset, when a live lane's sample lies in the fold along X.
template <class F>
[[gnu::always_inline]] inline bool FindPairOffsets(const AxisLanes<F>& x, const AxisLanes<F>& y,
                                                   IntLanesOf<F> live, int rows,
                                                   PairOffsets<F>& o) {
  using L = Lanes<F>;
  const IntLanesOf<F> one = L::BroadcastInt(1);
  if (L::Any(live & (x.upper != x.lower + one))) return false;
  SetPairOffsets<F>(x.lower - one, y, live, rows, o);
  return true;
}

// InterpolateOnMeshLanes through the pairs of FindPairOffsets: the same corners, the same bits.
template <class F>
[[gnu::always_inline]] inline ComplexLanes<F> InterpolatePairsOnMeshLanes(const ComplexArray& b,
                                                                          const PairOffsets<F>& o,
                                                                          const AxisLanes<F>& x,
                                                                          const AxisLanes<F>& y) {
  ComplexLanes<F> corner[4];
  Lanes<F>::GatherPairs(b.data(), o.at[0], corner[0], corner[2]);
  Lanes<F>::GatherPairs(b.data(), o.at[1], corner[1], corner[3]);
  return BilinearLanes(corner, x, y);
}

// The samples ex (from ax when xOn) and ey (from ay when yOn) of the live lanes whose point lies
// between the samples' lines along X or Y, taken again by WindowedSincSamples on the nmax x nmay
// mesh, or through `fine`, the band-limited spectrum of the same samples, when one is given (and
// then the lanes on the samples up to rounding take the nearest sample); the bilinear samples on
// the lines stay as they are otherwise. atX.lower and atY.lower must be set in those lanes.
template <class F>
[[gnu::always_inline]] inline void SampleBetweenSamplesLanes(
    const ComplexArray& ax, bool xOn, const ComplexArray& ay, bool yOn, int nmax, int nmay,
    const AxisLanes<F>& atX, const AxisLanes<F>& atY, IntLanesOf<F> live, ComplexLanes<F>& ex,
    ComplexLanes<F>& ey, const BandLimitedSpectrum* fine = nullptr) {
  using L = Lanes<F>;
  const float near = fine != nullptr ? kOnBandLimitedSample : kOnSample;
  const F low = L::Broadcast(near), high = L::Broadcast(1.0f - near);
  const IntLanesOf<F> onX = (atX.fraction <= low) | (atX.fraction >= high);
  const IntLanesOf<F> onY = (atY.fraction <= low) | (atY.fraction >= high);
  const IntLanesOf<F> between = live & ~(onX & onY);
  if (fine != nullptr) {
    // On the samples up to rounding, the nearest sample rather than the bilinear value.
    const IntLanesOf<F> on = live & onX & onY;
    for (int i = 0; i < L::kCount; ++i) {
      if (on[i] == 0 || (atX.fraction[i] == 0.0f && atY.fraction[i] == 0.0f)) continue;
      const int lowerX = atX.lower[i], lowerY = atY.lower[i];
      const int j = atX.fraction[i] < 0.5f ? lowerX : (lowerX == nmax ? 1 : lowerX + 1);
      const int k = atY.fraction[i] < 0.5f ? lowerY : (lowerY == nmay ? 1 : lowerY + 1);
      if (xOn) ex.re[i] = ax(j, k).real(), ex.im[i] = ax(j, k).imag();
      if (yOn) ey.re[i] = ay(j, k).real(), ey.im[i] = ay(j, k).imag();
    }
  }
  if (!L::Any(between)) return;
  static_assert(L::kCount <= kMaxSincPoints);
  SincPoint points[L::kCount];
  int lane[L::kCount];
  int count = 0;
  for (int i = 0; i < L::kCount; ++i) {
    if (between[i] == 0) continue;
    lane[count] = i;
    points[count++] = {atX.lower[i], atX.fraction[i], atY.lower[i], atY.fraction[i]};
  }
  std::array<Complex, 2> samples[L::kCount];
  if (fine != nullptr) {
    fine->AtPoints(count, points, samples);
  } else {
    WindowedSincSamples(xOn ? &ax : nullptr, yOn ? &ay : nullptr, nmax, nmay, count, points,
                        samples);
  }
  for (int p = 0; p < count; ++p) {
    const int i = lane[p];
    const auto [x, y] = samples[p];
    if (xOn) ex.re[i] = x.real(), ex.im[i] = x.imag();
    if (yOn) ey.re[i] = y.real(), ey.im[i] = y.imag();
  }
}

}  // namespace lumavert
