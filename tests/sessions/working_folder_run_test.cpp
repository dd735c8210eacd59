// Whole runs of the engine binary on the working folder itself: one engine per folder (a second
// one refuses the folder and leaves it as it was, and the first one's files are those of a lone
// run), a lock file a killed run left behind, and argument 1 when it names no folder, a folder
// that cannot be written, or a folder other than the one written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr const char* kLockName = ".LUMAVERT.LCK";

// A small beam measured by a quad detector, its four signals printed into SIGNALS.DAT: the file
// a second engine in the folder used to take away.
std::string SignalRun() {
  return "!!!!!\n" +
         Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                {"Index of environment", "1"},
                {"BCX,BCY", "0 0"},
                {"1/e radii Rmin,Rmax", "10 10"},
                {"RA,THETA", "40 0"},
                {"Aberrations", "N"},
                {"Polarization RHO,ETA", "45 0"},
                {"NMAX,NMAY", "32 32"},
                {"LMAX,LMAY", "256 256"}}) +
         Block("Detector", "DTCT",
               {{"Quad/Split/Phi/Diff", "Q"},
                {"DCX,DCY,THETA", "5 0 0"},
                {"LX,LY,GW", "100 100 0"},
                {"ID numbers for S1,S2", "1 2"},
                {"ID numbers for S3,S4", "3 4"}}) +
         Block("Process signals", "PSIG",
               {{"Action", "P"},
                {"Print S(i)            i", "1"},
                {"Action", "P"},
                {"Print S(i)            i", "2"},
                {"Action", "E"}}) +
         Quit();
}

// Every file below `folder` with its contents, dates and times masked.
std::map<std::string, std::string> Files(const TempDir& dir, const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir / folder)) {
    const std::string name = entry.path().filename().string();
    files[name] = MaskVolatile(dir.Read(folder + "/" + name), dir.path());
  }
  return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, text] : files) names.push_back(name);
  return names;
}

// Holds a folder's lock as another engine would, with its process id in the file.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& folder) {
    fd_ = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ok_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
          ::write(fd_, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// --- a folder another engine holds ---

struct HeldCase {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::string held;  // the folder held by the test
  // Folders named by the run's "Not run" line, in order, or none; each is left as it was.
  std::vector<std::string> notRun;
  bool toldInDialogue = false;  // found at its turn, with the dialogue window open
};

class HeldFolder : public ::testing::TestWithParam<HeldCase> {};

// The second engine used to back up the first one's SESSION.DAT and SIGNALS.DAT, remove its live
// temporaries as leftovers and end with status 0 like the first. A folder named on the command
// line is found before any session: one held after another used to be found only at its turn,
// after the folders before it had run, and those after it were never run nor named.
TEST_P(HeldFolder, IsRefusedWithOneLineAndLeftAsItWas) {
  const HeldCase& c = GetParam();
  TempDir dir;
  for (const std::string folder : {"W1", "W2"}) {
    dir.Write(folder + "/COMMAND.DAT", "!!!!!\n" + Quit());
    dir.Write(folder + "/SESSION.DAT", "the log of the run going on\n");
    dir.Write(folder + "/SIGNALS.DAT", "its signals\n");
    dir.Write(folder + "/.IX05.DAT.gNbiT0", "a plot file being written\n");
  }
  const HeldLock lock(dir / c.held);
  ASSERT_TRUE(lock.ok());
  const auto before = Files(dir, c.held);
  std::map<std::string, std::map<std::string, std::string>> othersBefore;
  for (const std::string& folder : c.notRun) othersBefore[folder] = Files(dir, folder);

  const EngineRun run = RunEngineBinary(dir.path(), c.args, c.input);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  const std::string line = "Working subdirectory " + (dir / c.held).string() +
                           " is in use by another LUMAVERT run (process " +
                           std::to_string(::getpid()) + "); this run leaves it untouched";
  // Guidance and boxes go to stderr at the terminal too; the engine's own lines start so.
  std::vector<std::string> lines = {"LUMAVERT: " + line};
  if (!c.notRun.empty()) {
    std::string names;
    for (const std::string& folder : c.notRun) names += (names.empty() ? "" : ", ") + folder;
    lines.push_back("LUMAVERT: Not run: " + names +
                    " (the run ended before their sessions; a fatal end ends the whole run)");
  }
  EXPECT_EQ(EngineLines(run.err), lines) << run.err;
  EXPECT_EQ(run.out.find("Error: " + line) != std::string::npos, c.toldInDialogue) << run.out;
  EXPECT_EQ(Files(dir, c.held), before);
  for (const std::string& folder : c.notRun) EXPECT_EQ(Files(dir, folder), othersBefore[folder]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldFolder,
    ::testing::Values(HeldCase{"ZoomRun", {"W1", "ZOOM", "64", "101", "NoRays"}, "", "W1", {}},
                      HeldCase{"SecondFolderOfAZoomRun",
                               {"W2,W1", "ZOOM", "64", "101", "NoRays"},
                               "",
                               "W1",
                               {"W2", "W1"}},
                      HeldCase{"FirstFolderOfAnInteractiveRunGivenItsFolders",
                               {"W1,W2", "64", "101"},
                               "\n",
                               "W1",
                               {"W1", "W2"}},
                      // Started at the keyboard: the boxes, the name and the form are answered.
                      HeldCase{"InteractiveRun", {}, "\n\nW1\n\n\n\n\n", "W1", {}, true}),
    [](const auto& info) { return info.param.name; });

// --- two real engines ---

// The second engine starts while the first waits at a pause of its Step run, holding the folder:
// the second is refused, and the first one's files are byte for byte those of a lone run.
TEST(WorkingFolder, FirstRunOfTwoWritesWhatALoneRunWrites) {
  TempDir lone;
  lone.Write("RUN/COMMAND.DAT", SignalRun());
  const std::vector<std::string> step = {"RUN", "STEP", "64", "101", "NoRays"};
  // One line confirms the Initial Settings form; the pauses then go on at the end of the input.
  const EngineRun alone = RunEngineBinary(lone.path(), step, "\n");
  ASSERT_EQ(alone.exitStatus, 0) << alone.out << alone.err;
  ASSERT_TRUE(lone.Exists("RUN/SIGNALS.DAT"));

  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", SignalRun());
  EngineRun second;
  EngineRunOptions options;
  options.stopWhen = "Press RETURN to continue";
  options.whileWaiting = [&] {
    second = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "64", "101", "NoRays"});
  };
  const EngineRun first = RunEngineBinary(dir.path(), step, "\n", options);
  EXPECT_EQ(first.exitStatus, 0) << first.out << first.err;
  EXPECT_EQ(second.exitStatus, 1) << second.out << second.err;
  EXPECT_NE(second.err.find("is in use by another LUMAVERT run"), std::string::npos) << second.err;

  const auto files = Files(dir, "RUN");
  const auto loneFiles = Files(lone, "RUN");
  ASSERT_EQ(Names(files), Names(loneFiles));
  for (const auto& [name, text] : loneFiles) EXPECT_EQ(files.at(name), text) << name;
}

// The kernel lets go of a killed run's lock; the file it leaves holds nothing, and the next run
// takes the folder and removes it at its end.
TEST(WorkingFolder, LockFileOfAKilledRunHoldsNothing) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  dir.Write(std::string("W1/") + kLockName, "999999\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(EngineLines(run.err), std::vector<std::string>{}) << run.err;
  EXPECT_FALSE(dir.Exists(std::string("W1/") + kLockName));
}

// --- argument 1 ---

struct ArgumentOneCase {
  std::string name;
  std::string argument;
  std::vector<std::string> folders;  // made before the run, each with a COMMAND.DAT
  int status = 0;
  std::string line;       // the one line on stderr
  std::string ranIn;      // the folder whose SESSION.DAT the run wrote, or ""
  bool readOnly = false;  // the folder of argument 1 cannot be written
};

class ArgumentOne : public ::testing::TestWithParam<ArgumentOneCase> {};

// `..` and its like used to bring the whole banner, a "Try another subdirectory?" box and "End of
// keyboard input"; a read-only folder the same; a changed name ran elsewhere without a word.
TEST_P(ArgumentOne, GetsOneLineOnStandardError) {
  const ArgumentOneCase& c = GetParam();
  TempDir dir;
  for (const std::string& folder : c.folders)
    dir.Write(folder + "/COMMAND.DAT", "!!!!!\n" + Quit());
  EngineRunOptions options;
  if (c.readOnly) {
    // The engine runs as an unprivileged user, for whom the folder is read-only.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / c.folders[0]).c_str(), 0555), 0);
    options.withoutRoot = true;
  }
  const EngineRun run =
      RunEngineBinary(dir.path(), {c.argument, "ZOOM", "64", "101", "NoRays"}, "", options);
  EXPECT_EQ(run.exitStatus, c.status) << run.out << run.err;
  EXPECT_EQ(EngineLines(run.err), std::vector<std::string>{"LUMAVERT: " + c.line}) << run.err;
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    entries.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
  }
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> expected;
  for (const std::string& folder : c.folders) {
    expected.push_back(folder);
    expected.push_back(folder + "/COMMAND.DAT");
    if (folder == c.ranIn) expected.push_back(folder + "/SESSION.DAT");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
  if (c.status != 0) {
    EXPECT_EQ(run.out + run.err, "LUMAVERT: " + c.line + "\n") << "no banner";
  }
}

const std::string kDropped = " (names drop the characters ' | \" ? . ~ ` = < > and keep 20)";
const std::string kNoName =
    "\" names no working subdirectory: the characters ' | \" ? . ~ ` = "
    "< > are dropped from names, and separators , ; : / \\ and blanks "
    "leave none; nothing was created";

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentOne,
    ::testing::Values(
        ArgumentOneCase{"Parent", "..", {"W1"}, 1, "Argument 1 \".." + kNoName, ""},
        ArgumentOneCase{"Current", ".", {"W1"}, 1, "Argument 1 \"." + kNoName, ""},
        ArgumentOneCase{"ThreeDots", "...", {"W1"}, 1, "Argument 1 \"..." + kNoName, ""},
        ArgumentOneCase{"ReadOnlyFolder",
                        "W1",
                        {"W1"},
                        1,
                        "Working subdirectory W1 cannot be used (no permission to use it: "
                        "Permission denied); nothing was created",
                        "",
                        true},
        ArgumentOneCase{"PointDropped",
                        "run.1",
                        {"RUN1"},
                        0,
                        "Argument 1 names \"run.1\": the working subdirectory is RUN1" + kDropped,
                        "RUN1"},
        ArgumentOneCase{"PointDroppedWhereBothFoldersExist",
                        "RUN.1",
                        {"RUN.1", "RUN1"},
                        0,
                        "Argument 1 names \"RUN.1\": the working subdirectory is RUN1, not the "
                        "folder RUN.1" +
                            kDropped,
                        "RUN1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
