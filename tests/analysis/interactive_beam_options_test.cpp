// The options on stored beams and guided modes as an interactive user meets them: refusals that
// leave the beam exactly as it was, a cancelled MODE that leaves no trace, and echo lines that a
// command-file run can read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/analysis/stored_distribution.h"
#include "engine/core/session_files.h"
#include "engine/core/session_log.h"
#include "engine/waveoptics/beam_interference.h"
#include "engine/waveoptics/guided_mode.h"
#include "engine/waveoptics/stored_beam.h"
#include "engine/waveoptics/stored_beam_reference.h"
#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::SameCorner;
using testing::TempDir;

// An interactive, recorded session in W1 of a temporary directory, with a Gaussian beam on a
// 32 x 32 mesh of an NDIM of 32.
struct InteractiveSession {
  explicit InteractiveSession(const std::string& keys) : terminal(keys) {
    std::filesystem::create_directories(dir / "W1");
    context = testing::BeamContext(32, 32, 32, 16, 16);
    context->sessdir.STARTDIR = dir.path().string();
    context->sessdir.HOME = "W1";
    context->modes.INTERACTIVE = context->modes.RECORDING = true;
    context->io.console = &terminal.console;
    context->io.sessionLog = &log;
    context->io.files = &files;
    files.recording.emplace(dir / "W1/COMMAND.DAT");
    context->beamst.AXON = true;
    context->beamst.AZON = true;
    testing::FillGaussianWaist(context->mesh, context->arrays.AX, 3);
  }

  std::string Recorded() {
    files.recording.reset();
    return dir.Read("W1/COMMAND.DAT");
  }
  bool Logged(const std::string& text) const {
    for (const std::string& record : log.records) {
      if (record.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TempDir dir;
  testing::ScriptedTerminal terminal;
  MemorySessionLog log;
  SessionFiles files;
  std::unique_ptr<EngineContext> context;
};

// A stored file the option must refuse, and how.
struct Refusal {
  const char* name;
  int storedSize;     // NMAX = NMAY of the stored beam
  int cutBytes;       // taken off the end of the file
  const char* shown;  // in SESSION.DAT
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedRead : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedRead, LeavesThePresentBeamUntouched) {
  InteractiveSession session("COPY\n");
  auto other = testing::BeamContext(64, GetParam().storedSize, GetParam().storedSize, 8, 8);
  other->beamst.AXON = other->beamst.AYON = true;
  const auto path = session.dir / "W1/COPY.DST";
  reference::WriteStoredBeam(path, reference::CaptureStoredBeam(*other));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - GetParam().cutBytes);
  EngineContext& context = *session.context;
  const MESH mesh = context.mesh;
  const BEAMST beamst = context.beamst;
  const ComplexArray ax = context.arrays.AX;

  EXPECT_EQ(RetrieveDistribution(context), 1);

  EXPECT_EQ(context.mesh.NMAX, mesh.NMAX);
  EXPECT_EQ(context.mesh.LMAX, mesh.LMAX);
  EXPECT_EQ(context.mesh.DX, mesh.DX);
  EXPECT_EQ(context.beamst.AYON, beamst.AYON);
  EXPECT_EQ(context.beamst.AZON, beamst.AZON);
  EXPECT_TRUE(SameCorner(context.arrays.AX, ax, mesh));
  EXPECT_TRUE(session.Logged(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRead,
    ::testing::Values(Refusal{"Truncated", 32, 100, "ERROR: Cannot read the file COPY.DST"},
                      Refusal{"LargerThanNdim", 40, 0, "Array dimensions exceed upper bound NDIM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InteractiveInterference, AStoredBeamOfAnotherSizeChangesNothing) {
  InteractiveSession session("COPY\n1 0\n");
  auto other = testing::BeamContext(32, 16, 16, 16, 16);
  other->beamst.AXON = true;
  reference::WriteStoredBeam(session.dir / "W1/COPY.DST", reference::CaptureStoredBeam(*other));
  EngineContext& context = *session.context;
  context.beamst.CR = 0.01;
  const ComplexArray ax = context.arrays.AX;

  EXPECT_EQ(InterfereWithStoredBeam(context), 2);
  EXPECT_EQ(context.beamst.CR, 0.01);
  EXPECT_TRUE(SameCorner(context.arrays.AX, ax, context.mesh));
  EXPECT_TRUE(session.Logged("Error: Incompatible mesh dimensions"));
}

// Environments agree to 1e-5 of the index or the stored beam is refused.
struct Environment {
  float nviron;
  int result;
};

void PrintTo(const Environment& e, std::ostream* os) { *os << "NVIRON " << e.nviron; }

class InterferenceEnvironment : public ::testing::TestWithParam<Environment> {};

TEST_P(InterferenceEnvironment, IsComparedRelatively) {
  InteractiveSession session("COPY\n1 0\n");
  auto other = testing::BeamContext(32, 32, 32, 16, 16);
  other->beamst.AXON = true;
  other->beamst.NVIRON = GetParam().nviron;
  reference::WriteStoredBeam(session.dir / "W1/COPY.DST", reference::CaptureStoredBeam(*other));
  EXPECT_EQ(InterfereWithStoredBeam(*session.context), GetParam().result);
  EXPECT_EQ(session.Logged("Error: Incompatible environments"), GetParam().result == 2);
}

INSTANTIATE_TEST_SUITE_P(Indices, InterferenceEnvironment,
                         ::testing::Values(Environment{1.000009f, 1}, Environment{1.00002f, 2},
                                           Environment{0.99998f, 2}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.index, "index",
                                                                info.param.nviron);
                         });

TEST(InteractiveSave, AnExistingFileIsReplacedOnlyAfterOk) {
  // COPY exists: Cancel asks again; then a new name, written at once.
  InteractiveSession session("COPY\ncancel\nnew\n");
  session.dir.Write("W1/COPY.DST", "old");
  EXPECT_EQ(StoreDistribution(*session.context), 1);
  EXPECT_EQ(session.dir.Read("W1/COPY.DST"), "old");
  // The name typed in small letters is created in capitals, without the blank of a short name.
  const StoredBeam stored = ReadStoredBeam(session.dir / "W1/NEW.DST", 32, false);
  EXPECT_TRUE(stored.AXON);
  EXPECT_TRUE(session.Logged("Distribution stored in  NEW.DST"));
  EXPECT_NE(session.Recorded().find("File name:  NEW.DST"), std::string::npos);

  InteractiveSession again("COPY\nok\n");
  again.dir.Write("W1/COPY.DST", "old");
  EXPECT_EQ(StoreDistribution(*again.context), 1);
  EXPECT_NE(again.dir.Read("W1/COPY.DST"), "old");
}

TEST(InteractiveMode, CancelTakesBackTheBlockAndTheZComponentFlag) {
  // RA = 2 holds only 1 - exp(-0.5) of a Gaussian of radius 4: the warning, and Cancel.
  InteractiveSession session("LG\n0 0\n0 0\n4 0\n2\ncancel\n");
  session.files.recording->Write("$");
  session.files.recording->Write("      Launch guided mode: MODE");
  EngineContext& context = *session.context;
  const ComplexArray ax = context.arrays.AX;

  EXPECT_EQ(LaunchGuidedMode(context), 2);

  EXPECT_FALSE(context.beamst.AZON);  // AZ holds the mode now, not a Z component
  EXPECT_TRUE(SameCorner(context.arrays.AX, ax, context.mesh));
  EXPECT_TRUE(session.Logged("ABORT: Unacceptable Mode"));
  EXPECT_EQ(session.Recorded(), "");
}

TEST(InteractiveMode, OrdersAreEchoedWideEnoughToReadBack) {
  InteractiveSession session("LG\n0 0\n3 -42\n2 0\n30\n");
  EXPECT_EQ(LaunchGuidedMode(*session.context), 1);
  const std::string recorded = session.Recorded();
  EXPECT_NE(recorded.find("Order parameters (Nr,Na):    3      -42"), std::string::npos)
      << recorded;
  EXPECT_EQ(recorded.find('*'), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Multiply curvature (Y/N): N"), std::string::npos) << recorded;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
