// GRIN index model and stepper. Lengths in vacuum wavelengths; s is the arc length of the ray.
#include "engine/rayoptics/grin_medium.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

// This limit is on the squared relative radius, so it corresponds to r / Rn = 1e-4, whereas the
// next one is on r / Rn itself. The float literals keep their single-precision values when
// widened: 0.01f is about 0.0099999998, not the double 0.01.
constexpr double kRadialThreshold = static_cast<double>(1e-8f);  // u at or below: on the axis
constexpr double kAxisDistance = static_cast<double>(1e-6f);     // rho at or below: on the axis
constexpr double kTurnThreshold = static_cast<double>(1e-10f);
constexpr double kIndexJump = static_cast<double>(0.01f);
constexpr double kMinimumTravelBound = 100;

// 1 + x (c1 + x (c2 + ...)) and its derivative c1 + 2 c2 x + ... .
template <std::size_t N>
double Profile(const std::array<double, N>& c, double x) {
  double sum = 0;
  // Horner's scheme from the last coefficient down. With c = {0.1, 0.2} and x = 0.5 the sum goes
  // 0.1, 0.1 and the result is 1.1; ProfileSlope goes 0.4, 0.3.
  for (std::size_t k = N; k-- > 0;) sum = x * (c[k] + sum);
  return 1 + sum;
}
template <std::size_t N>
double ProfileSlope(const std::array<double, N>& c, double x) {
  double sum = 0;
  for (std::size_t k = N; k-- > 0;) sum = sum * x + static_cast<double>(k + 1) * c[k];
  return sum;
}

// Offset d from the medium's origin and its component w along the axis. With A of unit length,
// |d|^2 - w^2 is the squared distance from the axis.
struct AxialFrame {
  Vector3 d;
  double w;
};
AxialFrame Frame(const GrinMedium& m, const Vector3& x) {
  const Vector3 d = x - m.O;
  return {d, Dot(m.A, d)};
}

double StepRule(double len, double g) {
  // Also catches g = 0 before the division below. As the tracer keeps len at 100 or more, no
  // branch gives less than one wavelength; shorter steps come only from halving.
  if (len * g < 1) return len / 100;
  return g <= kCrossingMargin ? kCrossingMargin / g : 1.0;
}

// Turns E from the old direction u to t: the component across the plane of u and t is kept, the
// one in that plane turns with the ray.
void TransportField(const Vector3& u, const Vector3& t, ComplexVector3& e) {
  Vector3 k = Cross(t, u);
  const double k2 = Dot(k, k);
  // k2 is the squared sine of the turning angle, so turns below about 1e-5 rad leave E alone and
  // the normalization never divides by zero.
  if (k2 <= kTurnThreshold) return;
  k = (1 / std::sqrt(k2)) * k;
  const Vector3 m = Cross(u, k);
  const Vector3 mt = Cross(t, k);
  // Both components are summed before E is overwritten. A ray turning from z to x has k = -y, m =
  // x and mt = -z, so a field along x ends along -z.
  std::complex<double> ek = 0, em = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    ek += k[j] * e[j];
    em += m[j] * e[j];
  }
  for (std::size_t j = 0; j < 3; ++j) e[j] = ek * k[j] + em * mt[j];
}

Vector3 Normalized(const Vector3& v) { return (1 / std::sqrt(Dot(v, v))) * v; }

// One classical Runge-Kutta step of size h on dX/ds = T, dT/ds = K(X, T); T is normalized after.
bool RungeKuttaStep(const GrinMedium& m, Vector3& x, Vector3& t, double h) {
  Vector3 k1, k2, k3, k4;
  if (GrinIndexGradient(m, x, t, k1) != 0) return false;
  const Vector3 t2 = t + (h / 2) * k1;
  if (GrinIndexGradient(m, x + (h / 2) * t, t2, k2) != 0) return false;
  const Vector3 t3 = t + (h / 2) * k2;
  if (GrinIndexGradient(m, x + (h / 2) * t2, t3, k3) != 0) return false;
  const Vector3 t4 = t + h * k3;
  if (GrinIndexGradient(m, x + h * t3, t4, k4) != 0) return false;
  // X must be advanced first, as it needs the old T. Both change only after all four stages
  // succeed, so a failed step leaves them as they were.
  x = x + (h / 6) * (t + 2.0 * t2 + 2.0 * t3 + t4);
  t = Normalized(t + (h / 6) * (k1 + 2.0 * k2 + 2.0 * k3 + k4));
  return true;
}

// The normal where the stepper met the surface; rho2 is the probe's squared radius.
Vector3 NormalAt(const SurfaceRecord& sf, const Vector3& x, double rho2) {
  switch (sf.shape) {
    case 'S':
      return (1 / (sf.s * sf.RC)) * (sf.C - x);
    case 'C':
    case 'A':
    case 'L':
      return ConicNormal(sf, x, rho2);
    case 'X':
      return AxiconNormal(sf, x, kTurnThreshold);
    default:
      return sf.a;
  }
}

}  // namespace

GrinMedium LoadGrinMedium(const SurfaceRecord& sf) {
  GrinMedium m;
  m.Q = sf.Q;
  m.W = sf.W;
  m.O = sf.grinOrigin;
  m.A = sf.grinAxis;
  m.R0 = sf.R0;
  m.N0 = sf.n;
  const bool radial = std::any_of(m.Q.begin(), m.Q.end(), [](double q) { return q != 0; });
  // Zero switches the radial profile off in both index functions, while R0 still bounds the
  // cylinder. Z0 = 0 does the same for the axial profile.
  m.Rn = radial ? sf.R0 : 0;
  m.Z0 = sf.Z0;
  return m;
}

bool InsideGrinCylinder(const GrinMedium& m, const Vector3& x) {
  const AxialFrame f = Frame(m, x);
  // The squared distance from the axis against R0^2, with w^2 moved across; the cylinder has no
  // ends, and its wall counts as inside.
  return Dot(f.d, f.d) <= m.R0 * m.R0 + f.w * f.w;
}

int GrinIndexAt(const GrinMedium& m, const Vector3& x, double& n, double& g) {
  const AxialFrame f = Frame(m, x);
  double fr = 1, dfr = 0;
  if (m.Rn != 0) {
    const double u = (Dot(f.d, f.d) - f.w * f.w) / (m.Rn * m.Rn);
    if (u > kRadialThreshold) {
      fr = Profile(m.Q, u);
      dfr = 2 * std::sqrt(u) * ProfileSlope(m.Q, u) / m.Rn;
    }
  }
  double fz = 1, dfz = 0;
  if (m.Z0 != 0) {
    const double v = f.w / m.Z0;
    fz = Profile(m.W, v);
    dfz = ProfileSlope(m.W, v) / m.Z0;
  }
  if (fr <= 0 || fz <= 0) return 1;
  n = fr * m.N0 * fz;
  if (n < 1) return 1;
  // The radial and axial slopes are perpendicular, so the gradient's length is their hypotenuse.
  g = m.N0 * std::hypot(fz * dfr, fr * dfz);
  return 0;
}

int GrinIndexGradient(const GrinMedium& m, const Vector3& x, const Vector3& u, Vector3& k) {
  const AxialFrame f = Frame(m, x);
  Vector3 grad{0, 0, 0};
  if (m.Rn != 0) {
    const Vector3 rvec = f.d - f.w * m.A;
    const double r = std::sqrt(Dot(rvec, rvec));
    const double rho = r / m.Rn;
    // Near the axis the radial gradient vanishes, and skipping it avoids dividing by r = 0.
    if (rho > kAxisDistance) {
      const double uu = rho * rho;
      const double fr = Profile(m.Q, uu);
      if (fr <= 0) return 1;
      grad = (2 * rho * ProfileSlope(m.Q, uu) / (m.Rn * fr * r)) * rvec;
    }
  }
  if (m.Z0 != 0) {
    const double v = f.w / m.Z0;
    const double fz = Profile(m.W, v);
    if (fz <= 0) return 1;
    grad = grad + (ProfileSlope(m.W, v) / (m.Z0 * fz)) * m.A;
  }
  // The ray equation dT/ds = grad(ln n) less its part along T. The logarithm turns the product of
  // profiles into a sum, so N0 drops out.
  k = grad - Dot(u, grad) * u;
  return 0;
}

// p, u, e, opl, n and g hold the last committed point, and x, t, nNew and gNew a trial one. A
// trial is committed at the top of the next pass or dropped there for one half as long. On entry n
// and g must belong to p.
int TraceRayInGrinMedium(const GrinMedium& m, const SurfaceRecord& sf, Vector3& p, Vector3& u,
                         ComplexVector3& e, Vector3& normal, double& opl, double& n, double& g,
                         double rmin, double& len) {
  const SurfaceFrame start = PointInSurfaceFrame(sf, p);
  if (start.w > SurfaceSag(sf, start.rho2, start.y)) return kGrinBlocked;
  len = std::max(len, kMinimumTravelBound);
  const bool cylinder = sf.shape == 'L';
  const auto outsideRim = [&](const SurfaceFrame& f, bool atRim) {
    // A point exactly on the edge fails at the rim plane but passes on the surface.
    return (atRim ? f.rho2 >= sf.RA2 : f.rho2 > sf.RA2) || (cylinder && std::abs(f.y) > sf.LA);
  };
  double h = StepRule(len, g);
  bool rimReached = start.w > sf.ZEDGE;
  double travelled = 0;
  // Starting as not accepted sends the first pass through the halving branch: with len = 100 and g
  // = 0 the rule gives 1 and the first trial is 0.5.
  bool accepted = false, found = false;
  Vector3 x = p, t = u;
  double nNew = n, gNew = g;
  SurfaceFrame probe;
  for (long step = 0; step < kMaxGrinSteps; ++step) {
    if (!accepted) {
      x = p;
      t = u;
      h /= 2;
    } else {
      p = x;
      if (!InsideGrinCylinder(m, x)) return kGrinBlocked;
      // Needs the old direction, so it precedes u = t; likewise the scale and path length below
      // need the old n.
      TransportField(u, t, e);
      u = t;
      // n |E|^2 is the power the ray carries: the field follows the index along the path.
      const double scale = std::sqrt(n / nNew);
      for (auto& component : e) component *= scale;
      travelled += h;
      // Trapezoidal rule: h = 0.5 between indices 1.50 and 1.51 adds 0.7525.
      opl += h * (n + nNew) / 2;
      n = nNew;
      g = gNew;
      // Tested after the commit, so that the field and path length include the last step to the
      // surface.
      if (found) {
        if (sf.shape == 'F' && sf.type == 'A') return kGrinAperturePassed;
        normal = NormalAt(sf, x, probe.rho2);
        return kGrinSurfaceReached;
      }
      if (travelled > len) return kGrinBlocked;
      h = StepRule(len, g);
    }
    if (!RungeKuttaStep(m, x, t, h)) return kGrinBlocked;
    if (GrinIndexAt(m, x, nNew, gNew) != 0) return kGrinBlocked;
    if (std::abs(nNew - n) > kIndexJump) {
      accepted = false;
      continue;
    }
    accepted = true;
    probe = PointInSurfaceFrame(sf, x);
    const double w = probe.w;
    // Ends the halving: a step this short counts as having arrived, on whichever side it fell.
    const bool fine = h < kCrossingMargin;
    if (sf.s == 0) {
      if (fine || std::abs(w) < kCrossingMargin) {
        if (probe.rho2 > sf.RA2 || probe.rho2 < rmin * rmin) return kGrinBlocked;
        found = true;
      } else {
        // An overshoot is retried. From w = -0.7 straight along the axis, a step of 1 lands at 0.3
        // and is undone, while 0.5 lands at -0.2 and stands, after which the step rule starts
        // afresh.
        accepted = w <= 0;
      }
    } else if (sf.s > 0) {
      // Short of the vertex plane the trial stands without a sag test.
      if (w < 0) continue;
      const double sag = SurfaceSag(sf, probe.rho2, probe.y);
      if (fine || std::abs(w - sag) < kCrossingMargin) {
        if (outsideRim(probe, false)) return kGrinBlocked;
        found = true;
      } else {
        accepted = w <= sag;
      }
    } else if (!rimReached) {
      if (fine || std::abs(w - sf.ZEDGE) < kCrossingMargin) {
        if (outsideRim(probe, true)) return kGrinBlocked;
        rimReached = true;
      } else {
        accepted = w <= sf.ZEDGE;
      }
    } else {
      const double sag = SurfaceSag(sf, probe.rho2, probe.y);
      if (fine || std::abs(w - sag) < kCrossingMargin) {
        if (outsideRim(probe, false)) return kGrinBlocked;
        found = true;
      } else if (w > sag || outsideRim(probe, false)) {
        accepted = false;
      } else if (w < sf.ZEDGE) {
        rimReached = false;
      }
    }
  }
  // Rejected trials count towards the step limit too.
  return kGrinBlocked;
}

}  // namespace lumavert
