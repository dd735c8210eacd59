// Meshes of optical elements. Each builds a profile with one entry per grid row, running from
// the front vertex on the optical axis (z) out to the rim and, for a closed body, back in to the
// rear vertex, and turns it into rings with FillRotationMesh: row i becomes the ring
// (P[i].y·cos φ, P[i].x·sin φ, P[i].z). Degenerate grids and arguments (too few rows, coinciding
// radii, a zero radius of curvature) go through SafeRatio, so they collapse rings instead of
// producing NaN, and no profile index leaves the profile.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/numbers.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/safe_ratio.h"

namespace lumavert::fe {
namespace {

// The z functions of the two caps take c = cos(π·s/(2r)) for a ring of radius s; the rim rows
// between them rise from rimBase by rimSpan over the rim.
template <typename FrontZ, typename RearZ>
CVertexArray CappedProfile(int n, double r, FrontZ frontZ, double rimBase, double rimSpan,
                           RearZ rearZ) {
  CVertexArray profile(static_cast<std::size_t>(std::max(n, 0)));
  const int half = n / 2;
  const int rimEnd = std::min(half + n % 2 + 1, n);
  auto capCosine = [r](double s) { return std::cos(kPi * SafeRatio(s, 2.0 * r)); };
  for (int i = 0; i < std::min(half, n); ++i) {
    const double s = SafeRatio(i * r, half - 1);
    profile[i] = CVertex(s, s, frontZ(capCosine(s)));
  }
  for (int i = half; i < rimEnd; ++i) {
    profile[i] = CVertex(r, r, rimBase + SafeRatio((i - half) * rimSpan, rimEnd - half));
  }
  for (int i = rimEnd; i < n; ++i) {
    const double s = SafeRatio((n - i - 1) * r, n - rimEnd - 1);
    profile[i] = CVertex(s, s, rearZ(capCosine(s)));
  }
  return profile;
}

// Axis point, bottom ring of radius r at z = 0, rim wall up to d/4, then a cosine cap from the
// rim in to (0, 0, d). Shared by the cylindrical and the split lens.
CVertexArray CylinderProfile(int n, double r, double d) {
  CVertexArray profile(static_cast<std::size_t>(std::max(n, 0)));
  const double q = d / 4;
  const double h = d - q;
  profile[1] = CVertex(r, r, 0);
  profile[2] = CVertex(r, r, q);
  for (int i = 3; i < n; ++i) {
    const double s = SafeRatio((n - i - 1) * r, n - 3);
    profile[i] = CVertex(s, s, h * std::cos(kPi * SafeRatio(s, 2.0 * r)) + q);
  }
  return profile;
}

struct AsphericTerms {
  double a4 = 0.0, a6 = 0.0, a8 = 0.0, a10 = 0.0;

  // A4·u² + A6·u³ + A8·u⁴ + A10·u⁵ of the squared radius u; zero coefficients are left out, so
  // they contribute nothing even where a power overflows.
  double operator()(double u) const {
    double sum = 0.0;
    double power = u * u;
    for (double coefficient : {a4, a6, a8, a10}) {
      if (coefficient != 0.0) sum += coefficient * power;
      power *= u;
    }
    return sum;
  }
};

// The sag of a conic of vertex radius R ≥ 0 and conic constant k at squared radius u. R = 0 is
// taken as a flat surface rather than a division by zero.
double ConicSag(double u, double radius, double k) {
  if (radius == 0.0) return 0.0;
  return u / (std::sqrt(std::max(0.0, radius * radius - (k + 1.0) * u)) + radius);
}

// Where a conic with k > −1 turns vertical (squared radius rmax2) and the height there; rmax2 is
// 0 when the surface never turns (k ≤ −1) or is flat.
struct ConicRim {
  double rmax2 = 0.0;
  double zedge = 0.0;
};

ConicRim FindConicRim(double radius, double k, double sign, const AsphericTerms& poly) {
  if (!(k > -1.0) || radius == 0.0) return {};
  const double u0 = radius * radius / (k + 1.0);
  return {std::abs(u0), sign * u0 / radius + sign * poly(u0)};
}

}  // namespace

bool CMesh::HasRowsFor(int minimum, const char* element) {
  if (rows >= minimum) return true;
  LogGeometryMessage(kLogError, std::string(element) + " Can't construct mesh: Less then " +
                                    std::to_string(minimum) + " rows !");
  return false;
}

void CMesh::FinishElement(double centreZ) {
  Centre(CVertex(0, 0, centreZ));
  flags |= MeshFlag::kMoved;
}

void CMesh::ConvexLens(double r, double d) {
  const double q = d / 4;        // edge thickness
  const double h = (d - q) / 2;  // height of each cap
  FillRotationMesh(CappedProfile(
                       rows, r, [h](double c) { return (1.0 - c) * h; }, h, q,
                       [h, q](double c) { return (c + 1.0) * h + q; }),
                   1.0);
  FinishElement(d / 2);
}

void CMesh::ConcavLens(double r, double d) {
  const double h = 3.0 * d / 8;
  FillRotationMesh(CappedProfile(
                       rows, r, [h](double c) { return c * h; }, 0.0, d,
                       [h, d](double c) { return (1.0 - c) * h + d - h; }),
                   1.0);
  FinishElement(d / 2);
}

void CMesh::GeneralLens(double a, double b, double R, double k, double t, double A4, double A6,
                        double A8, double A10) {
  if (a < 0.0 || b < 0.0) {
    GeneralCylinderLens(std::abs(a), std::abs(b), R, k);
    return;
  }
  const int n = rows;
  CVertexArray profile(static_cast<std::size_t>(n));
  // A flat back needs two rows of its own and one ring before them.
  const bool back = t > 0.0 && n >= 3;
  int rings = back ? n - 2 : n;
  double da = SafeRatio(a, rings - 1);
  double db = SafeRatio(b, rings - 1);
  const double sign = R < 0.0 ? -1.0 : 1.0;
  const double radius = std::abs(R);
  const AsphericTerms poly{A4, A6, A8, A10};
  const ConicRim rim = FindConicRim(radius, k, sign, poly);
  if (rim.rmax2 != 0.0 && rim.rmax2 < a * b && rings >= 1) {
    // The aperture reaches past the vertical: a last ring at full aperture on the edge height,
    // and the regular rings end where the surface turns.
    profile[rings - 1] = CVertex(a, b, rim.zedge);
    --rings;
    da = db = SafeRatio(std::sqrt(rim.rmax2), rings - 1);
  }
  for (int i = 0; i < rings; ++i) {
    const double u = static_cast<double>(i) * i * da * db;
    const double z = rim.rmax2 != 0.0 && u > rim.rmax2
                         ? rim.zedge
                         : sign * ConicSag(u, radius, k) + sign * poly(u);
    profile[i] = CVertex(i * da, i * db, z);
  }
  if (back) {
    profile[n - 2] = CVertex(a, b, profile[n - 3].z + t);
    profile[n - 1] = CVertex(0, 0, profile[n - 2].z);
  }
  DepthSort();  // on the old coordinates, before the new ones are filled in
  FillRotationMesh(profile, 1.0);
  FinishElement(t / 2);
}

void CMesh::GeneralCylinderLens(double a, double b, double R, double k) {
  const int n = GetWindowRows();
  const double sign = R < 0.0 ? -1.0 : 1.0;
  const double radius = std::abs(R);
  const ConicRim rim = FindConicRim(radius, k, sign, AsphericTerms{});
  CVertexArray left(static_cast<std::size_t>(n));
  CVertexArray right(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double y = SafeRatio(i * 2.0 * a, n - 1) - a;
    const double u = y * y;
    const double z = u <= rim.rmax2 || rim.rmax2 == 0.0 ? sign * ConicSag(u, radius, k) : rim.zedge;
    left[i] = CVertex(-b, y, z);
    right[i] = CVertex(b, y, z);
  }
  DepthSort();
  FillBandMesh(left, right);
  FinishElement(0.0);
}

void CMesh::AstigmaticLens(double a, double b, double t) {
  GeneralLens(a, b, 5.0 * b, -1.0, t, 0.0, 0.0, 0.0, 0.0);
}

void CMesh::CylindricalLens(double r, double d) {
  if (!HasRowsFor(4, "CYLIND_LENS")) return;
  const CVertexArray profile = CylinderProfile(rows, r, d);
  for (int i = 0; i < 2; ++i) {
    FillEllipseRow(profile[i].z, profile[i].y, profile[i].x, i, 0, cols - 1, 1.0);
  }
  // The top turns the other way round and is pressed flat along φ = −45°, so it curves along one
  // diagonal only.
  if (GetWindowVertexIndex(0, 0) >= 0) {
    const double stepDegrees = SafeRatio(360.0, cols - 1);
    for (int i = 2; i < rows; ++i) {
      const CVertex& p = profile[i];
      for (int c = 0; c < cols; ++c) {
        const double phi = -c * stepDegrees * kRadiansPerDegree;
        CVertex& v = WindowVertex(i, c);
        v.x = p.y * std::cos(phi);
        v.y = p.x * std::sin(phi);
        v.z = p.z + (d - p.z) * (1.0 - std::sin(2.0 * phi)) * 0.5;
      }
    }
  }
  FinishElement(d / 2);
}

void CMesh::ToricLens(double r1, double r2, double d) {
  if (!HasRowsFor(5, "TORIC_LENS")) return;
  const int n = rows;
  const double q = d / 4;
  CVertexArray profile(static_cast<std::size_t>(n));
  profile[1] = CVertex(r2, r2, 0);
  profile[2] = CVertex(r2, r2, q);
  const double middle = (r1 + r2) / 2;
  const double halfWidth = r2 - middle;
  for (int i = 3; i <= n - 3; ++i) {
    const double s = SafeRatio((n - i - 3) * (r2 - r1), n - 6) + r1;
    const double x = SafeRatio(s - middle, halfWidth);
    profile[i] = CVertex(s, s, (1.0 - x * x) * (d - q) + q);
  }
  profile[n - 2] = CVertex(r1, r1, q);
  profile[n - 1] = CVertex(0, 0, q);
  FillRotationMesh(profile, 1.0);
  FinishElement(d / 2);
}

// Two half lenses, each filled with half a turn into its own columns; the second half is then
// turned by 180° and shifted. Columns 0, mid − 1, mid and M − 1 keep their coordinates and close
// each half with a flat face through its own axis.
void CMesh::SplitLens(double r, double d, double dx, double dy) {
  if (!HasRowsFor(4, "SPLIT_LENS")) return;
  const CVertexArray profile = CylinderProfile(rows, r, d);
  const int mid = cols / 2;
  SetWorkbench(0, 1, rows - 1, mid - 2);
  FillRotationMesh(profile, 2.0);
  ResetWorkbench();
  SetWorkbench(0, mid + 1, rows - 1, cols - 2);
  FillRotationMesh(profile, 2.0);
  ResetWorkbench();
  SetWorkbench(0, mid, rows - 1, cols - 1);
  RotateAxis(0, 0, 180);
  Translate(CVertex(dx, dy, 0));
  ResetWorkbench();
  FinishElement(d / 2);
}

void CMesh::Polarizator(double p1, double p2, double p3, double p4) {
  if (!HasRowsFor(8, "POLARIZATOR")) return;
  const int n = rows;
  const double t = p3 / 2;
  const double l = p4 / 2;
  CVertexArray profile(static_cast<std::size_t>(n));
  profile[0] = CVertex(0, 0, -t);
  profile[1] = CVertex(p1, p1, -t);
  profile[2] = CVertex(p1, p1, -l);
  profile[3] = CVertex(p2, p2, -l);
  for (int i = 4; i <= n - 5; ++i) profile[i] = CVertex(p2, p2, SafeRatio((i - 4) * p4, n - 8) - l);
  profile[n - 4] = CVertex(p2, p2, l);
  profile[n - 3] = CVertex(p1, p1, l);
  profile[n - 2] = CVertex(p1, p1, t);
  profile[n - 1] = CVertex(0, 0, t);
  FillRotationMesh(profile, 1.0);
  FinishElement(p4 / 4);
}

}  // namespace lumavert::fe
