// CRayTracer: the system view's preview tracer and its ZY-section drawing. It traces initial rays
// through the surfaces of the view's object list (object 0 is the coordinate axes, objects 1 and
// on the surfaces in system order) and draws the system as a section in the ZY plane, surface by
// surface, remembering between calls the section's origin, the last aperture and the profile of
// the surface that opened the current glass body.
//
// Units: system lengths and degrees (trace_surface.h); the section's scale is pixels per system
// unit. Problems of a surface's parameters are logged once and again only after they went away
// and came back, since drawing and tracing repeat on every repaint.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frontend/scene/core/canvas.h"

namespace lumavert::fe {

class CMesh;
class CObjectList;
class CRay;
class CTraceSurface;

class CRayTracer {
 public:
  virtual ~CRayTracer() = default;

  // Deletes the ray's old tree and traces it through the list; nothing without a ray, a list or
  // at least one surface. Returns 0.
  int TraceRay(CRay* ray);

  // Forgets the profile of the open glass body (previousCount becomes 0).
  void ResetSection();
  // Draws one object of the system in the ZY section: the axes object (model key "AXIS") sets the
  // origin, a surface draws its profile and fills the glass between it and the profile before it.
  // `pen` is the view's pen for profiles; the selected surface's profile is drawn 3 pixels wide.
  // The object's screen rectangle must be up to date (ProjectMesh).
  void DrawZYSection(MeshCanvas& canvas, CMesh& object, double scale, bool selected,
                     const CanvasPen& pen);

  int GetPreviousCount() const { return static_cast<int>(previousProfile.size()); }

  CObjectList* objects = nullptr;  // the view's list, not owned
  double lastAperture = 0.0;
  std::vector<ScreenPoint> previousProfile;  // empty: no glass body is open
  int originX = 0;
  int originY = 0;
  Rgb fillColour{200, 200, 200};

 private:
  // Computes the profile points of a representable surface; false (with the reason) when its
  // parameters give no profile.
  bool MakeProfile(const CTraceSurface& surface, const CMesh& object, double scale,
                   std::vector<ScreenPoint>& points, std::string& problem) const;
  void ReportOnce(int level, const std::string& topic, const std::string& text);
  void ProblemSolved(const std::string& topic) { reported_.erase(topic); }

  std::map<std::string, std::string> reported_;  // topic → the text last logged for it
};

}  // namespace lumavert::fe
