// The option messages over the whole catalogue: every number the options call exists, the
// per-mode actions of the kinds of entries hold, values are taken at the time of the call.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/core/message_layout.h"
#include "tests/core/catalogue_context.h"

namespace lumavert {
namespace {

using testing::SpeakingContext;
using testing::SpeakMode;

// Every message number the engine's options and its core call, and nothing else.
const std::set<int> kCalledNumbers = {
    10,   11,   13,   14,   15,   16,   17,   18,   19,   20,   22,   25,   26,   30,   32,   34,
    36,   38,   40,   45,   50,   60,   62,   70,   75,   80,   85,   88,   90,   100,  105,  120,
    122,  130,  135,  137,  140,  142,  143,  144,  160,  161,  164,  166,  168,  170,  172,  174,
    180,  190,  200,  210,  220,  222,  230,  240,  241,  242,  243,  244,  245,  246,  247,  248,
    250,  255,  270,  280,  290,  300,  310,  320,  325,  330,  340,  350,  360,  370,  380,  390,
    400,  410,  430,  432,  440,  450,  460,  462,  464,  480,  490,  500,  505,  510,  512,  515,
    520,  522,  525,  540,  550,  560,  580,  590,  592,  595,  596,  600,  610,  620,  630,  640,
    660,  662,  670,  680,  690,  692,  694,  696,  698,  700,  702,  704,  706,  715,  720,  722,
    724,  725,  726,  730,  732,  740,  742,  744,  750,  752,  754,  756,  760,  762,  764,  770,
    780,  790,  792,  793,  794,  796,  800,  810,  820,  830,  832,  834,  840,  850,  852,  854,
    856,  858,  860,  862,  864,  870,  872,  874,  876,  878,  880,  882,  884,  890,  892,  900,
    910,  920,  921,  922,  923,  930,  940,  942,  950,  960,  970,  972,  974,  975,  976,  977,
    978,  980,  982,  984,  986,  990,  992,  994,  996,  1000, 1010, 1012, 1014, 1016, 1018, 1020,
    1022, 1024, 1040, 1042, 1044, 1048, 1050, 1051, 1052, 1054, 1055, 1056, 1058, 1059, 1060, 1070,
    1072, 1074, 1076, 1078, 1080, 1090, 1100, 1110, 1112, 1114, 1116, 1120, 1122, 1130, 1132, 1134,
    1140, 1142, 1143, 1144, 1146, 1148, 1149, 1150, 1152, 1154, 1160, 1170, 1171, 1172, 1173, 1174,
    1175, 1176, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1190, 1192, 1194,
    1195, 1196, 1200, 1202, 1204, 1205, 1206, 1208, 1209, 1212, 1214, 1220, 1222, 1230, 1232, 1234,
    1235, 1236, 1238, 1239, 1240, 1242, 1244, 1246, 1248, 1250, 1252, 1254, 1260, 1262, 1263, 1264,
    1265,
};

TEST(OptionMessagesTest, CatalogueHoldsExactlyTheCalledNumbers) {
  EXPECT_EQ(kCalledNumbers.size(), 305u);
  for (int id : kCalledNumbers) EXPECT_NE(FindMessage(id), nullptr) << id;
  std::set<int> held;
  for (std::span<const MessageEntry> table : {CoreMessageEntries(), OptionMessageEntries()}) {
    for (const MessageEntry& entry : table) {
      held.insert(entry.id);
      EXPECT_FALSE(entry.steps.empty()) << entry.id;
    }
  }
  EXPECT_EQ(held, kCalledNumbers);
}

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

}  // namespace
}  // namespace lumavert
