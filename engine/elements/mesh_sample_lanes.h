// Where lanes of samples fall on a mesh and their bilinear interpolation: LocateOnAxis and
// InterpolateOnMesh (mesh_geometry.h) for several samples at once, lane i giving exactly what the
// scalar functions give for sample i (float_lanes.h).
#pragma once

#include <cstddef>

#include "engine/core/engine_arrays.h"
#include "engine/elements/float_lanes.h"

namespace lumavert {

// The pixel below a lane's sample along one axis of the mesh, as LocateOnAxis finds it; `live`
// loses the lanes whose sample lies off the axis. The axis holds points (count >= 1, spacing > 0):
// the caller refuses a mesh without them, as LocateOnAxis does.
struct AxisLanes {
  IntLanes lower, upper;
  FloatLanes fraction;
};

inline AxisLanes LocateOnAxisLanes(FloatLanes x, float spacing, int half, int count,
                                   LaneMask& live) {
  const FloatLanes t = x / Broadcast(spacing);
  live &= Abs(t) <= Broadcast(static_cast<float>(count) + 2.0f);
  // Lanes already dropped may hold anything: they are truncated as 0.
  const IntLanes start = Truncate(Select(live, t, FloatLanes{})) + (x < FloatLanes{});
  AxisLanes axis;
  axis.fraction = t - ToFloat(start);
  IntLanes lower = start + BroadcastInt(half + 1);
  live &= (lower >= IntLanes{}) & (lower <= BroadcastInt(count));
  lower = Select(lower == IntLanes{}, BroadcastInt(count), lower);
  axis.lower = lower;
  axis.upper = Select(lower == BroadcastInt(count), BroadcastInt(1), lower + BroadcastInt(1));
  return axis;
}

// The offsets in a mesh array of the four pixels around each lane's sample: (I, J), (I, J1),
// (I1, J), (I1, J1). Lanes that are not live take pixel (1, 1), so every load stays in the array.
struct CornerOffsets {
  std::size_t at[4][kLaneCount];
};

inline CornerOffsets FindCornerOffsets(const AxisLanes& x, const AxisLanes& y, LaneMask live,
                                       int rows) {
  const IntLanes first = BroadcastInt(1);
  const IntLanes i0 = Select(live, x.lower, first), i1 = Select(live, x.upper, first);
  const IntLanes j0 = Select(live, y.lower, first), j1 = Select(live, y.upper, first);
  CornerOffsets o;
  for (int i = 0; i < kLaneCount; ++i) {
    const std::size_t column0 = static_cast<std::size_t>(j0[i] - 1) * rows;
    const std::size_t column1 = static_cast<std::size_t>(j1[i] - 1) * rows;
    o.at[0][i] = static_cast<std::size_t>(i0[i] - 1) + column0;
    o.at[1][i] = static_cast<std::size_t>(i0[i] - 1) + column1;
    o.at[2][i] = static_cast<std::size_t>(i1[i] - 1) + column0;
    o.at[3][i] = static_cast<std::size_t>(i1[i] - 1) + column1;
  }
  return o;
}

// The bilinear sample of InterpolateOnMesh in every lane.
inline ComplexLanes InterpolateOnMeshLanes(const ComplexArray& b, const CornerOffsets& o,
                                           const AxisLanes& x, const AxisLanes& y) {
  ComplexLanes corner[4];
  for (int c = 0; c < 4; ++c) {
    corner[c] = LoadComplexLanes(b.data(), o.at[c]);
  }
  const FloatLanes one = Broadcast(1.0f);
  const FloatLanes gx = one - x.fraction, gy = one - y.fraction, fx = x.fraction, fy = y.fraction;
  return {
      gx * (gy * corner[0].re + fy * corner[1].re) + fx * (gy * corner[2].re + fy * corner[3].re),
      gx * (gy * corner[0].im + fy * corner[1].im) + fx * (gy * corner[2].im + fy * corner[3].im)};
}

}  // namespace lumavert
