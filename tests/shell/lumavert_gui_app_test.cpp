// The application on the offscreen platform with a profile and folders of its own: start-up,
// the profile, documents made, saved, opened and closed through the menus' commands, the
// configuration switch and the small dialogs.
#include "frontend/shell/ui/lumavert_gui_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "frontend/base/ui/qsettings_store.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/document/ui/wavelength_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/shell/ui/about_dlg.h"
#include "frontend/workbench/ui/view3d.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::BoxCapture;
using testing::EnsureApplication;

// Answers a document's questions without a dialog and records each wavelength proposal, so a test
// can tell both what was proposed and how often the question came.
class ScriptedHooks : public DocumentHooks {
 public:
  bool AskWavelength(WavelengthModel& model, const std::string&) override {
    // Recorded before the model is touched, since selecting a unit and accepting a value both
    // change it.
    proposed.push_back({model.shownValue, model.unit});
    // Index 1 is um, so 0.6328 is accepted in that unit whatever unit was proposed. The log lines
    // expected below depend on this.
    if (model.unit != "um") model.SelectUnit(1);
    return model.Accept(0.6328);
  }
  bool AskYesNo(const std::string&) override { return true; }
  void CopyToClipboard(const std::string&) override {}
  void SetStatusText(const std::string&, int) override {}
  std::vector<std::pair<double, std::string>> proposed;
};

// The application on a profile of its own (no model folder), its wavelength questions answered by
// the scripted hooks.
class AppTest : public MainFrameFixture {
 protected:
  // Hides the fixture's own Start overloads, hence the qualified call at the end. The application
  // reads its profile and folders while starting, so a test that prepares files with WriteIni or
  // dir.Write must do so before calling this.
  void Start() {
    StartOptions options;
    options.noSplash = true;
    options.settingsFile = IniPath();
    options.folders = SettingsFolders{(dir / "data").string(), (dir / "bin").string()};
    MainFrameFixture::Start(options, &hooks);
  }

  QString IniPath() const {
    return QString::fromStdString((dir / "config" / "LumavertGUI.ini").string());
  }
  void WriteIni(const std::string& text) const { dir.Write("config/LumavertGUI.ini", text); }
  // Reads the file anew on each call, so a test sees what has been logged up to that moment.
  std::string Log() const { return dir.Read("data/LOGFILE.TXT"); }
  CMDIFrameWnd& Frame() { return *app.GetMainFrame(); }
  // Null when no document is active or the active one is of another class; tests check it before
  // use.
  CLumavertGUIDoc* ActiveDocument() {
    return dynamic_cast<CLumavertGUIDoc*>(Frame().GetActiveDocument());
  }

  // Hides the fixture's member of the same name. The application holds only a pointer to it, and
  // TearDown ends the application before this member is destroyed.
  ScriptedHooks hooks;  // in place of the fixture's quiet ones
};

// Opened in binary mode so that line ends reach the comparison unchanged. A file that cannot be
// opened reads as an empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `text` starts with `shape`, each '#' of which stands for a digit.
bool StartsWithShape(const std::string& text, const std::string& shape) {
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast is needed because isdigit is undefined for the negative values a plain char can
    // hold.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // With the shape "##/", the text "09/" passes, while "9/2" fails at its second character,
    // where a digit is due.
    if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

TEST_F(AppTest, StartUpTitlesTheWindowAndStartsTheLog) {
  Start();
  // The profile does not exist yet, so 79 is the configuration used when none is stored.
  EXPECT_EQ(Frame().windowTitle(), "LumavertGUI(79)");
  EXPECT_EQ(Frame().GetCurrentMenuId(), kMenuNoDocument);
  EXPECT_TRUE(Frame().QueryCommand(kIdConfiguration79).checked);
  EXPECT_FALSE(Frame().QueryCommand(kIdConfiguration77).checked);
  const std::string log = Log();
  EXPECT_TRUE(StartsWithShape(log, "##/##/####  ##:##  Logfile started\n")) << log;
}

// A new user's model folders are made from the models shipped beside the program, and the first
// document offers them; the log says where they came from.
TEST_F(AppTest, MissingModelFoldersAreFilledFromTheShippedModels) {
  const std::string fixtures = std::string(LUMAVERT_FIXTURES_DIR) + "/models/";
  // Start names "bin" below the same folder as the program's place, so the shipped models are
  // found in "share/LumavertGUI" next to it, not inside it.
  dir.Write("share/LumavertGUI/models/beam.m3d", ReadWhole(fixtures + "document/beam.m3d"));
  dir.Write("share/LumavertGUI/models/lens.m3d", ReadWhole(fixtures + "document/lens.m3d"));
  dir.Write("share/LumavertGUI/geomodels/glass.m3d", ReadWhole(fixtures + "geosys/Glass.m3d"));
  Start();
  EXPECT_EQ(dir.Read("data/MODELS/lens.m3d"), ReadWhole(fixtures + "document/lens.m3d"));
  EXPECT_TRUE(dir.Exists("data/GEOMODELS/glass.m3d"));
  const std::string shipped = (dir / "share" / "LumavertGUI").string();
  // The line begins with 000 rather than a document's number, as it is logged at start-up before a
  // document exists.
  EXPECT_NE(Log().find("000 Model folder " + (dir / "data" / "MODELS").string() +
                       " created with the 2 models shipped in " + shipped + "/models\n"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("000 Model folder " + (dir / "data" / "GEOMODELS").string() +
                       " created with the 1 models shipped in " + shipped + "/geomodels\n"),
            std::string::npos)
      << Log();
  CLumavertGUIDoc* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  // Two and not three: the glass model went to the GEOMODELS folder, which does not feed this
  // library.
  EXPECT_EQ(document->GetLibrary().GetSize(), 2);
  EXPECT_EQ(boxes->texts, std::vector<std::string>{});
}

// A model folder that exists, even empty, is the user's: nothing is copied into it.
TEST_F(AppTest, ExistingModelFolderIsLeftAsItIs) {
  dir.Write("share/LumavertGUI/models/beam.m3d", "mm Beam 'a beam'\n");
  // Made before Start, because the presence of the folder decides, not whether it holds models.
  std::filesystem::create_directories(dir / "data" / "MODELS");
  Start();
  EXPECT_TRUE(std::filesystem::is_empty(dir / "data" / "MODELS"));
  EXPECT_EQ(Log().find("Model folder"), std::string::npos) << Log();
}

TEST_F(AppTest, AConfigurationOtherThan77Or79StartsAs79WithAWarning) {
  // Two bad values in one profile, and neither stops the start. The unknown configuration 78
  // becomes 79, and the scale "abc", which is no number, gives way to 5.0.
  WriteIni("[LUNF]\nLUVN=78\n[SETTINGS79]\nDSCALE=abc\n");
  Start();
  EXPECT_EQ(app.GetSettings().configuration, 79);
  EXPECT_EQ(app.GetSettings().distanceScale, 5.0);
  EXPECT_NE(Log().find("000 WARNING Configuration \"78\""), std::string::npos) << Log();
}

TEST_F(AppTest, NewDocumentsAskTheWavelengthAndCountSerialsFromTwo) {
  Start();
  EXPECT_TRUE(Frame().ExecuteCommand(kIdFileNew));
  CLumavertGUIDoc* first = ActiveDocument();
  ASSERT_NE(first, nullptr);
  // Document serials begin at 2, and the number is padded to three digits in the log, so this
  // document's lines start with "002".
  EXPECT_EQ(first->GetSerialNumber(), 2);
  EXPECT_EQ(Frame().GetCurrentMenuId(), kMenuDocument);
  // The hook's answer is logged in its own unit and in millimetres: 0.6328 um divided by 1000 is
  // 0.0006328 mm.
  EXPECT_NE(Log().find("002 Normalize by wavelength: 0.6328 um (0.0006328 mm)"), std::string::npos)
      << Log();
  // Made while the first document's window is active, the second logs under its own number.
  app.OnFileNew();
  CLumavertGUIDoc* second = ActiveDocument();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetSerialNumber(), 3);
  EXPECT_NE(Log().find("003 Normalize by wavelength: 0.6328 um (0.0006328 mm)"), std::string::npos)
      << Log();
  // Closed as Exit closes them, whichever window is active, each under its own number.
  const std::string firstTitle = first->GetTitle();
  // Both titles are copied before the close, since neither document may be touched after it.
  const std::string secondTitle = second->GetTitle();
  app.GetDocManager().CloseAllDocuments();
  EXPECT_NE(Log().find("002 Close " + firstTitle + " pid:002"), std::string::npos) << Log();
  EXPECT_NE(Log().find("003 Close " + secondTitle + " pid:003"), std::string::npos) << Log();
}

TEST_F(AppTest, SaveThenOpenRoundTripsAndAChangedDocumentAsksBeforeClosing) {
  // The profile names the folder with the fixture models, so that Beam, Lens and Plot can be built
  // by name.
  WriteIni("[SETTINGS79]\nMODELDIR=" + std::string(LUMAVERT_FIXTURES_DIR) + "/models/document\n");
  // Writing this placeholder creates the folder that the document is saved into below.
  dir.Write("RUN1/.keep", "");
  Start();
  CLumavertGUIDoc* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  document->BuildObjectFromModel("Beam", 0);
  document->BuildObjectFromModel("Lens", 0);
  document->BuildObjectFromModel("Plot", 0);
  auto* view = dynamic_cast<CView3D*>(Frame().GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Document(), document);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  testing::SaveScreenshot(Frame(), "lumavert_gui_document");

  const std::string path = (dir / "RUN1" / "COMMAND.DAT").string();
  // The scripted prompt returns this path in place of a user's choice in the save dialog.
  prompts.savePath = path;
  EXPECT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  ASSERT_EQ(prompts.proposals.size(), 1u);
  EXPECT_NE(prompts.proposals[0].find("COMMAND.DAT"), std::string::npos);
  EXPECT_EQ(document->GetPathName(), path);
  // The name of the folder holding the saved file, without the path above it.
  EXPECT_EQ(document->workingSubdirectory, "RUN1");
  EXPECT_EQ(Frame().GetActiveFrame()->windowTitle().toStdString(), "View3D of " + path);
  EXPECT_EQ(app.GetRecentFileName(0), path);
  // Read through a second store on the same file, which shows that the recent file is recorded
  // while the application is still running.
  EXPECT_EQ(QSettingsStore(IniPath()).Read("Recent File List", "File1"), path);

  // A change asks before the close; Cancel keeps the document and its frame.
  document->BuildObjectFromModel("Beam", 0);
  prompts.answer = PromptAnswer::kCancel;
  // True although the document stays open: the result tells that the command was handled, not that
  // the close went through.
  EXPECT_TRUE(Frame().ExecuteCommand(kIdFileClose));
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"Save changes to " + path + "?"});
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 1u);
  // No discards the fourth object, so the file keeps the three objects it was saved with.
  prompts.answer = PromptAnswer::kNo;
  EXPECT_TRUE(Frame().ExecuteCommand(kIdFileClose));
  // Qt carries out deferred deletions from the event loop, which is not running here, so they are
  // delivered by hand before the state after the close is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(app.GetDocManager().GetDocuments().empty());
  EXPECT_EQ(Frame().GetCurrentMenuId(), kMenuNoDocument);

  // The first recent file is the one saved above. From here on `document` is closed and must not
  // be used; the checks go through `reopened`.
  EXPECT_TRUE(Frame().ExecuteCommand(kIdFileMruFirst));
  CLumavertGUIDoc* reopened = ActiveDocument();
  ASSERT_NE(reopened, nullptr);
  // One question for the new document and one for the opened file, which now proposes the value
  // and unit accepted earlier.
  ASSERT_EQ(hooks.proposed.size(), 2u);
  EXPECT_EQ(hooks.proposed[1], std::make_pair(0.6328, std::string("um")));
  // Three, not four: the Beam added after the save was dropped with the answer No.
  EXPECT_EQ(reopened->GetObjects().GetCount(), 3);
  EXPECT_FALSE(reopened->IsModified());
  // The closed document's number 2 is not given out again.
  EXPECT_EQ(reopened->GetSerialNumber(), 3);
  EXPECT_NE(Log().find("003 Open " + path + " pid:003"), std::string::npos) << Log();
  // Opening the same file again only activates it.
  EXPECT_EQ(app.GetDocManager().OpenDocumentFile(path), reopened);
  // The count is unchanged, so activating an open document does not ask for the wavelength again.
  EXPECT_EQ(hooks.proposed.size(), 2u);
}

TEST_F(AppTest, SwitchingTheConfigurationClosesAndTakesEffectAtTheNextStart) {
  Start();
  // Choosing the configuration that is already running does nothing, so no box appears and the
  // application stays open.
  app.OnConfiguration79();
  EXPECT_TRUE(boxes->texts.empty());
  EXPECT_TRUE(Frame().ExecuteCommand(kIdConfiguration77));
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0],
            "LumavertGUI configures for LUMAVERT 7.7\nIt will be automatically closed now.\nAt "
            "the next LumavertGUI start the new configuration\nwill be valid");
  // The window is checked only after pending events have been handled, since the close need not be
  // complete when the command returns.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Frame().isVisible());
  // The running application remains 79 to the end; only the stored value changes.
  EXPECT_TRUE(Frame().QueryCommand(kIdConfiguration79).checked);
  boxes.reset();
  // Called here so that the profile can be examined after the exit. TearDown calls it again, so
  // ExitInstance has to tolerate a second call.
  app.ExitInstance(0);
  QSettingsStore store(IniPath());
  EXPECT_EQ(store.Read("LUNF", "LUVN"), "77");
  // The launch section is written for the configuration that was running, 79, and not for the
  // chosen 77.
  EXPECT_EQ(store.Read("LUMALAUNCH79", "LUMANAME"), "LUMAVERT");
  EXPECT_FALSE(store.Read("LUMALAUNCH77", "LUMANAME"));
}

TEST(QSettingsStore, WrittenValuesReadBackEqual) {
  EnsureApplication();
  TempDir dir;
  const QString path = QString::fromStdString((dir / "profile.ini").string());
  {
    QSettingsStore store(path);
    // A comma separates list items in Qt's ini format, so a path containing one shows whether it
    // comes back as a single string.
    store.Write("Recent File List", "File1", "/runs/a,b/COMMAND.DAT");
    store.Write("SETTINGS79", "WAVLEN", "0.6328");
    // A lone blank must survive as well, neither trimmed away nor taken for a missing value.
    store.Write("LUMALAUNCH79", "LUMAPARS", " ");
    store.Flush();
  }
  // The first store has been flushed and destroyed by now, so the values come through the profile
  // and not from that object.
  QSettingsStore store(path);
  EXPECT_EQ(store.Read("Recent File List", "File1"), "/runs/a,b/COMMAND.DAT");
  EXPECT_EQ(store.Read("SETTINGS79", "WAVLEN"), "0.6328");
  EXPECT_EQ(store.Read("LUMALAUNCH79", "LUMAPARS"), " ");
  // A key that was never written gives an empty optional, which callers can tell from a stored
  // empty string.
  EXPECT_FALSE(store.Read("SETTINGS79", "LOGNAME"));
  // Looks at the raw text, to be sure the section name stands in the file in readable form.
  EXPECT_NE(dir.Read("profile.ini").find("[SETTINGS79]"), std::string::npos);
}

TEST(QSettingsStore, TheSettingsSectionsReadBackEqualFromTheIniFile) {
  EnsureApplication();
  TempDir dir;
  const QString path = QString::fromStdString((dir / "profile.ini").string());
  const SettingsFolders folders{"/data", "/bin"};
  QSettingsStore written(path);
  AppSettings settings(written, folders);
  // The file is still absent, so this fills the settings with their defaults before some are
  // changed.
  settings.ReadAll();
  settings.modelDirectory = "/models, mine/";
  settings.translationStep = 2.5;
  settings.enginePath = "/srv/engine/";
  settings.lastWorkingDirectory = "RUN1";
  settings.WriteSettings();
  settings.WriteLaunchSettings();
  // The second store opens the file while the first is still alive. The last check of the test
  // therefore reads the file's text itself, to show that the values have reached the disk.
  QSettingsStore store(path);
  AppSettings read(store, folders);
  read.ReadAll();
  EXPECT_EQ(read.modelDirectory, "/models, mine/");
  EXPECT_EQ(read.translationStep, 2.5);
  EXPECT_EQ(read.enginePath, "/srv/engine/");
  EXPECT_EQ(read.lastWorkingDirectory, "RUN1");
  // Not assigned in this test, so the single blank is the default and has to come back as it is.
  EXPECT_EQ(read.engineParameters, " ");
  EXPECT_EQ(read.logPath, settings.logPath);
  EXPECT_NE(dir.Read("profile.ini").find("TRANSTEP=2.5"), std::string::npos);
}

TEST(QSettingsStore, TheDefaultFileIsUnderTheUsersConfigFolder) {
  EnsureApplication();
  TempDir dir;
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
  const std::string kept = previous != nullptr ? previous : "";
  // Redirects the lookup to the temporary folder, so the expected path does not depend on who runs
  // the test.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(QSettingsStore::DefaultPath().toStdString(),
            (dir / "ZEB_GUI" / "LumavertGUI.ini").string());
  setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
}

// The first element is the program's own name, as in argv. A document path is accepted without
// switching the splash screen off.
TEST(StartOptions, OnlyNoSplashIsAnOption) {
  EXPECT_TRUE(ParseStartOptions({"LumavertGUI", "--no-splash"}).noSplash);
  EXPECT_FALSE(ParseStartOptions({"LumavertGUI", "/runs/A/COMMAND.DAT"}).noSplash);
}

TEST(WavelengthDialog, ConvertsOnUnitChangesAndRefusesValuesOutOfRange) {
  EnsureApplication();
  // Collects the refusal messages, which would otherwise wait for a user to close them.
  BoxCapture boxes;
  WavelengthModel model;
  model.Open(0.5, "um");
  CWavelengthDlg dialog(model, "Give the wavelength");
  EXPECT_EQ(dialog.UnitBox()->currentText(), "um");
  EXPECT_EQ(dialog.ValueEdit()->text(), "0.5");
  // Changing the unit converts the number and keeps the length: 0.5 um becomes 500 at index 2,
  // then 0.0005 mm at index 0.
  dialog.UnitBox()->setCurrentIndex(2);
  EXPECT_EQ(dialog.ValueEdit()->text(), "500");
  dialog.UnitBox()->setCurrentIndex(0);
  EXPECT_EQ(dialog.ValueEdit()->text(), "0.0005");
  testing::SaveScreenshot(dialog, "wavelength_dialog");
  // Zero, a number too large, a word and an empty field. Each brings one box and leaves the dialog
  // unaccepted, which gives the four messages counted below.
  for (const char* refused : {"0", "2e10", "abc", ""}) {
    dialog.ValueEdit()->setText(refused);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << refused;
  }
  EXPECT_EQ(boxes.texts.size(), 4u);
  EXPECT_EQ(boxes.texts[0], WavelengthModel::RangeMessage());
  dialog.ValueEdit()->setText("0.0005");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.unit, "mm");
  EXPECT_DOUBLE_EQ(model.value, 0.0005);
  // Equal to the value only because the unit is mm; with 0.5 um the value would be 0.5 and the
  // millimetres 0.0005.
  EXPECT_DOUBLE_EQ(model.millimetres, 0.0005);
}

TEST(AboutDialog, ShowsVersionAndConfiguration) {
  EnsureApplication();
  // The configuration number is shown with a point between its digits, so 79 reads as 7.9 and 77
  // as 7.7.
  CAboutDlg dialog(79);
  EXPECT_EQ(dialog.ProductLabel()->text(), "LumavertGUI 1.190     Configured for LUMAVERT 7.9");
  EXPECT_EQ(CAboutDlg::ProductLine(77), "LumavertGUI 1.190     Configured for LUMAVERT 7.7");
  ASSERT_EQ(dialog.VersionList()->count(), 1);
  EXPECT_TRUE(dialog.VersionList()->item(0)->text().startsWith("1.190 - "));
  EXPECT_EQ(dialog.windowTitle(), "LumavertGUI");
  testing::SaveScreenshot(dialog, "about_dialog");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
