/*
 * Projects world points to pixels, holds the tree of a traced ray and keeps the list of root rays.
 * Both walks over a tree loop along one child and recurse into the other: Draw loops along the
 * first children, CollectByName along the second. The pointers handed out stay owned by the tree
 * or list and dangle once their ray is replaced or removed.
 */
#include "frontend/scene/core/ray.h"

#include <algorithm>

#include "frontend/scene/core/ray_angles.h"
#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {
namespace {

// Length in pixels of the piece drawn for a ray that no surface continued.
constexpr double kStubPixels = 50.0;

ScreenPoint StartOf(const CRay& ray, const RayProjection& projection, double scale) {
  return ProjectPoint(ray.x, ray.y, ray.z, projection, scale);
}

}  // namespace

ScreenPoint ProjectPoint(double x, double y, double z, const RayProjection& projection,
                         double scale) {
  const double* r0 = projection.r0;
  const double* r1 = projection.r1;
  // Saturating truncation: a ray sent off to a huge distance must not overflow the screen ints.
  const std::int64_t sx =
      std::int64_t{TruncateToScreen((x * r0[0] + y * r0[1] + z * r0[2]) * scale)} + projection.offX;
  const std::int64_t sy =
      std::int64_t{TruncateToScreen((x * r1[0] + y * r1[1] + z * r1[2]) * scale)} + projection.offY;
  // Saturated again, since a value already at the int limit can leave the range once the offset is
  // added. Truncating before the offset also matters: -0.5 with offset 10 gives 10, not 9.
  return {TruncateToScreen(static_cast<double>(sx)), TruncateToScreen(static_cast<double>(sy))};
}

// Without this call the members would go in reverse order of declaration, second_ before first_.
CRay::~CRay() { DeleteChildren(); }

CRay* CRay::SetFirstChild(std::unique_ptr<CRay> ray) {
  first_ = std::move(ray);
  return first_.get();
}

CRay* CRay::SetSecondChild(std::unique_ptr<CRay> ray) {
  second_ = std::move(ray);
  return second_.get();
}

void CRay::DeleteChildren() {
  first_.reset();
  second_.reset();
}

void CRay::Draw(MeshCanvas& canvas, const RayProjection& projection, double scale,
                const CanvasPen& pen) const {
  for (const CRay* ray = this; ray != nullptr; ray = ray->GetFirstChild()) {
    // The piece before this one already ended at this ray's start, so the drawing stops exactly
    // there.
    if (ray->leavesDestination) break;
    const ScreenPoint from = StartOf(*ray, projection, scale);
    ScreenPoint to;
    if (const CRay* next = ray->second_ ? ray->second_.get() : ray->first_.get()) {
      to = StartOf(*next, projection, scale);
    } else {
      // Dividing by scale cancels the factor in ProjectPoint: at scale 2 the stub is 25 units
      // long, which is 50 pixels before any foreshortening.
      const CVertex stub = AnglesToVector(ray->theta, ray->phi, kStubPixels / scale);
      to = ProjectPoint(ray->x + stub.x, ray->y + stub.y, ray->z + stub.z, projection, scale);
    }
    canvas.Line(from, to, pen);
    if (ray->second_) ray->second_->Draw(canvas, projection, scale, pen);
  }
}

// Appends a ray before its first subtree, and that before its second.
void CRay::CollectByName(const std::string& wanted, std::vector<const CRay*>& rays) const {
  for (const CRay* ray = this; ray != nullptr; ray = ray->GetSecondChild()) {
    if (ray->name == wanted) rays.push_back(ray);
    if (ray->first_) ray->first_->CollectByName(wanted, rays);
  }
}

CRay* CRayList::Append(std::unique_ptr<CRay> ray) {
  rays_.push_back(std::move(ray));
  return rays_.back().get();
}

CRay* CRayList::InsertAt(int index, std::unique_ptr<CRay> ray) {
  // With three rays, index 7 appends and -1 inserts at the front.
  index = std::clamp(index, 0, GetCount());
  return rays_.insert(rays_.begin() + index, std::move(ray))->get();
}

void CRayList::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return;
  rays_.erase(rays_.begin() + index);
}

CRay* CRayList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return rays_[static_cast<size_t>(index)].get();
}

}  // namespace lumavert::fe
