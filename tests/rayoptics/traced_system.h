// Systems for the ray tracer's tests: defined from key lines through the system definition, then
// loaded for tracing; a small independent trace in double (sphere, plane, vector Snell's law) to
// check the tracer against; and rays made from angles.
#pragma once

#include <cmath>
#include <complex>
#include <string>

#include "engine/rayoptics/ray_tracer.h"
#include "engine/rayoptics/system_definition.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {

// A context holding the system defined by `text` (Zoom mode).
class DefinedSystem {
 public:
  explicit DefinedSystem(const std::string& text, int items = 99)
      : s(text, RunMode::kZoom, "", items) {
    defined = DefineGeometricSystem(s.context()) == kSystemDefined;
  }
  TracedSystem Load() const {
    const EngineContext& c = s.t.context;
    return LoadTracedSystem(c.arrays.SYSTAB, c.sizes.ITEMS, c.geosys.EMROT, 1.0f);
  }
  SystemContext s;
  bool defined = false;
};

struct Traced {
  TraceOutcome outcome;
  Ray ray;
};

inline Traced TraceOne(const TracedSystem& system, const Ray& start) {
  Traced traced{{}, start};
  RayTracer tracer(system);
  traced.outcome = tracer.Trace(traced.ray);
  return traced;
}

// A ray from (x, y, 0) along (theta, phi) degrees, with field `e` (in the incident frame).
inline Ray RayFrom(double x, double y, double thetaDeg, double phiDeg, const ComplexVector3& e) {
  const double t = thetaDeg * M_PI / 180, p = phiDeg * M_PI / 180;
  Ray ray;
  ray.P = {x, y, 0};
  ray.U = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  ray.E = e;
  return ray;
}

inline Ray AxialRay(double x, double y = 0) { return RayFrom(x, y, 0, 0, {1.0, 0.0, 0.0}); }

// The field of an ellipse at RHO degrees from X with ellipticity ETA, for a ray along Z.
inline ComplexVector3 EllipseField(double rho, double eta) {
  const double r = rho * M_PI / 180, h = eta * M_PI / 180;
  const std::complex<double> i(0, 1);
  return {std::cos(h) * std::cos(r) + i * std::sin(h) * std::sin(r),
          std::cos(h) * std::sin(r) - i * std::sin(h) * std::cos(r), 0.0};
}

inline double Power(const ComplexVector3& e) {
  return std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]);
}

// Where a ray (x', direction) in the plane y' = 0 meets the axis, measured along the axis from
// the plane: the emergent frame's z of that point.
inline double AxisCrossing(const Ray& ray) { return -ray.P[0] * ray.U[2] / ray.U[0]; }

// Vector form of Snell's law with the normal on the side the ray leaves into.
inline Vector3 Refract(const Vector3& u, const Vector3& n, double n1, double n2) {
  const double ci = Dot(u, n), mu = n1 / n2;
  const double ct = std::sqrt(1 - mu * mu * (1 - ci * ci));
  const Vector3 v = ct * n + mu * (u - ci * n);
  return (1 / std::sqrt(Dot(v, v))) * v;
}

}  // namespace lumavert::testing
