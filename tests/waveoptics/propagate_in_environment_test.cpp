// PROP typed at the keyboard and recorded, then the recorded block replayed in Zoom mode on the
// same beam: the replay must read exactly the recorded lines and give the same beam.
#include "engine/waveoptics/propagate_in_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_file_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kSize = 64;

// `keys` holds the typed answers, one per line, and `recordedLines` the lines they leave in the
// command file, which are more: three answers give six lines in PlainFresnel.
struct PropCase {
  std::string name;
  double x0, cr;
  std::string keys;
  int result;
  int recordedLines;
};

// Gives both runs the same starting beam. A failed ASSERT here leaves only this helper, not the
// test that called it.
void PrepareBeam(EngineContext& context, const PropCase& c) {
  for (ComplexArray* a :
       {&context.arrays.AX, &context.arrays.AY, &context.arrays.AZ, &context.arrays.WRKY}) {
    ASSERT_TRUE(a->Allocate(kSize, kSize));
  }
  context.mesh.Set(kSize, kSize, 128, 128);
  context.beamst.NVIRON = 1;
  context.beamst.AXON = true;
  FillGaussianWaist(context.mesh, context.arrays.AX, 8, c.x0);
  ComputeBeamStatistics(context);
  // Set after the statistics, so that the case's curvature stands whatever they leave in `beamst`.
  context.beamst.CR = c.cr;
}

class PropRecordReplayTest : public ::testing::TestWithParam<PropCase> {};

TEST_P(PropRecordReplayTest, ReplayReadsTheRecordedBlockAndGivesTheSameBeam) {
  const PropCase& c = GetParam();
  TempDir dir;
  auto typed = std::make_unique<CommandFileContext>("", RunMode::kInteractive, c.keys);
  typed->files.recording.emplace(dir / "COMMAND.DAT");
  PrepareBeam(typed->context, c);
  EXPECT_EQ(PropagateInEnvironment(typed->context), c.result);
  // Ends the recording before the file is read back, so that the count and the replay work on the
  // finished block.
  typed->files.recording.reset();
  const std::string recorded = dir.Read("COMMAND.DAT");
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), c.recordedLines) << recorded;

  // The line appended after the block shows where the replay stopped: had it read one line too
  // few, the next read would return a recorded line, and one too many would have swallowed NEXT.
  CommandFileContext replay(recorded + KeyLine("After the block", "NEXT"), RunMode::kZoom);
  PrepareBeam(replay.context, c);
  EXPECT_EQ(PropagateInEnvironment(replay.context), c.result);
  EXPECT_EQ(ReadCommandText(replay.context, 4), "NEXT");
  const EngineContext& a = typed->context;
  const EngineContext& b = replay.context;
  EXPECT_EQ(a.mesh.LMAX, b.mesh.LMAX);
  EXPECT_EQ(a.beamst.CR, b.beamst.CR);
  EXPECT_EQ(a.beamst.XC, b.beamst.XC);
  EXPECT_EQ(a.beamst.AYON, b.beamst.AYON);
  // Exact equality, since both runs should do the same arithmetic on the same numbers; a replayed
  // value that lost digits in the file would show here.
  for (int k = 1; k <= kSize; k += 5) {
    for (int j = 1; j <= kSize; j += 3) EXPECT_EQ(a.arrays.AX(j, k), b.arrays.AX(j, k));
  }
  EXPECT_EQ(typed->Log(), replay.Log());
}

// Zero distance ends after its first answer with result 2 and two lines; the other paths return 1
// and record six. The two cases kept beside the mesh differ in the sign of the curvature, and the
// converging one takes a further, empty answer.
INSTANTIATE_TEST_SUITE_P(
    Paths, PropRecordReplayTest,
    ::testing::Values(PropCase{"ZeroDistance", 0, 0, "0\n", 2, 2},
                      PropCase{"PlainFresnel", 0, 0, "50\ndfrnl\nsc\n", 1, 6},
                      // Smax 0.3: the 0.9 it had takes the light of this beam (radius 8) round
                      // the mesh at Z = 200, widening it by up to 88 %, and is refused.
                      PropCase{"RepositionedExtendedFresnelQuasiVector", 20, 0,
                               "200\nx\ny\nxfrnl\n0.3\nqv\n", 1, 6},
                      PropCase{"CurvatureMultipliedFarField", 0, 1.0 / 4000,
                               "20000\ny\nfrnhf\nsc\n", 1, 6},
                      PropCase{"DivergingKeptBesideTheMesh", 0, 1.0 / 500, "100\nn\n", 1, 6},
                      PropCase{"ConvergingKeptBesideTheMesh", 0, -1.0 / 500, "100\nN\n\n", 1, 6}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
