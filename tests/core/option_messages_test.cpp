// The option messages over the whole catalogue: the per-mode actions of the kinds of entries
// hold, values are taken at the time of the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/core/message_layout.h"
#include "tests/core/catalogue_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::SpeakingContext;
using testing::SpeakMode;

// What one message does in one mode.
struct ModeCase {
  int id;
  SpeakMode mode;
  bool tone, box, log, dialogue;
};

std::string CaseName(const ModeCase& c) {
  return std::to_string(c.id) + testing::SpeakModeName(c.mode);
}

bool HasBox(int id) {
  for (const MessageStep& step : FindMessage(id)->steps) {
    if (step.action == MessageAction::kBox) return true;
  }
  return false;
}

class OptionMessageModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OptionMessageModeTest, CarriesOutTheActionsOfItsMode) {
  const ModeCase& c = GetParam();
  SpeakingContext t(c.mode);
  t.context.dialog.BOXANS = kBoxYes;  // an older answer that a skipped box must not leave
  ShowMessage(t.context, c.id);
  EXPECT_EQ(t.Toned(), c.tone);
  EXPECT_EQ(t.BoxShown(), c.box);
  EXPECT_EQ(!t.log.records.empty(), c.log);
  EXPECT_EQ(!t.terminal.Dialogue().empty(), c.dialogue);
  EXPECT_EQ(t.terminal.Guidance(), "");
  if (!c.box && HasBox(c.id)) {
    EXPECT_EQ(t.context.dialog.BOXANS, 0) << "a skipped box";
  }
}

using M = SpeakMode;
INSTANTIATE_TEST_SUITE_P(
    Representative, OptionMessageModeTest,
    ::testing::Values(
        // A warning with tone and box for an attending user, logged unless Interactive.
        ModeCase{1264, M::kInteractive, true, true, false, false},
        ModeCase{1264, M::kStep, true, true, true, false},
        ModeCase{1264, M::kZoom, false, false, true, false},
        // A box in Step mode only; its log line in every mode.
        ModeCase{1176, M::kInteractive, false, false, true, false},
        ModeCase{1176, M::kStep, false, true, true, false},
        ModeCase{1176, M::kZoom, false, false, true, false},
        // A log-only line.
        ModeCase{1142, M::kInteractive, false, false, true, false},
        ModeCase{1142, M::kZoom, false, false, true, false},
        // Tone, box and abort line in every mode.
        ModeCase{247, M::kZoom, true, true, true, false},
        ModeCase{247, M::kInteractive, true, true, true, false},
        // An attended note box with its log line.
        ModeCase{460, M::kStep, false, true, true, false},
        ModeCase{460, M::kZoom, false, false, true, false},
        // Tone and box attended only, log always.
        ModeCase{1234, M::kStep, true, true, true, false},
        ModeCase{1234, M::kZoom, false, false, true, false},
        // A heading to both outputs; an error line with tone to both.
        ModeCase{130, M::kZoom, false, false, true, true},
        ModeCase{32, M::kZoom, true, false, true, true},
        // A progress note.
        ModeCase{1265, M::kZoom, false, false, false, true}),
    [](const auto& info) { return CaseName(info.param); });

TEST(OptionMessagesTest, GuidanceGoesOnlyToTheGuidanceWindowFramedByRules) {
  SpeakingContext t(SpeakMode::kZoom);
  ShowMessage(t.context, 850);
  const std::string rule = "     " + std::string(70, '_');
  const std::string guidance = t.terminal.Guidance();
  EXPECT_EQ(guidance.substr(0, rule.size() + 2), "\n" + rule + "\n");
  EXPECT_EQ(guidance.substr(guidance.size() - rule.size() - 2), rule + "\n\n");
  EXPECT_EQ(t.terminal.Dialogue(), "");
  EXPECT_TRUE(t.log.records.empty());
}

TEST(OptionMessagesTest, HeadingsStandCentredInBothOutputs) {
  SpeakingContext t(SpeakMode::kZoom);
  ShowMessage(t.context, 50);
  const std::vector<std::string> heading = {"", std::string(34, ' ') + "FLAT MIRROR",
                                            std::string(34, ' ') + std::string(11, '*')};
  EXPECT_EQ(t.log.records, heading);
  EXPECT_EQ(t.terminal.Dialogue(), "\n" + heading[1] + "\n" + heading[2] + "\n");
}

// Texts with values, rendered with a typical state: they keep to 75 columns and print the
// values of the moment.
TEST(OptionMessagesTest, ValuesAreThoseOfTheMoment) {
  SpeakingContext t(SpeakMode::kStep, "\n\n\n");
  t.context.bstats.CENX = 1.5f;
  t.context.bstats.CENY = -2.0f;
  t.context.bstats.DIAM = 10.0f;
  t.context.beamst.NVIRON = 1.5f;
  t.context.geosys.LAMBDA = 0.6328f;
  t.context.stack.LAMBDA = 0.6328f;
  t.context.geosys.SYSNAME = "SYS1";
  t.context.mesh.Set(64, 64, 500.0f, 250.0f);
  for (int id : {137, 1195, 1122, 1171, 80}) ShowMessage(t.context, id);

  const std::string guidance = t.terminal.Guidance();
  EXPECT_NE(guidance.find("(Xc,Yc)=( 0.15000E+01,-0.20000E+01)."), std::string::npos) << guidance;
  EXPECT_NE(guidance.find("R= 0.30000E+02."), std::string::npos) << guidance;
  const std::string screen = t.terminal.Screen();
  EXPECT_NE(screen.find("(Refractive index= 1.5000)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("LAMBDA=.632800E+00, all layer"), std::string::npos) << screen;
  std::string log;
  for (const std::string& record : t.log.records) log += record + "\n";
  EXPECT_NE(log.find("     its present environment.           (Refractive index= 1.5000)\n"),
            std::string::npos)
      << log;
  const std::string dialogue = t.terminal.Dialogue();
  EXPECT_NE(dialogue.find("The system SYS1 is presently resident"), std::string::npos);
  EXPECT_NE(dialogue.find("discard SYS1 and define"), std::string::npos);
  EXPECT_NE(dialogue.find("                       (LMAX=     500.0  LMAY=     250.0)\n"),
            std::string::npos)
      << dialogue;
  for (const std::string& text : {guidance, dialogue, log}) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 75u) << text.substr(start, end - start);
    }
  }
}

TEST(MessageLayoutTest, WrappedGuidanceKeepsEveryWordWithinTheRule) {
  const std::string paragraph =
      "A long paragraph that must be broken into several lines of at most seventy "
      "characters, each word kept whole and in order, with nothing lost at the ends.";
  const MessageText text = WrappedGuidance(paragraph + "\nSecond paragraph.");
  const std::vector<std::string>& r = text.records;
  ASSERT_GE(r.size(), 8u);
  std::string joined;
  for (std::size_t i = 2; i + 2 < r.size(); ++i) {
    EXPECT_LE(r[i].size(), 75u);
    if (r[i].empty()) {
      joined += "|";
      continue;
    }
    EXPECT_EQ(r[i].substr(0, 5), "     ");
    joined += (joined.empty() || joined.back() == '|' ? "" : " ") + r[i].substr(5);
  }
  EXPECT_EQ(joined, paragraph + "|Second paragraph.");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
