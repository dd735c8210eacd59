// The ZY section of a system: z (the optical axis) runs to the right, y along the screen's y, and
// each surface is drawn as its profile curve in the plane x = 0. Between the surfaces of a glass
// body (from the first surface behind which the index is not 1 to the "Glass" surface behind which
// it is 1 again, the destination or a surface that cannot be shown) the glass is filled.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/ray_angles.h"
#include "frontend/scene/core/ray_tracer.h"
#include "frontend/scene/core/trace_surface.h"

namespace lumavert::fe {
namespace {

constexpr int kMinProfilePoints = 50;
constexpr int kMaxProfilePoints = 1000;
constexpr CanvasPen kSelectedPen{true, Rgb{0, 0, 0}, 3};
constexpr CanvasPen kOutlinePen{true, Rgb{0, 0, 0}, 1, PenStyle::kDotted};

enum ProfileKind { kSphere = 0, kConic = 1, kAsphere = 2, kAxicon = 3, kCylinder = 4 };

ProfileKind KindOf(const std::string& shape) {
  if (shape == "Conical") return kConic;
  if (shape == "Aspherical") return kAsphere;
  if (shape == "Axiconical") return kAxicon;
  if (shape == "Cylindrical") return kCylinder;
  return kSphere;
}

// Screen coordinates add without overflowing: a huge offset saturates.
int Offset(int base, double pixels) {
  // Both terms fit 32 bits, so their 64-bit sum is exact as a double: base 2000000000 plus 1e12
  // pixels is first cut to 4147483647 and then to 2147483647.
  return TruncateToScreen(static_cast<double>(std::int64_t{base} + TruncateToScreen(pixels)));
}

std::int64_t Distance2(ScreenPoint a, ScreenPoint b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x;
  const std::int64_t dy = std::int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// The plane x = 0 shows the profile only if it contains the vertex and the axis, which means no
// tilt, or a tilt towards +y (PHI 90) or −y (PHI 270). The comparisons are exact, so the smallest
// deviation rules a surface out.
bool IsRepresentable(const CTraceSurface& surface) {
  if (surface.centre.x != 0.0) return false;
  return surface.surfTheta == 0.0 || surface.surfPhi == 90.0 || surface.surfPhi == 270.0;
}

int ProfilePointCount(const CTraceSurface& surface, const CMesh& object) {
  // Straight lines need only the two ends and the middle.
  if (surface.flat || surface.shape == "Axiconical") return 3;
  const CMesh::ScreenRect rect = object.GetScreenRect();
  const std::int64_t extent =
      (std::int64_t{rect.right} - rect.left) + (std::int64_t{rect.bottom} - rect.top);
  // One point for three pixels of the box's width plus height: 400 by 200 gives 200 points, while
  // 60 by 30 would give 30 and is raised to 50.
  return static_cast<int>(
      std::clamp<std::int64_t>(extent / 3, kMinProfilePoints, kMaxProfilePoints));
}

void DrawOutline(MeshCanvas& canvas, const CMesh& object) {
  const CMesh::ScreenRect rect = object.GetScreenRect();
  const ScreenPoint corners[] = {{rect.left, rect.top},
                                 {rect.right, rect.top},
                                 {rect.right, rect.bottom},
                                 {rect.left, rect.bottom}};
  canvas.Polygon(corners, kOutlinePen, CanvasBrush{}, RasterOp::kCopy);
}

}  // namespace

// Samples the profile from −height to +height in the surface's frame, then tilts, scales and
// shifts each point onto the screen. When it returns false, problem holds the reason and points is
// left as it was.
bool CRayTracer::MakeProfile(const CTraceSurface& surface, const CMesh& object, double scale,
                             std::vector<ScreenPoint>& points, std::string& problem) const {
  const ProfileKind kind = KindOf(surface.shape);
  const double tanAngle = std::tan(surface.axiAngle * kRadiansPerDegree);
  // A surface without an outer aperture borrows the last one that DrawZYSection stored.
  const double height =
      std::fabs(surface.apertureOuter != 0.0 ? surface.apertureOuter : lastAperture);
  if (!surface.flat && kind == kAxicon && tanAngle == 0.0) {
    problem = FormatC("DrawZYSection %s: the axicon angle AXIANGLE is %g; no profile drawn.",
                      object.objectName.c_str(), surface.axiAngle);
    return false;
  }
  if (!surface.flat && kind != kAxicon && surface.radius == 0.0) {
    problem = "DrawZYSection " + object.objectName + ": the " + surface.shape +
              " surface has the radius of curvature RC 0; no profile drawn.";
    return false;
  }
  if (!(height > 0.0) || !std::isfinite(height)) {
    problem = "DrawZYSection " + object.objectName +
              ": no aperture radius gives the profile a height; no profile drawn.";
    return false;
  }

  const CModel3D& model = object.GetModel();
  const int vx = Offset(originX, model.GetParameterDouble("VCZ") * scale);
  const int vy = Offset(originY, -(model.GetParameterDouble("VCY") * scale));
  const int n = ProfilePointCount(surface, object);
  // For a drawable tilt PHI is 90 or 270; 270 tilts towards −y and so turns the angle's sign.
  double tilt = surface.surfTheta * kRadiansPerDegree;
  if (surface.surfPhi > 180.0) tilt = -tilt;
  const double step = 2.0 * height / (n - 1);

  // The rim of a conic: beyond it the surface runs on flat at the rim's sag.
  double rimR = 0.0;
  double rimZ = 0.0;
  const double radius = surface.radius;
  if (surface.conic > -1.0 && radius != 0.0) {
    const double r2 = std::fabs(radius * radius / (surface.conic + 1.0));
    const double r4 = r2 * r2;
    rimZ = surface.sign * r2 / std::fabs(radius) +
           surface.sign * (surface.a4 * r4 + surface.a6 * r4 * r2 + surface.a8 * r4 * r4 +
                           surface.a10 * r4 * r4 * r2);
    rimR = std::sqrt(r2);
  }
  // Factor from y to the coordinate across the cylinder's axis. At LPHI + PHI = 0 it is 1 and the
  // full curve shows; at 90° it is practically 0 and the profile becomes a straight line.
  const double cf =
      kind == kCylinder ? std::cos((surface.cylAngle + surface.surfPhi) * kRadiansPerDegree) : 1.0;

  points.clear();
  for (int i = 0; i < n; ++i) {
    const double y = i * step - height;
    double z = 0.0;
    if (rimR != 0.0 && std::fabs(y * cf) > rimR) {
      z = std::fabs(cf) * rimZ;
    } else if (surface.flat) {
      z = 0.0;
    } else {
      switch (kind) {
        case kSphere:
          z = surface.sign * y * y / (std::fabs(radius) + std::sqrt(radius * radius - y * y));
          break;
        case kConic:
          z = surface.Sag(0.0, y, false);
          break;
        case kAsphere:
          z = surface.Sag(0.0, y, true);
          break;
        case kAxicon:
          // With three points both ends get aperture / tan and the middle one, the tip, gets 0.
          // RAPERT 10 at 45° gives z = 10, at −45° z = −10.
          z = i == n / 2 ? 0.0 : std::abs(i - n / 2) * surface.apertureOuter / tanAngle;
          break;
        case kCylinder:
          z = surface.Sag(0.0, y * cf, false);
          break;
      }
    }
    // Here y counts down the screen, while VCY above counts up; the profile is symmetric in y, so
    // its shape does not suffer. For z = 10, y = 0 and a tilt of 30° the point moves 8.66 right
    // and 5 up, times scale.
    points.push_back({Offset(vx, (z * std::cos(tilt) + y * std::sin(tilt)) * scale),
                      Offset(vy, (y * std::cos(tilt) - z * std::sin(tilt)) * scale)});
  }
  return true;
}

// Works on state left by earlier calls: the screen origin from the AXIS object, the last aperture,
// and the previous profile while a glass body is open. The objects must therefore come in their
// order along the system, AXIS first.
void CRayTracer::DrawZYSection(MeshCanvas& canvas, CMesh& object, double scale, bool selected,
                               const CanvasPen& pen) {
  const CModel3D& model = object.GetModel();
  if (model.GetKey() == "AXIS") {
    const CVertex reference = object.GetReferencePoint();
    originX = reference.sx;
    originY = reference.sy;
    return;
  }
  // nIn keeps its default of 1.0 here, so a MEDIUM other than Homo or Free counts as index 1
  // behind the surface.
  CTraceSurface surface;
  surface.SetFromModel(object);
  if (surface.apertureOuter != 0.0) lastAperture = surface.apertureOuter;

  const std::string topic = "section " + object.objectName;
  const bool representable = IsRepresentable(surface);
  std::vector<ScreenPoint> points;
  std::string problem;
  bool drawn = false;
  if (!representable) {
    ReportOnce(kLogWarning, topic,
               FormatC("DrawZYSection %s scale: %g (%d,%d) ", object.objectName.c_str(), scale,
                       originX, originY) +
                   FormatC(" x: %g theta: %g phi: %g", surface.centre.x, surface.surfTheta,
                           surface.surfPhi) +
                   " not representable in ZY-section !");
    DrawOutline(canvas, object);
  } else if (!MakeProfile(surface, object, scale, points, problem)) {
    ReportOnce(kLogError, topic, problem);
  } else {
    ProblemSolved(topic);
    drawn = true;
  }
  // A surface without a profile closes the glass body.
  if (!drawn) {
    previousProfile.clear();
    return;
  }

  if (!previousProfile.empty()) {
    const ScreenPoint thisFirst = points.front();
    const ScreenPoint thisLast = points.back();
    const ScreenPoint previousFirst = previousProfile.front();
    const ScreenPoint previousLast = previousProfile.back();
    // Join the ends that lie nearer, so that the outline of the glass does not cross itself.
    const bool ownOrder = Distance2(thisFirst, previousLast) + Distance2(thisLast, previousFirst) <
                          Distance2(thisFirst, previousFirst) + Distance2(thisLast, previousLast);
    std::vector<ScreenPoint> glass = previousProfile;
    // Curves that run the same way need one turned round. For (100, 0) to (100, 80) and (120, 0)
    // to (120, 80) the sums are 13600 against 800, so the polygon runs (100, 80), (100, 0), (120,
    // 0), (120, 80).
    if (!ownOrder) std::reverse(glass.begin(), glass.end());
    glass.insert(glass.end(), points.begin(), points.end());
    canvas.Polygon(glass, CanvasPen{true, fillColour, 1}, CanvasBrush{true, fillColour},
                   RasterOp::kCopy);
    // The fill has covered the previous curve, so it is drawn again on top.
    canvas.Polyline(previousProfile, pen);
  }
  canvas.Polyline(points, selected ? kSelectedPen : pen);

  // A profile is kept when it opens a body or when one is already open, which carries a mirror
  // inside the glass along. A simple lens stores its first surface, is filled at the second and is
  // closed by the test below.
  if (!previousProfile.empty() || surface.nOut != 1.0) {
    previousProfile = std::move(points);
  }
  if (surface.key == "Destination" || (surface.key == "Glass" && surface.nOut == 1.0)) {
    previousProfile.clear();
  }
}

}  // namespace lumavert::fe
