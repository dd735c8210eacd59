// PLOT through the engine binary: a command file's plot block is read whole, its window clipped
// to the mesh and logged, and the menu goes on with the next key line; intensity files against
// the closed form of a Gaussian beam; identifiers the file names cannot hold; the screen dump of
// a Step run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/command_file_context.h"
#include "tests/support/engine_modules.h"
#include "tests/support/engine_run.h"
#include "tests/support/numpy_check.h"
#include "tests/support/picture_readers.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string PlotFile(const std::string& identifier) {
  return "! plot test\n!!!!!!!!!!\n" + KeyLine("Option", "PLOT") + KeyLine("Type", "PHASE") +
         KeyLine("Logarithmic SCALE", "4") + KeyLine("Xmin,Xmax", "-1e6 1e6") +
         KeyLine("Ymin,Ymax", "-1e6 1e6") + KeyLine("Color or Gray-scale", "G") +
         KeyLine("Z-component (Y/N)", "Y") + KeyLine("Save data files (Y/N)", "Y") +
         KeyLine("File identifier", identifier) + KeyLine("End of session", "QUIT");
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
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  ASSERT_NE(log.find("Phase distribution"), std::string::npos) << log;
  // The window block, after the note on the cut.
  const std::string window = log.substr(log.find("Phase distribution"));
  const double xmin = ValueAfter(window, "Xmin="), xmax = ValueAfter(window, "Xmax=");
  EXPECT_LT(xmax, 1e6);
  EXPECT_GT(xmax, 0);
  // Cut to the nodes of the run's 256-point mesh: 128 cells below the centre, 127 above.
  EXPECT_NEAR(xmax, -xmin * 127 / 128, 0.01);
  EXPECT_NE(log.find("Note: the plot window reaches beyond the mesh"), std::string::npos) << log;
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos);
}

// A simple Gaussian of 1/e amplitude radii `radii` (minor, major; the major axis at `theta`
// degrees from X) centred at `centre`, on a 128 x 128 mesh of 64 wavelengths in an environment
// of index `index`, polarized along x.
struct GaussianBeamCase {
  const char* name;
  const char* index;
  double bcx, bcy;
  double rmin, rmax;
  double theta;
};

std::string GaussianBeam(const GaussianBeamCase& c) {
  const auto pair = [](double a, double b) { return std::to_string(a) + " " + std::to_string(b); };
  return KeyLine("Option", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", c.index) + KeyLine("BCX,BCY", pair(c.bcx, c.bcy)) +
         KeyLine("1/e radii Rmin,Rmax", pair(c.rmin, c.rmax)) +
         KeyLine("RA,THETA", pair(30, c.theta)) + KeyLine("Aberrations", "N") +
         KeyLine("Polarization RHO,ETA", "0 0") + KeyLine("NMAX,NMAY", "128 128") +
         KeyLine("LMAX,LMAY", "64 64");
}

constexpr GaussianBeamCase kRoundBeam{"RoundInVacuum", "1.0", 0, 0, 8, 8, 0};

std::string IntensityPlot(const std::string& identifier = "1", const std::string& color = "C") {
  return KeyLine("Option", "PLOT") + KeyLine("Type", "Intensity") +
         KeyLine("Logarithmic SCALE", "4") + KeyLine("Xmin,Xmax", "-20 20") +
         KeyLine("Ymin,Ymax", "-20 20") + KeyLine("Color or Gray-scale", color) +
         KeyLine("Z-component (Y/N)", "N") + KeyLine("Save data files (Y/N)", "Y") +
         KeyLine("File identifier", identifier);
}

std::string CommandFile(const std::string& blocks) {
  return "! gaussian\n!!!!!!!!!!\n" + blocks + KeyLine("End of session", "QUIT");
}

// The plot data files of a working directory.
std::vector<std::string> PlotDataFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 8 && name.ends_with(".DAT") && name != "SIGNALS.DAT") names.push_back(name);
  }
  return names;
}

// --- The intensity file of a Gaussian beam against its closed form, sample by sample. Unit
// power: I = 2 / (pi Rmin Rmax) exp(-2 (u/Rmax)^2 - 2 (v/Rmin)^2), whatever the index, with u
// along the major axis. The lopsided beam, off centre and turned, tells rows from columns and
// up from down: a transposed or flipped file puts its maximum elsewhere. ---

class GaussianFileTest : public ::testing::TestWithParam<GaussianBeamCase> {};

TEST_P(GaussianFileTest, IntensityFileIsTheClosedFormRowByRowUpwards) {
  const GaussianBeamCase& c = GetParam();
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", CommandFile(GaussianBeam(c) + IntensityPlot()));
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "128", "81", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const auto m = ReadPlotMatrix(dir / "W1/IX01.DAT");
  ASSERT_EQ(m.size(), 81u);
  const double peak = 2 / (std::numbers::pi * c.rmin * c.rmax);
  const double ct = std::cos(c.theta * std::numbers::pi / 180);
  const double st = std::sin(c.theta * std::numbers::pi / 180);
  const auto closedForm = [&](double x, double y) {
    const double u = (x - c.bcx) * ct + (y - c.bcy) * st;
    const double v = (y - c.bcy) * ct - (x - c.bcx) * st;
    return peak * std::exp(-2 * (u * u / (c.rmax * c.rmax) + v * v / (c.rmin * c.rmin)));
  };
  // Samples 0.5 apart from -20 on both axes: line j is y = -20 + j/2, value i is x = -20 + i/2.
  for (std::size_t j = 0; j < m.size(); ++j) {
    ASSERT_EQ(m[j].size(), 81u) << j;
    for (std::size_t i = 0; i < m[j].size(); ++i) {
      ASSERT_NEAR(m[j][i], closedForm(-20 + 0.5 * i, -20 + 0.5 * j), 1e-3 * peak) << i << "," << j;
    }
  }
  const std::size_t row = std::lround((c.bcy + 20) / 0.5), column = std::lround((c.bcx + 20) / 0.5);
  EXPECT_NEAR(m[row][column], peak, 1e-3 * peak);
  EXPECT_FALSE(dir.Exists("W1/IY01.DAT"));  // nothing along y
  EXPECT_FALSE(dir.Exists("W1/IS01.BMP"));  // Zoom mode dumps no screen
  EXPECT_NE(ReadSessionLog(dir, "W1").find("Intensity pattern for X-polrz stored in IX01.DAT"),
            std::string::npos);
  // numpy reads it as an 81 x 81 matrix with its maximum on the same line and at the same place.
  ExpectNumpyAccepts(dir / "W1/IX01.DAT",
                     "a = np.loadtxt(sys.argv[1])\n"
                     "assert a.shape == (81, 81), a.shape\n"
                     "row, column = np.unravel_index(np.argmax(a), a.shape)\n"
                     "assert (row, column) == (" +
                         std::to_string(row) + ", " + std::to_string(column) +
                         "), (row, column)\n"
                         "assert abs(a[row, column] - " +
                         std::to_string(peak) + ") < 1e-3 * " + std::to_string(peak));
}

INSTANTIATE_TEST_SUITE_P(
    Beams, GaussianFileTest,
    ::testing::Values(kRoundBeam, GaussianBeamCase{"RoundInIndex1p5", "1.5", 0, 0, 8, 8, 0},
                      GaussianBeamCase{"LopsidedEllipse", "1.0", 6, -3, 4, 8, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A file identifier outside the two digits of the file names ends the run naming it,
// before any data file is written. ---

class IdentifierRefusalTest : public ::testing::TestWithParam<std::string> {};

TEST_P(IdentifierRefusalTest, EndsTheRunNamingItWithNoFileWritten) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", CommandFile(GaussianBeam(kRoundBeam) + IntensityPlot(GetParam())));
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "128", "81", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_NE(ReadSessionLog(dir, "W1").find(GetParam()), std::string::npos) << run.out;
  EXPECT_TRUE(PlotDataFiles(dir / "W1").empty());
}

INSTANTIATE_TEST_SUITE_P(Identifiers, IdentifierRefusalTest, ::testing::Values("-7", "100", "123"),
                         [](const auto& info) {
                           const std::string& id = info.param;
                           return id[0] == '-' ? "Minus" + id.substr(1) : "Plus" + id;
                         });

// --- A Step run dumps the screen: the rectangle of the three panel places with the chosen
// ramp, every pixel of the image a colour of the ramp. ---

struct DumpCase {
  const char* color;
  double (*blue)(double t), (*green)(double t), (*red)(double t);  // of t = entry / 235
};

double Level(double v) { return std::max(0.0, std::round(255 * v)); }

class StepDumpTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(StepDumpTest, DumpHoldsThePanelsWithTheRamp) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const DumpCase& c = GetParam();
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", CommandFile(GaussianBeam(kRoundBeam) + IntensityPlot("1", c.color)));
  // RETURN at every pause and dialog.
  const EngineRun run =
      RunEngineBinary(dir.path(), {"W1", "STEP", "128", "81", "NoRays"}, std::string(12, '\n'));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::optional<PalettePicture> image = PillowPalettePicture(dir / "W1/IS01.BMP");
  if (!image) return;
  // Frame 1024 x 768: panels of min(768 - 200, (1024 - 100) / 3) = 308 pixels, gaps of 25 and
  // a caption band of 150; the dump runs from (2, 2) to (min(1022, 3*308 + 4*25), 308 + 50 +
  // 150), both corners included.
  EXPECT_EQ(image->width, 1022 - 2 + 1);
  EXPECT_EQ(image->height, 508 - 2 + 1);
  ASSERT_EQ(image->Entries(), 256);
  EXPECT_EQ(image->Red(0) + image->Green(0) + image->Blue(0), 0);
  EXPECT_EQ(image->Red(255) + image->Green(255) + image->Blue(255), 3 * 255);
  for (int e = 1; e <= 235; ++e) {
    const double t = e / 235.0;
    EXPECT_NEAR(image->Blue(e), Level(c.blue(t)), 1) << e;
    EXPECT_NEAR(image->Green(e), Level(c.green(t)), 1) << e;
    EXPECT_NEAR(image->Red(e), Level(c.red(t)), 1) << e;
  }
  // Panel 1's image, inside its border from (25, 21) to (334, 330): no black, the peak in the
  // top entry.
  int top = 0;
  for (int y = 22; y < 330; ++y) {
    for (int x = 26; x < 334; ++x) {
      const int entry = image->Index(x - 2, y - 2);
      ASSERT_TRUE(entry >= 1 && entry <= 235) << x << "," << y << ": " << entry;
      top = std::max(top, entry);
    }
  }
  EXPECT_EQ(top, 235);
  EXPECT_TRUE(dir.Exists("W1/IX01.DAT"));
  EXPECT_NE(ReadSessionLog(dir, "W1").find("Latest screen (intensity pattern) dumped in IS01.BMP"),
            std::string::npos);
}

double Gray(double t) { return t; }

INSTANTIATE_TEST_SUITE_P(
    Ramps, StepDumpTest,
    ::testing::Values(DumpCase{"C", [](double t) { return 1 - 3 * t * t; },
                               [](double t) { return 1 - 4 * (t - 0.5) * (t - 0.5); },
                               [](double t) { return 1 - 3 * (t - 1) * (t - 1); }},
                      DumpCase{"G", Gray, Gray, Gray}),
    [](const auto& info) {
      return std::string(info.param.color) == "C" ? "Rainbow" : "GrayScale";
    });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
