/*
 * Shows messages by number through a scripted terminal and an in-memory log, then compares what
 * reached the dialogue, guidance, screen and log. The parameterised tests repeat one message in
 * interactive, step and zoom mode, since tones, boxes and answers can depend on whether a user
 * attends. Others cover unknown numbers, a context without console or log, and texts composed from
 * values in the context. Two tests walk the tables directly without showing a message, to keep
 * numbers unique and records within the layout. Several texts are compared character for
 * character, so rewording a message means changing it here too.
 */
#include "engine/core/message_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/message_layout.h"
#include "engine/core/session_log.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptedTerminal;

enum class Mode { kInteractive, kStep, kZoom };

std::string ModeName(Mode mode) {
  return mode == Mode::kInteractive ? "Interactive" : mode == Mode::kStep ? "Step" : "Zoom";
}

// An engine context wired to a scripted terminal and an in-memory SESSION.DAT.
class CatalogueTest {
 public:
  // Interactive mode also records, and both interactive and step mode count as attended; zoom
  // leaves all four flags false.
  CatalogueTest(Mode mode, const std::string& keys) : terminal(keys, /*atTerminal=*/true) {
    context.modes.INTERACTIVE = mode == Mode::kInteractive;
    context.modes.RECORDING = mode == Mode::kInteractive;
    context.modes.STEP = mode == Mode::kStep;
    context.modes.ATTENDED = mode != Mode::kZoom;
    context.io.console = &terminal.console;
    context.io.sessionLog = &log;
  }

  void Show(int id) { ShowMessage(context, id); }
  // The tone is the BEL character, looked for anywhere in the screen output.
  bool Toned() const { return terminal.Screen().find('\a') != std::string::npos; }
  // Looks for the start of a box's title row, as in "+--[ Confirm ] (?)".
  bool BoxShown() const { return terminal.Screen().find("+--[") != std::string::npos; }

  ScriptedTerminal terminal;
  MemorySessionLog log;
  // Holds pointers to the console and log above. Declared last, it is destroyed before them; a
  // copy of the whole object would still point into the original.
  EngineContext context;
};

class ModeTest : public ::testing::TestWithParam<Mode> {};

TEST_P(ModeTest, PauseSoundsTheToneAndTakesOneRecord) {
  // The empty line answers the pause, and NEXT must remain for the next reader.
  CatalogueTest t(GetParam(), "\nNEXT\n");
  t.Show(100);
  EXPECT_TRUE(t.Toned());
  EXPECT_EQ(t.terminal.Dialogue(), "\n     Press RETURN to continue...");
  EXPECT_EQ(t.terminal.console.ReadKeyboard(), "NEXT");
}

// With no keys at all a pause neither waits nor fails. Its text begins with a newline and ends
// without one, which is why two in a row join as shown.
TEST_P(ModeTest, PauseAtEndOfInputGoesOn) {
  CatalogueTest t(GetParam(), "");
  t.Show(105);
  t.Show(105);
  EXPECT_EQ(t.terminal.Dialogue(),
            "\n     Press RETURN to start over...\n     Press RETURN to start over...");
}

TEST_P(ModeTest, GuidanceIsWrittenWheneverItIsCalled) {
  CatalogueTest t(GetParam(), "");
  t.Show(19);
  const std::string rule = "     " + std::string(70, '_') + "\n";
  const std::string guidance = t.terminal.Guidance();
  EXPECT_EQ(guidance.substr(0, rule.size() + 1), "\n" + rule);
  EXPECT_EQ(guidance.substr(guidance.size() - rule.size() - 1), rule + "\n");
  EXPECT_EQ(t.terminal.Dialogue(), "");
  EXPECT_TRUE(t.log.records.empty());
}

TEST_P(ModeTest, AttendedBoxLogsInEveryModeAndAsksOnlyAnAttendingUser) {
  CatalogueTest t(GetParam(), "no\n");
  t.context.dialog.BOXANS = kBoxNo;  // a stale answer from an earlier box
  t.Show(940);
  const std::string stars = "     " + std::string(58, '*');
  // Checked before the modes part ways: the log receives the same four records whether or not the
  // box is shown.
  EXPECT_EQ(
      t.log.records,
      (std::vector<std::string>{
          stars, "     Warning: Mesh is too coarse for the curvature phase-factor", stars, ""}));
  if (GetParam() == Mode::kZoom) {
    EXPECT_FALSE(t.BoxShown());
    EXPECT_EQ(t.context.dialog.BOXANS, 0);               // never the stale No
    EXPECT_EQ(t.terminal.console.ReadKeyboard(), "no");  // the keyboard was not touched
  } else {
    EXPECT_TRUE(t.BoxShown());
    EXPECT_EQ(t.context.dialog.BOXANS, kBoxNo);
  }
}

TEST_P(ModeTest, WarningBoxWithToneTakesItsDefaultAtEndOfInput) {
  CatalogueTest t(GetParam(), "");
  t.Show(830);
  EXPECT_TRUE(t.Toned());
  // Unlike message 940 above, this box appears in zoom mode as well.
  EXPECT_TRUE(t.BoxShown());
  EXPECT_EQ(t.context.dialog.BOXANS, kBoxCancel);  // Cancel is preselected
}

TEST_P(ModeTest, AbortLineGoesToDialogueAndLog) {
  CatalogueTest t(GetParam(), "");
  t.Show(17);
  const std::string stars = "     " + std::string(58, '*');
  const std::string text = "     ABORT: Encountered unknown character(s) within COMMAND.DAT";
  // The dialogue holds the same four records as the log, each ended by a newline; the last, empty
  // record gives the second "\n" at the end.
  EXPECT_EQ(t.terminal.Dialogue(), stars + "\n" + text + "\n" + stars + "\n\n");
  EXPECT_EQ(t.log.records, (std::vector<std::string>{stars, text, stars, ""}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(Mode::kInteractive, Mode::kStep, Mode::kZoom),
                         [](const auto& info) { return ModeName(info.param); });

TEST(MessageCatalogueTest, UnknownNumbersDoNothing) {
  for (int id : {0, -1, 12345, 11111}) {
    CatalogueTest t(Mode::kInteractive, "keys\n");
    // A preset answer shows that an unknown number leaves BOXANS alone, whereas message 940 resets
    // it even when its box is not shown.
    t.context.dialog.BOXANS = kBoxYes;
    t.Show(id);
    EXPECT_EQ(t.terminal.Dialogue() + t.terminal.Guidance() + t.terminal.Screen(), "") << id;
    EXPECT_TRUE(t.log.records.empty());
    EXPECT_EQ(t.context.dialog.BOXANS, kBoxYes);
  }
  EngineContext bare;  // not even a console: still nothing
  EXPECT_NO_THROW(ShowMessage(bare, 12345));
}

TEST(MessageCatalogueTest, LogLinesWaitForAnOpenSession) {
  CatalogueTest t(Mode::kZoom, "");
  t.context.io.sessionLog = nullptr;
  EXPECT_NO_THROW(t.Show(834));
}

TEST(MessageCatalogueTest, KnownMessageWithoutAConsoleIsAFault) {
  EngineContext bare;
  // Together with the bare context above, this fixes that a missing console matters only once the
  // number is found: 12345 passes quietly, 834 throws.
  EXPECT_THROW(ShowMessage(bare, 834), std::logic_error);
}

TEST(MessageCatalogueTest, OptionListStandsInItsColumns) {
  CatalogueTest t(Mode::kInteractive, "");
  t.Show(10);
  const std::string dialogue = t.terminal.Dialogue();
  // 43 is the length of the expected line with both of its newlines.
  EXPECT_EQ(dialogue.substr(0, 43), "\n     The following options are available:\n");
  const std::string first = "      Incident Beam            (BEAM)  Retrieve Distribution (READ)\n";
  const std::string last =
      "      Provide Guidance         (HELP)  Quit Program          (QUIT)\n\n";
  EXPECT_NE(dialogue.find("\n\n" + first), std::string::npos);
  EXPECT_EQ(dialogue.substr(dialogue.size() - last.size()), last);
}

TEST(MessageCatalogueTest, NumbersAreUniqueAcrossTables) {
  // One set serves all the tables, so a number repeated in a different table fails too.
  std::set<int> seen;
  for (std::span<const MessageEntry> table : MessageTables()) {
    for (const MessageEntry& entry : table) EXPECT_TRUE(seen.insert(entry.id).second) << entry.id;
  }
}

// The layout rules, checked over every fixed text of the catalogue: records fit 75 columns,
// and each ABORT: or Error: line is underlined with asterisks of its own length.
TEST(MessageCatalogueTest, EveryFixedTextFollowsTheLayoutRules) {
  for (std::span<const MessageEntry> table : MessageTables()) {
    for (const MessageEntry& entry : table) {
      for (const MessageStep& step : entry.steps) {
        // Boxes, and steps whose text is made by a `maker` at the time of the call, have no fixed
        // records to measure here.
        if (step.action == MessageAction::kBox || step.maker != nullptr) continue;
        const std::vector<std::string>& records = step.text.records;
        for (std::size_t i = 0; i < records.size(); ++i) {
          EXPECT_LE(records[i].size(), 75u) << entry.id << ": " << records[i];
          const std::size_t start = records[i].find_first_not_of(' ');
          // A blank record has no first character; without this, substr() would throw on npos.
          if (start == std::string::npos) continue;
          const std::string_view body = std::string_view(records[i]).substr(start);
          if (!body.starts_with("ABORT:") && !body.starts_with("Error:")) continue;
          // Fatal, since the next check reads record i + 1. A heading as the last record has no
          // underline and fails here.
          ASSERT_LT(i + 1, records.size()) << entry.id;
          // The underline keeps the indent and counts only the body: the ABORT line of message 17
          // has five blanks and 58 characters, so it needs five blanks and 58 asterisks.
          EXPECT_EQ(records[i + 1], std::string(start, ' ') + std::string(body.size(), '*'))
              << entry.id;
        }
      }
    }
  }
}

// Values are taken at the time of the call and written with their edit descriptors.
TEST(MessageCatalogueTest, StatusBlockShowsTheBeamAndTheHomeDirectory) {
  CatalogueTest t(Mode::kZoom, "");
  t.context.mesh.Set(256, 256, 10000.0f, 10000.0f);
  t.context.bstats.CENX = 1.5f;
  t.context.bstats.CENY = -2.25f;
  t.context.bstats.DIAM = 30.0f;
  t.context.bstats.XPOWER = 1.0f;
  t.context.beamst.NVIRON = 1.0f;
  // Padded with blanks, which must not appear between the brackets of "<ABCD>".
  t.context.sessdir.HOME = "ABCD                ";
  t.Show(11);
  const std::string rule = std::string(10, ' ') + std::string(57, '_') + "\n";
  EXPECT_EQ(t.terminal.Dialogue(),
            rule +
                "          NMAX= 256   NMAY= 256   LMAX=  10000.00   LMAY=  10000.00\n"
                "          Beam centroid:(X=     1.50,Y=    -2.25)   DIAM=      30.0\n"
                "          XPOWER=0.100E+01   YPOWER=0.000E+00   Curvature= 0.00E+00\n"
                "          Environment's refractive index= 1.0000    Home= <ABCD>\n" +
                rule);
}

TEST(MessageCatalogueTest, ConvergingBeamPrintsTheCentreOfCurvature) {
  CatalogueTest t(Mode::kStep, "");
  t.context.beamst.XC = 0.0f;
  t.context.beamst.YC = 1.0f;
  // The expected Zc is -1/CR, here -1/0.5 = -2. It prints as -.200000E+01: the zero before the
  // point gives way to the sign, so the number keeps the twelve columns of its neighbours.
  t.context.beamst.CR = 0.5;
  t.Show(26);
  ASSERT_EQ(t.log.records.size(), 10u);
  EXPECT_EQ(t.log.records[0], "");
  EXPECT_EQ(t.log.records[1], "     " + std::string(69, '*'));
  EXPECT_EQ(t.log.records[3],
            "     from) the point (Xc,Yc,Zc)=(0.000000E+00,0.100000E+01,-.200000E+01).");
  EXPECT_EQ(t.log.records[8], t.log.records[1]);
  EXPECT_EQ(t.log.records[9], "");
  EXPECT_FALSE(t.Toned());
}

TEST(MessageCatalogueTest, BeamWithoutCurvatureHasItsCentreAtInfinity) {
  CatalogueTest t(Mode::kZoom, "");
  // CR keeps its initial value, so the -1/CR of the test above becomes -Infinity, right-aligned in
  // the same twelve columns.
  t.Show(26);
  ASSERT_EQ(t.log.records.size(), 10u);
  EXPECT_NE(t.log.records[3].find("   -Infinity)."), std::string::npos) << t.log.records[3];
}

TEST(MessageCatalogueTest, CurvatureWarningSoundsOnlyForAnAttendingUser) {
  for (Mode mode : {Mode::kStep, Mode::kZoom}) {
    CatalogueTest t(mode, "");
    t.context.beamst.CR = 0.5;
    t.Show(25);
    // Only the tone depends on the mode; the warning text and the ten log records are expected in
    // both.
    EXPECT_EQ(t.Toned(), mode == Mode::kStep) << ModeName(mode);
    EXPECT_NE(t.terminal.Dialogue().find(
                  "     Zc=-.200000E+01), will NOT be included in the following display(s).\n"),
              std::string::npos);
    ASSERT_EQ(t.log.records.size(), 10u);
    EXPECT_EQ(t.log.records[1], "     " + std::string(68, '*'));
  }
}

// Zoom mode would skip the box of message 940, but a composed box still asks. The answer is both
// returned and left in BOXANS.
TEST(MessageCatalogueTest, ComposedBoxesAskInEveryModeAndKeepTheAnswer) {
  CatalogueTest t(Mode::kZoom, "yes\n");
  const std::string text = "Are you sure you want <WORK1> as a working directory?";
  EXPECT_EQ(ShowComposedBox(t.context, "Confirm", BoxKind::kYesNoQuestion, text), kBoxYes);
  EXPECT_EQ(t.context.dialog.BOXANS, kBoxYes);
  EXPECT_NE(t.terminal.Screen().find("+--[ Confirm ] (?)"), std::string::npos);
  EXPECT_NE(t.terminal.Screen().find("| " + text), std::string::npos);
}

TEST(MessageLayoutTest, HeadingsStandCentredOverTheirAsterisks) {
  const MessageText heading = Heading("FLAT MIRROR");
  // The title has 11 characters counting its blank, so eleven asterisks start in the same column,
  // after an empty record.
  EXPECT_EQ(heading.records,
            (std::vector<std::string>{"", std::string(34, ' ') + "FLAT MIRROR",
                                      std::string(34, ' ') + std::string(11, '*')}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
