// DISK through the engine binary: the power a read-only surface reflects, the surface pattern
// file of a round bump and a flat pit against their profiles, the Step run's screen dump, and
// the ends of a run over a medium not built yet, a pattern file that cannot be written and an
// inspection range that misses the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_modules.h"
#include "tests/support/engine_run.h"
#include "tests/support/picture_readers.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e radius 4 on 256 x 256 points over 32 wavelengths (DX = 0.125).
std::string Beam() {
  return SimpleGaussianBlock(
      {.radii = "4 4", .aperture = "15 0", .points = "256 256", .lengths = "32 32"});
}

// A read-only disk of reflectivity R with the given mark lines.
std::string ReadOnlyDisk(const std::string& r, const std::string& marks) {
  return Block("Optical disk surface", "DISK") + KeyLine("Type of medium", "RO") +
         KeyLine("SCX,SCY,RA", "0 0 12") + KeyLine("(Incidence medium) Ninc", "1") +
         KeyLine("Reflection coefficient", r) + marks;
}

std::string Inspection(const std::string& x, const std::string& y, const std::string& save,
                       const std::string& id) {
  return KeyLine("Inspect surface pattern", "Y") + KeyLine("Xmin,Xmax", x) +
         KeyLine("Ymin,Ymax", y) + KeyLine("Color or Gray-scale", "C") +
         KeyLine("Save data file (Y/N)", save) + KeyLine("File identifier", id) +
         KeyLine("Propagation distance", "0");
}

// A round bump (L 4, W 2, H 0.5 along X at (-1, 0)) and a flat pit (L 3, W 1, H -0.1, floor
// ratio 0.5 along Y at (2, 1)).
std::string TwoMarks() {
  return KeyLine("Number of marks", "2") + KeyLine("Mark # 1:        MCX,MCY", "-1 0") +
         KeyLine("THETA", "0") + KeyLine("Round or Flat", "R") +
         KeyLine("Length, Width, Height", "4 2 0.5") + KeyLine("Mark # 2:        MCX,MCY", "2 1") +
         KeyLine("THETA", "90") + KeyLine("Round or Flat", "F") +
         KeyLine("Length, Width, Height", "3 1 -0.1") + KeyLine("Ratio", "0.5");
}

// A round mark's height at (u, v) from its centre along and across its axis, for length l, width
// w and height h > 0: the cap above the plane of a cylinder of radius Rc with hemispherical ends,
// its axis Dc below the plane.
double RoundMarkHeight(double u, double v, double l, double w, double h) {
  const double hl = l / 2, hw = w / 2;
  const double rc = (hw * hw / h + h) / 2, dc = rc - h;
  const double along = std::max(std::fabs(u) - (hl - hw), 0.0);
  const double r2 = along * along + v * v;
  if (v >= hw || std::fabs(u) >= hl || rc * rc - r2 <= dc * dc) return 0;
  return std::sqrt(rc * rc - r2) - dc;
}

// The round bump of TwoMarks.
double RoundBumpHeight(double u, double v) { return RoundMarkHeight(u, v, 4, 2, 0.5); }

// The flat pit's depth: -0.1 on its floor (a stadium of half the width), rising linearly to the
// rim.
double FlatPitHeight(double u, double v) {
  const double hl = 1.5, hw = 0.5;
  const double along = std::max(std::fabs(u) - (hl - hw), 0.0);
  const double rho = std::hypot(along, v) / hw;
  if (v >= hw || std::fabs(u) >= hl || rho >= 1) return 0;
  return -0.1 * (rho <= 0.5 ? 1.0 : (1 - rho) / 0.5);
}

// A dye-polymer disk over the beam, its spot aperture 12 about the centre, entered from air.
std::string DyePolymerDisk(const std::string& layers, const std::string& grooves,
                           const std::string& marks) {
  return Block("Optical disk surface", "DISK") + KeyLine("Type of medium", "DP") +
         KeyLine("SCX,SCY,RA", "0 0 12") + KeyLine("(Incidence medium) Ninc", "1") + layers +
         grooves + marks;
}

const std::string kNoGrooves = KeyLine("Pregrooved media (Y/N)", "N");
const std::string kNoMarks = KeyLine("Number of marks", " 0");

// A 0.1 film of index 1.6 on an absorbing bottom layer 2 + 0.5i, below a depth of focus of 0.3.
const std::string kFilmOnAbsorber = KeyLine("Depth of focus", "0.3") +
                                    KeyLine("Layer #01: n,k,Thickness", "1.6 0 0.1") +
                                    KeyLine("Layer #02: n,k,Thickness", "2 0.5 1");

// Grooves of period 1 along X changing layers 1 and 2: floor from 0.2 to 0.4, land from 0.6, depth
// 0.05.
const std::string kGrooves = KeyLine("Pregrooved media (Y/N)", "Y") +
                             KeyLine("Modified layers L1,L2", " 1      2") +
                             KeyLine("A,B,C,D,ZETA", "0.2 0.4 0.6") + KeyLine("", "1 0.05") +
                             KeyLine("THETA,GCX,GCY", "0 0 0");

// The groove relief of kGrooves at y: ZETA less the profile's height above the floor.
double GrooveChange(double y) {
  const double a = 0.2, b = 0.4, c = 0.6, d = 1, zeta = 0.05;
  double w = y - d * std::trunc(y / d);
  if (w < 0) w += d;
  if (w < a) return (a - w) * zeta / a;
  if (w <= b) return 0;
  if (w < c) return (w - b) * zeta / (c - b);
  return zeta;
}

// One round bump on layers 1 and 2: length 3, width 1.2, height 0.1 along X at (1, -1).
const std::string kOneBump =
    KeyLine("Number of marks", " 1") + KeyLine("Modified layers L1,L2", " 1   2") +
    KeyLine("Mark #01:        MCX,MCY", "1 -1") + KeyLine("Orientation angle THETA", "0") +
    KeyLine("Length,Width,Height", "3 1.2 0.1");

// The saved pattern of an inspection from -4 to 4 both ways on the 0.125 mesh: 65 x 65 values,
// the first row at Ymin, each the height `expected` gives at (x, y).
void ExpectPatternOnTheInspectionGrid(const std::filesystem::path& file,
                                      const std::function<double(double, double)>& expected) {
  const std::vector<std::vector<double>> rows = ReadPlotMatrix(file);
  ASSERT_EQ(rows.size(), 65u);
  for (std::size_t j = 0; j < rows.size(); ++j) {
    ASSERT_EQ(rows[j].size(), 65u);
    const double y = -4 + 0.125 * static_cast<double>(j);
    for (std::size_t i = 0; i < rows[j].size(); ++i) {
      const double x = -4 + 0.125 * static_cast<double>(i);
      EXPECT_NEAR(rows[j][i], expected(x, y), 2e-6) << "x " << x << " y " << y;
    }
  }
}

TEST(DiskRuns, ReadOnlySurfaceReflectsAQuarterOfThePower) {
  const ZoomRun run = RunZoomSession("! disk\n!!!!!\n" + Beam() +
                                     ReadOnlyDisk("0.5", KeyLine("Number of marks", "0")) +
                                     Inspection("-4 4", "-4 4", "N", "0") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[1].xpower / run.blocks[0].xpower, 0.25, 1e-3) << run.log;
  EXPECT_NE(run.log.find("     Amplitude reflection coefficient of the disk surface = 0.5000"),
            std::string::npos);
}

TEST(DiskRuns, SurfacePatternFileHoldsTheMarkProfiles) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! marks\n!!!!!\n" + Beam() + ReadOnlyDisk("1", TwoMarks()) +
                                   Inspection("-4 4", "-4 4", "Y", "7") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "65", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_NE(log.find("     Surface pattern saved in SP07.DAT\n     Xmin=     -4.00   Xmax=      "
                     "4.00\n     Ymin=     -4.00   Ymax=      4.00"),
            std::string::npos)
      << log;
  EXPECT_FALSE(dir.Exists("RUN/DS07.BMP"));  // Zoom mode dumps no screen
  ExpectPatternOnTheInspectionGrid(dir / "RUN/SP07.DAT", [](double x, double y) {
    return RoundBumpHeight(x + 1, y) + FlatPitHeight(y - 1, std::fabs(x - 2));
  });
}

TEST(DiskRuns, StepRunDumpsTheScreenOverAnOlderDump) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! step\n!!!!!\n" + Beam() + ReadOnlyDisk("1", TwoMarks()) +
                                  Inspection("-4 4", "-4 4", "Y", "7") + Quit());
  dir.Write("W1/DS07.BMP", "not a picture");
  const EngineRun run =
      RunEngineBinary(dir.path(), {"W1", "STEP", "256", "65", "NoRays"}, std::string(40, '\n'));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::optional<PalettePicture> image = PillowPalettePicture(dir / "W1/DS07.BMP");
  if (!image) return;
  // The dump rectangle of a 1024 x 768 frame: (2, 2) to (1022, 508).
  EXPECT_EQ(image->width, 1022 - 2 + 1);
  EXPECT_EQ(image->height, 508 - 2 + 1);
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("     Latest screen (disk_surface_pattern) dumped in DS07.BMP"),
            std::string::npos)
      << log;
  EXPECT_TRUE(dir.Exists("W1/SP07.DAT"));
}

// Step mode pauses before the grooves, the domains and each domain, before the inspection, before
// its display and after its save: seven times for a grooved disk with two domains, and the menu
// once more after the option.
TEST(DiskRuns, StepRunPausesAtEachScreen) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const std::string disk =
      Block("Optical disk surface", "DISK") + KeyLine("Type of medium", "MO") +
      KeyLine("SCX,SCY,RA", "0 0 8") + KeyLine("(Incidence medium) Ninc", "1.5") +
      KeyLine("|Rp|,|Rs|,PHIsp", "0.9 0.05 30") + KeyLine("Pregrooves", "Y") +
      KeyLine("A,B,C,D,ZETA", "0.2 0.6 0.8") + KeyLine("", "1.6 0.05") +
      KeyLine("THETA,GCX,GCY", "0 0 0") + KeyLine("Preformat marks", "N") +
      KeyLine("Magnetic domains", "Y") + KeyLine("Number of marks", "2") +
      KeyLine("Type (Regular/Chevron)", "C") + KeyLine("Mark # 1:        MCX,MCY", "-2 1.2") +
      KeyLine("Length, Width, Angle", "3 1.2 0") + KeyLine("Mark # 2:        MCX,MCY", "2.5 -2") +
      KeyLine("Length, Width, Angle", "2 1 0") + Inspection("-6 6", "-6 6", "Y", "3");
  const auto pauses = [](const std::string& commands) {
    TempDir dir;
    dir.Write("W1/COMMAND.DAT", "! pauses\n!!!!!\n" + Beam() + commands + Quit());
    const EngineRun run =
        RunEngineBinary(dir.path(), {"W1", "STEP", "256", "65", "NoRays"}, std::string(60, '\n'));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    int count = 0;
    for (std::size_t at = run.out.find("Press RETURN"); at != std::string::npos;
         at = run.out.find("Press RETURN", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(pauses(disk) - pauses(""), 7 + 1);
  // A dye-polymer disk pauses after the depth of focus, after the layers, after the grooves and
  // before each mark, then as above at the inspection.
  const std::string dyePolymer =
      DyePolymerDisk(kFilmOnAbsorber, kGrooves, kOneBump) + Inspection("-6 6", "-6 6", "Y", "4");
  EXPECT_EQ(pauses(dyePolymer) - pauses(""), 4 + 3 + 1);
}

TEST(DiskRuns, DyePolymerDiskWithGroovesRunsToTheEnd) {
  const ZoomRun run = RunZoomSession(
      "! dp\n!!!!!\n" + Beam() + DyePolymerDisk(kFilmOnAbsorber, kGrooves, kNoMarks) +
      KeyLine("Inspect surface pattern", "N") + KeyLine("Xmin,Xmax", "0 0") +
      KeyLine("Ymin,Ymax", "0 0") + KeyLine("Color or Gray-scale", "C") +
      KeyLine("Save data file (Y/N)", "N") + KeyLine("File identifier", "0") +
      KeyLine("Propagation distance", "0") + Quit());
  EXPECT_EQ(run.engine.exitStatus, 0) << run.log;
  for (const char* line :
       {"     Disk type: DYE-POLYMER", "     LAYER #01. n=   1.6000  k=0.000E+00  t=  0.10000",
        "     LAYER #02. n=   2.0000  k=0.500E+00  t= infinity",
        "     Layers  1 and  2 are affected by the grooves."}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  }
}

// One layer of index 1.5 already deeper than the depth of focus is the bottom: the surface is
// the air-glass interface, r = -0.2, and the beam inside the aperture keeps 4 % of its power.
TEST(DiskRuns, DyePolymerGlassUnderAirReflectsFourPercent) {
  const ZoomRun run =
      RunZoomSession("! dp glass\n!!!!!\n" + Beam() +
                     DyePolymerDisk(KeyLine("Depth of focus", "0.5") +
                                        KeyLine("Layer #01: n,k,Thickness", "1.5 0 1"),
                                    kNoGrooves, kNoMarks) +
                     Inspection("-4 4", "-4 4", "N", "0") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[1].xpower / run.blocks[0].xpower, 0.04, 1e-5) << run.log;
  EXPECT_NE(run.log.find("     LAYER #01. n=   1.5000  k=0.000E+00  t= infinity"),
            std::string::npos)
      << run.log;
}

// The saved surface pattern of a grooved dye-polymer disk with a bump is the groove relief plus
// the mark's height at every grid point.
TEST(DiskRuns, DyePolymerPatternFileHoldsGroovesPlusMarks) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! dp relief\n!!!!!\n" + Beam() +
                                   DyePolymerDisk(kFilmOnAbsorber, kGrooves, kOneBump) +
                                   Inspection("-4 4", "-4 4", "Y", "5") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "65", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  ExpectPatternOnTheInspectionGrid(dir / "RUN/SP05.DAT", [](double x, double y) {
    return GrooveChange(y) + RoundMarkHeight(x - 1, std::fabs(y + 1), 3, 1.2, 0.1);
  });
}

TEST(DiskRuns, PatternFileThatCannotBeWrittenEndsTheRun) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! blocked\n!!!!!\n" + Beam() +
                                   ReadOnlyDisk("1", KeyLine("Number of marks", "0")) +
                                   Inspection("-4 4", "-4 4", "Y", "3") + Quit());
  std::filesystem::create_directories(dir / "RUN/SP03.DAT/inside");
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "65", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1);
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_NE(log.find("\n          Error opening SP03.DAT\n          **********************\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("terminated after an error"), std::string::npos);
}

TEST(DiskRuns, RangeMissingTheSurfaceWindowShowsZeroWithANote) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! missed\n!!!!!\n" + Beam() +
                                   ReadOnlyDisk("1", KeyLine("Number of marks", "0")) +
                                   Inspection("100 200", "-4 4", "Y", "4") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "65", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(ReadSessionLog(dir, "RUN")
                .find("     Note: the inspection range holds no point of the surface window"),
            std::string::npos);
  for (const std::vector<double>& row : ReadPlotMatrix(dir / "RUN/SP04.DAT")) {
    for (const double v : row) EXPECT_EQ(v, 0);
  }
}

// |Rp| = 1, |Rs| = 0.1, PHIsp = 90 on an X-polarized spot: Y carries a hundredth of the power and
// leads X by 90 degrees, or lags it by 90 inside a domain; two domains at one place cancel and
// show 0.1 in the surface pattern.
struct DomainCase {
  const char* name;
  int domains;
  double phaseDifference;  // PY - PX in degrees
  double relief;           // SP01.DAT at the spot
};

void PrintTo(const DomainCase& c, std::ostream* os) { *os << c.name; }

class MagnetoOpticRun : public ::testing::TestWithParam<DomainCase> {};

TEST_P(MagnetoOpticRun, PhasePlotShowsTheDomainSign) {
  const DomainCase& c = GetParam();
  std::string domains = KeyLine("Magnetic domains", c.domains > 0 ? "Y" : "N");
  if (c.domains > 0) {
    domains += KeyLine("Number of marks", std::to_string(c.domains)) +
               KeyLine("Type (Regular/Chevron)", "R");
  }
  for (int n = 1; n <= c.domains; ++n) {
    domains += KeyLine("Mark # " + std::to_string(n) + ":        MCX,MCY", "0 0") +
               KeyLine("Length, Width, Angle", "30 30 0");
  }
  const std::string plot = Block("Plot distribution", "PLOT") + KeyLine("Type", "PHASE") +
                           KeyLine("Logarithmic SCALE", "4") + KeyLine("Xmin,Xmax", "-2 2") +
                           KeyLine("Ymin,Ymax", "-2 2") + KeyLine("Color or Gray-scale", "C") +
                           KeyLine("Z-component (Y/N)", "N") +
                           KeyLine("Save data files (Y/N)", "Y") + KeyLine("File identifier", "1");
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT",
            "! mo\n!!!!!\n" + Beam() + Block("Optical disk surface", "DISK") +
                KeyLine("Type of medium", "MO") + KeyLine("SCX,SCY,RA", "0 0 12") +
                KeyLine("(Incidence medium) Ninc", "1") + KeyLine("|Rp|,|Rs|,PHIsp", "1 0.1 90") +
                KeyLine("Pregrooves", "N") + KeyLine("Preformat marks", "N") + domains +
                Inspection("-2 2", "-2 2", "Y", "1") + plot + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "5", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const std::vector<StatusBlock> blocks = StatusBlocks(ReadSessionLog(dir, "RUN"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_NEAR(blocks[1].ypower / blocks[1].xpower, 0.01, 2e-4);
  const auto px = ReadPlotMatrix(dir / "RUN/PX01.DAT");
  const auto py = ReadPlotMatrix(dir / "RUN/PY01.DAT");
  ASSERT_EQ(px.size(), 5u);
  ASSERT_EQ(py.size(), 5u);
  for (std::size_t j = 0; j < 5; ++j) {
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(py[j][i] - px[j][i], c.phaseDifference, 1e-3) << i << "," << j;
    }
  }
  EXPECT_NEAR(ReadPlotMatrix(dir / "RUN/SP01.DAT")[2][2], c.relief, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Domains, MagnetoOpticRun,
                         ::testing::Values(DomainCase{"NoDomain", 0, 90, 0},
                                           DomainCase{"OneDomain", 1, -90, 0.05},
                                           DomainCase{"TwoDomainsCancel", 2, 90, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeRefusal {
  const char* name;
  std::string x, y, id;
  const char* says;
};

void PrintTo(const RangeRefusal& c, std::ostream* os) { *os << c.name; }

class DiskInspectionRefusal : public ::testing::TestWithParam<RangeRefusal> {};

TEST_P(DiskInspectionRefusal, EndsTheRunNamingTheLine) {
  const RangeRefusal& c = GetParam();
  const ZoomRun run = RunZoomSession("! refused\n!!!!!\n" + Beam() +
                                     ReadOnlyDisk("1", KeyLine("Number of marks", "0")) +
                                     Inspection(c.x, c.y, "Y", c.id) + Quit());
  EXPECT_EQ(run.engine.exitStatus, 1);
  EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Values, DiskInspectionRefusal,
    ::testing::Values(
        RangeRefusal{"EmptyX", "4 4", "-4 4", "1",
                     "Empty inspection range Xmin=4.00000000, Xmax=4.00000000 in line 22"},
        RangeRefusal{"ReversedY", "-4 4", "4 -4", "1",
                     "Empty inspection range Ymin=4.00000000, Ymax=-4.00000000 in line 23"},
        RangeRefusal{"IdentifierAbove99", "-4 4", "-4 4", "120",
                     "File identifier 120 is outside 0 to 99 in line 26"},
        RangeRefusal{"NegativeIdentifier", "-4 4", "-4 4", "-1",
                     "File identifier -1 is outside 0 to 99 in line 26"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
