// The emergent wavefront: the rays that TRAY kept, scattered over the Destination plane, turned
// back into a beam on a regular mesh.
//
// Positions are in vacuum wavelengths until the very end, when the mesh returns to wavelengths of
// the new environment (index NVIRON, that of the medium in front of the Destination plane). Each
// ray owns cells of a fine auxiliary grid: first the cell it falls in and three neighbours, then
// cells won by a randomized growth that draws from the run's Park-Miller sequence in a fixed
// order, so the same rays always give the same beam. The rays' cells stay near the rays' convex
// hull: the growth reaches half a ray pitch beyond it, the area the outermost rays stand for, and
// the cells are then trimmed to one cell beyond it, so no ray's light reaches farther out than
// that. A ray's amplitude factor spreads its power evenly over the cells it won; each pixel of the
// new mesh whose centre lies within the trimmed region averages the phased fields of the owned
// cells under it, and the new beam is then scaled to carry the traced flux, which the averaging
// of the fields of different rays and the trimming would otherwise change.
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

// Per row of the fine grid, the first and last column (as real cell positions) of a region; a
// row whose first lies beyond its last holds none of it.
struct RowSpans {
  std::vector<double> low, high;
  bool Holds(double c, int r) const {
    if (r < 1 || r > static_cast<int>(low.size())) return false;
    const std::size_t row = static_cast<std::size_t>(r - 1);
    return c >= low[row] && c <= high[row];
  }
};

// The fine grid of size by size cells with a margin of M cells on every side. Cell (c, r),
// 1-based, has its centre at (xmin + (c - M) dx, ymin + (r - M) dy); its owner is 0 or the
// 1-based number of a ray.
//
// Two regions bound the rays' cells: the points within half a ray pitch (at least one cell) of
// the rays' convex hull, the area the outermost rays stand for, within which the growth gives each
// ray its share and so its amplitude; and the hull widened by one cell along each axis, the
// support of the new beam, to which the cells are trimmed before the resampling. Until the rays
// are assigned both are the whole grid.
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
  // free, the three cells to its right and above. The two regions are bounded here too; the
  // support holds every cell given to a ray.
  void AssignNearestCells(std::span<const EmergentRay> rays);
  // 2M checkerboard passes in which a free cell of the growth region takes the owner of one of
  // its owned neighbours, the k-th of them with probability 1/k.
  void Grow(ParkMiller& random);
  // Frees the cells beyond the support.
  void TrimToSupport();
  // Whether the point (x, y), vacuum wavelengths, lies within the support's span of the row it
  // falls in.
  bool Covers(double x, double y) const;
  const RowSpans& support() const { return support_; }
  // The number of cells each ray owns, for rays 1..count (index 0 unused).
  std::vector<std::int32_t> CellCounts(int count) const;

 private:
  std::size_t Offset(int c, int r) const {
    return static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(r - 1) * size_;
  }
  void BoundRegions(std::span<const EmergentRay> rays);

  int size_ = 0;
  int margin_ = 0;
  double dx_ = 0, dy_ = 0;
  double xmin_ = 0, ymin_ = 0;
  std::vector<std::int32_t> owners_;
  RowSpans growth_, support_;
};

// A ray's amplitude factor sqrt(ratio * pixelArea / (cells * dx * dy)), 0 for a ray owning no
// cell. `pixelArea` is that of an incident mesh pixel.
std::vector<float> AmplitudeFactors(const FineGrid& grid, std::span<const EmergentRay> rays,
                                    double pixelArea);

// The rays spread over the grid: their nearest cells, the growth, their amplitude factors
// (pixelArea that of an incident mesh pixel), and the cells trimmed to the support.
std::vector<float> SpreadRaysOverGrid(FineGrid& grid, std::span<const EmergentRay> rays,
                                      ParkMiller& random, double pixelArea);

// The new mesh's pixels (mesh in vacuum wavelengths): AX, AY, AZ the averaged fields of the owned
// cells under each pixel whose centre the grid covers, WRKY the intensity; cleared elsewhere over
// the whole arrays.
struct ResampledBeam {
  double power = 0;   // sum of |AX|^2 + |AY|^2 over the mesh
  double zPower = 0;  // sum of |AZ|^2 over the mesh
  float peak = 0;     // the largest intensity, at its first pixel (jp, kp) in scan order
  int jp = 0, kp = 0;
};
ResampledBeam ResampleOnMesh(const FineGrid& grid, std::span<const EmergentRay> rays,
                             std::span<const float> factors, const MESH& mesh,
                             EngineArrays& arrays);

// Scales the resampled beam (mesh in vacuum wavelengths, index `nviron`) so that its power,
// NVIRON DX DY sum(|AX|^2 + |AY|^2) as the beam statistics take it, is `flux`. A beam without
// power stays as it is.
void ScaleToFlux(ResampledBeam& beam, double flux, float nviron, const MESH& mesh,
                 EngineArrays& arrays);

// The side of the fine-grid square each ray owns on average, in cells: about the ray pitch.
double CellsPerRayPitch(const FineGrid& grid, int rays);
// Below this many cells per ray pitch the cell counts of neighbouring rays differ too much for a
// smooth beam, and TRAY says so.
inline constexpr double kSmoothCellsPerPitch = 4;

// The whole construction for the rays TRAY kept (NVIRON already that of the emergent medium,
// FLUX their flux): the report, the wavefront analysis, the new mesh and the new beam carrying
// FLUX, its peak and Z power.
void BuildEmergentWavefront(EngineContext& context, std::vector<EmergentRay>& rays, int limit);

}  // namespace lumavert
