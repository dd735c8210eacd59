// Every builder on grids too small for it and with zero sizes: nothing may be written outside
// the vertex array (the sanitizers watch) and no coordinate may become infinite or NaN.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "frontend/scene/core/mesh.h"
#include "tests/support/geometry_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::AllFinite;
using testing::GeometryLogCapture;
using testing::GridMesh;

// The name becomes the first part of the generated test name. GoogleTest accepts only letters,
// digits and underscores there and needs each name once, so a new row must keep to that.
struct Builder {
  std::string name;
  std::function<void(CMesh&)> build;
};

// Lambdas in the table pass the address of this shape, so it stays at namespace scope where it
// outlives each call; a local object would have to be captured.
const CVertexArray kShape{CVertex(1, 0, 0), CVertex(0, 1, 0)};

// Zero, negative and oversized arguments are there to reach the divisions and index limits inside
// the builders. No lambda captures state, so a row behaves the same on each grid, whatever ran
// before it.
const Builder kBuilders[] = {
    {"LinearRow", [](CMesh& m) { m.FillLinearRow(CVertex(1, 1, 1), CVertex(2, 2, 2), 0, 0, 0); }},
    {"LinearCol", [](CMesh& m) { m.FillLinearCol(CVertex(1, 1, 1), CVertex(2, 2, 2), 9, -9, 9); }},
    {"Plane", [](CMesh& m) { m.PlaneMesh(0, 0); }},
    {"EllipseRowNoTurns", [](CMesh& m) { m.FillEllipseRow(1, 1, 1, 0, 0, 3, 0.0); }},
    {"EllipseRowOneColumn", [](CMesh& m) { m.FillEllipseRow(1, 1, 1, 0, 2, 2, 1.0); }},
    {"Band", [](CMesh& m) { m.FillBandMesh(CVertexArray(9), CVertexArray(9)); }},
    {"ProfileShape", [](CMesh& m) { m.FillProfileShape(CVertexArray(9), &kShape); }},
    {"FlatSphere", [](CMesh& m) { m.SphereMesh(0, 0, 0); }},
    {"Sphere", [](CMesh& m) { m.SphereMesh(1, 2, 3); }},
    {"Box", [](CMesh& m) { m.SphereMesh(-1, -2, -3); }},
    {"Prism", [](CMesh& m) { m.PolyPrismMesh(1, 1, 1, 1, 1, nullptr, true, true); }},
    {"ShapedPrism", [](CMesh& m) { m.PolyPrismMesh(0, 0, 0, 0, 0, &kShape, false, false); }},
    {"Arrow", [](CMesh& m) { m.ArrowMesh(1, 1, 2, 2, 5, 0.25); }},
    {"ConvexLens", [](CMesh& m) { m.ConvexLens(1, 2); }},
    {"ConvexLensZeroRim", [](CMesh& m) { m.ConvexLens(0, 2); }},
    {"ConcaveLens", [](CMesh& m) { m.ConcavLens(1, 2); }},
    {"GeneralLensBacked", [](CMesh& m) { m.GeneralLens(1, 1, 2, 0, 0.5); }},
    {"GeneralLensFlat", [](CMesh& m) { m.GeneralLens(1, 1, 0, 0, 0); }},
    {"GeneralLensClipped", [](CMesh& m) { m.GeneralLens(5, 5, 1, 0, 1); }},
    {"CylinderLens", [](CMesh& m) { m.GeneralLens(-1, 1, 0, 0, 0); }},
    {"Astigmatic", [](CMesh& m) { m.AstigmaticLens(1, 0, 1); }},
    {"Cylindrical", [](CMesh& m) { m.CylindricalLens(0, 1); }},
    {"ToricEqualRadii", [](CMesh& m) { m.ToricLens(2, 2, 1); }},
    {"Split", [](CMesh& m) { m.SplitLens(0, 1, 1, 1); }},
    {"Polarizator", [](CMesh& m) { m.Polarizator(1, 2, 0.5, 3); }},
    {"Place", [](CMesh& m) { m.PlaceMesh(CVertex(), CVertex(), true); }},
    {"Align", [](CMesh& m) { m.AlignIncident(CVertex(1, 1, 1), CVertex(0, 0, 1)); }},
    {"Scale", [](CMesh& m) { m.ScaleMesh(2); }},
    {"Centre", [](CMesh& m) { std::ignore = m.ComputeCentre(); }},
    {"Colour", [](CMesh& m) { m.SetRGB(1, 2, 3); }},
    {"Facettes", [](CMesh& m) { m.EnableFacettes(-5, -5, 5, 5, false); }},
};

// With partialWindow set, the builder runs while the workbench covers just a part of the mesh.
struct Grid {
  int cols, rows;
  bool partialWindow;
};

class DegenerateBuilderTest : public ::testing::TestWithParam<std::tuple<Builder, Grid>> {};

TEST_P(DegenerateBuilderTest, StaysInsideTheArraysAndFinite) {
  const auto& [builder, grid] = GetParam();
  CMesh mesh = GridMesh(grid.cols, grid.rows);
  // The window is set before the sizes are read, so the baseline below describes the mesh exactly
  // as the builder receives it.
  if (grid.partialWindow) mesh.SetWorkbench(1, 1, 1, grid.cols);
  // Both sizes are taken before the build. A builder that enlarged the array to fit its output
  // would pass the sanitizers, but fails the comparison with these values.
  const std::size_t size = mesh.pva.size();
  const int facets = mesh.FacetCount();
  // Declared before the build and alive to the end of the test, so its scope also covers the plane
  // and sort calls.
  GeometryLogCapture quiet;
  builder.build(mesh);
  // Planes and depth order are computed from whatever the builder left, so facets collapsed to a
  // line or point go through these steps too.
  mesh.ComputeFacetPlanes();
  mesh.DepthSort();
  EXPECT_EQ(mesh.pva.size(), size);
  EXPECT_EQ(mesh.FacetCount(), facets);
  // The sorted order must hold one entry per facet, which for a grid without facets means an empty
  // list.
  EXPECT_EQ(mesh.order.size(), static_cast<std::size_t>(facets));
  EXPECT_TRUE(AllFinite(mesh));
}

// Combine crosses 31 builders with 12 grids, giving 372 tests; a new row in either list multiplies
// with the other.
INSTANTIATE_TEST_SUITE_P(
    SmallGrids, DegenerateBuilderTest,
    ::testing::Combine(::testing::ValuesIn(kBuilders),
                       ::testing::Values(Grid{0, 0, false}, Grid{1, 1, false}, Grid{2, 1, false},
                                         Grid{1, 2, false}, Grid{1, 5, false}, Grid{5, 1, false},
                                         Grid{2, 2, false}, Grid{3, 3, false}, Grid{4, 5, false},
                                         Grid{3, 6, false}, Grid{3, 9, true}, Grid{2, 2, true})),
    [](const auto& info) {
      // The 2x2 grid occurs with and without a window, so the suffix is needed to keep the names
      // apart: Sphere_2x2 and Sphere_2x2_window.
      const Grid& grid = std::get<1>(info.param);
      return std::get<0>(info.param).name + "_" + std::to_string(grid.cols) + "x" +
             std::to_string(grid.rows) + (grid.partialWindow ? "_window" : "");
    });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
