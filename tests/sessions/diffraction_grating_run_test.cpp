// GRAT through the engine binary: gratings of trapezoidal grooves whose emergent power has a
// closed form, the same grating given as a coefficient file in both encodings, a typed session
// recorded and replayed, and the ends of a run over a missing, unnamed or unacceptable file or a
// refused command-file value.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/grating_files.h"
#include "tests/support/plane_wave_checks.h"
#include "tests/support/property.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e radius 60 polarised at RHO degrees, 256 x 256 points over 600.
std::string GaussianBeam(const std::string& rho = "45") {
  return SimpleGaussianBlock({.radii = "60 60",
                              .aperture = "240 0",
                              .polarization = rho + " 0",
                              .points = "256 256",
                              .lengths = "600 600"});
}

struct Surfaces {
  std::string compress = "NONE", entrance = "BARE", nemerg = "1", decompress = "NONE",
              exit = "BARE";
};

// Lines 3 to 7 of the block: the surfaces, the frames and no propagation.
std::string Tail(const Surfaces& s, const std::string& grating, const std::string& emergent) {
  return KeyLine("Compress incident", s.compress) + KeyLine("Entrance surface", s.entrance) +
         KeyLine("Emergent environment's n", s.nemerg) +
         KeyLine("Decompress emergent", s.decompress) + KeyLine("Exit surface", s.exit) +
         KeyLine("Grating Theta,Phi,Psi", grating) + KeyLine("Emergent Theta,Phi,Psi", emergent) +
         KeyLine("Propagation distance", "0");
}

std::string GrooveBlock(const std::string& type, const std::string& abc, const std::string& dpz,
                        const std::string& alag, const std::string& nsubninc, const Surfaces& s,
                        const std::string& grating, const std::string& emergent) {
  return Block("Diffraction grating", "GRAT") + KeyLine("Reflection/Transmission", type) +
         KeyLine("Parameters: A,B,C", abc) + KeyLine("D,Period,Zeta", dpz) +
         KeyLine("AL,AG", alag) + KeyLine("Nsub,Ninc", nsubninc) + Tail(s, grating, emergent);
}

std::string FileBlock(const std::string& name, const Surfaces& s = {}) {
  return Block("Diffraction grating", "GRAT") + KeyLine("Filename", name) +
         Tail(s, "0 0 0", "0 0 0");
}

double Power(const StatusBlock& b) { return b.xpower + b.ypower; }

struct PowerCase {
  const char* name;
  std::string block;
  double ratio, tolerance;
  double lmax, nviron;
};

class GratingPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(GratingPower, EmergentPowerIsTheClosedForm) {
  const PowerCase& c = GetParam();
  const ZoomRun run = RunZoomSession("! grat\n!!!!!\n" + GaussianBeam() + c.block + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(Power(run.blocks[1]) / Power(run.blocks[0]), c.ratio, c.tolerance) << run.log;
  EXPECT_NEAR(run.blocks[1].lmax, c.lmax, 0.01);
  const double index = NumberAfter(run.log, run.log.rfind("NMAX="), "index of refraction=");
  EXPECT_NEAR(index, c.nviron, 1e-4);
}

// Spectral half-width 256/600/2 = 0.213: orders up to |m| = 4 of period 20 stay on the mesh.
INSTANTIATE_TEST_SUITE_P(
    Grooves, GratingPower,
    ::testing::Values(
        // Orders 0, +-1, +-3 of the duty-0.5 amplitude grating: 0.25 + 2(0.1013) + 2(0.0113).
        PowerCase{"AmplitudeGrating",
                  GrooveBlock("T", "0 0 10", "10 20 0", "1 0", "1 1", {}, "0 0 0", "0 0 0"), 0.4752,
                  5e-3, 600, 1},
        PowerCase{"PhaseGratingKeepsThePower",
                  GrooveBlock("T", "0 0 10", "10 20 0.25", "1 1", "1 1", {}, "0 0 0", "0 0 0"), 1.0,
                  0.06, 600, 1},
        PowerCase{"FlatReflectorIsAMirror",
                  GrooveBlock("R", "0 0 10", "10 20 0", "1 1", "1 1", {}, "0 0 0", "180 0 0"), 1.0,
                  1e-3, 600, 1},
        PowerCase{"ReflectorFacingAwayCollectsNothing",
                  GrooveBlock("R", "0 0 10", "10 20 0", "1 1", "1 1", {}, "0 0 0", "0 0 0"), 0,
                  1e-6, 600, 1},
        // The scalar orders carry the power across the substrate: no Fresnel loss.
        PowerCase{"IntoADenserSubstrate",
                  GrooveBlock("T", "0 0 10", "10 20 0", "1 1", "1.5 1", {.nemerg = "1.5"}, "0 0 0",
                              "0 0 0"),
                  1.0, 2e-3, 900, 1.5},
        PowerCase{
            "OutOfTheSubstrateCoated",
            GrooveBlock("T", "0 0 10", "10 20 0", "1 1", "1.5 1",
                        {.nemerg = "1", .decompress = "BEAM", .exit = "COAT"}, "0 0 0", "0 0 0"),
            // Leaving with the beam kept compresses the spectrum by 1.5: its samples fall
            // between those of the incident spectrum, and the bilinear look-up of a spectrum
            // only a few samples wide loses a little power.
            1.0, 0.03, 600, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GratingRun, LogsTheGratingInItsLayout) {
  const ZoomRun run = RunZoomSession(
      "! grat\n!!!!!\n" + GaussianBeam() +
      GrooveBlock("T", "0 0 10", "10 20 0.5", "1 0.5", "1 1", {}, "10 20 30", "0 0 0") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  for (const char* line :
       {"                       TRANSMISSION DIFFRACTION GRATING\n"
        "                       ********************************\n",
        "     A=  0.0000       B=  0.0000       C= 10.0000       D= 10.0000\n"
        "     Period= 20.0000  Zeta=  0.5000    AL=  1.0000      AG=  0.5000\n",
        "     Substrate's refractive index=  1.00000\n\n"
        "     Refractive index of medium of incidence=  1.00000\n",
        "     Refractive index of emergent environment=  1.0000\n",
        "     Grating coordinates:  Theta= 10.00     Phi= 20.00     Psi= 30.00\n"
        "     Emergent coordinates: Theta=  0.00     Phi=  0.00     Psi=  0.00\n"}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
  }
}

// The phase grating of duty 0.5 and depth 0.5 as a coefficient file: the ASCII and binary
// encodings give the same bytes, within 1 % of the grooves' result.
TEST(GratingRun, CoefficientFilesReproduceTheGrooves) {
  const GratingFileRecords file = RectangularGratingFile(20, 0.1f, 0.5);
  const std::string grooves =
      GrooveBlock("T", "0 0 10", "10 20 0.5", "1 1", "1 1", {}, "0 0 0", "0 0 0");
  const ZoomRun reference = RunZoomSession("! g\n!!!!!\n" + GaussianBeam() + grooves + Quit());
  ASSERT_EQ(reference.engine.exitStatus, 0) << reference.log;
  std::vector<std::string> logs;
  for (const std::string& contents : {file.Ascii(), file.Binary()}) {
    TempDir dir;
    dir.Write("RUN/COMMAND.DAT", "! g\n!!!!!\n" + GaussianBeam() + FileBlock("GRAT.DAT") + Quit());
    dir.Write("RUN/grat.dat", contents);
    const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
    logs.push_back(ReadSessionLog(dir, "RUN"));
    ASSERT_EQ(run.exitStatus, 0) << run.out << logs.back();
    const std::vector<StatusBlock> blocks = StatusBlocks(logs.back());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NEAR(Power(blocks[1]), Power(reference.blocks[1]), 0.01 * Power(reference.blocks[1]));
  }
  EXPECT_NE(logs[0].find("Transmission coefficients imported from ASCII  file GRAT.DAT\n"
                         "     Grating periods along X and Y=   0.0000, 20.0000"),
            std::string::npos)
      << logs[0];
  EXPECT_NE(logs[1].find("Transmission coefficients imported from Binary file GRAT.DAT"),
            std::string::npos);
  EXPECT_EQ(LastStatusText(logs[0]), LastStatusText(logs[1]));
}

// Step mode pauses after the surfaces and before the computation, shows the command file's
// answers after their prompts, and ends with the Zoom run's beam.
TEST(GratingRun, StepModeShowsTheAnswersAndGivesTheZoomBeam) {
  const std::string commands =
      "! step\n!!!!!\n" + GaussianBeam() +
      GrooveBlock("T", "0 0 10", "10 20 0.5", "1 1", "1.5 1", {.nemerg = "1.5"}, "0 0 0", "0 0 0") +
      Quit();
  const ZoomRun zoom = RunZoomSession(commands);
  ASSERT_EQ(zoom.engine.exitStatus, 0) << zoom.log;
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands);
  const EngineRun step =
      RunEngineBinary(dir.path(), {"RUN", "STEP", "256", "101", "NoRays"}, std::string(40, '\n'));
  ASSERT_EQ(step.exitStatus, 0) << step.out << step.err;
  EXPECT_NE(step.out.find("     Reflection or Transmission type grating (R/T)? T\n"),
            std::string::npos)
      << step.out;
  EXPECT_NE(step.out.find("Refractive indices of substrate and medium of incidence (Nsub,Ninc): "
                          "   1.50000000       1.00000000"),
            std::string::npos)
      << step.out;
  EXPECT_EQ(LastStatusText(ReadSessionLog(dir, "RUN")), LastStatusText(zoom.log));
}

const std::vector<std::string> kInteractiveArgs = {"W1", "256", "101", "NoRays"};

const std::string kBeamKeys = "\n\nBEAM\nsg\n\n0 0\n60 60\n240 0\nN\n45 0\n1086=256\n1088=600\n\n";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(GratingRun, TypedGroovesAreRecordedAndReplayedToTheSameBeam) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  // Refused answers are asked again: a letter that is neither R nor T, corners out of order, an
  // amplitude above 1, a substrate below 1, a grating tilted to 90 degrees.
  const EngineRun typed = RunEngineBinary(
      dir.path(), kInteractiveArgs,
      kBeamKeys + "GRAT\n\nX\nt\n0 5 1 10 20 0.5\n0 0 10 10 20 0.5\n2 1\n1 0.5\n0.5 1\n1.5 1\n" +
          "0.5\n1.2\nbeam\ncoat\n90 0 0\n5 0 0\n0 0 0\n0\nQUIT\n");
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  const std::string block =
      " Reflection/Transmission: T                                               #\n"
      "       Parameters: A,B,C:    0.0000000       0.0000000       10.000000    #\n"
      "           D,Period,Zeta:    10.000000       20.000000      0.50000000    #\n"
      "                   AL,AG:    1.0000000      0.50000000                    #\n"
      "               Nsub,Ninc:    1.5000000       1.0000000                    #\n"
      "       Compress incident: NONE                                            #\n"
      "        Entrance surface: BARE                                            #\n"
      "Emergent environment's n:    1.2000000                                    #\n"
      "     Decompress emergent: BEAM                                            #\n"
      "            Exit surface: COAT                                            #\n"
      "   Grating Theta,Phi,Psi:    5.0000000       0.0000000       0.0000000    #\n";
  EXPECT_NE(recorded.find(block), std::string::npos) << recorded;
  const std::string typedLog = ReadSessionLog(dir, "W1");
  EXPECT_NE(typedLog.find("     Decompress transmitted beam\n"
                          "     Bottom of the substrate is AR coated\n"),
            std::string::npos)
      << typedLog;

  const ZoomRun replay = RunZoomSession(recorded);
  ASSERT_EQ(replay.engine.exitStatus, 0) << replay.engine.out << replay.log;
  ASSERT_FALSE(LastStatusText(typedLog).empty());
  EXPECT_EQ(LastStatusText(replay.log), LastStatusText(typedLog));
}

// A typed name of a missing file may be given up; an unacceptable file returns to the menu. Both
// take the block back, so the recording replays.
TEST(GratingRun, InteractiveCancelsTakeTheBlockBack) {
  TempDir dir;
  dir.Write("W1/BAD.DAT", "R\n1 1 0 2 1.5 0.25\n");
  const std::string grooves = "GRAT\n\nR\n0 0 10 10 20 0\n1 1\n1\n0 0 0\n180 0 0\n0\n";
  const EngineRun run = RunEngineBinary(
      dir.path(), kInteractiveArgs, kBeamKeys + "GRAT\nnone\n\nGRAT\nbad\n\n" + grooves + "QUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("NONE.DAT does not exist. Enter a different filename, or else, press\n"
                         "     RETURN to return to main menu (XXXX): "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("STEPA = 1.5 is not in (0, 1)"), std::string::npos) << run.out;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(Count(recorded, ": GRAT"), 1u) << recorded;
  EXPECT_EQ(recorded.find("Filename"), std::string::npos);
  const ZoomRun replay = RunZoomSession(recorded);
  EXPECT_EQ(replay.engine.exitStatus, 0) << replay.engine.out << replay.log;
}

struct EndCase {
  const char* name;
  std::string block;
  std::vector<std::string> says;  // in SESSION.DAT
  std::string file;               // BAD.DAT, when the case has one
};

class GratingRunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(GratingRunEnds, WithItsMessageAndStatusOne) {
  const EndCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! end\n!!!!!\n" + GaussianBeam() + c.block + Quit());
  if (!c.file.empty()) dir.Write("RUN/BAD.DAT", c.file);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(run.exitStatus, 1) << run.out << log;
  for (const std::string& text : c.says) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

std::string Grooves(const std::string& abc, const std::string& dpz, const std::string& nsubninc,
                    const Surfaces& s = {}, const std::string& type = "T") {
  return GrooveBlock(type, abc, dpz, "1 1", nsubninc, s, "0 0 0", "0 0 0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GratingRunEnds,
    ::testing::Values(
        EndCase{"MissingFile",
                FileBlock("NONE.DAT"),
                {"     Error: NONE.DAT does not exist. The program is thus terminated.\n     " +
                 std::string(63, '*')}},
        EndCase{"FileNotNamed",
                Block("Diffraction grating", "GRAT") + KeyLine("Filename", ".DAT"),
                {"Error: Filename is not specified. The program is thus terminated."}},
        EndCase{"UnacceptableFile",
                FileBlock("BAD.DAT"),
                {"     Error: Parameters in BAD.DAT are unacceptable.\n"
                 "     PERY = 0 is not positive\n     " +
                 std::string(47, '*')},
                "R\n1 1 0 0 0.5 0.5\n"},
        EndCase{"TruncatedBinaryFile",
                FileBlock("BAD.DAT"),
                {"are unacceptable", "truncated file"},
                RectangularGratingFile(2, 0.5f, 0.5).Binary().substr(0, 200)},
        EndCase{"OversizedTable",
                FileBlock("BAD.DAT"),
                {"are unacceptable", "5.3 GB, more than the 512 MB allowed"},
                "R\n1 1 0 10 0.001 0.001\n"},
        EndCase{"GrooveCornersOutOfOrder",
                Grooves("0 5 1", "10 20 0.5", "1 1"),
                {"break A <= B <= C <= D", "line 18 of COMMAND.DAT"}},
        EndCase{"GrooveWiderThanThePeriod",
                Grooves("0 0 10", "30 20 0.5", "1 1"),
                {"D - A <= Period", "line 18 of COMMAND.DAT"}},
        EndCase{"IncidenceBelowTheEnvironment",
                Grooves("0 0 10", "10 20 0", "1 0.5", {}, "R"),
                {"Ninc=0.5 is below the environment's index 1", "line 20 of COMMAND.DAT"}},
        EndCase{"SubstrateBelowOne",
                Grooves("0 0 10", "10 20 0", "0.5 1"),
                {"Nsub below 1", "line 20 of COMMAND.DAT"}},
        EndCase{"EmergentIndexBelowOne",
                Grooves("0 0 10", "10 20 0", "1.5 1", {.nemerg = "0.5"}),
                {"below 1", "line 23 of COMMAND.DAT"}},
        EndCase{"TransmittedIntoADenserEnvironment",
                Grooves("0 0 10", "10 20 0", "1.5 1", {.nemerg = "2"}),
                {"ERROR: Transmitted beam cannot emerge into a"}},
        EndCase{"UnknownWord",
                Grooves("0 0 10", "10 20 0", "1 1.5", {.compress = "SQSH", .nemerg = "1"}),
                {"Unknown word \"SQSH\"", "line 21 of COMMAND.DAT"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A flat grating at normal incidence, reflecting or transmitting: a disc centred on a sample,
// whose spectrum fills the Nyquist row and column, keeps all its power, and a beam the mesh's
// edge cuts leaves nothing on the far side at distance 0.
struct EdgeCase {
  const char* name;
  std::string beam;
  bool keepsPower;  // else the far side's share only
  std::string type = "R", emergent = "180 0 0";
};

class FlatGratingEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FlatGratingEdges, KeepThePowerAndNothingComesRound) {
  const EdgeCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = ElementSignals(
      c.beam, GrooveBlock(c.type, "0 0 10", "10 20 0", "1 1", "1 1", {}, "0 0 0", c.emergent), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 6u) << run.signalsText;
  if (c.keepsPower) {
    EXPECT_NEAR(PassedPower(s), 1, 1e-5);
  } else {
    EXPECT_LT(FarSideShare(s), 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FlatGratingEdges,
    ::testing::Values(EdgeCase{"DiscOnASample", UniformDiscBlock("0 0"), true},
                      EdgeCase{"DiscHalfAPixelOff", UniformDiscBlock("2.5 2.5"), true},
                      EdgeCase{"CutBeam", CutGaussianBlock(), false},
                      EdgeCase{"TransmittedCutBeam", CutGaussianBlock(), false, "T", "0 0 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lamellar grooves of duty d (the groove's share of the period) and phase depth phi waves
// (Zeta for T, 2 Zeta for R) multiply the field by 1 on the land and exp(-i 2 pi phi) in the
// groove: order m != 0 takes |ORD(m)|^2 = |1 - exp(-i 2 pi phi)|^2 (sin(pi m d)/(pi m))^2 of the
// light, (2 - 2 cos(2 pi phi)) sin^2(pi m d)/(pi m)^2.
double LamellarEfficiency(int m, double duty, double phi) {
  const double s = std::sin(kPi * m * duty) / (kPi * m);
  return (2 - 2 * std::cos(kTwoPi * phi)) * s * s;
}

// The share a run's note says goes into orders past the emergent band, or nothing.
std::optional<double> StatedShareBeyondBand(const std::string& text) {
  const std::size_t at = text.find(" of the power reaching the grating goes into diffraction");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = text.rfind("Note: ", at);
  if (start == std::string::npos) return std::nullopt;
  return std::atof(text.substr(start + 6, at - start - 6).c_str());
}

// Orders past the emergent band: the run goes on with the orders the mesh holds and says what
// share the others carry, naming them and the line that names the grating; a mesh that holds them
// says nothing.
struct BandCase {
  const char* name;
  std::string grating;  // the GRAT block
  std::string file;     // GRAT.DAT, for a grating of a coefficient file
  std::string points, length;
  std::string polarization, radius;
  double told;                 // the share told, in closed form; 0: nothing is told
  std::optional<double> kept;  // the power after the grating over that before, in closed form
  std::string orders;          // as the note names them
  int line = 18;               // the line the note names
  double keptTolerance = 2e-3;
};

// Lamellar grooves of period 1.25 at normal incidence send orders +-1 at a direction sine of 0.8
// (higher orders are evanescent). A mesh of 1-wavelength pixels holds direction sines up to 0.5:
// the run keeps order 0 alone, |ORD(0)|^2 = 1 - (2 - 2 cos(2 pi phi)) d (1 - d), and tells orders
// +-1 (period's line, 18); a mesh of half-wavelength pixels holds them. The emergent index is
// the substrate's.
BandCase LamellarBand(const char* name, const std::string& type, const std::string& abc,
                      const std::string& dpz, double duty, double phi, const std::string& points,
                      bool beyond, const std::string& nsub = "1") {
  const std::string emergent = type == "R" ? "180 0 0" : "0 0 0";
  const double zeroth = 1 - (2 - 2 * std::cos(kTwoPi * phi)) * duty * (1 - duty);
  return BandCase{
      name,
      GrooveBlock(type, abc, dpz, "1 1", nsub + " 1", {.nemerg = nsub}, "0 0 0", emergent),
      "",
      points,
      "128",
      "0 0",
      "30",
      beyond ? 2 * LamellarEfficiency(1, duty, phi) : 0.0,
      beyond ? std::optional<double>(zeroth) : std::nullopt,
      "(orders -1, +1)"};
}

// A transmission grating in vacuum of period 1.25 given by a file, its coefficients the same for
// every incidence near the normal: C1 = C4 = 0.6 into order 0, and into orders -1 and +1 (at the
// direction sine 0.8) the matrices below, which act on the field (EX, EY) at normal incidence.
using Matrix = std::array<std::complex<float>, 4>;
const Matrix kOrderZero = {0.6f, 0, 0, 0.6f};
const Matrix kOrderMinusOne = {std::complex<float>(0, 0.4f), 0, 0.25f, 0.35f};
const Matrix kOrderPlusOne = {0.5f, std::complex<float>(0, 0.2f), 0.1f, -0.3f};

// Crossed, the grating has the period 1.25 along X' as well, and sends the light of the two
// matrices below into orders (l, k) = (-1, 0) and (+1, 0), also at the sine 0.8.
const Matrix kOrderLeft = {0.3f, 0, 0, std::complex<float>(0, 0.2f)};
const Matrix kOrderRight = {0.2f, 0.1f, 0, 0.4f};

std::string CoefficientFileOfPeriod125(bool crossed) {
  GratingFileRecords f;
  f.Letter('T').Header({1, 1, crossed ? 1.25f : 0.0f, 1.25f, 0.1f, 0.1f});
  f.Range(-2, 2);
  for (int i = -2; i <= 2; ++i) {
    f.Range(-2, 2);
    for (int j = -2; j <= 2; ++j) {
      f.Range(-1, 1);
      if (!crossed) {
        f.Coefficients(kOrderMinusOne).Coefficients(kOrderZero).Coefficients(kOrderPlusOne);
        continue;
      }
      f.Range(0, 0).Coefficients(kOrderMinusOne);
      f.Range(-1, 1).Coefficients(kOrderLeft).Coefficients(kOrderZero).Coefficients(kOrderRight);
      f.Range(0, 0).Coefficients(kOrderPlusOne);
    }
  }
  return f.Ascii();
}

// The power a matrix sends of the field (ex, ey) of unit power:
// |C1 ex + C2 ey|^2 + |C3 ex + C4 ey|^2.
double SentPower(const Matrix& c, std::complex<double> ex, std::complex<double> ey) {
  const auto at = [&c](int n) { return std::complex<double>(c[n]); };
  return std::norm(at(0) * ex + at(1) * ey) + std::norm(at(2) * ex + at(3) * ey);
}

// The file's orders +-1 for the field (ex, ey): told on one-wavelength pixels, where order 0
// keeps 0.36; on half-wavelength pixels held, and the mesh keeps them as well.
BandCase FileBand(const char* name, const std::string& polarization, std::complex<double> ex,
                  std::complex<double> ey, const std::string& points, bool crossed = false) {
  double first = SentPower(kOrderMinusOne, ex, ey) + SentPower(kOrderPlusOne, ex, ey);
  if (crossed) first += SentPower(kOrderLeft, ex, ey) + SentPower(kOrderRight, ex, ey);
  const bool beyond = points == "128";
  return BandCase{name,
                  Block("Diffraction grating", "GRAT") + KeyLine("Filename", "GRAT.DAT") +
                      Tail({}, "0 0 0", "0 0 0"),
                  CoefficientFileOfPeriod125(crossed),
                  points,
                  "128",
                  polarization,
                  "30",
                  beyond ? first : 0.0,
                  0.36 + (beyond ? 0.0 : first),
                  crossed ? "(orders (0,-1), (-1,0), (+1,0), (0,+1))" : "(orders -1, +1)",
                  16};
}

// A Gaussian of 1/e radius w (amplitude exp(-r^2/w^2)) on `points` samples over `length` has the
// spectrum exp(-(pi w f)^2) on the samples f = j/length, j = -points/2 .. points/2 - 1: the share
// of its power in the samples j = first .. last.
double GaussianSamplesShare(double w, double length, int points, int first, int last) {
  double part = 0, all = 0;
  for (int j = -points / 2; j < points / 2; ++j) {
    const double f = kPi * w * j / length;
    const double p = std::exp(-2 * f * f);
    all += p;
    if (j >= first && j <= last) part += p;
  }
  return part / all;
}

// Lamellar grooves of period 8 in reflection, half duty, a quarter wave: odd orders m take
// 2/(pi m)^2 and order 0 a half; orders +-1 shift the spectrum by 1/8, `shift` samples of a mesh
// of 128 points over `length` = 8 shift, whose band holds the samples -64 .. 64 (its Nyquist line)
// and whose rows run from -64 to 63. A beam of radius 8 spreads each order over some 40 samples,
// astride the edge: order +1 of sample j lands on j + shift and leaves past the band from
// j = 65 - shift on, order -1 up to j = shift - 65; the mesh keeps those on its rows, of its
// Nyquist row -64 a part (the power tells it within that row's light). Orders +-3,
// +-5 and +-7 (sines 3/8 to 7/8) leave wholly past it; +-9 are evanescent. Polarized at 45
// degrees, the light of orders +-1 the mesh keeps is their |ORD|^2 to 1e-4 at these angles.
BandCase StraddlingBand(const char* name, int shift) {
  const double length = 8.0 * shift;
  const auto share = [&](int from, int to) {
    return GaussianSamplesShare(8, length, 128, from, to);
  };
  const auto order = [](int m) { return LamellarEfficiency(m, 0.5, 0.25); };
  const double told = order(1) * (share(65 - shift, 63) + share(-64, shift - 65)) +
                      2 * (order(3) + order(5) + order(7));
  const double kept = 0.5 + order(1) * (share(-64, 63 - shift) + share(shift - 64, 63));
  const double nyquistRow = order(1) * share(shift - 64, shift - 64);
  return BandCase{name,
                  GrooveBlock("R", "0 0 4", "4 8 0.125", "1 1", "1 1", {}, "0 0 0", "180 0 0"),
                  "",
                  "128",
                  std::to_string(8 * shift),
                  "45 0",
                  "8",
                  told,
                  kept,
                  "(orders -7, -5, -3, part of -1, part of +1, +3, +5, +7)",
                  18,
                  2e-3 + nyquistRow};
}

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class GratingOrdersBeyondBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(GratingOrdersBeyondBand, AreToldWithTheirShare) {
  const BandCase& c = GetParam();
  const std::string beam = SimpleGaussianBlock({.radii = c.radius + " " + c.radius,
                                                .aperture = "1000 0",
                                                .polarization = c.polarization,
                                                .points = c.points + " " + c.points,
                                                .lengths = c.length + " " + c.length});
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "! orders\n!!!!!\n" + beam + c.grating + Quit());
  if (!c.file.empty()) dir.Write("RUN/GRAT.DAT", c.file);
  const EngineRun engine = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  ASSERT_EQ(engine.exitStatus, 0) << engine.err << log;
  const std::vector<StatusBlock> blocks = StatusBlocks(log);
  ASSERT_EQ(blocks.size(), 2u) << log;
  if (c.kept) {
    EXPECT_NEAR(Power(blocks[1]) / Power(blocks[0]), *c.kept, c.keptTolerance) << log;
  }
  const std::optional<double> logged = StatedShareBeyondBand(log);
  const std::optional<double> told = StatedShareBeyondBand(engine.err);
  if (c.told == 0) {
    EXPECT_FALSE(logged) << log;
    EXPECT_FALSE(told) << engine.err;
    return;
  }
  ASSERT_TRUE(logged) << log;
  ASSERT_TRUE(told) << engine.err;
  // Three digits are told.
  EXPECT_NEAR(*logged, c.told, 5e-3 * c.told) << log;
  EXPECT_EQ(*logged, *told);
  EXPECT_NE(log.find(c.orders), std::string::npos) << c.orders << "\n" << log;
  EXPECT_NE(log.find("a finer mesh"), std::string::npos) << log;
  const std::string line = ", in line " + std::to_string(c.line) + " of COMMAND.DAT";
  EXPECT_NE(engine.err.find(line), std::string::npos) << line << "\n" << engine.err;
}

// With x = 1/sqrt(2), the fields of RHO,ETA 45 0 (EX = EY) and 0 45 (EY = i EX).
constexpr double kHalfRoot = 0.70710678118654752;

INSTANTIATE_TEST_SUITE_P(
    Lamellar, GratingOrdersBeyondBand,
    ::testing::Values(
        // Half duty, a quarter wave of phase (Zeta 1/8 in reflection): 4/pi^2 = 0.405.
        LamellarBand("ReflectionQuarterWave", "R", "0 0 0.625", "0.625 1.25 0.125", 0.5, 0.25,
                     "128", true),
        LamellarBand("ReflectionQuarterWaveFineMesh", "R", "0 0 0.625", "0.625 1.25 0.125", 0.5,
                     0.25, "256", false),
        // Quarter duty, 0.3 wave of phase in transmission: 0.265.
        LamellarBand("TransmissionQuarterDuty", "T", "0 0 0.3125", "0.3125 1.25 0.3", 0.25, 0.3,
                     "128", true),
        LamellarBand("TransmissionQuarterDutyFineMesh", "T", "0 0 0.3125", "0.3125 1.25 0.3", 0.25,
                     0.3, "256", false),
        // Into glass of 1.5, where the period is 1.875 wavelengths: orders +-1 at a sine of 0.533
        // there, where a pixel of one vacuum wavelength holds 0.333 and one of half a wavelength
        // 0.667.
        LamellarBand("IntoGlass", "T", "0 0 0.625", "0.625 1.25 0.25", 0.5, 0.25, "128", true,
                     "1.5"),
        LamellarBand("IntoGlassFineMesh", "T", "0 0 0.625", "0.625 1.25 0.25", 0.5, 0.25, "256",
                     false, "1.5"),
        // Orders +-1 at a sine of 1/8: 61 samples out on 128 points over 488, where the band's
        // edge is 0.131, a part of each past it; 67 samples out over 536, where the edge is
        // 0.119, a part of each within it.
        StraddlingBand("CentresWithinTheBand", 61), StraddlingBand("CentresPastTheBand", 67)),
    [](const auto& info) { return std::string(info.param.name); });

// A coefficient file's orders, told naming the file's line, with what their matrices send of the
// beam's polarization: along X |C1|^2 + |C3|^2 each, 0.4825 in all; at 45 degrees 0.425; circular
// 0.2675.
INSTANTIATE_TEST_SUITE_P(
    CoefficientFile, GratingOrdersBeyondBand,
    ::testing::Values(
        FileBand("AlongX", "0 0", 1, 0, "128"), FileBand("AlongXFineMesh", "0 0", 1, 0, "256"),
        FileBand("At45Degrees", "45 0", kHalfRoot, kHalfRoot, "128"),
        FileBand("Circular", "0 45", kHalfRoot, std::complex<double>(0, kHalfRoot), "128"),
        FileBand("CircularFineMesh", "0 45", kHalfRoot, std::complex<double>(0, kHalfRoot), "256"),
        // Crossed, at 45 degrees: 0.425 + 0.065 + 0.125, the orders named (l,k).
        FileBand("CrossedAt45Degrees", "45 0", kHalfRoot, kHalfRoot, "128", true),
        FileBand("CrossedAt45DegreesFineMesh", "45 0", kHalfRoot, kHalfRoot, "256", true)),
    [](const auto& info) { return std::string(info.param.name); });

// Half-period lands of any period in reflection at normal incidence (|ORD(m)|^2 = 2/(pi m)^2 for
// odd m, 1/2 for m = 0), under a Gaussian of any radius on 128 points over any length, polarized
// at 45 degrees: the note tells the sum over the orders of |ORD(m)|^2 times the share of the
// Gaussian's spectral samples (j, k) that order m sends past the band's edge, |k/L + m/P| beyond
// 64/L, while it propagates (x^2 + y^2 < 1); nothing where that sum is 1e-4 or less. A sample
// within a thousandth of a sample of the edge may count either way: the sum is taken both ways.
void JudgeBandNote(double period, int length, double radius) {
  char typed[96];
  std::snprintf(typed, sizeof typed, "%.4f %.4f 0.125", period / 2, period);
  const std::string lengths = std::to_string(length) + " " + std::to_string(length);
  char radii[64];
  std::snprintf(radii, sizeof radii, "%.3f %.3f", radius, radius);
  const std::string commands =
      "! band\n!!!!!\n" +
      SimpleGaussianBlock({.radii = radii,
                           .aperture = "100000 0",
                           .polarization = "45 0",
                           .points = "128 128",
                           .lengths = lengths}) +
      GrooveBlock("R", "0 0 " + std::string(typed).substr(0, std::string(typed).find(' ')), typed,
                  "1 1", "1 1", {}, "0 0 0", "180 0 0") +
      Quit();
  RC_LOG() << commands;
  const ZoomRun run = RunZoomSession(commands);
  RC_ASSERT(run.engine.exitStatus == 0);
  const double p =
      std::strtod(std::string(typed).substr(std::string(typed).find(' ') + 1).c_str(), nullptr);
  const double edge = 64.0 / length, slack = 1e-3 / length;
  std::vector<double> sample(128);
  double all = 0;
  for (int j = 0; j < 128; ++j) {
    const double f = kPi * radius * (j - 64) / length;
    sample[j] = std::exp(-2 * f * f);
    all += sample[j];
  }
  double least = 0, most = 0;
  for (int m = -static_cast<int>(2 * p); m <= static_cast<int>(2 * p); ++m) {
    const double order = m == 0 ? 0.5 : m % 2 == 0 ? 0.0 : 2 / (kPi * kPi * m * m);
    if (order == 0) continue;
    for (int k = 0; k < 128; ++k) {
      const double y = (k - 64.0) / length + m / p;
      const bool surelyPast = std::fabs(y) > edge + slack, maybePast = std::fabs(y) > edge - slack;
      if (!maybePast) continue;
      for (int j = 0; j < 128; ++j) {
        const double x = (j - 64.0) / length;
        if (!(x * x + y * y < 1)) continue;
        const double share = order * sample[j] * sample[k] / (all * all);
        most += share;
        if (surelyPast) least += share;
      }
    }
  }
  RC_LOG() << "the note's share lies within " << least << " .. " << most << "\n";
  const std::optional<double> told = StatedShareBeyondBand(run.engine.err);
  // Three digits are told, of a share summed in single precision.
  if (most <= 0.99e-4) {
    RC_ASSERT(!told);
  } else if (least > 1.01e-4) {
    RC_ASSERT(told.has_value());
    RC_ASSERT(*told >= least * (1 - 5e-3) - 1e-6);
    RC_ASSERT(*told <= most * (1 + 5e-3) + 1e-6);
  }
}

TEST(GratingProperties, BandNoteTellsTheSpectrumPastTheEdge) {
  test::CheckProperty(12, [] {
    const double period = *rc::gen::inRange(150, 4001) / 100.0;
    const int length = *rc::gen::inRange(128, 1025);
    // Spectra from about one sample to ten samples wide, the beam within the mesh.
    const double radius = length / (*rc::gen::inRange(60, 601) / 10.0);
    JudgeBandNote(period, length, radius);
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
