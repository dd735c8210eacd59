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

#include "tests/support/band_limited_reflection.h"
#include "tests/support/band_limited_tilt.h"
#include "tests/support/generated_scenes.h"
#include "tests/support/open_rows.h"
#include "tests/support/property.h"
#include "tests/support/status_blocks.h"
#include "tests/support/stored_intensity.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Save(const std::string& name) {
  return Block("Store distribution", "SAVE", {{"File name", name}});
}

// The moments of the stored beam, or of its component 'p' (X) or 's' (Y) alone.
std::optional<SceneMoments> StoredMoments(const std::filesystem::path& path, char component = 0) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  const std::optional<StoredIntensity> s = ReadStoredIntensity(path);
  if (!s) return std::nullopt;
  return MomentsOfIntensity(s->nmax, s->nmay, s->dx, s->dy, s->index, [&](int j, int k) {
    return component == 0 ? s->At(j, k) : s->AtOf(component, j, k);
  });
}

// A run of a scene and its twin in one engine process: its end and what it stored.
struct SceneRunResult {
  int status = 0;
  std::string err, commands;
  std::vector<std::optional<SceneMoments>> in, out;
  std::optional<SceneMoments> ownOut;  // the scene's output in the incident polarization alone
  std::vector<SampledField> fieldsIn;  // the stored beams before the option (CSYS T)
};

SceneRunResult RunSceneAndTwin(const GeneratedScene& s) {
  SceneRunResult result;
  result.commands = "! " + std::string(SceneOptionName(s.option)) + "\n!!!!!\n";
  const std::vector<std::pair<double, double>> moves = {{0, 0}, {s.sx, s.sy}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const auto [mx, my] = moves[i];
    const std::string id = std::to_string(i);
    result.commands += SceneBeamBlock(s, mx, my) + Save("IN" + id) + SceneOptionBlocks(s, mx, my) +
                       Save("OUT" + id);
  }
  result.in.resize(2);
  result.out.resize(2);
  const int ndim = std::max({256, s.nx, s.ny, s.nx0, s.ny0});
  const ZoomRun run = RunSession(
      result.commands + Quit(), {"RUN", "ZOOM", std::to_string(ndim), "101", "NoRays"},
      [&](const std::filesystem::path& work) {
        for (std::size_t i = 0; i < 2; ++i) {
          const std::string id = std::to_string(i);
          result.in[i] = StoredMoments(work / ("IN" + id + ".DST"));
          result.out[i] = StoredMoments(work / ("OUT" + id + ".DST"));
        }
        result.ownOut = StoredMoments(work / "OUT0.DST", s.polarization);
        for (std::size_t i = 0; i < 2 && (ExactTwinHolds(s) || ReflectionTwinHolds(s)); ++i) {
          const auto path = work / ("IN" + std::to_string(i) + ".DST");
          if (!std::filesystem::exists(path)) continue;
          if (const auto f = ReadStoredIntensity(path)) {
            result.fieldsIn.push_back({f->nmax, f->nmay, f->dx, f->dy, f->index, f->ax, f->ay});
          }
        }
      });
  result.status = run.engine.exitStatus;
  result.err = run.engine.err;
  return result;
}

// The exact reference of the scene and its twin, where the check takes one.
std::optional<SceneExactTwin> ExactTwinOfRun(const GeneratedScene& s, const SceneRunResult& run) {
  if (run.fieldsIn.size() != 2) return std::nullopt;
  if (ReflectionTwinHolds(s)) {
    return BandLimitedReflectionTwin(s, run.fieldsIn[0], run.fieldsIn[1], *run.out[0], *run.out[1]);
  }
  if (!ExactTwinHolds(s)) return std::nullopt;
  return BandLimitedTwin(s, run.fieldsIn[0], run.fieldsIn[1], *run.out[0], *run.out[1]);
}

// What is wrong with the scene's run and its twin's, or nothing: the closed forms hold, or the
// run ends with a status other than 0 naming a line.
std::string SceneRunFaults(const GeneratedScene& s) {
  const SceneRunResult run = RunSceneAndTwin(s);
  if (run.status != 0) {
    if (run.err.find("line") != std::string::npos) return "";
    return "status " + std::to_string(run.status) + " naming no line: " + run.err;
  }
  const auto& in = run.in;
  const auto& out = run.out;
  if (!in[0] || !in[1] || !out[0] || !out[1] || !run.ownOut) return "a stored beam is missing";
  std::string faults;
  // A far field's note of the light beyond its mesh names the distance's line.
  if (StatedShareBeyondFarField(run.err) > 0 && run.err.find("in line") == std::string::npos) {
    faults += "the note of the light beyond the far field names no line: " + run.err + "\n";
  }
  for (const std::string& fault :
       {ScenePowerFault(s, *in[0], *out[0], run.err),
        SceneMoveFault(s, *in[0], *out[0], *in[1], *out[1], ExactTwinOfRun(s, run)),
        s.beam == BeamKind::kCutGaussian &&
                (MapsPlaneWaves(s.option) || s.option == SceneOption::kCsysT)
            ? SceneFarSideFault(s, *in[0], *out[0], *run.ownOut)
            : std::string()}) {
    if (!fault.empty()) faults += fault + "\n";
  }
  return faults;
}

// What is wrong with a run that should end with status 1 at a line holding `key`, saying so in
// one message on stderr that names the key and that line, or nothing.
std::string SceneRefusalFaults(const GeneratedScene& s, const std::string& key) {
  const SceneRunResult run = RunSceneAndTwin(s);
  std::vector<std::string> lines, messages;
  for (const auto& [text, into] : {std::pair{&run.commands, &lines}, {&run.err, &messages}}) {
    std::size_t at = 0;
    while (at < text->size()) {
      const std::size_t end = std::min(text->find('\n', at), text->size());
      into->push_back(text->substr(at, end - at));
      at = end + 1;
    }
  }
  std::erase_if(messages, [](const std::string& m) { return !m.starts_with("LUMAVERT:"); });
  const auto named = [&](const std::string& m) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].find(key) != std::string::npos &&
          m.find("line " + std::to_string(n + 1) + " of") != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  if (run.status == 1 && messages.size() == 1 && messages[0].find(key) != std::string::npos &&
      named(messages[0])) {
    return "";
  }
  return "status " + std::to_string(run.status) + " where the run should end at a line of " + key +
         ", saying so in one message; stderr: " + run.err;
}

TEST(GeneratedSceneRunProperties, ASceneAndItsMovedTwinRunAsTheClosedFormsSay) {
  const std::vector<SceneOption> options = DrawnOptions(MovedTwinOptions());
  if (options.empty()) GTEST_SKIP() << kOptionNotDrawn;
  test::CheckProperty(6, [&] {
    const GeneratedScene s = *GenSceneOf(options);
    const std::string faults = SceneRunFaults(s);
    RC_LOG() << faults;
    RC_ASSERT(faults.empty());
  });
}

// A reflection off the normal of a sharp disc near the mesh's edge, carried a fraction of a
// wavelength and a little farther: free space keeps the power of the propagating light, so both
// keep the same. The disc's spectrum fills the band up to the light cone, where a plane wave's
// longitudinal field grows as 1/c; a landing mesh whose spectral sample fell a hair inside the
// cone (c = 2.5e-3, 1/c = 400 where its cell's mean is 14) laid that one wave over the whole mesh:
// 0.91361 of the power carried 0.3 wavelength, 0.91226 carried 0.4 (the exact band-limited sum
// 0.91227 at both, scripts/reflected_beam_reference.py).
TEST(GeneratedSceneDistances, ADiscReflectedObliquelyNearTheEdgeKeepsItsPowerOverADistance) {
  GeneratedScene s{.option = SceneOption::kMirr,
                   .nx = 129,
                   .ny = 100,
                   .dx = 0.6,
                   .beam = BeamKind::kDisc,
                   .w = 9.696,
                   .bx = -25.0175,
                   .polarization = 's',
                   .theta = 11};
  std::vector<double> powers;
  for (const double z : {0.3, 0.4}) {
    s.z = z;
    const SceneRunResult run = RunSceneAndTwin(s);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.in[0] && run.out[0]);
    powers.push_back(run.out[0]->power / run.in[0]->power);
  }
  EXPECT_NEAR(powers[1] / powers[0], 1, 1e-5) << SceneCommandFile(s);
}

struct SceneRow {
  const char* name;
  GeneratedScene scene;
  // The key of the line the run ends at, refused with status 1 (empty: the run goes through).
  std::string refusedAt = "";
  // The open fault the row still shows, which it waits for (tests/support/open_rows.h).
  std::string open = "";
};

void PrintTo(const SceneRow& row, std::ostream* out) { *out << row.name; }

class GeneratedSceneRegressions : public ::testing::TestWithParam<SceneRow> {};

TEST_P(GeneratedSceneRegressions, RunAsTheClosedFormsSay) {
  const SceneRow& row = GetParam();
  if (RowWaits(row.open)) GTEST_SKIP() << "still shows " << row.open;
  const GeneratedScene& s = row.scene;
  if (row.refusedAt.empty()) {
    EXPECT_EQ(SceneRunFaults(s), "") << SceneCommandFile(s);
  } else {
    EXPECT_EQ(SceneRefusalFaults(s, row.refusedAt), "") << SceneCommandFile(s);
  }
}

// The scenes of the faults found beside the tables, and those the properties drew, each with a
// note of what it showed.
std::vector<SceneRow> Rows() {
  using O = SceneOption;
  using B = BeamKind;
  // A disc through fine grooves at 28 degrees near the edge, carried and at the grating's plane
  // (the rows below say what each showed).
  const GeneratedScene fineGrooves{
      .option = O::kGrat,
      .nx = 107,
      .ny = 96,
      .dx = 0.6,
      .beam = B::kDisc,
      .w = 9.6,
      .bx = -4.2795,
      .by = 5.9736,
      .theta = 28,
      .z = 0.2978883,
      .sx = -12.6,
      .sy = -21,
      .grooves = {0.1153846, 0.1153846, 0.1714286, 0.1714286, 0.3296703, 2.36, -0.6, -1}};
  GeneratedScene fineGroovesUncarried = fineGrooves;
  fineGroovesUncarried.z = 0;
  // A disc reflected by glass at 31 degrees near the edge, at the stack's plane and carried, and
  // the same reflected by a perfect conductor.
  const GeneratedScene reflectedDisc = ReflectedDiscNearTheEdge();
  GeneratedScene reflectedDiscCarried = reflectedDisc;
  reflectedDiscCarried.z = 0.3;
  GeneratedScene conductorDisc = reflectedDisc;
  conductorDisc.option = O::kGratR;
  return {
      // The demo's beam and lens moved together by 190 along X: the focus lands on the lens
      // axis, off the focal mesh (FL NMAX/LMAX = 400 across) that stays about the origin. The
      // run ends at the LCX,LCY line, saying where the light lands (it kept 0.926, status 0).
      {"PfocMovedWithItsBeamBy190",
       {.option = O::kPfocAprx,
        .nx = 256,
        .ny = 256,
        .dx = 10,
        .w = 100,
        .fl = 4000,
        .na = 0.1,
        .sx = 190},
       "LCX,LCY"},
      // A curvature kept beside the mesh (GENL, Multiply N) carried to its focus (PROP DFRNL,
      // Multiply N), the twin's centre off a sample by (1.25, 1.25).
      {"CurvatureCentreOffASample",
       {.option = O::kPropAfterGenl,
        .nx = 256,
        .ny = 256,
        .dx = 2.5,
        .w = 40,
        .fl = 2000,
        .na = 0.2,
        .z = 2000,
        .sx = 1.25,
        .sy = 1.25}},
      // A uniform disc of radius 40 (8 pixels) on a sample through MIRR at normal incidence, the
      // twin half a pixel off: the plane-wave pass dropped the mesh's Nyquist row and column.
      {"DiscOnTheNyquistSampleThroughMirr",
       {.option = O::kMirr, .nx = 100, .ny = 100, .dx = 5, .beam = B::kDisc, .w = 40, .sx = 2.5}},
      // A beam cut by the lower edge of a mesh finer than half a wavelength, through MIRR at
      // normal incidence and distance 0: light came round to the upper edge (5.9e-4).
      {"CutBeamAtNormalIncidence",
       {.option = O::kMirr,
        .nx = 256,
        .ny = 256,
        .dx = 100.0 / 256,
        .beam = B::kCutGaussian,
        .w = 10,
        .by = -45,
        .sx = 5}},
      // SPLN's two halves about one centre, split along X: the pupil points on the splitting
      // line belonged to neither half (0.957 of the power kept).
      {"SplitLensHalvesAboutOneCentre",
       {.option = O::kSpln,
        .nx = 192,
        .ny = 192,
        .dx = 2,
        .w = 30,
        .theta = 0,
        .fl = 911.5,
        .na = 0.092,
        .sx = 13.3,
        .sy = -7.1}},
      // DISK propagated in a frame moved onto its spot: a tilted beam far from the spot walked
      // off beyond that frame's mesh, though it lands well within the beam's own (0.997 kept).
      // The direct Fresnel step now carries it where it lies.
      {"DiskSpotFarFromAWalkingBeam",
       {.option = O::kDisk,
        .nx = 96,
        .ny = 96,
        .dx = 2,
        .w = 22.4,
        .bx = -7.510629,
        .by = -7.510629,
        .tilt = 0.0275,
        .azimuth = 60,
        .ex = -45.91063,
        .ey = -45.91063,
        .ra = 129.5058,
        .z = 945.7953}},
      // CSYS T by 1 degree about Y of a beam the mesh's upper edge cuts: its edge light came
      // round along Y, the axis the tilt leaves alone (1.5e-3 of the power).
      {"TiltOfABeamCutAlongTheOtherAxis",
       {.option = O::kCsysT,
        .nx = 96,
        .ny = 96,
        .dx = 0.4,
        .beam = B::kCutGaussian,
        .w = 4,
        .bx = -4,
        .by = 16.8,
        .polarization = 's',
        .theta = 1,
        .sx = 0.36}},
      // MLYR into glass at normal incidence, distance 0, a beam the mesh's right edge cuts: light
      // came round to the left (3.3e-4), as MIRR's, MLYR R's and GRAT's did.
      {"MultilayerAtNormalIncidenceCutBeam",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = 21,
        .by = -5,
        .sy = 1}},
      // MLYR into glass at 1 degree, distance 0.5, a beam the mesh's right edge cuts: 1.4e-5 of
      // its power came round to the left.
      {"MultilayerNearNormalIncidenceCutBeam",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kCutGaussian,
        .w = 8,
        .bx = 33.6,
        .by = -8,
        .polarization = 's',
        .theta = 1,
        .z = 0.5}},
      // MLYR R at normal incidence, distance 0.5, a beam the mesh's right edge cuts, reflected
      // to the left: 3.5e-5 of its power came round to the right.
      {"MultilayerReflectionCutBeamAtHalfAWavelength",
       {.option = O::kMlyrR,
        .nx = 97,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kCutGaussian,
        .w = 8,
        .bx = 34,
        .by = -8,
        .polarization = 's',
        .z = 0.5}},
      // GRAT T at 1 degree, distance 0.5, a beam the mesh's right edge cuts: 1.9e-5 of its power
      // came round to the left, as MLYR T's does.
      {"GratingNearNormalIncidenceCutBeam",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 1,
        .beam = B::kCutGaussian,
        .w = 10,
        .bx = 42,
        .by = -10,
        .theta = 1,
        .z = 0.5}},
      // GRAT T at 1 degree over 47 wavelengths, a beam the mesh's upper edge cuts: 4.5e-4 of its
      // power lay beyond where the band takes the cut edge's light. Then 1.43e-5 past twice the
      // band edge's spread, which is right: the grating passes each wave's whole power, and by
      // the exact sum with that law 1.5e-5 lies there (8.6e-6 with Fresnel's t).
      {"GratingCutBeamOverFortySevenWavelengths",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = -5,
        .by = 21,
        .polarization = 's',
        .theta = 1,
        .z = 47.12389}},
      // GRAT T at 3 degrees, distance 1, a beam the mesh's right edge cuts on a mesh of 0.8
      // wavelength: 1.64e-5 of its power on the far side (x < -1.8), where the exact band-limited
      // sum leaves 1.2e-9: the landing mesh of 180 points brought the cut's tail round. The
      // turned surface fetches the emergent band from other than the incident band's edges, a
      // sharp edge inside the band (BandEdgeInsideAlong): landed on a mesh 4.75 times as long,
      // 1.0e-6 (6.5 times as long: 1.4e-7).
      {"GratingCutBeamAlongXAtThreeDegrees",
       {.option = O::kGrat,
        .nx = 99,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kCutGaussian,
        .w = 8,
        .bx = 34.8,
        .by = -8,
        .theta = 3,
        .z = 1}},
      // GRAT T at 7 degrees over 188.5 wavelengths, a beam w 10 the mesh's right edge cuts on a
      // mesh of a wavelength: 1.52e-5 on the far side (x < -33.3), in-process as through the
      // binary, where the exact band-limited sum with the grating's law leaves 5.4e-6 (on a line
      // 24 times as long) Landed on the longer mesh as the row above: 8.2e-6.
      {"GratingCutBeamAlongXOverOneHundredAndEightyEightWavelengths",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 1,
        .beam = B::kCutGaussian,
        .w = 10,
        .bx = 42,
        .by = -10,
        .theta = 7,
        .z = 188.4956}},
      // MLYR T at 1 degree, distance 0, a beam the mesh's right edge cuts on a mesh of half a
      // wavelength, p-polarized: 4.1e-5 on the far side (x < -2.25), in-process as through the
      // binary. The glass cone's edge puts it there: by the exact vectorial band-limited sum of
      // the samples' plane waves within the air's light cone (a line 8 and 16 times as long along
      // X) 2.8e-5, and no landing mesh changes the engine's (1.75 times as
      // long 3.6e-5, 4.75 times 4.1e-5, as long as the landing budget holds 3.9e-5);
      // GlassConeEdgeTail allows 1e-5 + 1.8e-4.
      {"MultilayerCutBeamAlongXAtOneDegree",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = 21,
        .by = -5,
        .theta = 1}},
      // MLYR T at 4 degrees, distance 0.5, a beam the mesh's upper edge cuts on a mesh of half a
      // wavelength, moved by -1.2 along X: the power 0.96023 and its twin's 0.95927, which the
      // closed form's kept power refused. The twin's x meets the tilted plane over another
      // distance, and the cut edge's light lands beyond the upper edge by another share: the
      // exact band-limited sum (band_limited_tilt.h) keeps 0.998987 of the scene's power in the
      // twin (the engine 0.998991) and moves the centroid across the cut by -0.00609 (the engine
      // -0.00604).
      {"MultilayerBeamCutAlongYMovedAlongX",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = -3.8,
        .by = 21,
        .polarization = 's',
        .theta = 4,
        .z = 0.5,
        .sx = -1.2}},
      // GRAT T at 10 degrees, distance 0.5, a beam the mesh's upper edge cuts on a mesh of 0.4
      // wavelength, moved by 0.6 along X: the power 0.99182 and its twin's 0.99281; the exact
      // band-limited sum keeps 1.001002 of the scene's power in the twin (the engine 1.001005).
      {"GratingBeamCutAlongYMovedAlongX",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 0.4,
        .beam = B::kCutGaussian,
        .w = 4,
        .bx = -4,
        .by = 16.8,
        .polarization = 's',
        .theta = 10,
        .z = 0.5,
        .sx = 0.6}},
      // CSYS T by 6.38 degrees of a beam the upper edge cuts on 101 x 96 points of half a
      // wavelength, s-polarized, moved by 0.7875 along X: the power 0.99952 and its twin's
      // 1.00056, the centroid across the cut moved by 0.0042 (0.0085 pixel), which the closed form
      // (a move along X keeps both) refused. Each x' carries the cut edge's light over its own
      // distance x' sin(THETA), and what lands beyond the upper edge differs: the exact
      // band-limited tilt keeps 1.0010400 of the scene's power in the twin (the engine 1.0010392),
      // moves the centroid across the cut by 0.004228 (0.004227) and along X by 0.792552
      // (0.792556).
      {"TiltOfABeamCutAlongYMovedAlongX",
       {.option = O::kCsysT,
        .nx = 101,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = -5.625,
        .by = 21,
        .polarization = 's',
        .theta = 6.380485,
        .sx = 0.7875}},
      // CSYS T by 4.57 degrees of a beam w 4 the lower edge cuts on 96 x 105 points of 0.4
      // wavelength, s-polarized, moved by -1.08 along X: the centroid moves by -1.082742, where
      // the exact tilt said -1.079347 (0.0085 pixel): the mesh's pixel read as a float (0.4 as
      // 0.40000000596) moved its spectral sample at v = 1, u1 = 0 off the circle of waves grazing
      // the tilted plane to a weight of 3e7; without the samples within half a cell of that
      // circle -1.082743 (explore, CSYS T cut beams, after 16).
      {"TiltOfABeamCutAlongYOnAMeshOfFourTenths",
       {.option = O::kCsysT,
        .nx = 96,
        .ny = 105,
        .dx = 0.4,
        .beam = B::kCutGaussian,
        .w = 4,
        .bx = -2.92,
        .by = -18.6,
        .polarization = 's',
        .theta = 4.569278,
        .sx = -1.08}},
      // GRAT T at 1 degree over 188.5 wavelengths, a beam the mesh's upper edge cuts on a mesh of
      // a wavelength: 1.23e-5 on the far side past 2.5 spreads, where the exact band-limited sum
      // with the grating's law leaves 3.6e-6 (scripts/refracted_beam_reference.py far). The
      // landing mesh held no more than where the band's directions land, and the tail the band's
      // edge spreads beyond came round; with the cut's margin 4.0e-6 (in-process, arrays of 96).
      {"GratingCutBeamAlongYOverOneHundredAndEightyEightWavelengths",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 1,
        .beam = B::kCutGaussian,
        .w = 10,
        .bx = -10,
        .by = 42,
        .polarization = 's',
        .theta = 1,
        .z = 188.4956}},
      // MLYR T at 1 degree over 120.6 wavelengths, a beam the mesh's right edge cuts on a mesh of
      // 0.8 wavelength: 1.06e-5 on the far side past 2 spreads (the same fault), where the exact
      // vectorial sum (BandLimitedPlaneWaveMoments, a spectrum 16 times as fine along X) leaves
      // 3.5e-6; now 3.8e-6 (in-process, on arrays of 96 points).
      {"MultilayerCutBeamAlongXOverOneHundredAndTwentyWavelengths",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kCutGaussian,
        .w = 8,
        .bx = 33.6,
        .by = -8,
        .polarization = 's',
        .theta = 1,
        .z = 120.6372}},
      // MLYR T at 21 degrees, distance 4, a beam the mesh's left edge cuts on a mesh of 0.4
      // wavelength, p-polarized: in-process, on arrays as small as the scene allows, 2.0e-4 on the
      // far side (x > -4.06), where the exact sum over the emergent directions leaves 1.84e-4
      // (GlassConeEdgeTail and GrazingWaveShelf allow 3.0e-4); through the binary, at NDIM 256,
      // 1.79e-4.
      {"MultilayerCutBeamAtTwentyOneDegreesOnAFinerMesh",
       {.option = O::kMlyrT,
        .nx = 115,
        .ny = 142,
        .dx = 0.4,
        .beam = B::kCutGaussian,
        .w = 4,
        .bx = -20.6,
        .by = -8.6,
        .theta = 21,
        .z = 4}},
      // MLYR T at 6 degrees, distance 0, a beam w 10 the mesh's right edge cuts on a mesh of a
      // wavelength: 1.13e-5 on the far side (x < -3.01), in-process as through the binary, where
      // the exact vectorial band-limited sum leaves 1.09e-5: the cut's ringing, which the
      // refraction
      // lays off the samples' zeros, not light come round (IncidentBandEdgeTail).
      {"MultilayerCutBeamAlongXAtSixDegrees",
       {.option = O::kMlyrT,
        .nx = 98,
        .ny = 96,
        .dx = 1,
        .beam = B::kCutGaussian,
        .w = 10,
        .bx = 43,
        .by = -10,
        .theta = 6,
        .z = 0}},
      // GRAT T at 6 degrees, distance 1, a beam w 10 the mesh's right edge cuts on a mesh of a
      // wavelength: 1.16e-5 on the far side (x < -3.01), in-process as through the binary, where
      // the exact vectorial band-limited sum leaves 1.12e-5: the cut's ringing, which the
      // refraction
      // lays off the samples' zeros, not light come round (IncidentBandEdgeTail).
      {"GratingCutBeamAlongXAtSixDegrees",
       {.option = O::kGrat,
        .nx = 98,
        .ny = 96,
        .dx = 1,
        .beam = B::kCutGaussian,
        .w = 10,
        .bx = 43,
        .by = -10,
        .theta = 6,
        .z = 1}},
      // PROP FRNHF of a uniform disc of radius 32 (16 pixels) 0.2 pixel off a sample: 0.99858 of
      // its power reaches the far field, status 0 and no word; the rest goes in directions past
      // the far field's outermost pixels, and the run now says so, naming the distance's line.
      {"FarFieldOfADiscOffASample",
       {.option = O::kPropFrnhf,
        .nx = 96,
        .ny = 96,
        .dx = 2,
        .beam = B::kDisc,
        .w = 32,
        .bx = -52.4,
        .by = -52.4,
        .polarization = 's',
        .z = 10000}},
      // GENL's curvature kept beside the mesh, its centre 0.4 pixel off a sample and 57.6 off a
      // uniform disc of radius 48, then PROP DFRNL over 7.4 wavelengths: 0.9767 of the power
      // kept, status 0. The pupil, read bilinearly, lost 0.6 % of it; the rest (1.6 %) is the
      // disc's edge light, which the focal mesh holds about the curvature centre, spread over the
      // whole of it, and the move to the centre's place takes beyond its edge. The run ends at the
      // distance's line, saying so and that Multiply curvature Y carries the beam.
      {"KeptCurvatureOfADiscOffASample",
       {.option = O::kPropAfterGenl,
        .nx = 96,
        .ny = 96,
        .dx = 3,
        .beam = B::kDisc,
        .w = 48,
        .bx = -78.6,
        .by = -78.6,
        .polarization = 's',
        .ex = -136.2,
        .ey = -136.2,
        .fl = 1104.041,
        .na = 0.1270892,
        .z = 7.397311},
       "Propagation distance"},
      // A uniform disc tilted by 0.03, 5.8 off a curvature kept beside the mesh (GENL), carried
      // by PROP over 0.95, the twin moved by one pixel: the focal mesh holds the disc's edge light
      // spread over all of it, and the move to the curvature centre's place dropped 3.3e-4 of it
      // in one and 1.2e-4 in the other, which moved the centroid by 0.01 of a pixel and the
      // second moment by 0.6 %. The run ends at the distance's line.
      {"TiltedDiscNearAKeptCurvatureCentre",
       {.option = O::kPropAfterGenl,
        .nx = 96,
        .ny = 106,
        .dx = 3,
        .beam = B::kDisc,
        .w = 53.28,
        .bx = -9.029748,
        .by = -15.13874,
        .tilt = 0.03,
        .polarization = 's',
        .ex = -3.845748,
        .ey = -12.59474,
        .fl = 1123.2,
        .na = 0.0928579,
        .z = 0.9488609,
        .sy = 3},
       "Propagation distance"},
      // PROP XFRNL of a beam off the centre: the rescaled mesh (214 across) no longer holds it,
      // and the light came round (DIAM 138 for a beam of 42, status 0). The beam is now carried
      // from the centre and moved back; this one lies beyond what the landing mesh holds, and
      // the run ends at the distance's line, naming DFRNL.
      {"ExtendedFresnelOffTheCentre",
       {.option = O::kPropXfrnl,
        .nx = 96,
        .ny = 147,
        .dx = 2,
        .w = 20,
        .bx = -40,
        .by = -91,
        .polarization = 's',
        .z = 384,
        .sy = 0.455},
       "Propagation distance"},
      // COLL off the axis of a beam the mesh's edge cuts, the twin moved along that edge: the
      // lens's remapping read the last column a hair beyond its samples, which counted as off
      // the mesh (0.957 kept), and where it did so followed where the scene sat: the power
      // (1.2e-3) and the centroid across the edge (0.009 pixel). The outermost pixels are read
      // whole now.
      {"CollimatorOffTheAxisOfACutBeam",
       {.option = O::kColl,
        .nx = 103,
        .ny = 97,
        .dx = 3.90625,
        .beam = B::kCutGaussian,
        .w = 40.625,
        .bx = 176.9531,
        .by = -37.92969,
        .ex = 175.3438,
        .ey = -88.70312,
        .fl = 1920.65,
        .na = 0.09757138,
        .sy = 1.137891}},
      // The same through GENL, and GENL with PROP after it.
      {"GeneralLensOffTheAxisOfACutBeam",
       {.option = O::kGenl,
        .nx = 103,
        .ny = 97,
        .dx = 3.90625,
        .beam = B::kCutGaussian,
        .w = 40.625,
        .bx = 176.9531,
        .by = -37.92969,
        .ex = 175.3438,
        .ey = -88.70312,
        .fl = 1920.65,
        .na = 0.09757138,
        .sy = 1.137891}},
      {"GeneralLensAndPropOffTheAxisOfACutBeam",
       {.option = O::kPropAfterGenl,
        .nx = 103,
        .ny = 97,
        .dx = 3.90625,
        .beam = B::kCutGaussian,
        .w = 40.625,
        .bx = 176.9531,
        .by = -37.92969,
        .ex = 175.3438,
        .ey = -88.70312,
        .fl = 1920.65,
        .na = 0.09757138,
        .z = 40,
        .sy = 1.137891}},
      // A uniform disc through SPLN split at 45 degrees, its twin moved by (-66, 104) with the
      // lens: each half moved onto its own centre took its straight edge's light beyond the focal
      // mesh on its own (1.4 % and 1.15 %, each below what its halves centred lose), which changed
      // the power by 2.5e-3 and the second moments by 3 to 16 %. The halves' sum is now moved
      // once, from their midpoint.
      {"SplitFocusOfADiscMoved",
       {.option = O::kSpln,
        .nx = 192,
        .ny = 192,
        .dx = 2,
        .beam = B::kDisc,
        .w = 32,
        .bx = -46.004,
        .by = -118.72,
        .ex = -110.516,
        .ey = -195.52,
        .theta = 45,
        .fl = 1152,
        .na = 0.1208947,
        .sx = -66,
        .sy = 104}},
      // A Gaussian through SPLN split at -80 degrees, its focus 182 off the centre of a focal
      // mesh of half 200, the twin moved by 3.49: 4.7e-4 of the power dropped beyond the edge in
      // one and none in the other, which moved the second moment along X by 0.5 %. The move by
      // part of a pixel rang where the edge cut the spot's wing, and what was cleared there went
      // uncounted (1.3e-4 counted); the loss is now measured on the field before and after the
      // move, and its change of the second moment (0.56 %) ends the run at a half's line.
      {"SplitFocusNearTheFocalMeshEdge",
       {.option = O::kSpln,
        .nx = 207,
        .ny = 202,
        .dx = 2,
        .w = 24.2,
        .bx = -126.3923,
        .by = -134.66,
        .tilt = 0.484 / 72.6,
        .azimuth = 30,
        .polarization = 's',
        .ex = -186.8363,
        .ey = -170.212,
        .theta = -80,
        .fl = 798.0308,
        .na = 0.1919027,
        .sx = 3.4915}},
      // A uniform disc tilted by 0.047 through COLL 57.6 off its axis, the twin moved by 90 (30
      // pixels) with the lens: the centroid moved by 0.0057 of a pixel less. The lens read the
      // ringing of the disc's sharp edge between the samples wherever its aperture lay on the
      // mesh, far from the light; it reads nothing farther than a few pixels from the light now.
      {"CollimatorOfATiltedDisc",
       {.option = O::kColl,
        .nx = 98,
        .ny = 96,
        .dx = 3,
        .beam = B::kDisc,
        .w = 48,
        .bx = 8.976,
        .by = -77.028,
        .tilt = 2.24 / 48,
        .ex = 23.676,
        .ey = -134.628,
        .fl = 1092.86,
        .na = 0.1541005,
        .sx = -90}},
      // A uniform disc through COLL 59 off its axis: reading nothing farther than 4 pixels from
      // the light, the lens dropped enough of the disc's near ringing to keep 0.99898 of the
      // power (0.99912 read everywhere); 8 pixels keep 0.99911.
      {"CollimatorOfADiscOffItsAxis",
       {.option = O::kColl,
        .nx = 100,
        .ny = 107,
        .dx = 2,
        .beam = B::kDisc,
        .w = 32.96,
        .bx = -34.19424,
        .by = -56.24756,
        .ex = -74.19424,
        .ey = -99.04756,
        .fl = 512.0365,
        .na = 0.1908314,
        .sx = -20}},
      // MIRR at normal incidence and distance 0 of a beam the mesh's lower edge cuts, on a mesh
      // of half a wavelength: 1.27e-5 of its power on the far side, where the band's edge at the
      // light cone laid the cut's light over the mesh.
      {"MirrorCutBeamOnAMeshOfHalfAWavelength",
       {.option = O::kMirr,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = -5,
        .by = -21}},
      // MLYR R at 7 degrees, distance 0, the same beam, s-polarized: 4.7e-5 on the far side, all
      // but 2e-7 of it in X, the polarization the reflection turns the cut's light near the
      // plane into, as the exact vectorial sum has it (6.8e-5 there on a line 64 times as long).
      {
          "MultilayerReflectionCutBeamAtSevenDegrees",
          {.option = O::kMlyrR,
           .nx = 96,
           .ny = 96,
           .dx = 0.5,
           .beam = B::kCutGaussian,
           .w = 5,
           .bx = -5,
           .by = -21,
           .polarization = 's',
           .theta = 7},
      },
      // MLYR R at 4 degrees, distance 0, a beam the upper edge cuts on a mesh of 0.4 wavelength:
      // 1.40e-5 on the far side, in X but for 3.8e-6 (the exact sum: 2.5e-5 and 3.8e-6).
      {
          "MultilayerReflectionCutBeamAtFourDegrees",
          {.option = O::kMlyrR,
           .nx = 96,
           .ny = 96,
           .dx = 0.4,
           .beam = B::kCutGaussian,
           .w = 4,
           .bx = -4,
           .by = 16.8,
           .polarization = 's',
           .theta = 4},
      },
      // MIRR turned by 13 degrees, distance 1, a beam the upper edge cuts on a mesh of half a
      // wavelength: 1.37e-5 on the far side in-process, 6.1e-5 through the binary at NDIM 256,
      // in X but for 1.2e-7 (the exact sum: 6.0e-5 and 1.2e-7).
      {
          "MirrorCutBeamAtThirteenDegrees",
          {.option = O::kMirr,
           .nx = 113,
           .ny = 103,
           .dx = 0.5,
           .beam = B::kCutGaussian,
           .w = 5,
           .bx = -7.125,
           .by = 22.75,
           .polarization = 's',
           .theta = 13,
           .z = 1},
      },
      // CSYS T by 12.9 degrees of a beam the mesh's left edge cuts, on a mesh of 0.4 wavelength:
      // 5.35e-5 on the far side, which the exact band-limited sum gives too (5.3e-5): the tilted
      // frame's cone ends the spectrum inside the band.
      {
          "TiltOfACutBeamOnAMeshOfTwoFifthsOfAWavelength",
          {.option = O::kCsysT,
           .nx = 127,
           .ny = 96,
           .dx = 0.4,
           .beam = B::kCutGaussian,
           .w = 4,
           .bx = -23,
           .by = -4,
           .theta = 12.89759},
      },
      // MIRR turned by 19 degrees, distance 5, a beam the upper edge cuts moved along it by
      // -0.06: the centroid moved by 0.027 where the mirror image moves it by 0.060 (the cut's
      // light laid over the mesh by the band's edge at the light cone).
      {"MirrorCutBeamMovedByATenthOfAPixel",
       {.option = O::kMirr,
        .nx = 114,
        .ny = 106,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5.95,
        .bx = -5.907825,
        .by = 21.835,
        .polarization = 's',
        .theta = 19,
        .z = 5,
        .sx = -0.059675}},
      // A uniform disc of radius 9.6 (16 pixels) 3.5 wavelengths from the edge of an odd mesh,
      // through GRAT at normal incidence, moved by 5 pixels: the centroid 0.0052 pixel off, the
      // disc's band-limited tail past the edge having come round (it lands now on a longer mesh).
      {
          "DiscNearTheEdgeThroughGratingOnAnOddMesh",
          {.option = O::kGrat,
           .nx = 113,
           .ny = 111,
           .dx = 0.6,
           .beam = B::kDisc,
           .w = 9.6,
           .bx = -20.82,
           .by = -20.22,
           .polarization = 's',
           .sx = 3},
      },
      // The same disc reflected by MLYR R at normal incidence, moved by 3 pixels along Y: the
      // centroid 0.0068 pixel off and the second moment 0.5 %.
      {
          "DiscNearTheEdgeReflectedByMultilayer",
          {.option = O::kMlyrR,
           .nx = 99,
           .ny = 97,
           .dx = 0.6,
           .beam = B::kDisc,
           .w = 9.6,
           .bx = -16.62,
           .by = -16.02,
           .sy = 1.8},
      },
      // The same disc through CSYS T by 7.5 degrees, moved by 4 pixels: the centroid 0.0054 pixel
      // off.
      {
          "DiscNearTheEdgeTilted",
          {.option = O::kCsysT,
           .nx = 96,
           .ny = 96,
           .dx = 0.6,
           .beam = B::kDisc,
           .w = 9.6,
           .bx = -15.47714,
           .by = -15.72,
           .theta = 7.525,
           .sx = 2.4},
      },
      // The properties' counterexample, shrunk: a uniform disc of radius 12.8 (16 pixels) 5.8
      // pixels from the lower edge, through CSYS T by 12.6 degrees, moved by 7 pixels along Y,
      // the axis the tilt leaves alone: the centroid 0.005 pixel short of the move and the second
      // moment along Y 0.37 % off, the disc's band-limited tail past the edge having come round.
      {"DiscNearTheEdgeTiltedMovedAlongTheOtherAxis",
       {.option = O::kCsysT,
        .nx = 105,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kDisc,
        .w = 12.8,
        .bx = -23.57351,
        .by = -20.96,
        .theta = 12.56337,
        .sy = 5.6}},
      // CSYS T by 19.8 degrees of a beam the mesh's right edge cuts, on a mesh of half a
      // wavelength: 5.4e-5 on the far side, where the exact band-limited sum gives 5.2e-5.
      {"TiltOfACutBeamOnAMeshOfHalfAWavelength",
       {.option = O::kCsysT,
        .nx = 104,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = 23,
        .by = -5,
        .theta = 19.8317}},
      // A uniform disc of radius 9.6 15 pixels from the lower edge, reflected by glass at normal
      // incidence and carried 0.3 wavelength, moved by 5 pixels away from the edge: the centroid
      // 0.0058 pixel short of the move.
      {
          "DiscFifteenPixelsFromTheEdgeReflectedByMultilayer",
          {.option = O::kMlyrR,
           .nx = 105,
           .ny = 96,
           .dx = 0.6,
           .beam = B::kDisc,
           .w = 9.6,
           .bx = -12.5256,
           .by = -10.1394,
           .polarization = 's',
           .z = 0.2978883,
           .sy = 3},
      },
      // MLYR T at 24 degrees of a Gaussian w 8 carried 120.6 wavelengths, moved by 7.92: the
      // twin's second moments 0.5 % below the scene's, the power kept. Not a fault: the twin meets
      // the tilted interface 3.5 wavelengths earlier and diffracts over a shorter path, as the
      // exact angular-spectrum sum has it (0.99499, 0.99496; the engine 0.99499, 0.99496).
      {"MultilayerTransmissionCarriedFarMoved",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .w = 8,
        .bx = -14.0863,
        .by = -16,
        .theta = 24,
        .z = 120.6372,
        .sx = 7.920001}},
      // A uniform disc of radius 9.98 15.5 pixels from the left edge, reflected by MIRR turned by
      // 16 degrees and carried 0.34 wavelength, moved by 5 pixels away from the edge: the
      // centroid 0.005 pixel off.
      {
          "DiscFifteenPixelsFromTheEdgeReflectedByMirror",
          {.option = O::kMirr,
           .nx = 103,
           .ny = 121,
           .dx = 0.6,
           .beam = B::kDisc,
           .w = 9.984,
           .bx = -11.60494,
           .by = -16.927,
           .polarization = 's',
           .theta = 16,
           .z = 0.3413518,
           .sx = 3},
      },
      // A uniform disc of radius 9.6 whose rim lies 15.6 pixels from the left edge, tilted a
      // little, through GRAT at normal incidence and carried 0.33 wavelength, moved by 15 pixels
      // away from the edge: neither lay within the 16 pixels, both landed on their own mesh, where
      // the disc's band-limited tail came round by an amount that depends on where it lies: the
      // centroid 0.0051 pixel off, the second moment along X 0.35 % (sharp fields land on a longer
      // mesh wherever they lie now).
      {"DiscSixteenPixelsFromTheEdgeThroughGrating",
       {.option = O::kGrat,
        .nx = 121,
        .ny = 103,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -17.3307,
        .by = -11.99189,
        .tilt = 0.08 / 9.6,
        .azimuth = 270,
        .polarization = 's',
        .z = 0.3269668,
        .sx = 9}},
      // MLYR R at normal incidence of a uniform disc of radius 9.6 16 pixels from the lower edge,
      // carried 0.3 wavelength, moved by 24 pixels away from it: the centroid 0.009 pixel off the
      // closed form's move (14.39442 for 14.4). The check was wrong: the 1 % of the light the
      // reflection turns into the other polarization at the band's edge falls off slowly and the
      // mesh's edge keeps a different part of it in the twin; the exact vectorial sum
      // (band_limited_reflection.h) moves the twin by 14.39529, and the check now takes it.
      {"DiscSixteenPixelsFromTheEdgeReflectedInTheOtherPolarization",
       {.option = O::kMlyrR,
        .nx = 96,
        .ny = 96,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -8.0172,
        .by = -9.6678,
        .polarization = 's',
        .z = 0.2978883,
        .sy = 14.4}},
      // CSYS T by 11.9 degrees of a uniform disc of radius 9.6 near the lower and left edges,
      // moved by 6 pixels towards the left one: the twin keeps 1.125e-3 less power, which the
      // closed form's 1e-3 refused; the exact band-limited tilt (band_limited_tilt.h) keeps
      // 1.133e-3 less and moves the centroid by -3.66742 (the engine -3.66739, the footprint's
      // stretch -3.67873): the disc's ringing laid beyond the left edge is lost.
      {"DiscNearTwoEdgesTiltedMovedTowardsTheEdge",
       {.option = O::kCsysT,
        .nx = 97,
        .ny = 96,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -11.9349,
        .by = -15.72,
        .polarization = 's',
        .theta = 11.875,
        .sx = -3.6}},
      // CSYS T by 12.6 degrees of a uniform disc of radius 12.8 5.8 pixels from the lower edge,
      // moved by 19 pixels along X: the centroid moves by 15.56281 where the footprint's stretch
      // says 15.57288 (0.0126 pixel), the exact band-limited tilt 15.56280.
      {"DiscNearTheLowerEdgeTiltedMovedAlongX",
       {.option = O::kCsysT,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kDisc,
        .w = 12.8,
        .bx = -20.05971,
        .by = -20.96,
        .theta = 12.56337,
        .sx = 15.2}},
      // CSYS T by 24.9 degrees of a uniform disc of radius 10.2 on 109 x 96 points of 0.6,
      // s-polarized, moved by (10.2, 0.6): the centroid moves by 11.26009 along X where the exact
      // band-limited tilt on spectra 8 times as fine said 11.25658 (0.0059 pixel, the allowance
      // 0.0058), and 11.25775, 11.25706, 11.25745 on 12, 16, 32: samples near the circle of waves
      // grazing the tilted plane weighed in. Without those (band_limited_tilt.h) 11.26358,
      // 11.26263, 11.26205 on 8, 12, 16, the power kept 1.000679 (engine 1.000739), which the
      // allowance for light the edge keeps takes (explore, CSYS T, after 184 scenes).
      {"DiscTiltedByTwentyFiveDegreesMovedAlongX",
       {.option = O::kCsysT,
        .nx = 109,
        .ny = 96,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 10.176,
        .bx = -7.359768,
        .by = -7.261032,
        .polarization = 's',
        .theta = 24.925,
        .sx = 10.2,
        .sy = 0.6}},
      // CSYS T by 16.95 degrees of a uniform disc of radius 9.6 on 131 x 115 points of 0.6,
      // s-polarized, moved by (-1.8, -34.2) to 6 pixels from the lower and left edges: the
      // centroid moves along Y by -34.16253 where the exact tilt on spectra 8 times as fine said
      // -34.15782 (0.0079 pixel); without the samples near the grazing circle -34.16260,
      // -34.16264, -34.16267 on 8, 12, 16 (explore, CSYS T, after 92).
      {"DiscTiltedBySeventeenDegreesMovedNearTwoEdges",
       {.option = O::kCsysT,
        .nx = 131,
        .ny = 115,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -22.5492,
        .by = 13.2804,
        .polarization = 's',
        .theta = 16.95,
        .sx = -1.8,
        .sy = -34.2}},
      // GRAT T at 28 degrees of a uniform disc of radius 9.6 on 107 x 96 points of 0.6, carried
      // 0.30 wavelength, through rectangular grooves of period 0.33 (every order but the zeroth
      // evanescent; Zeta 2.36, AL -0.6, AG -1), moved by (-12.6, -21) to 4 pixels from the lower
      // edge (the run property drew it): the centroid moved by -20.2766 along X where the exact
      // band-limited twin moves it by -20.2844. Off the normal the emergent band fetches along X
      // from other than the incident band's two ends, so a sharp field's emergent spectrum breaks
      // inside the band and sends a tail along X that falls off only as the distance; a landing
      // mesh 1.83 times as long (196 points) brought it round: the twin held 1.5e-6 of its power
      // per row on the far rows, where the exact sum holds 1e-7 (-20.2826 on a mesh 2.8 times as
      // long, -20.2840 on 5.4). Now 4.75 times as long along X: -20.2835. Its power against
      // the scene's is 0.99553 where the exact twin keeps 0.99562: the twin's grooves as the
      // command file writes them (-20.88462 for -20.8846154, widths 0.05605 for 0.056044) pass
      // 0.99990 of the scene's zeroth order.
      {"DiscThroughFineGroovesAtTwentyEightDegreesMovedNearTheEdge", fineGrooves},
      // The same at the grating's plane (no distance): the twin moved by -20.27596 where the exact
      // twin moves by -20.28513 (0.0092 pixel), the same tail come round; now -20.28421.
      {"DiscThroughFineGroovesAtTwentyEightDegreesMovedNearTheEdgeUncarried", fineGroovesUncarried},
      // GRAT T at 24 degrees of a uniform disc of radius 12.8 5.8 pixels from the lower edge,
      // carried 0.53 wavelength, moved by 4 pixels: the power 1.0e-3 off.
      {"GratingDiscNearTheEdgeAtTwentyFourDegrees",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kDisc,
        .w = 12.8,
        .bx = -19.0463,
        .by = -20.96,
        .theta = 24,
        .z = 0.5295793,
        .sx = 3.2}},
      // CSYS T by 29.6 degrees of a Gaussian w 4 at (-5.55, -8) on a mesh of 0.4 wavelength,
      // s-polarized, moved by 1.72 along X: the centroid moves by 1.979294 where the stretch
      // 1/cos says 1.977263 (0.0051 pixel); the exact band-limited tilt and the check's closed
      // form (SceneTiltedBeamSpread) give 1.979294: a beam this narrow spreads over directions
      // the tilt's map of them curves across.
      {"TiltOfABeamNearTheEdgeMovedAlongX",
       {.option = O::kCsysT,
        .nx = 96,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = -5.553918,
        .by = -8,
        .polarization = 's',
        .theta = 29.55423,
        .sx = 1.72}},
      // CSYS T by 35.5 degrees on a mesh of 0.4 wavelength of a Gaussian w 4 at (-8.90, -8),
      // p-polarized, moved by 1.608 along X: the twin's second moments 0.52 % below the scene's
      // (X 6.147546 -> 6.115619, Y 4.067548 -> 4.046418), power and centroid as the closed form
      // says; the tilted plane carries each x over its own distance x sin(THETA), which the
      // check's closed form left out (explore, CSYS T, after 89 scenes); with it
      // (SceneTiltedBeamSpread) 6.147556 -> 6.115620 and 4.067551 -> 4.046421.
      {"TiltOfANarrowBeamMovedAlongXWidens",
       {.option = O::kCsysT,
        .nx = 123,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = -8.900854,
        .by = -8,
        .theta = 35.50302,
        .sx = 1.608}},
      // MLYR R at normal incidence of a uniform disc of radius 11.8 on 121 x 108 points of 0.6,
      // s-polarized, carried 0.38 wavelength, moved by (-9, -22.2) to 6.8 pixels from the lower
      // edge: the centroid moves by -22.19116 along Y for -22.2 (explore, MLYR R, after 80); the
      // exact vectorial sum by -22.19266 (the check's fault, as the row above).
      {"DiscReflectedAtNormalIncidenceMovedNearTheEdge",
       {.option = O::kMlyrR,
        .nx = 121,
        .ny = 108,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 11.808,
        .bx = -8.241588,
        .by = 8.965032,
        .polarization = 's',
        .z = 0.3834082,
        .sx = -9,
        .sy = -22.2}},
      // MLYR R at normal incidence of a uniform disc of radius 9.6 tilted by 0.083 across the
      // plane of incidence, 6.7 pixels from the lower edge, carried 0.19 wavelength, moved by 23
      // pixels along X: the centroid moves by -13.79395 for the closed form's -13.8, the other
      // polarization's tail as the rows above (explore, MLYR R, after 96, in-process).
      {"TiltedDiscReflectedAtNormalIncidenceMovedAlongTheEdge",
       {.option = O::kMlyrR,
        .nx = 96,
        .ny = 141,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -10.06513,
        .by = -23.56513,
        .tilt = 0.8 / 9.6,
        .azimuth = 270,
        .z = 0.1907307,
        .sx = 13.8}},
      // MLYR R at normal incidence of a uniform disc of radius 9.6, moved by 40.8 to 6 pixels from
      // the left edge: the twin's second moment along X 0.8 % off the exact sum's (explore, MLYR
      // R, after 989, in-process), a fringe of alternating sign along X over the whole mesh while
      // the even mesh's Nyquist column took the reflection of -u_N alone.
      {"DiscReflectedAtNormalIncidenceMovedToSixPixelsFromTheEdge",
       {.option = O::kMlyrR,
        .nx = 150,
        .ny = 96,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = 8.9376,
        .by = -15.6414,
        .polarization = 's',
        .z = 0.2978883,
        .sx = -40.8}},
      // MLYR R at 5 degrees of a uniform disc of radius 9.6 5.8 pixels from the left and lower
      // edges, carried 0.3 wavelength, moved by 17.4 (29 pixels) along X: the twin's centroid
      // moved by -17.37094, 0.038 pixel off the exact vectorial sum's -17.39361 (a floor from the
      // even mesh's Nyquist row and from the waves at the stack's horizon, 1.3e-3 of the
      // reflected power); the exact sum judges it.
      {"DiscNearTwoEdgesReflectedByMultilayerAtFiveDegrees",
       {.option = O::kMlyrR,
        .nx = 97,
        .ny = 96,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -16.02,
        .by = -15.4842,
        .theta = 5,
        .z = 0.2978883,
        .sx = 17.4}},
      // MLYR T at 18 degrees of a Gaussian w 4 on a mesh of 0.4 wavelength, s-polarized,
      // carried 30.2 wavelengths, moved by 2.54: the twin's second moments 0.5 % below the
      // scene's, as its shorter path to the emergent plane gives (exact sum 0.99492, 0.99495).
      {"MultilayerTransmissionCarriedThirtyWavelengthsMoved",
       {.option = O::kMlyrT,
        .nx = 115,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = -11.16504,
        .by = -8,
        .polarization = 's',
        .theta = 18,
        .z = 30.15929,
        .sx = 2.537004}},
      // GRAT T at 31 degrees of a Gaussian w 4 on a mesh of 0.4 wavelength, s-polarized,
      // carried 30.2 wavelengths, moved by 1.36: the twin's second moments 0.5 % below the
      // scene's, as its shorter path to the emergent plane gives (exact sum 0.99493, 0.99496).
      {"GratingTransmissionCarriedThirtyWavelengthsMoved",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = -6.357869,
        .by = -8,
        .polarization = 's',
        .theta = 31,
        .z = 30.15929,
        .sx = 1.36}},
      // MLYR T at 35 degrees of a Gaussian w 4 on a mesh of 0.4 wavelength, carried 1 wavelength,
      // moved by -2.46 along X: the centroid moves by -4.16875 (the exact sum -4.16874) where the
      // footprint's stretch gives -4.16574, 0.0050 pixel: the closed form now takes the beam's
      // spread of directions through the refraction's curved map (-4.168745).
      {"MultilayerTransmissionAtThirtyFiveDegreesMoved",
       {.option = O::kMlyrT,
        .nx = 107,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = -5.355,
        .by = -8,
        .theta = 35,
        .z = 1,
        .sx = -2.462024}},
      // GRAT T at 22 degrees of a Gaussian w 4 on a mesh of 0.4 wavelength, s-polarized, moved by
      // (-9.60, -0.8): the centroid moves by -15.0443 along X where the stretch gives -15.0411
      // (the exact sum -15.0440; the closed form with the beam's spread of directions -15.0443).
      {"GratingTransmissionAtTwentyTwoDegreesMoved",
       {.option = O::kGrat,
        .nx = 96,
        .ny = 96,
        .dx = 0.4,
        .w = 4,
        .bx = 2.4,
        .by = -7.2,
        .polarization = 's',
        .theta = 22,
        .sx = -9.601459,
        .sy = -0.8}},
      // Explore counterexamples of the discs near the edge, in-process (arrays of the mesh's own
      // size). GRAT T at normal incidence of a uniform disc of radius 9.6 15.6 pixels from the
      // lower edge, carried 0.34 wavelength, moved by 6 away from it: the centroid 0.0052 pixel
      // short of the move in-process (FieldNearMeshEdge's 16 pixels); through the binary it holds.
      {"GratingDiscSixteenPixelsFromTheEdgeMoved",
       {.option = O::kGrat,
        .nx = 108,
        .ny = 125,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.6,
        .bx = -13.73272,
        .by = -18.51478,
        .z = 0.3446755,
        .sy = 6}},
      // MLYR T at 28 degrees, distance 0, of a uniform disc of radius 12.8 5.8 pixels from the
      // lower edge, moved by (2.4, 3.2): the power 1.0e-3 off its twin's.
      {"MultilayerDiscNearTheEdgeAtTwentyEightDegrees",
       {.option = O::kMlyrT,
        .nx = 96,
        .ny = 96,
        .dx = 0.8,
        .beam = B::kDisc,
        .w = 12.8,
        .bx = -18.31499,
        .by = -20.96,
        .theta = 28,
        .sx = 2.4,
        .sy = 3.2}},
      // GRAT T at normal incidence of a uniform disc of radius 9.7 5.8 pixels from the left
      // edge, carried 0.34 wavelength, moved by (6, 0.6): the power 3.4e-3 off its twin's.
      {"GratingDiscNearTheLeftEdgeMoved",
       {.option = O::kGrat,
        .nx = 121,
        .ny = 103,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.696,
        .bx = -23.0952,
        .by = -12.03274,
        .polarization = 's',
        .z = 0.3386709,
        .sx = 6,
        .sy = 0.6}},
      // MIRR turned by 11 degrees of a uniform disc of radius 9.7 6.7 pixels from the left
      // edge, carried 0.32 wavelength, moved by 5 pixels away from it: the centroid 0.0067 pixel
      // off and the second moment along X 0.7 %. The landing mesh held a spectral sample a hair
      // inside the light cone, whose longitudinal field 1/c weighted up into one plane wave over
      // the whole mesh (1.3e-3 of the power); with the mean of 1/c over each cell the twin moves
      // by -2.99982 as the exact band-limited sum's (scripts/reflected_beam_reference.py).
      {"DiscNearTheEdgeReflectedByMirrorAtElevenDegrees",
       {.option = O::kMirr,
        .nx = 129,
        .ny = 100,
        .dx = 0.6,
        .beam = B::kDisc,
        .w = 9.696,
        .bx = -25.0175,
        .by = -16.5702,
        .polarization = 's',
        .theta = 11,
        .z = 0.3171393,
        .sx = 3}},
      // MIRR at normal incidence, carried half a wavelength, of a beam the lower edge cuts on a
      // mesh of half a wavelength: 2.2e-6 on the far side at NDIM 256, where the exact
      // band-limited sum leaves under 1e-6 (on arrays of 117 points it was 1.4e-5: the landing
      // budget dropped the cone edge's margin whole; row GeneratedSceneInProcessRows).
      {"MirrorCutBeamCarriedHalfAWavelength",
       {.option = O::kMirr,
        .nx = 101,
        .ny = 117,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = -5.625,
        .by = -26.25,
        .z = 0.5}},
      // PFOC EXCT of a Gaussian 78 and 75 off the lens, tilted by 0.0115 away from it: light
      // comes into the focus at up to 0.08, past the focal mesh's band (0.062), and the move of
      // the focus from the lens axis to the lens by a fraction of a focal pixel rang over the
      // whole mesh (second moment along X 103.9, its twin's 108.4, where the thin lens gives
      // (FL/(pi w))^2/4 = 78.3).
      {"ExactFocusOfATiltedBeamFarOffTheLens",
       {.option = O::kPfocExct,
        .nx = 100,
        .ny = 96,
        .dx = 3.90625,
        .w = 56.64062,
        .bx = -38.47656,
        .by = -30.66406,
        .tilt = 1.9575 / 169.9219,
        .azimuth = 135,
        .polarization = 's',
        .ex = -116.6016,
        .ey = -105.6641,
        .fl = 3149.624,
        .na = 0.1042442,
        .sx = 31.74316}},
      // TRNG (a round zone, no ring) of a Gaussian 35 off the lens, the twin's lens 11.998 and
      // 2.995 focal pixels off the origin: a move that close to whole pixels was taken for one
      // and copied bilinearly at those fractions, which cost the focus, whose phase turns fast
      // from pixel to pixel, 1.3e-3 of its power.
      {"RingZoneFocusMovedNearlyByWholePixels",
       {.option = O::kTrng,
        .nx = 117,
        .ny = 110,
        .dx = 3,
        .w = 37.2,
        .bx = -72.06,
        .by = -61.56,
        .tilt = 0.93 / 111.6,
        .polarization = 's',
        .ex = -107.16,
        .ey = -62.88,
        .fl = 1324.405,
        .ra = 169.7615,
        .sx = 61.6113,
        .sy = 50.787}},
      // ASTG turned by -80 degrees, 111 off a Gaussian: its focus takes the light in at 0.032,
      // and its spectrum, standing that far off the band's centre, crossed the circle inscribed
      // in the band, which the turn back from the lens frame keeps: 0.9961 of the power kept, the
      // focus 1.5 times as wide along X (107.8 for 71.0), status 0.
      {"AstigmaticFocusOfABeamFarOffTheLensTurned",
       {.option = O::kAstg,
        .nx = 96,
        .ny = 106,
        .dx = 3.90625,
        .w = 60.54688,
        .bx = -20.11719,
        .by = -39.64844,
        .ex = -95.11719,
        .ey = -122.4609,
        .theta = -80,
        .fl = 3151.726,
        .na = 0.09757138}},
      // CYLN turned by -40 degrees 125 off a tilted Gaussian: the lens frame, the beam's mesh
      // about the lens turned, holds 0.9924 of the beam, and the way into it dropped the rest
      // (0.9863 kept, status 0). The run ends at the lens's line.
      {"CylinderFarOffATiltedBeamTurned",
       {.option = O::kCyln,
        .nx = 128,
        .ny = 96,
        .dx = 3.90625,
        .w = 54.29688,
        .bx = -99.49219,
        .by = -36.99219,
        .tilt = 1.807 / 162.8906,
        .polarization = 's',
        .ex = -199.4922,
        .ey = -111.9922,
        .theta = -40,
        .fl = 3206.361,
        .ra = 339.0849},
       "LCX,LCY"},
      // ASTG turned by -80 degrees of a uniform disc of radius 32 at its line focus, the twin
      // moved by 10 along Y: each run dropped 0.4 % of the light unsaid, the turned frame's
      // corners each other parts of the focus's spread edge light, and the centroid moved by
      // 9.844. The turns keep 0.9963 (the corners 2.4e-3, the disc's spectrum beyond the turned
      // band 1.3e-3): the run ends at the LCX,LCY,THETA line.
      {"AstigmaticFocusOfADiscTurned",
       {.option = O::kAstg,
        .nx = 96,
        .ny = 96,
        .dx = 2,
        .beam = B::kDisc,
        .w = 32,
        .bx = -27.248,
        .by = -4.192,
        .ex = -31.088,
        .ey = -1.888,
        .theta = -80,
        .fl = 460.8,
        .na = 0.09607728,
        .sy = -10},
       "THETA"},
      // ASTG turned by -5 degrees of a uniform disc of radius 33.28 off the lens, the twin moved
      // by 16 along Y: each run kept 0.9991 through the turns, within what may go unsaid, but
      // the light the lens's place took beyond the mesh's edge (5.0e-4 and 2.2e-4, within the
      // 5e-4 a lens may lose there) lies far out on the focus's edge light, and the twin's second
      // moment along Y was 2.7 % off, its centroid 0.024 pixel. That light changes each run's
      // second moment by 3 % and 1.8 %, and the run ends at the LCX,LCY,THETA line, as a width
      // changed by a split lens's move does.
      {"AstigmaticFocusOfADiscTurnedSlightlyMovedAlongY",
       {.option = O::kAstg,
        .nx = 110,
        .ny = 97,
        .dx = 2,
        .beam = B::kDisc,
        .w = 33.28,
        .bx = -6.79728,
        .by = -23.2812,
        .ex = -12.51728,
        .ey = -12.0292,
        .theta = -5,
        .fl = 682,
        .na = 0.07879013,
        .sy = 16},
       "LCX,LCY"},
      // CYLN turned by -45 degrees of a uniform disc of radius 62.5 tilted by 0.0017, the twin
      // moved by 46.875 along Y: 1.1 % of the power lost unsaid in each, the centroid moved by
      // 46.766 and the second moment along Y by 1.3 %. The turns keep 0.9902 (the corners
      // 3.4e-3, the spectrum beyond the band turned in 3.2e-3 and turned back out of the focal
      // mesh of pixels 3.9 and 7.4 3.2e-3): the run ends at the LCX,LCY,THETA line.
      {"CylinderFocusOfATiltedDiscTurned",
       {.option = O::kCyln,
        .nx = 121,
        .ny = 96,
        .dx = 3.90625,
        .beam = B::kDisc,
        .w = 62.5,
        .bx = -71.05078,
        .by = -79.31641,
        .tilt = 0.1066667 / 62.5,
        .azimuth = 75,
        .polarization = 's',
        .ex = -25.67578,
        .ey = -43.31641,
        .theta = -45,
        .fl = 2769.47,
        .ra = 140.773,
        .sy = 46.875},
       "THETA"},
      // MIRR of the metal at 4 degrees, distance 0, a beam the mesh's right edge cuts on a mesh
      // of half a wavelength (the in-process explore run of the far side, shrunk): 1.30e-5 on
      // the far side, over the 1e-5 allowed before the tail of the reflected spectrum's sharp
      // ends was counted (MirrorSpectrumEndTail: 1.2e-5 more); the exact band-limited
      // reflection leaves 9.1e-6 there, and the engine's landing mesh brings 3.9e-6 more round.
      {"MirrorCutBeamAtFourDegreesOnAMeshOfHalfAWavelength",
       {.option = O::kMirr,
        .nx = 96,
        .ny = 96,
        .dx = 0.5,
        .beam = B::kCutGaussian,
        .w = 5,
        .bx = 21,
        .by = -5,
        .theta = 4}},
      // MLYR R at 31 degrees of a uniform disc of radius 13.184 on 103 x 96 points of 0.8
      // wavelength, distance 0, moved by -21.6 along X to 6 pixels from the right edge of the
      // reflected mesh (the in-process explore run, shrunk): the twin's centroid moved by
      // 21.58835 where the exact reflection gives 21.58342 (21.58280 on the check's coarser
      // spectrum), 0.0062 pixel off. Fresnel's r at the band's two ends (31 - 39 and 31 + 39
      // degrees) differs, and the tail of that break came round a landing mesh 1.8 times as long
      // as the mesh: 15 % of the exact light beyond the disc reached the far columns. On a mesh
      // 4.75 times as long, 21.58429 (84 %).
      {"DiscReflectedByMultilayerAtThirtyOneDegreesMovedNearTheEdge", reflectedDisc},
      // The same carried 0.3 wavelength: 21.58827 where the exact reflection gives 21.58271, 0.007
      // pixel off (0.1 and 1 wavelength alike): with a distance the disc landed on the mesh where
      // its light lands alone, 1.8 times as long, and the break's tail came round again. With the
      // margin beside that, 21.58421.
      {"DiscReflectedByMultilayerAtThirtyOneDegreesMovedNearTheEdgeCarried", reflectedDiscCarried},
      // The same disc reflected by GRAT R (grooves of no depth reflecting whole: a perfect
      // conductor) at 31 degrees. A perfect conductor answers the band's two ends alike, so the
      // reflected spectrum does not break there: the exact reflection leaves 1.2e-14 of the power
      // on the ten far columns (the engine 1.9e-11) and moves the twin by 21.600000 (the engine
      // 21.600005), on the landing mesh the grating keeps.
      {"DiscReflectedByGratingAtThirtyOneDegreesMovedNearTheEdge", conductorDisc},
  };
}

INSTANTIATE_TEST_SUITE_P(Scenes, GeneratedSceneRegressions, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
