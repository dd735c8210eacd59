// Rays of the system view's preview tracer. A CRay is one straight piece of a traced ray: a start
// point in world coordinates (the system's length units) and a direction (theta, phi in degrees,
// see ray_angles.h). Each surface the ray meets adds continuations below it: the first child is
// the refracted ray (or the ray leaving the destination), the second the reflected ray of a
// mirror, so a traced initial ray is the root of a tree. A ray owns its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/canvas.h"

namespace lumavert::fe {

// The view's projection of world points onto the screen: screen x is
// trunc((x r0[0] + y r0[1] + z r0[2]) × scale) + offX, screen y the same with r1 and offY.
struct RayProjection {
  int offX = 0;
  int offY = 0;
  double r0[3] = {1.0, 0.0, 0.0};
  double r1[3] = {0.0, 1.0, 0.0};
};

ScreenPoint ProjectPoint(double x, double y, double z, const RayProjection& projection,
                         double scale);

class CRay {
 public:
  CRay() = default;
  CRay(double x, double y, double z, double theta, double phi)
      : x(x), y(y), z(z), theta(theta), phi(phi) {}
  virtual ~CRay();
  CRay(const CRay&) = delete;
  CRay& operator=(const CRay&) = delete;

  CRay* GetFirstChild() const { return first_.get(); }
  CRay* GetSecondChild() const { return second_.get(); }
  // Destroys the child's old subtree and puts `ray` in its place; returns the new child.
  CRay* SetFirstChild(std::unique_ptr<CRay> ray);
  CRay* SetSecondChild(std::unique_ptr<CRay> ray);
  // Destroys both subtrees, the first child's before the second's.
  void DeleteChildren();

  // Draws the ray, its chain of first children and every reflected subtree with `pen`: each
  // piece runs from its start to the start of its second child, else of its first child, else
  // 50 pixels along its own direction. The drawing of a ray ends at the destination plane: the
  // continuation the destination made is not drawn.
  void Draw(MeshCanvas& canvas, const RayProjection& projection, double scale,
            const CanvasPen& pen) const;
  // Appends every ray of the tree whose name equals `name` (case-sensitive) to `rays`.
  void CollectByName(const std::string& name, std::vector<const CRay*>& rays) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double theta = 0.0;
  double phi = 0.0;
  double hitX = 0.0;  // start in the local frame of the surface that made the ray; 0 initially
  double hitY = 0.0;
  std::string name;  // object name of the surface that made the ray; empty for an initial ray
  // Made where the ray crossed the destination plane: it carries the trace on through any later
  // objects and the hits on the destination, but is no part of the drawn system.
  bool leavesDestination = false;

 private:
  std::unique_ptr<CRay> first_;
  std::unique_ptr<CRay> second_;
};

// The system view's initial rays, owned.
class CRayList {
 public:
  int GetCount() const { return static_cast<int>(rays_.size()); }
  CRay* Append(std::unique_ptr<CRay> ray);
  // Inserts at `index` (clamped to 0 … count); returns the ray.
  CRay* InsertAt(int index, std::unique_ptr<CRay> ray);
  // Destroys the ray at `index`; another index changes nothing.
  void RemoveAt(int index);
  void RemoveAll() { rays_.clear(); }
  CRay* GetAt(int index) const;

 private:
  std::vector<std::unique_ptr<CRay>> rays_;
};

}  // namespace lumavert::fe
