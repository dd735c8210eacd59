// The block walk of many rays. Lengths in vacuum wavelengths, as in the one-ray tracer. The lane
// steps themselves are in ray_crossing_lanes.inc, built here twice: with SSE2 for every x86-64
// processor and with AVX2 for those that have it.
#include "engine/rayoptics/ray_batch_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/platform/parallel_for.h"
#include "engine/platform/vector_lanes.h"

namespace lumavert {
namespace {

// A value of four rays side by side, and masks of four lanes. GCC builds the lane arithmetic from
// SSE2 pairs, or from whole AVX2 registers in the functions compiled for it.
using D4 = DoubleLanes4;
using M4 = IntLanesOf<D4>;

constexpr int kLanes = 4;
constexpr int kBlock = 256;  // rays per block: the block's lanes stay in the first-level cache

#define LANES_INLINE [[gnu::always_inline]] inline

// The rays of a block, a component per array.
struct Block {
  int count = 0;  // rays in use; the lanes beyond up to a multiple of four are never live
  alignas(32) double p[3][kBlock];
  alignas(32) double u[3][kBlock];
  alignas(32) double er[3][kBlock];
  alignas(32) double ei[3][kBlock];
  alignas(32) double opl[kBlock];
  alignas(32) std::int64_t live[kBlock];   // all ones while the ray walks with the block
  alignas(32) std::int64_t alone[kBlock];  // all ones: the row is the one-ray tracer's to do

  void Put(int i, const RayWalk& w) {
    for (int j = 0; j < 3; ++j) {
      p[j][i] = w.p[static_cast<std::size_t>(j)];
      u[j][i] = w.u[static_cast<std::size_t>(j)];
      er[j][i] = w.e[static_cast<std::size_t>(j)].real();
      ei[j][i] = w.e[static_cast<std::size_t>(j)].imag();
    }
    opl[i] = w.opl;
  }
  RayWalk Get(int i) const {
    RayWalk w;
    for (int j = 0; j < 3; ++j) {
      w.p[static_cast<std::size_t>(j)] = p[j][i];
      w.u[static_cast<std::size_t>(j)] = u[j][i];
      w.e[static_cast<std::size_t>(j)] = {er[j][i], ei[j][i]};
    }
    w.opl = opl[i];
    return w;
  }
};

enum class RowKind { kAlone, kGlass, kAperture, kDestination };

// The rows the lanes cross: glass faces into homogeneous media and apertures, flat, spherical or
// conic, and a flat Destination plane.
RowKind Classify(const SurfaceRecord& sf) {
  if (!sf.Known()) return RowKind::kAlone;
  const bool laneShape = sf.shape == 'F' || sf.shape == 'S' || sf.shape == 'C';
  if (sf.type == 'G' && sf.k >= 0 && laneShape) return RowKind::kGlass;
  if (sf.type == 'A' && laneShape) return RowKind::kAperture;
  if (sf.type == 'D' && sf.shape == 'F') return RowKind::kDestination;
  return RowKind::kAlone;
}

namespace pairs {
using L = SplitLanes<D4>;
#include "engine/rayoptics/ray_crossing_lanes.inc"
}  // namespace pairs

void RowPairs(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  pairs::RowLanes(sf, kind, n, b);
}

// The AVX2 set is built where GCC's target pragma is honoured; elsewhere (clang, other
// processors) every block takes the pairs.
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX2)
namespace wide {
using L = Lanes<D4>;
#include "engine/rayoptics/ray_crossing_lanes.inc"
}  // namespace wide
LUMAVERT_TARGET_END

LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
void RowWide(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  wide::RowLanes(sf, kind, n, b);
}

bool WideLanes() { return LanesSupported(InstructionSet::kAvx2); }
#else
void RowWide(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  RowPairs(sf, kind, n, b);
}

bool WideLanes() { return false; }
#endif

// Traces rays[0, count) (count at most kBlock).
void TraceBlock(const TracedSystem& system, RayTracer& tracer, Block& b, Ray* rays,
                TraceOutcome* outcomes, int count, bool wide) {
  b.count = (count + kLanes - 1) / kLanes * kLanes;
  for (int i = 0; i < b.count; ++i) {
    b.live[i] = i < count ? -1 : 0;
    if (i >= count) {
      b.Put(i, RayWalk{});
      continue;
    }
    const Ray& ray = rays[i];
    b.Put(i, RayWalk{{ray.P[0], ray.P[1], 0}, ray.U, ray.E, ray.P[2]});
  }
  double n = system.NVIRON;
  std::size_t row = 0;
  for (; row < system.rows.size(); ++row) {
    const SurfaceRecord& sf = system.rows[row];
    const RowKind kind = Classify(sf);
    if (kind == RowKind::kAlone) break;
    (wide ? RowWide : RowPairs)(sf, kind, n, b);
    for (int i = 0; i < count; ++i) {
      if (!b.live[i]) continue;
      if (b.alone[i]) {
        RayWalk walk = b.Get(i);
        const RowStep step = tracer.StepHomogeneous(sf, n, walk, rays[i]);
        if (step == RowStep::kOn) {
          b.Put(i, walk);
          continue;
        }
        outcomes[i] = step == RowStep::kEmitted ? TraceOutcome{} : TraceOutcome{-1, sf.row};
        b.live[i] = 0;
      } else if (kind == RowKind::kDestination) {
        EmitRay(system, sf, b.Get(i), rays[i]);
        outcomes[i] = {};
        b.live[i] = 0;
      }
    }
    if (kind == RowKind::kGlass) n = sf.n;
  }
  for (int i = 0; i < count; ++i) {
    if (!b.live[i]) continue;
    RayWalk walk = b.Get(i);
    outcomes[i] = tracer.Resume(row, n, walk, rays[i]);
  }
}

}  // namespace

void TraceRays(const TracedSystem& system, std::span<Ray> rays, std::span<TraceOutcome> outcomes,
               int threads, RayLanes lanes) {
  const bool wide = lanes == RayLanes::kWidest && WideLanes();
  const int count = static_cast<int>(rays.size());
  const int blocks = (count + kBlock - 1) / kBlock;
  ParallelFor(blocks, threads, [&](int begin, int end) {
    RayTracer tracer(system);
    auto block = std::make_unique<Block>();
    for (int k = begin; k < end; ++k) {
      const int first = k * kBlock;
      TraceBlock(system, tracer, *block, rays.data() + first, outcomes.data() + first,
                 std::min(kBlock, count - first), wide);
    }
  });
}

}  // namespace lumavert
