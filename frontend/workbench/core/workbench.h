// Workbench: the rules of the 3D workbench view without the widget. It keeps the view's drawing
// scale, drag state and modifier keys and applies selection, dragging, moving and turning by keys,
// Inflate and Deflate, Normal Size, Fit To Screen, scroll sizes and the printing scale to an
// object list and the document's current object. The Qt view forwards its events here and
// repaints; every rule is tested without a display.
//
// Coordinates: object positions are in the list's units, which are screen pixels at scale 1.0.
// Client points are widget coordinates; adding the scroll position gives list coordinates.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/canvas.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {

class CModel3D;

struct ScrollSizes {
  int totalWidth = 100;
  int totalHeight = 100;
  int pageWidth = 0;  // 0: the scroll area's default
  int pageHeight = 0;
  int lineWidth = 0;
  int lineHeight = 0;
  bool operator==(const ScrollSizes&) const = default;
};

// The scroll sizes of a picture whose screen bounds are `picture` (integer arithmetic): the total
// reaches a tenth of the picture beyond it, W = left + 110·(right − left)/100 and H likewise;
// page a tenth, line a twenty-fifth of the total. Bounds running backwards (nothing drawn) count
// as an empty picture at the origin; totals beyond the int range are cut to it.
ScrollSizes ScrollSizesOf(const ScreenRect& picture);

// How far each scroll bar can move for a view of `sizes` whose picture covers `picture`, in a
// viewport of the given size: nothing along an axis where the picture is seen whole from the
// start of the bar (a bar would only scroll over the tenth left blank beyond it), else the total
// less the viewport.
struct ScrollRanges {
  int horizontal = 0;
  int vertical = 0;
  bool operator==(const ScrollRanges&) const = default;
};
ScrollRanges ScrollRangesFor(const ScrollSizes& sizes, const ScreenRect& picture, int viewportWidth,
                             int viewportHeight);
// Whether part of `picture` lies left of or above the scroll bars' start, where no bar reaches
// it (objects placed in front of the first one move the scene there).
bool PictureOutOfReach(const ScreenRect& picture);

// The keys the workbench acts on.
enum class WorkbenchKey { kLeft, kRight, kUp, kDown, kTab, kDelete, kD, kI, kR, kOther };

// What a key asks of the view beyond moving, turning and selecting.
enum class WorkbenchCommand { kNone, kCut, kInflate, kDeflate, kReposition };

// The tooltip of a panel button over a library's models: "Trace rays" for the ray tracer's
// button, else the name of model (id − firstModelId) when there is one, else empty; cut to the 79
// characters a tooltip's text holds.
std::string ModelToolTipText(int id, int firstModelId, const std::vector<CModel3D>& models);

// Moves a drag's outline by the mouse's movement from `last` to `to`; `last` becomes `to`.
void FollowMouse(ScreenRect& outline, ScreenPoint& last, ScreenPoint to);

// Turns a mesh by the angles (degrees about x, y and z) about its reference point.
void TurnAboutReference(CMesh& mesh, double a, double b, double c);

class Workbench {
 public:
  static constexpr double kInflateFactor = 1.2;
  static constexpr double kDeflateFactor = 0.8333333333333334;
  static constexpr double kAngleStep = 10.0;
  static constexpr double kMoveStep = 10.0;

  // `current` is the document's current object; the workbench sets it to none or to an object of
  // `objects`.
  Workbench(CObjectList& objects, CMesh*& current) : objects_(objects), current_(current) {}

  // --- Drawing ---------------------------------------------------------------------------------
  // Sorts when the order is invalid, reprojects what needs it, draws every object whose screen
  // rectangle `visible` accepts (the current one highlighted) and the scene's frame.
  void Draw(MeshCanvas& canvas, const std::function<bool(const ScreenRect&)>& visible);
  // The screen bounds of the scene, around which the frame is drawn.
  ScreenRect SceneBounds() { return objects_.GetScreenBounds(); }
  ScrollSizes ComputeScrollSizes();

  // --- Mouse -----------------------------------------------------------------------------------
  // A press on empty space clears the selection and starts a drag of the whole scene; true then.
  bool LeftDown(ScreenPoint client, ScreenPoint scroll);
  // The drag rectangle moved with the mouse.
  void DragTo(ScreenPoint client);
  // Ends a drag (moving the scene by the offset) or selects: with Ctrl nothing is selected, else
  // the object under the point.
  void LeftUp(ScreenPoint client, ScreenPoint scroll, bool ctrl);
  // Status texts while the mouse moves without a drag: the list position " x,y " and the name and
  // key of the object under the pointer (empty when none).
  static std::string PositionText(ScreenPoint client, ScreenPoint scroll);
  std::string ObjectText(ScreenPoint client, ScreenPoint scroll) const;
  // A right double click: the object under the point (or none) becomes the current object and is
  // returned.
  CMesh* RightDoubleClick(ScreenPoint client, ScreenPoint scroll);
  // Which block of the script holds `object`: 1 plus the objects before it with its model key.
  int KeyOccurrence(const CMesh& object) const;
  // The selection pane's text: the current object's name, or "No object selected".
  std::string SelectionText() const;

  // --- Keys and commands -----------------------------------------------------------------------
  void SetModifiers(bool shift, bool ctrl) {
    shiftDown = shift;
    ctrlDown = ctrl;
  }
  // Applies a key with the held modifiers; returns what the view must do besides.
  WorkbenchCommand KeyDown(WorkbenchKey key);
  void Move(double dx, double dy, double dz);
  void Turn(double a, double b, double c);
  // Tab: the next (previous with `backwards`) object in list order, wrapping; nothing without a
  // current object.
  void CycleSelection(bool backwards);
  // Scales the current object (returns "Zoom: %G" with its new scale) or the whole scene (empty).
  std::string Zoom(double factor);
  void NormalSize();
  // Fits the scene into the client rectangle less 5 % on each side.
  void FitToScreen(int clientWidth, int clientHeight);

  // --- Printing --------------------------------------------------------------------------------
  void BeginPrinting(int pageWidth, int pageHeight);
  void EndPrinting();
  // Centres the scene on the page before drawing; returns the shift that RestoreAfterPrint undoes.
  CVertex CentreForPrint(int pageWidth, int pageHeight);
  void RestoreAfterPrint(const CVertex& shift);

  CMesh* Current() const { return current_; }

  // The tooltip of command `id` over a library's models: "Trace rays" for the ray tracer's
  // button, the name of the model of a model button, empty for anything else; cut to the 79
  // characters a tooltip's text holds.
  static std::string ToolTipText(int id, const std::vector<CModel3D>& models);

  ScreenPoint dragStart;
  ScreenPoint lastPoint;
  ScreenPoint dropPoint;
  bool dragging = false;
  ScreenRect dragRect{0, 0, 0, 0};
  bool recomputeAll = true;
  double savedDrawingScale = 1.0;
  double drawingScale = 1.0;
  bool shiftDown = false;
  bool ctrlDown = false;
  int modelButtonIndex = 0;

 private:
  void Reproject(CMesh& object);

  CObjectList& objects_;
  CMesh*& current_;
};

}  // namespace lumavert::fe
