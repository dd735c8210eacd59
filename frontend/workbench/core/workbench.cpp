/*
 * Applies mouse, key, zoom and print actions to an object list and to the document's current
 * object, which is held by reference, so a selection made here is the document's at once. With a
 * current object, moves, turns and zooms change and reproject that object; without one they go to
 * the whole list. A drag runs from LeftDown through DragTo to LeftUp, and only its outline moves
 * before the release. Printing swaps drawingScale between BeginPrinting and EndPrinting, and both
 * set recomputeAll so that the next Draw reprojects the objects at the new scale.
 */
#include "frontend/workbench/core/workbench.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "frontend/base/core/c_locale.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

ScreenPoint Add(ScreenPoint a, ScreenPoint b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

void Workbench::Reproject(CMesh& object) { ProjectMesh(object, drawingScale); }

void Workbench::Draw(MeshCanvas& canvas, const std::function<bool(const ScreenRect&)>& visible) {
  if (!objects_.sorted) objects_.SortByDepth();
  for (int index : objects_.GetOrder()) {
    CMesh* object = objects_.GetAt(index);
    if (object == nullptr) continue;
    // Reprojection precedes the visibility test, which reads the object's screen rectangle. It
    // also covers objects that are then not drawn, so recomputeAll can be cleared after one pass.
    if ((object->flags & MeshFlag::Ortho) != 0 || recomputeAll) Reproject(*object);
    if (visible(object->GetScreenRect())) DrawMesh(canvas, *object, object == current_);
  }
  recomputeAll = false;
  DrawSceneFrame(canvas, objects_.GetScreenBounds(),
                 CanvasPen{true, Rgb{0, 0, 0}, 1, PenStyle::kSolid});
}

ScrollSizes ScrollSizesOf(const ScreenRect& picture) {
  const bool empty = picture.right < picture.left || picture.bottom < picture.top;
  const auto total = [empty](int low, int high) {
    if (empty) return 0;
    // The sum is done in 64 bits because the extent, and more so 110 times it, can exceed int. A
    // picture from 20 to 220 gives 20 + 22000 / 100 = 240, hence a page of 24 and a line of 9.
    const std::int64_t value = low + (std::int64_t{110} * (std::int64_t{high} - low)) / 100;
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  };
  ScrollSizes sizes;
  sizes.totalWidth = total(picture.left, picture.right);
  sizes.totalHeight = total(picture.top, picture.bottom);
  sizes.pageWidth = sizes.totalWidth / 10;
  sizes.pageHeight = sizes.totalHeight / 10;
  sizes.lineWidth = sizes.totalWidth / 25;
  sizes.lineHeight = sizes.totalHeight / 25;
  return sizes;
}

ScrollRanges ScrollRangesFor(const ScrollSizes& sizes, const ScreenRect& picture, int viewportWidth,
                             int viewportHeight) {
  const auto range = [](int total, int low, int high, int room) {
    // A picture from 20 to 220 with total 240 gives 0 in a room of 230, although the total is
    // larger, and 40 in a room of 200. The max below also catches a negative total, which a
    // picture left of the origin can have.
    if (low >= 0 && high < room) return 0;
    return std::max(0, total - room);
  };
  return {range(sizes.totalWidth, picture.left, picture.right, viewportWidth),
          range(sizes.totalHeight, picture.top, picture.bottom, viewportHeight)};
}

bool PictureOutOfReach(const ScreenRect& picture) {
  const bool empty = picture.right < picture.left || picture.bottom < picture.top;
  return !empty && (picture.left < 0 || picture.top < 0);
}

ScrollSizes Workbench::ComputeScrollSizes() {
  objects_.UpdateBounds();
  const CVertex& low = objects_.boundsMin;
  const CVertex& high = objects_.boundsMax;
  return ScrollSizesOf(ScreenRect{low.sx, low.sy, high.sx, high.sy});
}

bool Workbench::LeftDown(ScreenPoint client, ScreenPoint scroll) {
  // Clearing the flag first means a press on an object leaves no earlier drag active; the
  // selection then stays as it is until LeftUp picks. The drag points are kept in client
  // coordinates, since only their differences are used.
  dragging = false;
  if (objects_.HitTest(Add(client, scroll)) != nullptr) return false;
  current_ = nullptr;
  dragStart = lastPoint = client;
  dragging = true;
  dragRect = objects_.GetScreenBounds();
  return true;
}

void FollowMouse(ScreenRect& outline, ScreenPoint& last, ScreenPoint to) {
  const int dx = to.x - last.x;
  const int dy = to.y - last.y;
  outline = {outline.left + dx, outline.top + dy, outline.right + dx, outline.bottom + dy};
  last = to;
}

void Workbench::DragTo(ScreenPoint client) {
  if (dragging) FollowMouse(dragRect, lastPoint, client);
}

void Workbench::LeftUp(ScreenPoint client, ScreenPoint scroll, bool ctrl) {
  if (dragging) {
    // LeftDown cleared the current object, so Move shifts the whole scene. The offset counts from
    // the press, not from the last mouse event: pressed at 10 and released at 35, the scene moves
    // by 25.
    Move(client.x - dragStart.x, client.y - dragStart.y, 0.0);
    dropPoint = client;
    dragging = false;
    return;
  }
  if (ctrl) {
    current_ = nullptr;
    return;
  }
  CMesh* hit = objects_.HitTest(Add(client, scroll));
  if (hit != current_) current_ = hit;
}

std::string Workbench::PositionText(ScreenPoint client, ScreenPoint scroll) {
  const ScreenPoint p = Add(client, scroll);
  return FormatC(" %d,%d ", p.x, p.y);
}

std::string Workbench::ObjectText(ScreenPoint client, ScreenPoint scroll) const {
  const CMesh* hit = objects_.HitTest(Add(client, scroll));
  if (hit == nullptr) return {};
  std::string text = hit->objectName + " ";
  if (hit->model != nullptr) text += hit->model->GetKeyString();
  return text;
}

CMesh* Workbench::RightDoubleClick(ScreenPoint client, ScreenPoint scroll) {
  current_ = objects_.HitTest(Add(client, scroll));
  return current_;
}

int Workbench::KeyOccurrence(const CMesh& object) const {
  const std::string key = object.GetModel().GetKey();
  int occurrence = 1;
  // For the keys A, B, A the second A gets 2. An object that is not in the list never ends the
  // loop early and gets one more than the number of matching keys.
  for (int i = 0; i < objects_.GetCount(); ++i) {
    const CMesh* other = objects_.GetAt(i);
    if (other == &object) break;
    if (other->GetModel().GetKey() == key) ++occurrence;
  }
  return occurrence;
}

std::string Workbench::SelectionText() const {
  return current_ != nullptr ? current_->objectName : std::string("No object selected");
}

std::string ModelToolTipText(int id, int firstModelId, const std::vector<CModel3D>& models) {
  constexpr std::size_t kToolTipLength = 79;
  std::string text;
  if (id == kIdTraceRays) {
    text = "Trace rays";
  } else if (id >= firstModelId && id - firstModelId < static_cast<int>(models.size())) {
    text = models[static_cast<std::size_t>(id - firstModelId)].GetName();
  }
  return text.substr(0, std::min(text.size(), kToolTipLength));
}

std::string Workbench::ToolTipText(int id, const std::vector<CModel3D>& models) {
  return ModelToolTipText(id, kIdFirstModelButton, models);
}

WorkbenchCommand Workbench::KeyDown(WorkbenchKey key) {
  const double t = kMoveStep;
  const double a = kAngleStep;
  switch (key) {
    case WorkbenchKey::kLeft:
      ctrlDown ? Turn(0, a, 0) : Move(-t, 0, 0);
      break;
    case WorkbenchKey::kRight:
      ctrlDown ? Turn(0, -a, 0) : Move(t, 0, 0);
      break;
    case WorkbenchKey::kUp:
      if (!ctrlDown) {
        Move(0, -t, 0);
      } else {
        shiftDown ? Turn(0, 0, -a) : Turn(-a, 0, 0);
      }
      break;
    case WorkbenchKey::kDown:
      if (!ctrlDown) {
        Move(0, t, 0);
      } else {
        shiftDown ? Turn(0, 0, a) : Turn(a, 0, 0);
      }
      break;
    case WorkbenchKey::kTab:
      CycleSelection(shiftDown);
      break;
    case WorkbenchKey::kDelete:
      return WorkbenchCommand::kCut;
    case WorkbenchKey::kD:
      if (ctrlDown) return WorkbenchCommand::kDeflate;
      break;
    case WorkbenchKey::kI:
      if (ctrlDown) return WorkbenchCommand::kInflate;
      break;
    case WorkbenchKey::kR:
      if (ctrlDown) return WorkbenchCommand::kReposition;
      break;
    case WorkbenchKey::kOther:
      break;
  }
  return WorkbenchCommand::kNone;
}

void Workbench::Move(double dx, double dy, double dz) {
  if (current_ != nullptr) {
    current_->Translate(CVertex(dx, dy, dz));
    Reproject(*current_);
  } else {
    objects_.TranslateAll(dx, dy, dz);
  }
}

void TurnAboutReference(CMesh& mesh, double a, double b, double c) {
  // The point is copied before the mesh moves, because the same value must carry it back after the
  // rotation. Projecting the turned mesh is left to the caller, as Turn does.
  const CVertex reference = mesh.GetReferencePoint();
  mesh.Translate(-reference);
  mesh.RotateAxis(a, b, c);
  mesh.Translate(reference);
  mesh.flags |= MeshFlag::ABCD | MeshFlag::Z;
}

void Workbench::Turn(double a, double b, double c) {
  if (current_ == nullptr) {
    objects_.RotateAll(a, b, c);
    return;
  }
  TurnAboutReference(*current_, a, b, c);
  Reproject(*current_);
}

void Workbench::CycleSelection(bool backwards) {
  const int count = objects_.GetCount();
  if (current_ == nullptr || count == 0) return;
  const int index = objects_.IndexOf(current_);
  if (index >= count) return;
  // With five objects, backwards from 0 gives 4 and forwards from 4 gives 5 % 5 = 0. The test for
  // an empty list above also keeps this from dividing by zero.
  const int next = backwards ? (index == 0 ? count - 1 : index - 1) : (index + 1) % count;
  current_ = objects_.GetAt(next);
}

std::string Workbench::Zoom(double factor) {
  if (current_ == nullptr) {
    objects_.ScaleAll(factor);
    return {};
  }
  current_->ScaleMesh(factor);
  Reproject(*current_);
  return FormatC("Zoom: %G", current_->scale);
}

void Workbench::NormalSize() {
  for (int i = 0; i < objects_.GetCount(); ++i) {
    CMesh* object = objects_.GetAt(i);
    // The reciprocal cancels the scale the object carries: 1.25 is met by 0.8. Arranging waits
    // until the loop has resized the objects.
    object->ScaleMesh(1.0 / object->scale);
  }
  objects_.ArrangeObjects();
}

void Workbench::FitToScreen(int clientWidth, int clientHeight) {
  // Integer division drops the fraction: a width of 1010 gives an inset of 50 and a target from 50
  // to 960.
  const int insetX = 5 * clientWidth / 100;
  const int insetY = 5 * clientHeight / 100;
  objects_.FitToRect({insetX, insetY, clientWidth - insetX, clientHeight - insetY});
}

void Workbench::BeginPrinting(int pageWidth, int pageHeight) {
  // Each call needs its EndPrinting before the next one, or the page's scale would overwrite the
  // saved screen scale. CentreForPrint has to come after this, as it measures the scene with the
  // page's scale.
  savedDrawingScale = drawingScale;
  drawingScale = PageFitScale(objects_, pageWidth, pageHeight, drawingScale);
  recomputeAll = true;
}

void Workbench::EndPrinting() {
  drawingScale = savedDrawingScale;
  recomputeAll = true;
}

CVertex Workbench::CentreForPrint(int pageWidth, int pageHeight) {
  objects_.UpdateBounds();
  const double w = (objects_.boundsMax.x - objects_.boundsMin.x) * drawingScale;
  const double h = (objects_.boundsMax.y - objects_.boundsMin.y) * drawingScale;
  const double offX = std::max(0.0, pageWidth - w);
  const double offY = std::max(0.0, pageHeight - h);
  // At scale 2, bounds from 10 to 110 are 200 wide; on a page of 300 the shift is 10 - 100 * 0.5 /
  // 2 = -15. The scene then runs from 25 to 125, which is 50 to 250 on the page. A scene larger
  // than the page has offset 0 and starts at the page's edge.
  const CVertex shift(objects_.boundsMin.x - offX * 0.5 / drawingScale,
                      objects_.boundsMin.y - offY * 0.5 / drawingScale, 0.0);
  objects_.TranslateAll(-shift.x, -shift.y, 0.0);
  return shift;
}

void Workbench::RestoreAfterPrint(const CVertex& shift) {
  // The shift is in list units, not page pixels, so it stays valid whether or not EndPrinting has
  // already restored the scale.
  objects_.TranslateAll(shift.x, shift.y, 0.0);
}

}  // namespace lumavert::fe
