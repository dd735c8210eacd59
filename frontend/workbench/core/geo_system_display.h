// GeoSystemDisplay: how the geometric-optical system view turns its surfaces into pictures. Each
// surface's mesh is rebuilt from its surface model with display parameters (ZUZU, the distance
// scale in pixels per system unit, and the schematic or real shape sizes), turned into the
// display frame of the Coordinates object and drawn; the rays traced through the surfaces are
// drawn over them in the matching ray frame.
//
// Coordinates: a model point (x, y, z) is displayed at R + x·e0 + y·e1 − z·e2, with R the axes
// object's reference point and e0, e1, e2 its unit emergent vectors; screen coordinates are the
// truncation of the drawing scale times the displayed x and y. A ray point (x, y, z) in system
// units is drawn at R + (−x·e2 − y·e1 + z·e0)·distance scale, so a surface model that puts the
// vertex (VCX, VCY, VCZ) at model point (VCZ, −VCY, −VCX)·ZUZU is met by the rays. GUI-free.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "frontend/scene/core/canvas.h"
#include "frontend/scene/core/matrix.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_tracer.h"

namespace lumavert::fe {

class CModel3D;

struct ScrollSizes;

// The display frame of the axes object.
struct DisplayFrame {
  CVertex origin;
  CVertex e0{1, 0, 0};
  CVertex e1{0, 1, 0};
  CVertex e2{0, 0, 1};

  // Columns e0, e1 and −e2; the fourth column and row as the identity.
  CMatrix Matrix() const;
  CVertex Map(const CVertex& model) const;
  // The ray frame: ray x along −e2, y along −e1, z along e0, from the origin's x and y times the
  // drawing scale (not 1 only while printing).
  RayProjection RayFrame(double drawingScale = 1.0) const;
};

// Takes origin and axes from the axes object. Components below 1e-5 in magnitude are dropped
// before each axis is normalised; an axis that vanishes so leaves `frame` as it was, with a
// logged error, and false is returned.
bool UpdateDisplayFrame(const CMesh& axes, DisplayFrame& frame);

// The caption of a printed system: the document's path or title, then the system name, else the
// system file, else "???".
std::string PrintCaption(const std::string& pathOrTitle, const std::string& systemName,
                         const std::string& systemFile);

// The caption of a system view, which the Window menu lists: "Geometric-optical system: " and
// `titleText` (the system's name and file, or "???"); for a view bound to a document's system
// also " of " and `document` (its path or title), so that the views of GeoSys_1 in two documents
// are told apart. A view that shows no system (its system was deleted) names its document too,
// the only thing that tells it apart then.
std::string SystemViewTitle(const std::string& titleText, bool bound, const std::string& document);

// Writes the display parameters into a surface model: ZUZU := `zuzu` (when the model has it) and,
// unless its key is "Destination" or "Axis", the shape sizes of the schematic or the real mode.
void SetDisplayParameters(CModel3D& model, const std::string& zuzu, bool realDimensions);

// The size of a screen rectangle in pixels; zero for an empty one.
struct ScreenExtent {
  double width = 0.0;
  double height = 0.0;
};
ScreenExtent ExtentSize(const ScreenRect& extent);

// The largest scale at which a picture whose size `extentAt` gives fits into width × height
// pixels, starting from `start`; none when no scale makes it fit (nothing grows with the scale,
// or what does not grow is larger than the room). The picture's size is taken as a fixed part
// plus a part proportional to the scale, then checked and the scale lowered where pixels round.
std::optional<double> FitScale(double start, double width, double height,
                               const std::function<ScreenExtent(double)>& extentAt);

class GeoSystemDisplay {
 public:
  static constexpr double kInflateFactor = 1.2;
  static constexpr double kDeflateFactor = 0.8333333333333334;

  // Starts with one initial ray at the origin along the axis.
  explicit GeoSystemDisplay(CObjectList& objects);

  // Rebuilds the surfaces in the display frame: the selected one only, none when the axes are
  // selected, every surface without a selection; each keeps its display zoom. Then sorts by
  // depth and traces the rays.
  void Reposition();
  // Sorts when needed, projects what needs it, draws every object whose rectangle `visible`
  // accepts (the selected one highlighted; in the ZY section only the axes as a mesh and every
  // object as its section), the frame around the scene and, with ray tracing on, the rays.
  void Draw(MeshCanvas& canvas, const std::function<bool(const ScreenRect&)>& visible);
  // Traces every initial ray through the surfaces; only with ray tracing and tracing when
  // regenerating on.
  void TraceRays();

  // Inflate (1.2) or Deflate (1/1.2): the selected object, else every object; in the ZY section
  // the distance scale. Returns "Zoom: %G" of the selected object's display zoom, else empty.
  std::string Zoom(double factor);
  // Scale Up (1.2) or Down (1/1.2): the distance scale, then Reposition.
  void ScaleDistance(double factor);
  // Toggles the real dimensions, resets every display zoom to 1 and repositions.
  void UseLumavertDimensions();
  void AlignToTop();
  // Fits the whole picture - surfaces, the frame around them, the rays and, in the ZY section,
  // the profiles - into 100/110 of a client area of the given size (so that its scroll sizes fit
  // the client too), by a new distance scale, and moves it to the top left. Display zooms and the
  // selection stay; every surface is rebuilt. Nothing happens without a surface, or when no
  // distance scale makes the picture fit.
  void FitToScreen(int clientWidth, int clientHeight);
  // The ZY section on: nothing selected, the axes rebuilt as their model builds them, real
  // dimensions on, every display zoom 1 and the drawing aligned to the top left in its real
  // sizes. Off: repositioned, real dimensions stay on.
  void SetZYSection(bool on);

  // Printing on a page of the given size in pixels: the drawing scale fits the scene into 0.95 of
  // the page (kept to be restored by EndPrinting) and every screen position is computed again.
  // The rays and the lines of the drawing are printed `pixelsPerScreenPixel` page pixels wide (the
  // page's pixels per screen pixel), so that they show on paper as they do on the screen.
  void BeginPrinting(int pageWidth, int pageHeight, int pixelsPerScreenPixel = 1);
  // The shift in page pixels that puts the scene, drawn at the printing scale, in the middle of
  // the page.
  ScreenPoint PageOffset(int pageWidth, int pageHeight);
  void EndPrinting();
  // Scroll sizes from the picture's bounds (PictureBounds); a total below 1 becomes 100.
  ScrollSizes ComputeScrollSizes();
  // What the view draws on the screen: the surfaces' screen bounds and, with ray tracing on, every
  // point of the rays. The frame is drawn around it, the scroll sizes and Align To Top take it,
  // so that rays spreading beyond the surfaces are framed and seen with them.
  ScreenRect PictureBounds();

  CMesh* Selected() const { return objects_.FindMesh(selection); }
  std::string ZuzuText() const;
  // What the middle status pane shows for this view: the selected object's name, else "No
  // surface selected"; none in ZY-section mode without a selection, where the pane keeps the
  // section's readout.
  std::optional<std::string> SelectionPaneText() const;

  std::string selection;  // object name; empty or vanished: none
  double distanceScale = 5.0;
  double drawingScale = 1.0;
  double savedDrawingScale = 1.0;
  int linePixels = 1;  // width of the rays and the drawing's lines; more only while printing
  bool recomputeAll = true;
  bool realDimensions = false;
  bool zySection = false;
  bool rayTracing = true;
  bool autoTrace = true;
  Rgb rayColour{255, 0, 0};
  DisplayFrame frame;
  CRayList initialRays;
  CRayTracer tracer;

 private:
  void RepositionObject(CMesh& object);
  // The frame the rays are drawn in: the axes object as it stands now (aligning or moving the
  // whole drawing moves it after the last Reposition).
  RayProjection CurrentRayProjection() const;
  // Rebuilds every surface at the distance scale `scale`, traces and returns what a drawing of
  // the whole picture covers on the screen.
  ScreenRect DrawnExtent(double scale);
  void ProjectAll();
  void ResetZooms();
  // Moves the picture by the part of a pixel by which it reaches above or left of the view.
  void MoveOntoTheView();

  CObjectList& objects_;
};

}  // namespace lumavert::fe
