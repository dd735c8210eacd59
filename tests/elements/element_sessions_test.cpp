// MIRR and POLE through the real session loop of an Interactive recorded run: the mirror's tilt
// refused and asked again, its Z = 0 block with the two regime lines; a cancelled polarization
// element that leaves neither lines in the recording nor a new status block.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/main_menu.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/polarization_element.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/recorded_run.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, FillGaussianOn<128, 300, 30>},
                      {"CURV", "Curved beam", ResultGroup::kB, FillUndersampledCurvedOption<128>},
                      {"MIRR", "Flat mirror", ResultGroup::kA, ApplyFlatMirror},
                      {"POLE", "Polarization element", ResultGroup::kA, ApplyPolarizationElement}};
  return services;
}

InteractiveRun RunInteractive(const std::string& answers) {
  return RunAfterTestBeam(Services(), answers);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(MirrorSession, ATiltOffTheMeshIsAskedAgainAndZeroDistanceRecordsTheRegimeLines) {
  // A normal outside (90, 180] is asked again at once; the emergent frame 30 degrees off the
  // reflected beam is refused with a box (RETURN), then normal and frame asked again.
  const InteractiveRun run =
      RunInteractive("MIRR\n-0.2 3.5\n45 0\n180 0\n150 0 0\n\n180 0\n180 0 0\n0\n");
  ASSERT_EQ(run.status, 0) << run.dialogue;
  EXPECT_EQ(Count(run.dialogue, "Unacceptable deviation of beam direction from Z'. Try again."), 1u)
      << run.dialogue;
  EXPECT_EQ(Count(run.dialogue, "Direction of mirror normal (Theta0,Phi0):"), 3u);
  const std::string& r = run.recorded;
  const std::string block =
      "     Complex index (n,k):   0.20000000       3.5000000                    #\n"
      "      Normal Theta0,Phi0:    180.00000       0.0000000                    #\n"
      "  Emergent Theta,Phi,Psi:    180.00000       0.0000000       0.0000000    #\n"
      "    Propagation distance:    0.0000000                                    #\n"
      "      Propagation regime: DFRNL                                           #\n"
      "                    Smax: 0.99                                            #\n";
  EXPECT_NE(r.find("             Flat mirror: MIRR"), std::string::npos) << r;
  EXPECT_NE(r.find(block), std::string::npos) << r;
}

TEST(MirrorSession, AbandonedAtTheCoarseMeshWarningLeavesNoTrace) {
  const InteractiveRun curvedOnly = RunRecordedInteractive(Services(), "CURV\nOK\nQUIT\n");
  const InteractiveRun abandoned = RunRecordedInteractive(Services(), "CURV\nOK\nMIRR\nNo\nQUIT\n");
  ASSERT_EQ(abandoned.status, 0) << abandoned.dialogue;
  EXPECT_NE(abandoned.dialogue.find("Mesh is too coarse for the curvature phase-factor"),
            std::string::npos)
      << abandoned.dialogue;
  EXPECT_EQ(Count(abandoned.dialogue, "Mirror's complex refractive index"), 0u);
  EXPECT_EQ(abandoned.recorded, curvedOnly.recorded);
}

TEST(PoleSession, CancelLeavesNoLinesAndNoNewStatusBlock) {
  const InteractiveRun fillOnly = RunInteractive("");
  const InteractiveRun cancelled = RunInteractive("POLE\nCancel\n\n");
  ASSERT_EQ(cancelled.status, 0) << cancelled.dialogue;
  EXPECT_NE(cancelled.dialogue.find("Polarization element is eliminated from the optical path."),
            std::string::npos)
      << cancelled.dialogue;
  EXPECT_EQ(cancelled.recorded, fillOnly.recorded);
  // The menu shows the beam at every turn: after the cancel it is the beam before it.
  const std::string& d = cancelled.dialogue;
  const auto last = d.rfind("XPOWER="), before = d.rfind("XPOWER=", last - 1);
  ASSERT_NE(before, std::string::npos) << d;
  EXPECT_EQ(d.substr(last, 60), d.substr(before, 60));
}

TEST(PoleSession, AcceptedDialogRecordsTheFourLines) {
  const InteractiveRun run = RunInteractive("POLE\n1095=100\n1099=45\n1103=90\n\n\n");
  ASSERT_EQ(run.status, 0) << run.dialogue;
  const std::string block =
      "    Polarization element: POLE                                            #\n"
      "                 ACX,ACY:    0.0000000       0.0000000                    #\n"
      "                RA,THETA:    100.00000       45.000000                    #\n"
      "              ALPHA,PHIA:    1.0000000       0.0000000                    #\n"
      "               BETA,PHIB:    1.0000000       90.000000                    #\n";
  EXPECT_NE(run.recorded.find(block), std::string::npos) << run.recorded;
  EXPECT_NE(run.dialogue.find("(ALPHA,PHIA)=(1.000000,   0.000)     (BETA,PHIB)=(1.000000,  "
                              "90.000)"),
            std::string::npos)
      << run.dialogue;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
