// LENS through the engine binary: a Gaussian beam focused by the perfect lens and plotted, its
// focal intensity file against the closed form; a lens pair of opposite power in contact; the
// command-file values and words that define no lens; and a recorded interactive session whose
// cancelled lens leaves nothing in COMMAND.DAT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_file_context.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr double kW = 100;  // 1/e amplitude radius of the incident beam
constexpr double kFl = 4000;

// A Gaussian beam of radius kW, linear at 45 degrees, on 256 x 256 points over 2560 (unless
// told otherwise).
std::string GaussianBeam(const std::string& radii = "100 100",
                         const std::string& polarization = "45 0",
                         const std::string& length = "2560 2560") {
  return BlockStart() + KeyLine("Initial distribution", "BEAM") +
         KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") + KeyLine("Index of environment", "1.0") +
         KeyLine("BCX,BCY", "0 0") + KeyLine("1/e radii Rmin,Rmax", radii) +
         KeyLine("RA,THETA", "400 0") + KeyLine("Aberrations", "N") +
         KeyLine("Polarization RHO,ETA", polarization) + KeyLine("NMAX,NMAY", "256 256") +
         KeyLine("LMAX,LMAY", length);
}

std::string Lens(const std::string& type, const std::vector<std::string>& values) {
  std::string text =
      BlockStart() + KeyLine("Lens", "LENS") + KeyLine("Type", type) + KeyLine("LCX,LCY", "0 0");
  for (const std::string& value : values) text += KeyLine("Value", value);
  return text;
}

// A lens block whose values start with the type's first question.
std::string LensBlock(const std::string& type, const std::vector<std::string>& values) {
  std::string text = BlockStart() + KeyLine("Lens", "LENS") + KeyLine("Type", type);
  for (const std::string& value : values) text += KeyLine("Value", value);
  return text;
}

std::string Focus(const std::string& method, const std::string& naFl = "0.1 4000") {
  return Lens("PFOC", {naFl, "N", "SC", method, "4000"});
}

// A plot over -50..50 saved under `identifier`.
std::string Plot(const std::string& type, const std::string& zComponent,
                 const std::string& identifier) {
  return BlockStart() + KeyLine("Plot distribution", "PLOT") + KeyLine("Type", type) +
         KeyLine("Logarithmic SCALE", "4") + KeyLine("Xmin,Xmax", "-50 50") +
         KeyLine("Ymin,Ymax", "-50 50") + KeyLine("Color or Gray-scale", "C") +
         KeyLine("Z-component (Y/N)", zComponent) + KeyLine("Save data files (Y/N)", "Y") +
         KeyLine("File identifier", identifier);
}

std::string IntensityPlot() { return Plot("Intensity", "N", "1"); }

struct LensRun {
  EngineRun run;
  std::string log;
  std::vector<std::vector<double>> ix;  // IX01.DAT
};

LensRun RunCommandFile(const std::string& commands) {
  LensRun result;
  ZoomRun session = RunSession(
      "! lens\n!!!!!\n" + commands + Quit(), ZoomArgs("256"),
      [&result](const std::filesystem::path& w1) { result.ix = ReadPlotMatrix(w1 / "IX01.DAT"); });
  result.run = std::move(session.engine);
  result.log = std::move(session.log);
  return result;
}

// The last status block's DIAM and curvature; -1 when the log holds none.
void LastStatus(const std::string& log, double& diam, double& curvature) {
  const std::optional<StatusBlock> last = LastStatusBlock(log);
  diam = last ? last->diam : -1;
  curvature = last ? last->curvature : -1;
}

// --- The overview's road: the focal intensity of a Gaussian beam, from the plot file. ---

class FocalPlotTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FocalPlotTest, FocalIntensityIsTheGaussianWaist) {
  const LensRun r = RunCommandFile(GaussianBeam() + Focus(GetParam()) + IntensityPlot());
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.ix.size(), 101u);
  ASSERT_EQ(r.ix[50].size(), 101u);
  // Half the unit power is in X: peak 0.5 * 2/(pi w0^2), FWHM w0 sqrt(2 ln 2), w0 = FL/(pi w).
  const double w0 = kFl / (kPi * kW);
  const double peak = 1 / (kPi * w0 * w0);
  EXPECT_NEAR(r.ix[50][50], peak, 0.03 * 2 * peak);
  const double half = DropBelow(r.ix[50], 50, r.ix[50][50] / 2);
  const double fwhm = w0 * std::sqrt(2 * std::log(2.0));
  EXPECT_NEAR(2 * half, fwhm, 0.03 * fwhm);
  double diam = 0, curvature = 0;
  LastStatus(r.log, diam, curvature);
  EXPECT_NEAR(diam, 2 * w0, 0.03 * 2 * w0);
  EXPECT_EQ(curvature, 0);
  EXPECT_NE(r.log.find("TYPE: Positive_Focusing"), std::string::npos);
  EXPECT_NE(r.log.find(GetParam() + " method: NGUIDE="), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Methods, FocalPlotTest, ::testing::Values("APRX", "EXCT"));

// --- The quasi-vector focus of a beam polarized along X: the Z component has two lobes on
// the X axis. Paraxially Ez = (i / 2 pi) dEx/dx; at the waist Ex = E0 exp(-r^2 / w0^2), so
// |Ez|^2 peaks at x = +-w0/sqrt 2 with 2/(e (2 pi w0)^2) of |E0|^2, and Ez lags E0 by 90
// degrees at +x and leads it by 90 degrees at -x. ---

class QuasiVectorFocusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(QuasiVectorFocusTest, ZComponentHasTwoLobesAlongThePolarizationInQuadrature) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! lens\n!!!!!\n" + GaussianBeam("100 100", "0 0") +
                                  Lens("PFOC", {"0.1 4000", "N", "QV", GetParam(), "4000"}) +
                                  Plot("Intensity", "Y", "2") + Plot("Phase", "Y", "3") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << ReadSessionLog(dir, "W1");
  EXPECT_NE(ReadSessionLog(dir, "W1").find("Quasi-vector treatment"), std::string::npos);
  const auto ix = ReadPlotMatrix(dir / "W1/IX02.DAT");
  const auto iz = ReadPlotMatrix(dir / "W1/IZ02.DAT");
  const auto px = ReadPlotMatrix(dir / "W1/PX03.DAT");
  const auto pz = ReadPlotMatrix(dir / "W1/PZ03.DAT");
  for (const auto* m : {&ix, &iz, &px, &pz}) ASSERT_EQ(m->size(), 101u);
  // Samples 1 wavelength apart from -50: sample 50 is the axis.
  const double w0 = kFl / (kPi * kW);
  const double expected = ix[50][50] * 2 / (std::exp(1.0) * std::pow(2 * kPi * w0, 2));
  const std::vector<double>& axis = iz[50];
  const auto right = std::max_element(axis.begin() + 50, axis.end()) - axis.begin();
  const auto left = std::max_element(axis.begin(), axis.begin() + 51) - axis.begin();
  EXPECT_NEAR(right - 50, w0 / std::sqrt(2.0), 1.0);
  EXPECT_NEAR(50 - left, w0 / std::sqrt(2.0), 1.0);
  EXPECT_NEAR(axis[right], expected, 0.1 * expected);
  EXPECT_NEAR(axis[left], expected, 0.1 * expected);
  // Nothing on the axis, and little across the polarization (the Y samples of column 50).
  EXPECT_LT(iz[50][50], 0.01 * expected);
  EXPECT_LT(iz[50 + (right - 50)][50], 0.05 * expected);
  EXPECT_LT(iz[50 - (right - 50)][50], 0.05 * expected);
  // Opposite lobes, each in quadrature with the field on the axis.
  EXPECT_NEAR(std::fabs(std::remainder(pz[50][right] - pz[50][left], 360.0)), 180, 1);
  const auto phaseFromAxis = [&](std::size_t i) {
    return std::remainder(pz[50][i] - px[50][50], 360.0);
  };
  EXPECT_NEAR(phaseFromAxis(right), -90, 5);
  EXPECT_NEAR(phaseFromAxis(left), 90, 5);
}

INSTANTIATE_TEST_SUITE_P(Methods, QuasiVectorFocusTest, ::testing::Values("APRX", "EXCT"),
                         [](const auto& info) { return info.param; });

// --- The general lens notes a mesh too coarse for the emergent curvature it would multiply in.
// With NA1 = 0.1 and NA2 = 0.9 the steepest emergent slope is g = tan(asin 0.9) / 0.9 = 2.29,
// which allows a spacing of sqrt(1 + g^2) / (2 g) = 0.55 wavelength. ---

struct CoarseCase {
  const char* name;
  const char* length;  // of the 256-point mesh
  bool noted;
};

class GeneralLensNoteTest : public ::testing::TestWithParam<CoarseCase> {};

TEST_P(GeneralLensNoteTest, NoteOnlyWhenTheSpacingExceedsTheAllowedOne) {
  const std::string length = GetParam().length;
  const LensRun r = RunCommandFile(GaussianBeam("10 10", "45 0", length + " " + length) +
                                   Lens("GENL", {"0.1 0.9 1000", "N", "SC", "N"}));
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  const bool noted =
      r.log.find("Note: Mesh is too coarse for the curvature phase-factor.") != std::string::npos;
  EXPECT_EQ(noted, GetParam().noted) << r.log;
  EXPECT_EQ(r.log.find("Multiplication is not recommended.") != std::string::npos,
            GetParam().noted);
}

INSTANTIATE_TEST_SUITE_P(Meshes, GeneralLensNoteTest,
                         ::testing::Values(CoarseCase{"Spacing1", "256", true},
                                           CoarseCase{"Spacing0p6", "153.6", true},
                                           CoarseCase{"Spacing0p5", "128", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A focusing general lens that keeps its power beside the mesh, and a collimator of the
// opposite power in the same plane: together no lens at all. ---

TEST(LensPairTest, OppositePowersInContactLeaveTheBeam) {
  const LensRun r = RunCommandFile(GaussianBeam() + Lens("GENL", {"0 0.1 4000", "N", "SC", "N"}) +
                                   Lens("COLL", {"0.1 -4000", "N", "SC"}));
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  EXPECT_NE(r.log.find("Curvature phase-factor is NOT multiplied in AX,AY"), std::string::npos);
  EXPECT_NE(r.log.find("Curvature=-0.25E-03"), std::string::npos) << r.log;
  double diam = 0, curvature = 0;
  LastStatus(r.log, diam, curvature);
  EXPECT_NEAR(diam, 2 * kW, 0.01 * 2 * kW);
  EXPECT_EQ(curvature, 0);
}

// --- Words and values from a command file that define no lens end the run naming them. ---

struct RefusedCase {
  const char* name;
  std::string block;
  std::string message;
};

class RefusedLensTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLensTest, EndsTheRunNamingWhatWasRefused) {
  const LensRun r = RunCommandFile(GaussianBeam() + GetParam().block);
  EXPECT_EQ(r.run.exitStatus, 1) << r.run.out;
  EXPECT_NE(r.log.find(GetParam().message), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedLensTest,
    ::testing::Values(
        RefusedCase{"UnknownType", Lens("PFCO", {}), "Unknown lens type \"PFCO\""},
        RefusedCase{"ZeroAperture", Focus("APRX", "0 4000"), "do not define a focusing lens"},
        RefusedCase{"FullAperture", Focus("APRX", "1 4000"), "do not define a focusing lens"},
        RefusedCase{"ZeroFocalLength", Focus("APRX", "0.1 0"), "do not define a focusing lens"},
        RefusedCase{"UnknownMethod", Focus("EXAC"), "Unknown calculation method \"EXAC\""},
        RefusedCase{"UnknownTreatment", Lens("PFOC", {"0.1 4000", "N", "QX", "APRX", "4000"}),
                    "Unknown Scalar/Quasi-vector treatment \"QX\" in line"},
        RefusedCase{"UnknownCollimatorTreatment", Lens("COLL", {"0.1 -4000", "N", "VQ"}),
                    "Unknown Scalar/Quasi-vector treatment \"VQ\" in line"},
        RefusedCase{"CollimatorWithoutPower", Lens("COLL", {"0.1 0"}),
                    "do not define a collimator"},
        RefusedCase{"GeneralLensWithoutCones", Lens("GENL", {"0.1 -0.1 4000"}),
                    "do not define a general lens"},
        RefusedCase{"CylinderBeyondRightAngle", LensBlock("CYLN", {"0 0 95"}),
                    "Cylinder axis THETA=95.0000000 is outside -90 to 90 degrees; line"},
        RefusedCase{"CylinderWithoutFocalLength", LensBlock("CYLN", {"0 0 0", "300 0"}),
                    "RA=300.000000 and FL=0.00000000 do not define a cylindrical lens"},
        RefusedCase{"CylinderWithoutAperture", LensBlock("CYLN", {"0 0 0", "-1 4000"}),
                    "RA=-1.00000000 and FL=4000.00000 do not define a cylindrical lens"},
        RefusedCase{"AstigmatBeyondRightAngle", LensBlock("ASTG", {"0 0 91"}),
                    "Major axis THETA=91.0000000 is outside -90 to 90 degrees; line"},
        RefusedCase{"AstigmatFullAperture", LensBlock("ASTG", {"0 0 0", "1 5000 4000"}),
                    "NA=1.00000000, FL1=5000.00000 and FL2=4000.00000 do not define an "
                    "astigmatic lens"},
        RefusedCase{"AstigmatWithoutFocalLength", LensBlock("ASTG", {"0 0 0", "0.05 5000 0"}),
                    "FL2=0.00000000 do not define an astigmatic lens"},
        RefusedCase{"RingWithoutFocalLength", LensBlock("TRNG", {"0 0", "100 150 400", "0"}),
                    "FL=0.00000000 do not define a toric ring lens"},
        RefusedCase{"RingWithoutAperture", LensBlock("TRNG", {"0 0", "0 150 0", "5000"}),
                    "RA=0.00000000 and FL=5000.00000 do not define a toric ring lens"},
        RefusedCase{"RingNegativeHole", LensBlock("TRNG", {"0 0", "-1 150 400", "5000"}),
                    "R0=-1.00000000, RA=400.000000"},
        RefusedCase{"RingHoleAsWideAsTheLens", LensBlock("TRNG", {"0 0", "400 150 400", "5000"}),
                    "R0=400.000000, RA=400.000000"},
        RefusedCase{"RingUnknownMethod", LensBlock("TRNG", {"0 0", "100 150 400", "5000", "DPHOX"}),
                    "Unknown calculation method \"DPHOX\" (DPHOB or XPHOB expected)"},
        // The ring at the middle of the zone or beyond leaves XPHOB no scale P > 0: it once ended
        // with "The focused beam does not fit a mesh (LMAX=-0.127917 ...)" at the last line read.
        RefusedCase{"RingBeyondTheZonesMiddle",
                    LensBlock("TRNG", {"0 0", "0 300 400", "1e4", "XPHOB", "4000", "SC"}),
                    "RING=300.000000 with R0=0.00000000 and RA=400.000000 leaves XPHOB no "
                    "quadratic part to carry (scale P=-0.499675214; RING below (R0+RA)/2 needed); "
                    "DPHOB carries this lens, in line "},
        RefusedCase{"SplitBeyondRightAngle", LensBlock("SPLN", {"91"}),
                    "Splitting line THETA=91.0000000 is outside -90 to 90 degrees; line"},
        RefusedCase{"SplitFullAperture", LensBlock("SPLN", {"0", "1 4000"}),
                    "NA=1.00000000 and FL=4000.00000 do not define a split lens"},
        RefusedCase{"SplitWithoutFocalLength", LensBlock("SPLN", {"0", "0.1 0"}),
                    "NA=0.100000001 and FL=0.00000000 do not define a split lens"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unusual but defined lens is taken: a focal length far longer than the mesh is wide.
TEST(RefusedLensTest, UnusualValuesAreStillTaken) {
  const LensRun r =
      RunCommandFile(GaussianBeam() + Lens("PFOC", {"0.001 1e6", "N", "SC", "APRX", "1e6"}));
  EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
}

// --- A recorded interactive session: a lens cancelled at the coarse-mesh box. ---

TEST(InteractiveLensTest, CancelledLensLeavesNoBlockInTheRecording) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string keys =
      "\n\n"                                                               // missing file, settings
      "BEAM\nsg\n\n0 0\n100 100\n400 0\nN\n45 0\n1086=256\n1088=2560\n\n"  // the beam
      "LENS\nGENL\n0 0\n0 0.1 1000\nN\nSC\n\nN\n"  // power kept beside the mesh (a note box)
      "LENS\nPFOC\n0 0\n0.1 4000\nNo\n"            // the coarse-mesh box: No
      "QUIT\n";
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "256", "101", "NoRays"}, keys);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_NE(log.find("ABORT: Positive_focusing lens is abandoned"), std::string::npos) << log;
  EXPECT_NE(recorded.find(KeyLine("Type", "GENL")), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("PFOC"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("NA,FL"), std::string::npos) << recorded;
  // One LENS block remains, and the recording replays to the end.
  std::size_t lensBlocks = 0;
  for (auto at = recorded.find(": LENS"); at != std::string::npos;
       at = recorded.find(": LENS", at + 1)) {
    ++lensBlocks;
  }
  EXPECT_EQ(lensBlocks, 1u) << recorded;
  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const EngineRun zoom = RunEngineBinary(replay.path(), ZoomArgs("256"));
  EXPECT_EQ(zoom.exitStatus, 0) << zoom.out << ReadSessionLog(replay, "W1");
}

// --- Each lens type through a command file in Zoom mode, to its log lines and its status block.

struct TypeRunCase {
  const char* name;
  std::string block;
  std::string logged;  // a line of the lens's own log
};

class LensTypeRunTest : public ::testing::TestWithParam<TypeRunCase> {};

TEST_P(LensTypeRunTest, RunsToTheEndWithItsLogLines) {
  const LensRun r = RunCommandFile(GaussianBeam() + GetParam().block + IntensityPlot());
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  EXPECT_NE(r.log.find(GetParam().logged), std::string::npos) << r.log;
  ASSERT_EQ(r.ix.size(), 101u);
  double diam = 0, curvature = 0;
  LastStatus(r.log, diam, curvature);
  EXPECT_GT(diam, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Types, LensTypeRunTest,
    ::testing::Values(
        TypeRunCase{"Cylindrical", LensBlock("CYLN", {"0 0 30", "300 4000", "4000", "SC"}),
                    "     TYPE: Cylindrical"},
        TypeRunCase{"Astigmatic", LensBlock("ASTG", {"0 0 0", "0.05 5000 4000", "4500", "QV"}),
                    "      NA=0.050000     FL1=     5000.00     FL2=     4000.00"},
        TypeRunCase{"ToricRingDirect",
                    LensBlock("TRNG", {"0 0", "100 150 400", "5000", "DPHOB", "5000", "DFRNL",
                                       "0.5", "SC"}),
                    "     Calculation method: DPHOB"},
        TypeRunCase{"ToricRingExtended",
                    LensBlock("TRNG", {"0 0", "100 60 400", "2000", "XPHOB", "2000", "SC"}),
                    "            XPHOB Method: NGUIDE="},
        TypeRunCase{"Split", LensBlock("SPLN", {"0", "0.1 4000", "0 20", "0 -20", "4000", "SC"}),
                    "     (LCX2,LCY2)=(    0.00,  -20.00)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each lens type cancelled at the coarse-mesh box leaves no trace of its block.
struct CancelCase {
  const char* type;
  std::string answers;  // up to the box
  std::string abort;
};

class InteractiveCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(InteractiveCancelTest, CancelledLensLeavesNoLensLines) {
  const CancelCase c = GetParam();
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string keys =
      "\n\n"
      "BEAM\nsg\n\n0 0\n100 100\n400 0\nN\n45 0\n1086=256\n1088=2560\n\n"
      "LENS\nGENL\n0 0\n0 0.1 1000\nN\nSC\n\nN\n"  // power kept beside the mesh
      "LENS\n" +
      std::string(c.type) + "\n" + c.answers + "No\nQUIT\n";
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "256", "101", "NoRays"}, keys);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_NE(log.find(c.abort), std::string::npos) << log;
  EXPECT_EQ(recorded.find(c.type), std::string::npos) << recorded;
  std::size_t lensBlocks = 0;
  for (auto at = recorded.find(": LENS"); at != std::string::npos;
       at = recorded.find(": LENS", at + 1)) {
    ++lensBlocks;
  }
  EXPECT_EQ(lensBlocks, 1u) << recorded;
}

INSTANTIATE_TEST_SUITE_P(Types, InteractiveCancelTest,
                         ::testing::Values(CancelCase{"CYLN", "0 0 0\n300 4000\n",
                                                      "ABORT: Cylindrical lens is abandoned"}),
                         [](const auto& info) { return std::string(info.param.type); });

// --- The three lenses typed, recorded, and replayed in Zoom mode to the same beam. ---

std::string LensParts(const std::string& log) {
  std::string parts;
  for (auto at = log.find("LENS ACTION"); at != std::string::npos;
       at = log.find("LENS ACTION", at + 1)) {
    parts += log.substr(at, log.find("NMAX=", at) - at);
  }
  return parts;
}

TEST(InteractiveLensTest, RecordedLensesReplayToTheSameBeam) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string keys =
      "\n\n"
      "BEAM\nsg\n\n0 0\n100 100\n400 0\nN\n45 0\n1086=256\n1088=2560\n\n"
      "LENS\nPFOC\n0 0\n0.1 4000\nN\nSC\nexct\n4100\n"
      "LENS\nCOLL\n5 0\n-0.1 4000\nN\nQV\n"
      "LENS\nGENL\n0 5\n0.1 0.1 2000\nN\nSC\ny\n"
      "LENS\ncyln\n0 0 95\n5 -10 30\n0 4000\n300 4000\n0\n4100\nSC\n"
      "QUIT\n";
  const EngineRun typed = RunEngineBinary(dir.path(), {"W1", "256", "101", "NoRays"}, keys);
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  const std::string typedLog = ReadSessionLog(dir, "W1");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {KeyLine("Type", "PFOC"), KeyLine("LCX,LCY", "   0.0000000       0.0000000"),
        KeyLine("NA,FL", "  0.10000000       4000.0000"), KeyLine("Calculation method", "EXCT"),
        KeyLine("NA,FL", "  0.10000000       4000.0000"), KeyLine("Type", "COLL"),
        KeyLine("NA1,NA2,FL", "  0.10000000      0.10000000       2000.0000"),
        KeyLine("Multiply curvature (Y/N)", "Y"), KeyLine("Type", "CYLN"),
        KeyLine("LCX,LCY,THETA", "   5.0000000      -10.000000       30.000000"),
        KeyLine("RA,FL", "   300.00000       4000.0000")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_NE(typedLog.find("LCX=   5.000   LCY=   0.000   NA=0.100000   FL=       4000.00"),
            std::string::npos)
      << typedLog;
  EXPECT_NE(typedLog.find("Curvature phase-factor is multiplied in AX,AY"), std::string::npos);
  EXPECT_NE(typedLog.find("     LCX=    5.00       LCY=  -10.00       THETA=  30.00\n"
                          "      RA=      300.00    FL=     4000.00      NA= 0.074790\n\n"),
            std::string::npos)
      << typedLog;
  EXPECT_NE(typedLog.find("                 NGUIDE="), std::string::npos) << typedLog;

  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const EngineRun zoom = RunEngineBinary(replay.path(), ZoomArgs("256"));
  const std::string replayLog = ReadSessionLog(replay, "W1");
  ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << replayLog;
  ASSERT_FALSE(LastStatusText(typedLog).empty());
  EXPECT_EQ(LastStatusText(replayLog), LastStatusText(typedLog));
  EXPECT_EQ(LensParts(replayLog), LensParts(typedLog));
}

// --- The shipped example: the demo's road ends in the two focal intensity files. ---

TEST(ShippedExampleTest, DemoWritesTheFocalIntensityFiles) {
  TempDir dir;
  std::ifstream example(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  ASSERT_TRUE(example.good());
  std::ostringstream text;
  text << example.rdbuf();
  dir.Write("DEMO/COMMAND.DAT", text.str());
  const EngineRun run = RunEngineBinary(dir.path(), {"DEMO", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const auto ix = ReadPlotMatrix(dir / "DEMO/IX01.DAT");
  const auto iy = ReadPlotMatrix(dir / "DEMO/IY01.DAT");
  ASSERT_EQ(ix.size(), 101u);
  ASSERT_EQ(iy.size(), 101u);
  const double w0 = kFl / (kPi * kW);
  const double peak = 1 / (kPi * w0 * w0);  // half of the unit power in each component
  EXPECT_NEAR(ix[50][50], peak, 0.03 * peak);
  EXPECT_NEAR(iy[50][50], peak, 0.03 * peak);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
