// The system view's .sys file commands in the application, offscreen: Open, Save, Save As and
// Close of the view act on its system file with their enable rules and dialogs; a cancelled
// dialog and a file that cannot be written change nothing; an unbound view with changes asks
// before its window closes, and a bound view that read a file leaves the question to the
// document.

// clang-format off
// First: the engine-run helpers behind the system scene name a member "signals", which Qt's
// headers take for a keyword.
#include "tests/support/system_scene.h"
// clang-format on

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/qt_prompts.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/workbench/core/system_file_commands.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// A singlet in millimetres: RC 50, 10 thick, index 1.5, the destination 100 behind.
const std::vector<lumavert::testing::Surface> kSinglet = {
    {"Glass",
     {{"SSHAPE", "S"}, {"RC", "50"}, {"RAPERT", "20"}, {"MEDIUM", "HOMO"}, {"NREFRACT", "1.5"}}},
    {"Glass", {{"VCZ", "10"}, {"RAPERT", "20"}, {"MEDIUM", "FREE"}}},
    {"Destination", {{"VCZ", "110"}}}};

// The file dialogs answered by the test: each call records the choice and takes the next answer
// (an empty text cancels).
struct ScriptedFileDialogs {
  QString operator()(QWidget*, const FileChoice& choice) {
    choices.push_back(choice);
    if (answers.empty()) return QString();
    const QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<FileChoice> choices;
  std::vector<QString> answers;
};

class GeoSysViewFilesTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    Start(lumavert::testing::ModelDirectory());
    if (HasFatalFailure()) return;
    app.GetSettings().surfaceModelDirectory = lumavert::testing::SurfaceModelDirectory();
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
    EXPECT_NE(document, nullptr);
    document->SetPathName((dir / "work" / "COMMAND.DAT").string(), false);
    Frame().resize(1000, 700);
    Frame().show();
  }

  // The system as the document's current object, its surfaces as the system view writes them.
  CMesh* AddSystem(const std::vector<lumavert::testing::Surface>& surfaces = kSinglet) {
    CMesh* system = document->BuildObjectFromModel("GeoSys", 0);
    EXPECT_NE(system, nullptr);
    if (system != nullptr) lumavert::testing::FillSystem(system->GetModel(), surfaces);
    return system;
  }

  // Opens the view on the current object (unbound without a system) with scripted dialogs.
  CGeoSysView* OpenGeoSys() {
    EXPECT_TRUE(Frame().ExecuteCommand(kIdGeoSys));
    auto* view = dynamic_cast<CGeoSysView*>(Frame().GetActiveView());
    if (view != nullptr) {
      view->chooseFile = [this](QWidget* parent, const FileChoice& choice) {
        return dialogs(parent, choice);
      };
    }
    return view;
  }

  QMdiSubWindow* FrameOf(QWidget* view) {
    for (QMdiSubWindow* window : Frame().GetMdiArea()->subWindowList()) {
      if (window->widget() == view) return window;
    }
    return nullptr;
  }
  QMdiSubWindow* OtherWindow(QWidget* view) {
    for (QMdiSubWindow* window : Frame().GetMdiArea()->subWindowList()) {
      if (window->widget() != view) return window;
    }
    return nullptr;
  }
  QString TitleOf(QWidget* view) {
    QMdiSubWindow* frame = FrameOf(view);
    return frame != nullptr ? frame->windowTitle() : QString();
  }
  bool Enabled(int id) { return Frame().QueryCommand(id).enabled; }

  // Writes the singlet to `name` through a bound view of another document, so that the tests'
  // own view starts from a file it did not write.
  std::string SingletFile(const std::string& name) {
    const std::string path = (dir / name).string();
    GeoSystemSync sync;
    EXPECT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
    CMesh system;
    system.model = std::make_unique<CModel3D>(*document->FindModel("GeoSys"));
    lumavert::testing::FillSystem(system.GetModel(), kSinglet);
    sync.SetGeoSysObject(&system);
    EXPECT_EQ(SaveSystemFile(sync, path, document->FindModel("GeoSys")), 1);
    return path;
  }

  static double Rc(CGeoSysView& view) {
    return view.Sync().objects.GetAt(1)->GetModel().GetParameterDouble("RC");
  }

  ScriptedFileDialogs dialogs;
  CLumavertGUIDoc* document = nullptr;
};

TEST_F(GeoSysViewFilesTest, SaveAsThenOpenGivesBackTheSurfacesAndNamesTheFile) {
  AddSystem();
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Sync().objects.GetCount(), 4);
  const double rc = Rc(*view);
  const std::string path = (dir / "work" / "singlet.sys").string();
  std::filesystem::create_directories(dir / "work");
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSaveAs));
  ASSERT_EQ(dialogs.choices.size(), 1u);
  const FileChoice& saveChoice = dialogs.choices[0];
  EXPECT_EQ(saveChoice.title, QStringLiteral("Save GEOP to sys-file"));
  EXPECT_EQ(saveChoice.filters, (QStringList{"GEOP export *.sys (*.sys)", "All files *.* (*)"}));
  EXPECT_EQ(saveChoice.defaultSuffix, QStringLiteral("sys"));
  EXPECT_EQ(saveChoice.folder, QString::fromStdString((dir / "work").string()));
  EXPECT_TRUE(saveChoice.save);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(view->Sync().systemFile, path);
  // The title names the file (and, the view being bound, its document after it).
  EXPECT_TRUE(TitleOf(view).contains(QString::fromStdString(" " + path + " of ")));

  // Changed in the view, then read back from the file: the file's surfaces return.
  view->Sync().objects.GetAt(1)->GetModel().SetParameter("RC", "80");
  ASSERT_EQ(view->Sync().objects.GetAt(1)->GetModel().CheckParameters(""), 0);
  ASSERT_NE(Rc(*view), rc);
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  ASSERT_EQ(dialogs.choices.size(), 2u);
  const FileChoice& openChoice = dialogs.choices[1];
  EXPECT_EQ(openChoice.title, QStringLiteral("Load GEOP from sys-file"));
  EXPECT_EQ(openChoice.filters, (QStringList{"GEOP files *.sys (*.sys)", "All files *.* (*)"}));
  EXPECT_EQ(openChoice.folder, QString::fromStdString((dir / "work").string()));
  EXPECT_FALSE(openChoice.save);
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_DOUBLE_EQ(Rc(*view), rc);
  EXPECT_EQ(view->Sync().objects.GetAt(3)->GetModel().GetKey(), "Destination");
  EXPECT_TRUE(view->Sync().modified) << "the document's object takes the file on write-back";
  EXPECT_TRUE(boxes->texts.empty());
  FrameOf(view)->setGeometry(0, 0, 980, 500);
  Frame().UpdateToolBars();
  QCoreApplication::processEvents();
  testing::SaveScreenshot(Frame(), QStringLiteral("geosys_view_loaded"));
}

TEST_F(GeoSysViewFilesTest, AFileReadIntoAnUnboundViewLeavesItUnbound) {
  const std::string path = SingletFile("singlet.sys");
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Sync().geopObject, nullptr);
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_DOUBLE_EQ(Rc(*view), 50);
  EXPECT_EQ(view->Sync().geopObject, nullptr);
  EXPECT_TRUE(view->Sync().systemName.empty());
  EXPECT_FALSE(view->Sync().modified);
  EXPECT_EQ(TitleOf(view), QString::fromStdString("Geometric-optical system:  " + path));
  // Written again under another name, the surfaces are those of the file.
  const std::string again = (dir / "again.sys").string();
  dialogs.answers = {QString::fromStdString(again)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSaveAs));
  EXPECT_EQ(dir.Read("again.sys"), dir.Read("singlet.sys"));
  EXPECT_EQ(view->Sync().systemFile, again);
}

TEST_F(GeoSysViewFilesTest, EnableRulesFollowTheFileAndTheSurfaces) {
  const std::string path = SingletFile("singlet.sys");
  ASSERT_NE(OpenGeoSys(), nullptr);
  // The coordinate axes alone: nothing to save, no file to close.
  EXPECT_TRUE(Enabled(kIdFileOpen));
  EXPECT_FALSE(Enabled(kIdFileSave));
  EXPECT_FALSE(Enabled(kIdFileClose));
  EXPECT_FALSE(Enabled(kIdFileSaveAs));
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_TRUE(Enabled(kIdFileSave));
  EXPECT_TRUE(Enabled(kIdFileClose));
  EXPECT_TRUE(Enabled(kIdFileSaveAs));
  // Close forgets the file name only: the surfaces and the window stay.
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileClose));
  CGeoSysView* view = dynamic_cast<CGeoSysView*>(Frame().GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Sync().systemFile.empty());
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_EQ(TitleOf(view).toStdString(),
            "Geometric-optical system: ??? of " + document->GetPathOrTitle());
  EXPECT_FALSE(Enabled(kIdFileSave));
  EXPECT_FALSE(Enabled(kIdFileClose));
  EXPECT_TRUE(Enabled(kIdFileSaveAs));
  // Save without a file does nothing and asks nothing.
  EXPECT_EQ(view->OnFileSave(), 0);
  EXPECT_EQ(dialogs.choices.size(), 1u);
}

TEST_F(GeoSysViewFilesTest, CancelledDialogsChangeNothing) {
  AddSystem();
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  const QString title = TitleOf(view);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSaveAs));
  EXPECT_EQ(dialogs.choices.size(), 2u);
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_TRUE(view->Sync().systemFile.empty());
  EXPECT_FALSE(view->Sync().modified);
  EXPECT_EQ(TitleOf(view), title);
  EXPECT_TRUE(boxes->texts.empty());
}

TEST_F(GeoSysViewFilesTest, AFileThatCannotBeWrittenLeavesTheViewAsItWasAndSaysSo) {
  const std::string path = SingletFile("singlet.sys");
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  const QString title = TitleOf(view);
  const std::string nowhere = (dir / "no" / "such" / "folder.sys").string();
  dialogs.answers = {QString::fromStdString(nowhere)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSaveAs));
  EXPECT_EQ(boxes->texts,
            (std::vector<std::string>{"Can't create file " + nowhere + "\nThe folder " +
                                      (dir / "no" / "such").string() + " does not exist."}));
  EXPECT_EQ(view->Sync().systemFile, path);
  EXPECT_EQ(TitleOf(view), title);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  // A file that cannot be read is named as well, and the surfaces stay.
  const std::string missing = (dir / "missing.sys").string();
  dialogs.answers = {QString::fromStdString(missing)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_EQ(boxes->texts.back(), "Can't open file " + missing);
  EXPECT_EQ(view->Sync().systemFile, path);
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
}

// How the unbound view with changes answers the question before its window closes.
struct CloseCase {
  std::string name;
  bool withFile;         // the view read a file before the change
  PromptAnswer answer;   // to "Save changes to *.sys file ... ?"
  QString saveAsAnswer;  // the Save As dialog's answer, when it is shown ("" cancels)
  bool closes;           // the window goes
  bool saveAsShown;      // Yes without a file opens Save As
  bool written;          // the changed surfaces reach a file
};

class GeoSysViewCloseTest : public GeoSysViewFilesTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(GeoSysViewCloseTest, AnUnboundViewWithChangesAsksBeforeItCloses) {
  const CloseCase& c = GetParam();
  const std::string path = SingletFile("singlet.sys");
  const std::string other = (dir / "other.sys").string();
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  if (!c.withFile) {
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFileClose));
  }
  view->Sync().objects.GetAt(1)->GetModel().SetParameter("RC", "80");
  ASSERT_EQ(view->Sync().objects.GetAt(1)->GetModel().CheckParameters(""), 0);
  view->SetModified();
  prompts.answer = c.answer;
  dialogs.answers = {c.saveAsAnswer.isEmpty() ? QString() : QString::fromStdString(other)};
  dialogs.choices.clear();
  const std::string before = dir.Read("singlet.sys");
  QMdiSubWindow* frame = FrameOf(view);
  ASSERT_NE(frame, nullptr);

  EXPECT_EQ(frame->close(), c.closes);
  QCoreApplication::processEvents();
  EXPECT_EQ(prompts.questions,
            (std::vector<std::string>{c.withFile ? "Save changes to *.sys file " + path + " ?"
                                                 : "Save changes to a new *.sys file ?"}));
  EXPECT_EQ(FrameOf(view) != nullptr, !c.closes);
  ASSERT_EQ(dialogs.choices.size(), c.saveAsShown ? 1u : 0u);
  if (c.saveAsShown) {
    EXPECT_TRUE(dialogs.choices[0].save);
  }
  const bool written =
      c.withFile ? dir.Read("singlet.sys") != before : std::filesystem::exists(other);
  EXPECT_EQ(written, c.written);
  if (!c.closes) {
    EXPECT_TRUE(view->Sync().modified) << "the changes are still there";
  }
  EXPECT_TRUE(boxes->texts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GeoSysViewCloseTest,
    ::testing::Values(
        CloseCase{"CancelKeepsTheWindow", true, PromptAnswer::kCancel, "", false, false, false},
        CloseCase{"NoClosesWithoutSaving", true, PromptAnswer::kNo, "", true, false, false},
        CloseCase{"YesSavesToTheFile", true, PromptAnswer::kYes, "", true, false, true},
        CloseCase{"YesWithoutAFileOpensSaveAs", false, PromptAnswer::kYes, "other", true, true,
                  true},
        CloseCase{"YesWithSaveAsCancelledKeepsTheWindow", false, PromptAnswer::kYes, "", false,
                  true, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST_F(GeoSysViewFilesTest, ABoundViewWithChangesHandsThemToTheDocumentWhenItCloses) {
  AddSystem();
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  view->SetModified();
  document->ClearModifiedFlag();
  EXPECT_TRUE(FrameOf(view)->close());
  EXPECT_TRUE(prompts.questions.empty()) << "the document has another view and stays open";
  EXPECT_TRUE(document->IsModified()) << "the bound view's changes went to the document";
}

TEST_F(GeoSysViewFilesTest, ABoundViewClosedAfterALoadAsksToSaveTheDocument) {
  const std::string path = SingletFile("singlet.sys");
  // The document's system differs from the file: another radius.
  std::vector<lumavert::testing::Surface> other = kSinglet;
  other[0].values[1].second = "70";
  CMesh* system = AddSystem(other);
  ASSERT_NE(system, nullptr);
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Sync().geopObject, system);
  ASSERT_DOUBLE_EQ(Rc(*view), 70);
  QMdiSubWindow* workbench = OtherWindow(view);
  ASSERT_NE(workbench, nullptr);
  ASSERT_TRUE(workbench->close());
  QCoreApplication::processEvents();
  document->ClearModifiedFlag();

  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  EXPECT_DOUBLE_EQ(Rc(*view), 50);
  prompts.answer = PromptAnswer::kCancel;
  EXPECT_FALSE(FrameOf(view)->close());
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].rfind("Save changes to ", 0), 0u);
  EXPECT_EQ(prompts.questions[0].find("*.sys"), std::string::npos);
  EXPECT_TRUE(document->IsModified());
  GeoSystemSync reread;
  ASSERT_TRUE(reread.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  reread.SetGeoSysObject(system);
  ASSERT_EQ(reread.objects.GetCount(), 4);
  EXPECT_DOUBLE_EQ(reread.objects.GetAt(1)->GetModel().GetParameterDouble("RC"), 50)
      << "the document's object took the file's surfaces";
}

// Quitting the application: the view asks, or hands its changes to the document, as when its
// own window closes.
TEST_F(GeoSysViewFilesTest, QuittingAsksAboutTheViewsChangesFirst) {
  const std::string path = SingletFile("singlet.sys");
  CMesh* system = AddSystem();
  ASSERT_NE(system, nullptr);
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  document->ClearModifiedFlag();
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  prompts.answer = PromptAnswer::kCancel;
  EXPECT_FALSE(Frame().close());
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].rfind("Save changes to ", 0), 0u);
  EXPECT_TRUE(document->IsModified()) << "the bound view's surfaces reached the document";

  // Unbound with changes, the view's own question comes first; Cancel keeps everything open.
  view->SetGeoSysObject(nullptr);
  view->SetModified();
  document->ClearModifiedFlag();
  prompts.questions.clear();
  EXPECT_FALSE(Frame().close());
  EXPECT_EQ(prompts.questions,
            (std::vector<std::string>{"Save changes to *.sys file " + path + " ?"}));
  EXPECT_NE(FrameOf(view), nullptr);
}

// The question as the user sees it: a Yes/No/Cancel box naming the file; Cancel keeps the window.
TEST_F(GeoSysViewFilesTest, TheQuestionIsABoxWithYesNoAndCancel) {
  const std::string path = SingletFile("singlet.sys");
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  view->SetModified();
  app.SetPrompts(nullptr);
  QString shown;
  QMessageBox::StandardButtons buttons;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* each = qobject_cast<QMessageBox*>(widget); each != nullptr && each->isVisible()) {
        box = each;
      }
    }
    ASSERT_NE(box, nullptr);
    shown = box->text();
    buttons = box->standardButtons();
    testing::SaveScreenshot(*box, QStringLiteral("geosys_view_save_question"));
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(FrameOf(view)->close());
  // As the box lays it out in lines of its width.
  EXPECT_EQ(shown, MessageBoxText("Save changes to *.sys file " + path + " ?"));
  EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_NE(FrameOf(view), nullptr);
  app.SetPrompts(&prompts);
}

// Files that are no system file of the view, opened with Ctrl+O in it: each is named in a box,
// and the bound system keeps its surfaces.
struct ForeignFile {
  const char* name;
  // The file's text made from a system file's lines.
  std::function<std::string(const std::vector<std::string>& system)> text;
  const char* said;  // what the box says after the path
};

void PrintTo(const ForeignFile& file, std::ostream* os) { *os << file.name; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ForeignFileTest : public GeoSysViewFilesTest,
                        public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFileTest, IsNamedInABoxAndChangesNothing) {
  const std::string written = SingletFile("singlet.sys");
  std::vector<std::string> lines;
  {
    std::ifstream in(written);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 4u);
  const std::string path = (dir / "other.sys").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << GetParam().text(lines);
  }
  CMesh* system = AddSystem();
  ASSERT_NE(system, nullptr);
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  view->Sync().objects.GetAt(1)->GetModel().SetParameter("RC", "77");
  ASSERT_DOUBLE_EQ(Rc(*view), 77.0);
  boxes->texts.clear();
  dialogs.answers = {QString::fromStdString(path)};
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileOpen));
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0].rfind("Not a system file of the system view: " + path, 0), 0u)
      << boxes->texts[0];
  EXPECT_NE(boxes->texts[0].find(GetParam().said), std::string::npos) << boxes->texts[0];
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_DOUBLE_EQ(Rc(*view), 77.0);
  EXPECT_TRUE(view->Sync().systemFile.empty());
  EXPECT_FALSE(view->Sync().modified);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileTest,
    ::testing::Values(ForeignFile{"SystemLinesOnly",
                                  [](const std::vector<std::string>& system) {
                                    return Joined({system[0], system[1]});
                                  },
                                  " holds no surface line"},
                      ForeignFile{"ARefusedValue",
                                  [](const std::vector<std::string>& system) {
                                    std::vector<std::string> lines = system;
                                    // The first value of the first surface: a word where a choice
                                    // or a number stands.
                                    std::string& line = lines[3];
                                    line = line.substr(0, 25) + "nonsense" +
                                           std::string(line.find('#') - 25 - 8, ' ') +
                                           line.substr(line.find('#'));
                                    return Joined(lines);
                                  },
                                  " holds values that do not fit a system's lines"},
                      ForeignFile{"ACommandFile",
                                  [](const std::vector<std::string>&) {
                                    std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) +
                                                     "/examples/DEMO/COMMAND.DAT");
                                    return std::string(std::istreambuf_iterator<char>(in), {});
                                  },
                                  ", line 1 does not fit"}),
    [](const auto& info) { return std::string(info.param.name); });

// A view never saved names no file at Exit: its question says that Yes asks for a new one.
TEST_F(GeoSysViewFilesTest, QuittingAViewWithoutAFileSaysItNeedsANewOne) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  view->SetModified();
  prompts.answer = PromptAnswer::kCancel;
  EXPECT_FALSE(Frame().close());
  EXPECT_EQ(prompts.questions, (std::vector<std::string>{"Save changes to a new *.sys file ?"}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
