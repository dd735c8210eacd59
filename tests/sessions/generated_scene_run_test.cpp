// Generated scenes through the engine binary (tests/support/generated_scenes.h): a scene and its
// twin moved by any vector run in one engine process, each beam stored after BEAM and after the
// option, and the stored beams measured against the closed forms: the power the option passes,
// the result moved by the closed form's map of the move, nothing beyond 1e-5 on the far side of
// a footprint across the emergent mesh's edge; or the run ends with a status other than 0 and
// says on stderr which line it could not carry. The in-process properties (test_elements) draw
// many more scenes; these check the whole road a command file takes (the status block, the end
// of a run) on a few. The rows below are scenes that once failed, each as a property drew it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/generated_scenes.h"
#include "tests/support/property.h"
#include "tests/support/status_blocks.h"
#include "tests/support/stored_intensity.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Save(const std::string& name) {
  return Block("Store distribution", "SAVE", {{"File name", name}});
}

std::optional<SceneMoments> StoredMoments(const std::filesystem::path& path) {
  const std::optional<StoredIntensity> s = ReadStoredIntensity(path);
  if (!s) return std::nullopt;
  return MomentsOfIntensity(s->nmax, s->nmay, s->dx, s->dy, s->index,
                            [&](int j, int k) { return s->At(j, k); });
}

// What is wrong with the scene's run and its twin's, or nothing.
std::string SceneRunFaults(const GeneratedScene& s) {
  std::string commands = "! " + std::string(SceneOptionName(s.option)) + "\n!!!!!\n";
  const std::vector<std::pair<double, double>> moves = {{0, 0}, {s.sx, s.sy}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const auto [mx, my] = moves[i];
    const std::string id = std::to_string(i);
    commands += SceneBeamBlock(s, mx, my) + Save("IN" + id) + SceneOptionBlocks(s, mx, my) +
                Save("OUT" + id);
  }
  std::vector<std::optional<SceneMoments>> in(2), out(2);
  const int ndim = std::max({256, s.nx, s.ny, s.nx0, s.ny0});
  const ZoomRun run =
      RunSession(commands + Quit(), {"RUN", "ZOOM", std::to_string(ndim), "101", "NoRays"},
                 [&](const std::filesystem::path& work) {
                   for (std::size_t i = 0; i < 2; ++i) {
                     const std::string id = std::to_string(i);
                     in[i] = StoredMoments(work / ("IN" + id + ".DST"));
                     out[i] = StoredMoments(work / ("OUT" + id + ".DST"));
                   }
                 });
  if (run.engine.exitStatus != 0) {
    if (run.engine.err.find("line") != std::string::npos) return "";
    return "status " + std::to_string(run.engine.exitStatus) + " naming no line: " + run.engine.err;
  }
  if (!in[0] || !in[1] || !out[0] || !out[1]) return "a stored beam is missing";
  std::string faults;
  for (const std::string& fault :
       {ScenePowerFault(s, *in[0], *out[0]), SceneMoveFault(s, *in[0], *out[0], *in[1], *out[1]),
        s.beam == BeamKind::kCutGaussian &&
                (MapsPlaneWaves(s.option) || s.option == SceneOption::kCsysT)
            ? SceneFarSideFault(s, *in[0], *out[0])
            : std::string()}) {
    if (!fault.empty()) faults += fault + "\n";
  }
  return faults;
}

TEST(GeneratedSceneRunProperties, ASceneAndItsMovedTwinRunAsTheClosedFormsSay) {
  test::CheckProperty(6, [] {
    const GeneratedScene s = *GenSceneOf(AllSceneOptions());
    const std::string faults = SceneRunFaults(s);
    RC_LOG() << faults;
    RC_ASSERT(faults.empty());
  });
}

struct SceneRow {
  const char* name;
  GeneratedScene scene;
};

void PrintTo(const SceneRow& row, std::ostream* out) { *out << row.name; }

class GeneratedSceneRegressions : public ::testing::TestWithParam<SceneRow> {};

TEST_P(GeneratedSceneRegressions, RunAsTheClosedFormsSay) {
  const GeneratedScene& s = GetParam().scene;
  EXPECT_EQ(SceneRunFaults(s), "") << SceneCommandFile(s);
}

// The scenes of the faults found beside the tables, and those the properties drew.
std::vector<SceneRow> Rows() {
  std::vector<SceneRow> rows;
  {
    // The demo's beam and lens moved together by 190 along X: the focus lands on the lens axis,
    // off the focal mesh (FL NMAX/LMAX = 400 across) that stays about the origin.
    GeneratedScene s;
    s.option = SceneOption::kPfocAprx;
    s.nx = s.ny = 256;
    s.dx = 10;
    s.w = 100;
    s.fl = 4000;
    s.na = 0.1;
    s.sx = 190;
    rows.push_back({"PfocMovedWithItsBeamBy190", s});
  }
  {
    // A curvature kept beside the mesh (GENL, Multiply N) whose centre lies off a sample, then
    // carried to the focus (PROP DFRNL, Multiply N): the twin moved by (1.25, 1.25).
    GeneratedScene s;
    s.option = SceneOption::kPropAfterGenl;
    s.nx = s.ny = 256;
    s.dx = 2.5;
    s.w = 40;
    s.fl = 2000;
    s.na = 0.2;
    s.z = 2000;
    s.sx = s.sy = 1.25;
    rows.push_back({"CurvatureCentreOffASample", s});
  }
  {
    // A uniform disc of radius 40 (8 pixels) on a sample, through MIRR at normal incidence:
    // the twin half a pixel off.
    GeneratedScene s;
    s.option = SceneOption::kMirr;
    s.beam = BeamKind::kDisc;
    s.nx = s.ny = 100;
    s.dx = 5;
    s.w = 40;
    s.sx = 2.5;
    rows.push_back({"DiscOnTheNyquistSampleThroughMirr", s});
  }
  {
    // A beam cut by the lower edge of a mesh finer than half a wavelength, through MIRR at
    // normal incidence and distance 0: nothing may come round to the upper edge.
    GeneratedScene s;
    s.option = SceneOption::kMirr;
    s.beam = BeamKind::kCutGaussian;
    s.nx = s.ny = 256;
    s.dx = 100.0 / 256;
    s.w = 10;
    s.by = -45;
    s.sx = 5;
    rows.push_back({"CutBeamAtNormalIncidence", s});
  }
  {
    // SPLN's two halves about one centre, split along X: the pupil points on the splitting line
    // belonged to neither half (0.957 of the power kept).
    GeneratedScene s;
    s.option = SceneOption::kSpln;
    s.nx = s.ny = 192;
    s.dx = 2;
    s.w = 30;
    s.theta = 0;
    s.fl = 911.5;
    s.na = 0.092;
    s.sx = 13.3;
    s.sy = -7.1;
    rows.push_back({"SplitLensHalvesAboutOneCentre", s});
  }
  {
    // DISK propagates in a frame moved onto its spot: a tilted beam far from the spot walks off
    // beyond that frame's mesh, though it lands well within the beam's own (0.997 kept).
    GeneratedScene s;
    s.option = SceneOption::kDisk;
    s.nx = s.ny = 96;
    s.dx = 2;
    s.w = 22.4;
    s.bx = s.by = -7.510629;
    s.tilt = 0.0275;
    s.azimuth = 60;
    s.ex = s.ey = -45.91063;
    s.ra = 129.5058;
    s.z = 945.7953;
    rows.push_back({"DiskSpotFarFromAWalkingBeam", s});
  }
  {
    // CSYS T by 1 degree about Y of a beam the mesh's upper edge cuts: its edge light comes round
    // along Y, the axis the tilt leaves alone (1.5e-3 of the power 4.5 radii below the beam).
    GeneratedScene s;
    s.option = SceneOption::kCsysT;
    s.beam = BeamKind::kCutGaussian;
    s.polarization = 's';
    s.nx = s.ny = 96;
    s.dx = 0.4;
    s.w = 4;
    s.bx = -4;
    s.by = 16.8;
    s.theta = 1;
    s.sx = 0.36;
    rows.push_back({"TiltOfABeamCutAlongTheOtherAxis", s});
  }
  {
    // MLYR into glass at normal incidence, distance 0, a beam the mesh's right edge cuts: light
    // comes round to the left (3.3e-4 of the power), as item 4's MIRR, MLYR R and GRAT did.
    GeneratedScene s;
    s.option = SceneOption::kMlyrT;
    s.beam = BeamKind::kCutGaussian;
    s.nx = s.ny = 96;
    s.dx = 0.5;
    s.w = 5;
    s.bx = 21;
    s.by = -5;
    s.sy = 1;
    rows.push_back({"MultilayerAtNormalIncidenceCutBeam", s});
  }
  {
    // COLL off the axis of a beam the mesh's edge cuts, the twin moved along that edge: the
    // lens's remapping reads the cut edge between the samples, and the power (1.2e-3) and the
    // centroid across the edge (0.009 pixel) follow where the scene sits.
    GeneratedScene s;
    s.option = SceneOption::kColl;
    s.beam = BeamKind::kCutGaussian;
    s.nx = 103;
    s.ny = 97;
    s.dx = 3.90625;
    s.w = 40.625;
    s.bx = 176.9531;
    s.by = -37.92969;
    s.ex = 175.3438;
    s.ey = -88.70312;
    s.na = 0.09757138;
    s.fl = 1920.65;
    s.sy = 1.137891;
    rows.push_back({"CollimatorOffTheAxisOfACutBeam", s});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GeneratedSceneRegressions, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
