// The incident spectrum sampled at a batch of points a few lanes at a time: for each point the
// bits SpectrumSampler gives it alone (mesh_sample_lanes.h), the four pixels around it in two loads
// of neighbouring pairs wherever none of the batch's points falls in the fold along X, and the
// points between the samples' lines taken again through the windowed sinc, the batch's at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/elements/plane_wave_mapping.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/mesh_sample_lanes.h"

namespace lumavert {

// The samples of the points (x[i], y[i]), i < count, whose lit[i] is 1: lit[i] becomes 0 for a
// point off the mesh, and ex, ey take the samples (0 for an absent component, anything where lit
// is 0). Always inline, so that a caller compiled for AVX2 can take it eight lanes wide.
template <class F = FloatLanes4>
[[gnu::always_inline]] inline void SampleSpectrumInLanes(const SpectrumSampler& sample, int count,
                                                         const float* x, const float* y, int* lit,
                                                         float* exRe, float* exIm, float* eyRe,
                                                         float* eyIm) {
  using I = IntLanesOf<F>;
  constexpr int kLaneCount = Lanes<F>::kCount;
  const MESH& mesh = sample.Mesh();
  const bool holdsPoints = mesh.NMAX >= 1 && mesh.NMAY >= 1 && mesh.DX > 0 && mesh.DY > 0;
  // Where the arrays suit FindPairOffsets, the four pixels of a sample come in two loads.
  const ComplexArray& ax = sample.X();
  const ComplexArray& ay = sample.Y();
  const bool paired = ax.rows() == ay.rows() && ax.cols() == ay.cols() && ax.rows() >= 2 &&
                      ax.size() < (std::size_t{1} << 31);
  for (int first = 0; first < count; first += kLaneCount) {
    const int n = std::min(kLaneCount, count - first);
    // Whole registers where the batch fills them (copies of a fixed size take single loads and
    // stores), lane by lane at its end.
    const bool whole = n == kLaneCount;
    F xs{}, ys{};
    I in{};
    if (whole) {
      std::memcpy(&xs, x + first, sizeof xs);
      std::memcpy(&ys, y + first, sizeof ys);
      std::memcpy(&in, lit + first, sizeof in);
    } else {
      std::memcpy(&xs, x + first, n * sizeof(float));
      std::memcpy(&ys, y + first, n * sizeof(float));
      std::memcpy(&in, lit + first, n * sizeof(int));
    }
    // The band's edge at +LMAX/2 is the mesh's first sample (FoldOntoMesh), judged on the
    // quotient the location is worked out from: a reflection's image of the Nyquist line at +v_N,
    // whose wave shares the line's sample with the wave of -v_N, fell off the mesh where 2v
    // rounded below LMAY, and the line kept half its light.
    xs = FoldOntoMeshLanes(xs, xs / Lanes<F>::Broadcast(mesh.DX), mesh.LMAX, mesh.NMAX);
    ys = FoldOntoMeshLanes(ys, ys / Lanes<F>::Broadcast(mesh.DY), mesh.LMAY, mesh.NMAY);
    I live = holdsPoints ? -in : I{};
    const AxisLanes<F> atX = LocateOnAxisLanes(xs, mesh.DX, mesh.NMAXH, mesh.NMAX, live);
    const AxisLanes<F> atY = LocateOnAxisLanes(ys, mesh.DY, mesh.NMAYH, mesh.NMAY, live);
    ComplexLanes<F> ex{}, ey{};
    PairOffsets<F> pairs;
    if (paired && FindPairOffsets(atX, atY, live, sample.X().rows(), pairs)) {
      if (sample.XOn()) ex = InterpolatePairsOnMeshLanes(sample.X(), pairs, atX, atY);
      if (sample.YOn()) ey = InterpolatePairsOnMeshLanes(sample.Y(), pairs, atX, atY);
    } else {
      // AX and AY are arrays of one size; the offsets are found again only if they were not.
      const CornerOffsets<F> corners = FindCornerOffsets(atX, atY, live, sample.X().rows());
      if (sample.XOn()) ex = InterpolateOnMeshLanes(sample.X(), corners, atX, atY);
      if (sample.YOn()) {
        ey = sample.Y().rows() == sample.X().rows()
                 ? InterpolateOnMeshLanes(sample.Y(), corners, atX, atY)
                 : InterpolateOnMeshLanes(
                       sample.Y(), FindCornerOffsets(atX, atY, live, sample.Y().rows()), atX, atY);
      }
    }
    SampleBetweenSamplesLanes<F>(sample.X(), sample.XOn(), sample.Y(), sample.YOn(), mesh.NMAX,
                                 mesh.NMAY, atX, atY, live, ex, ey, sample.Fine());
    const I litNow = -live;  // 1 where live
    if (whole) {
      std::memcpy(lit + first, &litNow, sizeof litNow);
      std::memcpy(exRe + first, &ex.re, sizeof ex.re);
      std::memcpy(exIm + first, &ex.im, sizeof ex.im);
      std::memcpy(eyRe + first, &ey.re, sizeof ey.re);
      std::memcpy(eyIm + first, &ey.im, sizeof ey.im);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      lit[first + i] = litNow[i];
      exRe[first + i] = ex.re[i];
      exIm[first + i] = ex.im[i];
      eyRe[first + i] = ey.re[i];
      eyIm[first + i] = ey.im[i];
    }
  }
}

}  // namespace lumavert
