// Save As and Launch! as a user meets them, on the offscreen platform: a save that could not
// write its file says why and is logged as failed, never as saved; a file named other than
// COMMAND.DAT, which a run does not read, is saved only after the user was told, and Launch! on
// such a document asks first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/core/engine_launch.h"
#include "frontend/shell/ui/engine_launcher.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Yes or No to every Yes/No question, recording them.
class AnsweringHooks : public testing::QuietHooks {
 public:
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return yes;
  }
  bool yes = true;
};

class SaveAsTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    Start(testing::TestStartOptions(dir, std::string(LUMAVERT_FIXTURES_DIR) + "/models/document"),
          &answers);
    // The application starts a log of its own; the test reads the one started after it.
    log.emplace();
    document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->BuildObjectFromModel("Beam", 0);
  }
  bool SaveAs(const std::string& path) {
    prompts.savePath = path;
    return Frame().ExecuteCommand(kIdFileSaveAs) && document->GetPathName() == path;
  }
  // The log lines that say a save happened or failed.
  std::vector<std::string> SaveLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log->Messages()) {
      if (line.find("Save to ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  AnsweringHooks answers;
  std::optional<testing::LogCapture> log;
  CLumavertGUIDoc* document = nullptr;
};

TEST_F(SaveAsTest, IntoAFolderThatDoesNotExistSaysWhyAndLogsTheFailure) {
  const std::string folder = (dir / "NO_SUCH").string();
  const std::string path = folder + "/COMMAND.DAT";
  EXPECT_FALSE(SaveAs(path));
  EXPECT_EQ(boxes->texts,
            std::vector<std::string>{"Can't write file " + path + "\nThe folder " + folder +
                                     " does not exist.\nNothing was saved."});
  EXPECT_EQ(SaveLines(),
            std::vector<std::string>{"002 ERROR Save to " + path + " failed: The folder " + folder +
                                     " does not exist. pid:002"});
  EXPECT_TRUE(document->GetPathName().empty());
  EXPECT_TRUE(document->IsModified()) << "the objects are still only in memory";
  EXPECT_FALSE(std::filesystem::exists(folder));

  // The same document saved where it can be: logged as saved, once.
  const std::string good = (dir / "RUN1" / "COMMAND.DAT").string();
  std::filesystem::create_directories(dir / "RUN1");
  ASSERT_TRUE(SaveAs(good));
  EXPECT_EQ(SaveLines().back(), "002 Save to " + good + " pid:002");
  EXPECT_FALSE(document->IsModified());

  QMessageBox box(QMessageBox::Information, QString::fromStdString(app.GetAppName()),
                  QString::fromStdString(boxes->texts.front()));
  box.show();
  testing::SaveScreenshot(box, "save_failed_box");
}

// A folder that takes no new files from anyone, root included: the box and the log give the
// system's reason, as for a missing folder.
TEST_F(SaveAsTest, IntoASystemFolderSaysWhyAndLogsTheFailure) {
  const std::string folder = "/sys/kernel";
  const std::string path = folder + "/COMMAND.DAT";
  if (!std::filesystem::is_directory(folder) || std::filesystem::exists(path)) {
    GTEST_SKIP() << "no " << folder << " here";
  }
  const std::string reason =
      "The folder " + folder + " takes no new files (no permission to write there).";
  EXPECT_FALSE(SaveAs(path));
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"Can't write file " + path + "\n" + reason +
                                                   "\nNothing was saved."});
  EXPECT_EQ(SaveLines(), std::vector<std::string>{"002 ERROR Save to " + path +
                                                  " failed: " + reason + " pid:002"});
  EXPECT_TRUE(document->IsModified());
}

struct NameCase {
  const char* name;
  const char* file;
  bool asks;  // whether the save asks before it writes
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class SaveAsName : public SaveAsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveAsName, AFileTheEngineDoesNotReadIsSavedOnlyAfterSayingSo) {
  const NameCase& c = GetParam();
  std::filesystem::create_directories(dir / "RUN1");
  const std::string path = (dir / "RUN1" / c.file).string();

  // No: nothing is written and the document keeps no name.
  answers.yes = false;
  EXPECT_EQ(SaveAs(path), !c.asks);
  EXPECT_EQ(std::filesystem::exists(path), !c.asks);
  ASSERT_EQ(answers.questions.size(), c.asks ? 1u : 0u);
  if (!c.asks) return;
  EXPECT_EQ(answers.questions[0], "LUMAVERT reads only COMMAND.DAT: a run in " +
                                      (dir / "RUN1").string() + " (Launch!) reads " +
                                      (dir / "RUN1" / "COMMAND.DAT").string() + ", not " + c.file +
                                      ".\nSave as " + c.file + " all the same?");
  EXPECT_TRUE(SaveLines().empty());

  // Yes: the file the user named is written, and the next Save of it asks no more.
  answers.yes = true;
  ASSERT_TRUE(SaveAs(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(dir / "RUN1" / "COMMAND.DAT")) << "the user's name kept";
  document->SetModifiedFlag(true);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(answers.questions.size(), 2u);

  // Launch! says it again, and No starts nothing.
  std::vector<std::string> asked;
  Frame().GetLauncher().askYesNo = [&asked](const std::string& text) {
    asked.push_back(text);
    return false;
  };
  EXPECT_EQ(Frame().GetLauncher().Launch(kLaunchZoom), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], OtherCommandFileNote(path) + "\nLaunch all the same?");
  EXPECT_TRUE(Frame().GetLauncher().RunningFolders().empty());
  for (const std::string& line : log->Messages()) {
    EXPECT_EQ(line.find("LAUNCH: "), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SaveAsName,
                         ::testing::Values(NameCase{"CommandDat", "COMMAND.DAT", false},
                                           NameCase{"LowerCase", "command.dat", false},
                                           NameCase{"OtherName", "MYRUN.DAT", true},
                                           NameCase{"OtherExtension", "COMMAND.TXT", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The question before a save under another name, asked through the application's real box with
// a folder path longer than a line: the box shows the path broken between folders only, each
// line as laid out (none wider than the label, so the box breaks none of them again).
TEST(SaveAsQuestionBox, BreaksALongFolderPathBetweenItsFolders) {
  testing::EnsureApplication();
  const std::string folder =
      "/home/user/optics/experiments/2026-12-16_focusing_singlet_with_long_names/RUN_A";
  const std::string question =
      OtherCommandFileNote(folder + "/singlet.dat") + "\nSave as singlet.dat all the same?";
  QtDocumentHooks hooks;
  hooks.title = QStringLiteral("LumavertGUI");
  QStringList shown;
  int tooWide = 0;
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("COMMAND.DAT"))) continue;
        shown = label->text().split(QLatin1Char('\n'));
        for (const QString& line : shown) {
          tooWide += label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width();
        }
      }
      testing::SaveScreenshot(*box, QStringLiteral("save_as_question_box"));
      box->button(QMessageBox::No)->click();
    }
  });
  EXPECT_FALSE(hooks.AskYesNo(question));
  ASSERT_GT(shown.size(), 2) << "the question is laid out in lines";
  EXPECT_EQ(tooWide, 0) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(shown.join(QString()).remove(QLatin1Char(' ')).toStdString(),
            QString::fromStdString(question)
                .remove(QLatin1Char(' '))
                .remove(QLatin1Char('\n'))
                .toStdString())
      << "nothing but line breaks added";
  for (const QString& line : shown) {
    // A line that ends inside the folder path ends with a '/'.
    if (line.contains(QStringLiteral("/home")) && !line.contains(QStringLiteral("COMMAND.DAT"))) {
      EXPECT_TRUE(line.endsWith(QLatin1Char('/')) || line.endsWith(QLatin1Char(' ')) ||
                  line.endsWith(QStringLiteral("RUN_A")))
          << line.toStdString();
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
