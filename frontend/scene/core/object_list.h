// CObjectList: the objects of one scene. For a document they are its objects in command-file
// order, one per engine option block; for the geometric-optical system view its surfaces. The list
// keeps a separate drawing order by depth, a maximum count, the scene's centre and bounds and the
// document's global $-lines; it builds new objects from library models, names them uniquely,
// chains them one after the other along the beam and moves, scales and turns the whole scene.
//
// Storage: each object is held by its own std::unique_ptr, so a pointer to an object stays valid
// while other objects are inserted or removed; only removing the object itself (RemoveAt,
// DeleteObject, destroying the list) invalidates it. Callers may therefore keep the current object
// across insertions.
//
// Lengths are the models' (millimetres); screen coordinates are model x, y times the zoom,
// truncated toward zero, at zoom 1.0 for the bounds this list computes. Messages go to the
// geometry log (LogGeometryMessage), the limit box through ShowMessageBox.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/base/core/dollar_command.h"
#include "frontend/scene/core/canvas.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class CModel3D;

using ScreenRect = CMesh::ScreenRect;

class CObjectList {
 public:
  static constexpr int kDefaultMaxObjects = 5000;

  CObjectList() = default;
  virtual ~CObjectList();
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;

  // Builds a new object from the library model `model` and inserts it after `after` (before it
  // when `before` is set); without `after`, at the end (first when `before` is set). The object
  // is named "<model>_<n>" with the first free n, gets `objectDistance` (the profile's distance
  // between objects) as its spacing, is scaled like its anchor (`after`, else the last object)
  // and the scene is arranged again; a new first object then stands where the former first one
  // stood, the others behind it. None when the list is full (message box), without a model,
  // with an `after` that is not in the list, or when memory runs out (each logged).
  CMesh* InsertNewObject(CModel3D* model, CMesh* after, bool before, int objectDistance);
  // Inserts a default mesh at `index` (0 to count); none, with a logged error, for another index
  // or when memory runs out.
  CMesh* InsertAt(int index);
  // Destroys the object at `index` (0 to count − 1); another index is refused with a logged error.
  void RemoveAt(int index);
  // Exchanges the places of the objects at `first` and `second` (both 0 to count − 1; false and
  // nothing changed otherwise). Pointers to the objects stay valid.
  bool SwapAt(int first, int second);
  // Removes the first object with that name (logged), then arranges the scene, also when no
  // object had the name.
  void DeleteObject(const std::string& name);

  CMesh* FindMesh(const std::string& name) const;
  // The n-th object (from 1) whose model key is `key`; none when there are fewer, and none with a
  // logged error for n below 1.
  CMesh* FindByKey(const std::string& key, int n) const;
  // The object's index; the count when it is not in the list.
  int IndexOf(const CMesh* object) const;
  int GetCount() const { return static_cast<int>(meshes_.size()); }
  // The box's text when the list is full.
  std::string LimitMessage() const;
  // The object at `index`, none outside 0 to count − 1.
  CMesh* GetAt(int index) const;
  // Drawing order: indices into the list, smallest reference z first after SortByDepth.
  const std::vector<int>& GetOrder() const { return order_; }

  // The object whose screen rectangle, all four edges inside, holds `point`: the rectangle is
  // the pixels the object is drawn on, and an object seen edge-on is a line of no width that can
  // still be picked; of several, the one whose reference point has the largest z, the later one on
  // ties. `index` (when given) receives its index, −1 when none is hit.
  CMesh* HitTest(ScreenPoint point, int* index = nullptr) const;
  // Rebuilds the drawing order ascending on the reference points' z; equal depths keep list
  // order, and a z that is not a number sorts first.
  void SortByDepth();
  // Chains the objects along the beam: a BEAM or READ object starts a chain; a first object of
  // another kind stands at (50, 50, 0) facing +x; every next object is placed at its
  // predecessor's reference point plus the predecessor's spacing along its emergent vector 0 and
  // turned to face along it; a new chain starts at the previous chain start, one spacing of its
  // predecessor further down (+y). Nothing moves while arrangeLock is set.
  void ArrangeObjects();
  // centre := the mean of the reference points (zero for an empty list); returns it.
  CVertex GetSceneCentre();
  // boundsMax, boundsMin := the component-wise extremes of the objects' boxes (zero when empty).
  void UpdateBounds();
  // The screen rectangle of all objects at zoom 1.0, reprojecting those whose Ortho flag is set;
  // (999999999, 999999999, −999999999, −999999999) for an empty list.
  ScreenRect GetScreenBounds();
  // Scales every object about its reference point (s > 0 only), then arranges the scene.
  void ScaleAll(double s);
  void TranslateAll(double dx, double dy, double dz);
  // Turns every object by the angles (degrees) about the centre of the scene's bounding box.
  void RotateAll(double a, double b, double c);
  // Scales and moves the scene so that it fills `rect`; nothing for an empty scene or rectangle.
  void FitToRect(const ScreenRect& rect);
  // Moves the scene so that the top-left corner of its screen rectangle lies at (0, 0).
  void AlignToTopLeft();

  bool sorted = false;  // the drawing order is valid
  int arrangeLock = 0;  // non-zero: ArrangeObjects does nothing
  int maxObjects = kDefaultMaxObjects;
  CVertex centre;
  DollarCommandArray globalDollarLines;  // written after the last object block
  CVertex boundsMax;
  CVertex boundsMin;

 private:
  std::string FreeName(const std::string& modelName) const;

  std::vector<std::unique_ptr<CMesh>> meshes_;
  std::vector<int> order_;
};

// Builds an object's mesh again from its model (after its values changed), keeping where it
// stands, the way it faces and its zoom. An object without a model is left alone.
void RebuildInPlace(CMesh& object);

// The drawing scale that fits the scene's display extent into 0.95 of a page of the given size
// in pixels; `current` for an empty or flat scene, which has nothing to fit.
double PageFitScale(CObjectList& objects, int pageWidth, int pageHeight, double current);

}  // namespace lumavert::fe
