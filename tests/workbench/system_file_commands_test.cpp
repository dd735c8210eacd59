// The system view's .sys file commands without the view, on the shipped GeoSys and surface
// models: a written file read back into an unbound view gives the same surfaces and leaves it
// unbound; read into a bound view it marks the view modified; the failures change nothing; the
// question asked before the window closes.
#include "frontend/workbench/core/system_file_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/workbench/core/geo_system_sync.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"
#include "tests/support/system_scene.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::GeometryLogCapture;
using testing::MessageBoxCapture;

// Keys are collected in list order with duplicates kept, so comparing the result with a literal
// checks count, order and kind of the surfaces at once.
std::vector<std::string> KeysOf(const CObjectList& objects) {
  std::vector<std::string> keys;
  for (int i = 0; i < objects.GetCount(); ++i) {
    keys.push_back(objects.GetAt(i)->GetModel().GetKey());
  }
  return keys;
}

// Level and text must both match exactly, but other lines may surround the match, so further log
// output does not fail a test.
bool HasLine(const GeometryLogCapture& log, int level, const std::string& text) {
  for (const GeometryLogCapture::Line& line : log.lines) {
    if (line.level == level && line.text == text) return true;
  }
  return false;
}

class SystemFileCommands : public ::testing::Test {
 protected:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed setup
  // check is reported by EXPECT and the test body still runs.
  SystemFileCommands() {
    scene.Place(lumavert::testing::PlanoConvexSystem());
    geop = scene.Objects().GetAt(0);
    geop->objectName = "PCVX_1";
    geoSysModel = scene.Library().FindModel("GeoSys");
    EXPECT_NE(geoSysModel, nullptr);
    EXPECT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  }

  // The plano-convex system written by a bound view to `path`.
  void WriteBoundSystem(const std::string& path) {
    // Binding comes first, so that the file holds the system of `geop` and the log line carries
    // its name PCVX_1. SaveSystemFile gives 1 on success and 0 on failure. An ASSERT failing here
    // leaves only this helper; the calling test goes on.
    sync.SetGeoSysObject(geop);
    ASSERT_EQ(SaveSystemFile(sync, path, geoSysModel), 1);
  }

  // The scene owns the list that `geop` points into, and `sync` keeps that pointer once bound.
  // Members are destroyed in reverse order, so `sync` goes before the scene; keep the scene
  // declared first.
  lumavert::testing::Scene scene;
  CMesh* geop = nullptr;
  const CModel3D* geoSysModel = nullptr;
  GeoSystemSync sync;
  MessageBoxCapture boxes;
  TempDir dir;
};

TEST_F(SystemFileCommands, AWrittenFileReadIntoAnUnboundViewGivesTheSameSurfaces) {
  const std::string path = (dir / "pcvx.sys").string();
  GeometryLogCapture log;
  WriteBoundSystem(path);
  EXPECT_TRUE(HasLine(log, kLogInfo, "Save Geosys: PCVX_1 to file " + path));
  EXPECT_EQ(sync.systemFile, path);
  // Index 2 is the second Glass surface, after AXIS and the first Glass. Its VCZ is noted here to
  // be compared with the value read back from the file.
  const double vertex = sync.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ");

  GeoSystemSync other;
  ASSERT_TRUE(other.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  ASSERT_EQ(LoadSystemFile(other, path, geoSysModel), SystemFileLoad::kLoaded);
  EXPECT_EQ(KeysOf(other.objects),
            (std::vector<std::string>{"AXIS", "Glass", "Glass", "Destination"}));
  EXPECT_DOUBLE_EQ(other.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ"), vertex);
  EXPECT_EQ(other.geopObject, nullptr) << "the view stays unbound";
  EXPECT_TRUE(other.systemName.empty());
  EXPECT_EQ(other.systemFile, path);
  EXPECT_FALSE(other.modified) << "reading marks nothing in an unbound view";
  EXPECT_TRUE(HasLine(log, kLogInfo, "Read Geosys from file " + path));

  // An unbound view writes through a fresh copy of the library's model: its own first two lines
  // (the system's name and wavelength are not kept), then the same surfaces.
  const std::string again = (dir / "again.sys").string();
  ASSERT_EQ(SaveSystemFile(other, again, geoSysModel), 1);
  // Drops the first two lines: the first find gives the end of line one, the second the end of
  // line two, and the text after it is returned. For "a\nb\nc" these are 1 and 3, leaving "c".
  // Text with fewer than two line ends comes back whole, because npos + 1 wraps to 0.
  const auto surfaces = [](const std::string& text) {
    std::size_t at = text.find('\n');
    return text.substr(text.find('\n', at + 1) + 1);
  };
  EXPECT_EQ(surfaces(dir.Read("again.sys")), surfaces(dir.Read("pcvx.sys")));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the header names SYS1, not PCVX_1.
  EXPECT_EQ(dir.Read("again.sys").rfind("      Name of the system: SYS1", 0), 0u);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SystemFileCommands, ReadingIntoABoundViewMarksItModifiedSoTheDocumentGetsTheFile) {
  const std::string path = (dir / "pcvx.sys").string();
  WriteBoundSystem(path);
  // The file's system differs: a longer lens.
  GeoSystemSync changed;
  ASSERT_TRUE(changed.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  ASSERT_EQ(LoadSystemFile(changed, path, geoSysModel), SystemFileLoad::kLoaded);
  // The parameter is set as text, and CheckParameters must return 0 before the system is written
  // out.
  changed.objects.GetAt(2)->GetModel().SetParameter("VCZ", "150");
  ASSERT_EQ(changed.objects.GetAt(2)->GetModel().CheckParameters(""), 0);
  const std::string longer = (dir / "longer.sys").string();
  ASSERT_EQ(SaveSystemFile(changed, longer, geoSysModel), 1);

  sync.SetGeoSysObject(geop);
  // The flag has to be clear before the load, otherwise the check after it would prove nothing
  // about reading.
  ASSERT_FALSE(sync.modified);
  ASSERT_EQ(LoadSystemFile(sync, longer, geoSysModel), SystemFileLoad::kLoaded);
  EXPECT_TRUE(sync.modified);
  EXPECT_EQ(sync.geopObject, geop);
  EXPECT_EQ(sync.systemName, "PCVX_1");
  // Compared with the edited view rather than with 150, so the test asks only that both views hold
  // the same value after the round trip.
  EXPECT_DOUBLE_EQ(sync.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ"),
                   changed.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ"));
  int marked = 0;
  GeoSystemDocumentHooks hooks;
  // The hook stands in for the document and counts calls, so a second notification would fail as
  // surely as none.
  hooks.markModified = [&marked] { ++marked; };
  sync.UpdateGeosys(hooks);
  EXPECT_EQ(marked, 1) << "writing the surfaces back marks the document";
}

TEST_F(SystemFileCommands, WithoutAGeoSysModelAnUnboundViewNeitherReadsNorWrites) {
  const std::string path = (dir / "pcvx.sys").string();
  // The fixture's own view writes a readable file first, which leaves the null model as the reason
  // for the failed load below.
  WriteBoundSystem(path);
  GeoSystemSync unbound;
  ASSERT_TRUE(unbound.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  GeometryLogCapture log;
  EXPECT_EQ(LoadSystemFile(unbound, path, nullptr), SystemFileLoad::kNoSystemModel);
  // The file holds four surfaces; a count of 1 shows that none of them were added before the load
  // gave up.
  EXPECT_EQ(unbound.objects.GetCount(), 1);
  EXPECT_TRUE(unbound.systemFile.empty());
  EXPECT_TRUE(HasLine(log, kLogError, "CGeoSysView::OnDateiLoadgeop(). Can't build Geosys-model."));
  EXPECT_EQ(SaveSystemFile(unbound, (dir / "none.sys").string(), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.sys"));
  EXPECT_TRUE(HasLine(log, kLogError, "CGeoSysView::OnDateiSavegeop(). Can't build Geosys-model."));
}

TEST_F(SystemFileCommands, FilesThatCannotBeReadOrCreatedAreNamedAndChangeNothing) {
  sync.SetGeoSysObject(geop);
  const std::string missing = (dir / "missing.sys").string();
  EXPECT_EQ(LoadSystemFile(sync, missing, geoSysModel), SystemFileLoad::kUnreadable);
  const std::string nowhere = (dir / "no" / "folder.sys").string();
  EXPECT_EQ(SaveSystemFile(sync, nowhere, geoSysModel), 0);
  // Comparing the whole vector also fixes the order of the two messages and rules out a third. The
  // save message names the absent folder as well as the file.
  EXPECT_EQ(boxes.texts,
            (std::vector<std::string>{"Can't open file " + missing,
                                      "Can't create file " + nowhere + "\nThe folder " +
                                          (dir / "no").string() + " does not exist."}));
  EXPECT_TRUE(sync.systemFile.empty());
  EXPECT_FALSE(sync.modified);
  // The four surfaces of the bound system survive both failures.
  EXPECT_EQ(sync.objects.GetCount(), 4);
}

TEST_F(SystemFileCommands, OnlyAnUnboundViewWithChangesAsksBeforeItCloses) {
  EXPECT_EQ(SaveChangesQuestion(sync), std::nullopt);
  sync.modified = true;
  sync.systemFile = "/work/a.sys";
  EXPECT_EQ(SaveChangesQuestion(sync), "Save changes to *.sys file /work/a.sys ?");
  sync.systemFile.clear();
  EXPECT_EQ(SaveChangesQuestion(sync), "Save changes to a new *.sys file ?");
  sync.SetGeoSysObject(geop);
  // Set again after binding, so that the missing question below is due to the binding and not to a
  // clear flag.
  sync.modified = true;
  EXPECT_EQ(SaveChangesQuestion(sync), std::nullopt) << "a bound view leaves it to the document";
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
