/*
 * Checks how the program's arguments become engine sizes, run modes and a list of working
 * directories, and what the user is told when they cannot. Most groups are tables: a case struct
 * holds arguments and expected results, an empty fixture class carries it, and one parameterized
 * body runs per row. Parsing, dash options and name splitting are called directly, with no
 * terminal. The directory choice runs against a scripted terminal without keys, so its first
 * question meets the end of the input. Tests that need folders build them in a temporary directory
 * of their own, so no row sees another's files.
 */
#include "engine/core/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "engine/core/session_files.h"
#include "engine/core/working_directories.h"
#include "engine/platform/console.h"
#include "tests/support/case_names.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// The arguments as one case name, "W1_ZOOM_256".
std::string JoinedArgs(const std::vector<std::string>& args) {
  std::string joined;
  // The blank goes in front of every argument but the first. The joined text is not yet a legal
  // gtest name, which allows no blanks, so it goes through CaseName where the table is
  // instantiated.
  for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
  return joined;
}

// One command line and the complete state it must leave behind. The sizes are given for unsettled
// rows too, since a missing or refused size has to come back as its default, 256 for NDIM and 101
// for NDSP.
struct CommandLineCase {
  std::vector<std::string> args;
  int ndim0;
  bool settled;
  int ndim, ndsp;
  bool raytrace, interactive, recording, step, attended;
  // The message numbers expected in result.messages, in this order; an empty list demands that
  // there are none.
  std::vector<int> messages;
};

class ParseCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, SettlesModeSizesAndRays) {
  const CommandLineCase& c = GetParam();
  EngineSizes sizes;
  MODES modes;
  // Set before the call because parsing works on the value it finds. It goes in true only for an
  // empty argument list, so an unsettled row with arguments, such as WORK1 STEP 512 150, proves
  // that parsing itself turns it on.
  modes.MANUALSTART = c.args.empty();
  // The 150 is the upper bound of NDSP, fixed for all rows, while the bound of NDIM changes with
  // the row's ndim0.
  const CommandLineResult result = ParseCommandLine(c.args, c.ndim0, 150, sizes, modes);
  EXPECT_EQ(result.settled, c.settled);
  EXPECT_EQ(modes.MANUALSTART, !c.settled);
  EXPECT_EQ(sizes.NDIM, c.ndim);
  EXPECT_EQ(sizes.NDSP, c.ndsp);
  EXPECT_EQ(sizes.RAYTRACE, c.raytrace);
  EXPECT_EQ(modes.INTERACTIVE, c.interactive);
  EXPECT_EQ(modes.RECORDING, c.recording);
  EXPECT_EQ(modes.STEP, c.step);
  EXPECT_EQ(modes.ATTENDED, c.attended);
  EXPECT_EQ(result.messages, c.messages);
}

// A row is settled only with ZOOM and two accepted sizes; STEP stays unsettled even with both.
// Without a mode word the sizes move up one place: WORK1 512 150 NORAYS is interactive with NDIM
// 512. The bound is inclusive: 2048 is refused under NDIM0 1024, giving message 36 and NDIM 256,
// but taken under 2048. With 1 and 151 both sizes fail, giving 36 and then 38, whereas abc falls
// back to 256 without a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        // args, NDIM0, settled, NDIM, NDSP, rays, interactive, recording, step, attended, msgs
        CommandLineCase{{"WORK1", "ZOOM", "512", "150", "NORAYS"},
                        1024,
                        true,
                        512,
                        150,
                        false,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "zoom", "256", "101", "NoRays"},
                        1024,
                        true,
                        256,
                        101,
                        false,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "ZOOMING", "256", "101", "UseRays"},
                        1024,
                        true,
                        256,
                        101,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "STEP", "512", "150"},
                        1024,
                        false,
                        512,
                        150,
                        true,
                        false,
                        false,
                        true,
                        true,
                        {}},
        CommandLineCase{{"WORK1", "512", "150", "NORAYS"},
                        1024,
                        false,
                        512,
                        150,
                        false,
                        true,
                        true,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "ZOOM", "2048", "150"},
                        1024,
                        false,
                        256,
                        150,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36}},
        CommandLineCase{{"WORK1", "ZOOM", "2048", "150"},
                        2048,
                        true,
                        2048,
                        150,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{
            {"WORK1", "ZOOM", "512"}, 1024, false, 512, 101, true, false, false, false, false, {}},
        CommandLineCase{{"WORK1", "ZOOM", "1", "151"},
                        1024,
                        false,
                        256,
                        101,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36, 38}},
        CommandLineCase{{"WORK1", "ZOOM", "abc", "100"},
                        1024,
                        false,
                        256,
                        100,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        // Five digits are not cut to four: "25600" is refused, never read as 2560.
        CommandLineCase{{"WORK1", "ZOOM", "25600", "100"},
                        8192,
                        false,
                        256,
                        100,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36}},
        CommandLineCase{{"WORK1"}, 1024, false, 256, 101, true, true, true, false, false, {}},
        CommandLineCase{{}, 1024, false, 256, 101, true, true, true, false, false, {}}),
    [](const auto& info) {
      // The index is handed over as well because two rows share the arguments WORK1 ZOOM 2048 150
      // and differ only in NDIM0, and gtest refuses two cases of one name.
      return ::lumavert::testing::CaseName(info.index, JoinedArgs(info.param.args));
    });

TEST(WorkingDirectoryNames, SplitsCleansAndUpperCases) {
  using Names = std::vector<std::string>;
  // The colon and the backslash next to it are both separators, yet no empty name comes out
  // between C and RUNS.
  EXPECT_EQ(SplitWorkingDirectoryNames("C:\\RUNS\\A,B"), (Names{"C", "RUNS", "A", "B"}));
  // A dot is dropped without separating, so run.1 stays one name.
  EXPECT_EQ(SplitWorkingDirectoryNames("run.1"), (Names{"RUN1"}));
  // Repeated names are kept in their order: w1 stands first and last and appears twice in the
  // result.
  EXPECT_EQ(SplitWorkingDirectoryNames("  w1;w2 / w3:w1 "), (Names{"W1", "W2", "W3", "W1"}));
  // These characters vanish like the dot, and the ten letters around them close up into a single
  // name.
  EXPECT_EQ(SplitWorkingDirectoryNames("a\"b'c|d?e~f`g=h<i>j"), (Names{"ABCDEFGHIJ"}));
  // A name is cut to 20 characters: of the 26 letters, A to T remain.
  EXPECT_EQ(SplitWorkingDirectoryNames("abcdefghijklmnopqrstuvwxyz"),
            (Names{"ABCDEFGHIJKLMNOPQRST"}));
  // Only the first 256 characters of the argument count. The 255 blanks leave room for one more,
  // so A is read and B is lost.
  EXPECT_EQ(SplitWorkingDirectoryNames(std::string(255, ' ') + "AB"), (Names{"A"}));
  // Separators alone give an empty list, not a list with a blank name; callers can test for
  // emptiness to see that nothing was named.
  EXPECT_TRUE(SplitWorkingDirectoryNames(" ,;").empty());
}

TEST(WorkingDirectoryNames, RefusesTheProgramsOwnFolders) {
  for (const char* name : {"RAINBOW", "TEMPLATES", "STACK", "STACKS", "SYSTEMS", "SYSTEM"}) {
    EXPECT_TRUE(IsRefusedWorkingDirectory(name)) << name;
  }
  // The whole name has to match, so a longer name that merely begins with a reserved one is
  // allowed.
  EXPECT_FALSE(IsRefusedWorkingDirectory("SYSTEMX"));
  EXPECT_FALSE(IsRefusedWorkingDirectory("system"));  // names arrive upper-cased
}

// A blank first argument settles nothing, so the names are asked for at the keyboard; with the
// keyboard at its end the run ends instead of asking the argument again for ever.
TEST(WorkingDirectoryChoice, BlankFirstArgumentTurnsToTheKeyboard) {
  testing::ScriptedTerminal terminal("");
  EngineContext context;
  context.io.console = &terminal.console;
  // The end of the input at the name cancels the run, as at the boxes and the form after it.
  try {
    ChooseWorkingDirectories(context, {"   ", "S"});
    // Reached only when the call returns normally. Without it the status check in the handler
    // would be skipped silently.
    ADD_FAILURE() << "the run went on without a name";
  } catch (const SessionEnded& ended) {
    EXPECT_EQ(ended.status(), kExitCancelled);
  }
  // The context lives outside the try block, so the mode set before the run was cancelled can
  // still be read here.
  EXPECT_TRUE(context.modes.MANUALSTART);
}

// The first wrong argument is named, for a batch run that cannot correct it in the form; an
// argument left out, or a mode and sizes that are right, is no fault.
struct FaultCase {
  std::string name;
  std::vector<std::string> args;
  // Compared as a whole, not searched for, so any change of wording in the parser has to be made
  // here too. Empty means no fault.
  std::string fault;
  // The last member has a default, so a row names NDIM0 only when it needs another bound.
  int ndim0 = 1024;
};

class CommandLineFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CommandLineFaults, NameTheFirstWrongArgument) {
  EngineSizes sizes;
  MODES modes;
  // Only the fault text is looked at; the sizes and modes are there because the call fills them.
  EXPECT_EQ(ParseCommandLine(GetParam().args, GetParam().ndim0, 150, sizes, modes).fault,
            GetParam().fault);
}

// A fault is not the same as being unsettled: ZOOM without sizes leaves the form something to ask
// but has no fault. The bound reported is the smaller of NDIM0 and 9999, so 12345 is refused under
// 65536 although it is below it. NDIM is judged before NDSP, as the row with x and 500 shows, and
// abc, which adds no message number in the table above, does have a fault text.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineFaults,
    ::testing::Values(
        FaultCase{"ZoomSettled", {"W", "ZOOM", "256", "101"}, ""},
        FaultCase{"StepSettled", {"W", "STEP", "256", "101"}, ""},
        FaultCase{"InteractivePreset", {"W", "256", "101"}, ""},
        FaultCase{"SizesLeftOut", {"W", "ZOOM"}, ""},
        FaultCase{"NdspLeftOut", {"W", "ZOOM", "512"}, ""},
        FaultCase{"NdimAboveBound",
                  {"W", "ZOOM", "2048", "101"},
                  "NDIM \"2048\" is out of bounds (2 to 1024)"},
        FaultCase{
            "NdimBelowTwo", {"W", "ZOOM", "1", "101"}, "NDIM \"1\" is out of bounds (2 to 1024)"},
        FaultCase{"NdimNotANumber", {"W", "ZOOM", "abc", "101"}, "NDIM \"abc\" is not a number"},
        // Four digits are read: under a larger NDIM0 the bound that holds is 9999.
        FaultCase{"NdimOfFiveDigitsUnderALargerBound",
                  {"W", "ZOOM", "12345", "101"},
                  "NDIM \"12345\" is out of bounds (2 to 9999: four digits at most, though NDIM0 "
                  "is 65536)",
                  65536},
        FaultCase{"NdimOfFiveDigitsUnderTheDefaultBound",
                  {"W", "ZOOM", "12345", "101"},
                  "NDIM \"12345\" is out of bounds (2 to 1024)"},
        FaultCase{"NdspAboveBound",
                  {"W", "ZOOM", "256", "500"},
                  "NDSP \"500\" is out of bounds (2 to 150)"},
        FaultCase{"BothWrongNamesNdim", {"W", "ZOOM", "x", "500"}, "NDIM \"x\" is not a number"},
        FaultCase{
            "MisspeltMode", {"W", "ZOMM", "256", "101"}, "Mode \"ZOMM\" is not STEP or ZOOM"}),
    [](const auto& info) { return info.param.name; });

struct DashCase {
  std::string name;
  std::vector<std::string> args;
  // The exit status when the arguments are answered on the spot, 0 for help and 1 for a refusal;
  // no value means the run goes on.
  std::optional<int> status;
  std::string out;  // the start of the standard output
  std::string err;
};

class DashArguments : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashArguments, AreHelpOrRefused) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(AnswerDashArguments(GetParam().args, out, err), GetParam().status);
  // Cutting the output to the expected length compares just its beginning, so the rest of the
  // usage text may change freely.
  EXPECT_EQ(out.str().substr(0, GetParam().out.size()), GetParam().out);
  // An empty expectation would match any output in the prefix comparison, so silence has to be
  // checked separately.
  if (GetParam().out.empty()) {
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(err.str(), GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DashArguments,
    ::testing::Values(DashCase{"LongHelp", {"--help"}, 0, "Usage: LUMAVERT [DIRS", ""},
                      DashCase{"ShortHelp", {"-h"}, 0, "Usage: LUMAVERT [DIRS", ""},
                      DashCase{"HelpAfterArguments", {"W1", "ZOOM", "--help"}, 0, "Usage:", ""},
                      DashCase{"UnknownOption",
                               {"--HELP2"},
                               1,
                               "",
                               "LUMAVERT: unknown option \"--HELP2\" (see LUMAVERT --help)\n"},
                      DashCase{
                          "OrdinaryArguments", {"W1", "ZOOM", "256", "101"}, std::nullopt, "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineUsage, NamesEveryArgumentAndTheExitStatuses) {
  const std::string usage = UsageText();
  for (const char* part : {"STEP", "ZOOM", "NDIM", "NDSP", "NORAYS", "Exit status", "--help",
                           "LUMAVERT_THREADS", "LUMAVERT_FFTW_WISDOM", "LUMAVERT_CONSOLE"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  std::size_t start = 0;
  // Each pass measures one line without its newline: a newline at index 80 after a start of 0
  // gives 80 and passes, at index 81 it fails. An overlong line is printed in the failure.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

// An inaccessible name is told with its reason; at the end of the input the box answers No, so
// the name is skipped and the run goes on with the others.
struct InaccessibleCase {
  // More than a label: the test body compares it with NoPermission to choose its setup, so
  // renaming that case changes what is tested.
  std::string name;
  std::string reason;
};

class InaccessibleDirectory : public ::testing::TestWithParam<InaccessibleCase> {};

TEST_P(InaccessibleDirectory, IsSkippedWithItsReasonAndTheOthersRun) {
  testing::TempDir dir;
  dir.Write("BAD", "a file, not a folder");
  dir.Write("GOOD/COMMAND.DAT", "");
  // Root may use any folder, so root sets its rights aside for the choice.
  std::optional<testing::WithoutRootRights> user;
  if (GetParam().name == "NoPermission") {
    testing::LetEveryoneIn(dir.path());
    std::filesystem::permissions(dir / "GOOD", std::filesystem::perms::all);
    // The plain file has to go first, since a directory cannot be created under a name that a file
    // holds.
    std::filesystem::remove(dir / "BAD");
    std::filesystem::create_directory(dir / "BAD");
    // Read permission without search permission lets the owner list the folder but not reach
    // anything inside it.
    std::filesystem::permissions(dir / "BAD", std::filesystem::perms::owner_read);
  }
  testing::ScriptedTerminal terminal("");
  EngineContext context;
  context.io.console = &terminal.console;
  context.sessdir.STARTDIR = dir.path().string();
  // Rights are set aside only now, after the folders and their permissions are prepared, and come
  // back right after the choice. Should the choice throw, user is still destroyed before dir,
  // which was declared earlier.
  if (GetParam().name == "NoPermission") user.emplace();
  ChooseWorkingDirectories(context, {"BAD,GOOD", "ZOOM"});
  user.reset();
  // GOOD was second in the argument but lands in the first slot: a skipped name leaves no gap, and
  // the blank entry after it shows that nothing else was taken.
  EXPECT_EQ(context.main.DIRLIST[0], "GOOD");
  EXPECT_EQ(context.main.DIRLIST[1], "");
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("<BAD> is inaccessible (" + GetParam().reason), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("No (end of input)"), std::string::npos) << screen;
  // BAD exists in both cases, as a file or as a folder, so the call has a target; it runs before
  // the temporary directory is cleaned up.
  std::filesystem::permissions(dir / "BAD", std::filesystem::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Table, InaccessibleDirectory,
                         ::testing::Values(InaccessibleCase{"NotAFolder", "it is not a folder"},
                                           InaccessibleCase{"NoPermission", "no permission"}),
                         [](const auto& info) { return info.param.name; });

// A Step or Zoom run with nobody to answer takes only subdirectories that are there with a
// COMMAND.DAT; the first other name is named in one line, with a word on the separators when
// the argument looks like a path.
struct BatchDirectoryCase {
  std::string name;
  std::string argument;
  std::optional<std::string> refusal;  // a part of the line; nothing when the run may start
};

// Found by gtest through the type's namespace, so it must stay beside the struct. Failures then
// show the argument rather than the raw bytes of the case.
void PrintTo(const BatchDirectoryCase& c, std::ostream* out) { *out << c.argument; }

class BatchDirectories : public ::testing::TestWithParam<BatchDirectoryCase> {};

TEST_P(BatchDirectories, RunOnlyWhereACommandFileIsWaiting) {
  testing::TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n");
  // The command file lies in work/A, not in work itself, which is what makes the argument work/A
  // fail at its first name, WORK.
  dir.Write("work/A/COMMAND.DAT", "!!!!!\n");
  dir.Write("EMPTY/.keep", "");
  dir.Write("FILE", "");
  const std::optional<std::string> line = UnusableBatchDirectory(dir.path(), GetParam().argument);
  // Stops the case on a mismatch, because the lines below dereference the refusal whenever a line
  // came back.
  ASSERT_EQ(line.has_value(), GetParam().refusal.has_value()) << line.value_or("none");
  if (line) {
    EXPECT_NE(line->find(*GetParam().refusal), std::string::npos) << *line;
  }
  // The check may only look: it must neither create the missing W2 nor make an upper-case WORK
  // beside the existing work.
  EXPECT_FALSE(std::filesystem::exists(dir / "WORK"));
  EXPECT_FALSE(std::filesystem::exists(dir / "W2"));
}

// Names are matched without regard to case in both directions: w1 finds W1, and WORK finds work.
// W1,SYSTEM gives no line because a reserved name is reported elsewhere, and a plain file counts
// as a folder that does not exist. The expected texts are parts of the line, so the last one can
// stop before the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchDirectories,
    ::testing::Values(
        BatchDirectoryCase{"Present", "W1", std::nullopt},
        BatchDirectoryCase{"SmallLettersFindTheFolder", "w1", std::nullopt},
        BatchDirectoryCase{"RefusedNameIsLeftToItsBox", "W1,SYSTEM", std::nullopt},
        BatchDirectoryCase{"Misspelt", "W2", "Working subdirectory W2 does not exist"},
        BatchDirectoryCase{"SecondOfTwo", "W1,W2", "Working subdirectory W2 does not exist"},
        BatchDirectoryCase{"WithoutCommandFile", "EMPTY",
                           "Working subdirectory EMPTY holds no COMMAND.DAT"},
        BatchDirectoryCase{"PlainFile", "FILE", "Working subdirectory FILE does not exist"},
        BatchDirectoryCase{"PathIsSplit", "work/A",
                           "Working subdirectory WORK holds no COMMAND.DAT (argument 1 is "
                           "\"work/A\": names are separated by , ; : / \\ or blanks"}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
