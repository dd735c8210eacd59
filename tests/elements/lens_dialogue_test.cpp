// The lens dialogue at the keyboard and from a command file: the coarse-mesh check in each
// mode, the lens-type question, and refused apertures asked again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_selection.h"
#include "tests/elements/lens_fields.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// --- The coarse-mesh check. ---

struct CheckCase {
  const char* name;
  RunMode mode;
  std::string keys;  // the answer to the box
  double cr;
  std::optional<SamplingVerdict> verdict;  // nothing: the run ends
  bool abortLogged;
};

class CoarseMeshCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CoarseMeshCheckTest, AnswerDecidesBetweenGoingOnCancellingAndEnding) {
  const CheckCase c = GetParam();
  // The command file is empty, so an answer can only come from `keys`. ZoomGoesOn supplies none
  // and still has to go on.
  CommandFileContext file("", c.mode, c.keys);
  file.context.mesh.Set(256, 256, 2560, 2560);  // spacing 10
  // A slope of 0.4 allows a spacing of sqrt(1.16)/0.8 = 1.35 only.
  std::optional<SamplingVerdict> verdict;
  // `verdict` is assigned only if the check returns. When the run ends inside it, the optional
  // stays empty and `status` holds the end status instead, so exactly one of the two is set.
  const auto status =
      file.EndStatusOf([&] { verdict = CheckCurvatureSampling(file.context, 0.4, 512); });
  EXPECT_EQ(verdict, c.verdict);
  EXPECT_EQ(status.has_value(), !c.verdict.has_value());
  const std::string log = file.Log();
  EXPECT_NE(log.find("Warning: Mesh is too coarse for the curvature phase-factor"),
            std::string::npos);
  // Comparing the search result with the flag tests both directions: the ABORT line has to appear
  // after a "No" and has to be absent when the lens goes on.
  EXPECT_EQ(log.find("ABORT: Positive_focusing lens is abandoned") != std::string::npos,
            c.abortLogged)
      << log;
}

// The same "No" cancels the lens in interactive mode but ends the run in step mode; both log the
// ABORT line.
INSTANTIATE_TEST_SUITE_P(
    Modes, CoarseMeshCheckTest,
    ::testing::Values(CheckCase{"ZoomGoesOn", RunMode::kZoom, "", 1e-3, SamplingVerdict::kContinue,
                                false},
                      CheckCase{"InteractiveYes", RunMode::kInteractive, "Yes\n", 1e-3,
                                SamplingVerdict::kContinue, false},
                      CheckCase{"InteractiveNo", RunMode::kInteractive, "No\n", 1e-3,
                                SamplingVerdict::kCancel, true},
                      CheckCase{"StepNoEnds", RunMode::kStep, "No\n", 1e-3, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Spacing 1 is within the 1.35 that a slope of 0.4 allows. The log is read once after both calls,
// so a warning from either one fails the test.
TEST(CoarseMeshCheckTest, FineMeshOrNoSlopeShowsNothing) {
  CommandFileContext file("", RunMode::kZoom);
  file.context.mesh.Set(256, 256, 256, 256);  // spacing 1
  EXPECT_EQ(CheckCurvatureSampling(file.context, 0.4, 512), SamplingVerdict::kContinue);
  // The spacing is now 1e6/256, about 3906, but the limit sqrt(1 + s^2)/(2 s) grows without bound
  // as the slope s goes to 0.
  file.context.mesh.Set(256, 256, 1e6, 1e6);
  EXPECT_EQ(CheckCurvatureSampling(file.context, 0, 512), SamplingVerdict::kContinue);
  EXPECT_EQ(file.Log(), "");
}

// With CR = 1e-3 and d = 300 the sag is (sqrt(1.09) - 1)/1e-3 = 44.03; the opposite sign of CR
// gives -44.03. The point is offset by XC, so a sag measured from the mesh centre would fail.
TEST(CurvatureSagTest, SagIsTheSphereWithoutItsConstantForEitherSign) {
  for (const double cr : {1e-3, -1e-3}) {
    BEAMST beamst;
    beamst.CR = cr;
    beamst.XC = 10;
    const double d = 300;
    EXPECT_NEAR(CurvatureSag(beamst, 10 + d, 0), (std::sqrt(1 + cr * cr * d * d) - 1) / cr, 1e-9);
  }
  // A flat beam needs a result of its own, as the closed form above is 0/0 at CR = 0.
  EXPECT_EQ(CurvatureSag(BEAMST{}, 100, 100), 0.0);
}

// --- The lens-type question and the aperture at the keyboard. ---

TEST(LensKeyboardTest, UnknownTypeAndRefusedValuesAskedAgainLowerCaseTaken) {
  // The answers are consumed strictly in order, so a question added to or removed from the
  // dialogue shifts all later ones. ABCD is refused and pfoc accepted; 0 0 answers a question
  // before the aperture.
  CommandFileContext file("", RunMode::kInteractive,
                          "ABCD\npfoc\n0 0\n0 2000\n1.2 2000\n0.1 -5\n0.1 2000\nN\nSC\n"
                          "APRX\n2000\n");
  file.context.modes.ATTENDED = false;  // no guidance texts to the test's console
  auto beam = UniformDisc(128, 1000, 300);
  // Mesh, beam state, arrays and propagation state are taken over together because they describe
  // one field. The arrays are moved, so `beam` no longer holds the field afterwards.
  file.context.mesh = beam->mesh;
  file.context.beamst = beam->beamst;
  file.context.arrays = std::move(beam->arrays);
  file.context.propstep = beam->propstep;
  EXPECT_EQ(ApplyLens(file.context), 1);
  const std::string dialogue = file.Dialogue();
  std::size_t typeAsked = 0;
  for (auto at = dialogue.find("Desired lens type"); at != std::string::npos;
       at = dialogue.find("Desired lens type", at + 1)) {
    ++typeAsked;
  }
  // Once for ABCD and once for pfoc.
  EXPECT_EQ(typeAsked, 2u) << dialogue;
  std::size_t asked = 0;
  for (auto at = dialogue.find("(NA,FL): "); at != std::string::npos;
       at = dialogue.find("(NA,FL): ", at + 1)) {
    ++asked;
  }
  // Three refused pairs (NA = 0, NA = 1.2, FL = -5) and the accepted 0.1 2000 make four prompts.
  EXPECT_EQ(asked, 4u) << dialogue;
  EXPECT_NE(file.Log().find("     TYPE: Positive_Focusing"), std::string::npos) << file.Log();
  EXPECT_EQ(file.context.propstep.FL, 2000.0f);
  EXPECT_TRUE(file.context.propstep.LENSON);
}

TEST(LensTypeTest, SevenTypesAllAvailable) {
  // The assertion stops the test on a null entry before the next line dereferences it.
  for (const char* word : {"PFOC", "COLL", "GENL", "CYLN", "ASTG", "TRNG", "SPLN"}) {
    ASSERT_NE(FindLensType(word), nullptr);
    EXPECT_NE(FindLensType(word)->routine, nullptr);
  }
  // The look-up is case-sensitive, so a word typed in lower case has to be converted before it
  // gets here.
  EXPECT_EQ(FindLensType("pfoc"), nullptr);
  EXPECT_EQ(FindLensType("LENS"), nullptr);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
