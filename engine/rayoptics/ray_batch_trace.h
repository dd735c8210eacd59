// Many rays through one system at once. The rays are taken in blocks, and a block walks the rows
// together: while the rows are glass faces into homogeneous media (flat, spherical or conic),
// apertures and the Destination plane, each row is crossed by all the block's rays in vector
// lanes, four rays side by side; a ray whose crossing leaves the common case there (a search for
// the crossing near the rim, a ray that is blocked, grazing or totally reflected) takes that row
// through the one-ray tracer instead. From the first other row (a mirror, a GRIN medium, a
// cylinder, an asphere, an axicon) every ray goes on alone with the one-ray tracer.
//
// The lanes make the one-ray tracer's operations in its order (no fused multiply-adds, correctly
// rounded roots and quotients), so every ray comes out with the bits RayTracer::Trace gives it,
// whatever the block it was traced in and however many threads share the work.
#pragma once

#include <span>

#include "engine/rayoptics/ray_tracer.h"

namespace lumavert {

// The instructions the lanes are made of: the widest the processor has (AVX2 where present), or
// the SSE2 pairs every x86-64 processor has. Both give the same bits.
enum class RayLanes { kWidest, kPairs };

// Traces rays[i] in place, as RayTracer::Trace does, and sets outcomes[i] (the spans have one
// length). The rays are shared among at most `threads` threads in long runs of neighbours.
void TraceRays(const TracedSystem& system, std::span<Ray> rays, std::span<TraceOutcome> outcomes,
               int threads, RayLanes lanes = RayLanes::kWidest);

}  // namespace lumavert
