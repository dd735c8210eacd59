// Comparisons shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "frontend/scene/core/vertex.h"

namespace lumavert::testing {

inline constexpr double kTolerance = 1e-9;

inline void ExpectNear(const fe::CVertex& actual, const fe::CVertex& expected,
                       double tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace lumavert::testing

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh.h"

namespace lumavert::testing {

// Collects what the geometry core logs while it lives and puts the previous sink back after.
class GeometryLogCapture {
 public:
  GeometryLogCapture()
      : previous_(fe::SetGeometryLogSink([this](int level, const std::string& text) {
          lines.push_back({level, text});
        })) {}
  ~GeometryLogCapture() { fe::SetGeometryLogSink(previous_); }
  struct Line {
    int level;
    std::string text;
  };
  std::vector<Line> lines;

 private:
  fe::GeometryLogSink previous_;
};

inline fe::CMesh GridMesh(int cols, int rows, int extra = 1) {
  fe::CMesh mesh;
  mesh.CreateMesh(cols, rows, extra);
  return mesh;
}

inline const fe::CVertex& At(const fe::CMesh& mesh, int r, int c) {
  return mesh.pva[r * mesh.cols + c];
}

inline bool AllFinite(const fe::CMesh& mesh) {
  for (const fe::CVertex& v : mesh.pva) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

// The volume enclosed by the facets, positive when they all face outward: the sum over the
// triangles of P1 · (P2 × P3) / 6.
inline double SignedVolume(const fe::CMesh& mesh) {
  double sum = 0.0;
  int corners[3];
  for (int f = 0; f < mesh.FacetCount(); ++f) {
    if (!mesh.GetFacetCorners(f, corners)) continue;
    const fe::CVertex& p = mesh.pva[corners[0]];
    const fe::CVertex& q = mesh.pva[corners[1]];
    const fe::CVertex& r = mesh.pva[corners[2]];
    sum += p.x * (q.y * r.z - q.z * r.y) - p.y * (q.x * r.z - q.z * r.x) +
           p.z * (q.x * r.y - q.y * r.x);
  }
  return sum / 6.0;
}

// A closed body of revolution: the last column repeats the first and the first and the last row
// collapse onto the z axis. Returns the enclosed volume.
inline double ExpectClosedBody(const fe::CMesh& mesh) {
  for (int r = 0; r < mesh.rows; ++r) ExpectNear(At(mesh, r, mesh.cols - 1), At(mesh, r, 0));
  for (int r : {0, mesh.rows - 1}) {
    for (int c = 0; c < mesh.cols; ++c) {
      EXPECT_NEAR(At(mesh, r, c).x, 0.0, kTolerance);
      EXPECT_NEAR(At(mesh, r, c).y, 0.0, kTolerance);
    }
  }
  const double volume = SignedVolume(mesh);
  EXPECT_GT(volume, 0.0);
  return volume;
}

// For a closed convex body: every facet that has an area faces away from a point inside.
inline void ExpectClosedBodyWithOutwardNormals(fe::CMesh& mesh, const fe::CVertex& inside) {
  ExpectClosedBody(mesh);
  mesh.ComputeFacetPlanes();
  int corners[3];
  int checked = 0;
  for (int f = 0; f < mesh.FacetCount(); ++f) {
    ASSERT_TRUE(mesh.GetFacetCorners(f, corners));
    const fe::CFacet& facet = mesh.pfa[f];
    if (std::hypot(facet.a, facet.b, facet.c) < 1e-12) continue;  // collapsed at the axis
    const fe::CVertex centroid =
        (mesh.pva[corners[0]] + mesh.pva[corners[1]] + mesh.pva[corners[2]]) * (1.0 / 3.0);
    const fe::CVertex out = centroid - inside;
    EXPECT_GT(facet.a * out.x + facet.b * out.y + facet.c * out.z, 0.0) << "facet " << f;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace lumavert::testing
