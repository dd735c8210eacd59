/*
 * Checks how CRelief turns a table of numbers into a mesh of heights, and how keys, zoom, window
 * fitting and scroll sizes act on it. The height tests build a table with TableOf or load one from
 * a file, call BuildReliefMesh and read the z of the vertices. They start from Unturned, because
 * any turn would mix the heights with the other coordinates. A null table makes BuildReliefMesh
 * use the one the relief holds from a load or an earlier build. The last two tests use the output
 * of a real run and the packing of pixels into a 24-bit picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/viewers/core/matrix_file.h"
#include "frontend/viewers/core/relief.h"
#include "tests/support/box_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/gaussian_plot_run.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::TempDir;

// `value` is a plain function pointer, so the lambdas passed here can't capture anything.
CDoubleTable TableOf(int rows, int cols, double (*value)(int, int)) {
  CDoubleTable table;
  table.SetSize(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) table.SetAt(i, j, value(i, j));
  return table;
}

// The z of every grid vertex, measured from the plane the relief was built on: built unturned
// (angles 0) the plane lies at z = 0.
std::vector<double> Heights(const CRelief& relief) {
  std::vector<double> z;
  for (int k = 0; k < relief.mesh.GridVertexCount(); ++k) z.push_back(relief.mesh.pva[k].z);
  return z;
}

// A new relief is already turned (angleY starts at -45), so the angles must be cleared before the
// mesh is built.
CRelief Unturned() {
  CRelief relief;
  relief.angleX = relief.angleY = relief.angleZ = 0.0;
  return relief;
}

TEST(CRelief, SamplesALargeMatrixWithoutAveraging) {
  CRelief relief = Unturned();
  // Each value encodes its own row and column, so a height tells which cell was sampled, and an
  // average of neighbours would not match.
  const CDoubleTable table = TableOf(300, 200, [](int i, int j) { return 1000.0 * i + j; });
  relief.BuildReliefMesh(&table, 0);
  ASSERT_EQ(relief.mesh.rows, 148);
  ASSERT_EQ(relief.mesh.cols, 148);
  EXPECT_EQ(relief.height, 100);
  // The range covers the whole table, including cells that are not sampled. The last mesh cell
  // takes row 297 and column 198, so it stands at 297198 * 100 / 299199, about 99.33, not at 100.
  const double range = 299 * 1000.0 + 199;
  // Mesh row 147 − i, column j holds table row i·300/148, column j·200/148.
  for (const auto& [i, j] : {std::pair{0, 0}, {1, 1}, {77, 31}, {147, 147}}) {
    // Integer division rounds down: i = 77 gives 23100 / 148 = 156, and j = 31 gives 6200 / 148 =
    // 41.
    const int r = i * 300 / 148;
    const int c = j * 200 / 148;
    const CVertex& v = relief.mesh.pva[static_cast<std::size_t>((147 - i) * 148 + j)];
    EXPECT_NEAR(v.z, (1000.0 * r + c) * 100 / range, 1e-9) << i << "," << j;
  }
}

TEST(CRelief, AConstantMatrixIsFlat) {
  CRelief relief = Unturned();
  const CDoubleTable table = TableOf(3, 3, [](int, int) { return 7.0; });
  relief.BuildReliefMesh(&table, 0);
  // Lowest and highest are equal here, so the range is 0. A height of 0 / 0 would be NaN, which
  // fails this comparison.
  for (double z : Heights(relief)) EXPECT_EQ(z, 0.0);
}

TEST(CRelief, OneLineReadsAsTwoRowsTheSecondZero) {
  TempDir dir;
  dir.Write("m.dat", "1 2 3 4 5\n");
  CRelief relief = Unturned();
  ASSERT_EQ(relief.LoadMatrixFile((dir / "m.dat").string()), 0);
  relief.BuildReliefMesh(nullptr, 0);
  EXPECT_EQ(relief.mesh.rows, 2);
  EXPECT_EQ(relief.mesh.cols, 5);
  // Mesh row 1 holds table row 0 (the line), mesh row 0 the missing second row: zeros.
  EXPECT_EQ(relief.mesh.pva[5 + 4].z, 100.0);
  // The added zeros are the lowest cells and so set the bottom of the scale: it runs from 0 to 5,
  // and the line's first cell, 1, stands at 20.
  EXPECT_EQ(relief.mesh.pva[0].z, 0.0);
  EXPECT_EQ(relief.mesh.pva[4].z, 0.0);
}

TEST(CRelief, AHeightBelowOneIsTheDefault) {
  CRelief relief = Unturned();
  const CDoubleTable table = TableOf(2, 2, [](int i, int j) { return 1.0 * i + j; });
  relief.BuildReliefMesh(&table, -3);
  EXPECT_EQ(relief.height, 100);
  // Null rebuilds from the table given in the call before, now with a height of its own.
  relief.BuildReliefMesh(nullptr, 250);
  EXPECT_EQ(relief.height, 250);
  EXPECT_DOUBLE_EQ(relief.mesh.pva[1].z, 250.0);  // mesh row 0 is table row 1: 1 + 1
}

TEST(CRelief, NonFiniteCellsStandAtZeroOutsideTheRange) {
  CRelief relief = Unturned();
  // Table rows NaN 2 and 5 Infinity; mesh row 0 is table row 1.
  const CDoubleTable table = TableOf(2, 2, [](int i, int j) {
    const double cells[2][2] = {{NAN, 2.0}, {5.0, HUGE_VAL}};
    return cells[i][j];
  });
  relief.BuildReliefMesh(&table, 0);
  // The finite cells alone set the range, 2 to 5, so 5 stands at 100 and 2 at 0. In mesh order the
  // cells are 5, Infinity, NaN, 2.
  EXPECT_EQ(Heights(relief), (std::vector<double>{100.0, 0.0, 0.0, 0.0}));
}

TEST(CRelief, UnreadableFilesLeaveTheTable) {
  TempDir dir;
  dir.Write("empty.dat", "");
  CRelief relief;
  relief.table = TableOf(1, 1, [](int, int) { return 4.0; });
  // Must exist before the loads, so that the message of the missing file is caught in `texts`.
  BoxCapture boxes;
  EXPECT_EQ(relief.LoadMatrixFile((dir / "none.dat").string()), -1);
  EXPECT_EQ(boxes.texts,
            (std::vector<std::string>{"Can't open file " + (dir / "none.dat").string()}));
  EXPECT_EQ(relief.LoadMatrixFile((dir / "empty.dat").string()), -2);
  EXPECT_EQ(relief.table.GetAt(0, 0), 4.0);
}

TEST(CRelief, CtrlArrowsTurnByTheStepAndPlainArrowsDoNothing) {
  CRelief relief;
  EXPECT_FALSE(relief.KeyRotate(ReliefKey::kLeft, false, false));
  EXPECT_EQ(relief.angleY, -45.0);
  EXPECT_TRUE(relief.KeyRotate(ReliefKey::kLeft, true, false));
  EXPECT_EQ(relief.angleY, -35.0);
  relief.KeyRotate(ReliefKey::kRight, true, false);
  relief.KeyRotate(ReliefKey::kUp, true, false);
  EXPECT_EQ(relief.angleX, -55.0);
  // With the last flag set as well, the arrow turns the relief about another axis, and angleZ
  // changes.
  relief.KeyRotate(ReliefKey::kDown, true, true);
  EXPECT_EQ(relief.angleZ, 10.0);
  EXPECT_FALSE(relief.KeyRotate(ReliefKey::kOther, true, false));
  EXPECT_TRUE(relief.mesh.flags & MeshFlag::Z);
}

TEST(CRelief, ZoomStartsFromTheUnscaledRelief) {
  CRelief relief;
  const CDoubleTable table = TableOf(4, 4, [](int i, int j) { return 1.0 * i * j; });
  relief.BuildReliefMesh(&table, 0);
  relief.Inflate();
  EXPECT_DOUBLE_EQ(relief.mesh.scale, 1.1);
  // SetZoom gives an absolute scale: after Inflate the result is 2.0, not 1.1 * 2 = 2.2.
  relief.SetZoom(2.0);
  EXPECT_DOUBLE_EQ(relief.mesh.scale, 2.0);
  EXPECT_EQ(relief.zoom, 2.0);
}

TEST(CRelief, FitToWindowCentresInABoxAtTheOrigin) {
  CRelief relief;
  const CDoubleTable table = TableOf(20, 30, [](int i, int j) { return std::sin(i * 0.3) * j; });
  relief.BuildReliefMesh(&table, 0);
  relief.FitToWindow(50, 50, 450, 350);  // a 400 x 300 box; its own corner does not enter
  const CMesh::ScreenRect s = relief.ScreenRect();
  // The relief keeps its proportions, so filling the box in one direction is enough; two pixels
  // are allowed for rounding.
  EXPECT_TRUE(s.right - s.left == 400 || s.bottom - s.top == 300 ||
              std::abs(s.right - s.left - 400) <= 2 || std::abs(s.bottom - s.top - 300) <= 2);
  // The sum of two edges is twice the centre: the centre of a 400 x 300 box at the origin is (200,
  // 150), giving 400 and 300. Adding the box's corner would give 500 and 400.
  EXPECT_NEAR(s.left + s.right, 400, 3);
  EXPECT_NEAR(s.top + s.bottom, 300, 3);
}

TEST(CRelief, ScrollSizeAddsTenPercentToTheBounds) {
  CRelief relief;
  // Moves the relief so that its bounds start at (10, 20), which makes the margins in the sums
  // below known numbers.
  relief.mesh.Translate(CVertex(-relief.ScreenRect().left + 10, -relief.ScreenRect().top + 20, 0));
  const CMesh::ScreenRect s = relief.ScreenRect();
  const ReliefScrollSize size = relief.ScrollSize();
  // Only the extent grows by a tenth, not the offset before it, and in whole pixels: with right =
  // 111 the width is 10 + 110 * 100 / 100 = 120.
  EXPECT_EQ(size.width, 10 + 110 * (s.right - 1 - 10) / 100);
  EXPECT_EQ(size.height, 20 + 110 * (s.bottom - 1 - 20) / 100);
}

TEST(CRelief, PictureFrameIsAtLeastFivePixelsElseTen) {
  CRelief relief;
  // Shrinks the relief below five pixels, so that both sides fall back to 10.
  relief.SetZoom(0.001);
  const CRelief::PictureFrame frame = relief.PictureFrameOf();
  EXPECT_EQ(frame.width, 10);
  EXPECT_EQ(frame.height, 10);
}

// The intensity file of the real Gaussian run: the highest vertex is the file's largest cell, at
// height 100 above the plane, and height 200 doubles every height.
TEST(CRelief, RealRunPeaksAtItsLargestCell) {
  TempDir dir;
  ASSERT_EQ(RunGaussianPlot(dir), 0);
  CRelief relief = Unturned();
  ASSERT_EQ(relief.LoadMatrixFile((dir / "W1/IX07.DAT").string()), 0);
  relief.BuildReliefMesh(nullptr, 0);
  const CDoubleTable& table = relief.table;
  ASSERT_EQ(table.GetRows(), 81);
  int peakRow = 0, peakColumn = 0;
  // Strict comparison keeps the first of equal cells, and so does max_element below. Mesh rows run
  // the other way, though, so the two agree only if no other row holds the same largest value.
  for (int i = 0; i < 81; ++i)
    for (int j = 0; j < 81; ++j)
      if (table.GetAt(i, j) > table.GetAt(peakRow, peakColumn)) peakRow = i, peakColumn = j;
  const std::vector<double> before = Heights(relief);
  const auto highest = std::max_element(before.begin(), before.end()) - before.begin();
  // At 81 cells a side nothing is sampled away: each cell has its vertex, and table row r is mesh
  // row 80 - r.
  EXPECT_EQ(highest, (80 - peakRow) * 81 + peakColumn);
  EXPECT_DOUBLE_EQ(before[static_cast<std::size_t>(highest)], 100.0);
  relief.BuildReliefMesh(nullptr, 200);
  const std::vector<double> after = Heights(relief);
  for (std::size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k], 2 * before[k], 1e-9);
}

TEST(PictureFromRgb32, WritesBlueGreenRed) {
  const unsigned int pixels[] = {0xFF102030u, 0xFF405060u, 0u, 0xFFA0B0C0u};
  // One pixel wide and two rows high, with rows two pixels apart in the source: pixels 0 and 2 are
  // taken, and 1 and 3 are skipped.
  const BitmapPicture picture = PictureFromRgb32(pixels, 1, 2, 2);
  EXPECT_EQ(picture.bitCount, 24);
  // The top byte of each pixel is dropped, and rows follow each other at three bytes each, without
  // padding to four.
  EXPECT_EQ(picture.bits, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0x00, 0x00, 0x00}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
