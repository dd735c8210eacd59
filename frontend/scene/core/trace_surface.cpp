/*
 * Takes one ray through one optical surface, working in the surface's own frame, where the surface
 * passes through the origin. Process drives the steps: it finds the meeting point, tests the
 * aperture, computes the normal and the new directions, and hangs the new rays on the incoming
 * one. The steps share the record's fields and run in a fixed order, because the meeting point is
 * local until the normal is computed and in world coordinates afterwards. A step that fails sets
 * stop, which Process checks before it goes on.
 */
#include "frontend/scene/core/trace_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_angles.h"

namespace lumavert::fe {
namespace {

constexpr int kMaxSearchSteps = 10000;
constexpr double kConicTolerance = 1e-6;
constexpr double kCylinderTolerance = 1e-9;

double Square(double v) { return v * v; }

}  // namespace

void CTraceSurface::SetFromModel(const CMesh& object) {
  stop = kTraceGoesOn;
  problem.clear();
  name = object.objectName;
  const CModel3D& model = object.GetModel();
  auto number = [&model](const char* parameter) { return model.GetParameterDouble(parameter); };
  // The system view draws x mirrored; the tracer keeps to the drawing.
  centre = CVertex(-number("VCX"), number("VCY"), number("VCZ"));
  surfTheta = number("THETA");
  surfPhi = number("PHI");
  a4 = number("A4");
  a6 = number("A6");
  a8 = number("A8");
  a10 = number("A10");
  apertureOuter = number("RAPERT");
  if (apertureOuter == 0.0) apertureOuter = number("RAPER2");
  apertureInner = number("RAPER1");
  radius = number("RC");
  conic = number("KK");
  shape = model.GetParameterString("SSHAPE");
  axiAngle = number("AXIANGLE");
  cylAngle = number("LPHI");
  halfLength = number("LLA");

  flat = shape == "0" || shape == "Flat" ? 1 : 0;
  mirror = 0;
  refract = 1;
  key = model.GetKey();
  if (key == "Mirror") {
    mirror = 1;
    refract = 0;
  } else if (key == "Destination") {
    flat = 1;
    refract = 0;
  }
  nOut = nIn;
  const std::string medium = model.GetParameterString("MEDIUM");
  if (medium == "Homo") nOut = number("NREFRACT");
  if (medium == "Free") nOut = 1.0;
  sign = radius < 0.0 ? -1.0 : 1.0;
  // The conic's square root is real up to r² = R² / (k + 1). With RC 50 and KK 3 the rim lies at r
  // = 25 with the sag 625 / 50 = 12.5. For k ≤ −1 the root is real everywhere, and a rim radius of
  // 0 marks that there is no rim.
  rimRadius = conic <= -1.0 ? 0.0 : std::sqrt(Square(radius) / (conic + 1.0));
  rimRadius2 = Square(rimRadius);
  if (radius != 0.0) rimSag = rimRadius2 / std::fabs(radius);
}

// Shifts the vertex to the origin, turns by −PHI about z, then by −THETA about y, which brings the
// axis onto +z. With THETA 90 and PHI 0 the point centre + (1, 0, 0) becomes (0, 0, 1).
CVertex CTraceSurface::ToLocal(const CVertex& world) const {
  const double t = surfTheta * kRadiansPerDegree;
  const double p = surfPhi * kRadiansPerDegree;
  const double x = world.x - centre.x;
  const double y = world.y - centre.y;
  const double z = world.z - centre.z;
  const double u = x * std::cos(p) + y * std::sin(p);
  const double v = y * std::cos(p) - x * std::sin(p);
  return {u * std::cos(t) - z * std::sin(t), v, u * std::sin(t) + z * std::cos(t)};
}

// Undoes ToLocal in reverse order: THETA, PHI, then the shift. Because the centre is added, a
// direction must be mapped as the difference of two points.
CVertex CTraceSurface::ToWorld(const CVertex& local) const {
  const double t = surfTheta * kRadiansPerDegree;
  const double p = surfPhi * kRadiansPerDegree;
  const double x1 = local.x * std::cos(t) + local.z * std::sin(t);
  const double z1 = local.z * std::cos(t) - local.x * std::sin(t);
  return {x1 * std::cos(p) - local.y * std::sin(p) + centre.x,
          local.y * std::cos(p) + x1 * std::sin(p) + centre.y, z1 + centre.z};
}

double CTraceSurface::Sag(double x, double y, bool aspheric) const {
  const double r2 = x * x + y * y;
  if (rimRadius > 0.0 && r2 > rimRadius2) return sign * rimSag;
  double z = sign * r2 / (std::fabs(radius) + std::sqrt(Square(radius) - (conic + 1.0) * r2));
  if (aspheric) {
    const double r4 = r2 * r2;
    z += sign * (a4 * r4 + a6 * r4 * r2 + a8 * r4 * r4 + a10 * r4 * r4 * r2);
  }
  return z;
}

// Signed distance of a local point from the cylinder's axis, which runs in the xy-plane at LPHI
// from x. With LPHI 0 the result is y, with LPHI 90 it is −x.
double CTraceSurface::CrossCoordinate(double x, double y) const {
  const double across = (cylAngle + 90.0) * kRadiansPerDegree;
  return x * std::cos(across) + y * std::sin(across);
}

CRay* CTraceSurface::Process(CRay& ray) {
  Intersect(ray);
  if (stop != kTraceGoesOn) return nullptr;
  TestAperture();
  // The children store the hit in local coordinates, so it has to be copied before ComputeNormal
  // moves hit to world coordinates.
  const double hitX = hit.x;
  const double hitY = hit.y;
  if (stop != kTraceGoesOn) return nullptr;
  ComputeNormal();
  if (stop != kTraceGoesOn) return nullptr;
  Reflect();
  Refract();
  if (stop != kTraceGoesOn) return nullptr;

  auto child = [&](double theta, double phi) {
    auto made = std::make_unique<CRay>(hit.x, hit.y, hit.z, theta, phi);
    made->name = name;
    made->hitX = hitX;
    made->hitY = hitY;
    return made;
  };
  CRay* last = nullptr;
  if (mirror) last = ray.SetSecondChild(child(reflTheta, reflPhi));
  if (refract) last = ray.SetFirstChild(child(refrTheta, refrPhi));
  if (key != "Destination") return last;
  // The ray leaves the destination unchanged; tracing goes on through any later objects.
  CRay* leaving = ray.SetFirstChild(child(ray.theta, ray.phi));
  leaving->leavesDestination = true;
  return leaving;
}

// --- Intersection ------------------------------------------------------------------------------

void CTraceSurface::Intersect(const CRay& ray) {
  const CVertex origin(ray.x, ray.y, ray.z);
  start = ToLocal(origin);
  rayTheta = ray.theta;
  rayPhi = ray.phi;
  dir = ToLocal(origin + AnglesToVector(ray.theta, ray.phi, 1.0)) - start;
  if (flat) {
    IntersectPlane();
    return;
  }
  if (!HasUsableParameters()) return;
  if (shape == "Axiconical") {
    IntersectAxicon();
  } else if (shape == "Cylindrical") {
    SearchSurface(kCylinderTolerance, kStopCylinderNotFound, true, false);
  } else if (shape == "Spherical") {
    IntersectSphere();
  } else {
    SearchSurface(kConicTolerance, kStopConicNotFound, false, shape != "Conical");
  }
}

// A curved surface of radius 0 and an axicon of angle 0 have no surface to meet: every formula
// for them divides by zero.
bool CTraceSurface::HasUsableParameters() {
  if (shape == "Axiconical") {
    if (std::tan(axiAngle * kRadiansPerDegree) != 0.0) return true;
    problem = FormatC("Surface %s: the axicon angle AXIANGLE is %g; the ray ends there.",
                      name.c_str(), axiAngle);
  } else {
    if (radius != 0.0) return true;
    problem = "Surface " + name + ": the " + shape +
              " surface has the radius of curvature RC 0; the ray ends there.";
  }
  stop = kStopBadSurfaceParameter;
  return false;
}

void CTraceSurface::IntersectPlane() {
  if (std::fabs(dir.z) < 1e-90) {
    stop = kStopParallelToPlane;
    return;
  }
  const double t = -start.z / dir.z;
  hit = start + dir * t;
  if (t < 0.0) stop = kStopPlaneBehind;
}

void CTraceSurface::IntersectSphere() {
  const double a = Dot(dir, dir);
  // The sphere's centre lies at (0, 0, R), hence the shifted z. For R 50, a start at (0, 0, −10)
  // and the direction (0, 0, 1), b = −120, c = 1100 and disc = 10000, so t is 110 or 10, and the
  // smaller one reaches the vertex.
  const double z0 = start.z - radius;
  const double b = 2.0 * (dir.x * start.x + dir.y * start.y + dir.z * z0);
  const double c = Square(start.x) + Square(start.y) + Square(z0) - Square(radius);
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0 || std::fabs(a) < 1e-9) {
    stop = kStopSphereMissed;
    return;
  }
  const double t1 = (-b + std::sqrt(disc)) / (2.0 * a);
  const double t2 = (-b - std::sqrt(disc)) / (2.0 * a);
  if (t1 < 0.0 && t2 < 0.0) {
    stop = kStopSphereBehind;
    return;
  }
  double t = t1 >= 0.0 ? t1 : t2;
  if (t1 >= 0.0 && t2 >= 0.0) t = std::min(t1, t2);
  hit = start + dir * t;
}

// Steps along the ray, doubling the step while the sign of f = sag − z stays and halving it once
// the sign changed, until |f| is within the tolerance.
void CTraceSurface::SearchSurface(double tolerance, int failure, bool cylinder, bool aspheric) {
  auto f = [&](double t) {
    const CVertex p = start + dir * t;
    const double sag =
        cylinder ? Sag(CrossCoordinate(p.x, p.y), 0.0, false) : Sag(p.x, p.y, aspheric);
    return sag - p.z;
  };
  auto sigma = [](double value) { return value < 0.0 ? -1 : 1; };
  double tPrev = 0.0;
  double t = 1.0;
  int sPrev = sigma(f(0.0));
  double value = f(t);
  int s = sigma(value);
  if (std::fabs(value) > tolerance) {
    int steps = 0;
    do {
      if (steps == kMaxSearchSteps) {
        stop = failure;
        return;
      }
      ++steps;
      // While the sign stays, 2t − tPrev repeats the last step in length and direction; after a
      // change the midpoint of the last two positions is tried. For a crossing at t = 2.3 the
      // positions run 0, 1, 2, 3, 2.5, 2, 2.25, 2.5, 2.375. The step starts at 1 and never grows,
      // so t cannot pass 10001.
      const double tNew = s == sPrev ? 2.0 * t - tPrev : (t + tPrev) / 2.0;
      tPrev = t;
      t = tNew;
      sPrev = s;
      value = f(t);
      s = sigma(value);
    } while (!(std::fabs(value) <= tolerance));
    // Convergence in the very last permitted step still counts as a failure.
    if (steps == kMaxSearchSteps) {
      stop = failure;
      return;
    }
  }
  hit = start + dir * t;
}

void CTraceSurface::IntersectAxicon() {
  // The cone is x² + y² = z² tan². Squaring drops the sign of the angle, so the equation describes
  // both halves of a double cone, and the proper half has to be picked afterwards.
  const double T2 = Square(std::tan(axiAngle * kRadiansPerDegree));
  const double a = Square(dir.x) + Square(dir.y) - Square(dir.z) * T2;
  const double b = 2.0 * (start.x * dir.x + start.y * dir.y - start.z * dir.z * T2);
  const double c = Square(start.x) + Square(start.y) - Square(start.z) * T2;
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) {
    stop = kStopAxiconMissed;
    return;
  }
  double t = 0.0;
  if (std::fabs(a) < 1e-30) {
    if (std::fabs(b) < 1e-30) {
      stop = kStopAxiconMissed;
      return;
    }
    t = -c / b;
    // The one meeting point of a ray parallel to the cone's side may lie behind the start.
    if (t < 0.0) {
      stop = kStopAxiconBehind;
      return;
    }
  } else {
    const double t1 = (-b + std::sqrt(disc)) / (2.0 * a);
    const double t2 = (-b - std::sqrt(disc)) / (2.0 * a);
    if (t1 >= 0.0 && t2 < 0.0) {
      t = t1;
    } else if (t1 < 0.0 && t2 < 0.0) {
      stop = kStopAxiconBehind;
      return;
    } else {
      t = t2;
      if (t1 >= 0.0 && t2 >= 0.0) {
        const double tMin = std::min(t1, t2);
        const double z1 = start.z + t1 * dir.z;
        const double z2 = start.z + t2 * dir.z;
        // With both points ahead, the nearer one on the proper half is wanted: z ≥ 0 for a
        // positive angle, z ≤ 0 otherwise. At 45° a ray from (1, 0, −5) along +z has t1 = 4 at z =
        // −1 and t2 = 6 at z = 1; the first lies on the wrong half, so t stays 6.
        if (axiAngle > 0.0 && z1 >= 0.0) {
          t = tMin;
          if (z2 < 0.0) t = t1;
        } else if (axiAngle <= 0.0 && z1 <= 0.0) {
          t = tMin;
          if (z2 > 0.0) t = t1;
        }
      }
    }
  }
  hit = start + dir * t;
  // Catches roots taken above without a look at their half, such as a lone root ahead.
  if ((axiAngle > 0.0 && hit.z < 0.0) || (axiAngle <= 0.0 && hit.z > 0.0)) {
    stop = kStopAxiconBehind;
  }
}

// --- Aperture and normal -----------------------------------------------------------------------

void CTraceSurface::TestAperture() {
  if (key == "Destination") return;
  bool inside = false;
  if (shape == "Cylindrical") {
    const double along = cylAngle * kRadiansPerDegree;
    const double w = CrossCoordinate(hit.x, hit.y);
    const double l = hit.x * std::cos(along) + hit.y * std::sin(along);
    inside = std::fabs(l) <= std::fabs(halfLength) && std::fabs(w) <= std::fabs(apertureOuter);
  } else {
    const double r = std::sqrt(Square(hit.x) + Square(hit.y));
    inside = apertureInner <= r && r <= apertureOuter;
  }
  if (!inside) stop = kStopOutsideAperture;
}

CVertex CTraceSurface::LocalNormal() const {
  const double x = hit.x;
  const double y = hit.y;
  if (shape == "Axiconical") {
    const double a = axiAngle * kRadiansPerDegree;
    const double r2 = x * x + y * y;
    // For cos a ≥ 0 the factor 1 − kappa equals −cos a / r, which makes n a unit vector
    // perpendicular to the cone's side. At 30° and the point (2, 0), kappa is 1.433 and n is
    // (−0.866, 0, 0.5). At the tip n points along the axis.
    const double kappa = r2 > 0.0 ? std::fabs(std::sqrt(r2) + std::cos(a)) / std::sqrt(r2) : 0.0;
    const CVertex n((1.0 - kappa) * x, (1.0 - kappa) * y, std::sin(a));
    // A negative angle puts the cone on the −z side, where this formula points backwards.
    return std::sin(a) < 0.0 ? -n : n;
  }
  // Dividing by the signed radius makes the vector point to +z at the vertex for either sign of
  // RC.
  return {-x / radius, -y / radius, -(hit.z - radius) / radius};
}

// Also turns hit from local to world coordinates, so it must run once per hit and after
// TestAperture. On failure hit stays local.
void CTraceSurface::ComputeNormal() {
  if (flat) {
    normalTheta = surfTheta;
    normalPhi = surfPhi;
    normal = AnglesToVector(normalTheta, normalPhi, 1.0);
    hit = ToWorld(hit);
    return;
  }
  CVertex n;
  if (shape == "Axiconical" || shape == "Spherical") {
    n = LocalNormal();
  } else {
    const bool cylinder = shape == "Cylindrical";
    const double w = cylinder ? CrossCoordinate(hit.x, hit.y) : 0.0;
    const double r2 = cylinder ? w * w : Square(hit.x) + Square(hit.y);
    const double q = (conic + 1.0) * r2;
    const double W = Square(radius) - q;
    // W reaches zero at the rim, where the slope is infinite; hits on the flat part beyond the rim
    // end here too.
    if (W <= 0.0) {
      stop = kStopSurfaceUndefined;
      return;
    }
    const double s = std::sqrt(W);
    const double d = std::fabs(radius) + s;
    // G is the slope dz/dr of the unsigned conic divided by r, so that multiplying by x and y
    // gives the gradient without dividing by r at the vertex. For R 50, k 0 and r 30, s is 40, d
    // is 90, G is 8100 / 324000 = 0.025 and the slope 0.75.
    double G = (q + 2.0 * d * s) / (d * d * s);
    if (cylinder) {
      G *= -sign * w;
      const double along = cylAngle * kRadiansPerDegree;
      n = CVertex(-std::sin(along) * G, std::cos(along) * G, 1.0);
    } else {
      if (shape != "Conical") {
        G += 4.0 * a4 * r2 + 6.0 * a6 * r2 * r2 + 8.0 * a8 * r2 * r2 * r2 +
             10.0 * a10 * r2 * r2 * r2 * r2;
      }
      n = CVertex(-sign * G * hit.x, -sign * G * hit.y, 1.0);
    }
  }
  const CVertex worldNormal = ToWorld(hit + n) - ToWorld(hit);
  VectorToAngles(worldNormal, normalTheta, normalPhi);
  normal = AnglesToVector(normalTheta, normalPhi, 1.0);
  hit = ToWorld(hit);
}

// --- Reflection and refraction -----------------------------------------------------------------

void CTraceSurface::Reflect() {
  const CVertex n = AnglesToVector(normalTheta, normalPhi, 1.0);
  const CVertex d = AnglesToVector(rayTheta, rayPhi, 1.0);
  reflVec = d - n * (2.0 * Dot(d, n));
  VectorToAngles(reflVec, reflTheta, reflPhi);
}

// Snell's law: the refracted ray lies in the plane of the ray and the normal, at β from the
// normal on the ray's side, sin β = sin α · nIn / nOut. A surface that is to refract ends the ray
// when no refracted ray exists (total internal reflection) or when the ray arrives from the
// surface's back, where turning the normal would send it on forwards.
void CTraceSurface::Refract() {
  const CVertex n = AnglesToVector(normalTheta, normalPhi, 1.0);
  const CVertex d = AnglesToVector(rayTheta, rayPhi, 1.0);
  const double alpha = AngleBetween(rayTheta, rayPhi, normalTheta, normalPhi);
  const double ratio = std::sin(alpha * kRadiansPerDegree) * nIn / nOut;
  // Mirrors and destinations pass through here as well; the guard keeps them from being ended by
  // conditions that matter to refraction only.
  if (refract) {
    if (Dot(d, n) < 0.0) {
      stop = kStopFromBehind;
      return;
    }
    if (std::fabs(ratio) > 1.0) {
      stop = kStopTotalReflection;
      return;
    }
  }
  double beta = std::asin(ratio) / kRadiansPerDegree;
  if (std::isnan(beta) || std::fabs(ratio) > 1.0) beta = 0.0;
  refrVec = n;
  // At perpendicular incidence d × n is zero and offers no axis to turn about, so the normal
  // itself is the result. At α = 30° from index 1 into 1.5 the ratio is 0.333 and β is 19.5°.
  if (beta != 0.0) refrVec = RotateAboutAxis(CrossProduct(d, n), beta, n);
  VectorToAngles(refrVec, refrTheta, refrPhi);
}

}  // namespace lumavert::fe
