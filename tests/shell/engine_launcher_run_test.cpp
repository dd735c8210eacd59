// Launching the real engine from the main frame on the offscreen platform: a Zoom run of the
// shipped example followed in the run view and ended by a box and the session list, a failing
// command file, a Step run that writes its screen dump without anyone at the keyboard, a missing
// program, a second launch in a busy folder, quitting during a run, an engine that crashes, and
// the launch settings dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/engine_launcher.h"
#include "frontend/shell/ui/launch_settings_dlg.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/run_view.h"
#include "frontend/viewers/ui/session_list_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::EnsureApplication;

// An upper limit of four minutes for real runs; the wait returns as soon as its condition holds,
// so a quick run does not pay for it.
constexpr int kRunWaitMs = 240000;

// Reads in binary mode, so line ends arrive unchanged. A file that cannot be opened gives an empty
// string, not an error, so callers notice it only through their own checks.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built engine from a real main frame, or a shell script put in its place through the
// engineName setting. Launch returns once the process has started or been refused; the end arrives
// later through the event loop, so a test must call WaitForRuns before it looks at exit codes or
// end boxes.
class EngineLauncherTest : public MainFrameFixture {
 protected:
  EngineLauncherTest() {
    // The engine inherits these: no waits, and the user's transform wisdom stays untouched.
    setenv("LUMAVERT_NOWAIT", "1", 1);
    // Both variables are set for the whole process and are not put back when a test ends.
    setenv("LUMAVERT_FFTW_WISDOM", "off", 1);
  }

  void SetUp() override {
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
    // A fatal failure inside Start leaves only Start, so without this check the lines below would
    // use a frame that may not exist.
    if (HasFatalFailure()) return;
    // The temporary engine folder holds no program, so the default name LUMAVERT resolves to the
    // built engine in this folder.
    Launcher().frontEndFolder =
        std::filesystem::path(LUMAVERT_ENGINE_BINARY).parent_path().string();
    // Collects the exit codes in the order the runs end; the folder is dropped.
    Launcher().onRunEnded = [this](const std::string&, int code) { ended.push_back(code); };
  }

  CEngineLauncher& Launcher() { return Frame().GetLauncher(); }

  // A document saved in `folder`, whose COMMAND.DAT is then replaced by `commandFile`.
  CLumavertGUIDoc* DocumentIn(const std::string& folder, const std::string& commandFile) {
    // The placeholder brings the folder into being, since the save below needs one to write into.
    dir.Write(folder + "/.keep", "");
    auto* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
    if (document == nullptr) return nullptr;
    prompts.savePath = (dir / folder / "COMMAND.DAT").string();
    if (!Frame().ExecuteCommand(kIdFileSave)) return nullptr;
    // The order matters: the save gives the document its path and clears its modified state, and
    // only then is the file replaced. Written earlier, the command file would be overwritten by
    // the new document's own text.
    dir.Write(folder + "/COMMAND.DAT", commandFile);
    return document;
  }
  static std::string Demo() {
    return ReadFile(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  }
  // An executable shell script standing in for the engine.
  std::string FakeEngine(const std::string& body) {
    // There is one script file per test, so a second call replaces the first script. The absolute
    // path returned is what makes engineName bypass the search of folders.
    dir.Write("fake/engine", "#!/bin/sh\n" + body + "\n");
    const std::string path = (dir / "fake" / "engine").string();
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // Counts the runs ended since the test began, not since this call; a second wait must ask for 2.
  bool WaitForRuns(std::size_t count) {
    return QTest::qWaitFor([&] { return ended.size() >= count; }, kRunWaitMs);
  }
  std::string Folder(const std::string& name) { return (dir / name).string(); }
  std::string LogText() { return ReadFile(GetErrorLogger().GetFileName()); }

  std::vector<int> ended;
};

TEST_F(EngineLauncherTest, ZoomRunIsFollowedAndEndsInTheSessionList) {
  ASSERT_NE(DocumentIn("DEMO", Demo()), nullptr);
  // The engine works in the document's folders, but the front end's own current directory must not
  // move, neither at the launch nor at the end of the run.
  const auto before = std::filesystem::current_path();
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1) << ::testing::PrintToString(boxes->texts);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
            "LUMAVERT running in " + Folder("DEMO"));
  // Fetched while the run goes on, because the session list becomes the active view when it ends.
  // The pointer stays in use after that.
  auto* run = dynamic_cast<CRunView*>(Frame().GetActiveView());
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->Edit()->isReadOnly());

  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"LUMAVERT in " + Folder("DEMO") +
                                                   " ended with status 0: normal end."});
  // The engine's banner in the view shows that its output was captured; on the offscreen platform
  // the run gets no windows, so the note about them must be absent.
  EXPECT_NE(run->Edit()->toPlainText().indexOf(QStringLiteral("$$$  LUMAVERT  7.9  $$$")), -1);
  EXPECT_EQ(run->Edit()->toPlainText().indexOf(QString::fromLatin1(kOwnWindowsNote)), -1);
  const std::string log = LogText();
  // DEMO is the folder's name relative to its parent, and 256, 99 and NoRays are the values of a
  // new document.
  EXPECT_NE(log.find("LAUNCH: " + Launcher().frontEndFolder + "/LUMAVERT DEMO ZOOM 256 99 NoRays"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ended with status 0: normal end."), std::string::npos);

  auto* list = dynamic_cast<CSessionListView*>(Frame().GetActiveView());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FilePath().toStdString(), (dir / "DEMO" / "SESSION.DAT").string());
  // A lower bound rather than an exact count: enough to show that the file was read into rows.
  EXPECT_GT(list->Model()->rowCount(), 20);
  EXPECT_EQ(std::filesystem::current_path(), before);

  Frame().resize(1000, 700);
  Frame().GetMdiArea()->tileSubWindows();
  testing::SaveScreenshot(Frame(), "engine_run_zoom");
}

TEST_F(EngineLauncherTest, ARunInItsOwnWindowsIsSaidSoInTheRunView) {
  ASSERT_NE(DocumentIn("OWN", Demo()), nullptr);
  // The user asks for the engine's windows; they are drawn off screen here.
  setenv("LUMAVERT_CONSOLE", "desktop", 1);
  const int launched = Launcher().Launch(kLaunchZoom);
  // The engine takes its copy of the environment when it starts, so the variable is needed only
  // during Launch. It is removed before the assertion, since a failing ASSERT returns at once and
  // would leave it set for later tests.
  unsetenv("LUMAVERT_CONSOLE");
  ASSERT_EQ(launched, 1) << ::testing::PrintToString(boxes->texts);
  auto* run = dynamic_cast<CRunView*>(Frame().GetActiveView());
  ASSERT_NE(run, nullptr);
  // The note comes first in the view, and the banner checked below never arrives there, because
  // the dialogue goes to the engine's windows.
  EXPECT_TRUE(run->Edit()->toPlainText().startsWith(QString::fromLatin1(kOwnWindowsNote)));
  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_EQ(run->Edit()->toPlainText().indexOf(QStringLiteral("$$$  LUMAVERT  7.9  $$$")), -1)
      << "the dialogue stayed in the engine's windows";
}

TEST_F(EngineLauncherTest, UnknownOptionEndsWithStatusOneAndTheBoxSaysSo) {
  std::string text = Demo();
  const std::size_t at = text.find(": LENS ");
  // Without this guard, replace would throw on a position of npos.
  ASSERT_NE(at, std::string::npos);
  // Both words have seven characters with their colon and blanks, so only the option word changes
  // and the line numbers stay as they were.
  text.replace(at, 7, ": XXXX ");
  ASSERT_NE(DocumentIn("BAD", text), nullptr);
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1);
  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(ended, std::vector<int>{1});
  ASSERT_EQ(boxes->texts.size(), 1u);
  // The engine's last words on stderr give the reason, its line and folder (the box used to
  // point at SESSION.DAT only).
  EXPECT_EQ(boxes->texts[0], "LUMAVERT in " + Folder("BAD") +
                                 " ended with status 1: fatal input or file error.\nUnknown option "
                                 "word \"XXXX\" in line 23 of COMMAND.DAT (working subdirectory "
                                 "BAD)");
  // The session list opens after a failed run as well.
  EXPECT_NE(dynamic_cast<CSessionListView*>(Frame().GetActiveView()), nullptr);
}

// LUMAVERT_NOWAIT from the fixture lets the Step run go on with nobody to answer; if it waited,
// WaitForRuns would time out.
TEST_F(EngineLauncherTest, StepRunWritesItsScreenDumpWithoutWaitingForAnAnswer) {
  ASSERT_NE(DocumentIn("STEP", Demo()), nullptr);
  ASSERT_EQ(Launcher().Launch(kLaunchStep), 1);
  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_TRUE(std::filesystem::exists(dir / "STEP" / "IS01.BMP"));
}

TEST_F(EngineLauncherTest, MissingProgramShowsTheSystemsReason) {
  ASSERT_NE(DocumentIn("RUN1", Demo()), nullptr);
  app.GetSettings().engineName = (dir / "fake" / "LUMAVERT").string();
  // The folder must exist before the first launch; otherwise the reason would be the missing path,
  // which is the second case.
  dir.Write("fake/.keep", "");
  EXPECT_EQ(Launcher().Launch(kLaunchZoom), 0);
  app.GetSettings().engineName = (dir / "gone" / "LUMAVERT").string();
  EXPECT_EQ(Launcher().Launch(kLaunchZoom), 0);
  dir.Write("fake/notes.txt", "not a program");
  app.GetSettings().engineName = (dir / "fake" / "notes.txt").string();
  EXPECT_EQ(Launcher().Launch(kLaunchZoom), 0);
  // A failed start is reported before Launch returns 0, so the three boxes are already here in
  // call order without any wait.
  EXPECT_EQ(boxes->texts,
            (std::vector<std::string>{
                "Error reported by operating system.\nThe specified file was not found.",
                "Error reported by operating system.\nThe specified path was not found.",
                "Error reported by operating system.\nThe file is not an executable "
                "program."}));
  EXPECT_TRUE(Launcher().RunningFolders().empty());
}

TEST_F(EngineLauncherTest, SecondLaunchInABusyFolderIsRefused) {
  ASSERT_NE(DocumentIn("RUN1", Demo()), nullptr);
  // exec makes sleep take over the shell's process, so ending the process the launcher started
  // leaves no sleeping child behind.
  app.GetSettings().engineName = FakeEngine("exec sleep 30");
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1);
  // Another mode, but the same folder: the folder alone decides the refusal.
  EXPECT_EQ(Launcher().Launch(kLaunchStep), 0);
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0], "LUMAVERT is still running in " + Folder("RUN1") +
                                 ".\nWait for that run to end before launching it there again.");
  EXPECT_EQ(Launcher().RunningFolders(), std::vector<std::string>{Folder("RUN1")});
}

// A folder that another engine holds (one started at a terminal, say): the engine refuses it,
// and the end box gives its reason instead of sending the user to a SESSION.DAT it never wrote.
TEST_F(EngineLauncherTest, FolderHeldByAnotherEngineIsRefusedInTheBox) {
  ASSERT_NE(DocumentIn("RUN1", Demo()), nullptr);
  const std::string lock = Folder("RUN1") + "/.LUMAVERT.LCK";
  // O_CLOEXEC keeps the engine from inheriting this descriptor, and the lock with it.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes a lock that cannot be had fail at once instead of blocking the test.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // The engine names the holder from the lock file's content, so this process writes its own
  // number for the message checked below.
  const std::string pid = std::to_string(::getpid());
  ASSERT_EQ(::write(fd, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
  // The launcher starts the run, since it knows of no run of its own in this folder; the refusal
  // comes from the engine as status 1. The lock must be held until that run has ended.
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1);
  ASSERT_TRUE(WaitForRuns(1));
  ::close(fd);
  EXPECT_EQ(ended, std::vector<int>{1});
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0], "LUMAVERT in " + Folder("RUN1") +
                                 " ended with status 1: fatal input or file error.\nWorking "
                                 "subdirectory " +
                                 Folder("RUN1") + " is in use by another LUMAVERT run (process " +
                                 pid + "); this run leaves it untouched");
  EXPECT_FALSE(std::filesystem::exists(dir / "RUN1" / "SESSION.DAT"));
}

TEST_F(EngineLauncherTest, QuittingDuringARunAsksFirst) {
  ASSERT_NE(DocumentIn("RUN1", Demo()), nullptr);
  app.GetSettings().engineName = FakeEngine("exec sleep 30");
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1);
  std::vector<std::string> questions;
  bool answer = false;
  // The handler reads answer by reference, so changing the variable later changes the reply
  // without installing a new handler.
  Launcher().askYesNo = [&](const std::string& text) {
    questions.push_back(text);
    return answer;
  };
  // A "no" must veto the close and leave the run alive.
  EXPECT_FALSE(Frame().close());
  EXPECT_EQ(questions, std::vector<std::string>{"LUMAVERT is still running in:\n" + Folder("RUN1") +
                                                "\nEnd it and quit?"});
  EXPECT_EQ(Launcher().RunningFolders().size(), 1u);
  answer = true;
  // After "yes" the run is already gone from the list when close returns; there is no wait for it
  // here.
  EXPECT_TRUE(Frame().close());
  EXPECT_TRUE(Launcher().RunningFolders().empty());
}

TEST_F(EngineLauncherTest, CrashIsReportedWithItsSignal) {
  ASSERT_NE(DocumentIn("RUN1", Demo()), nullptr);
  // In the shell, $$ is the script's own process number, so the script ends itself with signal 9
  // and never returns an exit status.
  app.GetSettings().engineName = FakeEngine("echo started; kill -KILL $$");
  ASSERT_EQ(Launcher().Launch(kLaunchZoom), 1);
  ASSERT_TRUE(WaitForRuns(1));
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0].rfind("LUMAVERT in " + Folder("RUN1") + " was ended by signal 9 (", 0),
            0u)
      << boxes->texts[0];
}

TEST_F(EngineLauncherTest, CancelledSaveQuestionStartsNothing) {
  CLumavertGUIDoc* document = DocumentIn("RUN1", Demo());
  ASSERT_NE(document, nullptr);
  document->SetModifiedFlag(true);
  // The modified document makes Launch ask about saving first. Cancel ends the launch quietly: one
  // question, no box, nothing started.
  prompts.answer = PromptAnswer::kCancel;
  EXPECT_EQ(Launcher().Launch(kLaunchZoom), 0);
  EXPECT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(Launcher().RunningFolders().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "RUN1" / "SESSION.DAT"));
  EXPECT_TRUE(boxes->texts.empty());
}

// Opens no document, so Launch falls back on the stored directory, which is blank in fresh
// settings.
TEST_F(EngineLauncherTest, WithoutDocumentTheStoredBlankDirectoryIsRefused) {
  EXPECT_EQ(Launcher().Launch(kLaunchZoom), 0);
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"No working directory specified !"});
  EXPECT_TRUE(Launcher().RunningFolders().empty());
}

TEST_F(EngineLauncherTest, SettingsDialogShowsAndStoresTheDocumentsValues) {
  CLumavertGUIDoc* document = DocumentIn("RUN1", Demo());
  ASSERT_NE(document, nullptr);
  // Takes the place of showing the dialog modally: the checks run inside the handler, and its
  // return value tells the launcher whether OK was chosen.
  Launcher().runDialog = [&](CLaunchSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "LUMAVERT Launch Settings");
    EXPECT_EQ(dialog.Edit(1029)->text().toStdString(), "RUN1");
    // Saving to RUN1/COMMAND.DAT split the path into the directory name RUN1 and the folder above
    // it, with a closing slash.
    EXPECT_EQ(dialog.Edit(1000)->text().toStdString(), dir.path().string() + "/");
    EXPECT_EQ(dialog.Edit(1030)->text(), "256");
    // isHidden is true only for widgets hidden explicitly. The dialog has not been shown yet, so
    // isVisible would be false for all of its fields and prove nothing.
    EXPECT_TRUE(dialog.Edit(1019)->isHidden());
    EXPECT_TRUE(dialog.RemoteCheck()->isHidden());
    QString askedTitle;
    dialog.chooseFile = [&](const QString& title, const QString&, const QString&) {
      askedTitle = title;
      return QStringLiteral("/opt/engines/LUMAVERT79");
    };
    // The click goes through chooseFile, and the path it returns fills two fields: LUMAVERT79 as
    // the name and "/opt/engines/" as the folder.
    dialog.Button(1067)->click();
    EXPECT_EQ(askedTitle, "Select LUMAVERT executable to be launched.");
    EXPECT_EQ(dialog.Edit(1001)->text(), "LUMAVERT79");
    EXPECT_EQ(dialog.Edit(1000)->text(), "/opt/engines/");
    dialog.Edit(1030)->setText(QStringLiteral("512"));
    dialog.RaysCheck()->setChecked(true);
    dialog.resize(dialog.sizeHint());
    testing::SaveScreenshot(dialog, "launch_settings");
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  ASSERT_TRUE(Frame().ExecuteCommand(kIdLaunchSettings));
  EXPECT_EQ(app.GetSettings().engineName, "LUMAVERT79");
  EXPECT_EQ(app.GetSettings().enginePath, "/opt/engines/");
  EXPECT_EQ(app.GetSettings().launchMeshSize, 512);
  // The directory was not edited in the dialog; OK stores the document's value in the settings
  // along with the changed ones.
  EXPECT_EQ(app.GetSettings().lastWorkingDirectory, "RUN1");
  EXPECT_EQ(document->largestMeshSize, 512);
  EXPECT_TRUE(document->raysFlag);
  EXPECT_EQ(document->enginePath, "/opt/engines/");
  // Read from disk while the application still runs, so the settings must be written by the
  // command itself, not at exit.
  const std::string profile = ReadFile(dir / "config" / "LumavertGUI.ini");
  EXPECT_NE(profile.find("LUMANAME=LUMAVERT79"), std::string::npos) << profile;
}

TEST_F(EngineLauncherTest, SettingsDialogCancelChangesNothing) {
  // Edits a field and then answers as Cancel, so there is a change to discard. The command still
  // counts as carried out, which is why ExecuteCommand is expected to be true.
  Launcher().runDialog = [](CLaunchSettingsDlg& dialog) {
    dialog.Edit(1029)->setText(QStringLiteral("OTHER"));
    return false;
  };
  const std::string before = app.GetSettings().lastWorkingDirectory;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdLaunchSettings));
  EXPECT_EQ(app.GetSettings().lastWorkingDirectory, before);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
