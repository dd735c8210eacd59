/*
 * Copies ray values into plain hits and derives from them what is displayed. RayHitsReadout passes
 * the cursor to FindNearestHit and formats the hit it gets back. That hit is a pointer into the
 * caller's vector, valid only while the vector is unchanged.
 */
#include "frontend/scene/core/ray_hits.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/ray.h"

namespace lumavert::fe {

RayHit HitOf(const CRay& ray) {
  return {ray.x, ray.y, ray.z, ray.theta, ray.phi, ray.hitX, ray.hitY};
}

std::vector<RayHit> HitsOf(const std::vector<const CRay*>& rays) {
  std::vector<RayHit> hits;
  for (const CRay* ray : rays) {
    if (ray != nullptr) hits.push_back(HitOf(*ray));
  }
  return hits;
}

// Compares squared distances, which order alike: from (0, 0) the hit (3, 4) counts 25 and loses to
// (4, 1) with 17. A distance that is NaN never compares less, so such a hit is not chosen.
const RayHit* FindNearestHit(const std::vector<RayHit>& hits, double x, double y) {
  const RayHit* nearest = nullptr;
  double best = 1e99;
  for (const RayHit& hit : hits) {
    const double distance = (x - hit.hitX) * (x - hit.hitX) + (y - hit.hitY) * (y - hit.hitY);
    if (distance < best) {
      best = distance;
      nearest = &hit;
    }
  }
  return nearest;
}

std::string FormatHitValue(double value) { return FormatC("%# 08.04f", value); }

RayHitsTexts RayHitsReadout(const std::vector<RayHit>& hits, double cursorX, double cursorY) {
  RayHitsTexts texts;
  texts.fill("0");
  texts[kHitCursorX] = FormatHitValue(cursorX);
  texts[kHitCursorY] = FormatHitValue(cursorY);
  const RayHit* nearest = FindNearestHit(hits, cursorX, cursorY);
  if (nearest == nullptr) return texts;
  // Indexed by RayHitsField below, so the order must match the enum from kHitRayX to kHitSurfaceY.
  const double values[] = {nearest->x,   nearest->y,    nearest->z,   nearest->theta,
                           nearest->phi, nearest->hitX, nearest->hitY};
  for (int field = kHitRayX; field <= kHitSurfaceY; ++field) {
    texts[field] = FormatHitValue(values[field]);
  }
  return texts;
}

std::string RayHitsTitle(const std::string& surfaceName, int hitPoints) {
  std::string title = "Surface: " + surfaceName;
  if (hitPoints >= 0) title += FormatC(" Hits: %d ", hitPoints);
  return title;
}

bool HasSymmetricHitRange(const std::string& surfaceName, bool apertureOutlined) {
  if (apertureOutlined) return true;
  // "My Dest" is found at 3 and counts; "Dest 1" is found at 0 and does not.
  const std::size_t at = surfaceName.find("Dest");
  return at != std::string::npos && at > 0;
}

}  // namespace lumavert::fe
