/*
 * Keeps the scene's meshes in list order and lays them out as a chain, where an object is placed
 * by the spacing and emergent vector of the one before it. meshes_ owns the objects, while order_
 * holds positions in meshes_ by ascending z; list changes clear `sorted` and SortByDepth sets it.
 * Inserting, deleting and scaling end in ArrangeObjects, which does nothing while arrangeLock is
 * nonzero. The Ortho flag tells UpdateBounds and GetScreenBounds which meshes to refresh, so
 * moving the scene sets it first. Fitting and rotating measure the scene, change it and measure
 * again.
 */
#include "frontend/scene/core/object_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

// Starting edge for the search in GetScreenBounds; negated for the right and bottom edges, it
// still fits an int.
constexpr int kFarEdge = 999999999;
constexpr double kLowestDepth = -999999999.0;
// An emergent vector shorter than this gives no direction to place the next object along.
constexpr double kShortestDirection = 1e-5;
const CVertex kFirstPosition(50.0, 50.0, 0.0);
const CVertex kFirstDirection(100.0, 0.0, 0.0);

// The key must match exactly. Such an object starts a new chain in ArrangeObjects instead of being
// placed behind its predecessor.
bool IsChainStart(const CMesh& object) {
  const std::string key = object.GetModel().GetKey();
  return key == "BEAM" || key == "READ";
}

// Ascending; a depth that is not a number comes first and ties with another, so the ordering
// stays strict and weak.
bool DepthLess(double left, double right) {
  // With a plain <, NaN would tie with both 1 and 2 although 1 < 2, which breaks the ordering that
  // std::stable_sort requires.
  if (std::isnan(left)) return !std::isnan(right);
  if (std::isnan(right)) return false;
  return left < right;
}

// The subtraction is done in 64 bits because the difference of two int edges may not fit an int.
std::int64_t Width(const ScreenRect& r) { return std::int64_t{r.right} - r.left; }
std::int64_t Height(const ScreenRect& r) { return std::int64_t{r.bottom} - r.top; }

// The centre of one axis of a rectangle, as the integer division truncating toward zero.
int Middle(int low, int high) { return static_cast<int>((std::int64_t{low} + high) / 2); }

}  // namespace

CObjectList::~CObjectList() = default;

std::string CObjectList::LimitMessage() const {
  return FormatC("A maximum of %d objects is allowed.", maxObjects);
}

CMesh* CObjectList::InsertNewObject(CModel3D* model, CMesh* after, bool before,
                                    int objectDistance) {
  if (GetCount() >= maxObjects) {
    ShowMessageBox(LimitMessage());
    return nullptr;
  }
  // A stale pointer must not be read for its name.
  if (after != nullptr && IndexOf(after) == GetCount()) {
    LogGeometryMessage(kLogError,
                       "InsertNewObject: the object to insert beside is not in the list.");
    return nullptr;
  }
  // The anchor supplies the zoom and the name for the log, not the position: without `after` the
  // last object serves, even when the new one goes to the front.
  const CMesh* anchor = after;
  if (anchor == nullptr && !meshes_.empty()) anchor = meshes_.back().get();
  const std::string anchorName = anchor != nullptr ? anchor->objectName : std::string();
  if (model == nullptr) {
    LogGeometryMessage(kLogError, "Attempt to build a new mesh without model.");
    return nullptr;
  }
  // With `after` at index 2 the new object gets index 2 when `before` is set and 3 otherwise.
  // Without `after` it goes to the front or the end.
  int index = before ? 0 : GetCount();
  if (after != nullptr) index = IndexOf(after) + (before ? 0 : 1);
  // A new first object starts the chain where the former first one stood, so that the scene stays
  // where the views show it instead of jumping to the list's first position.
  const std::optional<CVertex> formerStart = index == 0 && !meshes_.empty()
                                                 ? std::optional(meshes_[0]->GetReferencePoint())
                                                 : std::nullopt;
  CMesh* object = InsertAt(index);
  if (object == nullptr) return nullptr;
  // The mesh is already in the list here, so a failed copy has to take it out again or an object
  // with an incomplete model would stay in the chain.
  try {
    *object->model = *model;
  } catch (const std::bad_alloc&) {
    RemoveAt(IndexOf(object));
    LogGeometryMessage(kLogError, "Can't add mesh. Memory too low!");
    return nullptr;
  }
  object->model->BuildModel(object);
  // Keys set by the model's own calls reach the library model.
  model->SetKeyString(object->model->GetKeyString());
  model->SetKeyCommentString(object->model->GetKeyCommentString());
  object->spacing = static_cast<double>(objectDistance);
  object->objectName = FreeName(model->GetName());
  object->flags |= MeshFlag::Ortho;
  GetSceneCentre();
  SortByDepth();

  double zoom = 1.0;
  std::string placement = anchorName;
  // The new mesh takes over the anchor's zoom so that both are drawn at one scale; the first
  // object of an empty list keeps 1.
  if (const CMesh* found = anchor != nullptr ? FindMesh(anchorName) : nullptr) {
    zoom = found->scale;
    object->ScaleMesh(zoom);
    placement = "after " + anchorName;
  }
  LogGeometryMessage(kLogInfo, FormatC("InsertNewObject: %s %s  (Zoom: %G)",
                                       object->objectName.c_str(), placement.c_str(), zoom));
  ArrangeObjects();
  // If the new first object stands at (50, 50) and the former one stood at (120, 80), the whole
  // scene moves by (70, 30); z is left alone. Under a lock nothing was arranged, so there is no
  // jump to undo.
  if (formerStart && arrangeLock == 0) {
    const CVertex shift = *formerStart - object->GetReferencePoint();
    if (shift.x != 0.0 || shift.y != 0.0) TranslateAll(shift.x, shift.y, 0.0);
  }
  return object;
}

// Counts up from 1 to the first name not in the list, so the number of a deleted object is used
// again: with X_1 and X_3 present, the next is X_2.
std::string CObjectList::FreeName(const std::string& modelName) const {
  for (int n = 1;; ++n) {
    std::string name = modelName + FormatC("_%i", n);
    if (FindMesh(name) == nullptr) return name;
  }
}

CMesh* CObjectList::InsertAt(int index) {
  if (index < 0 || index > GetCount()) {
    LogGeometryMessage(
        kLogError, FormatC("CObjectList::InsertAt: index %d outside 0 to %d.", index, GetCount()));
    return nullptr;
  }
  // Everything that can run out of memory happens before the first insert. With the room reserved,
  // the two inserts cannot fail halfway and leave meshes_ and order_ with different lengths.
  try {
    auto object = std::make_unique<CMesh>();
    meshes_.reserve(meshes_.size() + 1);
    order_.reserve(meshes_.size() + 1);
    meshes_.insert(meshes_.begin() + index, std::move(object));
    const int last = GetCount() - 1;
    // The new highest position is added so that order_ still names each mesh once: {0, 1} with
    // index 0 becomes {2, 0, 1}. The depth order itself is stale until SortByDepth runs.
    order_.insert(order_.begin() + std::min(index, static_cast<int>(order_.size())), last);
  } catch (const std::bad_alloc&) {
    LogGeometryMessage(kLogError, "Can't add mesh. Memory too low!");
    return nullptr;
  }
  sorted = false;
  return meshes_[static_cast<std::size_t>(index)].get();
}

void CObjectList::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) {
    LogGeometryMessage(kLogError, FormatC("CObjectList::RemoveAt: index %d outside 0 to %d.", index,
                                          GetCount() - 1));
    return;
  }
  // Destroys the mesh, so pointers to it dangle from here on. Later meshes move down one position,
  // which is why order_ is renumbered in list order rather than having one entry cut out.
  meshes_.erase(meshes_.begin() + index);
  order_.resize(meshes_.size());
  std::iota(order_.begin(), order_.end(), 0);
  sorted = false;
}

// `name` may refer to the object's own objectName, so it must not be read after RemoveAt. An
// unknown name still rearranges the scene.
void CObjectList::DeleteObject(const std::string& name) {
  if (CMesh* object = FindMesh(name)) {
    LogGeometryMessage(kLogInfo, "Delete object: " + name);
    RemoveAt(IndexOf(object));
  }
  ArrangeObjects();
}

CMesh* CObjectList::FindMesh(const std::string& name) const {
  for (const auto& object : meshes_) {
    if (object->objectName == name) return object.get();
  }
  return nullptr;
}

CMesh* CObjectList::FindByKey(const std::string& key, int n) const {
  if (n < 1) {
    LogGeometryMessage(kLogError, FormatC("CObjectList::FindByKey: no object number %d of ", n) +
                                      key + " (they count from 1).");
    return nullptr;
  }
  for (const auto& object : meshes_) {
    // n goes down only on a matching key, since && stops at a mismatch; n = 2 therefore skips the
    // first match and returns the second.
    if (object->GetModel().GetKey() == key && --n == 0) return object.get();
  }
  return nullptr;
}

// Returns GetCount() when the object is not held. Only addresses are compared, so a pointer to a
// deleted mesh can be passed without being read.
int CObjectList::IndexOf(const CMesh* object) const {
  const auto found = std::find_if(meshes_.begin(), meshes_.end(),
                                  [object](const auto& held) { return held.get() == object; });
  return static_cast<int>(found - meshes_.begin());
}

bool CObjectList::SwapAt(int first, int second) {
  if (first < 0 || first >= GetCount() || second < 0 || second >= GetCount()) return false;
  std::swap(meshes_[static_cast<std::size_t>(first)], meshes_[static_cast<std::size_t>(second)]);
  // order_ still names each position once after a swap, but the depths behind two of them have
  // changed places.
  sorted = false;
  return true;
}

CMesh* CObjectList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return meshes_[static_cast<std::size_t>(index)].get();
}

// Tests the stored screen rectangles, edges included, without refreshing them. Where several
// contain the point, the highest reference z wins. On a miss the result is null and *index is -1.
CMesh* CObjectList::HitTest(ScreenPoint point, int* index) const {
  CMesh* hit = nullptr;
  int hitIndex = -1;
  double bestDepth = kLowestDepth;
  for (int i = 0; i < GetCount(); ++i) {
    CMesh& object = *meshes_[static_cast<std::size_t>(i)];
    const bool inside = point.x >= object.boundsMin.sx && point.x <= object.boundsMax.sx &&
                        point.y >= object.boundsMin.sy && point.y <= object.boundsMax.sy;
    const double depth = object.GetReferencePoint().z;
    // With >=, the later object in the list wins a tie in depth.
    if (inside && depth >= bestDepth) {
      hit = &object;
      hitIndex = i;
      bestDepth = depth;
    }
  }
  if (index != nullptr) *index = hitIndex;
  return hit;
}

void CObjectList::SortByDepth() {
  order_.resize(meshes_.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::vector<double> depth(meshes_.size());
  for (std::size_t i = 0; i < meshes_.size(); ++i) depth[i] = meshes_[i]->GetReferencePoint().z;
  // Stable, so equal depths keep list order: z values 5, -2, 5 give the order 1, 0, 2.
  std::stable_sort(order_.begin(), order_.end(), [&depth](int left, int right) {
    return DepthLess(depth[static_cast<std::size_t>(left)], depth[static_cast<std::size_t>(right)]);
  });
  sorted = true;
}

// Walks from front to back because a mesh must be in place before its reference point and emergent
// vector can position the next. A first object that is a chain start stays where it is and the
// others follow it.
void CObjectList::ArrangeObjects() {
  if (arrangeLock != 0 || GetCount() < 2) return;
  CMesh* chainStart = nullptr;
  for (int i = 0; i + 1 < GetCount(); ++i) {
    CMesh& current = *meshes_[static_cast<std::size_t>(i)];
    CMesh& next = *meshes_[static_cast<std::size_t>(i) + 1];
    if (i == 0) {
      if (IsChainStart(current)) {
        chainStart = &current;
      } else {
        current.AlignIncident(kFirstPosition, kFirstDirection);
      }
    }
    if (IsChainStart(next)) {
      if (chainStart != nullptr) {
        chainStart->ComputeBounds();
        GetScreenBounds();
        UpdateBounds();
        CVertex position = chainStart->GetReferencePoint();
        // A further chain start is set off in y from the previous start, not placed behind its
        // neighbour. The distance comes from the object just before it, cut to a whole number:
        // 60.7 moves it by 60.
        position.y += std::trunc(current.spacing);
        next.AlignIncident(position, chainStart->GetEmergentVector(0));
        chainStart = &next;
        continue;
      }
      chainStart = &next;
    }
    const CVertex emergent = current.GetEmergentVector(0);
    const double length = emergent.Length();
    // Also false for a length that is not a number.
    if (!(length > kShortestDirection)) continue;
    next.AlignIncident(current.GetReferencePoint() + emergent * (current.spacing / length),
                       emergent);
  }
}

// The plain mean of the reference points, which ignores the size of the meshes; RotateAll turns
// about the middle of the bounds instead.
CVertex CObjectList::GetSceneCentre() {
  CVertex sum;
  for (const auto& object : meshes_) sum = sum + object->GetReferencePoint();
  centre = meshes_.empty() ? CVertex() : sum * (1.0 / static_cast<double>(meshes_.size()));
  return centre;
}

void CObjectList::UpdateBounds() {
  if (meshes_.empty()) {
    boundsMax = boundsMin = CVertex();
    return;
  }
  for (const auto& object : meshes_) {
    if (object->flags & MeshFlag::Ortho) object->ComputeBounds();
  }
  // Starting from the first mesh avoids artificial limits. This must follow the refresh above, or
  // old extents would be merged.
  boundsMax = meshes_[0]->boundsMax;
  boundsMin = meshes_[0]->boundsMin;
  for (const auto& object : meshes_) {
    const CVertex& high = object->boundsMax;
    const CVertex& low = object->boundsMin;
    boundsMax.x = std::max(boundsMax.x, high.x);
    boundsMax.y = std::max(boundsMax.y, high.y);
    boundsMax.z = std::max(boundsMax.z, high.z);
    boundsMax.sx = std::max(boundsMax.sx, high.sx);
    boundsMax.sy = std::max(boundsMax.sy, high.sy);
    boundsMin.x = std::min(boundsMin.x, low.x);
    boundsMin.y = std::min(boundsMin.y, low.y);
    boundsMin.z = std::min(boundsMin.z, low.z);
    boundsMin.sx = std::min(boundsMin.sx, low.sx);
    boundsMin.sy = std::min(boundsMin.sy, low.sy);
  }
}

ScreenRect CObjectList::GetScreenBounds() {
  // The rectangle starts inside out so that the first mesh replaces all four edges. An empty list
  // returns it that way, with left greater than right.
  ScreenRect bounds{kFarEdge, kFarEdge, -kFarEdge, -kFarEdge};
  for (const auto& object : meshes_) {
    if (object->flags & MeshFlag::Ortho) ProjectMesh(*object, 1.0);
    bounds.left = std::min(bounds.left, object->boundsMin.sx);
    bounds.top = std::min(bounds.top, object->boundsMin.sy);
    bounds.right = std::max(bounds.right, object->boundsMax.sx);
    bounds.bottom = std::max(bounds.bottom, object->boundsMax.sy);
  }
  return bounds;
}

void CObjectList::ScaleAll(double s) {
  for (const auto& object : meshes_) object->ScaleMesh(s);
  ArrangeObjects();
}

void CObjectList::TranslateAll(double dx, double dy, double dz) {
  const CVertex move(dx, dy, dz);
  for (const auto& object : meshes_) {
    object->Translate(move);
    // Without the flag, the bounds functions could go on using extents from before the move. The
    // depth order holds because all meshes shift by the same dz.
    object->flags |= MeshFlag::Ortho;
  }
}

void CObjectList::RotateAll(double a, double b, double c) {
  GetScreenBounds();
  GetSceneCentre();
  UpdateBounds();
  // Taken once before the loop, so that all meshes turn about one common point and keep their
  // relative positions.
  const CVertex middle = (boundsMin + boundsMax) * 0.5;
  for (const auto& object : meshes_) {
    object->Translate(-middle);
    object->RotateAxis(a, b, c);
    object->Translate(middle);
    object->flags |= MeshFlag::kTurned;
  }
  GetScreenBounds();
  GetSceneCentre();
  // Turning changes the z of the reference points, so the old depth order no longer holds.
  SortByDepth();
}

void CObjectList::FitToRect(const ScreenRect& rect) {
  // The empty scene's bounds run backwards; it has nothing to fit.
  if (meshes_.empty()) return;
  ScreenRect bounds = GetScreenBounds();
  if (Width(bounds) <= 0 || Height(bounds) <= 0 || Width(rect) <= 0 || Height(rect) <= 0) return;
  // The smaller ratio lets both sides fit: bounds of 200 by 100 in a rectangle of 400 by 300 give
  // 2 and 3, so the scale is 2.
  const double s =
      std::min(static_cast<double>(Width(rect)) / static_cast<double>(Width(bounds)),
               static_cast<double>(Height(rect)) / static_cast<double>(Height(bounds)));
  ScaleAll(s);
  // Scaling rearranges the chain, so the centring needs freshly measured bounds. A middle of 250
  // against a target of 200 moves the scene by -50.
  bounds = GetScreenBounds();
  TranslateAll(
      static_cast<double>(Middle(rect.left, rect.right)) - Middle(bounds.left, bounds.right),
      static_cast<double>(Middle(rect.top, rect.bottom)) - Middle(bounds.top, bounds.bottom), 0.0);
  // Called for its effect: it projects the moved meshes again, so that their stored screen edges
  // match what HitTest will compare.
  GetScreenBounds();
}

void CObjectList::AlignToTopLeft() {
  if (meshes_.empty()) return;
  const ScreenRect bounds = GetScreenBounds();
  if (Width(bounds) == 0 || Height(bounds) == 0) return;
  // Bounds with left 30 and top -20 move the scene by (-30, 20), which brings that corner to the
  // origin.
  TranslateAll(-static_cast<double>(bounds.left), -static_cast<double>(bounds.top), 0.0);
}

void RebuildInPlace(CMesh& object) {
  if (object.model == nullptr) return;
  // Position and direction have to be read before BuildModel replaces the mesh they come from.
  // Neighbouring objects are not rearranged.
  const CVertex reference = object.GetReferencePoint();
  // AlignIncident turns the reversed incident vector onto the direction it is given. BuildModel
  // brings the fresh mesh to the object's zoom itself.
  const CVertex facing = -object.GetIncidentVector();
  object.model->BuildModel(&object);
  object.AlignIncident(reference, facing);
}

double PageFitScale(CObjectList& objects, int pageWidth, int pageHeight, double current) {
  objects.UpdateBounds();
  const double width = objects.boundsMax.x - objects.boundsMin.x;
  const double height = objects.boundsMax.y - objects.boundsMin.y;
  // The negated tests also catch NaN. An empty or flat scene has no usable ratio and keeps the
  // current scale.
  if (!(width > 0.0) || !(height > 0.0)) return current;
  // The factor leaves a margin of 5% on the tighter side: a scene of 500 by 200 on a page of 1000
  // by 800 gives 2 and 4, hence 1.9.
  return 0.95 * std::min(pageWidth / width, pageHeight / height);
}

}  // namespace lumavert::fe
