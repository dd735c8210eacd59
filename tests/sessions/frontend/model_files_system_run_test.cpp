// The GeoSys model (GEOP with NSYS) and the surface models of the system view through the engine
// binary. A system is filled as the system view fills the document's GEOP object: its first two
// lines, then for each surface a type line and the lines of its surface model, read back into
// the GeoSys model, whose surfaces grow as the types are read. The written COMMAND.DAT runs in
// Zoom mode and reads back unchanged, for each surface kind and shape and for ten surfaces; the
// plano-convex lens gives the definition that its hand-written lines give; the GeoSys lines of
// each surface equal its surface model's block, and the block written with the kinds in full
// builds the surface objects again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/script_text.h"
#include "frontend/scene/core/model_library.h"
#include "tests/support/model_scene.h"
#include "tests/support/plano_convex_system.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/system_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const Surface kDestination{"Destination", {{"VCZ", "300"}}};

Surface GlassOfShape(const std::string& shape, Values more = {}) {
  Values values = {{"SSHAPE", shape}, {"VCZ", "10"}};
  values.insert(values.end(), more.begin(), more.end());
  return {"Glass", values};
}

// A glass surface of `shape` into glass, and the flat exit back into free space.
std::vector<Surface> Lens(const Surface& entrance) {
  return {entrance, {"Glass", {{"VCZ", "110"}, {"MEDIUM", "FREE"}}}, kDestination};
}

const Placed kBeam{"Beam", {}};

INSTANTIATE_TEST_SUITE_P(
    SystemDefaults, ModelRun,
    ::testing::Values(ModelCase{
        "GeoSys", {kBeam, {"GeoSys", {}}}, {"Name of the system: SYS1", "Type: Destination"}}),
    ModelCaseName);

INSTANTIATE_TEST_SUITE_P(
    SurfaceKindsAndShapes, ModelRun,
    ::testing::Values(
        ModelCase{"GlassFlat",
                  {kBeam, System(Lens(GlassOfShape("F")))},
                  {"Shape: Flat", "Homogeneous medium beyond the surface: n=  1.500000"}},
        ModelCase{"GlassSpherical",
                  {kBeam, System(Lens(GlassOfShape("S", {{"RC", "-800"}})))},
                  {"Shape: Spherical", "Radius of curvature, including sign (RC):  -800.00"}},
        ModelCase{"GlassConical",
                  {kBeam, System(Lens(GlassOfShape("C", {{"KK", "-1"}})))},
                  {"Shape: Conical", "Conic constant (K):"}},
        ModelCase{"GlassAspherical",
                  {kBeam, System(Lens(GlassOfShape("A", {{"A4", "1e-12"}, {"A10", "1e-30"}})))},
                  {"Shape: Aspherical", "Aspheric coefficients (A4,A6):"}},
        ModelCase{"GlassCylindrical",
                  {kBeam, System(Lens(GlassOfShape("L", {{"LPHI", "30"}, {"LLA", "400"}})))},
                  {"Shape: Cylindrical", "Cylinder half-length:"}},
        ModelCase{
            "GlassCylindricalNormalInPlane",
            {kBeam, System({GlassOfShape("L", {{"THETA", "90"}, {"LPHI", "45"}}),
                            {"Glass",
                             {{"VCX", "100"}, {"VCZ", "10"}, {"THETA", "90"}, {"MEDIUM", "FREE"}}},
                            {"Destination", {{"VCX", "300"}, {"VCZ", "10"}, {"THETA", "90"}}}})},
            {"Cylinder axis orientation (Theta,Phi): (  45.000,  90.000)"}},
        ModelCase{"GlassAxicon",
                  {kBeam, System(Lens(GlassOfShape("X", {{"AXIANGLE", "-30"}})))},
                  {"Shape: Axicon", "Axicon's half-angle, including sign:  -30.0000"}},
        ModelCase{"GlassGradientIndex",
                  {kBeam, System(Lens(GlassOfShape("F", {{"MEDIUM", "GRIN"}, {"Q1", "-0.01"}})))},
                  {"Gradient-index (GRIN) medium beyond the surface:"}},
        ModelCase{"MirrorSpherical",
                  {kBeam, System({{"Mirror", {{"SSHAPE", "S"}, {"VCZ", "10"}}},
                                  {"Destination", {{"VCZ", "-300"}, {"THETA", "180"}}}})},
                  {"Type: Mirror", "Complex index (n,k): (  0.200000,  3.500000)"}},
        ModelCase{"Aperture",
                  {kBeam, System({{"Aperture", {{"VCZ", "10"}, {"RAPER1", "50"}}}, kDestination})},
                  {"Type: Aperture", "Aperture radii (Rmin,Rmax):"}}),
    ModelCaseName);

// Nine flat glass surfaces one behind the other and the destination: ten, the most a system
// holds.
std::vector<Surface> TenSurfaces() {
  std::vector<Surface> surfaces;
  for (int i = 1; i <= 9; ++i) {
    surfaces.push_back(
        {"Glass", {{"VCZ", std::to_string(10 * i)}, {"MEDIUM", i % 2 == 0 ? "FREE" : "HOMO"}}});
  }
  surfaces.push_back(kDestination);
  return surfaces;
}

INSTANTIATE_TEST_SUITE_P(SystemOfTenSurfaces, ModelRun,
                         ::testing::Values(ModelCase{"TenSurfaces",
                                                     {kBeam, System(TenSurfaces())},
                                                     {"Surface #09", "Surface #10"}}),
                         ModelCaseName);

// The plano-convex lens composed from the models defines the system its hand-written lines
// define, line for line of the definition's log.
TEST(SystemModel, PlanoConvexLensDefinesTheSystemOfItsHandWrittenLines) {
  const SessionResult fromModels = RunScene({kBeam, PlanoConvexSystem()});
  ASSERT_EQ(fromModels.run.exitStatus, 0) << fromModels.run.out << fromModels.log;

  TempDir handDir;
  handDir.Write("W1/COMMAND.DAT", "!!!!!\n" + Block("Geometric-optical system", "GEOP") +
                                      KeyLine("Define a new system", "NSYS") + kPlanoConvex +
                                      Block("End of session", "QUIT"));
  const EngineRun byHand = RunEngineBinary(handDir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(byHand.exitStatus, 0) << byHand.out;
  const std::string handLog = ReadSessionLog(handDir, "W1");
  EXPECT_NE(DefinitionLog(handLog), "") << handLog;
  EXPECT_EQ(DefinitionLog(fromModels.log), DefinitionLog(handLog)) << fromModels.log;
}

// The lines the GeoSys model writes for each surface after its type line are that surface
// model's block, character for character.
TEST(SystemModel, EachSurfaceWritesTheLinesOfItsSurfaceModel) {
  std::vector<Surface> surfaces = Lens(GlassOfShape("A", {{"RC", "700"}, {"A6", "2e-15"}}));
  surfaces.insert(surfaces.end() - 1,
                  {{"Mirror", {{"SSHAPE", "L"}, {"VCZ", "200"}, {"THETA", "90"}}},
                   {"Aperture", {{"VCX", "3"}, {"VCZ", "250"}, {"RAPER2", "40"}}},
                   {"Glass", {{"VCZ", "260"}, {"MEDIUM", "GRIN"}, {"W3", "0.5"}}},
                   {"Glass", {{"SSHAPE", "X"}, {"VCZ", "270"}, {"MEDIUM", "FREE"}}}});
  Scene scene;
  scene.Place(System(surfaces));
  fe::CModel3D& geosys = scene.Objects().GetAt(0)->GetModel();
  std::vector<std::string> lines;
  geosys.WriteGroup("lambda", lines, 0, "");
  std::size_t at = 2;
  for (const Surface& surface : surfaces) {
    SCOPED_TRACE(surface.model);
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at].substr(25, 2), " " + surface.model.substr(0, 1)) << lines[at];
    ++at;
    fe::CModel3D model = SurfaceModel(surface);
    for (const std::string& expected : SurfaceLines(model)) {
      ASSERT_LT(at, lines.size());
      EXPECT_EQ(lines[at++], expected);
    }
  }
  EXPECT_EQ(at, lines.size());
}

// Written with the kinds in full, as the system view rebuilds its surfaces, the block gives one
// surface object per surface, each with the values it was given.
TEST(SystemModel, BlockWithKindsInFullBuildsTheSurfaceObjects) {
  const std::vector<Surface> surfaces =
      Lens(GlassOfShape("C", {{"RC", "900"}, {"KK", "-0.5"}, {"PHI", "12"}}));
  Scene scene;
  scene.Place(System(surfaces));
  fe::CModel3D& geosys = scene.Objects().GetAt(0)->GetModel();
  fe::CScriptText script;
  std::vector<std::string> lines;
  geosys.WriteGroups("lambda", lines, 1, "STYPE");
  for (std::string& line : lines) script.Add(line);
  script.Add("                         :      QUIT   #");
  fe::CCommandFileModel file;
  fe::RegisterModelKeys(file.keys, SurfaceLibrary());
  fe::CObjectList objects;
  objects.maxObjects = 11;
  // The system's own key line has no surface model; its block is passed over.
  EXPECT_EQ(file.BuildObjectsFromScript(SurfaceLibrary(), objects, &script),
            std::vector<std::string>{"GEOP"});
  ASSERT_EQ(objects.GetCount(), static_cast<int>(surfaces.size()));
  for (int i = 0; i < objects.GetCount(); ++i) {
    SCOPED_TRACE(i);
    fe::CModel3D expected = SurfaceModel(surfaces[static_cast<size_t>(i)]);
    fe::CModel3D& built = objects.GetAt(i)->GetModel();
    EXPECT_EQ(built.GetName(), expected.GetName());
    EXPECT_EQ(SurfaceLines(built), SurfaceLines(expected));
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
