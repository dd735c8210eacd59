// Surface geometry of the ray tracer: sag, local frame, crossing and normal. Lengths in vacuum
// wavelengths; the ray's parameter t is a length along its unit direction.
#include "engine/rayoptics/surface_geometry.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

// Shared limit of the bisection in AsphericCrossing and the sampling in FindSurfaceCrossing.
// Thirty halvings shrink a bracket about 1e9 times; a search that has not succeeded by then blocks
// the ray.
constexpr int kCrossingIterations = 30;

Vector3 Columns(const Array2D<double>& table, int row, int first) {
  return {table(row, first), table(row, first + 1), table(row, first + 2)};
}

// A direction of the table, stored from single-precision sines and cosines, made a unit vector
// again so that the field stays transverse to double precision.
Vector3 Direction(const Array2D<double>& table, int row, int first) {
  const Vector3 v = Columns(table, row, first);
  const double length = std::sqrt(Dot(v, v));
  // A zero vector is handed back as it is, which avoids a division by zero.
  return length > 0 ? (1 / length) * v : v;
}

// The letter that an exact single-precision match of the column value with 1.0 .. names.
char Letter(double column, const char* letters) {
  // With the letters "GMAD" a column value of 2.0 gives 'M'; a value that is no exact whole number
  // in range, such as 2.5, gives '?'.
  const float value = static_cast<float>(column);
  for (int k = 0; letters[k] != '\0'; ++k) {
    if (value == static_cast<float>(k + 1)) return letters[k];
  }
  return '?';
}

// A point of the ray and its frame.
SurfaceFrame Probe(const SurfaceRecord& sf, const Vector3& p, const Vector3& u, double t) {
  return PointInSurfaceFrame(sf, p + t * u);
}

double SagAt(const SurfaceRecord& sf, const SurfaceFrame& f) { return SurfaceSag(sf, f.rho2, f.y); }

// The slab |y| <= LA of a cylindrical surface: the stretch [tin, tout] of the ray inside it.
bool CylinderSlab(const SurfaceRecord& sf, const RayState& st, const Vector3& p, const Vector3& u,
                  double& tin, double& tout) {
  // Along the ray y(t) = t ub - bd, so the slab's faces lie at t = (bd - la)/ub and (bd + la)/ub.
  // The margin pulls both ends inward, because a probe that rounding puts just outside the slab
  // would get the rim's sag instead of the surface's.
  const double ub = st.ub, bd = st.bd, la = st.LA;
  if (std::abs(ub) > 1 - kRayTolerance) return false;
  if (std::abs(bd) > la) {
    // Outside the slab and parallel to it, the ray never comes in.
    if (std::abs(ub) < kRayTolerance) return false;
    // With bd = 5, la = 2 and ub = 0.5 the ray is inside from t = 6 to t = 14, less the margin at
    // each end.
    if (bd > 0 && ub > 0) {
      tin = (bd - la) / ub + kCrossingMargin;
      tout = (bd + la) / ub - kCrossingMargin;
    } else if (bd < 0 && ub < 0) {
      tin = (bd + la) / ub + kCrossingMargin;
      tout = (bd - la) / ub - kCrossingMargin;
    } else {
      return false;  // moving away from the slab
    }
    const SurfaceFrame entry = Probe(sf, p, u, tin);
    // Coming in from the side, the ray must still be in front of the surface. For s < 0 it must
    // also enter before the rim plane and be behind the surface when it leaves the slab, or there
    // is no crossing between the faces.
    if (sf.s > 0) return entry.w <= SagAt(sf, entry);
    if (entry.w > sf.ZEDGE) return false;
    const SurfaceFrame exit = Probe(sf, p, u, tout);
    return exit.w >= SagAt(sf, exit);
  }
  if (std::abs(ub) < kRayTolerance) {
    tin = -kUnbounded;
    tout = kUnbounded;
    return true;
  }
  // The start is inside the slab, so tin is at or behind it and tout ahead, up to the margin. With
  // bd = 1, la = 2 and ub = -0.5 the stretch runs from -6 to 2.
  const double edge = ub < 0 ? -la : la;
  tin = (bd - edge) / ub + kCrossingMargin;
  tout = (bd + edge) / ub - kCrossingMargin;
  const SurfaceFrame exit = Probe(sf, p, u, tout);
  // A ray that starts before the vertex plane and leaves the slab still short of it cannot have
  // met the surface.
  if (sf.s > 0) return !(st.ad > 0 && exit.w < 0);
  const bool inFront = exit.w < SagAt(sf, exit);
  // Starting beyond the rim plane, the ray fails if it leaves through the side while still in
  // front of the surface. An exit back across the rim plane is left for Bracket to judge.
  if (sf.ZEDGE + st.ad <= 0) return !(inFront && exit.w > sf.ZEDGE);
  return !inFront;
}

// The bracket [tlo, thi] of the crossing by the sign of the surface; false blocks.
bool Bracket(const SurfaceRecord& sf, const RayState& st, const Vector3& p, const Vector3& u,
             double tin, double tout, double& tlo, double& thi) {
  const bool cylinder = sf.shape == 'L';
  // The start has the axial coordinate -ad, so the ray meets the vertex plane at t = ad/ua and the
  // rim plane at t = (zedge + ad)/ua. The cases below choose between these two planes by the side
  // on which the ray starts and the way it heads.
  const double ua = st.ua, ad = st.ad, zedge = sf.ZEDGE;
  const auto clip = [&] {
    if (!cylinder) return;
    tlo = std::max(tlo, tin);
    thi = std::min(thi, tout);
  };
  // The far end is over the cap, or a point behind the surface lies within the bracket.
  const auto probeAndSearch = [&] {
    if (Probe(sf, p, u, thi).rho2 < sf.RA2) return true;
    return FindSurfaceCrossing(sf, st, p, u, tlo, thi);
  };
  const bool axialOutsideRim = ua > 1 - kRayTolerance && st.rho2P > sf.RA2;
  // P behind the surface: the sag at P plus ad below 0.
  const auto behind = [&] { return SurfaceSag(sf, st.rho2P, -st.bd) + ad < 0; };

  // A plane needs no bracket. One behind the ray blocks it, except the Destination plane: with ad
  // = -3, ua = 1 and n = 1.5 the ray is taken back by 3 and the optical path falls by 4.5.
  if (sf.s == 0) {
    if (ua < kRayTolerance) return false;
    return !(ad < 0 && sf.type != 'D');
  }
  if (sf.s > 0) {
    if (zedge + ad <= 0) return false;  // beyond the whole surface
    if (ad > 0) {
      if (ua < kRayTolerance || axialOutsideRim) return false;
      // The cap lies between the vertex plane and the rim plane. With ad = 10, zedge = 2 and ua =
      // 0.8 the bracket is 12.5 to 15.
      tlo = ad / ua;
      thi = (zedge + ad) / ua;
      clip();
      return probeAndSearch();
    }
    // The start is level with the cap's depth. Over the cap it must be in front of the surface;
    // beside the cap it must not run parallel to the axis.
    if (st.rho2P <= sf.RA2) {
      if (behind()) return false;
    } else if (ua > 1 - kRayTolerance) {
      return false;
    }
    tlo = cylinder ? std::max(0.0, tin) : 0.0;
    if (ua >= kRayTolerance) {
      thi = (zedge + ad) / ua;
      clip();
      return probeAndSearch();
    }
    // Heading back, the ray ends at the vertex plane, which is nowhere behind the surface, so a
    // point behind it has to be searched for.
    if (ua <= -kRayTolerance) {
      thi = ad / ua;
      clip();
      return FindSurfaceCrossing(sf, st, p, u, tlo, thi);
    }
    // Perpendicular to the axis neither plane is reached. The far end is the point of closest
    // approach to the cylinder's axis, and a negative value means the ray is moving away.
    if (cylinder) {
      const double aq = 1 - ua * ua - st.ub * st.ub;
      if (aq < kRayTolerance) return false;
      thi = (st.Ud - ua * ad - st.ub * st.bd) / aq;
      if (thi < 0) return false;
      thi = std::min(thi, tout);
      return true;
    }
    // Closest approach to the axis of revolution. With ua = 0, rho2P = 25 and Ud = 4 it comes at t
    // = 4, where rho2 = 9. That point must be inside the rim and not in front of the surface; on
    // the axis itself the sag is 0 and ad is not positive, so no test is needed.
    thi = (st.Ud - ua * ad) / (1 - ua * ua);
    if (thi < 0) return false;
    const double rho2 = st.rho2P - thi * thi * (1 - ua * ua);
    if (rho2 > sf.RA2) return false;
    return !(rho2 > 0 && SurfaceSag(sf, rho2, 0) + ad > 0);
  }
  // s < 0: the vertex lies ahead of the rim plane.
  if (ad <= 0) return false;
  // Starting before the rim plane, the ray must come in through the opening. With ad = 10, zedge =
  // -2 and ua = 0.8 the bracket is 10 to 12.5, and its far end on the vertex plane cannot be in
  // front of the surface.
  if (zedge + ad > 0) {
    if (ua < kRayTolerance || axialOutsideRim) return false;
    tlo = (zedge + ad) / ua;
    const SurfaceFrame rim = Probe(sf, p, u, tlo);
    if (rim.rho2 > sf.RA2) return false;
    if (cylinder && std::abs(rim.y) > sf.LA) return false;
    thi = ad / ua;
    if (cylinder) thi = std::min(thi, tout);
    return true;
  }
  // The start is between the rim plane and the vertex plane, so it has to be inside the bowl and
  // in front of the surface.
  if (st.rho2P >= sf.RA2) return false;
  if (cylinder && std::abs(st.bd) > sf.LA) return false;
  if (behind()) return false;
  tlo = 0;
  if (ua >= kRayTolerance) {
    thi = ad / ua;
    if (cylinder) thi = std::min(thi, tout);
    return true;
  }
  if (ua <= -kRayTolerance) {
    thi = (zedge + ad) / ua;
    if (Probe(sf, p, u, thi).rho2 <= sf.RA2) return false;  // leaves through the opening
    if (cylinder) thi = std::min(thi, tout);
    return true;
  }
  // No chord across the opening is longer than 2 RA, so this end is past the wall. In a cylinder
  // only the part of the direction across its axis counts: ub = 0.6 leaves 0.8 and stretches the
  // length to 2.5 RA.
  thi = 2 * sf.RA;
  if (cylinder) {
    if (st.ub * st.ub > 1 - kRayTolerance) return false;
    thi = std::min(2 * sf.RA / std::sqrt(1 - st.ub * st.ub), tout);
  }
  return true;
}

// The root of Aq t^2 - 2 Bq t + Cq = 0 that the sign `root` picks (t = (Bq + root sqrt(D))/Aq);
// the linear equation when Aq is below the tolerance. False when there is none.
bool QuadraticRoot(double aq, double bq, double cq, double root, double& t) {
  // Aq vanishes, for example, when K = -1 and the ray runs parallel to the axis; one root then
  // goes to infinity and the linear equation gives the other. In the regular case Aq = 1, Bq = 5,
  // Cq = 9 has the roots 1 and 9.
  if (std::abs(aq) >= kRayTolerance) {
    const double d = bq * bq - aq * cq;
    if (d < 0) return false;
    t = (bq + root * std::sqrt(d)) / aq;
  } else {
    if (std::abs(bq) < kRayTolerance) return false;
    t = cq / (2 * bq);
  }
  // A crossing behind the start does not count.
  return t >= 0;
}

void Move(Vector3& p, const Vector3& u, double t, double& opl, double n) {
  p = p + t * u;
  opl += t * n;
}

// Bisection for the aspheric surface, on f = sag - w.
bool AsphericCrossing(const SurfaceRecord& sf, const Vector3& p, const Vector3& u, double tlo,
                      double thi, double& t, SurfaceFrame& frame) {
  for (int k = 0; k < kCrossingIterations; ++k) {
    const double tm = (tlo + thi) / 2;
    // The caller takes rho2 for the normal from this last probe. A positive f means the midpoint
    // is still in front of the surface, so the lower end moves up; tlo must therefore start in
    // front and thi behind.
    frame = Probe(sf, p, u, tm);
    const double f = SagAt(sf, frame) - frame.w;
    if (std::abs(f) < kCrossingMargin) {
      t = tm;
      return true;
    }
    (f > 0 ? tlo : thi) = tm;
  }
  return false;
}

// Step 4: the crossing parameter and the normal by shape.
bool Cross(const SurfaceRecord& sf, const RayState& st, Vector3& p, const Vector3& u, double& opl,
           double n, double tlo, double thi, Vector3& normal) {
  // Only the aspheric case uses tlo and thi; the closed forms solve for t directly and rely on
  // Bracket just for having ruled out a miss. In each case Move comes after the last test, so a
  // failed crossing leaves p and opl as they were.
  const Vector3& a = sf.a;
  double t = 0;
  switch (sf.shape) {
    case 'F': {
      t = st.ad / st.ua;
      const Vector3 x = p + t * u;
      const Vector3 r = x - sf.V;
      const double dist = std::sqrt(Dot(r, r));
      // Glass and mirrors end at RA and an aperture also stops the ray inside Rmin, while a
      // Destination plane has no edge.
      if ((sf.type == 'G' || sf.type == 'M') && dist > sf.RA) return false;
      if (sf.type == 'A' && (dist < sf.Rmin || dist > sf.RA)) return false;
      Move(p, u, t, opl, n);
      normal = a;
      return true;
    }
    case 'S': {
      const Vector3 w = sf.C - p;
      const double bq = Dot(w, u);
      const double d = bq * bq + sf.RC2 - Dot(w, w);
      if (d < 0) return false;
      // The sign picks the near side of the sphere for s > 0 and the far side for s < 0. With RC =
      // 5 and the centre 15 ahead on the axis, s = 1 gives t = 10; with the centre 5 ahead, s = -1
      // also gives 10.
      t = bq - sf.s * std::sqrt(d);
      if (t < 0) return false;
      const Vector3 x = p + t * u;
      // The sphere goes on beyond the cap; a root deeper than the rim is no crossing.
      if (std::abs(Dot(a, x - sf.V)) > std::abs(sf.ZEDGE)) return false;
      Move(p, u, t, opl, n);
      // Uses p after the move. Dividing by s RC makes the normal equal to the axis a at the vertex
      // for both signs.
      normal = (1 / (sf.s * sf.RC)) * (sf.C - p);
      return true;
    }
    case 'C':
    case 'L': {
      const bool cylinder = sf.shape == 'L';
      double aq = 0, bq = 0, cq = 0;
      // The cylinder's terms drop the components along b, which leaves the conic in the plane
      // across its axis.
      if (cylinder) {
        const Vector3 d = sf.V - p;
        aq = 1 + sf.K * st.ua * st.ua - st.ub * st.ub;
        bq = st.Ud + sf.K * st.ad * st.ua - st.ub * st.bd + sf.s * sf.RC * st.ua;
        cq = Dot(d, d) - st.bd * st.bd + sf.K * st.ad * st.ad + 2 * sf.s * sf.RC * st.ad;
      } else {
        const Vector3 w = sf.C - p;
        aq = 1 + sf.K * st.ua * st.ua;
        bq = Dot(w, u) + sf.K * st.ad * st.ua;
        cq = Dot(w, w) - sf.RC2 + sf.K * st.ad * st.ad;
      }
      if (!QuadraticRoot(aq, bq, cq, -sf.s, t)) return false;
      const Vector3 r = (p + t * u) - sf.V;
      const double z = Dot(a, r);
      if (std::abs(z) > std::abs(sf.ZEDGE)) return false;
      if (cylinder && std::abs(Dot(sf.b, r)) > sf.LA) return false;
      Move(p, u, t, opl, n);
      // The conic solved for the squared radius: RC = 10, K = 0 and |z| = 2 give 40 - 4 = 36.
      const double rho2 = 2 * sf.RC * std::abs(z) - (sf.K + 1) * z * z;
      normal = ConicNormal(sf, p, rho2);
      return true;
    }
    case 'X': {
      const Vector3 d = sf.V - p;
      // On the cone rho = K |z|, so z^2 is q times the squared distance from the vertex. For K =
      // 1, an axial ray at radius 2 with ad = 10 has the roots 8 and 12; s = 1 takes 12, s = -1
      // takes 8.
      const double q = 1 / (1 + sf.K * sf.K);
      const double aq = st.ua * st.ua - q;
      const double bq = st.ad * st.ua - q * st.Ud;
      const double cq = st.ad * st.ad - q * Dot(d, d);
      if (!QuadraticRoot(aq, bq, cq, sf.s, t)) return false;
      const double z = Dot(a, (p + t * u) - sf.V);
      if (std::abs(z) > std::abs(sf.ZEDGE)) return false;
      Move(p, u, t, opl, n);
      normal = AxiconNormal(sf, p, kRayTolerance);
      return true;
    }
    case 'A': {
      SurfaceFrame frame;
      if (!AsphericCrossing(sf, p, u, tlo, thi, t, frame)) return false;
      Move(p, u, t, opl, n);
      normal = ConicNormal(sf, p, frame.rho2);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Fills only the fields that the row's type and shape use and leaves the others at their defaults.
// The letters are read first because they decide which columns are read at all.
SurfaceRecord LoadSurface(const Array2D<double>& table, int row) {
  SurfaceRecord sf;
  sf.row = row;
  sf.type = Letter(table(row, kColType), "GMAD");
  sf.shape = Letter(table(row, kColShape), "FSCALX");
  sf.V = Columns(table, row, kColVertex);
  sf.a = Direction(table, row, kColNormal);
  if (sf.type == 'D') return sf;  // the Destination row has only its first eight columns
  sf.s = table(row, kColSign);
  sf.RC = table(row, kColRc);
  sf.RC2 = table(row, kColRc2);
  sf.K = table(row, kColK);
  for (int k = 0; k < 4; ++k) sf.A[static_cast<std::size_t>(k)] = table(row, kColA4 + k);
  sf.C = Columns(table, row, kColCentre);
  if (sf.shape == 'L') {
    sf.b = Direction(table, row, kColCylinderAxis);
    sf.LA = table(row, kColLa);
  }
  sf.Rmin = table(row, kColRmin);
  sf.RA = table(row, kColRa);
  sf.RA2 = table(row, kColRa2);
  sf.ZEDGE = table(row, kColZedge);
  sf.n = table(row, kColIndexN);
  sf.k = table(row, kColIndexK);
  // A negative k on a glass row marks a gradient medium, the same test by which the tracer chooses
  // its GRIN stepper.
  if (sf.type == 'G' && sf.k < 0) {
    sf.grinOrigin = Columns(table, row, kColGrinOrigin);
    sf.grinAxis = Direction(table, row, kColGrinAxis);
    sf.R0 = table(row, kColR0);
    sf.Z0 = table(row, kColZ0);
    for (int k = 0; k < 6; ++k) sf.Q[static_cast<std::size_t>(k)] = table(row, kColQ1 + k);
    for (int k = 0; k < 12; ++k) sf.W[static_cast<std::size_t>(k)] = table(row, kColW1 + k);
  }
  return sf;
}

double SurfaceSag(const SurfaceRecord& sf, double rho2, double y) {
  // Outside the rim or the slab the surface is continued by its rim plane. The searches can then
  // probe any point, and the roots below are not asked for radii beyond the cap.
  if (rho2 >= sf.RA2 || sf.shape == 'F' || (sf.shape == 'L' && std::abs(y) > sf.LA)) {
    return sf.ZEDGE;
  }
  // This form has no difference of nearly equal terms and holds for K = -1 too. RC = 10, K = 0 and
  // rho2 = 36 give 36 / (10 + 8) = 2.
  const auto conic = [&] { return sf.s * rho2 / (sf.RC + std::sqrt(sf.RC2 - (1 + sf.K) * rho2)); };
  switch (sf.shape) {
    case 'S':
      return sf.s * (sf.RC - std::sqrt(sf.RC2 - rho2));
    case 'C':
    case 'L':
      return conic();
    case 'A': {
      // The polynomial runs in the radius relative to the rim, so each coefficient is the sag
      // which its term adds at RA.
      const double t = rho2 / sf.RA2;
      const auto& c = sf.A;
      return conic() + sf.s * t * t * (c[0] + t * (c[1] + t * (c[2] + t * c[3])));
    }
    case 'X':
      return sf.s * std::sqrt(rho2) / sf.K;
    default:
      return sf.ZEDGE;  // never reached: a row of unknown shape blocks before any sag is asked
  }
}

SurfaceFrame PointInSurfaceFrame(const SurfaceRecord& sf, const Vector3& x) {
  const Vector3 r = x - sf.V;
  SurfaceFrame f;
  f.w = Dot(sf.a, r);
  if (sf.shape != 'L') {  // b is zero: no need to take it off
    // Rounding can make the difference slightly negative for a point on the axis, and the axicon's
    // sag takes its root.
    f.rho2 = std::max(0.0, Dot(r, r) - f.w * f.w);
    return f;
  }
  f.y = Dot(sf.b, r);
  f.rho2 = std::max(0.0, Dot(r, r) - f.w * f.w - f.y * f.y);
  return f;
}

bool FindSurfaceCrossing(const SurfaceRecord& sf, const RayState& st, const Vector3& p,
                         const Vector3& u, double tlo, double& thi) {
  // The squared radius along the ray is a t^2 - 2 b t + rho2P. Its crossings with the rim radius
  // limit the stretch over the cap, which is then cut to [tlo, thi].
  const double a = 1 - st.ua * st.ua - st.ub * st.ub;
  if (a < kRayTolerance) return false;
  const double b = st.Ud - st.ua * st.ad - st.ub * st.bd;
  const double d = b * b - a * (st.rho2P - st.RA2);
  if (d <= 0) return false;
  double t1 = (b - std::sqrt(d)) / a;
  if (t1 >= thi) return false;
  t1 = std::max(t1, tlo);
  double t2 = (b + std::sqrt(d)) / a;
  if (t2 <= t1) return false;
  t2 = std::min(t2, thi);
  const auto f = [&](double t) {
    const SurfaceFrame frame = Probe(sf, p, u, t);
    return SagAt(sf, frame) - frame.w;
  };
  double tm = (t1 + t2) / 2;
  double fm = f(tm);
  // A negative f is a point behind the surface, and it becomes the new far end of the caller's
  // bracket.
  if (fm < 0) {
    thi = tm;
    return true;
  }
  bool upper = true;
  // Samples alternate between the two sides of tm, which stays the lowest sample so far. A sample
  // no lower than it pulls that side in; a lower one takes its place, and the old tm becomes the
  // opposite end.
  for (int k = 0; k < kCrossingIterations; ++k, upper = !upper) {
    double& side = upper ? t2 : t1;
    double& other = upper ? t1 : t2;
    const double tn = (tm + side) / 2;
    const double fn = f(tn);
    if (fn < 0) {
      thi = tn;
      return true;
    }
    if (fn >= fm) {
      side = tn;
    } else {
      other = tm;
      tm = tn;
      fm = fn;
    }
  }
  return false;
}

bool CrossSurface(const SurfaceRecord& sf, RayState& st, Vector3& p, const Vector3& u, double& opl,
                  double n, Vector3& normal) {
  if (!sf.Known()) return false;
  const bool cylinder = sf.shape == 'L';
  const Vector3 d = sf.V - p;
  // The ray state is rewritten for each surface, and CylinderSlab, Bracket and Cross read it, so
  // it must be complete before they run.
  st.ZEDGE = sf.ZEDGE;
  st.RA = sf.RA;
  st.RA2 = sf.RA2;
  st.LA = sf.LA;
  st.ua = Dot(sf.a, u);
  st.ub = cylinder ? Dot(sf.b, u) : 0;
  st.ad = Dot(sf.a, d);
  st.bd = cylinder ? Dot(sf.b, d) : 0;
  st.Ud = Dot(u, d);
  const double dd = Dot(d, d);
  // The min keeps rounding from making the squared radius negative when the start is on the axis.
  double rho2 = dd - std::min(st.ad * st.ad, dd);
  if (cylinder) rho2 -= std::min(st.bd * st.bd, dd);
  st.rho2P = std::max(rho2, 0.0);
  if (st.ua < -1 + kRayTolerance) return false;  // straight back along the axis

  double tin = -kUnbounded, tout = kUnbounded;
  if (cylinder && !CylinderSlab(sf, st, p, u, tin, tout)) return false;
  double tlo = 0, thi = 0;
  if (!Bracket(sf, st, p, u, tin, tout, tlo, thi)) return false;
  return Cross(sf, st, p, u, opl, n, tlo, thi, normal);
}

Vector3 ConicNormal(const SurfaceRecord& sf, const Vector3& x, double rho2) {
  const Vector3 r = x - sf.V;
  const double z = Dot(sf.a, r);
  Vector3 rvec = r - z * sf.a;
  if (sf.shape == 'L') rvec = rvec - Dot(sf.b, r) * sf.b;
  // g is the slope of the sag divided by the radius, which stays finite on the axis. For RC = 10,
  // K = 0, rho2 = 36 and s = 1 it is 0.125, and the normal has 0.8 along the axis and 0.6 across
  // it.
  double g = sf.s / std::sqrt(sf.RC2 - (1 + sf.K) * rho2);
  if (sf.shape == 'A') {
    const double t = rho2 / sf.RA2;
    const auto& c = sf.A;
    // The slope of the polynomial part, again divided by the radius; it has to match the terms in
    // SurfaceSag.
    g += sf.s * t * (4 * c[0] + t * (6 * c[1] + t * (8 * c[2] + 10 * c[3] * t))) / sf.RA2;
  }
  return (1 / std::sqrt(1 + g * g * rho2)) * (sf.a - g * rvec);
}

Vector3 AxiconNormal(const SurfaceRecord& sf, const Vector3& x, double apex) {
  const Vector3 r = x - sf.V;
  const double z = Dot(sf.a, r);
  const double q = 1 / (1 + sf.K * sf.K);
  // Dividing by m, which has the sign of z, turns the normal along the axis for either sign of s;
  // K = 1 gives an axial part of about 0.707.
  const double m = std::sqrt(q) * sf.K * z;
  // The cone has no normal at its tip, so the axis stands in for it there.
  if (std::abs(m) < apex) return sf.a;
  return (1 / m) * (z * sf.a - q * r);
}

}  // namespace lumavert
