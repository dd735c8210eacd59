/*
 * Checks the mesh itself: the counts and links of its vertices, segments and facets, the window,
 * the extra vertices, colours and copies. CreateMesh comes first in nearly every test, since it
 * sizes the arrays and sets the window to the whole grid. Vertices are stored row by row, followed
 * by the emergent tips, the incident tip and the reference point. Each cell has two facets, so
 * facet f belongs to cell f / 2. Most calls work through the window that SetWorkbench sets, and
 * indices outside it are clamped, refused or ignored.
 */
#include "frontend/scene/core/mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/case_names.h"
#include "tests/support/geometry_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ExpectNear;

// Starting from -1 keeps the result defined if the lookup fails. EXPECT_TRUE is used because the
// ASSERT macros cannot return from a function with a result.
std::vector<int> Corners(const CMesh& mesh, int f) {
  int corners[3] = {-1, -1, -1};
  EXPECT_TRUE(mesh.GetFacetCorners(f, corners));
  return {corners[0], corners[1], corners[2]};
}

TEST(MeshTest, NewMeshDefaults) {
  const CMesh mesh;
  // There is no grid yet, only the two fixed extra vertices and one emergent tip.
  EXPECT_EQ(mesh.pva.size(), 3u);
  EXPECT_TRUE(mesh.psa.empty());
  EXPECT_TRUE(mesh.pfa.empty());
  EXPECT_EQ(mesh.rowMin, 0);
  // A last row below the first marks an empty window, and index lookups then give -1.
  EXPECT_EQ(mesh.rowMax, -1);
  EXPECT_EQ(mesh.colMax, -1);
  EXPECT_EQ(mesh.flags, 0x2F);
  EXPECT_EQ(mesh.colour, 0x00FF00u);
  EXPECT_EQ(mesh.GetWindowVertexIndex(0, 0), -1);
  EXPECT_EQ(mesh.GetUpperFacetIndex(0, 0), -1);
}

TEST(MeshTest, CreateMeshTopology) {
  CMesh mesh;
  // The arguments are columns, rows and the number of emergent vectors.
  mesh.CreateMesh(3, 2, 1);
  EXPECT_EQ(mesh.pva.size(), 9u);
  ASSERT_EQ(mesh.psa.size(), 9u);
  ASSERT_EQ(mesh.pfa.size(), 4u);
  // Segments 0 to 3 run along the rows, 4 to 6 along the columns, and 7 and 8 are the diagonals.
  // Facet 0 is bounded by 0-1, 1-4 and the diagonal 0-4, which it shares with facet 1.
  EXPECT_EQ(mesh.pfa[0].segments, (std::vector<int>{0, 5, 7}));
  EXPECT_EQ(mesh.pfa[1].segments, (std::vector<int>{2, 4, 7}));
  EXPECT_EQ(mesh.pfa[2].segments, (std::vector<int>{1, 6, 8}));
  EXPECT_EQ(mesh.pfa[3].segments, (std::vector<int>{3, 5, 8}));
  EXPECT_EQ(Corners(mesh, 0), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(Corners(mesh, 1), (std::vector<int>{3, 0, 4}));
  EXPECT_EQ(mesh.order, (std::vector<int>{0, 1, 2, 3}));
}

struct GridCase {
  int cols, rows, extra;
};

class CreateMeshCountsTest : public ::testing::TestWithParam<GridCase> {};

// Every facet is a triangle of three distinct grid vertices from one cell, every edge joins grid
// neighbours, and the counts follow N·M + 2 + E, 3NM − 2N − 2M + 1 and 2(M − 1)(N − 1).
TEST_P(CreateMeshCountsTest, CountsAndCellsAreConsistent) {
  const auto [m, n, e] = GetParam();
  CMesh mesh;
  mesh.CreateMesh(m, n, e);
  // Negative sizes count as zero.
  const int cm = std::max(m, 0), cn = std::max(n, 0), ce = std::max(e, 0);
  EXPECT_EQ(mesh.pva.size(), static_cast<std::size_t>(cn * cm + 2 + ce));
  const int cells = std::max(cn - 1, 0) * std::max(cm - 1, 0);
  EXPECT_EQ(mesh.FacetCount(), 2 * cells);
  // Row edges, column edges and diagonals are added up apart. For 17 by 9 this is 9 · 16 + 8 · 17
  // + 128 = 408. The sum also holds for an empty grid, where the closed form would give 1.
  EXPECT_EQ(static_cast<int>(mesh.psa.size()),
            cn * std::max(cm - 1, 0) + std::max(cn - 1, 0) * cm + cells);
  for (const CSegment& s : mesh.psa) {
    // The vertex numbers differ by 1 along a row, by the column count along a column and by one
    // more on a diagonal.
    EXPECT_TRUE(s.to - s.from == 1 || s.to - s.from == cm || s.to - s.from == cm + 1);
    EXPECT_LT(s.to, cn * cm);
  }
  for (int f = 0; f < mesh.FacetCount(); ++f) {
    const std::vector<int> c = Corners(mesh, f);
    const int cell = f / 2;
    // With a single column there are no facets, so this line is not reached and cm - 1 is not 0
    // here.
    const int top = cell / (cm - 1) * cm + cell % (cm - 1);  // vertex (r, c) of the cell
    const std::vector<int> expected = f % 2 == 0 ? std::vector<int>{top, top + 1, top + cm + 1}
                                                 : std::vector<int>{top + cm, top, top + cm + 1};
    EXPECT_EQ(c, expected) << "facet " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, CreateMeshCountsTest,
                         ::testing::Values(GridCase{3, 2, 1}, GridCase{5, 4, 2}, GridCase{1, 4, 1},
                                           GridCase{4, 1, 0}, GridCase{0, 0, 1},
                                           GridCase{-3, 2, -1}, GridCase{17, 9, 3}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               info.param.cols, "by", info.param.rows, "extra", info.param.extra);
                         });

TEST(MeshTest, RecreatingKeepsSurvivingVerticesAndFacetState) {
  CMesh mesh;
  mesh.CreateMesh(3, 3, 1);
  mesh.pva[4] = CVertex(1, 2, 3);
  mesh.pva[mesh.pva.size() - 1] = CVertex(9, 9, 9);
  mesh.pfa[1].Enable(false);
  mesh.pfa[1].colour = 77;
  // The column count stays at 3, so old vertex and facet numbers still mean the same places. The
  // grid grows to 12 vertices, and the extra ones from there on start at zero.
  mesh.CreateMesh(3, 4, 2);
  ExpectNear(mesh.pva[4], CVertex(1, 2, 3));
  for (std::size_t i = 12; i < mesh.pva.size(); ++i) ExpectNear(mesh.pva[i], CVertex());
  EXPECT_FALSE(mesh.pfa[1].IsEnabled());
  EXPECT_EQ(mesh.pfa[1].colour, 77);
  // The old grid had 8 facets, so facet 9 is new and starts enabled.
  EXPECT_TRUE(mesh.pfa[9].IsEnabled());
}

struct OversizedCase {
  const char* name;
  int cols;
  int rows;
  int extra;
};

class OversizedGridTest : public ::testing::TestWithParam<OversizedCase> {};

// A grid beyond the limit is refused before anything is allocated: one logged error, and the mesh
// keeps the grid it had.
TEST_P(OversizedGridTest, IsRefusedWithALoggedError) {
  const OversizedCase& c = GetParam();
  testing::GeometryLogCapture log;
  CMesh mesh;
  mesh.CreateMesh(3, 3, 1);
  EXPECT_FALSE(mesh.CreateMesh(c.cols, c.rows, c.extra));
  EXPECT_EQ(mesh.rows, 3);
  EXPECT_EQ(mesh.cols, 3);
  // That is 9 grid vertices, 2 fixed extra ones and 1 emergent tip, as before the refused call.
  EXPECT_EQ(mesh.pva.size(), 12u);
  EXPECT_EQ(mesh.FacetCount(), 8);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogError);
  EXPECT_NE(log.lines[0].text.find("too large"), std::string::npos);
}

// The product 65536 · 65536 is 2^32, which does not fit a 32-bit int, so the size test needs wider
// arithmetic. For 1024 by 1024 the two fixed extra vertices give 1048578, and the last case shows
// that extra vertices count even without a grid.
INSTANTIATE_TEST_SUITE_P(Grids, OversizedGridTest,
                         ::testing::Values(OversizedCase{"FarBeyond", 1 << 16, 1 << 16, 1},
                                           OversizedCase{"FourThousandSquare", 4000, 4000, 1},
                                           OversizedCase{"JustBeyond", 1024, 1024, 0},
                                           OversizedCase{"ExtraVerticesAlone", 0, 0, 1 << 21}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, GridWithinTheLimitIsMade) {
  CMesh mesh;
  EXPECT_TRUE(mesh.CreateMesh(300, 300, 1));
  EXPECT_EQ(mesh.GridVertexCount(), 90000);
  EXPECT_LE(static_cast<std::int64_t>(mesh.pva.size()), CMesh::kMaxVertices);
}

TEST(MeshTest, EmergentVectorIndexOutsideTheMeshIsLoggedAndIgnored) {
  CMesh mesh;
  mesh.CreateMesh(2, 2, 2);
  testing::GeometryLogCapture log;
  const std::vector<CVertex> before = mesh.pva;
  // Two emergent vectors were made, so only 0 and 1 are valid. The index 2 is the nearest one past
  // the end.
  for (int n : {-1, 2, 1000}) mesh.EmergentVector(CVertex(1, 2, 3), n);
  ASSERT_EQ(log.lines.size(), 3u);
  for (const auto& line : log.lines) EXPECT_EQ(line.level, kLogError);
  EXPECT_EQ(log.lines[1].text,
            "CMesh::EmergentVector. Object newmesh of model model? has no emergent vector 2 (0 "
            "to 1).");
  for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(mesh.pva[i], before[i]);
  mesh.EmergentVector(CVertex(1, 2, 3), 1);
  EXPECT_EQ(log.lines.size(), 3u);
  ExpectNear(mesh.GetEmergentVector(1), CVertex(1, 2, 3));
}

TEST(MeshTest, WindowClampsAndEmptyWindowsDoNothing) {
  CMesh mesh;
  mesh.CreateMesh(5, 4, 1);
  // Arguments are first row, first column, last row, last column. Rows are cut to 0 to 3, while
  // the reversed columns stay reversed and make the window empty.
  mesh.SetWorkbench(-5, 2, 99, 1);
  EXPECT_EQ(mesh.rowMin, 0);
  EXPECT_EQ(mesh.rowMax, 3);
  EXPECT_EQ(mesh.colMin, 2);
  EXPECT_EQ(mesh.colMax, 1);
  EXPECT_EQ(mesh.GetWindowCols(), 0);
  mesh.SetVertex(CVertex(7, 7, 7), -1, -1, 7);
  for (const CVertex& v : mesh.pva) ExpectNear(v, CVertex());
  // An empty window has no vertices to average; the result is zero, not 0 / 0.
  EXPECT_EQ(mesh.ComputeCentre().x, 0.0);

  mesh.SetWorkbench(2, 0, 3, 4);
  // Indices count from the window's corner: row 2 - 1 = 1 times 5 columns gives 5. They may leave
  // the window but not the grid.
  EXPECT_EQ(mesh.GetWindowVertexIndex(-1, 0), 5);  // grid row 1: the clamp stops at 0
  EXPECT_EQ(mesh.GetWindowVertexIndex(-9, 0), 0);
  EXPECT_EQ(mesh.GetWindowVertexIndex(5, 9), 19);
}

TEST(MeshTest, FacetIndicesStayInsideTheWindowCells) {
  CMesh mesh;
  mesh.CreateMesh(4, 3, 1);  // 2 by 3 cells, 12 facets
  mesh.SetWorkbench(0, 1, 2, 3);
  // Window column 0 is grid column 1, so this is the second cell, whose facets are 2 and 3.
  EXPECT_EQ(mesh.GetUpperFacetIndex(0, 0), 2);
  // The last window column has no cell of its own: it maps to the last cell of the same row.
  EXPECT_EQ(mesh.GetUpperFacetIndex(0, 2), 4);
  // Window column 2 is grid column 3, which falls back to cell 2 as row 2 falls back to cell row
  // 1. That is cell 5, with lower facet 2 · 5 + 1.
  EXPECT_EQ(mesh.GetLowerFacetIndex(2, 2), 11);
}

TEST(MeshTest, PartialSetRGBColoursOnlyWindowFacets) {
  CMesh mesh;
  mesh.CreateMesh(4, 3, 1);
  mesh.SetWorkbench(0, 0, 0, 1);  // one row of two columns: cell (0, 0) and (0, 1)
  mesh.SetRGB(300, 10, 20);
  for (int f = 0; f < mesh.FacetCount(); ++f) {
    // Each channel keeps its low byte: 300 - 256 = 44. Cells 0 and 1 are facets 0 to 3.
    EXPECT_EQ(mesh.pfa[f].colour, f < 4 ? 44 + 256 * 10 + 65536 * 20 : 0) << f;
  }
  // A partial window colours facets only; the mesh's own channels change when the window is the
  // whole grid.
  EXPECT_EQ(mesh.red, 0);
  mesh.ResetWorkbench();
  mesh.SetRGB(300, 10, 20);
  EXPECT_EQ(mesh.red, 44);
  EXPECT_EQ(mesh.green, 10);
  EXPECT_EQ(mesh.blue, 20);
}

TEST(MeshTest, SetVertexMasksAndSingleVertices) {
  CMesh mesh;
  mesh.CreateMesh(2, 2, 1);
  mesh.SetVertex(CVertex(1, 2, 3), 1, 0, 7);
  // A row and column of -1 stand for the whole window, and mask 4 writes z alone, where 7 writes
  // all three coordinates.
  mesh.SetVertex(CVertex(9, 9, 5), -1, -1, 4);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(mesh.pva[i].z, 5.0);
  EXPECT_DOUBLE_EQ(mesh.pva[2].x, 1.0);
  EXPECT_DOUBLE_EQ(mesh.pva[2].y, 2.0);
  EXPECT_DOUBLE_EQ(mesh.pva[0].x, 0.0);
}

TEST(MeshTest, EnableFacettesIsLimitedToTheWindow) {
  CMesh mesh;
  mesh.CreateMesh(3, 3, 1);
  // The huge last two arguments must be cut to the window without overflowing when combined with
  // the start. From column 1 on, only the second cell of each row is left.
  mesh.EnableFacettes(0, 1, 1 << 30, 1 << 30, false);
  for (int f = 0; f < mesh.FacetCount(); ++f) {
    const bool inColumnOne = (f / 2) % 2 == 1;
    EXPECT_EQ(mesh.pfa[f].IsEnabled(), !inColumnOne) << f;
  }
}

TEST(MeshTest, ExtraVerticesAreAbsoluteTips) {
  CMesh mesh;
  mesh.CreateMesh(2, 2, 2);
  mesh.Centre(CVertex(5, 0, 0));
  // The argument is relative to the reference point but the tip is stored as a position: 5 - 10 =
  // -5.
  mesh.IncidentVector(CVertex(-10, 0, 0));
  ExpectNear(mesh.pva[mesh.pva.size() - 2], CVertex(-5, 0, 0));
  ExpectNear(mesh.GetIncidentVector(), CVertex(-10, 0, 0));
  mesh.EmergentVector(CVertex(0, 0, 1), 1);
  ExpectNear(mesh.pva[4], CVertex(5, 0, 1));  // the last emergent tip is vertex N·M
  ExpectNear(mesh.GetEmergentVector(1), CVertex(0, 0, 1));
  // Emergent tips are stored backwards, 0 at vertex 5 and 1 at vertex 4, so a third one would land
  // on grid vertex 3, which is checked below.
  mesh.EmergentVector(CVertex(1, 1, 1), 2);  // no third emergent vector: nothing happens
  mesh.EmergentVector(CVertex(1, 1, 1), -1);
  ExpectNear(mesh.pva[3], CVertex());
  ExpectNear(mesh.GetEmergentVector(5), CVertex());
  mesh.Centre(CVertex(0, 0, 0));
  // Moving the reference point leaves the tips where they are, so the vectors measured from it
  // change.
  ExpectNear(mesh.pva[mesh.pva.size() - 2], CVertex(-5, 0, 0));
}

TEST(MeshTest, CopiesAreDeepAndKeepScale) {
  CMesh source;
  source.CreateMesh(3, 3, 1);
  source.scale = 2.5;
  source.red = 10;
  source.GetModel().SetName("lens");
  source.pva[0] = CVertex(1, 1, 1);
  CMesh copy(source);
  CMesh assigned;
  assigned = source;
  for (CMesh* mesh : {&copy, &assigned}) {
    EXPECT_EQ(mesh->scale, 2.5);
    // Only the red channel was set on the source, and the copies carry it in their packed colour
    // beside the default green of 255.
    EXPECT_EQ(mesh->colour, 10u + 256u * 255u);
    EXPECT_EQ(mesh->GetModel().GetName(), "lens");
    EXPECT_EQ(mesh->pfa.size(), 8u);
    // Each copy owns its own model, so renaming the source's model below must not reach it.
    EXPECT_NE(&mesh->GetModel(), &source.GetModel());
  }
  source.pva[0] = CVertex(2, 2, 2);
  source.GetModel().SetName("other");
  ExpectNear(copy.pva[0], CVertex(1, 1, 1));
  EXPECT_EQ(assigned.GetModel().GetName(), "lens");
}

TEST(MeshTest, ComputeCentreAveragesTheWindow) {
  CMesh mesh;
  mesh.CreateMesh(2, 2, 1);
  mesh.pva[0] = CVertex(0, 0, 0);
  mesh.pva[1] = CVertex(2, 0, 0);
  mesh.pva[2] = CVertex(0, 4, 0);
  mesh.pva[3] = CVertex(2, 4, 8);
  // The mean over four vertices is (4 / 4, 8 / 4, 8 / 4).
  ExpectNear(mesh.ComputeCentre(), CVertex(1, 2, 2));
  mesh.SetWorkbench(1, 0, 1, 1);
  // Only row 1 is left, so y is 4 and z is (0 + 8) / 2 = 4.
  ExpectNear(mesh.ComputeCentre(), CVertex(1, 4, 4));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
