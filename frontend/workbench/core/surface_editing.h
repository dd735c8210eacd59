// SurfaceEditing: how the user changes the surfaces of the geometric-optical system view, without
// the widget. Two kinds of change exist:
//   - parameter changes (new surfaces, the x X y Y z Z t T f F keys, the parameter editor, cut)
//     alter the surface models' VCX, VCY, VCZ (vertex in system units), THETA and PHI (normal in
//     degrees) and their other values; the next Reposition builds the surfaces from them and
//     UpdateGeosys carries them into the document's GEOP object;
//   - picture changes (arrow keys, dragging with the mouse) move or turn display meshes only. The
//     next Reposition rebuilds a moved or turned surface from its parameters, so such a move of a
//     single surface lasts only until then; moving or turning the whole drawing moves the axes
//     object too and so sets the display frame of every later picture.
//
// The selection is the display's object name (GeoSystemDisplay::selection). Client points are
// widget coordinates; adding the scroll position gives the drawing's coordinates. GUI-free.
#pragma once

#include <optional>
#include <string>

#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/canvas.h"
#include "frontend/workbench/core/geo_system_display.h"
#include "frontend/workbench/core/geo_system_sync.h"

namespace lumavert::fe {

inline constexpr const char* kAxesModelName = "Coordinates";
inline constexpr const char* kSurfaceKeysHint =
    "Use x,X,y,Y,z,Z,t,T or f,F keys to change position of selected surface";

// The tooltip of a surface-panel button or the ray tracer's button: "Trace rays" for the ray
// tracer, the name of library model (id − kIdFirstSurfaceButton + 1) for a panel button, else
// empty; at most 79 characters.
std::string SurfaceToolTipText(int id, const CModelLibrary& library);

// Places the object at `index` (1 to count − 1) halfway between the surfaces before and after it,
// turned like the one before it. The first surface has no surface before it (the origin, THETA
// and PHI 0); for the last one the surface after it stands two translation steps beyond the one
// before it along VCZ, so it lands one step further. A parameter that a neighbour lacks reads 0;
// the object's model gets the values as "%g" texts.
void PlaceBetweenNeighbours(CObjectList& objects, int index, double translationStep);

// The parameter a character key steps ("VCX" for x and X, ..., "PHI" for f and F); none for any
// other character.
std::optional<std::string> SteppedParameter(char key);
// The new value of that parameter: the lower-case key steps down, the upper-case one up, by the
// translation step (VCX, VCY, VCZ) or the angular step. THETA stays within 0 to 180 (the
// magnitude of the stepped value, modulo 180); PHI is taken modulo 360 into 0 to 360.
double StepParameterValue(char key, double value, double translationStep, double angularStep);

// The index Tab selects: one after `current` (wrapping to 0), or with `backwards` one before it
// (wrapping to the last object). Without a selection (`current` −1) it counts from object 0.
int TabTarget(int current, int count, bool backwards);

// What an arrow key does to the picture.
enum class ArrowKey { kLeft, kRight, kUp, kDown };
struct PictureStep {
  bool turn = false;  // turn by the angles (degrees about x, y, z), else move by the distances
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
// With Ctrl held outside the ZY section an arrow turns (Shift makes Up and Down turn about z);
// otherwise it moves by a translation step.
PictureStep ArrowStep(ArrowKey key, bool ctrl, bool shift, bool zySection, double translationStep,
                      double angularStep);

class SurfaceEditing {
 public:
  SurfaceEditing(GeoSystemSync& sync, GeoSystemDisplay& display) : sync_(sync), display_(display) {}

  // --- New surfaces ----------------------------------------------------------------------------
  // A surface of the library model `name` (not the axes): the only destination goes last, any
  // other surface after the selected one, else after the last surface, but never behind the
  // destination. It is selected, placed between its neighbours and repositioned. None for an
  // unknown name, for a second destination ("Only one Destination plane is allowed !", warning)
  // and when the list is full. Marks the surfaces modified.
  CMesh* BuildNewSurface(const std::string& name, double translationStep);
  // A surface-panel button (command id): remembers the model as the current surface model and
  // builds a surface of it. A second destination is not attempted: a message box and the log
  // (warning) say "Only one Destination plane is allowed !".
  CMesh* SurfaceButton(int id, double translationStep);
  // The panel's button that carries the check mark: that of the current surface model.
  bool IsSurfaceButtonChecked(int id) const {
    return id - kIdFirstSurfaceButton == currentSurfaceModel - 1;
  }

  // --- Changing the selected surface -----------------------------------------------------------
  // Whether Cut and Delete apply: an object other than the axes is selected.
  bool CanCut() const;
  // Removes the selected surface (not the axes) from the list and marks the surfaces modified;
  // false when nothing was removed. The caller copies it first and writes the system back after.
  bool CutSelected();
  // A character key on the selected surface: the step of its parameter, then Reposition. Returns
  // the status text ("VCX:" and the new "%G" text, ...); none when nothing was selected, the key
  // steps nothing or the model lacks the parameter.
  std::optional<std::string> StepSelected(char key, double translationStep, double angularStep);
  // Tab and Shift+Tab: the next or previous object becomes the selection.
  void CycleSelection(bool backwards);
  // Editing the axes is refused with "GEOP-View: Axes are not editable." (warning); true for a
  // surface that may be edited.
  static bool MayEdit(const CMesh& object);

  // --- Picture changes -------------------------------------------------------------------------
  // The selected object outside the ZY section, else the whole drawing.
  void MoveSelection(double dx, double dy, double dz);
  void RotateSelection(double ax, double ay, double az);

  // --- Mouse -----------------------------------------------------------------------------------
  // A press on empty space clears the selection and starts a drag of the whole drawing; true then.
  bool LeftDown(ScreenPoint client, ScreenPoint scroll);
  // The drag outline follows the mouse.
  void DragTo(ScreenPoint client);
  // Ends a drag (the whole drawing moves by the offset) or picks: with Ctrl the selection is
  // cleared, else the object under the point is selected (none when there is none).
  void LeftUp(ScreenPoint client, ScreenPoint scroll, bool ctrl);
  // The right button selects the object under the point, none when there is none.
  void RightDown(ScreenPoint client, ScreenPoint scroll);
  // The status text while the mouse moves without a drag (pane 0; pane 2 shows the position of
  // Workbench::PositionText): the name of the object under the pointer when it is longer than one
  // character, else the keys' hint.
  std::string ObjectText(ScreenPoint client, ScreenPoint scroll) const;

  int currentSurfaceModel = 1;  // library index last chosen on the surface panel
  bool dragging = false;
  ScreenPoint dragStart;
  ScreenPoint dragLast;
  ScreenPoint dragEnd;
  ScreenRect dragOutline{0, 0, 0, 0};

 private:
  void Select(CMesh* object);

  GeoSystemSync& sync_;
  GeoSystemDisplay& display_;
};

}  // namespace lumavert::fe
