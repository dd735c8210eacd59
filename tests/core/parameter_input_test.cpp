// Asking for one parameter: keyboard answers asked again until usable, command-file values shown
// after the prompt, echo lines in the recorded COMMAND.DAT, and the step back of a cancelled
// block.
#include "engine/core/parameter_input.h"

#include <gtest/gtest.h>

#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "tests/support/command_file_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::string kDistancePrompt = "     Propagation distance Z: ";

// An Interactive session recorded into a temporary COMMAND.DAT.
class RecordedSession {
 public:
  // The command text is empty because the answers come from keys, one line per answer. The
  // recording is opened here by hand, so the tests can compare what reaches COMMAND.DAT.
  explicit RecordedSession(const std::string& keys) : t("", RunMode::kInteractive, keys) {
    t.files.recording.emplace(dir / "COMMAND.DAT");
  }
  // Reads the file while the recording is still open, so a record has to be on disk as soon as it
  // is written or taken back.
  std::string Recorded() const { return dir.Read("COMMAND.DAT"); }
  // Counts how often the prompt stands in the dialogue, which is the number of times the question
  // was asked: one more than the number of refused answers.
  int PromptsShown(const std::string& prompt) const {
    int count = 0;
    const std::string dialogue = t.Dialogue();
    for (auto at = dialogue.find(prompt); at != std::string::npos;
         at = dialogue.find(prompt, at + 1))
      ++count;
    return count;
  }

  // Declared before t and so destroyed after it: the recording held by t is closed before its
  // directory goes.
  TempDir dir;
  CommandFileContext t;
};

TEST(InteractiveInput, UnreadableAnswersAreAskedAgainAndTheAnswerIsEchoed) {
  // Neither "abc" nor the empty line counts as a number, and an empty line does not stand for zero
  // or a default. That makes three prompts but a single echo line, for 2.5.
  RecordedSession s("abc\n\n2.5\n");
  const float z =
      ReadReal(s.t.context, {.prompt = kDistancePrompt, .echo = "Propagation distance"});
  EXPECT_EQ(z, 2.5f);
  EXPECT_EQ(s.PromptsShown(kDistancePrompt), 3);
  // The label ends in column 26 (4 blanks plus 22 characters), so values start in column 27
  // whatever the label's length; "NMAX,NMAY: " gets 15 blanks and "Type: " gets 20 for the same
  // reason. The "#" closes the record in column 75.
  EXPECT_EQ(s.Recorded(),
            FormatRecord("4X, \"Propagation distance: \", 1P, G16.8, T75, \"#\"", {2.5f}) + "\n");
}

TEST(InteractiveInput, ValueRefusedByTheOptionsCheckIsAskedAgain) {
  // Both refused answers are readable numbers, so only the check can turn them down; 0 is the
  // boundary, since the check wants strictly more than 0.
  RecordedSession s("-1\n0 \n3\n");
  const float z = ReadReal(s.t.context, {.prompt = kDistancePrompt,
                                         .echo = "Propagation distance",
                                         .check = [](const float& v) { return v > 0; }});
  EXPECT_EQ(z, 3.0f);
  EXPECT_EQ(s.PromptsShown(kDistancePrompt), 3);
}

TEST(InteractiveInput, IntegerPairEchoesInTheOptionsFormat) {
  // One bad element refuses the whole line: 256.5 is no integer, so the good 128 beside it is
  // dropped and both are asked for again.
  RecordedSession s("256.5 128\n256 128\n");
  const auto n = ReadIntegerPair(
      s.t.context, {.prompt = "     NMAX,NMAY: ", .echo = "NMAX,NMAY", .echoFormat = "2I6"});
  EXPECT_EQ(n, (std::array<int, 2>{256, 128}));
  EXPECT_EQ(s.Recorded(), FormatRecord("15X, \"NMAX,NMAY: \", 2I6, T75, \"#\"", {256, 128}) + "\n");
}

TEST(InteractiveInput, KeywordIsNormalizedRefusedCharactersAskAgain) {
  // The refusal box takes one line of its own.
  RecordedSession s("ab%\n\nx\n   ab\n");
  const std::string word =
      ReadKeyword(s.t.context, {.prompt = "     Type: ", .echo = "Type", .check = IsOneOf("A")}, 5);
  EXPECT_EQ(word, "AB   ");
  EXPECT_NE(s.t.terminal.Screen().find("Unacceptable character(s). Try again."), std::string::npos);
  EXPECT_EQ(s.PromptsShown("     Type: "), 3);
  EXPECT_EQ(s.Recorded(), FormatRecord("20X, \"Type: \", A5, T75, \"#\"", {"AB   "}) + "\n");
}

TEST(InteractiveInput, EndOfKeyboardInputAtAPromptIsNotAnAnswer) {
  RecordedSession s("");
  // Running out of input has to leave the question by an exception; asking again would never end,
  // and a made-up value would pass for an answer.
  EXPECT_THROW(ReadReal(s.t.context, {.prompt = kDistancePrompt}), EndOfInput);
  EXPECT_EQ(s.Recorded(), "");
}

TEST(CommandFileInput, ValueIsShownAfterThePromptAndNotRecorded) {
  CommandFileContext t(KeyLine("Propagation distance", "1.5"));
  EXPECT_EQ(ReadReal(t.context, {.prompt = kDistancePrompt, .echo = "Propagation distance"}), 1.5f);
  // The whole dialogue is compared, so an echo line that strayed onto the screen would fail here
  // too.
  EXPECT_EQ(t.Dialogue(), kDistancePrompt + "   1.50000000    \n");
}

// After the prompt a number is shown as list-directed output shows it (texts from gfortran).
class ShownValue : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(ShownValue, LooksLikeListDirectedOutput) {
  CommandFileContext t(KeyLine("Z", GetParam().first));
  ReadReal(t.context, {.prompt = "Z: "});
  EXPECT_EQ(t.Dialogue(), "Z: " + GetParam().second + "\n");
}

// Every text is 17 characters wide, with four blanks where the fixed form has no exponent. Nine
// significant digits show the single-precision value actually held: 123456.7 comes out as
// 123456.703 and 1E-5 as 9.99999975E-06.
INSTANTIATE_TEST_SUITE_P(Gfortran, ShownValue,
                         ::testing::Values(std::pair{"1.5", "   1.50000000    "},
                                           std::pair{"-2.25E10", "  -2.24999997E+10"},
                                           std::pair{"0", "   0.00000000    "},
                                           std::pair{"1E-5", "   9.99999975E-06"},
                                           std::pair{"123456.7", "   123456.703    "},
                                           std::pair{"-0.1", " -0.100000001    "}));

TEST(CommandFileInput, IntegersArriveAsRealsAndAreTruncated) {
  // Truncation goes towards zero: 255.9 gives 255, and -3.7 gives -3 where rounding down would
  // give -4. The same kind of fraction typed at the keyboard is refused instead.
  CommandFileContext t(KeyLine("NMAX,NMAY", "255.9 -3.7"));
  EXPECT_EQ(ReadIntegerPair(t.context, {.prompt = "     NMAX,NMAY: "}),
            (std::array<int, 2>{255, -3}));
}

TEST(CommandFileInput, ChecksApplyOnlyWhereTheOptionAsks) {
  const auto positive = [](const float& v) { return v > 0; };
  // Without checkFileValues the check is not applied to the file's value, so -1 comes back
  // although the same check would refuse it at the keyboard.
  CommandFileContext unchecked(KeyLine("Z", "-1"));
  EXPECT_EQ(ReadReal(unchecked.context, {.prompt = "Z: ", .check = positive}), -1.0f);

  CommandFileContext checked(KeyLine("Z", "-1"));
  // The handler only logs the option's own message; ending the run with status 1 is left to
  // ReadReal.
  const RealQuestion question = {
      .prompt = "Z: ",
      .check = positive,
      .checkFileValues = true,
      .onFileRefusal = [](EngineContext& c) { LogValues(c, "5X, \"The distance must be > 0\""); }};
  EXPECT_EQ(checked.EndStatusOf([&] { ReadReal(checked.context, question); }), 1);
  EXPECT_NE(checked.Log().find("     The distance must be > 0\n"), std::string::npos)
      << checked.Log();
}

TEST(CommandFileInput, RefusedValueWithoutAMessageOfTheOptionNamesTheLine) {
  CommandFileContext t(KeyLine("Z", "-1"));
  EXPECT_EQ(t.EndStatusOf([&] {
    ReadReal(
        t.context,
        {.prompt = "Z: ", .check = [](const float& v) { return v > 0; }, .checkFileValues = true});
  }),
            1);
  EXPECT_NE(t.Dialogue().find("ABORT: Unacceptable value -1.00000000, in line 1"),
            std::string::npos)
      << t.Dialogue();
}

// A number from the file that overflows its field and that no element takes ends the run naming
// the line it came from; one the option derived is logged as it comes, in E form.
TEST(CommandFileInput, ValueNoElementTakesEndsTheRunNamingItsLine) {
  CommandFileContext t(KeyLine("BCX,BCY", "0 0") + KeyLine("RA,THETA", "1e30 0"));
  ReadRealPair(t.context, {.prompt = "BCX,BCY: "});
  const auto ra = ReadRealPair(t.context, {.prompt = "RA,THETA: "});
  LogValues(t.context, "5X, \"THETA=\", F6.2, 2X, \"Half RA=\", F9.1", {ra[1], ra[0] / 2});
  EXPECT_NE(t.Log().find("THETA=  0.00  Half RA=5.000E+29"), std::string::npos) << t.Log();
  EXPECT_EQ(t.EndStatusOf([&] {
    LogValues(t.context, "5X, \"BCX=\", F9.1, 3X, \"RA=\", F9.1", {0.0f, ra[0]});
  }),
            1);
  EXPECT_NE(t.Log().find("ABORT: 1.00000002E+30 is no value a run can use (\"RA=1.000E+30\"), "
                         "in line 2 of"),
            std::string::npos)
      << t.Log();
}

TEST(InteractiveInput, ValueBeyondItsFieldIsLoggedInEForm) {
  CommandFileContext t("", RunMode::kInteractive, "1e30\n");
  const float z = ReadReal(t.context, {.prompt = "Z: "});
  // A typed value has no file line to name, so the run goes on. F6.1 leaves six columns, which
  // "1.E+30" fills by giving up its decimals.
  LogValues(t.context, "5X, \"Z=\", F6.1", {z});
  EXPECT_NE(t.Log().find("Z=1.E+30"), std::string::npos) << t.Log();
}

TEST(RecordedBlockTest, CancelTakesBackTheEchoLinesAndTheTwoHeadingLines) {
  RecordedSession s("2.5\n7\n");
  RecordWriter& recording = *s.t.files.recording;
  recording.Write("! header");
  const std::string before = s.Recorded();
  // The two heading lines are written before the block is constructed and still belong to it: with
  // the two echo lines they make the 4 records counted below. The snapshot is taken ahead of them,
  // so the cancel must stop exactly at "! header".
  recording.Write("$ heading 1");
  recording.Write("  heading 2");
  RecordedBlock block(s.t.context);
  ReadReal(s.t.context, {.prompt = "Z: ", .echo = "Z"});
  ReadInteger(s.t.context, {.prompt = "N: ", .echo = "N", .echoFormat = "I3"});
  EXPECT_EQ(block.Records(), 4);
  block.Cancel();
  EXPECT_EQ(s.Recorded(), before);
  block.Cancel();
  EXPECT_EQ(s.Recorded(), before) << "a second cancel takes back nothing more";
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
