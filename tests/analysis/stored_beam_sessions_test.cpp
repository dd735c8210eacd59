// SAVE, STOR, READ, INTF and MODE in whole engine runs: the engine's session loop runs in this
// process with a dispatch table of the real option routines and a few test words of its own -
// BEAM fills the mesh with a closed-form beam, ZCMP computes the Z component, DARK replaces the
// beam by another, CUTF truncates a stored file and PEEK keeps a snapshot of the beam.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/analysis/stored_distribution.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/beam_interference.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/guided_mode.h"
#include "engine/waveoptics/longitudinal_component.h"
#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"
#include "tests/support/command_lines.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Block;
using testing::KeyLine;
using testing::SameCorner;
using testing::ScriptedTerminal;
using testing::TempDir;

// The same 64 is passed to the engine in Session::Run, so the mesh BEAM sets and the size the
// engine is started with should be changed together.
constexpr int kMesh = 64;
constexpr float kLength = 32;
constexpr float kRadius = 4;  // 1/e amplitude radius of the test beam

// One PEEK of the engine's state. The read-back and interference tests compare two snapshots taken
// at different moments of one run, so a snapshot has to keep its own state and not follow the
// context as later words change it.
struct Snapshot {
  MESH mesh;
  BEAMST beamst;
  BSTATS bstats;
  ComplexArray ax, ay, az, wrky;
};

// The test beam: a unit-power Gaussian along X (a Laguerre-Gaussian mode of order 0) and a
// weaker, displaced one along Y, with a gentle curvature about an off-axis centre.
GuidedMode TestMode(float mcx = 0) {
  // Radius and aperture are repeated as text in LaunchGaussian ("4 0" and "100"). The overlap of 1
  // expected there holds only while both describe the same mode, so a change here needs the same
  // change in that command text.
  GuidedMode mode;
  mode.r0 = kRadius;
  mode.ra = 100;
  mode.mcx = mcx;
  return mode;
}

// Takes the place of a real source option. It sets the mesh first because the loop below takes its
// coordinates from it, and it leaves the beam statistics alone; those come from the
// computeBeamStatistics service set up in Session::Run.
int FillTestBeam(EngineContext& context, double cr) {
  context.mesh.Set(kMesh, kMesh, kLength, kLength);
  BEAMST& beamst = context.beamst;
  beamst.NVIRON = 1;
  beamst.AXON = beamst.AYON = true;
  beamst.CR = cr;
  // The centre leaves the axis only when there is curvature. With cr = 0.01 the file and the MODE
  // tests have the non-zero values 1.5 and -0.5 to follow; with cr = 0 everything about the
  // curvature is zero.
  beamst.XC = cr != 0 ? 1.5f : 0;
  beamst.YC = cr != 0 ? -0.5f : 0;
  const MESH& mesh = context.mesh;
  // Mesh points and array elements are counted from 1, so the loops include kMesh itself.
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      context.arrays.AX(j, k) = GuidedModeValue(TestMode(), mesh.X(j), mesh.Y(k), 0);
      // The subtraction centres the Y part at x = 2, and half the amplitude means a quarter of the
      // power. The two polarizations therefore differ, and a mix-up of AX and AY cannot pass
      // unnoticed.
      context.arrays.AY(j, k) = 0.5f * GuidedModeValue(TestMode(), mesh.X(j) - 2, mesh.Y(k), 0.3f);
    }
  }
  return 1;
}

// Runs one command script in a temporary directory of its own. Run writes the script, starts the
// engine and returns its exit status; the log, the dialogue and the peeks are meant to be read
// afterwards. Some table entries capture this, so the object has to stay in place while Run is
// executing. Peeks are appended and not cleared, which is why the tests use a new Session for each
// run.
class Session {
 public:
  explicit Session(double cr = 0) : cr_(cr) {}

  int Run(const std::string& commands, const std::string& mode = "ZOOM") {
    // The closing QUIT block is added here, so callers pass only the blocks they test. A test that
    // expects an early end therefore needs a PEEK after the failing word, or the exit status, to
    // show that the rest was not run.
    dir_.Write("W1/COMMAND.DAT", "!!!!!\n" + commands + Block("End of session", "QUIT"));
    EngineServices services;
    // The test words do not fill bstats themselves. The power, flux and peak values that the tests
    // compare depend on this service being supplied.
    services.computeBeamStatistics = [](EngineContext& c) { ComputeBeamStatistics(c); };
    using G = ResultGroup;
    services.options = {
        {"BEAM", "Initial distribution", G::kB,
         [this](EngineContext& c) { return FillTestBeam(c, cr_); }},
        {"DARK", "", G::kB,
         [](EngineContext& c) {
           // Mesh, medium and polarization flags all differ from what BEAM leaves (16 points
           // against 64 in X, 1.5 against 1 for NVIRON). A READ that failed to restore one of them
           // would then leave a visible difference, where reading back over the unchanged beam
           // would hide it.
           c.mesh.Set(16, 8, 3, 2);
           c.beamst = BEAMST{.AXON = true, .NVIRON = 1.5f};
           c.arrays.AX(1, 1) = Complex(1);
           return 1;
         }},
        {"ZCMP", "", G::kG,
         [](EngineContext& c) {
           // Needs the transverse beam in place, so ZCMP comes after BEAM in a script. The
           // read-back test checks AZON after it, to be sure that there is a Z component to store.
           ComputeLongitudinalComponent(c);
           return 0;
         }},
        {"CUTF", "", G::kC,
         [this](EngineContext&) {
           // The file must already exist, since both filesystem calls throw when it does not. CUTF
           // therefore has to follow a Save(), which uses this same name.
           std::filesystem::resize_file(dir_ / "W1/COPY.DST",
                                        std::filesystem::file_size(dir_ / "W1/COPY.DST") - 9);
           return 1;
         }},
        {"PEEK", "", G::kC,
         [this](EngineContext& c) {
           // The order of the initializers must follow the order of the members in Snapshot. Four
           // of them have the same type, so the compiler would accept ax, ay, az and wrky in the
           // wrong order.
           peeks_.push_back(Snapshot{c.mesh, c.beamst, c.bstats, c.arrays.AX, c.arrays.AY,
                                     c.arrays.AZ, c.arrays.WRKY});
           return 1;
         }},
        {"SAVE", "Store distribution", G::kC, StoreDistribution},
        {"STOR", "Store distribution", G::kC, StoreDistribution},
        {"READ", "Retrieve a distribution", G::kR, RetrieveDistribution},
        {"INTF", "Two-beam interference", G::kA, InterfereWithStoredBeam},
        {"MODE", "Launch guided mode", G::kA, LaunchGuidedMode},
    };
    // "W1" names the directory under the temporary path where the script was written above and
    // where SessionLog looks for the log, so the three uses must agree.
    return RunEngine({"W1", mode, "64", "101", "NoRays"}, terminal_.console, services, dir_.path());
  }

  const std::vector<Snapshot>& peeks() const { return peeks_; }
  std::string SessionLog() const { return ReadSessionLog(dir_, "W1"); }
  std::string Dialogue() const { return terminal_.Dialogue(); }
  const TempDir& dir() const { return dir_; }

 private:
  double cr_;
  TempDir dir_;
  ScriptedTerminal terminal_{""};
  std::vector<Snapshot> peeks_;
};

const std::string kBeam = Block("Initial distribution", "BEAM");
const std::string kPeek = Block("", "PEEK");

// Stores under the fixed name that CUTF truncates and that the READ and INTF scripts ask for; a
// different name here would break all of them.
std::string Save(const std::string& word = "SAVE") {
  return Block("Store distribution", word) + KeyLine("File name", "COPY.DST");
}

// The order of the script is the point: peek at the beam, store it, overwrite it with DARK, read
// it back, peek again. The non-zero curvature makes the CR, XC and YC comparisons meaningful.
TEST(StoredBeamSession, SaveThenReadRestoresTheBeamBitForBit) {
  Session session(0.01);
  const int status = session.Run(kBeam + Block("", "ZCMP") + kPeek + Save("STOR") +
                                 Block("", "DARK") + Block("Retrieve a distribution", "READ") +
                                 KeyLine("File name", "COPY.DST") + kPeek);
  ASSERT_EQ(status, 0) << session.Dialogue();
  // Fatal on purpose, because the two indexed accesses below would run past the end if a PEEK had
  // not been reached.
  ASSERT_EQ(session.peeks().size(), 2u);
  const Snapshot& saved = session.peeks()[0];
  const Snapshot& read = session.peeks()[1];
  EXPECT_TRUE(saved.beamst.AZON);
  EXPECT_TRUE(read.beamst.AXON && read.beamst.AYON && read.beamst.AZON);
  // Compared exactly, not within a tolerance: any rounding on the way to the file or back is a
  // failure.
  EXPECT_EQ(read.beamst.CR, saved.beamst.CR);
  EXPECT_EQ(read.beamst.XC, saved.beamst.XC);
  EXPECT_EQ(read.beamst.YC, saved.beamst.YC);
  EXPECT_EQ(read.beamst.NVIRON, saved.beamst.NVIRON);
  EXPECT_EQ(read.mesh.NMAX, saved.mesh.NMAX);
  EXPECT_EQ(read.mesh.LMAY, saved.mesh.LMAY);
  EXPECT_EQ(read.mesh.DX, saved.mesh.DX);
  // These have to be equal to the last bit too, whether they come from the file or are computed
  // again from the restored samples.
  EXPECT_EQ(read.bstats.FLUX, saved.bstats.FLUX);
  EXPECT_EQ(read.bstats.PEAK, saved.bstats.PEAK);
  EXPECT_EQ(read.bstats.XPOWER, saved.bstats.XPOWER);
  EXPECT_TRUE(SameCorner(read.ax, saved.ax, saved.mesh));
  EXPECT_TRUE(SameCorner(read.ay, saved.ay, saved.mesh));
  EXPECT_TRUE(SameCorner(read.az, saved.az, saved.mesh));
  EXPECT_TRUE(SameCorner(read.wrky, saved.wrky, saved.mesh));
  const std::string log = session.SessionLog();
  EXPECT_NE(log.find("     Distribution stored in COPY.DST"), std::string::npos) << log;
  EXPECT_NE(log.find("     Distribution retrieved from COPY.DST"), std::string::npos) << log;
}

TEST(StoredBeamSession, ATruncatedFileEndsACommandFileRunNamingTheFault) {
  Session session;
  const int status =
      session.Run(kBeam + Save() + Block("", "CUTF") + Block("Retrieve a distribution", "READ") +
                  KeyLine("File name", "COPY.DST") + kPeek);
  EXPECT_EQ(status, kExitFatalInput);
  // The PEEK stands after the READ, so an empty list shows that the run stopped at the damaged
  // file and did not go on with a partly read beam.
  EXPECT_TRUE(session.peeks().empty());
  const std::string log = session.SessionLog();
  EXPECT_NE(log.find("     ERROR: Cannot read the file COPY.DST"), std::string::npos) << log;
  EXPECT_NE(log.find("truncated"), std::string::npos) << log;
}

TEST(StoredBeamSession, AMissingFileEndsACommandFileRun) {
  Session session;
  const int status = session.Run(kBeam + Block("Retrieve a distribution", "READ") +
                                 KeyLine("File name", "NONE.DST"));
  EXPECT_EQ(status, kExitFatalInput);
  EXPECT_NE(session.SessionLog().find("     ABORT: Input file NONE.DST does not exist"),
            std::string::npos);
}

TEST(StoredBeamSession, InterferenceWithAMissingFileEndsTheRun) {
  Session session;
  // The name is given without an extension and the expected message says AB.DST, so the extension
  // has to be supplied before the file is looked for. No scale factor follows in the script, since
  // the run must end before it is asked for.
  const int status = session.Run(kBeam + Block("Two-beam interference", "INTF") +
                                 KeyLine("Input-file name", "AB") + kPeek);
  EXPECT_EQ(status, kExitFatalInput);
  EXPECT_TRUE(session.peeks().empty());
  EXPECT_NE(session.SessionLog().find("     Input file   AB.DST cannot be found\n     " +
                                      std::string(35, '*')),
            std::string::npos)
      << session.SessionLog();
}

// A beam and its stored copy added with Alpha = exp(i PHI): 4, 2 and 0 times the power.
struct Phase {
  const char* phi;
  double factor;
};

void PrintTo(const Phase& p, std::ostream* os) { *os << p.phi << " deg"; }

class InterferenceSession : public ::testing::TestWithParam<Phase> {};

TEST_P(InterferenceSession, PowerOfTheSumFollowsThePhase) {
  Session session(0.01);
  const int status =
      session.Run(kBeam + kPeek + Save() + Block("Two-beam interference", "INTF") +
                  KeyLine("Input-file name", "COPY.DST") +
                  KeyLine("Scale-factor (A,PHI)", std::string("1.0 ") + GetParam().phi) + kPeek);
  ASSERT_EQ(status, 0) << session.Dialogue();
  ASSERT_EQ(session.peeks().size(), 2u);
  const BSTATS& before = session.peeks()[0].bstats;
  const BSTATS& after = session.peeks()[1].bstats;
  // The tolerance is a fraction of the incident power and not of the expected one, which is 0 at
  // 180 degrees and would leave no room for rounding.
  EXPECT_NEAR(after.XPOWER, GetParam().factor * before.XPOWER, 1e-4 * before.XPOWER);
  EXPECT_NEAR(after.YPOWER, GetParam().factor * before.YPOWER, 1e-4 * before.XPOWER);
  // The session starts with a curvature of 0.01, so this zero is a result of INTF and not the
  // value it found.
  EXPECT_EQ(session.peeks()[1].beamst.CR, 0.0);
  EXPECT_NE(session.SessionLog().find("     Input distribution read from COPY.DST"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Phases, InterferenceSession,
                         ::testing::Values(Phase{"0", 4}, Phase{"90", 2}, Phase{"180", 0}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.phi, "degrees");
                         });

// MODE with the Gaussian the beam is made of; the overlap lines report its amplitude.
std::string LaunchGaussian(const std::string& centre) {
  return Block("Launch guided mode", "MODE") + KeyLine("Laguerre/Hermite Gauss", "LG") +
         KeyLine("MCX,MCY", centre) + KeyLine("Order parameters (Nr,Na)", "0 0") +
         KeyLine("1/e radius R0,Theta", "4 0") + KeyLine("Radius of aperture", "100") +
         KeyLine("Multiply curvature (Y/N)", "N");
}

// Reads the 12 characters after the key, the width of a number such as 0.100000E+01. A missing
// line is reported with EXPECT because ASSERT cannot be used in a function that returns a value;
// the -1 returned then lies outside the range of an amplitude, so the caller's comparison fails as
// well.
float OverlapAmplitude(const std::string& log) {
  const std::string key = "Overlap integral for X-polarization: (Amplitude, Phase)=(";
  const std::size_t at = log.find(key);
  EXPECT_NE(at, std::string::npos) << log;
  return at == std::string::npos ? -1 : std::stof(log.substr(at + key.size(), 12));
}

TEST(ModeSession, OwnModeOverlapsFullyAndADisplacedOneByTheGaussianFactor) {
  Session own;
  ASSERT_EQ(own.Run(kBeam + LaunchGaussian("0 0")), 0) << own.Dialogue();
  EXPECT_NEAR(OverlapAmplitude(own.SessionLog()), 1.0, 1e-4);
  EXPECT_NE(own.SessionLog().find("(Intrinsic Power)=0.100000E+01"), std::string::npos);

  Session displaced;
  ASSERT_EQ(displaced.Run(kBeam + LaunchGaussian("3 0")), 0) << displaced.Dialogue();
  const float amplitude = OverlapAmplitude(displaced.SessionLog());
  // Two equal Gaussians of 1/e radius R a distance d apart overlap with amplitude exp(-d^2 /
  // 2R^2). For d = 3 and R = 4 that is exp(-9/32), about 0.755, and its square is exp(-9/16),
  // about 0.570.
  EXPECT_NEAR(amplitude * amplitude, std::exp(-9.0 / (kRadius * kRadius)), 1e-4);
}

TEST(ModeSession, OrthogonalModeOverlapsNothing) {
  Session session;
  // Order 1 in x is odd about the centre while the X part of the beam is even, so the
  // contributions from the two sides cancel. The radii equal the beam's, and both are centred on
  // the axis.
  const std::string launch =
      Block("Launch guided mode", "MODE") + KeyLine("Laguerre/Hermite Gauss", "HG") +
      KeyLine("MCX,MCY", "0 0") + KeyLine("Order parameters (Nx,Ny)", "1 0") +
      KeyLine("Base 1/e radii RX0,RY0", "4 4") + KeyLine("RA,THETA", "100 0") +
      KeyLine("Multiply curvature (Y/N)", "N");
  ASSERT_EQ(session.Run(kBeam + launch), 0) << session.Dialogue();
  EXPECT_NEAR(OverlapAmplitude(session.SessionLog()), 0.0, 1e-5);
}

TEST(ModeSession, AnUnknownModeTypeEndsTheRun) {
  Session session;
  // The script gives no further answers after the type, so the engine has to stop at XG itself.
  const int status = session.Run(kBeam + Block("Launch guided mode", "MODE") +
                                 KeyLine("Laguerre/Hermite Gauss", "XG") + kPeek);
  EXPECT_EQ(status, kExitFatalInput);
  EXPECT_TRUE(session.peeks().empty());
  EXPECT_NE(session.SessionLog().find("ABORT"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// The centre (1, 2) differs from the incident curvature centre (1.5, -0.5), so the curvature test
// can tell a centre that was moved from one that was left alone.
std::string LaunchLaguerre(const std::string& orders, const std::string& curvature) {
  return Block("Launch guided mode", "MODE") + KeyLine("Laguerre/Hermite Gauss", "LG") +
         KeyLine("MCX,MCY", "1 2") + KeyLine("Order parameters (Nr,Na)", orders) +
         KeyLine("1/e radius R0,Theta", "4 0") + KeyLine("Radius of aperture", "15") +
         KeyLine("Multiply curvature (Y/N)", curvature);
}

// Y folds the incident curvature into the launched field; N keeps it, centred on the mode.
struct CurvatureAnswer {
  const char* answer;
  double cr;
  float xc, yc;
};

void PrintTo(const CurvatureAnswer& a, std::ostream* os) { *os << a.answer; }

class ModeCurvatureSession : public ::testing::TestWithParam<CurvatureAnswer> {};

TEST_P(ModeCurvatureSession, AnswerDecidesTheCurvatureLeftBeside) {
  Session session(0.01);
  ASSERT_EQ(session.Run(kBeam + LaunchLaguerre("0 1", GetParam().answer) + kPeek), 0)
      << session.Dialogue();
  ASSERT_EQ(session.peeks().size(), 1u);
  const BEAMST& beamst = session.peeks()[0].beamst;
  EXPECT_EQ(beamst.CR, GetParam().cr);
  EXPECT_EQ(beamst.XC, GetParam().xc);
  EXPECT_EQ(beamst.YC, GetParam().yc);
}

INSTANTIATE_TEST_SUITE_P(Answers, ModeCurvatureSession,
                         ::testing::Values(CurvatureAnswer{"Y", 0, 0, 0},
                                           CurvatureAnswer{"N", 0.01, 1, 2},
                                           CurvatureAnswer{"X", 0.01, 1, 2}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.index, "answer",
                                                                info.param.answer);
                         });

// Orders from a command file: out of range ends the run.
struct Orders {
  const char* type;
  const char* orders;
  int status;
};

void PrintTo(const Orders& o, std::ostream* os) { *os << o.type << " " << o.orders; }

class ModeOrdersSession : public ::testing::TestWithParam<Orders> {};

TEST_P(ModeOrdersSession, RangeIsCheckedInTheCommandFile) {
  Session session;
  // The conversion to std::string makes this a comparison of the text; two char pointers would be
  // compared by address. The result selects the prompts below, as the two types ask for radius,
  // aperture and angle in different groupings.
  const bool laguerre = std::string(GetParam().type) == "LG";
  const std::string launch =
      Block("Launch guided mode", "MODE") + KeyLine("Laguerre/Hermite Gauss", GetParam().type) +
      KeyLine("MCX,MCY", "0 0") +
      KeyLine(laguerre ? "Order parameters (Nr,Na)" : "Order parameters (Nx,Ny)",
              GetParam().orders) +
      // A small aperture: single precision holds polynomials of these orders only near the
      // centre (the intrinsic-power warning follows, and the run goes on).
      (laguerre ? KeyLine("1/e radius R0,Theta", "2 0") + KeyLine("Radius of aperture", "1")
                : KeyLine("Base 1/e radii RX0,RY0", "2 2") + KeyLine("RA,THETA", "1 0")) +
      KeyLine("Multiply curvature (Y/N)", "N");
  EXPECT_EQ(session.Run(kBeam + launch), GetParam().status) << session.Dialogue();
}

// For LG the limits are met on both sides: 99 and -99 pass, 100 and -100 do not, and Nr may not be
// negative. For HG the cases show only that 150 passes and that 1000 and a negative order are
// refused.
INSTANTIATE_TEST_SUITE_P(Orders, ModeOrdersSession,
                         ::testing::Values(Orders{"LG", "99 -99", 0}, Orders{"LG", "100 0", 1},
                                           Orders{"LG", "0 -100", 1}, Orders{"LG", "-1 0", 1},
                                           Orders{"HG", "150 0", 0}, Orders{"HG", "0 -1", 1},
                                           Orders{"HG", "1000 0", 1}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.type, info.param.orders);
                         });

// The highest orders MODE accepts are evaluated in double precision over the whole aperture: the
// mode is launched with finite samples and a finite intrinsic power (here below 1, as the
// aperture cuts the mode), where single-precision polynomials gave no mode at all.
TEST(ModeSession, AModeOfTheHighestOrdersIsLaunchedWithFiniteSamples) {
  Session session;
  const int status = session.Run(
      kBeam + Block("Launch guided mode", "MODE") + KeyLine("Laguerre/Hermite Gauss", "LG") +
      KeyLine("MCX,MCY", "0 0") + KeyLine("Order parameters (Nr,Na)", "99 -99") +
      KeyLine("1/e radius R0,Theta", "2 0") + KeyLine("Radius of aperture", "15") +
      KeyLine("Multiply curvature (Y/N)", "N") + kPeek);
  ASSERT_EQ(status, 0) << session.Dialogue();
  ASSERT_EQ(session.peeks().size(), 1u);
  const Snapshot& launched = session.peeks()[0];
  for (int k = 1; k <= launched.mesh.NMAY; ++k) {
    for (int j = 1; j <= launched.mesh.NMAX; ++j) {
      // A fatal check, so that one bad mode gives a single message with its indices and not one
      // for each of the mesh points.
      ASSERT_TRUE(std::isfinite(std::abs(launched.ax(j, k)))) << j << "," << k;
    }
  }
  const std::string log = session.SessionLog();
  const std::string key = "(Intrinsic Power)=";
  const std::size_t at = log.find(key);
  ASSERT_NE(at, std::string::npos) << log;
  const double power = std::stod(log.substr(at + key.size(), 12));
  // The two bounds also catch a power that is not a number, since both comparisons are then false.
  EXPECT_GT(power, 0.0);
  EXPECT_LT(power, 1.0);
  EXPECT_EQ(log.find("cannot be evaluated"), std::string::npos) << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
