// DTCT, PSIG, MEAS and WAVE as an interactive user meets them, through the real session loop of a
// recorded run: refused answers asked again and never recorded, and the recorded parameter lines
// in the columns a command-file run reads back.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/detectors.h"
#include "engine/analysis/peak_and_fwhm.h"
#include "engine/analysis/signal_processing.h"
#include "engine/analysis/wavefront_errors.h"
#include "engine/core/main_menu.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_file_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/recorded_run.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, FillGaussianOn<64, 64, 6>},
                      {"DTCT", "Detector", ResultGroup::kC, SelectDetector},
                      {"PSIG", "Process signals", ResultGroup::kC, ProcessSignals},
                      {"MEAS", "Measure peak and FWHM", ResultGroup::kC, MeasurePeakAndFwhm},
                      {"WAVE", "Wavefront analysis", ResultGroup::kB, MeasureWavefrontErrors}};
  return services;
}

TEST(MeasurementSession, RefusedAnswersAreAskedAgainAndAcceptedOnesRecorded) {
  const std::string answers =
      "FILL\nOK\n"
      // A quad turned by 91 degrees and an ID of 100 are refused.
      "DTCT\nQ\n0 0 91\n0 0 0\n10 10 0\n1 2 3 100\n1 2 3 4\n\n\n"
      // S5 = NMAX (64), S6 = 0.5 S5, print S6, divide by the empty S8 (refused with a box).
      "PSIG\n=\n5 NMAX\nA\n6 5 0.5\nP\n6\n/\n7 6 8\n\nE\n"
      "MEAS\nN\n1 2 3\nC\n0\n9\nR\n"
      "WAVE\n10 11 12\n\n"
      "QUIT\n";
  const InteractiveRun run = RunRecordedInteractive(Services(), answers);
  ASSERT_EQ(run.status, 0) << run.dialogue;
  for (const std::string& line :
       {KeyLine("Quad/Split/Phi/Diff", "Q"), KeyLine("ID numbers for S1,S2", "    1    2"),
        KeyLine("ID numbers for S3,S4", "    3    4"), KeyLine("Action", "="),
        KeyLine("S(i)=C              i,C", "    5     NMAX"),
        KeyLine("Print S(i)            i", "    6"),
        KeyLine("S(i)=S(j)/S(k)    i,j,k", "    7    6    8"), KeyLine("Action", "E"),
        KeyLine("Include Z-component", "N"), KeyLine("ID numbers of PEAK I,X,Y", "    1    2    3"),
        KeyLine("Compute/Return", "C"), KeyLine("ID number for FWHM", "    9"),
        KeyLine("Compute/Return", "R"), KeyLine("SIGNAL ID for WFE X,Y,Z", "   10   11   12")}) {
    EXPECT_NE(run.recorded.find(line), std::string::npos) << line << run.recorded;
  }
  EXPECT_NE(run.recorded.find(" S(i)=G*S(j)       i,j,G:     6    5     "), std::string::npos)
      << run.recorded;
  EXPECT_EQ(run.recorded.find("  100"), std::string::npos) << run.recorded;
  EXPECT_EQ(run.recorded.find("91"), std::string::npos) << run.recorded;
  EXPECT_NE(run.dialogue.find("               S( 6) =   0.3200E+02"), std::string::npos)
      << run.dialogue;
  EXPECT_NE(run.dialogue.find("Division by zero is not allowed."), std::string::npos)
      << run.dialogue;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
