// The system view's sync with the document's GEOP object, on the shipped GeoSys and surface
// models: the surfaces rebuilt from the object's block, written back with the destination rules
// and their boxes, the type lines, the round trip, the re-binding by name and the title text.
#include "frontend/workbench/core/geo_system_sync.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"
#include "tests/support/system_scene.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GeometryLogCapture;
using testing::MessageBoxCapture;
using testing::ParseModelText;

// Lists the model keys in list order, so one comparison checks both the kinds and the order of the
// surfaces. The axes object at index 0 is included and shows up as "AXIS".
std::vector<std::string> KeysOf(const CObjectList& objects) {
  std::vector<std::string> keys;
  for (int i = 0; i < objects.GetCount(); ++i)
    keys.push_back(objects.GetAt(i)->GetModel().GetKey());
  return keys;
}

// Writes the object's parameters as text lines, so two states of a surface can be compared whole
// rather than parameter by parameter.
std::vector<std::string> LinesOf(CMesh& object) {
  std::vector<std::string> lines;
  object.GetModel().WriteGroup("lambda", lines, 0, "");
  return lines;
}

// The view starts with its library loaded but not bound to geop; a test that needs surfaces binds
// it first. geop is a plain pointer taken from the scene's list, so it must not be used once its
// object has left that list.
class GeoSystemSyncTest : public ::testing::Test {
 protected:
  // The body runs after every member is constructed, so boxes already captures whatever
  // LoadLibrary might report. EXPECT is used because the fatal ASSERT macros return from the
  // function and cannot be used in a constructor.
  GeoSystemSyncTest() {
    scene.Place(lumavert::testing::PlanoConvexSystem());
    geop = scene.Objects().GetAt(0);
    geop->objectName = "PCVX_1";
    EXPECT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  }

  // Inserts a surface of `model` at `index` with the values.
  CMesh* InsertSurface(const std::string& model, int index,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    // The new object goes after the one at index - 1 and so ends up at index itself. The index
    // must be at least 1, which also keeps the axes in front.
    CMesh* after = sync.objects.GetAt(index - 1);
    CMesh* object = sync.objects.InsertNewObject(sync.library.FindModel(model), after, false, 50);
    for (const auto& [name, text] : values) object->GetModel().SetParameter(name, text);
    // Checked once after all the values are set, so the result covers them together; 0 means they
    // were accepted.
    EXPECT_EQ(object->GetModel().CheckParameters(""), 0);
    return object;
  }

  lumavert::testing::Scene scene;
  CMesh* geop = nullptr;
  GeoSystemSync sync;
  MessageBoxCapture boxes;
  GeoSystemDocumentHooks hooks;
};

TEST_F(GeoSystemSyncTest, TheAxesComeFirstBeforeTheSurfaceModels) {
  // Nothing is bound yet, so the axes are the only object although the library is already loaded.
  ASSERT_EQ(sync.objects.GetCount(), 1);
  EXPECT_EQ(sync.objects.GetAt(0)->objectName, kAxesObjectName);
  EXPECT_EQ(sync.library.GetModel(0)->GetName(), "Coordinates");
  for (const char* name : {"Glass", "Mirror", "Aperture", "Destination"}) {
    EXPECT_NE(sync.library.FindModel(name), nullptr) << name;
  }
  // Covers the load in the fixture's constructor, which must succeed without a message.
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(GeoSystemSyncTest, ALibraryWithoutSurfaceModelsIsReportedAndRegistersNoKeys) {
  GeoSystemSync empty;
  // A fresh directory contains no model files, which is what makes the load fail.
  lumavert::testing::TempDir dir;
  EXPECT_FALSE(empty.LoadLibrary(dir.path().string()));
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_EQ(boxes.texts.back(), "Error encountered while loading geomodels.");
  EXPECT_EQ(empty.objects.GetCount(), 1) << "the axes stay";
  // Without keys no surface is built from the system's text.
  empty.SetGeoSysObject(geop);
  EXPECT_EQ(empty.objects.GetCount(), 1);
}

TEST_F(GeoSystemSyncTest, BindingBuildsOneSurfaceObjectPerSurfaceOfTheSystem) {
  // Set beforehand so that the check below proves binding clears the flag, rather than finding it
  // false from the start.
  sync.modified = true;
  sync.SetGeoSysObject(geop);
  EXPECT_EQ(sync.systemName, "PCVX_1");
  EXPECT_FALSE(sync.modified);
  EXPECT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
  CModel3D& entrance = sync.objects.GetAt(1)->GetModel();
  EXPECT_EQ(entrance.GetParameterString("SSHAPE"), "Spherical");
  EXPECT_DOUBLE_EQ(entrance.GetParameterDouble("RC"), 5000);
  EXPECT_DOUBLE_EQ(entrance.GetParameterDouble("VCZ"), 10);
  EXPECT_DOUBLE_EQ(entrance.GetParameterDouble("NREFRACT"), 1.5);
  EXPECT_EQ(entrance.GetParameterString("MEDIUM"), "Homo");
  // Each surface keeps its own position: the three vertices lie at 10, 110 and 210.
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ"), 110);
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(3)->GetModel().GetParameterDouble("VCZ"), 210);

  // Binding again replaces the surfaces rather than adding to them.
  sync.SetGeoSysObject(geop);
  EXPECT_EQ(sync.objects.GetCount(), 4);
}

// Unbinding drops the name and the pointer but leaves the built surfaces in the list, so the count
// stays at four. A write then returns -1 because there is no object to write into.
TEST_F(GeoSystemSyncTest, UnbindingForgetsTheNameAndKeepsTheSurfaces) {
  sync.SetGeoSysObject(geop);
  sync.SetGeoSysObject(nullptr);
  EXPECT_EQ(sync.systemName, "");
  EXPECT_EQ(sync.geopObject, nullptr);
  EXPECT_EQ(sync.objects.GetCount(), 4);
  EXPECT_EQ(sync.UpdateGeosys(hooks), -1);
}

TEST_F(GeoSystemSyncTest, AnObjectOfAnotherModelIsLoggedAndUnbound) {
  scene.Place({"Beam", {}});
  GeometryLogCapture log;
  // The beam was placed after the system, so it is at index 1 of the scene.
  sync.SetGeoSysObject(scene.Objects().GetAt(1));
  EXPECT_EQ(sync.geopObject, nullptr);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().level, kLogError);
  EXPECT_EQ(log.lines.back().text, "the Geosys is not of 'GEOP'-type");
  // No system was bound before, so the refused object leaves just the axes.
  EXPECT_EQ(sync.objects.GetCount(), 1);
}

TEST_F(GeoSystemSyncTest, WrittenBackAndRebuiltTheSurfacesAreTheSame) {
  sync.SetGeoSysObject(geop);
  // One value is changed on each of two surfaces, away from the system's own 5000 and 110. A
  // rebuild that ignored the written text would bring those back and fail the comparison.
  for (auto [index, name, text] : {std::tuple{1, "RC", "3000"}, std::tuple{2, "VCZ", "95"}}) {
    CModel3D& model = sync.objects.GetAt(index)->GetModel();
    model.SetParameter(name, text);
    ASSERT_EQ(model.CheckParameters(""), 0);
  }
  // Taken after the edits and before the write. The axes are skipped, so entry i - 1 belongs to
  // the object at index i.
  std::vector<std::vector<std::string>> before;
  for (int i = 1; i < sync.objects.GetCount(); ++i)
    before.push_back(LinesOf(*sync.objects.GetAt(i)));

  EXPECT_LE(sync.UpdateGeosys(hooks), 1);
  EXPECT_TRUE(boxes.texts.empty());
  // Builds the surfaces again from the object's block, so what is compared next has passed through
  // the written text.
  sync.RebuildFromGeoSysModel();
  ASSERT_EQ(sync.objects.GetCount(), 4);
  for (int i = 1; i < sync.objects.GetCount(); ++i) {
    EXPECT_EQ(LinesOf(*sync.objects.GetAt(i)), before[static_cast<size_t>(i - 1)]) << i;
  }
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(1)->GetModel().GetParameterDouble("RC"), 3000);
}

TEST_F(GeoSystemSyncTest, WritingBackLogsAndMarksTheDocumentOnlyAfterChanges) {
  sync.SetGeoSysObject(geop);
  int marks = 0;
  hooks.markModified = [&marks] { ++marks; };
  GeometryLogCapture log;
  // The view has no changes here: the write is still logged, but the document must not be marked.
  sync.UpdateGeosys(hooks);
  EXPECT_EQ(marks, 0);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front().level, kLogInfo);
  EXPECT_EQ(log.lines.front().text, "UpdateGeosys: PCVX_1 from GeoSysViewer");
  // Stands in for an edit in the view; the same call now marks the document once.
  sync.modified = true;
  sync.UpdateGeosys(hooks);
  EXPECT_EQ(marks, 1);
}

TEST_F(GeoSystemSyncTest, TheTypeLinesNameTheKindAndItsLetter) {
  sync.SetGeoSysObject(geop);
  const std::vector<std::string> lines = sync.WriteBackLines();
  ASSERT_GE(lines.size(), 3u);
  // Two lines come before the first surface, so its type line is at index 2. Names are
  // right-aligned: "Destination" is six letters longer than "Glass" and gets six fewer leading
  // spaces, which keeps the colon and the closing # in the same columns.
  EXPECT_EQ(lines[2],
            "                   Glass: G                                               #");
  // A surface's own lines follow its type line, so the block ends with the last line of the
  // destination.
  EXPECT_EQ(lines.back(), LinesOf(*sync.objects.GetAt(3)).back());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "             Destination: D                                               #"),
      lines.end());
  EXPECT_EQ(FormatSurfaceTypeLine("Aperture", "A").size(), 75u);
}

TEST_F(GeoSystemSyncTest, ASurfaceOfAnotherKindRepeatsThePreviousTypeLine) {
  sync.SetGeoSysObject(geop);
  // A small model whose key is none of the surface kinds, so the writer has no type line of its
  // own for it.
  CModel3D probe = ParseModelText(
      "mm Probe \"probe\"\nlk Probe\ndouble VCZ 50\ndgrp 1 P\ndlin P \"Probe\" VCZ\ncm 3 3 1\n");
  // The order is now axes, glass, probe, glass, destination, which puts the probe at index 2.
  sync.objects.InsertNewObject(&probe, sync.objects.GetAt(1), false, 50);
  const std::vector<std::string> lines = sync.WriteBackLines();
  const std::vector<std::string> glassLines = LinesOf(*sync.objects.GetAt(1));
  // Skips the two leading lines, the first glass's type line and that glass's own lines. If the
  // glass wrote 10 lines, the probe's type line would be at index 13.
  const size_t probeAt = 2 + 1 + glassLines.size();
  ASSERT_LT(probeAt + 1, lines.size());
  EXPECT_EQ(lines[probeAt], lines[2]);
  EXPECT_EQ(lines[probeAt + 1], LinesOf(*sync.objects.GetAt(2)).front());

  // Before any typed surface the type line is empty.
  GeoSystemSync first;
  first.LoadLibrary(lumavert::testing::SurfaceModelDirectory());
  // Set directly instead of through SetGeoSysObject, which would build the system's surfaces. The
  // probe thus remains the only surface and has no earlier type line to repeat.
  first.geopObject = geop;
  first.objects.InsertNewObject(&probe, nullptr, false, 50);
  const std::vector<std::string> firstLines = first.WriteBackLines();
  ASSERT_GE(firstLines.size(), 3u);
  EXPECT_EQ(firstLines[2], "");
}

TEST_F(GeoSystemSyncTest, AMissingDestinationIsAppendedAfterItsBox) {
  sync.SetGeoSysObject(geop);
  // Index 3 is the destination, so the axes and the two glasses remain.
  sync.objects.RemoveAt(3);
  sync.UpdateGeosys(hooks);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0],
            " Warning: last surface is not 'Destination'\n A new 'Destination'-surface will be "
            "appended. \nCheck position and orientation.");
  // The appended destination also joins the view's own list; the rebuild below shows that it
  // reached the system object too.
  EXPECT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
  sync.RebuildFromGeoSysModel();
  EXPECT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
}

TEST_F(GeoSystemSyncTest, TwoMisplacedDestinationsBecomeOneLastWithTheLaterValues) {
  sync.SetGeoSysObject(geop);
  sync.objects.RemoveAt(3);
  CMesh* early = InsertSurface("Destination", 1, {{"VCZ", "50"}});
  // Index 3 counts the destination inserted just before, so this one lands between the two
  // glasses.
  CMesh* later = InsertSurface("Destination", 3, {{"VCZ", "60"}, {"THETA", "5"}});
  // The names are copied now because the update takes one of these two objects out of the list,
  // after which its pointer should not be read.
  const std::string earlyName = early->objectName;
  const std::string laterName = later->objectName;
  ASSERT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Destination", "Glass", "Destination", "Glass"}));

  sync.UpdateGeosys(hooks);
  // Each misplaced destination gets its own box, in list order.
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], " Warning: " + earlyName +
                                " is not the last surface.\nIt will be set as last surface.");
  EXPECT_EQ(boxes.texts[1], " Warning: " + laterName +
                                " is not the last surface.\nIt will be set as last surface.");
  ASSERT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
  CMesh* last = sync.objects.GetAt(3);
  EXPECT_EQ(last->objectName, laterName);
  // The later destination wins: its 60 is kept and the earlier one's 50 is dropped.
  EXPECT_DOUBLE_EQ(last->GetModel().GetParameterDouble("VCZ"), 60);
  EXPECT_DOUBLE_EQ(last->GetModel().GetParameterDouble("THETA"), 5);

  // The system object now holds the destination at 60.
  sync.RebuildFromGeoSysModel();
  ASSERT_EQ(sync.objects.GetCount(), 4);
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(3)->GetModel().GetParameterDouble("VCZ"), 60);
}

TEST_F(GeoSystemSyncTest, ReBindingFindsTheObjectByNameOrForgetsTheName) {
  sync.SetGeoSysObject(geop);
  // The lookup uses the name remembered at binding, which still matches.
  EXPECT_TRUE(sync.RebindByName(scene.Objects()));
  EXPECT_EQ(sync.geopObject, geop);
  // The remembered name is still PCVX_1, so no object in the scene matches it any more.
  geop->objectName = "RENAMED_1";
  EXPECT_FALSE(sync.RebindByName(scene.Objects()));
  EXPECT_EQ(sync.systemName, "");
  // The object may be gone: nothing is written into it any more.
  EXPECT_EQ(sync.geopObject, nullptr);
  EXPECT_EQ(sync.UpdateGeosys(hooks), -1);
}

struct TitleCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* systemName;
  const char* systemFile;
  const char* expected;
};

class GeoSystemTitle : public ::testing::TestWithParam<TitleCase> {};

// The title depends on the two strings alone, so no library is loaded and no object is bound.
TEST_P(GeoSystemTitle, NamesTheSystemAndItsFile) {
  GeoSystemSync sync;
  sync.systemName = GetParam().systemName;
  sync.systemFile = GetParam().systemFile;
  EXPECT_EQ(sync.TitleText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeoSystemTitle,
    ::testing::Values(TitleCase{"Nothing", "", "", "???"},
                      TitleCase{"NameOnly", "PCVX_1", "", "PCVX_1 "},
                      TitleCase{"FileOnly", "", "/tmp/a.sys", " /tmp/a.sys"},
                      TitleCase{"Both", "PCVX_1", "/tmp/a.sys", "PCVX_1 /tmp/a.sys"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// ---- The view and its system object kept in step ----

enum class Answer { kNoOneToAsk, kYes, kNo, kCancel };

// The view's glass RC set to 3000, the object's (through another view, as the script does) to
// 4000, neither, or both; then the view is activated or hands its surfaces over.
struct KeepInStepCase {
  const char* name;
  bool viewEdits;
  bool elsewhereEdits;
  // Passed on to Synchronise: true when the view hands its surfaces over, false when it is merely
  // activated.
  bool handOver;
  Answer answer;  // to the which-copy question
  // The step Synchronise should return. It stays kAskWhichToKeep whatever the answer is, even with
  // no one to ask.
  SystemSyncStep step;
  // The RC expected afterwards in the view, and below it the one in the system object. They differ
  // where a change is still waiting or the question was cancelled.
  double viewRc;
  double objectRc;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const KeepInStepCase& c, std::ostream* os) { *os << c.name; }

class KeepInStepTable : public GeoSystemSyncTest,
                        public ::testing::WithParamInterface<KeepInStepCase> {
 protected:
  // Takes the view as an argument so the same edit can be made in a second view. The flag is set
  // last, because a failed ASSERT leaves this helper early.
  static void SetRc(GeoSystemSync& view, const char* value) {
    CModel3D& model = view.objects.GetAt(1)->GetModel();
    model.SetParameter("RC", value);
    ASSERT_EQ(model.CheckParameters(""), 0);
    view.modified = true;
  }
  // The RC of the object's first glass, as a view bound to it now reads it.
  double ObjectRc() {
    // A separate view is used so that reading the object does not disturb the state of the view
    // under test.
    GeoSystemSync probe;
    EXPECT_TRUE(probe.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
    probe.SetGeoSysObject(geop);
    return probe.objects.GetAt(1)->GetModel().GetParameterDouble("RC");
  }
};

TEST_P(KeepInStepTable, TheNewestEditIsKeptAndTheQuestionNamesTheSystem) {
  const KeepInStepCase& c = GetParam();
  // Binding comes before either edit, so both count as changes made since the two were in step.
  sync.SetGeoSysObject(geop);
  if (c.viewEdits) SetRc(sync, "3000");
  if (c.elsewhereEdits) {
    GeoSystemSync other;
    ASSERT_TRUE(other.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
    other.SetGeoSysObject(geop);
    SetRc(other, "4000");
    // markModified is not set yet, so this write is not counted in marks below.
    other.UpdateGeosys(hooks);
  }
  EXPECT_EQ(sync.ObjectChangedElsewhere(), c.elsewhereEdits);
  std::vector<std::string> questions;
  if (c.answer != Answer::kNoOneToAsk) {
    // Left unset when there is no one to ask; in that case the document's copy is expected to win.
    hooks.keepViewsCopy = [&](const std::string& question) -> std::optional<bool> {
      questions.push_back(question);
      // An empty result means cancel, and both copies must then stay as they are: 3000 in the view
      // and 4000 in the object.
      if (c.answer == Answer::kCancel) return std::nullopt;
      return c.answer == Answer::kYes;
    };
  }
  int marks = 0;
  hooks.markModified = [&marks] { ++marks; };
  EXPECT_EQ(sync.Synchronise(hooks, c.handOver), c.step);
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(1)->GetModel().GetParameterDouble("RC"), c.viewRc);
  EXPECT_DOUBLE_EQ(ObjectRc(), c.objectRc);
  const bool asked = c.step == SystemSyncStep::kAskWhichToKeep && c.answer != Answer::kNoOneToAsk;
  ASSERT_EQ(questions.size(), asked ? 1u : 0u);
  if (asked) {
    EXPECT_NE(questions[0].find("The system PCVX_1 was changed"), std::string::npos);
  }
  // Written back (a view's change) marks the document; taking its copy does not.
  EXPECT_EQ(marks, c.objectRc == 3000 ? 1 : 0);
  // In step now, unless the view's change waits for its hand-over or the question was cancelled.
  EXPECT_EQ(sync.ObjectChangedElsewhere(), c.answer == Answer::kCancel);
  // The flag remains set only where the copies still differ: ViewActivated with 3000 against 5000,
  // and BothCancelled with 3000 against 4000.
  EXPECT_EQ(sync.modified, c.viewRc != c.objectRc);
  // Nothing more to do on a second hand-over.
  if (c.viewRc == c.objectRc) {
    // A hand-over would write back any change still pending, so kNone here shows that none was
    // left behind.
    EXPECT_EQ(sync.Synchronise(hooks, true), SystemSyncStep::kNone);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, KeepInStepTable,
    ::testing::Values(KeepInStepCase{"NoneHandedOver", false, false, true, Answer::kYes,
                                     SystemSyncStep::kNone, 5000, 5000},
                      KeepInStepCase{"ViewHandedOver", true, false, true, Answer::kYes,
                                     SystemSyncStep::kWriteBack, 3000, 3000},
                      KeepInStepCase{"ViewActivated", true, false, false, Answer::kYes,
                                     SystemSyncStep::kNone, 3000, 5000},
                      KeepInStepCase{"ElsewhereActivated", false, true, false, Answer::kYes,
                                     SystemSyncStep::kTakeDocument, 4000, 4000},
                      KeepInStepCase{"ElsewhereHandedOver", false, true, true, Answer::kYes,
                                     SystemSyncStep::kTakeDocument, 4000, 4000},
                      KeepInStepCase{"BothKeepTheView", true, true, false, Answer::kYes,
                                     SystemSyncStep::kAskWhichToKeep, 3000, 3000},
                      KeepInStepCase{"BothTakeTheDocument", true, true, true, Answer::kNo,
                                     SystemSyncStep::kAskWhichToKeep, 4000, 4000},
                      KeepInStepCase{"BothCancelled", true, true, true, Answer::kCancel,
                                     SystemSyncStep::kAskWhichToKeep, 3000, 4000},
                      KeepInStepCase{"BothNoOneToAsk", true, true, true, Answer::kNoOneToAsk,
                                     SystemSyncStep::kAskWhichToKeep, 4000, 4000}),
    [](const auto& info) { return std::string(info.param.name); });

// The first argument says whether the view changed, the second whether the object did. The rule
// does not know about hand-over: a changed view alone gives kWriteBack here, while Synchronise
// returns kNone for it on mere activation.
TEST(SystemSyncRule, WritesOnlyWhatTheViewChangedAndAsksWhenBothChanged) {
  EXPECT_EQ(DecideSystemSync(false, false), SystemSyncStep::kNone);
  EXPECT_EQ(DecideSystemSync(true, false), SystemSyncStep::kWriteBack);
  EXPECT_EQ(DecideSystemSync(false, true), SystemSyncStep::kTakeDocument);
  EXPECT_EQ(DecideSystemSync(true, true), SystemSyncStep::kAskWhichToKeep);
  EXPECT_NE(WhichCopyQuestion("GeoSys_1").find("GeoSys_1"), std::string::npos);
}

// A system named like a surface kind or QUIT is a name: the view builds every surface.
class SystemNamedLikeAKey : public GeoSystemSyncTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(SystemNamedLikeAKey, KeepsEverySurface) {
  // This sets the name inside the system's model, not the objectName that the view remembers for
  // re-binding.
  ASSERT_EQ(geop->GetModel().SetParameter("SysName", GetParam()), 0);
  sync.SetGeoSysObject(geop);
  // The list is the same as under an ordinary name, so the name neither ends the reading early nor
  // adds a surface.
  EXPECT_EQ(KeysOf(sync.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
}

// The values double as test name suffixes, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Names, SystemNamedLikeAKey,
                         ::testing::Values("QUIT", "Glass", "Mirror", "LENS"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
