// CTraceSurface: one surface of a system prepared for the preview tracer, and the step of a ray
// through it: intersection, aperture, normal, reflection and refraction.
//
// Units: lengths in the system's units, angles in degrees. The surface's local frame has its
// vertex at the origin and its axis along +z; the vertex lies at (−VCX, VCY, VCZ) in world
// coordinates (the system view draws x mirrored, and the tracer keeps to the drawing), the axis
// points along (THETA, PHI). Every surface normal the tracer uses points along the local +z side.
//
// A ray that cannot go on ends at the surface where it fails: Process returns none, makes no
// child, and leaves the reason in `stop` (TraceStop). Nothing is written to files. A destination
// behind the last surface stops the ray like any plane behind it (the engine extends the ray
// backwards there: the preview differs on purpose).
#pragma once

#include <string>

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class CMesh;
class CRay;

enum TraceStop : int {
  kTraceGoesOn = 0,
  kStopPlaneBehind = 1,          // the plane lies behind the ray start
  kStopSphereMissed = 3,         // no intersection, or no direction
  kStopSphereBehind = 4,         // both intersections behind the start
  kStopConicNotFound = 6,        // no convergence within 10000 steps
  kStopSurfaceUndefined = 7,     // R² − (k + 1) r² ≤ 0 at the hit
  kStopOutsideAperture = 9,      // the hit lies outside the aperture
  kStopParallelToPlane = 10,     // |Dz| < 1e-90
  kStopAxiconMissed = 11,        // no intersection, or a degenerate equation
  kStopAxiconBehind = 12,        // no intersection ahead on the cone's proper half
  kStopCylinderNotFound = 13,    // no convergence within 10000 steps
  kStopTotalReflection = 14,     // total internal reflection: no refracted ray exists
  kStopFromBehind = 15,          // the ray meets the refracting surface from its back
  kStopBadSurfaceParameter = 16  // RC = 0 on a curved surface, or an axicon angle of 0
};

class CTraceSurface {
 public:
  // Fills the record from the object's name, model key and model parameters (each read as the
  // number that starts its text); nIn must be set before, nOut follows from MEDIUM.
  void SetFromModel(const CMesh& object);
  // Takes `ray` through the surface: makes its children and returns the ray to trace further,
  // or none (see stop). A parameter problem is described in `problem` for the caller to log.
  CRay* Process(CRay& ray);

  CVertex ToLocal(const CVertex& world) const;
  CVertex ToWorld(const CVertex& local) const;
  // Height of the surface over the local xy-plane at (x, y); flat beyond the rim of a conic.
  double Sag(double x, double y, bool aspheric) const;

  double axiAngle = 0.0;
  CVertex centre;
  double surfTheta = 0.0;
  double surfPhi = 0.0;
  double apertureOuter = 0.0;
  double apertureInner = 0.0;
  double radius = 0.0;
  double rimRadius = 0.0;
  double rimRadius2 = 0.0;
  double rimSag = 0.0;
  double sign = 1.0;
  double cylAngle = 0.0;
  double halfLength = 0.0;
  double conic = 0.0;
  double a4 = 0.0;
  double a6 = 0.0;
  double a8 = 0.0;
  double a10 = 0.0;
  int flat = 0;
  int mirror = 0;
  int refract = 1;
  int stop = kTraceGoesOn;
  std::string shape;
  std::string key;
  std::string name;
  CVertex hit;
  double nIn = 1.0;
  double nOut = 1.0;
  CVertex normal;
  double normalTheta = 0.0;
  double normalPhi = 0.0;
  CVertex dir;
  double rayTheta = 0.0;
  double rayPhi = 0.0;
  CVertex start;
  CVertex reflVec;
  double reflTheta = 0.0;
  double reflPhi = 0.0;
  CVertex refrVec;
  double refrTheta = 0.0;
  double refrPhi = 0.0;
  std::string problem;  // why the surface could not be traced (stop 16), for the log

 private:
  void Intersect(const CRay& ray);
  void IntersectPlane();
  void IntersectSphere();
  // The stepping search for the surface z = Sag(…) along the ray; a cylinder's sag is taken at
  // the coordinate across its axis.
  void SearchSurface(double tolerance, int failure, bool cylinder, bool aspheric);
  void IntersectAxicon();
  bool HasUsableParameters();
  void TestAperture();
  void ComputeNormal();
  // The local normal of a sphere or an axicon, which cannot fail.
  CVertex LocalNormal() const;
  void Reflect();
  void Refract();
  double CrossCoordinate(double x, double y) const;
};

}  // namespace lumavert::fe
