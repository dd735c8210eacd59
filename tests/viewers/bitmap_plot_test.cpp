/*
 * Checks a plot of a number table from loading to drawing: scaling to 8-bit pixels, palettes, axis
 * windows, the mapping between screen points and cells, the colour bar, profiles, and the list
 * that holds the plots. PlotOf fills a table and builds its bitmap, and PixelRow reads the pixels
 * back. After a change of the invert switch the tests build the bitmap again before they look at
 * pixels. Axis ranges and the drawn rectangle are set by hand, so no window is needed, and drawing
 * goes to a canvas that records shapes for comparison.
 */
#include "frontend/viewers/core/bitmap_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/box_capture.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::TempDir;

// The lines and polygons a plot draws, with their pens.
class RecordingCanvas : public MeshCanvas {
 public:
  struct Shape {
    std::vector<ScreenPoint> points;
    CanvasPen pen;
    CanvasBrush brush;
  };
  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp) override {
    // The points are copied because a span does not own them, and the caller's array may be gone
    // when the test looks.
    polygons.push_back({{points.begin(), points.end()}, pen, brush});
  }
  void Line(ScreenPoint from, ScreenPoint to, const CanvasPen& pen) override {
    lines.push_back({{from, to}, pen, {}});
  }
  void Polyline(std::span<const ScreenPoint> points, const CanvasPen& pen) override {
    polylines.push_back({{points.begin(), points.end()}, pen, {}});
  }
  // Order is kept within each of the three lists, not between them: whether a line came before a
  // polygon cannot be told.
  std::vector<Shape> polygons, lines, polylines;
};

// Needs at least one row, because rows.front() gives the column count; the other rows are taken to
// have the same length.
CBitmapPlot PlotOf(const std::vector<std::vector<double>>& rows) {
  CBitmapPlot plot;
  plot.table.SetSize(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      plot.table.SetAt(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
  plot.BuildBitmap();
  return plot;
}

std::vector<int> PixelRow(const CBitmapPlot& plot, int row) {
  std::vector<int> values;
  for (int j = 0; j < plot.ImageWidth(); ++j) {
    // Pixels lie row after row at the image's width, not the table's as loaded: with 3 columns
    // padded to 4, row 3 starts at index 12.
    values.push_back(plot.Pixels()[static_cast<std::size_t>(row * plot.ImageWidth() + j)]);
  }
  return values;
}

TEST(CBitmapPlot, ThreeByThreeFileGivesAPaddedImageWithTheLastLineOnTop) {
  TempDir dir;
  dir.Write("m.dat", "1 2 3\n4 5 6\n7 8 9\n");
  CBitmapPlot plot;
  ASSERT_EQ(plot.LoadAsciiMatrix((dir / "m.dat").string(), true), 0);
  EXPECT_EQ(plot.path, (dir / "m.dat").string());
  plot.BuildBitmap();
  EXPECT_EQ(plot.ImageWidth(), 4);
  EXPECT_EQ(plot.ImageHeight(), 4);
  // The file has no zero in it; this minimum comes from the cells that pad 3 x 3 to 4 x 4.
  EXPECT_EQ(plot.Minimum(), 0.0);
  EXPECT_EQ(plot.Maximum(), 9.0);
  // Values are scaled over the range and cut, not rounded: 7 * 255 / 9 = 198.3 gives 198 and 8 *
  // 255 / 9 = 226.7 gives 226.
  EXPECT_EQ(PixelRow(plot, 0), (std::vector<int>{198, 226, 255, 0}));
  EXPECT_EQ(PixelRow(plot, 3), (std::vector<int>{0, 0, 0, 0}));
  plot.invert = true;
  plot.BuildBitmap();
  // Inverting takes the pixel from 255, so 198 becomes 57 and the padding turns from 0 to 255.
  EXPECT_EQ(PixelRow(plot, 0), (std::vector<int>{57, 29, 0, 255}));
}

TEST(CBitmapPlot, AFirstValueThatIsTheLargestStillScalesTo255) {
  const CBitmapPlot plot = PlotOf({{9, 1}});
  // The single row gets a padding row of zeros, so the minimum is 0 and 1 * 255 / 9 = 28.3 is cut
  // to 28. Without that row the minimum would be 1 and its pixel 0.
  EXPECT_EQ(PixelRow(plot, 0), (std::vector<int>{255, 28}));
}

// 0.00994718 · 255 / 0.00994718 rounds to 254.99999999999997: the maximum still gets 255.
TEST(CBitmapPlot, TheLargestValueTakesTheTopEntryDespiteRounding) {
  const double peak = 0.00994718;
  // Guards the premise: if this quotient reached 255 by itself, the test would prove nothing. Cut
  // to a whole number it would give 254.
  ASSERT_LT(peak * 255.0 / peak, 255.0);
  const CBitmapPlot plot = PlotOf({{0, peak}});
  EXPECT_EQ(PixelRow(plot, 0), (std::vector<int>{0, 255}));
}

TEST(CBitmapPlot, AConstantMatrixHasRange256) {
  const CBitmapPlot even = PlotOf({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  // Minimum and maximum are equal, so dividing by their difference would be a division by zero;
  // with the replacement range each cell lies 0 above the minimum.
  EXPECT_EQ(PixelRow(even, 2), (std::vector<int>{0, 0, 0, 0}));
  CBitmapPlot inverted = PlotOf({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  inverted.invert = true;
  inverted.BuildBitmap();
  EXPECT_EQ(PixelRow(inverted, 2), (std::vector<int>{255, 255, 255, 255}));
  // Padded with zeros, a 3 x 3 matrix of ones is no longer constant.
  const CBitmapPlot odd = PlotOf({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  EXPECT_EQ(PixelRow(odd, 0), (std::vector<int>{255, 255, 255, 0}));
}

TEST(CBitmapPlot, NonFiniteCellsStayOutOfTheRangeAndGivePixelZero) {
  const CBitmapPlot plot = PlotOf({{NAN, 2}, {HUGE_VAL, 4}});
  EXPECT_EQ(plot.Minimum(), 2.0);
  EXPECT_EQ(plot.Maximum(), 4.0);
  // The two zeros differ in origin: the first stands for the NaN, the second for 2, which is the
  // minimum.
  EXPECT_EQ(PixelRow(plot, 0), (std::vector<int>{0, 0}));
  EXPECT_EQ(PixelRow(plot, 1), (std::vector<int>{0, 255}));
  const CBitmapPlot none = PlotOf({{NAN, NAN}, {NAN, -HUGE_VAL}});
  // With no finite cell there is nothing to take a range from, and both limits read 0.
  EXPECT_EQ(none.Minimum(), 0.0);
  EXPECT_EQ(none.Maximum(), 0.0);
}

TEST(ScaleTablePixels, PrintingTakesTinyRangesAsFlat) {
  CDoubleTable table;
  table.SetSize(2, 2);
  table.SetAt(0, 0, 1e-101);
  // The last argument is a threshold for the range. With 0.0 the range of 1e-101 is still scaled
  // to the full span; with 1e-100 it falls below the threshold and the table counts as flat.
  EXPECT_GE(ScaleTablePixels(table, false, 0.0).pixels[0], 254);  // rounding of the tiny ratio
  EXPECT_EQ(ScaleTablePixels(table, false, 1e-100).pixels[0], 0);
}

struct PaletteCase {
  const char* name;
  bool grey;
  int entry;
  Rgb colour;
};

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, EntryHasItsColour) {
  EXPECT_EQ(MakePlotPalette(GetParam().grey)[static_cast<std::size_t>(GetParam().entry)],
            GetParam().colour);
}

// The colour scale turns at entries 63, 127, 191 and 255. Blue starts with green at 3, not 0, so
// that steps of 4 end exactly on 255 at entry 63: 3 + 63 * 4 = 255.
INSTANTIATE_TEST_SUITE_P(Entries, PaletteTest,
                         ::testing::Values(PaletteCase{"GreyBlack", true, 0, {0, 0, 0}},
                                           PaletteCase{"GreyWhite", true, 255, {255, 255, 255}},
                                           PaletteCase{"Blue", false, 0, {0, 3, 255}},
                                           PaletteCase{"Cyan", false, 63, {0, 255, 255}},
                                           PaletteCase{"Green", false, 127, {0, 255, 0}},
                                           PaletteCase{"Yellow", false, 191, {255, 255, 0}},
                                           PaletteCase{"Red", false, 255, {255, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WorldCase {
  const char* name;
  double xmin, xmax, ymin, ymax;
  // The expected answer of both HasWorldCoordinates and PixelToWorld, which must agree.
  bool world;
};

class WorldCoordinatesTest : public ::testing::TestWithParam<WorldCase> {};

TEST_P(WorldCoordinatesTest, NeedsAStrictWindow) {
  CBitmapPlot plot = PlotOf({{1, 2}, {3, 4}});
  const WorldCase& c = GetParam();
  plot.SetAxisRanges(c.xmin, c.xmax, c.ymin, c.ymax);
  EXPECT_EQ(plot.HasWorldCoordinates(), c.world);
  // Start values that no conversion set, to show that a refused call leaves its output alone.
  double x = 7.0, y = 7.0;
  EXPECT_EQ(plot.PixelToWorld(0, 0, x, y), c.world);
  if (!c.world) {
    EXPECT_EQ(x, 7.0);
  }
}

// A window counts only if its minimum lies below its maximum on both axes; equal limits would make
// each cell the same coordinate.
INSTANTIATE_TEST_SUITE_P(Windows, WorldCoordinatesTest,
                         ::testing::Values(WorldCase{"Proper", -1, 1, -2, 2, true},
                                           WorldCase{"FlatY", -1, 1, 2, 2, false},
                                           WorldCase{"FlatX", 1, 1, -2, 2, false},
                                           WorldCase{"DownwardY", -1, 1, 2, -2, false},
                                           WorldCase{"New", 0, 0, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine samples both window edges: the last column is at Xmax and the bottom row at Ymin.
TEST(CBitmapPlot, PixelToWorldSamplesBothEdges) {
  CBitmapPlot plot;
  plot.table.SetSize(5, 3);
  // The table's size and the ranges are enough for the conversion; no bitmap is built here.
  plot.SetAxisRanges(-1.0, 1.0, -4.0, 4.0);
  double x = 0, y = 0;
  ASSERT_TRUE(plot.PixelToWorld(0, 0, x, y));
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, 4.0);
  plot.PixelToWorld(4, 2, x, y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, -4.0);
  // The arguments are row, then column. A step is the range over count - 1: x = -1 + 1 * 2 / 2 = 0
  // and y = 4 - 1 * 8 / 4 = 2. Dividing by the count itself would miss the far edges.
  plot.PixelToWorld(1, 1, x, y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 2.0);
}

TEST(CBitmapPlot, PointsAndCellsMapThroughTheDrawnRectangle) {
  CBitmapPlot plot = PlotOf({{1, 2, 3, 4}, {1, 2, 3, 4}});
  plot.drawn = PlotRect{100, 50, 180, 90};  // 4 x 2 image drawn 20 px a cell
  EXPECT_EQ(plot.PointToCell({100, 50}), (PlotCell{0, 0}));
  // PlotCell holds the column first, unlike SetAt, which takes the row first. Here 79 / 20 gives
  // column 3 and 39 / 20 gives row 1.
  EXPECT_EQ(plot.PointToCell({179, 89}), (PlotCell{3, 1}));
  // 85 / 20 gives 4 where the last column is 3, so a caller must check the cell before it reads
  // the table.
  EXPECT_EQ(plot.PointToCell({185, 50}).column, 4);  // outside the table, not clipped
  // The result is the cell's top left corner: 100 + 2 * 20 and 50 + 1 * 20.
  EXPECT_EQ(plot.CellToPoint(2, 1), (ScreenPoint{140, 70}));
}

TEST(CBitmapPlot, ColourBarPutsTheLargestValuesColourOnTop) {
  CBitmapPlot plot = PlotOf({{0, 1}});
  plot.grey = false;
  RecordingCanvas canvas;
  plot.DrawColourBar(canvas, 10, 20, 40, 534);
  // One frame and 256 strips, one for each palette entry; the frame comes first, so strip i is
  // polygon i + 1.
  ASSERT_EQ(canvas.polygons.size(), 257u);
  EXPECT_EQ(canvas.polygons[0].points.front(), (ScreenPoint{10, 20}));
  EXPECT_EQ(canvas.polygons[1].brush.colour, (Rgb{255, 0, 0}));
  EXPECT_EQ(canvas.polygons[1].points.front(), (ScreenPoint{11, 20}));
  EXPECT_EQ(canvas.polygons[256].brush.colour, (Rgb{0, 3, 255}));
  // Strips follow each other at 2 pixels from the top entry down, so entry 0 starts at 530.
  EXPECT_EQ(canvas.polygons[256].points.front().y, 20 + 255 * 2);
  // An outline around a strip 2 pixels high would cover its colour.
  EXPECT_FALSE(canvas.polygons[256].pen.visible);
}

TEST(CBitmapPlot, ProfilesNeedTheSwitchAndACell) {
  CBitmapPlot plot = PlotOf({{0, 1}, {2, 3}});
  plot.drawn = PlotRect{0, 0, 100, 100};
  RecordingCanvas canvas;
  // A row and column of -1 stand for the plot's own profile point, which is why the call fails
  // until one is set.
  EXPECT_FALSE(plot.DrawProfiles(canvas, 50, -1, -1));  // profiles off
  plot.profiles = true;
  EXPECT_FALSE(plot.DrawProfiles(canvas, 50, -1, -1));  // no profile point yet
  EXPECT_TRUE(canvas.lines.empty());
  plot.profilePoint = PlotCell{1, 1};
  ASSERT_TRUE(plot.DrawProfiles(canvas, 50, -1, -1));
  ASSERT_EQ(canvas.lines.size(), 2u);
  // The base line runs along the top edge of row 1: two rows in 100 pixels put it at y = 50.
  EXPECT_EQ(canvas.lines[0].points, (std::vector<ScreenPoint>{{0, 50}, {100, 50}}));
  EXPECT_EQ(canvas.lines[0].pen.colour, (Rgb{0, 0, 255}));
  // Row 1 holds 2 and 3: heights 33 and 50 above the line (50 − top ≥ amplitude).
  EXPECT_EQ(canvas.polylines[0].points, (std::vector<ScreenPoint>{{0, 17}, {50, 0}}));
  EXPECT_EQ(canvas.lines[1].pen.colour, (Rgb{255, 0, 0}));
  // Column 1 holds 1 and 3. 1 * 50 / 3 = 16.7 is cut to 16, so the first point lies at 50 - 16 =
  // 34 and the curve grows to the left, while y steps by a row's height of 50.
  EXPECT_EQ(canvas.polylines[1].points, (std::vector<ScreenPoint>{{34, 0}, {0, 50}}));
}

TEST(CBitmapPlot, ProfileFileHoldsTheRowThenTheColumn) {
  CBitmapPlot plot = PlotOf({{0, 1, 2}, {3, 4, 5}});
  plot.profilePoint = PlotCell{2, 1};
  TempDir dir;
  ASSERT_TRUE(plot.WriteProfile((dir / "p.txt").string(), -1, -1));
  // Each line is an index and a value. Row 1 gives 3, 4, 5; then the index starts again at 0 for
  // column 2 with 2 and 5.
  EXPECT_EQ(dir.Read("p.txt"), "0 3 \r\n1 4 \r\n2 5 \r\n0 2 \r\n1 5 \r\n");
  BoxCapture boxes;
  EXPECT_FALSE(plot.WriteProfile((dir / "no/p.txt").string(), -1, -1));
  EXPECT_EQ(boxes.texts,
            (std::vector<std::string>{"Can't create file " + (dir / "no/p.txt").string()}));
}

TEST(CBitmapPlotList, HoldsFourFilePlotsAndPlacesThemByIndex) {
  TempDir dir;
  for (const char* name : {"a", "b", "c", "d", "e"}) dir.Write(name, "1 2\n");
  CBitmapPlotList list;
  auto add = [&](const char* name, int index) {
    CBitmapPlot* plot = list.AddPlot((dir / name).string(), index);
    // The plot is null once the list refuses a file, as it does for "e" below.
    if (plot != nullptr) plot->name = name;
    return plot;
  };
  add("a", -1);
  add("b", 0);  // head
  add("c", 0);  // head
  add("d", 1);  // after the plot at 1
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->name);
  // The list grows as a, then b a, then c b a. Index 0 means the head, -1 the end, and any other
  // index used here the place behind that plot, so d at 1 lands behind b.
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "d", "a"}));
  BoxCapture boxes;
  EXPECT_EQ(add("e", -1), nullptr);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Maximum 4 plots supported !"}));
  EXPECT_NE(list.AppendPlot(), nullptr);  // the combination's destination has no limit
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.IndexOf(list.FindByName("d")), 2);
  // Names are those of files, found without regard to case.
  EXPECT_EQ(list.FindByName("D"), list.FindByName("d"));
  EXPECT_EQ(list.FindByName("f"), nullptr);
  // An index equal to the count is past the end and gives null.
  EXPECT_EQ(list.GetAt(5), nullptr);
}

TEST(CBitmapPlotList, FilesThatCannotBeReadAddNothingQuietly) {
  TempDir dir;
  dir.Write("empty", "");
  CBitmapPlotList list;
  BoxCapture boxes;
  EXPECT_EQ(list.AddPlot((dir / "none").string(), -1), nullptr);
  EXPECT_EQ(list.AddPlot((dir / "empty").string(), -1), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
  // Only the limit on plots raises a box; an unreadable or empty file is told to the caller by
  // null alone.
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
