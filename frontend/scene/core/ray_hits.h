// The rules of the ray hits dialog, without its widgets: which hit lies nearest to the cursor, the
// texts of the nine read-only fields, the window title and when the graph's range is symmetric.
// Hits are rays that start on the shown surface; their hitX and hitY are the surface's own
// coordinates of the start.
//
// The dialog keeps copies of the hits' values, not the rays: the rays belong to trees that a new
// trace, Delete or Load of the initial rays destroys while the dialog stays open.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lumavert::fe {

class CRay;

// What the dialog shows of one hit.
struct RayHit {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double theta = 0.0;
  double phi = 0.0;
  double hitX = 0.0;
  double hitY = 0.0;
};

RayHit HitOf(const CRay& ray);
// The values of the rays in their order (none for a null entry).
std::vector<RayHit> HitsOf(const std::vector<const CRay*>& rays);

// The hit whose (hitX, hitY) lies nearest to (x, y); of hits at equal distance the first in the
// list. None for an empty list.
const RayHit* FindNearestHit(const std::vector<RayHit>& hits, double x, double y);

// A field's value: "%# 08.04f", at least eight characters with four decimals and a blank in place
// of a plus sign (1.5 gives " 01.5000").
std::string FormatHitValue(double value);

// The nine fields in their order on the dialog: the nearest ray's x, y, z, theta and phi, its
// position on the surface (hitX, hitY), and the cursor's x and y.
enum RayHitsField {
  kHitRayX,
  kHitRayY,
  kHitRayZ,
  kHitRayTheta,
  kHitRayPhi,
  kHitSurfaceX,
  kHitSurfaceY,
  kHitCursorX,
  kHitCursorY,
  kRayHitsFieldCount
};
using RayHitsTexts = std::array<std::string, kRayHitsFieldCount>;

// The texts for the cursor at (cursorX, cursorY): the cursor's coordinates and the nearest hit's
// values, each of those "0" when there is no hit.
RayHitsTexts RayHitsReadout(const std::vector<RayHit>& hits, double cursorX, double cursorY);

// "Surface: " + the name, and " Hits: %d " with the number of hit points when the graph has a
// curve of them (hitPoints below 0: none).
std::string RayHitsTitle(const std::string& surfaceName, int hitPoints);

// Whether the graph's range is made symmetric about the origin: the name holds "Dest" first at a
// position after its first character (a destination named by something before it). A name that
// begins with "Dest" is fitted with a margin like any other surface. A graph that outlines the
// surface's aperture (`apertureOutlined`) is symmetric too: the outline is centred on the axes,
// and its radius is then labelled alike on both sides of them.
bool HasSymmetricHitRange(const std::string& surfaceName, bool apertureOutlined = false);

}  // namespace lumavert::fe
