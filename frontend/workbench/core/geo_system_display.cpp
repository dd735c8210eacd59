#include "frontend/workbench/core/geo_system_display.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/workbench/core/workbench.h"

namespace lumavert::fe {
namespace {

constexpr double kSmallComponent = 1e-5;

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

}  // namespace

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
  const CanvasPen black{true, Rgb{0, 0, 0}, 1, PenStyle::kSolid};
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
  DrawSceneFrame(canvas, objects_.GetScreenBounds(), black);
  if (!rayTracing) return;
  // The rays follow the axes object as it stands now: aligning or moving the whole drawing moves
  // it after the last Reposition.
  DisplayFrame rayFrame = frame;
  if (objects_.GetCount() > 0) ReadDisplayFrame(*objects_.GetAt(0), rayFrame);
  const RayProjection projection = rayFrame.RayFrame(drawingScale);
  const CanvasPen pen{true, rayColour, 1, PenStyle::kSolid};
  for (int i = 0; i < initialRays.GetCount(); ++i) {
    initialRays.GetAt(i)->Draw(canvas, projection, distanceScale * drawingScale, pen);
  }
}

std::string GeoSystemDisplay::Zoom(double factor) {
  if (zySection) return {};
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
  objects_.AlignToTopLeft();
  recomputeAll = true;
}

void GeoSystemDisplay::ProjectAll() {
  for (int i = 0; i < objects_.GetCount(); ++i) ProjectMesh(*objects_.GetAt(i), drawingScale);
  recomputeAll = false;
}

void GeoSystemDisplay::FitToScreen(int clientWidth, int clientHeight) {
  AlignToTop();
  ProjectAll();
  const ScreenRect bounds = objects_.GetScreenBounds();
  const int boundsWidth = bounds.right - bounds.left;
  const int boundsHeight = bounds.bottom - bounds.top;
  if (clientWidth == 0 || clientHeight == 0 || boundsWidth == 0 || boundsHeight == 0 ||
      objects_.GetCount() < 2) {
    return;
  }
  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  for (int i = 0; i < objects_.GetCount(); ++i) {
    const ScreenRect r = objects_.GetAt(i)->GetScreenRect();
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    minX = std::min(minX, cx);
    maxX = std::max(maxX, cx);
    minY = std::min(minY, cy);
    maxY = std::max(maxY, cy);
  }
  int spanX = maxX - minX;
  int spanY = maxY - minY;
  if (spanX == 0 || spanY == 0) return;
  const int marginX = boundsWidth - spanX;
  const int marginY = boundsHeight - spanY;
  if (marginX < 0 || marginY < 0) return;
  if (realDimensions) {
    spanX = boundsWidth;
    spanY = boundsHeight;
  } else {
    if (clientWidth > marginX) clientWidth -= marginX;
    if (clientHeight > marginY) clientHeight -= marginY;
  }
  distanceScale *=
      std::min(static_cast<double>(clientWidth) / spanX, static_cast<double>(clientHeight) / spanY);
  Reposition();
  AlignToTop();
  Reposition();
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

void GeoSystemDisplay::BeginPrinting(int pageWidth, int pageHeight) {
  savedDrawingScale = drawingScale;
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
  recomputeAll = true;
}

ScrollSizes GeoSystemDisplay::ComputeScrollSizes() {
  objects_.UpdateBounds();
  const CVertex& low = objects_.boundsMin;
  const CVertex& high = objects_.boundsMax;
  ScrollSizes sizes;
  sizes.totalWidth = (high.sx - low.sx) * 110 / 100 + low.sx;
  sizes.totalHeight = (high.sy - low.sy) * 110 / 100 + low.sy;
  if (sizes.totalWidth < 1) sizes.totalWidth = 100;
  if (sizes.totalHeight < 1) sizes.totalHeight = 100;
  sizes.pageWidth = sizes.totalWidth / 10;
  sizes.pageHeight = sizes.totalHeight / 10;
  sizes.lineWidth = sizes.totalWidth / 25;
  sizes.lineHeight = sizes.totalHeight / 25;
  return sizes;
}

}  // namespace lumavert::fe
