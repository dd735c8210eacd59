/*
 * Turns panel buttons, keys and mouse actions into changes of the view's surfaces, with the object
 * list and model library taken from sync_ and the selection and drawing state from display_. A new
 * surface passes from SurfaceButton through BuildNewSurface, which inserts and selects it, to
 * PlaceBetweenNeighbours, and only then is the drawing rebuilt. Adding, cutting or stepping a
 * surface sets sync_.modified, the flag for changes not yet written back. Moving and turning the
 * picture leaves that flag alone. A mouse drag runs LeftDown, DragTo, LeftUp and relies on
 * LeftDown having cleared the selection.
 */
#include "frontend/workbench/core/surface_editing.h"

#include <cmath>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/workbench/core/workbench.h"

namespace lumavert::fe {
namespace {

// Surface-panel command id − this = the library index of the button's model.
constexpr int kSurfaceModelIdBase = kIdFirstSurfaceButton - 1;

constexpr const char* kOneDestinationOnly = "Only one Destination plane is allowed !";

// A mesh without a model gives an empty key, which equals neither AXIS nor Destination, so callers
// can compare without testing the model first.
std::string KeyOf(const CMesh& object) {
  return object.model != nullptr ? object.model->GetKey() : std::string();
}

CVertex VertexOf(const CMesh& object) {
  const CModel3D& model = object.GetModel();
  return CVertex(model.GetParameterDouble("VCX"), model.GetParameterDouble("VCY"),
                 model.GetParameterDouble("VCZ"));
}

ScreenPoint Add(ScreenPoint a, ScreenPoint b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

std::string SurfaceToolTipText(int id, const CModelLibrary& library) {
  return ModelToolTipText(id, kSurfaceModelIdBase, library.Models());
}

// Puts the object halfway between its neighbours and gives it the angles of the one before, or 0
// without one. Index 0, the axes, is refused. With the previous vertex at z = 100 and the next at
// z = 160 it lands at z = 130.
void PlaceBetweenNeighbours(CObjectList& objects, int index, double translationStep) {
  const int count = objects.GetCount();
  if (index < 1 || index >= count) return;
  // Object 0 is the axes, so the surface at index 1 has no previous neighbour.
  const CMesh* previous = index > 1 ? objects.GetAt(index - 1) : nullptr;
  const CMesh* next = index < count - 1 ? objects.GetAt(index + 1) : nullptr;
  const CVertex p = previous != nullptr ? VertexOf(*previous) : CVertex();
  const double theta = previous != nullptr ? previous->GetModel().GetParameterDouble("THETA") : 0;
  const double phi = previous != nullptr ? previous->GetModel().GetParameterDouble("PHI") : 0;
  // The step is doubled because the midpoint halves it again: after a last surface at z = 100 and
  // with a step of 10, n lies at 120 and the new vertex at 110.
  const CVertex n = next != nullptr ? VertexOf(*next) : p + CVertex(0, 0, 2 * translationStep);
  const CVertex middle = (p + n) * 0.5;
  CModel3D& model = objects.GetAt(index)->GetModel();
  model.SetParameter("VCX", FormatC("%g", middle.x));
  model.SetParameter("VCY", FormatC("%g", middle.y));
  model.SetParameter("VCZ", FormatC("%g", middle.z));
  model.SetParameter("THETA", FormatC("%g", theta));
  model.SetParameter("PHI", FormatC("%g", phi));
}

std::optional<std::string> SteppedParameter(char key) {
  switch (key) {
    case 'x':
    case 'X':
      return "VCX";
    case 'y':
    case 'Y':
      return "VCY";
    case 'z':
    case 'Z':
      return "VCZ";
    case 't':
    case 'T':
      return "THETA";
    case 'f':
    case 'F':
      return "PHI";
    default:
      return std::nullopt;
  }
}

// Upper-case keys step up, lower-case ones down. THETA is mirrored at 0 and wrapped at 180: 2 less
// 5 gives 3. PHI wraps through 360 instead: 2 less 5 gives 357.
double StepParameterValue(char key, double value, double translationStep, double angularStep) {
  const bool up = key >= 'A' && key <= 'Z';
  const double sign = up ? 1.0 : -1.0;
  switch (key) {
    case 't':
    case 'T':
      return std::fmod(std::fabs(value + sign * angularStep), 180.0);
    case 'f':
    case 'F':
      return std::fmod(std::fabs(std::fmod(value + sign * angularStep, 360.0) + 360.0), 360.0);
    default:
      return value + sign * translationStep;
  }
}

// Wraps round at both ends; -1 means an empty list. A current index out of range counts as 0, so
// with nothing selected and four objects, forwards gives 1 and backwards 3.
int TabTarget(int current, int count, bool backwards) {
  if (count <= 0) return -1;
  const int from = current >= 0 && current < count ? current : 0;
  if (backwards) return from == 0 ? count - 1 : from - 1;
  return (from + 1) % count;
}

// Ctrl turns the picture by the angular step, but in the ZY section it is ignored and the arrows
// shift as usual. Shift matters only together with Ctrl and Up or Down, where it moves the turn to
// the last component.
PictureStep ArrowStep(ArrowKey key, bool ctrl, bool shift, bool zySection, double translationStep,
                      double angularStep) {
  const double s = translationStep;
  const double a = angularStep;
  if (ctrl && !zySection) {
    switch (key) {
      case ArrowKey::kLeft:
        return {true, 0, a, 0};
      case ArrowKey::kRight:
        return {true, 0, -a, 0};
      case ArrowKey::kUp:
        return shift ? PictureStep{true, 0, 0, -a} : PictureStep{true, -a, 0, 0};
      case ArrowKey::kDown:
        return shift ? PictureStep{true, 0, 0, a} : PictureStep{true, a, 0, 0};
    }
  }
  switch (key) {
    case ArrowKey::kLeft:
      return {false, -s, 0, 0};
    case ArrowKey::kRight:
      return {false, s, 0, 0};
    case ArrowKey::kUp:
      return {false, 0, -s, 0};
    case ArrowKey::kDown:
      return {false, 0, s, 0};
  }
  return {};
}

// Keeps the name and not the pointer, so a selection whose object has been deleted is simply not
// found.
void SurfaceEditing::Select(CMesh* object) {
  display_.selection = object != nullptr ? object->objectName : std::string();
}

CMesh* SurfaceEditing::BuildNewSurface(const std::string& name, double translationStep) {
  if (name.empty() || name == kAxesModelName) return nullptr;
  CModel3D* model = sync_.library.FindModel(name);
  if (model == nullptr) return nullptr;
  // Both values must be on the library model before InsertNewObject makes the object from it.
  model->wavelength = sync_.commandFile.wavelength;
  model->localWavelength = sync_.commandFile.modelFactor;
  CObjectList& objects = sync_.objects;
  CMesh* object = nullptr;
  if (name == kDestinationKey) {
    if (objects.FindByKey(kDestinationKey, 1) != nullptr) {
      LogGeometryMessage(kLogWarning, kOneDestinationOnly);
      return nullptr;
    }
    object = objects.InsertNewObject(model, nullptr, false, sync_.objectDistance);
  } else {
    CMesh* anchor = display_.Selected();
    // Without a selection the last object is the anchor. If that is the Destination, the object
    // before it is used, so the Destination stays last: with axes, one surface and Destination,
    // the anchor moves from index 2 to 1.
    if (anchor == nullptr) anchor = objects.GetAt(objects.GetCount() - 1);
    if (anchor != nullptr && KeyOf(*anchor) == kDestinationKey) {
      const int index = objects.IndexOf(anchor);
      if (index == 0) {
        LogGeometryMessage(kLogError, "CGeoSysView::BuildNewSurface missing AXIS-Object.");
      } else {
        anchor = objects.GetAt(index - 1);
      }
    }
    object = objects.InsertNewObject(model, anchor, false, sync_.objectDistance);
  }
  sync_.modified = true;
  if (object == nullptr) return nullptr;
  Select(object);
  PlaceBetweenNeighbours(objects, objects.IndexOf(object), translationStep);
  display_.Reposition();
  return object;
}

// The first button gives index 1, since library model 0 is the axes. The Destination test is
// repeated here because BuildNewSurface only logs its refusal.
CMesh* SurfaceEditing::SurfaceButton(int id, double translationStep) {
  currentSurfaceModel = id - kSurfaceModelIdBase;
  const CModel3D* model = sync_.library.GetModel(currentSurfaceModel);
  if (model == nullptr) return nullptr;
  if (model->GetKey() == kDestinationKey &&
      sync_.objects.FindByKey(kDestinationKey, 1) != nullptr) {
    // A click that changes nothing says why, in a box: the log is seldom open while building.
    LogGeometryMessage(kLogWarning, kOneDestinationOnly);
    ShowMessageBox(kOneDestinationOnly);
    return nullptr;
  }
  return BuildNewSurface(model->GetName(), translationStep);
}

bool SurfaceEditing::CanCut() const {
  const CMesh* selected = display_.Selected();
  return selected != nullptr && KeyOf(*selected) != "AXIS";
}

// Does not rebuild the drawing, unlike BuildNewSurface and StepSelected; that is left to the
// caller.
bool SurfaceEditing::CutSelected() {
  if (!CanCut()) return false;
  sync_.objects.DeleteObject(display_.selection);
  sync_.modified = true;
  return true;
}

// Returns the text of the new value, such as "VCZ:102.5" for 'Z' at 100 with a step of 2.5.
// Without a selection, for another key or for a model lacking the parameter, it returns none and
// changes nothing.
std::optional<std::string> SurfaceEditing::StepSelected(char key, double translationStep,
                                                        double angularStep) {
  CMesh* selected = display_.Selected();
  const std::optional<std::string> name = SteppedParameter(key);
  if (selected == nullptr || !name) return std::nullopt;
  CModel3D& model = selected->GetModel();
  if (model.FindParameter(*name) == nullptr) return std::nullopt;
  const double value =
      StepParameterValue(key, model.GetParameterDouble(*name), translationStep, angularStep);
  // The same text is stored and returned, so the value reported is the one kept, rounded to six
  // significant digits; the next step starts from it.
  const std::string text = FormatC("%G", value);
  model.SetParameter(*name, text);
  display_.Reposition();
  sync_.modified = true;
  return *name + ":" + text;
}

void SurfaceEditing::CycleSelection(bool backwards) {
  CObjectList& objects = sync_.objects;
  const CMesh* selected = display_.Selected();
  const int current = selected != nullptr ? objects.IndexOf(selected) : -1;
  Select(objects.GetAt(TabTarget(current, objects.GetCount(), backwards)));
}

bool SurfaceEditing::MayEdit(const CMesh& object) {
  if (object.GetModel().GetName() != kAxesModelName) return true;
  LogGeometryMessage(kLogWarning, "GEOP-View: Axes are not editable.");
  return false;
}

// A selected object is moved and projected at once. With no selection, or in the ZY section, all
// objects move and recomputeAll leaves the projection for later.
void SurfaceEditing::MoveSelection(double dx, double dy, double dz) {
  CMesh* selected = display_.Selected();
  if (selected != nullptr && !display_.zySection) {
    selected->Translate(CVertex(dx, dy, dz));
    selected->flags |= MeshFlag::Ortho;
    ProjectMesh(*selected, display_.drawingScale);
    return;
  }
  sync_.objects.TranslateAll(dx, dy, dz);
  display_.recomputeAll = true;
}

void SurfaceEditing::RotateSelection(double ax, double ay, double az) {
  CMesh* selected = display_.Selected();
  if (selected != nullptr && !display_.zySection) {
    TurnAboutReference(*selected, ax, ay, az);
    ProjectMesh(*selected, display_.drawingScale);
    return;
  }
  sync_.objects.RotateAll(ax, ay, az);
  display_.recomputeAll = true;
}

// Starts a drag only on empty ground; a press on an object returns false and leaves selecting to
// LeftUp. The scroll offset serves the hit test alone, as a drag needs only differences of client
// positions.
bool SurfaceEditing::LeftDown(ScreenPoint client, ScreenPoint scroll) {
  dragging = false;
  if (sync_.objects.HitTest(Add(client, scroll)) != nullptr) return false;
  Select(nullptr);
  dragStart = dragLast = client;
  dragging = true;
  dragOutline = sync_.objects.GetScreenBounds();
  return true;
}

// Only the outline follows the mouse; the objects stay put until LeftUp.
void SurfaceEditing::DragTo(ScreenPoint client) {
  if (dragging) FollowMouse(dragOutline, dragLast, client);
}

// A drag from (100, 80) to (130, 70) shifts the drawing by (30, -10) in one go. Without a drag,
// Ctrl or a release over empty ground clears the selection.
void SurfaceEditing::LeftUp(ScreenPoint client, ScreenPoint scroll, bool ctrl) {
  if (dragging) {
    // Nothing is selected while dragging, so the whole drawing moves.
    MoveSelection(client.x - dragStart.x, client.y - dragStart.y, 0.0);
    dragEnd = client;
    dragging = false;
    return;
  }
  if (ctrl) {
    Select(nullptr);
    return;
  }
  CMesh* hit = sync_.objects.HitTest(Add(client, scroll));
  if (hit != display_.Selected()) Select(hit);
}

void SurfaceEditing::RightDown(ScreenPoint client, ScreenPoint scroll) {
  Select(sync_.objects.HitTest(Add(client, scroll)));
}

// Names of fewer than two characters count as no name and give the key hint instead.
std::string SurfaceEditing::ObjectText(ScreenPoint client, ScreenPoint scroll) const {
  const CMesh* hit = sync_.objects.HitTest(Add(client, scroll));
  if (hit != nullptr && hit->objectName.size() > 1) return hit->objectName;
  return kSurfaceKeysHint;
}

}  // namespace lumavert::fe
