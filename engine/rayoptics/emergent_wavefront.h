// The emergent wavefront: the rays that TRAY kept, scattered over the Destination plane, turned
// back into a beam on a regular mesh.
//
// Positions are in vacuum wavelengths until the very end, when the mesh returns to wavelengths of
// the new environment (index NVIRON, that of the medium in front of the Destination plane). Each
// ray owns cells of a fine auxiliary grid: first the cell it falls in and three neighbours, then
// cells won by a randomized growth that draws from the run's Park-Miller sequence in a fixed
// order, so the same rays always give the same beam. A ray's amplitude factor spreads its power
// evenly over the cells it owns; each pixel of the new mesh averages the phased fields of the
// owned cells under it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/park_miller.h"
#include "engine/rayoptics/incident_ray_trace.h"

namespace lumavert {

// Where the rays lie in the Destination plane: their mean, the largest distance from it and
// their bounding rectangle.
struct RayRegion {
  double xc = 0, yc = 0, radius = 0;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
RayRegion RegionOfRays(std::span<const EmergentRay> rays);

// The fine grid of size by size cells with a margin of M cells on every side. Cell (c, r),
// 1-based, has its centre at (xmin + (c - M) dx, ymin + (r - M) dy); its owner is 0 or the
// 1-based number of a ray.
class FineGrid {
 public:
  FineGrid(const RayRegion& region, int size, int rays);

  int size() const { return size_; }
  int margin() const { return margin_; }
  double dx() const { return dx_; }
  double dy() const { return dy_; }
  double xmin() const { return xmin_; }
  double ymin() const { return ymin_; }
  std::int32_t& Owner(int c, int r) { return owners_[Offset(c, r)]; }
  std::int32_t Owner(int c, int r) const { return owners_[Offset(c, r)]; }

  // Each ray takes the cell it falls in (a later ray replaces an earlier one) and, when still
  // free, the three cells to its right and above.
  void AssignNearestCells(std::span<const EmergentRay> rays);
  // 2M checkerboard passes in which a free cell takes the owner of one of its owned neighbours,
  // the k-th of them with probability 1/k.
  void Grow(ParkMiller& random);
  // The number of cells each ray owns, for rays 1..count (index 0 unused).
  std::vector<std::int32_t> CellCounts(int count) const;

 private:
  std::size_t Offset(int c, int r) const {
    return static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(r - 1) * size_;
  }
  int size_ = 0;
  int margin_ = 0;
  double dx_ = 0, dy_ = 0;
  double xmin_ = 0, ymin_ = 0;
  std::vector<std::int32_t> owners_;
};

// A ray's amplitude factor sqrt(ratio * pixelArea / (cells * dx * dy)), 0 for a ray owning no
// cell. `pixelArea` is that of an incident mesh pixel.
std::vector<float> AmplitudeFactors(const FineGrid& grid, std::span<const EmergentRay> rays,
                                    double pixelArea);

// The new mesh's pixels (mesh in vacuum wavelengths): AX, AY, AZ the averaged fields of the owned
// cells under each pixel, WRKY the intensity; cleared elsewhere over the whole arrays.
struct ResampledBeam {
  double zPower = 0;  // sum of |AZ|^2 over the mesh
  float peak = 0;     // the largest intensity, at its first pixel (jp, kp) in scan order
  int jp = 0, kp = 0;
};
ResampledBeam ResampleOnMesh(const FineGrid& grid, std::span<const EmergentRay> rays,
                             std::span<const float> factors, const MESH& mesh,
                             EngineArrays& arrays);

// NMAX, NMAY (truncated) and LMAX, LMAY from COMMAND.DAT into MESH.
void ReadEmergentMeshAnswers(EngineContext& context);
// Message 247 or 248 and the end of the run for a mesh the arrays cannot hold.
void RefuseUnusableMesh(EngineContext& context);

// The whole construction for the rays TRAY kept (NVIRON already that of the emergent medium):
// the report, the wavefront analysis, the new mesh and the new beam, its peak and Z power.
void BuildEmergentWavefront(EngineContext& context, std::vector<EmergentRay>& rays, int limit);

}  // namespace lumavert
