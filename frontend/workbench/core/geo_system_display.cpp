#include "frontend/workbench/core/geo_system_display.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <span>

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/workbench/core/workbench.h"

namespace lumavert::fe {
namespace {

constexpr double kSmallComponent = 1e-5;
// Checks of a fitted scale against the picture before the fit gives up lowering it.
constexpr int kFitSteps = 12;
// A fit measures the picture's growth over at least this many pixels, trying at most this many
// larger scales.
constexpr double kProbePixels = 100.0;
constexpr int kProbeSteps = 12;

bool IsAxesKey(const std::string& key) { return key == "AXIS"; }
bool TakesOnlyZuzu(const std::string& key) { return key == "Destination" || key == "Axis"; }

// Drops the components below 1e-5 and normalises; false when nothing is left.
bool CleanAxis(CVertex v, CVertex& axis) {
  for (double* c : {&v.x, &v.y, &v.z}) {
    if (std::fabs(*c) < kSmallComponent) *c = 0.0;
  }
  const double length = v.Length();
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  axis = v * (1.0 / length);
  return true;
}

void SetIfPresent(CModel3D& model, const char* name, const std::string& text) {
  if (model.FindParameter(name) != nullptr) model.SetParameter(name, text);
}

// "A4/ZUZU" followed by "/ZUZU/ZUZU" `pairs` times.
std::string AsphericScale(const char* name, int pairs) {
  std::string text = std::string(name) + "/ZUZU";
  for (int i = 0; i < pairs; ++i) text += "/ZUZU/ZUZU";
  return text;
}

void SetRealShape(CModel3D& model) {
  const std::string shape = model.GetParameterString("SSHAPE");
  if (shape == "Axiconical") {
    SetIfPresent(model, "XAXIANGLE", "AXIANGLE");
  } else if (shape == "Conical") {
    SetIfPresent(model, "XKK", "KK");
  } else if (shape == "Cylindrical") {
    SetIfPresent(model, "XKK", "KK");
    SetIfPresent(model, "XLLA", "LLA*ZUZU");
  } else if (shape == "Aspherical") {
    SetIfPresent(model, "XKK", "KK");
    SetIfPresent(model, "XA4", AsphericScale("A4", 1));
    SetIfPresent(model, "XA6", AsphericScale("A6", 2));
    SetIfPresent(model, "XA8", AsphericScale("A8", 3));
    SetIfPresent(model, "XA10", AsphericScale("A10", 4));
  }
}

// The frame of the axes object; -1 when all three axes have a direction, else the first that has
// none (`frame` then unchanged).
int ReadDisplayFrame(const CMesh& axes, DisplayFrame& frame) {
  DisplayFrame next;
  next.origin = axes.GetReferencePoint();
  CVertex* targets[3] = {&next.e0, &next.e1, &next.e2};
  for (int n = 0; n < 3; ++n) {
    if (!CleanAxis(axes.GetEmergentVector(n), *targets[n])) return n;
  }
  frame = next;
  return -1;
}

// Collects the rectangle that a drawing covers, without drawing anything.
class ExtentCanvas : public MeshCanvas {
 public:
  void Polygon(std::span<const ScreenPoint> points, const CanvasPen&, const CanvasBrush&,
               RasterOp) override {
    for (const ScreenPoint& p : points) Take(p);
  }
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen&) override {
    Take(from);
    Take(to);
  }
  ScreenRect extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

 private:
  void Take(ScreenPoint p) {
    extent.left = std::min(extent.left, p.x);
    extent.top = std::min(extent.top, p.y);
    extent.right = std::max(extent.right, p.x);
    extent.bottom = std::max(extent.bottom, p.y);
  }
};

}  // namespace

ScreenExtent ExtentSize(const ScreenRect& extent) {
  if (extent.right < extent.left || extent.bottom < extent.top) return {};
  return {static_cast<double>(extent.right) - extent.left,
          static_cast<double>(extent.bottom) - extent.top};
}

std::optional<double> FitScale(double start, double width, double height,
                               const std::function<ScreenExtent(double)>& extentAt) {
  if (!(start > 0.0) || !(width > 0.0) || !(height > 0.0)) return std::nullopt;
  // A picture's size is a part that the scale does not change (schematic surfaces, the axes,
  // the ends of rays) plus a part proportional to it: two sizes give both parts for each axis.
  const ScreenExtent first = extentAt(start);
  // The second size is taken where the proportional part has grown by many pixels, so that
  // pixels rounding does not decide the growth: a picture far too small grows by a factor of 8
  // at a time.
  double probe = 2.0 * start;
  ScreenExtent second = extentAt(probe);
  for (int step = 0; step < kProbeSteps && std::max(second.width - first.width,
                                                    second.height - first.height) < kProbePixels;
       ++step) {
    probe *= 8.0;
    second = extentAt(probe);
  }
  double scale = std::numeric_limits<double>::infinity();
  const auto limit = [&](double at, double further, double room) {
    const double growth = (further - at) / (probe - start);
    if (!(growth > 0.0)) return;
    const double fixed = at - growth * start;
    scale = std::min(scale, (room - fixed) / growth);
  };
  limit(first.width, second.width, width);
  limit(first.height, second.height, height);
  // Nothing grows with the scale (a system whose surfaces all stand at one point), or the fixed
  // part alone is larger than the room: no scale makes it fit.
  if (!std::isfinite(scale) || !(scale > 0.0)) return std::nullopt;
  // Truncation to pixels and ray ends that move with the scale keep the model from being exact:
  // the scale is lowered until the picture fits.
  for (int step = 0; step < kFitSteps; ++step) {
    const ScreenExtent size = extentAt(scale);
    if (size.width <= width && size.height <= height) return scale;
    scale *= std::min(size.width > width ? width / size.width : 1.0,
                      size.height > height ? height / size.height : 1.0) *
             0.99;
  }
  return scale;
}

CMatrix DisplayFrame::Matrix() const {
  CMatrix m;
  const CVertex columns[3] = {e0, e1, -e2};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = columns[c].x;
    m.m[1][c] = columns[c].y;
    m.m[2][c] = columns[c].z;
  }
  return m;
}

CVertex DisplayFrame::Map(const CVertex& model) const {
  return origin + e0 * model.x + e1 * model.y - e2 * model.z;
}

RayProjection DisplayFrame::RayFrame(double drawingScale) const {
  RayProjection projection;
  projection.offX = TruncateToScreen(origin.x * drawingScale);
  projection.offY = TruncateToScreen(origin.y * drawingScale);
  const CVertex u1 = -e2;
  const CVertex u2 = -e1;
  const CVertex& u3 = e0;
  projection.r0[0] = u1.x;
  projection.r0[1] = u2.x;
  projection.r0[2] = u3.x;
  projection.r1[0] = u1.y;
  projection.r1[1] = u2.y;
  projection.r1[2] = u3.y;
  return projection;
}

bool UpdateDisplayFrame(const CMesh& axes, DisplayFrame& frame) {
  const int vanished = ReadDisplayFrame(axes, frame);
  if (vanished < 0) return true;
  LogGeometryMessage(kLogError, FormatC("Axis %d of ", vanished) + axes.objectName +
                                    " has no direction; the previous display frame is kept.");
  return false;
}

std::string PrintCaption(const std::string& pathOrTitle, const std::string& systemName,
                         const std::string& systemFile) {
  const std::string& system =
      !systemName.empty() ? systemName : (!systemFile.empty() ? systemFile : std::string("???"));
  return pathOrTitle + " " + system;
}

std::string SystemViewTitle(const std::string& titleText, bool bound, const std::string& document) {
  std::string title = "Geometric-optical system: " + titleText;
  if ((!bound && titleText != "???") || document.empty()) return title;
  while (title.ends_with(' ')) title.pop_back();
  return title + " of " + document;
}

void SetDisplayParameters(CModel3D& model, const std::string& zuzu, bool realDimensions) {
  SetIfPresent(model, "ZUZU", zuzu);
  if (TakesOnlyZuzu(model.GetKey())) return;
  if (realDimensions) {
    model.SetParameter("RADIUS", "RAPERT*ZUZU");
    model.SetParameter("XRC", "RC*ZUZU");
    model.SetParameter("XKK", "0");
    for (const char* name : {"XA4", "XA6", "XA8", "XA10"}) model.SetParameter(name, "0");
    SetRealShape(model);
    model.SetParameter("RAD1", "RAPER1*ZUZU");
    model.SetParameter("RAD2", "RAPER2*ZUZU");
    return;
  }
  model.SetParameter("RADIUS", "50");
  model.SetParameter("XRC", "100*sgn(RC)");
  model.SetParameter("XKK", "0");
  for (const char* name : {"XA4", "XA6", "XA8", "XA10"}) model.SetParameter(name, "0");
  model.SetParameter("XAXIANGLE", "45*sgn(AXIANGLE)");
  model.SetParameter("XLLA", "50");
  model.SetParameter("RAD1", "10");
  model.SetParameter("RAD2", "20");
}

GeoSystemDisplay::GeoSystemDisplay(CObjectList& objects) : objects_(objects) {
  initialRays.Append(std::make_unique<CRay>());
}

std::optional<std::string> GeoSystemDisplay::SelectionPaneText() const {
  if (const CMesh* selected = Selected()) return selected->objectName;
  if (zySection) return std::nullopt;
  return std::string("No surface selected");
}

std::string GeoSystemDisplay::ZuzuText() const { return FormatC("%G", distanceScale); }

void GeoSystemDisplay::RepositionObject(CMesh& object) {
  CModel3D& model = object.GetModel();
  SetDisplayParameters(model, ZuzuText(), realDimensions);
  const double zoom = object.scale;
  object.scale = 1.0;
  model.BuildModel(&object);
  object.ResetWorkbench();
  object.Transform(frame.Matrix());
  object.Translate(frame.origin);
  object.flags |= MeshFlag::kTurned;
  object.scale = 1.0;
  object.ScaleMesh(zoom);
}

void GeoSystemDisplay::Reposition() {
  if (objects_.GetCount() == 0) return;
  UpdateDisplayFrame(*objects_.GetAt(0), frame);
  CMesh* selected = Selected();
  const int index = selected != nullptr ? objects_.IndexOf(selected) : -1;
  if (index >= 1) {
    RepositionObject(*selected);
  } else if (selected == nullptr) {
    for (int i = 1; i < objects_.GetCount(); ++i) RepositionObject(*objects_.GetAt(i));
  }
  objects_.SortByDepth();
  recomputeAll = true;
  TraceRays();
  if (selected != nullptr) ProjectMesh(*selected, drawingScale);
}

void GeoSystemDisplay::TraceRays() {
  if (!rayTracing || !autoTrace) return;
  tracer.objects = &objects_;
  for (int i = 0; i < initialRays.GetCount(); ++i) tracer.TraceRay(initialRays.GetAt(i));
}

void GeoSystemDisplay::Draw(MeshCanvas& canvas,
                            const std::function<bool(const ScreenRect&)>& visible) {
  if (!objects_.sorted) objects_.SortByDepth();
  const CMesh* selected = Selected();
  const CanvasPen black{true, Rgb{0, 0, 0}, linePixels, PenStyle::kSolid};
  for (int index : objects_.GetOrder()) {
    CMesh* object = objects_.GetAt(index);
    if (object == nullptr) continue;
    if ((object->flags & MeshFlag::Ortho) != 0 || recomputeAll) {
      ProjectMesh(*object, drawingScale);
    }
    const bool axes = IsAxesKey(object->GetModel().GetKey());
    if (zySection && axes) tracer.ResetSection();
    const ScreenRect rect = object->GetScreenRect();
    const ScreenRect shown{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    if (visible(shown) && (!zySection || axes)) DrawMesh(canvas, *object, object == selected);
    if (zySection) {
      tracer.objects = &objects_;
      tracer.DrawZYSection(canvas, *object, distanceScale * drawingScale, object == selected,
                           black);
    }
  }
  recomputeAll = false;
  DrawSceneFrame(canvas, PictureBounds(), black);
  if (!rayTracing) return;
  const RayProjection projection = CurrentRayProjection();
  const CanvasPen pen{true, rayColour, linePixels, PenStyle::kSolid};
  for (int i = 0; i < initialRays.GetCount(); ++i) {
    initialRays.GetAt(i)->Draw(canvas, projection, distanceScale * drawingScale, pen);
  }
}

RayProjection GeoSystemDisplay::CurrentRayProjection() const {
  DisplayFrame rayFrame = frame;
  if (objects_.GetCount() > 0) ReadDisplayFrame(*objects_.GetAt(0), rayFrame);
  return rayFrame.RayFrame(drawingScale);
}

ScreenRect GeoSystemDisplay::PictureBounds() {
  ScreenRect bounds = objects_.GetScreenBounds();
  if (!rayTracing || initialRays.GetCount() == 0) return bounds;
  ExtentCanvas rays;
  const RayProjection projection = CurrentRayProjection();
  const CanvasPen pen{true, rayColour, linePixels, PenStyle::kSolid};
  for (int i = 0; i < initialRays.GetCount(); ++i) {
    initialRays.GetAt(i)->Draw(rays, projection, distanceScale * drawingScale, pen);
  }
  // No ray drawn: the extent still runs backwards.
  if (rays.extent.right < rays.extent.left) return bounds;
  if (bounds.right < bounds.left) return rays.extent;
  bounds.left = std::min(bounds.left, rays.extent.left);
  bounds.top = std::min(bounds.top, rays.extent.top);
  bounds.right = std::max(bounds.right, rays.extent.right);
  bounds.bottom = std::max(bounds.bottom, rays.extent.bottom);
  return bounds;
}

std::string GeoSystemDisplay::Zoom(double factor) {
  // The section is drawn from the distance scale alone: a zoom of the surfaces would not show.
  if (zySection) {
    ScaleDistance(factor);
    return {};
  }
  if (CMesh* selected = Selected()) {
    selected->ScaleMesh(factor);
    return FormatC("Zoom: %G", selected->scale);
  }
  objects_.ScaleAll(factor);
  return {};
}

void GeoSystemDisplay::ScaleDistance(double factor) {
  distanceScale *= factor;
  Reposition();
}

void GeoSystemDisplay::ResetZooms() {
  for (int i = 0; i < objects_.GetCount(); ++i) {
    CMesh& object = *objects_.GetAt(i);
    object.ScaleMesh(1.0 / object.scale);
    object.scale = 1.0;
  }
}

void GeoSystemDisplay::UseLumavertDimensions() {
  realDimensions = !realDimensions;
  ResetZooms();
  if (objects_.GetCount() > 0) Reposition();
}

void GeoSystemDisplay::AlignToTop() {
  if (objects_.GetCount() == 0) return;
  // The whole picture, rays before the first surface included, moves to the top left.
  const ScreenRect bounds = PictureBounds();
  if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
    objects_.TranslateAll(-static_cast<double>(bounds.left), -static_cast<double>(bounds.top), 0.0);
  }
  MoveOntoTheView();
  recomputeAll = true;
}

void GeoSystemDisplay::MoveOntoTheView() {
  if (objects_.GetCount() == 0 || !(drawingScale > 0.0)) return;
  objects_.UpdateBounds();
  // Screen positions are truncated towards zero, so a point less than a pixel above or left of
  // the view is drawn on its first row or column, and a surface there a pixel short: the picture
  // moves by that part of a pixel.
  const auto shift = [this](double low) {
    const double screen = low * drawingScale;
    return screen < 0.0 ? std::ceil(-screen) / drawingScale : 0.0;
  };
  const double dx = shift(objects_.boundsMin.x);
  const double dy = shift(objects_.boundsMin.y);
  if (dx != 0.0 || dy != 0.0) objects_.TranslateAll(dx, dy, 0.0);
}

void GeoSystemDisplay::ProjectAll() {
  for (int i = 0; i < objects_.GetCount(); ++i) ProjectMesh(*objects_.GetAt(i), drawingScale);
  recomputeAll = false;
}

ScreenRect GeoSystemDisplay::DrawnExtent(double scale) {
  distanceScale = scale;
  UpdateDisplayFrame(*objects_.GetAt(0), frame);
  for (int i = 1; i < objects_.GetCount(); ++i) RepositionObject(*objects_.GetAt(i));
  objects_.SortByDepth();
  TraceRays();
  recomputeAll = true;
  ExtentCanvas canvas;
  Draw(canvas, [](const ScreenRect&) { return true; });
  return canvas.extent;
}

void GeoSystemDisplay::FitToScreen(int clientWidth, int clientHeight) {
  AlignToTop();
  ProjectAll();
  if (clientWidth <= 0 || clientHeight <= 0 || objects_.GetCount() < 2) return;
  // The scroll sizes reach a tenth of the scene beyond it (ComputeScrollSizes): a picture within
  // 100/110 of the client needs no scrolling, and the frame around the scene is seen whole.
  const double width = clientWidth * 100 / 110 - 1;
  const double height = clientHeight * 100 / 110 - 1;
  const double start = distanceScale > 0.0 && std::isfinite(distanceScale) ? distanceScale : 5.0;
  const std::optional<double> fitted = FitScale(
      start, width, height, [this](double scale) { return ExtentSize(DrawnExtent(scale)); });
  ScreenRect extent = DrawnExtent(fitted.value_or(start));
  // Where rays start before the axes, they reach left of the surfaces: the picture as a whole is
  // moved to the top left.
  objects_.TranslateAll(-extent.left, -extent.top, 0.0);
  MoveOntoTheView();
  UpdateDisplayFrame(*objects_.GetAt(0), frame);
  ProjectAll();
  recomputeAll = true;
}

void GeoSystemDisplay::SetZYSection(bool on) {
  zySection = on;
  if (!on) {
    Reposition();
    return;
  }
  selection.clear();
  if (objects_.GetCount() == 0) return;
  CMesh& axes = *objects_.GetAt(0);
  axes.GetModel().BuildModel(&axes);
  // Where the screen is drawn at once between these steps, the screen positions are computed.
  ProjectAll();
  Reposition();
  AlignToTop();
  realDimensions = true;
  ResetZooms();
  Reposition();
  // The surfaces have their real sizes only now: aligned again, so that none reaches above or
  // left of the view.
  AlignToTop();
  ProjectAll();
  recomputeAll = true;
}

void GeoSystemDisplay::BeginPrinting(int pageWidth, int pageHeight, int pixelsPerScreenPixel) {
  savedDrawingScale = drawingScale;
  linePixels = std::max(1, pixelsPerScreenPixel);
  drawingScale = PageFitScale(objects_, pageWidth, pageHeight, drawingScale);
  recomputeAll = true;
}

ScreenPoint GeoSystemDisplay::PageOffset(int pageWidth, int pageHeight) {
  objects_.UpdateBounds();
  const CVertex& low = objects_.boundsMin;
  const CVertex& high = objects_.boundsMax;
  const double marginX = std::max(0.0, pageWidth - (high.x - low.x) * drawingScale);
  const double marginY = std::max(0.0, pageHeight - (high.y - low.y) * drawingScale);
  return {TruncateToScreen(marginX * 0.5 - low.x * drawingScale),
          TruncateToScreen(marginY * 0.5 - low.y * drawingScale)};
}

void GeoSystemDisplay::EndPrinting() {
  drawingScale = savedDrawingScale;
  linePixels = 1;
  recomputeAll = true;
}

ScrollSizes GeoSystemDisplay::ComputeScrollSizes() {
  objects_.UpdateBounds();
  ScrollSizes sizes = ScrollSizesOf(PictureBounds());
  if (sizes.totalWidth < 1) sizes.totalWidth = 100;
  if (sizes.totalHeight < 1) sizes.totalHeight = 100;
  sizes.pageWidth = sizes.totalWidth / 10;
  sizes.pageHeight = sizes.totalHeight / 10;
  sizes.lineWidth = sizes.totalWidth / 25;
  sizes.lineHeight = sizes.totalHeight / 25;
  return sizes;
}

}  // namespace lumavert::fe
