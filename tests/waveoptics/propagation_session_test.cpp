// PROP and XTRC in whole Zoom runs of hand-written command files, through the engine's own
// session loop. The incident-beam option is stood in for by a routine that fills AX with a
// closed-form Gaussian waist (mesh length, then waist radius, centre and tilt from COMMAND.DAT),
// and every recomputation of the statistics is kept for the checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/parameter_input.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/phase_amplitude_extraction.h"
#include "engine/waveoptics/propagate_in_environment.h"
#include "tests/support/case_names.h"
#include "tests/support/command_file_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// FillWaist sets the mesh to this size and RunCommands passes the same number on the command line.
// With a mesh length of 256 the samples are 1 apart.
constexpr int kMesh = 256;

// Held by value, because the next step of the session overwrites the context's records.
struct Snapshot {
  MESH mesh;
  BEAMST beamst;
  BSTATS bstats;
};

// Reads its two lines in the order Waist writes them. After its return value of 1 the session
// recomputes the statistics, which gives the snapshot of the starting beam.
int FillWaist(EngineContext& context) {
  const float length = ReadReal(context, {.prompt = "Mesh length: "});
  const auto [w0, x0, u] = ReadRealTriple(context, {.prompt = "Waist, centre, tilt: "});
  context.mesh.Set(kMesh, kMesh, length, length);
  context.beamst.AXON = true;
  context.beamst.AYON = false;
  // The waist has a flat phase, so a curvature left by an earlier beam must not stay in the
  // records.
  context.beamst.CR = 0;
  FillGaussianWaist(context.mesh, context.arrays.AX, w0, x0, 0, u);
  return 1;
}

// When the commands begin with Waist, snapshot 0 is the session start, 1 the waist and 2 the
// result of the first step that recomputes. A run that ends early has fewer, so check status or
// size before indexing.
struct SessionRun {
  int status = -1;
  std::vector<Snapshot> snapshots;  // after each recomputation, the first at session start
  std::string log;                  // SESSION.DAT
};

// Adds the QUIT line itself, so callers pass only the steps. The log is read into the result
// before the temporary directory goes out of scope.
SessionRun RunCommands(const std::string& commands) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands + KeyLine("End of session", "QUIT"));
  SessionRun run;
  EngineServices services;
  // The statistics are computed first and copied afterwards, so a snapshot shows the state after
  // the step. The lambda refers to run, which outlives the RunEngine call.
  services.computeBeamStatistics = [&run](EngineContext& context) {
    ComputeBeamStatistics(context);
    run.snapshots.push_back({context.mesh, context.beamst, context.bstats});
  };
  services.options = {{"BEAM", "Initial distribution", ResultGroup::kB, FillWaist},
                      {"PROP", "Propagate in environment", ResultGroup::kA, PropagateInEnvironment},
                      {"XTRC", "Extract phase/amplitude", ResultGroup::kB, ExtractPhaseAmplitude}};
  // No keys are scripted, so the answers have to come from the command file.
  ScriptedTerminal terminal("");
  run.status = RunEngine({"RUN", "ZOOM", std::to_string(kMesh), "101", "NoRays"}, terminal.console,
                         services, dir.path());
  run.log = ReadSessionLog(dir, "RUN");
  return run;
}

// Nine significant digits are enough to bring any float back unchanged from its text.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string Waist(double length, double w0, double x0 = 0, double u = 0) {
  return KeyLine("Initial distribution", "BEAM") + KeyLine("Mesh length", Number(length)) +
         KeyLine("Waist", Number(w0) + " " + Number(x0) + " " + Number(u));
}

// The lines stand in the order PROP reads them. Smax is written for FRNHF too, since its line is
// read even though the value is ignored. Not for a zero distance: PROP then stops after the
// curvature question and the remaining lines would be left for the menu.
std::string Prop(double z, const std::string& regime = "DFRNL", const std::string& multiply = "N",
                 const std::string& reposition = "N", double smax = 0.5) {
  return KeyLine("Propagate in environment", "PROP") + KeyLine("Propagation distance", Number(z)) +
         KeyLine("Multiply curvature (Y/N)", multiply) +
         KeyLine("Reposition beam (Y/N)", reposition) + KeyLine("Propagation regime", regime) +
         KeyLine("Smax", Number(smax)) + KeyLine("Scalar/Quasi-vector", "SC");
}

std::string Xtrc(const std::string& answer) {
  return KeyLine("Extract phase/amplitude", "XTRC") + KeyLine("Phi=0/Amp=flat/Conjugate", answer);
}

// The Rayleigh range is pi w0^2, about 201, and the waist is 1/32 of the 256 mesh, which leaves
// room for the beam to spread.
constexpr double kW0 = 8;

// --- DFRNL and XFRNL follow the Gaussian beam; the power stays. ---

struct SpreadCase {
  std::string regime;
  double zOverRayleigh;
};

class PropSpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(PropSpreadTest, DiameterFollowsTheGaussianBeam) {
  const double z = GetParam().zOverRayleigh * RayleighRange(kW0);
  const SessionRun run = RunCommands(Waist(256, kW0) + Prop(z, GetParam().regime));
  ASSERT_EQ(run.status, 0) << run.log;
  ASSERT_EQ(run.snapshots.size(), 3u);
  // The radius is w0 sqrt(1 + (z/zR)^2): at two Rayleigh ranges 8 becomes about 17.9, a diameter
  // of 35.8.
  const double w = GaussianRadius(kW0, z);
  EXPECT_NEAR(run.snapshots[1].bstats.DIAM, 2 * kW0, 0.01 * 2 * kW0);
  EXPECT_NEAR(run.snapshots[2].bstats.DIAM, 2 * w, 0.01 * 2 * w);
  // Comparing with the power just after BEAM makes the check independent of how the waist is
  // normalised.
  EXPECT_NEAR(run.snapshots[2].bstats.XPOWER / run.snapshots[1].bstats.XPOWER, 1, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Regimes, PropSpreadTest,
                         ::testing::Values(SpreadCase{"DFRNL", 0.5}, SpreadCase{"DFRNL", 2},
                                           SpreadCase{"XFRNL", 1}, SpreadCase{"XFRNL", 3}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.regime, "z",
                                                                info.param.zOverRayleigh);
                         });

// --- Far field, a second far-field step on the curvature, and back to the waist. ---

TEST(PropFarFieldTest, FarFieldMeshCurvatureBookkeepingAndRefocusing) {
  // About 10053 and 5027, so the second step lengthens the total distance by a factor of 1.5.
  const double z1 = 50 * RayleighRange(kW0), z2 = 25 * RayleighRange(kW0);
  const SessionRun run = RunCommands(Waist(256, kW0) + Prop(z1, "FRNHF") + Prop(z2, "FRNHF") +
                                     Xtrc("C") + Prop(z1 + z2, "FRNHF"));
  ASSERT_EQ(run.status, 0) << run.log;
  // The session start, BEAM, two far-field steps, the conjugation and the way back.
  ASSERT_EQ(run.snapshots.size(), 6u);
  const Snapshot& far = run.snapshots[2];
  // A far-field step makes the mesh length N z / L; with N and L both 256 that is z1 itself.
  EXPECT_NEAR(far.mesh.LMAX, kMesh * z1 / 256, 1e-4 * far.mesh.LMAX);
  EXPECT_NEAR(far.bstats.DIAM, 2 * GaussianRadius(kW0, z1), 0.01 * far.bstats.DIAM);
  EXPECT_NEAR(far.beamst.CR, 1 / z1, 1e-6 / z1);
  EXPECT_NEAR(far.bstats.XPOWER / run.snapshots[1].bstats.XPOWER, 1, 2e-3);
  // A beam that keeps its curvature grows geometrically.
  const Snapshot& farther = run.snapshots[3];
  EXPECT_NEAR(farther.mesh.LMAX, far.mesh.LMAX * (z1 + z2) / z1, 1e-4 * farther.mesh.LMAX);
  EXPECT_NEAR(farther.bstats.DIAM, 2 * GaussianRadius(kW0, z1 + z2), 0.01 * farther.bstats.DIAM);
  EXPECT_NEAR(farther.beamst.CR, 1 / (z1 + z2), 1e-6 / (z1 + z2));
  // Conjugated, it converges, and carried the same distance on it is the waist again.
  EXPECT_NEAR(run.snapshots[4].beamst.CR, -1 / (z1 + z2), 1e-6 / (z1 + z2));
  const Snapshot& waist = run.snapshots[5];
  EXPECT_EQ(waist.beamst.CR, 0.0);
  // The same rule applied to the way back: the mesh has grown to about z1 + z2, so the result is
  // about 256, the length the beam started with.
  EXPECT_NEAR(waist.mesh.LMAX, kMesh / (farther.mesh.LMAX / (z1 + z2)), 1e-3 * waist.mesh.LMAX);
  EXPECT_NEAR(waist.bstats.DIAM, 2 * kW0, 0.02 * 2 * kW0);
  EXPECT_NEAR(waist.bstats.CENX, 0, 0.5);
}

// --- A tilted beam walks off along its direction, forwards and backwards. ---

class PropTiltTest : public ::testing::TestWithParam<double> {};

TEST_P(PropTiltTest, CentroidMovesByZTanAlpha) {
  const double u = 0.05, z = GetParam();
  const SessionRun run = RunCommands(Waist(256, kW0, 0, u) + Prop(z));
  ASSERT_EQ(run.status, 0) << run.log;
  // u is the sine of the tilt, so z u / sqrt(1 - u^2) is z times its tangent: about 15.02 for z =
  // 300 and -15.02 for z = -300. The tolerance takes the absolute value to stay positive in the
  // second case.
  const double expected = z * u / std::sqrt(1 - u * u);
  EXPECT_NEAR(run.snapshots.back().bstats.CENX, expected, 0.01 * std::fabs(expected));
}

INSTANTIATE_TEST_SUITE_P(Directions, PropTiltTest, ::testing::Values(300.0, -300.0));

// --- A zero distance reads two lines, returns 2 and leaves everything as it was. ---

TEST(PropZeroDistanceTest, ConsumesTwoLinesAndLeavesTheBeam) {
  // Written out by hand because Prop adds the regime, Smax and other lines that a zero distance
  // leaves unread.
  const std::string zero = KeyLine("Propagate in environment", "PROP") +
                           KeyLine("Propagation distance", "0") +
                           KeyLine("Multiply curvature (Y/N)", "N");
  // The XTRC after it proves the position in the file: had PROP read one line more or less, the
  // menu would not find XTRC next. It also provides a snapshot to compare with the waist.
  const SessionRun run = RunCommands(Waist(256, kW0) + zero + Xtrc("X"));
  ASSERT_EQ(run.status, 0) << run.log;
  // Start, BEAM and XTRC: the menu did not recompute after PROP.
  ASSERT_EQ(run.snapshots.size(), 3u);
  // Exact equality is intended, as the statistics are made again from an untouched beam.
  EXPECT_EQ(run.snapshots[2].bstats.DIAM, run.snapshots[1].bstats.DIAM);
  EXPECT_EQ(run.snapshots[2].mesh.LMAX, 256.0f);
  EXPECT_NE(run.log.find("     Propagation distance=   0.0000000    "), std::string::npos)
      << run.log;
}

TEST(PropRegimeWordTest, UnknownWordFromTheFileEndsTheRunNamingIt) {
  const SessionRun run = RunCommands(Waist(256, kW0) + Prop(100, "FRESN"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.log.find("Unknown propagation regime \"FRESN\""), std::string::npos) << run.log;
  // Only the session start and BEAM: the run ends before PROP yields a result.
  EXPECT_EQ(run.snapshots.size(), 2u);
}

// --- XTRC on a whole beam. ---

TEST(XtrcSessionTest, FlattenKeepsPowerAndRemovingThePhaseDropsTheCurvature) {
  const double z = 50 * RayleighRange(kW0);
  const SessionRun run = RunCommands(Waist(256, kW0) + Prop(z, "FRNHF") + Xtrc("A") + Xtrc("P"));
  ASSERT_EQ(run.status, 0) << run.log;
  ASSERT_EQ(run.snapshots.size(), 5u);
  // Snapshot 3 follows the flattening and 4 the removal of the phase. The first must keep the
  // power and the curvature, the second must leave a curvature of exactly zero.
  EXPECT_NEAR(run.snapshots[3].bstats.XPOWER / run.snapshots[2].bstats.XPOWER, 1, 1e-4);
  EXPECT_NE(run.snapshots[3].beamst.CR, 0.0);
  EXPECT_EQ(run.snapshots[4].beamst.CR, 0.0);
  EXPECT_NE(run.log.find("Amplitude set to constant value and phase preserved"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
