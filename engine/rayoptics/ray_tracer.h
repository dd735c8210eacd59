// The ray tracer: one ray with its complex field vector through the resident geometric-optical
// system, surface row by surface row, until it reaches the Destination plane or is blocked.
//
// Lengths in vacuum wavelengths. The ray starts at (x, y, 0) in the incident frame with the
// caller's optical path; every straight segment of length t in a medium of index n adds t n.
// The field is transverse to the ray and n |E|^2 is the power the ray carries: refraction uses
// energy-consistent Fresnel factors, mirrors the complex reflection coefficients of their
// material, and the s and p components are carried across each interface. At the Destination
// plane the ray is expressed in the emergent frame EMROT.
//
// A tracer keeps its work records (current surface, ray state, GRIN medium, travel bound) in a
// RayTracer object of its own, so rays may be traced on several threads at once, one tracer each.
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine_arrays.h"
#include "engine/rayoptics/grin_medium.h"
#include "engine/rayoptics/surface_geometry.h"

namespace lumavert {

// The rows of a system up to its Destination row (or all ITEMS rows when it has none), with the
// emergent frame and the index of the incident space.
struct TracedSystem {
  std::vector<SurfaceRecord> rows;
  std::array<float, 9> EMROT{};
  float NVIRON = 1;
  int ITEMS = 0;
};

TracedSystem LoadTracedSystem(const Array2D<double>& systab, int items,
                              const std::array<float, 9>& emrot, float nviron);

// A ray: on entry (x, y, optical path) in the incident frame, its unit direction and field; on
// emission (x', y', optical path), direction and field in the emergent frame.
struct Ray {
  Vector3 P{};
  Vector3 U{};
  ComplexVector3 E{};
};

struct TraceOutcome {
  int status = 0;       // 0 emitted at the Destination plane, -1 blocked
  int blockingRow = 0;  // the row that blocked the ray (ITEMS + 1 when no Destination was met)
};

enum class MediumWord { kFree, kHomogeneous, kGradient };

// Where a ray stands between two rows of its walk: point, direction, field and optical path.
struct RayWalk {
  Vector3 p{};
  Vector3 u{};
  ComplexVector3 e{};
  double opl = 0;
};

enum class RowStep { kOn, kBlocked, kEmitted };

class RayTracer {
 public:
  explicit RayTracer(const TracedSystem& system) : system_(system) {}
  TraceOutcome Trace(Ray& ray);

  // For a walk that a caller has taken through the rows before `first` itself, in homogeneous
  // media only, ending in index n: the rest of the walk, as Trace would go on with it.
  TraceOutcome Resume(std::size_t first, double n, RayWalk& walk, Ray& ray);
  // One row of such a walk, entered in index n: kEmitted fills `ray`.
  RowStep StepHomogeneous(const SurfaceRecord& sf, double n, RayWalk& walk, Ray& ray);

 private:
  TraceOutcome Walk(std::size_t first, RayWalk& walk, Ray& ray);
  RowStep Step(const SurfaceRecord& sf, RayWalk& walk, Ray& ray);
  // The interaction at a crossing point with normal N; false blocks.
  bool Interact(const SurfaceRecord& sf, Vector3& p, Vector3& u, ComplexVector3& e,
                const Vector3& normal);
  bool EnterMedium(const SurfaceRecord& sf, const Vector3& p, double& nBeyond, double& coating);

  const TracedSystem& system_;
  // Work records of the ray being traced.
  RayState rayState_;
  GrinMedium grin_;
  MediumWord medium_ = MediumWord::kFree;
  double n_ = 1;
  double len_ = 0;  // GRIN travel bound
  Vector3 entryVertex_{};
  double gradient_ = 0;
};

// The ray as it leaves at the Destination row `sf`: (x', y', optical path), direction and field
// in the emergent frame EMROT.
void EmitRay(const TracedSystem& system, const SurfaceRecord& sf, const RayWalk& walk, Ray& ray);

// The polarization state of an emergent ray: the angles Psi and Eta of its ellipse in the ray's
// own frame, or `weak` when the field is too weak to tell.
struct PolarizationAngles {
  float psi = 0;
  float eta = 0;
  bool weak = false;
};
PolarizationAngles EmergentPolarization(const Vector3& u, const ComplexVector3& e);

}  // namespace lumavert
