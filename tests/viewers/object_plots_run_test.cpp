// The bitmap view's plots of a PLOT object, read from the files a real engine run wrote: a round
// Gaussian beam of 1/e amplitude radius R = 8 wavelengths on a window of ±20, so that intensity
// exp(−2 r²/R²) peaks at the centre and has the full width at half maximum R·√(2 ln 2).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frontend/viewers/core/bitmap_view_rules.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/gaussian_plot_run.h"
#include "tests/viewers/plot_object.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::RunEngineBinary;
using testing::TempDir;

// Where a profile falls through half its peak, interpolated between the samples on either side.
double HalfMaximumCrossing(const CBitmapPlot& plot, int row, int from, int step, double half) {
  for (int j = from; j + step >= 0 && j + step < plot.table.GetCols(); j += step) {
    const double a = plot.table.GetAt(row, j);
    const double b = plot.table.GetAt(row, j + step);
    if (a >= half && b < half) {
      double x0 = 0, x1 = 0, y = 0;
      plot.PixelToWorld(row, j, x0, y);
      plot.PixelToWorld(row, j + step, x1, y);
      return x0 + (x1 - x0) * (a - half) / (a - b);
    }
  }
  return NAN;
}

TEST(ObjectPlotsOfARun, TheGaussianPeaksAtTheCentreWithItsClosedFormWidth) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", GaussianPlotCommands());
  const auto run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "128", "81", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  ASSERT_TRUE(dir.Exists("W1/IX07.DAT"));

  PlotObject object;
  MatchObject(object);
  CBitmapPlotList plots;
  ASSERT_EQ(LoadObjectPlotFiles(plots, object.mesh, (dir / "W1").string()), 1);
  const CBitmapPlot& plot = *plots.GetAt(0);
  EXPECT_EQ(plot.name, "IX07.dat");  // the name formulas use, whatever the case on disk
  EXPECT_EQ(plot.table.GetRows(), 81);
  EXPECT_EQ(plot.table.GetCols(), 81);

  int peakRow = 0, peakColumn = 0;
  for (int i = 0; i < 81; ++i)
    for (int j = 0; j < 81; ++j)
      if (plot.table.GetAt(i, j) > plot.table.GetAt(peakRow, peakColumn)) {
        peakRow = i;
        peakColumn = j;
      }
  double x = 1, y = 1;
  ASSERT_TRUE(plot.PixelToWorld(peakRow, peakColumn, x, y));
  EXPECT_NEAR(x, 0.0, 1e-12);
  EXPECT_NEAR(y, 0.0, 1e-12);
  EXPECT_EQ(plot.Maximum(), plot.table.GetAt(peakRow, peakColumn));

  const double half = plot.Maximum() / 2;
  const double right = HalfMaximumCrossing(plot, peakRow, peakColumn, 1, half);
  const double left = HalfMaximumCrossing(plot, peakRow, peakColumn, -1, half);
  EXPECT_NEAR(right - left, kRadius * std::sqrt(2 * std::log(2.0)), 0.05);

  // The same object again adds nothing: its file is shown already.
  EXPECT_EQ(LoadObjectPlotFiles(plots, object.mesh, (dir / "W1").string()), 0);
  // An untitled document has no folder to look in.
  CBitmapPlotList untitled;
  EXPECT_EQ(LoadObjectPlotFiles(untitled, object.mesh, ""), 0);
}

// NDSP 300 (allowed by NDSP0 in SETTINGS.LOG) writes lines of 4200 characters.
TEST(ObjectPlotsOfARun, ThreeHundredPointPlotsReadWhole) {
  TempDir dir;
  dir.Write("SETTINGS.LOG", std::string(59, ' ') + "NDSP0  300\n");
  dir.Write("W1/COMMAND.DAT", GaussianPlotCommands());
  const auto run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "128", "300", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string text = dir.Read("W1/IX07.DAT");
  ASSERT_EQ(text.find("\r\n"), 4200u);

  PlotObject object;
  MatchObject(object);
  CBitmapPlotList plots;
  ASSERT_EQ(LoadObjectPlotFiles(plots, object.mesh, (dir / "W1").string()), 1);
  EXPECT_EQ(plots.GetAt(0)->table.GetRows(), 300);
  EXPECT_EQ(plots.GetAt(0)->table.GetCols(), 300);
  EXPECT_EQ(plots.GetAt(0)->ImageWidth(), 300);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
