/*
 * Drives a document through new, open, save, build, edit, cut and wavelength changes, and checks
 * the state, message boxes, log lines and stored settings that result. A scripted hook object
 * stands in for the user: it records what each dialog was given and returns an answer the test
 * sets beforehand. Every fixture-based test gets its own temporary folder, in-memory settings and
 * captures, so whatever one document saves can be reopened by a second. Two tests go further and
 * run the engine binary on saved files, because text that reads back correctly must also mean the
 * same to the engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model_library.h"
#include "tests/support/box_capture.h"
#include "tests/support/engine_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::BoxCapture;
using testing::LogCapture;

const std::string kModels = std::string(LUMAVERT_FIXTURES_DIR) + "/models/document";
const std::string kLaunchModels = std::string(LUMAVERT_FIXTURES_DIR) + "/models/launch";

// Answers the wavelength dialog with a scripted value and unit (none: Cancel) and records what
// the dialog was opened with.
class ScriptedHooks : public DocumentHooks {
 public:
  // The proposal is recorded before the answer is looked at, so a cancelled dialog still leaves a
  // trace in prompts and proposed. The unit is selected before Accept because the scripted number
  // is meant in that unit: 0.6328 with "um" ends up as 0.0006328 mm. A value that Accept refuses
  // is passed back as false, just like Cancel.
  bool AskWavelength(WavelengthModel& model, const std::string& prompt) override {
    prompts.push_back(prompt);
    proposed.push_back({model.shownValue, model.unit});
    if (!answer) return false;
    // A scripted unit that matches none of the three entries selects nothing, and the value is
    // then accepted in the unit the model already had.
    for (int i = 0; i < 3; ++i) {
      if (WavelengthModel::Units()[i] == answer->second) model.SelectUnit(i);
    }
    return model.Accept(answer->first);
  }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return yes;
  }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  void SetStatusText(const std::string& text, int pane) override {
    status.push_back(std::to_string(pane) + ":" + text);
  }
  // The scripted edit is applied directly to the model the document hands over, before the result
  // is returned. With no edit and a default result the call plays a user who cancels.
  EditParametersResult EditParameters(CModel3D& model, const std::string& objectName,
                                      const std::string& wavelengthLabel, double) override {
    prompts.push_back(objectName + " / " + wavelengthLabel);
    if (edit) edit(model);
    return editResult;
  }
  ChooseObjectResult ChooseObject(CObjectList&, const std::string& title) override {
    prompts.push_back(title);
    return choice;
  }

  // Accepting is the default, so tests that are not about the wavelength get past the dialog;
  // reset() turns the answer into Cancel.
  std::optional<std::pair<double, std::string>> answer = std::make_pair(0.6328, "um");
  bool yes = true;
  ChooseObjectResult choice;
  std::function<void(CModel3D&)> edit;
  EditParametersResult editResult;
  // Shared by the wavelength, parameter and object-choice dialogs in the order they were opened.
  // Tests that pass through several of them therefore look at back() for the latest.
  std::vector<std::string> prompts;
  std::vector<std::pair<double, std::string>> proposed;
  std::vector<std::string> questions;
  std::vector<std::string> status;
  std::string clipboard;
};

class DocumentTest : public ::testing::Test {
 protected:
  // ReadAll comes first so that the fixture model folder assigned after it is the one that stands.
  // Documents load their library on construction, so a test that wants another folder must change
  // modelDirectory before it creates one.
  DocumentTest() : settings(store, {dir.path().string(), dir.path().string()}) {
    settings.ReadAll();
    settings.modelDirectory = kModels;
  }

  bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The order of declaration matters: members are constructed from top to bottom, and settings is
  // built from both the folder and the store. The same order keeps those two alive until settings
  // is destroyed.
  TempDir dir;
  MemorySettingsStore store;
  AppSettings settings;
  ScriptedHooks hooks;
  BoxCapture boxes;
  LogCapture log;
};

// The library size is checked before OnNewDocument because the models are loaded by the
// constructor. The default is stored as it was typed, "0.6328" and "um", while the document and
// its command file work with the same length in millimetres, 0.6328 / 1000 = 0.0006328.
TEST_F(DocumentTest, NewAsksTheWavelengthAndStoresItAsTheDefault) {
  CLumavertGUIDoc document(settings, hooks);
  EXPECT_EQ(document.GetLibrary().GetSize(), 3);
  ASSERT_TRUE(document.OnNewDocument());
  EXPECT_EQ(hooks.prompts, std::vector<std::string>{CLumavertGUIDoc::kWavelengthPrompt});
  EXPECT_EQ(document.unit, "um");
  EXPECT_DOUBLE_EQ(document.wavelengthMm, 0.0006328);
  EXPECT_DOUBLE_EQ(document.GetCommandFile().wavelength, 0.0006328);
  // The "?" equals no expected value, so a setting that was not written shows up as a plain
  // mismatch.
  EXPECT_EQ(store.Read("SETTINGS79", "WAVLEN").value_or("?"), "0.6328");
  EXPECT_EQ(store.Read("SETTINGS79", "WAVUNIT").value_or("?"), "um");
  EXPECT_TRUE(Contains(log.Messages(), "Normalize by wavelength: 0.6328 um (0.0006328 mm)"));
}

// The store starts empty, so a missing WAVLEN afterwards proves that Cancel leaves the remembered
// default alone.
TEST_F(DocumentTest, CancelledNewGivesNoDocument) {
  hooks.answer.reset();
  CLumavertGUIDoc document(settings, hooks);
  EXPECT_FALSE(document.OnNewDocument());
  EXPECT_FALSE(store.Read("SETTINGS79", "WAVLEN"));
}

// Both documents live at the same time, so their numbers must differ. Log lines pad the number to
// three digits, 3 becoming "003", and a failed open is enough to produce them.
TEST_F(DocumentTest, SerialsCountFromTwoAndNumberTheLogLines) {
  CLumavertGUIDoc first(settings, hooks);
  CLumavertGUIDoc second(settings, hooks);
  EXPECT_EQ(first.GetSerialNumber(), 2);
  EXPECT_EQ(second.GetSerialNumber(), 3);
  second.OnOpenDocument((dir / "MISSING.DAT").string());
  EXPECT_TRUE(Contains(log.Messages(), "003 Open "));
  EXPECT_TRUE(Contains(log.Messages(), "MISSING.DAT pid:003"));
}

TEST_F(DocumentTest, OpenOfAFileThatCannotBeReadSaysSoBeforeAskingAnything) {
  CLumavertGUIDoc document(settings, hooks);
  const std::string path = (dir / "MISSING.DAT").string();
  EXPECT_FALSE(document.OnOpenDocument(path));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Can't open file " + path});
  // The file is tried before the wavelength dialog, so the user does not answer a question for a
  // document that cannot be loaded.
  EXPECT_TRUE(hooks.prompts.empty());
}

TEST_F(DocumentTest, SaveThenOpenRoundTripsObjectsAndProposesTheFilesWavelength) {
  // Writing a placeholder creates the folder, which has to exist before the save; a save into
  // missing folders fails.
  dir.Write("RUN1/.keep", "");
  const std::string path = (dir / "RUN1" / "COMMAND.DAT").string();
  {
    CLumavertGUIDoc document(settings, hooks);
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_NE(document.BuildObjectFromModel("Beam", 0), nullptr);
    ASSERT_NE(document.BuildObjectFromModel("Lens", 0), nullptr);
    // An unknown model name gives back the unchanged current object, here the lens, and not null.
    // Null is what the object limit returns.
    EXPECT_EQ(document.BuildObjectFromModel("NoSuchModel", 0), document.currentObject);
    EXPECT_TRUE(document.IsModified());
    // Saving clears the modified flag but is no change of the content, so the revision must stay
    // the same.
    const auto revision = document.GetRevision();
    ASSERT_TRUE(document.OnSaveDocument(path));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetRevision(), revision);
    EXPECT_EQ(document.GetPathName(), path);
    // The path is split around its last folder: RUN1 becomes the working subdirectory, and what
    // lies above it, with a closing slash, the engine path.
    EXPECT_EQ(document.workingSubdirectory, "RUN1");
    EXPECT_EQ(document.enginePath, dir.path().string() + "/");
  }
  // The first document left 0.6328 um behind as the default. Setting 1 mm here makes sure that the
  // proposal on reopening can come only from the file.
  settings.wavelength = 1;
  settings.wavelengthUnit = "mm";
  hooks.answer = std::make_pair(0.6328, "um");
  CLumavertGUIDoc reopened(settings, hooks);
  ASSERT_TRUE(reopened.OnOpenDocument(path));
  // Entry 0 belongs to the new document, entry 1 to the reopened one.
  ASSERT_EQ(hooks.proposed.size(), 2u);
  EXPECT_DOUBLE_EQ(hooks.proposed[1].first, 0.6328);
  EXPECT_EQ(hooks.proposed[1].second, "um");
  ASSERT_EQ(reopened.GetObjects().GetCount(), 2);
  EXPECT_EQ(reopened.GetObjects().GetAt(0)->model->GetKey(), "BEAM");
  EXPECT_EQ(reopened.GetObjects().GetAt(1)->model->GetKey(), "LENS");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DocumentTest, CancelledOpenIsLogged) {
  // The file must be readable, since a missing one would end the open before the dialog that is to
  // be cancelled.
  dir.Write("A/COMMAND.DAT", "QUIT\n");
  hooks.answer.reset();
  CLumavertGUIDoc document(settings, hooks);
  EXPECT_FALSE(document.OnOpenDocument((dir / "A" / "COMMAND.DAT").string()));
  EXPECT_TRUE(Contains(log.Messages(), "Load process cancelled by the user."));
}

// Path, subdirectory and modified flag may change only once the file is written. Otherwise a
// failed save would leave the document looking saved under a name that does not exist.
TEST_F(DocumentTest, AFailedSaveKeepsTheModifiedFlagAndThePath) {
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnNewDocument());
  document.BuildObjectFromModel("Beam", 0);
  EXPECT_FALSE(document.OnSaveDocument((dir / "NO" / "SUCH" / "COMMAND.DAT").string()));
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.GetPathName(), "");
  EXPECT_EQ(document.workingSubdirectory, "");
}

TEST_F(DocumentTest, SkippedBlocksAreReportedAndTheNextSaveAsks) {
  dir.Write("B/.keep", "");
  const std::string path = (dir / "B" / "COMMAND.DAT").string();
  {
    CLumavertGUIDoc document(settings, hooks);
    ASSERT_TRUE(document.OnNewDocument());
    document.BuildObjectFromModel("Beam", 0);
    document.BuildObjectFromModel("Lens", 0);
    ASSERT_TRUE(document.OnSaveDocument(path));
  }
  // A lens block with a sub-key no model serves gives no object.
  std::string text = dir.Read("B/COMMAND.DAT");
  const size_t subkey = text.find("PFOC");
  ASSERT_NE(subkey, std::string::npos);
  // The replacement is four letters long like the original, so the columns of the line do not
  // shift and the sub-key is the only difference.
  text.replace(subkey, 4, "COLL");
  dir.Write("B/COMMAND.DAT", text);
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnOpenDocument(path));
  EXPECT_EQ(document.GetObjects().GetCount(), 1);
  EXPECT_EQ(document.GetSkippedBlocks(), (std::vector<std::string>{"LENS,COLL"}));
  document.SetPathName(path, false);  // as the document manager does after an open
  // The count is taken after both the open and SetPathName, so the two together must report the
  // skipped block exactly once.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("1 block(s) of " + path + " could not be read"), std::string::npos);
  // Saving would lose the skipped block, so the answer No has to stop it, and the next attempt has
  // to ask again.
  hooks.yes = false;
  EXPECT_FALSE(document.DoFileSave());
  ASSERT_EQ(hooks.questions.size(), 1u);
  EXPECT_NE(hooks.questions[0].find("(LENS,COLL)"), std::string::npos);
  hooks.yes = true;
  EXPECT_TRUE(document.DoFileSave());
  EXPECT_TRUE(document.DoFileSave());
  // Three saves give two questions: one refused, one accepted, and none for the last, because the
  // accepted save settles the matter.
  EXPECT_EQ(hooks.questions.size(), 2u);
}

// Each row gives a path and its three expected parts. In all rows parent and subdirectory join up
// to the directory: "/R/" + "SUB" is "/R/SUB", and for a file at the root "/" + "" is "/". Hence
// the parent carries the closing slash and the directory does not, except at the root.
struct PathCase {
  const char* name;
  const char* path;
  const char* directory;
  const char* parent;
  const char* subdirectory;
};

class PathTable : public DocumentTest, public ::testing::WithParamInterface<PathCase> {};

// The functions work on the text of the path alone, so none of the folders in the table has to
// exist.
TEST_P(PathTable, FoldersOfTheDocument) {
  CLumavertGUIDoc document(settings, hooks);
  const PathCase& c = GetParam();
  EXPECT_EQ(document.GetDirectoryOfPath(c.path), c.directory);
  EXPECT_EQ(document.GetParentDirectory(c.path), c.parent);
  EXPECT_EQ(document.GetWorkingSubdirectory(c.path), c.subdirectory);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathTable,
    ::testing::Values(PathCase{"SubdirectoryOfR", "/R/SUB/COMMAND.DAT", "/R/SUB", "/R/", "SUB"},
                      PathCase{"OwnCaseKept", "/data/Run2/command.dat", "/data/Run2", "/data/",
                               "Run2"},
                      PathCase{"DeepFolder", "/a/b/c/COMMAND.DAT", "/a/b/c", "/a/b/", "c"},
                      PathCase{"FolderAtRoot", "/SUB/COMMAND.DAT", "/SUB", "/", "SUB"},
                      PathCase{"FileAtRoot", "/COMMAND.DAT", "/", "/", ""},
                      PathCase{"BareName", "COMMAND.DAT", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentTest, LargestMeshSizeAndRaysFlag) {
  settings.modelDirectory = kLaunchModels;
  CLumavertGUIDoc document(settings, hooks);
  // 256 is the result without any object, and the Rays object does not raise it. The first to do
  // so is the Mesh object, with 1024.
  EXPECT_EQ(document.GetLargestMeshSize(), 256);
  document.BuildObjectFromModel("Rays", 0);
  EXPECT_EQ(document.GetLargestMeshSize(), 256);
  EXPECT_FALSE(document.HasRaysObject());  // "rays" in lower case is not the RAYS option
  document.BuildObjectFromModel("Mesh", 0);
  EXPECT_EQ(document.GetLargestMeshSize(), 1024);
  // Mesh size, folders, rays flag and display size are members that this call refreshes from the
  // objects, the given path and the settings, so they are compared only afterwards.
  document.CheckSettingsChanged("/R/SUB/COMMAND.DAT");
  EXPECT_EQ(document.largestMeshSize, 1024);
  EXPECT_EQ(document.workingSubdirectory, "SUB");
  EXPECT_EQ(document.enginePath, "/R/");
  EXPECT_FALSE(document.raysFlag);
  EXPECT_EQ(document.displaySize, settings.launchDisplaySize);
}

TEST_F(DocumentTest, CutPutsTheCurrentObjectOnTheClipboardFirst) {
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnNewDocument());
  CMesh* beam = document.BuildObjectFromModel("Beam", 0);
  ASSERT_NE(beam, nullptr);
  // Copied before the cut, because the mesh must not be used once the document has given it up.
  const std::string name = beam->objectName;
  EXPECT_TRUE(document.DeleteObject(1));
  EXPECT_EQ(document.GetObjects().GetCount(), 0);
  EXPECT_EQ(document.currentObject, nullptr);
  EXPECT_NE(hooks.clipboard.find("BEAM"), std::string::npos);
  // The clipboard text ends its lines with CR LF.
  EXPECT_EQ(hooks.clipboard.substr(hooks.clipboard.size() - 2), "\r\n");
  EXPECT_EQ(hooks.status, std::vector<std::string>{"0:" + name + " posted to clipboard."});
}

TEST_F(DocumentTest, CutWithoutCurrentObjectAsksAndHonoursAMoveThenClose) {
  CLumavertGUIDoc document(settings, hooks);
  document.BuildObjectFromModel("Beam", 0);
  document.currentObject = nullptr;
  // Building set the flag. It is cleared so that a set flag at the end can only come from the
  // changed order.
  document.SetModifiedFlag(false);
  // The default choice names no object and reports no move, so nothing is deleted and the call
  // returns false.
  EXPECT_FALSE(document.DeleteObject(1));
  EXPECT_EQ(hooks.prompts.back(), "ChooseObject to delete");
  hooks.choice.orderChanged = true;
  // A move made in the dialog counts as a change even though no object was chosen: the call
  // returns true, the document is modified and the object is still there.
  EXPECT_TRUE(document.DeleteObject(1));
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.GetObjects().GetCount(), 1);
}

// The box already comes from the constructor, which leaves an empty library behind.
TEST_F(DocumentTest, AnEmptyModelFolderIsRefusedWithABox) {
  settings.modelDirectory = "";
  CLumavertGUIDoc document(settings, hooks);
  EXPECT_EQ(document.GetLibrary().GetSize(), 0);
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"No Model-directory specified !\n Check settings."});
}

TEST_F(DocumentTest, TheThirtyFirstObjectIsRefusedAndLeavesNoCurrentObject) {
  CLumavertGUIDoc document(settings, hooks);
  for (int i = 0; i < CLumavertGUIDoc::kMaxObjects; ++i) {
    ASSERT_NE(document.BuildObjectFromModel("Beam", 0), nullptr) << i;
  }
  // Refusal also clears the current object, so later commands do not act on the thirtieth object
  // as if it were the new one.
  EXPECT_EQ(document.BuildObjectFromModel("Beam", 0), nullptr);
  EXPECT_EQ(document.currentObject, nullptr);
  EXPECT_EQ(document.GetObjects().GetCount(), 30);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"A maximum of 30 objects is allowed."});
}

TEST_F(DocumentTest, EditedParametersReplaceTheModelAndTheRebuiltObjectStaysInPlace) {
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnNewDocument());
  document.BuildObjectFromModel("Beam", 0);
  CMesh* lens = document.BuildObjectFromModel("Lens", 0);
  ASSERT_NE(lens, nullptr);
  // Taken as a copy before the edit, since the rebuilt object is compared with its old position.
  const CVertex reference = lens->GetReferencePoint();
  document.SetModifiedFlag(false);

  // Cancel changes nothing.
  document.EditObject(nullptr);
  EXPECT_EQ(hooks.prompts.back(), lens->objectName + " / Wavelength: 0.6328 um");
  EXPECT_FALSE(document.IsModified());

  hooks.edit = [](CModel3D& model) { model.SetParameter("FL", "250"); };
  // From here on the dialog reports acceptance; before, the default result made the same call a
  // Cancel.
  hooks.editResult = {true, true};
  document.EditObject(nullptr);
  EXPECT_TRUE(document.IsModified());
  // Read through the old mesh pointer: the edit gives the mesh a new model but keeps the mesh
  // itself in the list.
  EXPECT_EQ(lens->model->GetParameterDouble("FL"), 250.0);
  const CVertex after = lens->GetReferencePoint();
  EXPECT_NEAR(after.x, reference.x, 1e-9);
  EXPECT_NEAR(after.y, reference.y, 1e-9);
  EXPECT_NEAR(after.z, reference.z, 1e-9);
}

TEST_F(DocumentTest, SetWavelengthReachesEveryObject) {
  CLumavertGUIDoc document(settings, hooks);
  document.BuildObjectFromModel("Beam", 0);
  document.SetWavelength(0.001064);
  // Compared exactly, because the value is handed on in millimetres without any conversion that
  // could round it.
  EXPECT_EQ(document.wavelengthMm, 0.001064);
  EXPECT_EQ(document.GetCommandFile().wavelength, 0.001064);
  EXPECT_EQ(document.GetObjects().GetAt(0)->model->wavelength, 0.001064);
}

// A geometric-optical system built in a document takes the document's wavelength as its LAMBDA,
// in the unit its lengths are typed in (the model's, millimetres), whatever unit the wavelength
// was given in; the engine normalizes the system by it. A system read from a file keeps its own.
struct SystemWavelengthCase {
  const char* name;
  double value;
  const char* unit;
  double lambdaMm;         // the LAMBDA expected, in millimetres
  const char* engineText;  // how the engine logs it (E11.6)
};

class SystemWavelength : public DocumentTest,
                         public ::testing::WithParamInterface<SystemWavelengthCase> {};

// Follows one wavelength all the way: typed in the dialog, set in the new system, written to the
// file, read by the engine and read back by a second document.
TEST_P(SystemWavelength, NewSystemTakesTheDocumentsWavelengthInItsUnit) {
  const SystemWavelengthCase& c = GetParam();
  settings.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  hooks.answer = std::make_pair(c.value, c.unit);
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnNewDocument());
  CMesh* system = document.BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(system, nullptr);
  // The expected values are in millimetres, so the comparison below holds only while the model
  // uses that unit.
  ASSERT_EQ(system->model->unit, "mm");
  const CModelParameter* lambda = system->model->FindParameter("Lambda");
  ASSERT_NE(lambda, nullptr);
  // The tolerance is relative, since a fixed one such as 1e-9 would be coarse beside 0.0006328. It
  // leaves room for rounding in the unit conversion.
  EXPECT_NEAR(lambda->doubleValue, c.lambdaMm, 1e-12 * c.lambdaMm);

  dir.Write("RUN/.keep", "");
  ASSERT_TRUE(document.OnSaveDocument((dir / "RUN/COMMAND.DAT").string()));
  const lumavert::testing::EngineRun engine =
      lumavert::testing::RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "UseRays"});
  // Read before the exit status is checked so that a failing run can show its log. The name hides
  // the fixture's own log capture within this test.
  const std::string log = ReadSessionLog(dir, "RUN");
  ASSERT_EQ(engine.exitStatus, 0) << log << engine.err;
  EXPECT_NE(
      log.find("units as used below to specify system parameters: " + std::string(c.engineText)),
      std::string::npos)
      << log;

  // Read back, the system keeps the LAMBDA of the file, whatever the document's wavelength.
  hooks.answer = std::make_pair(1.0, "mm");
  // This document is at 1 mm, far from every wavelength in the table, so a system that took it
  // over would miss the expected value clearly.
  CLumavertGUIDoc reopened(settings, hooks);
  ASSERT_TRUE(reopened.OnOpenDocument((dir / "RUN/COMMAND.DAT").string()));
  ASSERT_EQ(reopened.GetObjects().GetCount(), 1);
  const CModelParameter* read = reopened.GetObjects().GetAt(0)->model->FindParameter("Lambda");
  ASSERT_NE(read, nullptr);
  EXPECT_NEAR(read->doubleValue, c.lambdaMm, 1e-12 * c.lambdaMm);
}

INSTANTIATE_TEST_SUITE_P(Wavelengths, SystemWavelength,
                         ::testing::Values(SystemWavelengthCase{"HeliumNeonInMicrometres", 0.6328,
                                                                "um", 0.0006328, ".632800E-03"},
                                           SystemWavelengthCase{"NdYagInNanometres", 1064, "nm",
                                                                0.001064, ".106400E-02"},
                                           SystemWavelengthCase{"TelecomInMillimetres", 0.00155,
                                                                "mm", 0.00155, ".155000E-02"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wavelength given to the document later reaches the systems built after it; a system already
// built at the document's wavelength takes the new one too, so that it and the beam still
// describe the same millimetres (one with a LAMBDA of its own keeps it: WavelengthChangeTest).
TEST_F(DocumentTest, SystemsBuiltAfterAWavelengthChangeTakeTheNewOne) {
  settings.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(document.OnNewDocument());
  CMesh* first = document.BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(first, nullptr);
  document.SetWavelength(0.001064);
  CMesh* second = document.BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(second, nullptr);
  EXPECT_DOUBLE_EQ(first->model->FindParameter("Lambda")->doubleValue, 0.001064);
  EXPECT_DOUBLE_EQ(second->model->FindParameter("Lambda")->doubleValue, 0.001064);
  // The system view's own system, when no object is bound, is a copy of the library's model.
  EXPECT_DOUBLE_EQ(document.FindModel("GeoSys")->FindParameter("Lambda")->doubleValue, 0.001064);
}

// The LAMBDA in the model's unit; models without a LAMBDA line are left alone.
struct SystemUnitCase {
  const char* name;
  const char* unit;
  double expected;
};

class SystemModelUnit : public ::testing::TestWithParam<SystemUnitCase> {};

TEST_P(SystemModelUnit, LambdaIsTheWavelengthInTheModelsUnit) {
  CModelLibrary library;
  library.Load(std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/");
  CModel3D* geosys = library.FindModel("GeoSys");
  ASSERT_NE(geosys, nullptr);
  geosys->unit = GetParam().unit;
  // The wavelength is passed in millimetres and converted to the unit set just before: 0.0006328
  // mm is 632.8 nm. In the unit "lambda" it is 1, a wavelength measured by itself.
  ASSERT_TRUE(GiveSystemTheWavelength(*geosys, 0.0006328));
  EXPECT_NEAR(geosys->FindParameter("Lambda")->doubleValue, GetParam().expected,
              1e-12 * GetParam().expected);
  CModel3D* beam = library.FindModel("Beam");
  ASSERT_NE(beam, nullptr);
  EXPECT_FALSE(GiveSystemTheWavelength(*beam, 0.0006328));
  // A wavelength of zero is refused even for a model that has a LAMBDA.
  EXPECT_FALSE(GiveSystemTheWavelength(*geosys, 0.0));
}

INSTANTIATE_TEST_SUITE_P(Units, SystemModelUnit,
                         ::testing::Values(SystemUnitCase{"Millimetres", "mm", 0.0006328},
                                           SystemUnitCase{"Micrometres", "um", 0.6328},
                                           SystemUnitCase{"Nanometres", "nm", 632.8},
                                           SystemUnitCase{"Wavelengths", "lambda", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped example opened with the shipped models and saved: its header remarks stay, the
// engine reads the same numbers from the saved file (same plot data), and a second open and save
// changes nothing but the date.
TEST_F(DocumentTest, ShippedExampleKeepsItsRemarksAndValuesThroughSave) {
  settings.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  std::ifstream example(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  std::ostringstream original;
  original << example.rdbuf();
  ASSERT_FALSE(original.str().empty());
  // Working on a copy keeps the engine's output in the temporary folder and out of the source
  // tree.
  dir.Write("ORIG/COMMAND.DAT", original.str());
  dir.Write("SAVED/.keep", "");
  dir.Write("AGAIN/.keep", "");

  CLumavertGUIDoc first(settings, hooks);
  ASSERT_TRUE(first.OnOpenDocument((dir / "ORIG/COMMAND.DAT").string()));
  ASSERT_EQ(first.GetObjects().GetCount(), 3);
  ASSERT_TRUE(first.OnSaveDocument((dir / "SAVED/COMMAND.DAT").string()));
  const std::string saved = dir.Read("SAVED/COMMAND.DAT");
  std::istringstream lines(original.str());
  std::string line;
  int remarks = 0;
  while (std::getline(lines, line)) {
    // Lines are skipped until the first one with "Example run"; that line and the next three must
    // appear unchanged in the saved file. The count afterwards catches an example without that
    // line, where the loop would compare nothing.
    if (line.find("Example run") == std::string::npos && remarks == 0) continue;
    if (remarks == 4) break;
    EXPECT_NE(saved.find(line + "\n"), std::string::npos) << line;
    ++remarks;
  }
  EXPECT_EQ(remarks, 4);

  CLumavertGUIDoc second(settings, hooks);
  ASSERT_TRUE(second.OnOpenDocument((dir / "SAVED/COMMAND.DAT").string()));
  ASSERT_TRUE(second.OnSaveDocument((dir / "AGAIN/COMMAND.DAT").string()));
  const auto maskDate = [](std::string text) {
    const size_t at = text.find("@@ Date:");
    // The search for the closing " @@" starts behind the opening "@@", and only the text between
    // is replaced, so all else on the line still counts in the comparison.
    if (at != std::string::npos) text.replace(at, text.find(" @@", at + 2) - at, "date");
    return text;
  };
  // The second save is compared with the first, not with the example, whose layout the first save
  // may change.
  EXPECT_EQ(maskDate(dir.Read("AGAIN/COMMAND.DAT")), maskDate(saved));

  for (const char* run : {"ORIG", "SAVED"}) {
    const lumavert::testing::EngineRun engine =
        lumavert::testing::RunEngineBinary(dir.path(), {run, "ZOOM", "256", "101", "NoRays"});
    ASSERT_EQ(engine.exitStatus, 0) << run << engine.out;
  }
  for (const char* file : {"IX01.DAT", "IY01.DAT"}) {
    const std::string fromOriginal = dir.Read(std::string("ORIG/") + file);
    // Two empty texts would compare equal, so the engine must first be shown to have written the
    // plot data.
    ASSERT_FALSE(fromOriginal.empty()) << file;
    EXPECT_EQ(dir.Read(std::string("SAVED/") + file), fromOriginal) << file;
  }
  // The log from the first option on: the values the engine read, and what it made of them.
  const auto options = [&](const std::string& run) {
    const std::string log = ReadSessionLog(dir, run);
    const size_t first = log.find("INCIDENT AMPLITUDE DISTRIBUTION");
    // A missing heading gives an empty text, which the check on ORIG rejects; otherwise two logs
    // without it would pass as equal.
    return first == std::string::npos ? std::string() : log.substr(first);
  };
  EXPECT_FALSE(options("ORIG").empty());
  EXPECT_EQ(options("SAVED"), options("ORIG"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
