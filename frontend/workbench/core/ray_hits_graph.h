// What the system view hands the ray hits dialog: the rays that start on one surface (collected
// from every initial ray's tree) and the dialog's graph curves - the hit points in the surface's
// own x and y, and the outline of its aperture (the rectangle of a cylinder, else the circles of
// the outer and inner aperture radii). GUI-free.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

class CGraph;
class CModel3D;
class CRay;
class CRayList;

// Empties `hits`, then appends, initial ray by initial ray, every ray of its tree made at the
// surface named `surfaceName`.
void CollectHits(const CRayList& rays, const std::string& surfaceName,
                 std::vector<const CRay*>& hits);

// The aperture as the hits graph outlines it: RAPERT (RAPER2 when RAPERT is not above 0), RAPER1,
// the shape and, for a cylinder, its half-length LLA and the azimuth LPHI of its axis.
struct HitsAperture {
  double outer = 0.0;
  double inner = 0.0;
  std::string shape;
  double halfLength = 0.0;
  double axisAngle = 0.0;  // degrees
};
HitsAperture ReadHitsAperture(const CModel3D& surfaceModel);

// Replaces the graph's curves: curve 0 the hits (data sets "X" and "Y" of their hitX and hitY,
// red circles without a line), then the aperture outline with the axes shown and no frame. A
// cylinder's outline is its rectangle 2·LLA by 2·R turned by LPHI; another shape gets the circle
// of R when R > 0 and that of RAPER1 when RAPER1 > 0. Without an outline the graph keeps its
// frame and shows no axes. Tick labels stay clear of the hits' markers and of the frame, and are
// written over the outline, centred on their ticks.
void FillRayHitsGraph(CGraph& graph, const std::vector<const CRay*>& hits,
                      const HitsAperture& aperture);

}  // namespace lumavert::fe
