// BEAM in whole engine runs: each source and polarization state checked through the status
// block against the moments of its closed form, the command-file values that leave a beam
// undefined, the aberration log lines, and an interactive session whose recording replays to
// the same beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_file_context.h"
#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using Lines = std::vector<std::pair<std::string, std::string>>;

// A COMMAND.DAT holding one BEAM block of the given value lines, then QUIT.
std::string BeamFile(const Lines& lines) {
  std::string text = "!!!!!\n" + BlockStart() + KeyLine("Initial distribution", "BEAM");
  for (const auto& [prompt, value] : lines) text += KeyLine(prompt, value);
  return text + BlockStart() + KeyLine("End of session", "QUIT");
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One engine run of a command file in W1 of a fresh directory: what it showed and its
// SESSION.DAT.
struct CommandFileRun {
  EngineRun run;
  std::string log;
};

CommandFileRun RunCommandFile(const std::string& commands,
                              const std::vector<std::string>& args = ZoomArgs("256")) {
  ZoomRun session = RunSession(commands, args);
  return {std::move(session.engine), std::move(session.log)};
}

// The values of the last status block of a SESSION.DAT.
struct Status : StatusBlock {
  bool found = false;
};

Status LastStatus(const std::string& log) {
  Status s;
  const std::optional<StatusBlock> last = LastStatusBlock(log);
  if (!last) return s;
  static_cast<StatusBlock&>(s) = *last;
  s.found = !std::isnan(s.cenx) && !std::isnan(s.ceny) && !std::isnan(s.diam) &&
            !std::isnan(s.xpower) && !std::isnan(s.ypower) && !std::isnan(s.curvature);
  return s;
}

// 1/e amplitude waist of a laser diode from its FWHM divergence angle in degrees.
double DiodeWaist(double fwhmDegrees) {
  return std::sqrt(2 * std::log(2.0)) / (2 * kPi) / std::tan(fwhmDegrees * kPi / 360);
}

// DIAM is 2 sqrt(2 <r^2>): for a Gaussian of 1/e amplitude radii a, b, 2 sqrt((a^2 + b^2)/2).
double GaussianDiam(double a, double b) { return 2 * std::sqrt((a * a + b * b) / 2); }

struct SourceCase {
  const char* name;
  Lines lines;  // type, index and centre included; aberrations, polarization and mesh too
  double cenx, ceny, diam, xpower, ypower, curvature = 0;
  double diamTolerance = 0.005;  // relative
};

const Lines kLinear = {{"Aberrations", "N"}, {"Polarization RHO,ETA", "0 0"}};

Lines Mesh(int n, double length) {
  return {{"NMAX,NMAY", std::to_string(n) + " " + std::to_string(n)},
          {"LMAX,LMAY", std::to_string(length) + " " + std::to_string(length)}};
}

std::vector<SourceCase> SourceCases() {
  const double w1 = DiodeWaist(1), w2 = DiodeWaist(2);
  // The diode's waists widen over Z0 = 500 as w^2 (1 + (Z0 / (pi w^2))^2).
  const auto widened = [](double w) {
    const double zr = kPi * w * w;
    return w * std::sqrt(1 + (500 / zr) * (500 / zr));
  };
  return {
      {"RoundGaussian",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "10 -20"},
               {"1/e radii Rmin,Rmax", "50 50"},
               {"RA,THETA", "200 0"}},
              Concat(kLinear, Mesh(256, 800))),
       10, -20, 100, 1, 0},
      {"EllipticGaussianTurned",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"1/e radii Rmin,Rmax", "60 30"},
               {"RA,THETA", "240 30"},
               {"Aberrations", "N"},
               {"Polarization RHO,ETA", "90 0"}},
              Mesh(256, 800)),
       0, 0, GaussianDiam(30, 60), 0, 1},
      // A uniform disk of radius R has <r^2> = R^2/2, so DIAM = 2R; its rim is sampled.
      {"UniformDisk",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"Radius of aperture", "100"},
               {"Aberrations", "N"},
               {"Polarization RHO,ETA", "0 45"}},
              Mesh(256, 400)),
       0, 0, 200, 0.5, 0.5, 0, 0.015},
      // exp(-pi a r^2) with a = 1/(pi 40^2) is a Gaussian of 1/e radius 40; the imaginary parts
      // only add phase.
      {"GeneralGaussian",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "GG"},
               {"Index of environment", "1.5"},
               {"BCX,BCY", "0 0"},
               {"(a1,a2)", "1.9894368E-04 1.0E-04"},
               {"(b1,b2)", "0 2.0E-05"},
               {"(c1,c2)", "1.9894368E-04 0"},
               {"Aperture radius RA", "200"},
               {"Aberrations", "N"},
               {"Polarization RHO,ETA", "0 0"}},
              Mesh(256, 800)),
       0, 0, 80, 1, 0},
      // LG(p, l) of base radius w: <r^2> = (2p + |l| + 1) w^2 / 2.
      {"LaguerreGaussian",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "LG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"Order parameters (Nr,Na)", "1 2"},
               {"R0,Theta", "30 0"},
               {"Radius of aperture", "150"}},
              Concat(kLinear, Mesh(256, 600))),
       0, 0, 60 * std::sqrt(5.0), 1, 0},
      {"LaguerreGaussianNegativeAzimuthalOrder",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "LG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"Order parameters (Nr,Na)", "0 -3"},
               {"R0,Theta", "25 40"},
               {"Radius of aperture", "150"}},
              Concat(kLinear, Mesh(256, 600))),
       0, 0, 100, 1, 0},
      // HG(m, n): <x^2> = (2m + 1) wx^2 / 4 along its own axes.
      {"HermiteGaussian",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "HG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"Order parameters (Nx,Ny)", "1 2"},
               {"Base 1/e radii RX0,RY0", "30 20"},
               {"RA,THETA", "150 0"}},
              Concat(kLinear, Mesh(256, 600))),
       0, 0, 2 * std::sqrt((3 * 900.0 + 5 * 400.0) / 2), 1, 0},
      {"HermiteGaussianTurned",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "HG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "20 0"},
               {"Order parameters (Nx,Ny)", "2 0"},
               {"Base 1/e radii RX0,RY0", "20 30"},
               {"RA,THETA", "150 90"}},
              Concat(kLinear, Mesh(256, 600))),
       20, 0, 2 * std::sqrt((5 * 400.0 + 900.0) / 2), 1, 0},
      {"LaserDiodeAtItsWaists",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "LD"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"PHI,PSI,DELTA", "1 2 0"},
               {"Orientation angle THETA", "0"},
               {"Distance from waist Z0", "0"}},
              Mesh(256, 300)),
       0, 0, GaussianDiam(w1, w2), 1, 0},
      {"LaserDiodeAwayFromItsWaists",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "LD"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0 0"},
               {"PHI,PSI,DELTA", "2 1 0"},
               {"Orientation angle THETA", "90"},
               {"Distance from waist Z0", "500"}},
              Mesh(256, 300)),
       0, 0, GaussianDiam(widened(w1), widened(w2)), 0, 1, 0.002},
  };
}

class SourceRun : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceRun, StatusBlockMatchesTheClosedForm) {
  const SourceCase& c = GetParam();
  const auto [run, log] = RunCommandFile(BeamFile(c.lines));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const Status s = LastStatus(log);
  ASSERT_TRUE(s.found) << log;
  EXPECT_NEAR(s.cenx, c.cenx, 0.02) << log;
  EXPECT_NEAR(s.ceny, c.ceny, 0.02) << log;
  EXPECT_NEAR(s.diam, c.diam, c.diamTolerance * c.diam + 0.05) << log;
  EXPECT_NEAR(s.xpower, c.xpower, 0.0015) << log;
  EXPECT_NEAR(s.ypower, c.ypower, 0.0015) << log;
  EXPECT_NEAR(s.curvature, c.curvature, 1e-6) << log;
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceRun, ::testing::ValuesIn(SourceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Polarization: the X share of the power of an ellipse whose major axis makes the angle rho
// with X and whose ellipticity is eta is cos^2(rho) cos^2(eta) + sin^2(rho) sin^2(eta).
struct PolarizationCase {
  const char* name;
  double rho, eta;
  const char* logged;
};

class PolarizationRun : public ::testing::TestWithParam<PolarizationCase> {};

TEST_P(PolarizationRun, PowersSplitAsTheEllipse) {
  const PolarizationCase& c = GetParam();
  char state[64];
  std::snprintf(state, sizeof state, "%g %g", c.rho, c.eta);
  const auto [run, log] = RunCommandFile(BeamFile(Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                                                          {"Index of environment", "1.0"},
                                                          {"BCX,BCY", "0 0"},
                                                          {"1/e radii Rmin,Rmax", "20 20"},
                                                          {"RA,THETA", "80 0"},
                                                          {"Aberrations", "N"},
                                                          {"Polarization RHO,ETA", state}},
                                                         Mesh(128, 300))));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const double r = c.rho * kPi / 180, e = c.eta * kPi / 180;
  const double x = std::pow(std::cos(r) * std::cos(e), 2) + std::pow(std::sin(r) * std::sin(e), 2);
  const Status s = LastStatus(log);
  ASSERT_TRUE(s.found) << log;
  EXPECT_NEAR(s.xpower, x, 0.0015) << log;
  EXPECT_NEAR(s.ypower, 1 - x, 0.0015) << log;
  EXPECT_NE(log.find(c.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    States, PolarizationRun,
    ::testing::Values(PolarizationCase{"AlongX", 0, 0, "Rho=  0.0000     Eta=  0.0000"},
                      PolarizationCase{"AlongY", 90, 0, "Rho= 90.0000"},
                      PolarizationCase{"NegativeRho", -30, 0, "Rho=330.0000"},
                      PolarizationCase{"FullTurn", 360, 10, "Rho=  0.0000     Eta= 10.0000"},
                      PolarizationCase{"SecondQuadrant", 120, 0, "Rho=120.0000"},
                      PolarizationCase{"ThirdQuadrant", 200, -15, "Rho=200.0000"},
                      PolarizationCase{"FourthQuadrant", 300, 25, "Rho=300.0000"},
                      PolarizationCase{"Elliptic", 30, 20, "Eta= 20.0000"},
                      PolarizationCase{"RightCircular", 70, 45, "Eta= 45.0000"},
                      PolarizationCase{"LeftCircular", 10, -45, "Eta=-45.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Command-file values that leave the beam undefined end the run, naming what is wrong.
struct RefusalCase {
  const char* name;
  Lines lines;
  const char* logged;
};

const Lines kCentred = {{"Index of environment", "1.0"}, {"BCX,BCY", "0 0"}};

std::vector<RefusalCase> RefusalCases() {
  const Lines tail = Concat(kLinear, Mesh(64, 400));
  return {
      {"UniformBeamWithoutRadius",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"}}, kCentred),
              Concat({{"Radius of aperture", "0"}}, tail)),
       "ABORT: The aperture radius RA is not positive in line 7 of COMMAND.DAT"},
      {"ApertureHoldsNoMeshPoint",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "5000 0"},
               {"1/e radii Rmin,Rmax", "5 5"},
               {"RA,THETA", "10 0"}},
              tail),
       "holds no mesh point"},
      {"ProfileVanishesAtEveryMeshPoint",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
               {"Index of environment", "1.0"},
               {"BCX,BCY", "0.5 0"},
               {"1/e radii Rmin,Rmax", "1E-6 1E-6"},
               {"RA,THETA", "10 0"}},
              tail),
       "holds no light at its mesh points"},
      {"GaussianWithoutRadius",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"}}, kCentred),
              Concat({{"1/e radii Rmin,Rmax", "0 5"}, {"RA,THETA", "10 0"}}, tail)),
       "ABORT: A 1/e radius Rmin or Rmax is not positive"},
      {"EnvironmentBelowVacuum",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"}, {"Index of environment", "0.5"}}, tail),
       "ABORT: The environment's index is below 1"},
      {"UnboundedGeneralGaussian",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "GG"}}, kCentred),
              Concat({{"(a1,a2)", "1E-3 0"}, {"(b1,b2)", "2E-3 0"}, {"(c1,c2)", "1E-3 0"}}, tail)),
       "Unacceptable Parameters: a1 and c1 must be non-negative"},
      {"LaguerreWithoutBaseRadius",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "LG"}}, kCentred),
              Concat({{"Order parameters (Nr,Na)", "0 1"}, {"R0,Theta", "0 0"}}, tail)),
       "ABORT: The base radius R0 is not positive"},
      {"HermiteWithNegativeOrder",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "HG"}}, kCentred),
              Concat({{"Order parameters (Nx,Ny)", "-1 0"}}, tail)),
       "ABORT: An order Nx or Ny is negative or beyond 999"},
      {"LaguerreOrderBeyondItsField",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "LG"}}, kCentred),
              Concat({{"Order parameters (Nr,Na)", "0 1000"}}, tail)),
       "ABORT: An order Nr or Na is beyond 999 in magnitude"},
      {"UnknownSourceWord",
       Concat({{"Type: UB/SG/GG/LG/HG/LD", "XX"}, {"Index of environment", "1.0"}}, tail),
       "ABORT: Unknown beam type (not UB, SG, GG, LG, HG or LD) in line 4 of COMMAND.DAT"},
      {"UnknownAberrationLetter",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"}}, kCentred),
              Concat({{"Radius of aperture", "10"}, {"Aberrations", "Q"}},
                     Concat({{"Polarization RHO,ETA", "0 0"}}, Mesh(64, 400)))),
       "ABORT: Unknown aberrations (not N, S or Z) in line 8 of COMMAND.DAT"},
      {"DiodeWithoutDivergence",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "LD"}}, kCentred),
              Concat({{"PHI,PSI,DELTA", "0 10 0"}}, tail)),
       "ABORT: A divergence angle PHI or PSI lies outside (0,180) degrees"},
      {"EmptyMesh",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"}}, kCentred),
              Concat({{"Radius of aperture", "10"}}, Concat(kLinear, Mesh(0, 400)))),
       "ABORT: Mesh parameters are out of bound"},
      {"MeshBeyondTheArrays",
       Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "UB"}}, kCentred),
              Concat({{"Radius of aperture", "10"}}, Concat(kLinear, Mesh(512, 400)))),
       "ABORT: Array dimensions exceed upper bound NDIM"},
  };
}

// The highest order BEAM accepts makes a beam of unit power: its profile is formed in double
// precision and no longer overflows, however coarse the mesh.
TEST(IncidentBeamRun, HighestHermiteOrderGivesABeamOfUnitPower) {
  const Lines lines = Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "HG"}}, kCentred),
                             Concat({{"Order parameters (Nx,Ny)", "999 0"},
                                     {"Base 1/e radii RX0,RY0", "1 1"},
                                     {"RA,THETA", "190 0"}},
                                    Concat(kLinear, Mesh(64, 400))));
  const auto [run, log] = RunCommandFile(BeamFile(lines));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const Status status = LastStatus(log);
  ASSERT_TRUE(status.found) << log;
  EXPECT_NEAR(status.xpower, 1.0, 1e-5);
}

class RefusedBeam : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedBeam, EndsTheRunNamingTheValue) {
  const auto [run, log] = RunCommandFile(BeamFile(GetParam().lines));
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
  EXPECT_EQ(log.find("XPOWER="), std::string::npos) << "no beam was made\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Values, RefusedBeam, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

Lines GaussianWith(const Lines& aberrations) {
  return Concat(Concat({{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                        {"Index of environment", "1.0"},
                        {"BCX,BCY", "0 0"},
                        {"1/e radii Rmin,Rmax", "20 20"},
                        {"RA,THETA", "80 0"}},
                       aberrations),
                Concat({{"Polarization RHO,ETA", "0 0"}}, Mesh(128, 300)));
}

TEST(BeamAberrations, SeidelCoefficientsAreLoggedAndLeaveTheIntensityAlone) {
  const auto [run, log] =
      RunCommandFile(BeamFile(GaussianWith({{"Aberrations", "S"},
                                            {"Spherical C40", "0.25"},
                                            {"Coma C31,Phi31", "0.5 30"},
                                            {"Astigmatism C22,Phi22", "0 45"},
                                            {"Curvature C20", "-1.5"},
                                            {"Distortion C11,Phi11", "0.125 -90"}})));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  for (const char* line : {"     Aberrations: Seidel \n", "       Spherical: C40=  0.250000\n",
                           "       Coma: C31=  0.500000   Phi31=  30.00\n",
                           "       Astigmatism: C22=  0.000000   Phi22=  45.00\n",
                           "       Curvature: C20= -1.500000\n",
                           "       Distortion: C11=  0.125000   Phi11= -90.00\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  const Status s = LastStatus(log);
  EXPECT_NEAR(s.xpower, 1, 0.0015);
  EXPECT_NEAR(s.diam, 40, 0.2);
}

TEST(BeamAberrations, ZernikeSetReadsItsTwentyFourRecords) {
  Lines aberrations = {{"Aberrations", "Z"}};
  std::string lastLogged;
  for (int n = 1; n <= 8; ++n) {
    for (int m = n % 2; m <= n; m += 2) {
      const std::string c = "C" + std::to_string(n) + std::to_string(m);
      const std::string phi = "Phi" + std::to_string(n) + std::to_string(m);
      aberrations.push_back(m == 0 ? Lines::value_type{c, "0.01"}
                                   : Lines::value_type{c + "," + phi, "0.02 15"});
    }
  }
  ASSERT_EQ(aberrations.size(), 25u);
  const auto [run, log] = RunCommandFile(BeamFile(GaussianWith(aberrations)));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(log.find("       C88=  0.020000   Phi88=  15.00\n"), std::string::npos) << log;
  EXPECT_NE(log.find("       C80=  0.010000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Polarization state: Rho=  0.0000"), std::string::npos) << log;
}

TEST(BeamAberrations, AllZeroSeidelSetIsLoggedAsAsked) {
  const auto [run, log] = RunCommandFile(BeamFile(GaussianWith({{"Aberrations", "S"},
                                                                {"Spherical C40", "0"},
                                                                {"Coma C31,Phi31", "0 30"},
                                                                {"Astigmatism C22,Phi22", "0 0"},
                                                                {"Curvature C20", "0"},
                                                                {"Distortion C11,Phi11", "0 0"}})));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(log.find("Aberrations: Seidel \n"), std::string::npos) << log;
  EXPECT_NE(log.find("Phi31=  30.00"), std::string::npos) << log;
}

// An interactive, recorded session in W1 of a fresh directory.
struct TypedRun {
  EngineRun run;
  std::string log;
  std::string recorded;  // COMMAND.DAT
};

TypedRun RunTyped(const std::string& answers) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  // The box on the missing COMMAND.DAT, then Initial Settings as preset (recording on).
  TypedRun result{RunEngineBinary(dir.path(), {"W1", "256", "101", "NoRays"}, "\n\n" + answers), "",
                  ""};
  result.log = ReadSessionLog(dir, "W1");
  result.recorded = dir.Read("W1/COMMAND.DAT");
  return result;
}

std::string BeamPart(const std::string& log) {
  const auto at = log.find("INCIDENT AMPLITUDE DISTRIBUTION");
  return at == std::string::npos ? "" : log.substr(at, log.find("End of session") - at);
}

// An interactive user defines a beam with the dialogs; the recorded COMMAND.DAT, replayed in
// Zoom mode, gives the same key lines and the same beam.
TEST(InteractiveBeam, RecordingReplaysToTheSameBeam) {
  const auto [typed, typedLog, recorded] = RunTyped(
      "BEAM\nsg\n\n5 -5\n30 20\n150 30\n"
      "S\n1071=0.25\n1073=30\n\n"  // Seidel dialog: C40 and Phi31
      "30 10\n"
      "1086=128\n1088=500\n\n"  // Mesh Parameters: the Y fields follow the X fields
      "QUIT\n");
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  for (const std::string& line :
       {KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG"), KeyLine("Index of environment", "   1.0000000"),
        KeyLine("1/e radii Rmin,Rmax", "   30.000000       20.000000"),
        KeyLine("Aberrations", "Seidel"), KeyLine("Spherical C40", "  0.25000000"),
        KeyLine("Coma C31,Phi31", "   0.0000000       30.000000"),
        KeyLine("Polarization RHO,ETA", "   30.000000       10.000000"),
        KeyLine("NMAX,NMAY", "   128   128"),
        KeyLine("LMAX,LMAY", "   500.00000       500.00000")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_NEAR(LastStatus(typedLog).diam, GaussianDiam(20, 30), 0.1) << typedLog;

  const auto [zoom, replayLog] = RunCommandFile(recorded);
  ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << zoom.err;
  ASSERT_FALSE(LastStatusText(typedLog).empty()) << typedLog;
  EXPECT_EQ(LastStatusText(replayLog), LastStatusText(typedLog)) << replayLog;
  EXPECT_EQ(BeamPart(replayLog), BeamPart(typedLog));
}

// Refused answers are asked again: an index below 1, a general Gaussian without a bound (with
// its box), and a mesh whose aperture holds no point (the dialog comes back). The recording
// holds only what was accepted and replays to the same beam.
TEST(InteractiveBeam, RefusedAnswersAreAskedAgainAndOnlyAcceptedOnesRecorded) {
  const auto [typed, typedLog, recorded] = RunTyped(
      "BEAM\nGG\n0.99\n1.25\n300 0\n"
      "1E-3 0\n2E-3 0\n1E-3 0\n\n"  // b1^2 > a1 c1, then the box
      "1E-3 0\n0 1E-4\n1E-3 0\n40\nN\n0 0\n"
      "\n"             // default mesh of 10 RA about the origin misses the beam
      "1088=1000\n\n"  // a wider one holds it
      "QUIT\n");
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  EXPECT_NE(typed.err.find("Unacceptable Parameters"), std::string::npos) << typed.err;
  EXPECT_NE(typedLog.find("holds no mesh point: please choose another mesh"), std::string::npos)
      << typedLog;
  EXPECT_NE(recorded.find(KeyLine("Index of environment", "   1.2500000")), std::string::npos)
      << recorded;
  EXPECT_EQ(recorded.find("2.0000000E-03"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(KeyLine("LMAX,LMAY", "   1000.0000       1000.0000")), std::string::npos)
      << recorded;
  const Status s = LastStatus(typedLog);
  EXPECT_NEAR(s.cenx, 300, 0.02) << typedLog;
  EXPECT_NEAR(s.xpower, 1, 0.0015) << typedLog;

  const auto [zoom, replayLog] = RunCommandFile(recorded);
  ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << zoom.err;
  EXPECT_EQ(LastStatusText(replayLog), LastStatusText(typedLog)) << replayLog;
}

// Step mode shows the aberration and mesh dialogs with the file's values; left alone, they give
// the beam a Zoom run gives.
TEST(SteppedBeam, DialogsLeftAloneGiveTheZoomBeam) {
  const std::string commands = BeamFile(GaussianWith({{"Aberrations", "S"},
                                                      {"Spherical C40", "0.12345678"},
                                                      {"Coma C31,Phi31", "0.5 30"},
                                                      {"Astigmatism C22,Phi22", "0 0"},
                                                      {"Curvature C20", "0"},
                                                      {"Distortion C11,Phi11", "0 0"}}));
  const auto [step, stepLog] = RunCommandFile(commands, {"W1", "STEP", "256", "101", "NoRays"});
  ASSERT_EQ(step.exitStatus, 0) << step.out << step.err;
  EXPECT_NE(step.err.find("Primary (Seidel) Aberration Coefficients"), std::string::npos);
  EXPECT_NE(step.err.find("Mesh Parameters"), std::string::npos);
  const auto [zoom, zoomLog] = RunCommandFile(commands);
  ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << zoom.err;
  EXPECT_EQ(LastStatusText(stepLog), LastStatusText(zoomLog)) << stepLog;
  EXPECT_EQ(BeamPart(stepLog), BeamPart(zoomLog));
  // The aberrations change the phase only: unit power along X, DIAM of the round waist.
  const Status s = LastStatus(zoomLog);
  ASSERT_TRUE(s.found) << zoomLog;
  EXPECT_NEAR(s.xpower, 1, 0.0015) << zoomLog;
  EXPECT_NEAR(s.diam, GaussianDiam(20, 20), 0.2) << zoomLog;
}

// The demo's beam (RA 400 on a pixel of 10) with a Seidel curvature C20 in waves: a phase the
// mesh cannot sample (more than half a wave between neighbouring points, or 1e16 waves, which
// single precision keeps to no fraction and which acted as none) gets GENL's "Mesh is too coarse"
// note, in the log and on stderr, naming the line; the run goes on.
struct AberrationSamplingCase {
  const char* name;
  std::string c20;
  bool noted;
};

void PrintTo(const AberrationSamplingCase& c, std::ostream* os) { *os << c.name; }

class AberrationSampling : public ::testing::TestWithParam<AberrationSamplingCase> {};

TEST_P(AberrationSampling, IsNotedInTheLogAndOnStderrNamingTheLine) {
  const AberrationSamplingCase& c = GetParam();
  const std::string commands =
      WithLine(DemoCommands(), "Aberrations",
               KeyLine("Aberrations", "S") + KeyLine("Spherical C40", "0") +
                   KeyLine("Coma C31,Phi31", "0 0") + KeyLine("Astigmatism C22,Phi22", "0 0") +
                   KeyLine("Curvature C20", c.c20) + KeyLine("Distortion C11,Phi11", "0 0"));
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands);
  const EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"}, "", options);
  const std::string log = dir.Read("RUN/SESSION.DAT");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string note = "Note: Mesh is too coarse for the aberration phase-factor";
  if (!c.noted) {
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(log.find(note), std::string::npos) << log;
    return;
  }
  const std::size_t at = NamedLine(commands, "Curvature C20").first;
  const std::string line =
      "line " + std::to_string(1 + std::count(commands.begin(), commands.begin() + at, '\n')) +
      " of COMMAND.DAT";
  ExpectInOrder(run.err, {note, line, "working subdirectory RUN"});
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  ExpectInOrder(log, {note, line});
}

INSTANTIATE_TEST_SUITE_P(
    Demo, AberrationSampling,
    ::testing::Values(AberrationSamplingCase{"CurvatureOfWavesSinglePrecisionDrops", "1e16", true},
                      AberrationSamplingCase{"CurvatureAliasedOnThePixel", "1e3", true},
                      AberrationSamplingCase{"CurvatureTheMeshSamples", "10", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
