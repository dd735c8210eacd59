// The abandoned tilt and spatial filter through the real session loop of an Interactive recorded
// run: answering No at the coarse-mesh warning leaves nothing of either block in COMMAND.DAT.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/main_menu.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/spatial_filter.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/recorded_run.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, FillUndersampledCurvedOption<128>},
                      {"CSYS", "Change coordinate system", ResultGroup::kA, ChangeCoordinateSystem},
                      {"FLTR", "Spatial Filter", ResultGroup::kA, ApplySpatialFilter}};
  return services;
}

InteractiveRun RunInteractive(const std::string& answers) {
  return RunAfterTestBeam(Services(), answers);
}

TEST(FrameCancelSession, AbandonedTiltAndFilterLeaveNoTraceInTheRecording) {
  const InteractiveRun fillOnly = RunInteractive("");
  const InteractiveRun abandoned = RunInteractive("CSYS\nT\nNo\nFLTR\nNo\n");
  ASSERT_EQ(fillOnly.status, 0) << fillOnly.dialogue;
  ASSERT_EQ(abandoned.status, 0) << abandoned.dialogue;
  EXPECT_NE(abandoned.dialogue.find("Mesh is too coarse for the curvature phase-factor"),
            std::string::npos)
      << abandoned.dialogue;
  EXPECT_EQ(abandoned.recorded, fillOnly.recorded);
  EXPECT_NE(fillOnly.recorded.find("Test beam: FILL"), std::string::npos) << fillOnly.recorded;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
