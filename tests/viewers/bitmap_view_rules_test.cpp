/*
 * Checks the rules of the bitmap view that need no widget: the grid of plots, image fitting,
 * colour bar marks, status texts, the order in which opened files enter the list, formulas over
 * plots, data files and file lookup. The functions are called directly with small values whose
 * results can be worked out by hand. The formula tests share a list of two plots that is built
 * anew for each test. The last group goes from a scene object's parameters to the result files and
 * the axis window that belong to it.
 */
#include "frontend/viewers/core/bitmap_view_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_parser.h"
#include "tests/support/box_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/plot_object.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::LogCapture;
using testing::ParseModelText;
using testing::TempDir;

struct GridCase {
  int plots;
  PlotGrid grid;
};

class PlotGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(PlotGridTest, ColumnsAndRows) {
  EXPECT_EQ(PlotGridShape(GetParam().plots), GetParam().grid);
}

// The shape is columns, then rows. Three plots still share one row and four open a second one
// under three columns. Nine fill 3 x 3, so ten take a fourth column, and 4 x 3 leaves two places
// empty.
INSTANTIATE_TEST_SUITE_P(Counts, PlotGridTest,
                         ::testing::Values(GridCase{1, {1, 1}}, GridCase{2, {2, 1}},
                                           GridCase{3, {3, 1}}, GridCase{4, {3, 2}},
                                           GridCase{9, {3, 3}}, GridCase{10, {4, 3}}),
                         [](const auto& info) {
                           // Names of generated tests must be unique and made of letters, digits
                           // or underscores, so the count is spelled into a word.
                           return "Plots" + std::to_string(info.param.plots);
                         });

TEST(FitImage, KeepsTheAspectAndCentres) {
  // The scale is the smaller of 300 / 4 = 75 and 100 / 2 = 50, so the image is 200 x 100, and the
  // 100 pixels left over are split into 50 on each side.
  EXPECT_EQ(FitImage({0, 0, 300, 100}, 4, 2), (PlotRect{50, 0, 250, 100}));
  // Here the width limits: 100 x 100 in a height of 300 leaves 200, so the top is 10 + 100 = 110.
  EXPECT_EQ(FitImage({10, 10, 110, 310}, 2, 2), (PlotRect{10, 110, 110, 210}));
}

TEST(ColourBarMarks, RunFromTheMaximumDownToTheMinimum) {
  const std::vector<ColourBarMark> marks = ColourBarMarks(10, 310, 14, 8.0, -1.0);
  ASSERT_EQ(marks.size(), 10u);  // 300 / 16 = 18, at most 10
  EXPECT_EQ(marks.front().y, 10);
  EXPECT_EQ(marks.front().value, 8.0);
  EXPECT_EQ(marks.back().y, 310);
  // The lowest value is reached by arithmetic over nine steps, so it is compared with a tolerance;
  // the first one is the maximum itself.
  EXPECT_DOUBLE_EQ(marks.back().value, -1.0);
  // 20 / 16 leaves room for one mark only, yet both ends of the scale keep theirs.
  EXPECT_EQ(ColourBarMarks(0, 20, 14, 1, 0).size(), 2u);
}

TEST(PlotStatusText, RowBeforeColumnWithoutAWindow) {
  CBitmapPlot plot;
  plot.name = "IX01.dat";
  plot.table.SetSize(8, 8);
  plot.table.SetAt(3, 7, 0.5);
  // The cell is given as column 7, row 3, but the text puts the row first.
  EXPECT_EQ(PlotStatusText(plot, {7, 3}), "IX01.dat 0.5 at (#3,#7)");
  plot.SetAxisRanges(-7.0, 7.0, -14.0, 14.0);
  // With a window the text turns to x before y: x = -7 + 7 * 14 / 7 = 7 and y = 14 - 3 * 28 / 7 =
  // 2.
  EXPECT_EQ(PlotStatusText(plot, {7, 3}), "IX01.dat 0.5 at (x:7,y:2)");
  // The length comes in millimetres and is shown in micrometres: 0.0125 * 1000 = 12.5.
  EXPECT_EQ(MeasureText(0.0125), "12.5 [um]");
}

TEST(OpenedFileOrder, TheFirstFileGoesLastAndTheLastToTheLastPlot) {
  using Calls = std::vector<std::pair<std::string, int>>;
  // Each pair is a file and the index for AddPlot. On an empty list F2 is appended, F3 goes to the
  // head and F1 to the end, which gives F3, F2, F1.
  EXPECT_EQ(OpenedFileOrder({"F1", "F2", "F3"}, 0), (Calls{{"F2", -1}, {"F3", 0}, {"F1", -1}}));
  // With three plots shown, index 2 puts F2 behind the last of them, and F1 is appended after it.
  EXPECT_EQ(OpenedFileOrder({"F1", "F2"}, 3), (Calls{{"F2", 2}, {"F1", -1}}));
  EXPECT_EQ(OpenedFileOrder({"F1"}, 2), (Calls{{"F1", -1}}));
  // Through the list: F3, F2, F1.
  TempDir dir;
  CBitmapPlotList list;
  for (const char* name : {"F1", "F2", "F3"}) dir.Write(name, "1 2\n");
  // The count is read once, before the first file is added; the indices are worked out for the
  // list as it was then.
  for (const auto& [path, index] : OpenedFileOrder({"F1", "F2", "F3"}, list.GetCount())) {
    list.AddPlot((dir / path).string(), index)->name = path;
  }
  EXPECT_EQ(list.GetAt(0)->name, "F3");
  EXPECT_EQ(list.GetAt(1)->name, "F2");
  EXPECT_EQ(list.GetAt(2)->name, "F1");
}

// Two plots "IX07.dat" (values r + c) and "IY07.dat" (values 10 r), 3 x 2 and 2 x 3.
class CombineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two sizes differ in both directions, so a result on the common size can be told from
    // either source.
    Add("IX07.dat", 3, 2, [](int r, int c) { return r + c; });
    Add("IY07.dat", 2, 3, [](int r, int) { return 10.0 * r; });
  }
  template <typename Value>
  void Add(const std::string& name, int rows, int cols, Value value) {
    // AppendPlot has no limit and reads no file, so the tests can add tables freely.
    CBitmapPlot* plot = plots.AppendPlot();
    plot->name = name;
    plot->table.SetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) plot->table.SetAt(r, c, value(r, c));
    plot->BuildBitmap();
  }
  CBitmapPlotList plots;
};

TEST_F(CombineTest, SumsCellByCellOnTheCommonSize) {
  const CombineOutcome outcome = CombinePlots(plots, "IX07.dat + IY07.dat", "NewMap");
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.message, "");
  const CBitmapPlot* sum = plots.FindByName("NewMap");
  ASSERT_NE(sum, nullptr);
  // The smaller count is taken on each axis: 2 of 3 and 2 rows, 2 of 2 and 3 columns.
  EXPECT_EQ(sum->table.GetRows(), 2);
  EXPECT_EQ(sum->table.GetCols(), 2);
  // 1 + 1 from the first plot and 10 * 1 from the second.
  EXPECT_EQ(sum->table.GetAt(1, 1), 12.0);
  EXPECT_EQ(sum->table.GetAt(0, 1), 1.0);
  EXPECT_TRUE(sum->HasBitmap());
  // A computed plot has no file behind it, and the empty path tells it from a loaded one.
  EXPECT_TRUE(sum->path.empty());
}

TEST_F(CombineTest, NamesMatchThePlotsWithoutRegardToCase) {
  // The engine writes IX09.DAT; the dialog's default formula spells its names in lower case.
  Add("IX09.DAT", 2, 2, [](int, int) { return 3.0; });
  const CombineOutcome outcome = CombinePlots(plots, "ix09.dat + 1", "NewMap");
  EXPECT_TRUE(outcome.written) << outcome.message;
  ASSERT_NE(plots.FindByName("NewMap"), nullptr);
  EXPECT_EQ(plots.FindByName("NewMap")->table.GetAt(1, 1), 4.0);
}

TEST_F(CombineTest, AnUnknownNameLeavesTheDestination) {
  // Makes the destination first, so that there is something the failing formula could spoil.
  CombinePlots(plots, "IX07.dat * 2", "NewMap");
  // A copy, not a reference: otherwise the table would be compared with itself.
  const CDoubleTable before = plots.FindByName("NewMap")->table;
  const CombineOutcome outcome = CombinePlots(plots, "IX07.dat + IZ07.dat", "NewMap");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.message, "Unknown bitmap: IZ07.dat");
  EXPECT_EQ(plots.FindByName("NewMap")->table, before);
}

TEST_F(CombineTest, AnEvaluationErrorLeavesAnExistingDestinationWhole) {
  const CDoubleTable before = plots.FindByName("IY07.dat")->table;
  // The plot's name is known, so it is the broken expression that fails, and the destination is an
  // existing plot that must keep its cells.
  const CombineOutcome outcome = CombinePlots(plots, "IX07.dat + (", "IY07.dat");
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.message.empty());
  EXPECT_EQ(plots.FindByName("IY07.dat")->table, before);
  EXPECT_EQ(plots.GetCount(), 2);
}

TEST_F(CombineTest, ADestinationMayBeOneOfItsSources) {
  ASSERT_TRUE(CombinePlots(plots, "IX07.dat * 2", "IX07.dat").written);
  EXPECT_EQ(plots.GetCount(), 2);
  // Cell (2, 1) held 2 + 1 = 3. Row 2 shows as well that the result kept all three rows of its
  // source.
  EXPECT_EQ(plots.FindByName("IX07.dat")->table.GetAt(2, 1), 6.0);
}

TEST_F(CombineTest, NothingHappensWithoutADestinationOrAFormula) {
  EXPECT_FALSE(CombinePlots(plots, "IX07.dat", "").written);
  EXPECT_FALSE(CombinePlots(plots, "I", "NewMap").written);
  // A formula of plain numbers names no plot whose size the result could take.
  EXPECT_FALSE(CombinePlots(plots, "2 * 3", "NewMap").written);
  EXPECT_EQ(plots.GetCount(), 2);
}

TEST(WritePlotData, KeepsTheFilesRowOrder) {
  TempDir dir;
  dir.Write("in.dat", "1 2\n3 4.5\n");
  CBitmapPlot plot;
  ASSERT_EQ(plot.LoadAsciiMatrix((dir / "in.dat").string(), true), 0);
  ASSERT_TRUE(WritePlotData(plot.table, (dir / "out.dat").string()));
  // Loading puts the file's last line into table row 0, so the writer must go through the rows
  // from the last to the first to give the lines back in order.
  EXPECT_EQ(dir.Read("out.dat"), "1 2 \r\n3 4.5 \r\n");
  BoxCapture boxes;
  EXPECT_FALSE(WritePlotData(plot.table, (dir / "no/out.dat").string()));
  EXPECT_EQ(boxes.texts,
            (std::vector<std::string>{"Can't open file " + (dir / "no/out.dat").string()}));
}

// Needs a file system that tells case apart, because both spellings must exist side by side for
// the exact one to win.
TEST(FindFileIgnoringCase, ExactNameFirstThenAnyCase) {
  TempDir dir;
  dir.Write("IX07.DAT", "1\n");
  EXPECT_EQ(FindFileIgnoringCase(dir.path().string(), "IX07.dat"), (dir / "IX07.DAT").string());
  dir.Write("IX07.dat", "2\n");
  EXPECT_EQ(FindFileIgnoringCase(dir.path().string(), "IX07.dat"), (dir / "IX07.dat").string());
  // Without a match the name asked for comes back joined to the folder, so the caller still has a
  // path to try or to name.
  EXPECT_EQ(FindFileIgnoringCase(dir.path().string(), "ix08.dat"), (dir / "ix08.dat").string());
  // A folder that does not exist is treated like one without a match and does not throw.
  EXPECT_EQ(FindFileIgnoringCase((dir / "none").string(), "a"), (dir / "none/a").string());
}

struct PlotKindCase {
  const char* name;
  const char* plot;
  std::vector<std::string> files;
};

class PlotFilesTest : public ::testing::TestWithParam<PlotKindCase> {};

TEST_P(PlotFilesTest, NamesFollowThePlotKind) {
  PlotObject object;
  object.Set("Plot", GetParam().plot);
  // A single digit is filled up to two in the file names: 7 becomes 07.
  object.Set("FileID", "7");
  const auto files = PlotFilesOfObject(object.mesh);
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->names, GetParam().files);
}

// The first letters follow the kind and the second names the axis. The logarithmic plot reads the
// same files as the plain intensity, and polarization has two files instead of three.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlotFilesTest,
    ::testing::Values(PlotKindCase{"Intensity", "Intensity", {"IX07.dat", "IY07.dat", "IZ07.dat"}},
                      PlotKindCase{"Log", "Log(Intensity)", {"IX07.dat", "IY07.dat", "IZ07.dat"}},
                      PlotKindCase{"Phase", "Phase", {"PX07.dat", "PY07.dat", "PZ07.dat"}},
                      PlotKindCase{"Polarization", "Polarization", {"RT07.dat", "EL07.dat"}},
                      PlotKindCase{"Rays", "Rays", {"RX07.dat", "RY07.dat", "RZ07.dat"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotFilesOfObject, WindowFromTheCheckedValues) {
  PlotObject object;
  // The limits are expressions, not plain numbers: -2*10 gives -20, and Ymax takes its value from
  // Xmax.
  object.Set("Xmin", "-2*10");
  object.Set("Xmax", "20");
  object.Set("Ymin", "-1.5e1");
  object.Set("Ymax", "Xmax");
  const auto files = PlotFilesOfObject(object.mesh);
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->xmin, -20.0);
  EXPECT_EQ(files->xmax, 20.0);
  EXPECT_EQ(files->ymin, -15.0);
  EXPECT_EQ(files->ymax, 20.0);
}

TEST(PlotFilesOfObject, AFileIdOutsideTheTwoDigitsNamesNoFileAndSaysWhy) {
  PlotObject object;
  object.Set("FileID", "120");
  LogCapture log;
  const auto files = PlotFilesOfObject(object.mesh);
  // A value without names means a plot object that has no file to show; no value at all means that
  // the object is no plot.
  ASSERT_TRUE(files.has_value());
  EXPECT_TRUE(files->names.empty());
  const std::vector<std::string> messages = log.Messages();
  // One message for the object, not one for each of its three files.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("FileID 120 is outside 0 to 99"), std::string::npos) << messages[0];
}

TEST(PlotFilesOfObject, DiskObjectsHaveTheirSurfaceFileOtherObjectsNone) {
  CMesh disk;
  disk.model = std::make_unique<CModel3D>(ParseModelText("mm Disk\nlk DISK\nint FileID 7\n"));
  const auto files = PlotFilesOfObject(disk);
  ASSERT_TRUE(files.has_value());
  // A disk needs no Plot parameter: its kind alone leads to the one surface file.
  EXPECT_EQ(files->names, (std::vector<std::string>{"SP07.dat"}));
  CMesh lens;
  lens.model = std::make_unique<CModel3D>(ParseModelText("mm Lens\nlk LENS,PFOC\n"));
  EXPECT_FALSE(PlotFilesOfObject(lens).has_value());
  PlotObject other;
  other.Set("Plot", "Rays");
  // Overwrites the kind on the model itself, after a known one was set; an unknown kind keeps the
  // object a plot but leaves it without files.
  other.mesh.model->SetParameter("Plot", "Unknown");
  EXPECT_TRUE(PlotFilesOfObject(other.mesh)->names.empty());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
