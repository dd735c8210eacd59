// PLOT through the engine binary: a command file's plot block is read whole, its window clipped
// to the mesh and logged, and the menu goes on with the next key line.
// Qt's "signals" keyword would clash with the session's SIGNALS.DAT member.
#define QT_NO_KEYWORDS

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/command_file_context.h"
#include "tests/support/engine_run.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

std::string PlotFile(const std::string& identifier) {
  return "! plot test\n!!!!!!!!!!\n" + ValueLine("Option", "PLOT") + ValueLine("Type", "PHASE") +
         ValueLine("Logarithmic SCALE", "4") + ValueLine("Xmin,Xmax", "-1e6 1e6") +
         ValueLine("Ymin,Ymax", "-1e6 1e6") + ValueLine("Color or Gray-scale", "G") +
         ValueLine("Z-component (Y/N)", "Y") + ValueLine("Save data files (Y/N)", "Y") +
         ValueLine("File identifier", identifier) + ValueLine("End of session", "QUIT");
}

// The value after `label` on the first line that holds it.
double ValueAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(PlotSessions, ZoomPlotClipsItsWindowAndLeavesTheNextKeyLineToTheMenu) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", PlotFile("12.9"));
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = dir.Read("W1/SESSION.DAT");
  EXPECT_NE(log.find("Phase distribution"), std::string::npos) << log;
  const double xmin = ValueAfter(log, "Xmin="), xmax = ValueAfter(log, "Xmax=");
  EXPECT_LT(xmax, 1e6);
  EXPECT_GT(xmax, 0);
  EXPECT_EQ(xmin, -xmax);
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos);
}

TEST(PlotSessions, IdentifierOutsideTheTwoDigitsEndsTheRunNamingIt) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", PlotFile("-7"));
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find("-7"), std::string::npos) << run.out;
}

// A simple Gaussian of 1/e amplitude radius 8 on a 128 x 128 mesh of 64 wavelengths, in an
// environment of index 1.5, polarized along x.
std::string GaussianBeam() {
  return ValueLine("Option", "BEAM") + ValueLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         ValueLine("Index of environment", "1.5") + ValueLine("BCX,BCY", "0 0") +
         ValueLine("1/e radii Rmin,Rmax", "8 8") + ValueLine("RA,THETA", "30 0") +
         ValueLine("Aberrations", "N") + ValueLine("Polarization RHO,ETA", "0 0") +
         ValueLine("NMAX,NMAY", "128 128") + ValueLine("LMAX,LMAY", "64 64");
}

std::string IntensityPlot() {
  return ValueLine("Option", "PLOT") + ValueLine("Type", "Intensity") +
         ValueLine("Logarithmic SCALE", "4") + ValueLine("Xmin,Xmax", "-20 20") +
         ValueLine("Ymin,Ymax", "-20 20") + ValueLine("Color or Gray-scale", "C") +
         ValueLine("Z-component (Y/N)", "N") + ValueLine("Save data files (Y/N)", "Y") +
         ValueLine("File identifier", "1");
}

TEST(PlotSessions, GaussianBeamIntensityFileMatchesTheClosedForm) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! gaussian\n!!!!!!!!!!\n" + GaussianBeam() + IntensityPlot() +
                                  ValueLine("End of session", "QUIT"));
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "128", "81", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const auto m = ReadPlotMatrix(dir / "W1/IX01.DAT");
  ASSERT_EQ(m.size(), 81u);
  ASSERT_EQ(m[0].size(), 81u);
  // Unit power: the peak intensity of exp(-2 r^2 / w^2) is 2 / (pi w^2), whatever NVIRON.
  const double w = 8.0;
  const double peak = 2.0 / (std::numbers::pi * w * w);
  EXPECT_NEAR(m[40][40], peak, 1e-3 * peak);
  const double half = 0.5 * DropBelow(m[40], 40, peak / 2);  // samples 0.5 apart
  EXPECT_NEAR(2 * half, w * std::sqrt(2 * std::log(2.0)), 0.02 * w);
  if (std::system("python3 -c 'import numpy' >/dev/null 2>&1") == 0) {
    const std::string check =
        "python3 -c \"import numpy,sys; a=numpy.loadtxt(sys.argv[1]); "
        "sys.exit(0 if a.shape==(81,81) and abs(a[40,40]-" +
        std::to_string(peak) + ")<1e-5 else 1)\" " + (dir / "W1/IX01.DAT").string();
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
  EXPECT_FALSE(dir.Exists("W1/IS01.BMP"));  // Zoom mode dumps no screen
}

TEST(PlotSessions, StepRunThroughStdinDumpsTheScreenWithTheRainbowRamp) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! gaussian\n!!!!!!!!!!\n" + GaussianBeam() + IntensityPlot() +
                                  ValueLine("End of session", "QUIT"));
  // RETURN at every pause and dialog.
  const EngineRun run =
      RunEngine(dir.path(), {"W1", "STEP", "128", "81", "NoRays"}, std::string(12, '\n'));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const QImage image(QString::fromStdString((dir / "W1/IS01.BMP").string()));
  ASSERT_FALSE(image.isNull());
  // Frame 1024 x 768: panels of min(768 - 200, (1024 - 100) / 3) = 308 pixels, gaps of 25 and
  // a caption band of 150; the dump runs from (2, 2) to (min(1022, 3*308 + 4*25), 308 + 50 +
  // 150), both corners included.
  EXPECT_EQ(image.width(), 1022 - 2 + 1);
  EXPECT_EQ(image.height(), 508 - 2 + 1);
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  const QList<QRgb> table = image.colorTable();
  ASSERT_GE(table.size(), 236);
  // The rainbow ramp: blue falls, green peaks in the middle and red rises along t = i/235.
  const auto level = [](double v) { return std::max(0, static_cast<int>(std::lround(255 * v))); };
  for (int e = 1; e <= 235; ++e) {
    const double t = e / 235.0;
    EXPECT_NEAR(qBlue(table[e]), level(1 - 3 * t * t), 1) << e;
    EXPECT_NEAR(qGreen(table[e]), level(1 - 4 * (t - 0.5) * (t - 0.5)), 1) << e;
    EXPECT_NEAR(qRed(table[e]), level(1 - 3 * (t - 1) * (t - 1)), 1) << e;
  }
  EXPECT_TRUE(dir.Exists("W1/IX01.DAT"));
}

}  // namespace
}  // namespace lumavert::testing
