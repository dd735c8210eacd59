/*
 * Checks the questions a propagation step asks for its distance, field treatment and regime, both
 * typed at a terminal and read from a command file. The two sources fail differently. A refused
 * typed answer is asked again or replaced by the value already set, while a refused word or a
 * forbidden zero from the file ends the run with status 1 and a message naming the line. Typed
 * sessions also compare the recorded answers with text built by the engine's own formatter. The
 * regime tests start from the step made by SetStep, so their expected numbers follow from it.
 */
#include "engine/waveoptics/propagation_questions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/propagation_regime.h"
#include "tests/support/case_names.h"
#include "tests/support/command_file_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// An Interactive session recorded into a temporary COMMAND.DAT.
struct RecordedSession {
  // dir is declared before t, so it exists before the recording is opened inside it and is
  // destroyed after t has let go of that file.
  explicit RecordedSession(const std::string& keys) : t("", RunMode::kInteractive, keys) {
    t.files.recording.emplace(dir / "COMMAND.DAT");
  }
  // Called while the recording is still open, so the checks count on the records having reached
  // the file by then.
  std::string Recorded() const { return dir.Read("COMMAND.DAT"); }

  TempDir dir;
  CommandFileContext t;
};

// Expected records go through the same formatter as the engine's, and several calls are joined in
// the order the answers must appear.
std::string Echo(const std::string& format, std::initializer_list<FortranValue> values) {
  return FormatRecord(format, values) + "\n";
}

// T75 puts the closing # in column 75 however wide the value before it is.
const std::string kSmaxEcho = "20X, \"Smax: \", 1P, G16.8, T75, \"#\"";
const std::string kRegimeEcho = "6X, \"Propagation regime: \", A5, T75, \"#\"";

// A step of radius 10 and distance 400 (between 3 and 5 RA^2: XFRNL is suggested).
void SetStep(PROPSTEP& step) {
  // RA^2 is 100, so the distance is 4 RA^2. The SMAX of 0.5 is the value that stays when an answer
  // is refused.
  step.RA = 10;
  step.ZPROP = 400;
  step.DGUIDE = 1;
  step.SMAX = 0.5f;
}

TEST(AskPropagationDistanceTest, NegativeTypedDistanceKeepsItsSignOnlyInTheRecord) {
  RecordedSession s("abc\n-250\n");
  float z = 0;
  // The flag works both ways: going in, it says whether zero is refused; coming back, it says
  // whether there is a distance to propagate.
  bool required = false;
  AskPropagationDistance(s.t.context, z, required);
  EXPECT_EQ(z, 250.0f);
  EXPECT_TRUE(required);
  EXPECT_EQ(s.Recorded(), Echo("4X, \"Propagation distance: \", 1P, G16.8, T75, \"#\"", {-250.0f}));
  EXPECT_EQ(s.t.Log(), "\n     Propagation distance=      250.00\n");
}

TEST(AskPropagationDistanceTest, RequiredDistanceRefusesZero) {
  // The typed zero is refused and the next answer, 7, is taken.
  RecordedSession typed("0\n7\n");
  float z = 0;
  bool required = true;
  AskPropagationDistance(typed.t.context, z, required);
  EXPECT_EQ(z, 7.0f);

  CommandFileContext file(KeyLine("Propagation distance", "0"));
  required = true;
  EXPECT_EQ(file.EndStatusOf([&] { AskPropagationDistance(file.context, z, required); }), 1);
  // A lens's zero distance from the file used to end the run with the end block alone.
  EXPECT_NE(file.Log().find("ABORT: The propagation distance must not be 0\n"), std::string::npos)
      << file.Log();
  EXPECT_NE(file.Log().find("In line 1 of the file being read:"), std::string::npos) << file.Log();
}

TEST(AskPropagationDistanceTest, OptionalZeroFromTheFileComesBackAbsent) {
  CommandFileContext file(KeyLine("Propagation distance", "0"));
  // Starting from 5 shows that the zero is really stored and not just left over.
  float z = 5;
  bool required = false;
  AskPropagationDistance(file.context, z, required);
  EXPECT_EQ(z, 0.0f);
  EXPECT_FALSE(required);
}

// start is the opposite of expected in both cases, so an answer that changed nothing would fail.
struct FieldModelCase {
  std::string answer;
  bool start, expected;
  std::string log;
};

class FieldModelTest : public ::testing::TestWithParam<FieldModelCase> {};

TEST_P(FieldModelTest, AnswerSetsTheTreatmentOrLeavesIt) {
  CommandFileContext file(KeyLine("Scalar/Quasi-vector", GetParam().answer));
  bool qv = GetParam().start;
  AskScalarOrQuasiVector(file.context, qv);
  EXPECT_EQ(qv, GetParam().expected);
  EXPECT_EQ(file.Log(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FieldModelTest,
    ::testing::Values(FieldModelCase{"QV", false, true, "     Quasi-vector treatment\n"},
                      FieldModelCase{"sc", true, false, "     Scalar treatment\n"}),
    [](const auto& info) { return info.param.answer; });

class UnknownFieldModelTest : public ::testing::TestWithParam<bool> {};

// Whatever the treatment before, a word that is neither SC nor QV is not taken for either.
TEST_P(UnknownFieldModelTest, FileWordEndsTheRunNamingItAndItsLine) {
  CommandFileContext file(KeyLine("Scalar/Quasi-vector", "QX"));
  bool qv = GetParam();
  EXPECT_EQ(file.EndStatusOf([&] { AskScalarOrQuasiVector(file.context, qv); }), 1);
  EXPECT_NE(file.Log().find("ABORT: Unknown Scalar/Quasi-vector treatment \"QX\" in line 1"),
            std::string::npos)
      << file.Log();
  // Both accepted answers log a line ending in "treatment", whereas the abort message goes on
  // after that word, so this search finds only a wrongly accepted answer.
  EXPECT_EQ(file.Log().find("treatment\n"), std::string::npos) << file.Log();
}

INSTANTIATE_TEST_SUITE_P(Before, UnknownFieldModelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "QuasiVector" : "Scalar"; });

TEST(ChooseRegimeTest, ReturnAcceptsTheSuggestionAndRecordsIt) {
  // The first Return takes the suggested regime, the second keeps Smax at 0.5.
  RecordedSession s("\n\n");
  SetStep(s.t.context.propstep);
  bool far = true, fresnel = false, xfresnel = false;
  ChoosePropagationRegime(s.t.context, far, fresnel, xfresnel);
  EXPECT_TRUE(!far && fresnel && xfresnel);
  EXPECT_EQ(s.Recorded(), Echo(kRegimeEcho, {"XFRNL"}) + Echo(kSmaxEcho, {0.5f}));
  // With Smax 0.5, q is about 1.114, so QWX is about 445.6.
  EXPECT_FLOAT_EQ(s.t.context.propstep.QWX, 400 * BisectRegimeParameter(0.5f).q);
  EXPECT_NE(s.t.terminal.Guidance().find("appears to be XFRNL."), std::string::npos);
}

// smax is the value in force after the answer; 0.5 means that the typed one was refused.
struct SmaxCase {
  std::string typed;
  float smax;
};

class SmaxAnswerTest : public ::testing::TestWithParam<SmaxCase> {};

TEST_P(SmaxAnswerTest, OnlyValuesUpTo099AreTaken) {
  RecordedSession s("xfrnl\n" + GetParam().typed + "\n");
  SetStep(s.t.context.propstep);
  bool far = false, fresnel = false, xfresnel = false;
  ChoosePropagationRegime(s.t.context, far, fresnel, xfresnel);
  EXPECT_FLOAT_EQ(s.t.context.propstep.SMAX, GetParam().smax);
  // The record holds the value in force, not the refused text, and the regime word in capitals
  // though it was typed in small letters.
  EXPECT_EQ(s.Recorded(), Echo(kRegimeEcho, {"XFRNL"}) + Echo(kSmaxEcho, {GetParam().smax}));
  EXPECT_FLOAT_EQ(s.t.context.propstep.QWX, 400 * BisectRegimeParameter(GetParam().smax).q);
}

INSTANTIATE_TEST_SUITE_P(Typed, SmaxAnswerTest,
                         ::testing::Values(SmaxCase{"0.99", 0.99f}, SmaxCase{"0.991", 0.5f},
                                           SmaxCase{"0", 0.5f}, SmaxCase{"-0.5", 0.5f},
                                           SmaxCase{"", 0.5f}),
                         [](const auto& info) {
                           // The typed texts contain dots, a minus sign and an empty string, which
                           // GoogleTest does not accept as test names.
                           return ::lumavert::testing::CaseName("typed", info.param.typed);
                         });

TEST(ChooseRegimeTest, FileRegimeReadsAndIgnoresItsSmaxLine) {
  // The third line must stay unread: it shows that the question takes its own two lines and no
  // more.
  CommandFileContext file(KeyLine("Propagation regime", "FRNHF") + KeyLine("Smax", "0.7") +
                          KeyLine("Next", "1"));
  SetStep(file.context.propstep);
  bool far = false, fresnel = true, xfresnel = true;
  ChoosePropagationRegime(file.context, far, fresnel, xfresnel);
  EXPECT_TRUE(far && !fresnel && !xfresnel);
  EXPECT_EQ(file.context.propstep.SMAX, 0.5f);
  EXPECT_NE(file.Log().find("     Propagation regime: Fraunhofer\n"), std::string::npos);
  // The guide length of 100 divided by the spacing DGUIDE = 1 gives the count of 100; SMAX still
  // shows 0.5, not the 0.7 of the file.
  EXPECT_NE(file.Log().find("            NGUIDE=      100  LGUIDE=      100.00  SMAX= 0.500000"),
            std::string::npos)
      << file.Log();
  EXPECT_EQ(file.context.io.files->commands->RecordNumber(), 2);
}

TEST(ChooseRegimeTest, UnknownFileWordEndsTheRunNamingIt) {
  // The Smax line is present so that the unknown word, not a missing line, is what ends the run.
  CommandFileContext file(KeyLine("Propagation regime", "FRESN") + KeyLine("Smax", "0.7"));
  SetStep(file.context.propstep);
  bool far = false, fresnel = false, xfresnel = false;
  EXPECT_EQ(
      file.EndStatusOf([&] { ChoosePropagationRegime(file.context, far, fresnel, xfresnel); }), 1);
  EXPECT_NE(file.Log().find("Unknown propagation regime \"FRESN\" (not FRNHF, DFRNL or XFRNL), in "
                            "line 1"),
            std::string::npos)
      << file.Log();
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
