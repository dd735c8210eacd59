// Generated scenes through the options that move light between meshes, run in-process: each
// drawn scene is the command file a user would write (tests/support/generated_scenes.h), whose
// blocks go to the options' own routines on one engine context, as the session loop hands them
// over. Against closed forms and the scene's moved twin:
// - the power the option leaves is the closed form's share of what the beam brought (1 for a
//   lossless element that holds the beam, Fresnel's R or T, P/cos or P cos of a tilt), within
//   1e-3, or the run ends naming a line;
// - the whole scene moved by any vector moves the result by the closed form's vector: power
//   within 1e-3, centroid within 0.005 of the result's pixel, second moments within 0.5 %;
// - a footprint across the emergent mesh's edge leaves nothing beyond 1e-5 on the far side.
// A failure prints the scene and its twin as one command file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/elements/diffraction_grating.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/groove_orders.h"
#include "engine/elements/lens_selection.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/optical_disk.h"
#include "engine/elements/order_recombination.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/incident_beam.h"
#include "engine/waveoptics/mesh_rescale.h"
#include "engine/waveoptics/propagate_in_environment.h"
#include "tests/elements/disk_context.h"
#include "tests/support/band_limited_reflection.h"
#include "tests/support/band_limited_tilt.h"
#include "tests/support/beam_context.h"
#include "tests/support/generated_scenes.h"
#include "tests/support/property.h"
#include "tests/support/refracted_emergent_sum.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The moments of the beam on its mesh, or of its component 'p' (X) or 's' (Y) alone.
SceneMoments MomentsOnMesh(const EngineContext& context, char component = 0) {
  const MESH& mesh = context.mesh;
  const BEAMST& beam = context.beamst;
  const EngineArrays& a = context.arrays;
  const bool x = beam.AXON && component != 's', y = beam.AYON && component != 'p';
  return MomentsOfIntensity(mesh.NMAX, mesh.NMAY, mesh.DX, mesh.DY, beam.NVIRON, [&](int j, int k) {
    double p = 0;
    if (x) p += std::norm(std::complex<double>(a.AX(j + 1, k + 1)));
    if (y) p += std::norm(std::complex<double>(a.AY(j + 1, k + 1)));
    return p;
  });
}

// What a run of a scene left: the beam's moments after BEAM and after the option, or where the
// run ended and what its log says.
struct SceneRun {
  std::optional<int> ended;
  std::string log;
  SceneMoments before, after;
  SceneMoments own;     // after, in the incident polarization's component alone
  SampledField input;   // the beam's samples after BEAM
  SampledField output;  // the beam's samples after the option
};

// The beam's samples on its mesh.
SampledField FieldOnMesh(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const BEAMST& beam = context.beamst;
  const EngineArrays& a = context.arrays;
  SampledField f{mesh.NMAX, mesh.NMAY, mesh.DX, mesh.DY, beam.NVIRON, {}, {}};
  for (int k = 0; k < mesh.NMAY; ++k) {
    for (int j = 0; j < mesh.NMAX; ++j) {
      if (beam.AXON) f.ax.push_back(std::complex<double>(a.AX(j + 1, k + 1)));
      if (beam.AYON) f.ay.push_back(std::complex<double>(a.AY(j + 1, k + 1)));
    }
  }
  return f;
}

// The exact reference of the scene and its twin where the closed form's move does not hold for
// the option: a tilt of the frame or a refraction at a tilted plane, whose oblique plane lays a
// sharp beam's band-limited ringing, and the light of a beam near the edge, on samples the mesh's
// edge keeps in the one and drops in the other (tests/support/band_limited_tilt.h).
std::optional<SceneExactTwin> ExactTwinOf(const GeneratedScene& s, const SceneRun& scene,
                                          const SceneRun& twin) {
  if (ReflectionTwinHolds(s)) {
    return BandLimitedReflectionTwin(s, scene.input, twin.input, scene.after, twin.after);
  }
  if (!ExactTwinHolds(s)) return std::nullopt;
  return BandLimitedTwin(s, scene.input, twin.input, scene.after, twin.after);
}

// The blocks of `commands`, each its option word and the lines after it.
struct SceneBlock {
  std::string word, lines;
};

std::vector<SceneBlock> BlocksOf(const std::string& commands) {
  std::vector<SceneBlock> blocks;
  std::size_t at = 0;
  bool wordNext = false;
  while (at < commands.size()) {
    const std::size_t end = commands.find('\n', at);
    const std::string line = commands.substr(at, end - at);
    at = end == std::string::npos ? commands.size() : end + 1;
    if (line.empty() || line[0] == '!') continue;
    if (line[0] == '$') {
      wordNext = true;
      continue;
    }
    if (wordNext) {
      blocks.push_back({line.substr(26, 4), ""});
      wordNext = false;
      continue;
    }
    blocks.back().lines += line + "\n";
  }
  return blocks;
}

int RunOption(EngineContext& context, const std::string& word) {
  if (word == "BEAM") return DefineIncidentBeam(context);
  if (word == "LENS") return ApplyLens(context);
  if (word == "PROP") return PropagateInEnvironment(context);
  if (word == "CSYS") return ChangeCoordinateSystem(context);
  if (word == "RSCL") return RescaleMesh(context);
  if (word == "MLYR") return ApplyMultilayer(context);
  if (word == "GRAT") return ApplyDiffractionGrating(context);
  if (word == "MIRR") return ApplyFlatMirror(context);
  if (word == "DISK") return ApplyOpticalDiskSurface(context);
  ADD_FAILURE() << "no routine for " << word;
  return 0;
}

// Runs the scene moved by (mx, my) on arrays large enough for every mesh it makes.
SceneRun RunScene(const GeneratedScene& s, double mx, double my) {
  const std::vector<SceneBlock> blocks = BlocksOf(SceneCommands(s, mx, my));
  std::string lines;
  for (const SceneBlock& block : blocks) lines += block.lines;
  const int ndim = std::max({s.nx, s.ny, s.nx0, s.ny0});
  DiskContext run(lines, ndim, s.nx, s.ny, static_cast<float>(s.Lx()), static_cast<float>(s.Ly()));
  SceneRun result;
  result.ended = run.EndStatusOf([&] {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const int status = RunOption(run.context, blocks[i].word);
      RC_ASSERT(status == 1);
      ComputeBeamStatistics(run.context);
      if (i == 0) result.before = MomentsOnMesh(run.context);
      if (i == 0 && (ExactTwinHolds(s) || ReflectionTwinHolds(s))) {
        result.input = FieldOnMesh(run.context);
      }
    }
  });
  result.log = run.Log();
  if (!result.ended) {
    result.after = MomentsOnMesh(run.context);
    result.own = MomentsOnMesh(run.context, s.polarization);
    result.output = FieldOnMesh(run.context);
  }
  return result;
}

// A run that ends says where: the line of COMMAND.DAT whose value it could not take.
void RequireEndNamesALine(const SceneRun& run) {
  RC_LOG() << "the run ended (" << *run.ended << "):\n" << run.log;
  RC_ASSERT(run.log.find("line") != std::string::npos);
}

TEST(GeneratedSceneProperties, ThePowerIsTheClosedFormsShareOrTheRunEndsNamingALine) {
  const std::vector<SceneOption> options = DrawnOptions(AllSceneOptions());
  if (options.empty()) GTEST_SKIP() << kOptionNotDrawn;
  test::CheckProperty(25, [&] {
    const GeneratedScene s = *GenSceneOf(options);
    const SceneRun run = RunScene(s, 0, 0);
    if (run.ended) return RequireEndNamesALine(run);
    const std::string fault = ScenePowerFault(s, run.before, run.after, run.log);
    RC_LOG() << fault << "\n";
    RC_ASSERT(fault.empty());
  });
}

TEST(GeneratedSceneProperties, TheSceneMovedByAnyVectorMovesTheResultByTheClosedFormsVector) {
  const std::vector<SceneOption> options = DrawnOptions(MovedTwinOptions());
  if (options.empty()) GTEST_SKIP() << kOptionNotDrawn;
  test::CheckProperty(25, [&] {
    const GeneratedScene s = *GenSceneOf(options);
    const SceneRun centred = RunScene(s, 0, 0);
    const SceneRun moved = RunScene(s, s.sx, s.sy);
    if (centred.ended) return RequireEndNamesALine(centred);
    if (moved.ended) return RequireEndNamesALine(moved);
    const std::string fault = SceneMoveFault(s, centred.before, centred.after, moved.before,
                                             moved.after, ExactTwinOf(s, centred, moved));
    RC_LOG() << fault << "\n";
    RC_ASSERT(fault.empty());
  });
}

// The options that lay a footprint on an emergent mesh of their own, with a beam the mesh's edge
// cuts: what lands beyond the emergent mesh is lost, and nothing of it comes round.
TEST(GeneratedSceneProperties, AFootprintAcrossTheEdgeLeavesNothingOnTheFarSide) {
  const std::vector<SceneOption> options =
      DrawnOptions({SceneOption::kCsysT, SceneOption::kMlyrT, SceneOption::kMlyrR,
                    SceneOption::kGrat, SceneOption::kMirr, SceneOption::kGratR});
  if (options.empty()) GTEST_SKIP() << kOptionNotDrawn;
  test::CheckProperty(25, [&] {
    const GeneratedScene s = *rc::gen::suchThat(GenSceneOf(options), [](const GeneratedScene& g) {
      return g.beam == BeamKind::kCutGaussian;
    });
    // Transmitted at normal incidence the light stays within the emergent mesh, which then
    // carries it over the distance as PROP does, periodically.
    RC_PRE(!(s.theta == 0 && s.z != 0 &&
             (s.option == SceneOption::kMlyrT || s.option == SceneOption::kGrat)));
    const SceneRun run = RunScene(s, 0, 0);
    if (run.ended) return RequireEndNamesALine(run);
    const std::string fault = SceneFarSideFault(s, run.before, run.after, run.own);
    RC_LOG() << fault << "\n";
    RC_ASSERT(fault.empty());
  });
}

// Scenes the properties drew in-process, where the arrays are as small as the scene allows (the
// binary's rows run at NDIM 256): each runs as the closed forms say.
struct InProcessRow {
  const char* name;
  GeneratedScene scene;
  std::string open = "";  // the open fault the row still shows (tests/support/open_rows.h)
};

void PrintTo(const InProcessRow& row, std::ostream* out) { *out << row.name; }

class GeneratedSceneInProcessRows : public ::testing::TestWithParam<InProcessRow> {};

TEST_P(GeneratedSceneInProcessRows, RunAsTheClosedFormsSay) {
  if (RowWaits(GetParam().open)) GTEST_SKIP() << "still shows " << GetParam().open;
  const GeneratedScene& s = GetParam().scene;
  const SceneRun run = RunScene(s, 0, 0);
  ASSERT_FALSE(run.ended) << run.log;
  EXPECT_EQ(ScenePowerFault(s, run.before, run.after, run.log), "") << SceneCommandFile(s);
  if (s.beam == BeamKind::kCutGaussian) {
    EXPECT_EQ(SceneFarSideFault(s, run.before, run.after, run.own), "") << SceneCommandFile(s);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, GeneratedSceneInProcessRows,
    ::testing::Values(
        // MIRR at normal incidence, carried half a wavelength, of a beam the lower edge cuts on a
        // mesh of half a wavelength, on arrays of 117 points: the landing budget could not hold
        // the margin the light cone's edge wants, which was dropped whole, and 1.4e-5 of the
        // power came round to the far side (at NDIM 256 2.2e-6; the exact band-limited sum
        // leaves under 1e-6, 9.3e-7 on a line 256 times as long and falling as its length:
        // scripts/cut_beam_far_side.py).
        InProcessRow{"MirrorCutBeamCarriedHalfAWavelengthOnSmallArrays",
                     {.option = SceneOption::kMirr,
                      .nx = 101,
                      .ny = 117,
                      .dx = 0.5,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5,
                      .bx = -5.625,
                      .by = -26.25,
                      .z = 0.5}},
        // MIRR of the metal at 6 degrees, distance 0, of a beam w 10 px the right edge cuts half
        // a radius from its centre on 161 x 96 points of half a wavelength, p-polarized: 1.54e-5
        // on the far side in that component, over the 1e-5 allowed before the tail of the
        // reflected spectrum's sharp ends was counted; the exact band-limited reflection leaves
        // 1.54e-5 too (MirrorSpectrumEndAllowance), 2.88e-5 is allowed.
        InProcessRow{"MirrorCutBeamAtSixDegreesOnALongMeshOfHalfAWavelength",
                     {.option = SceneOption::kMirr,
                      .nx = 161,
                      .ny = 96,
                      .dx = 0.5,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5,
                      .bx = 37.25,
                      .by = -5,
                      .theta = 6}},
        // The same at 8 degrees on 96 x 96 points, polarized across the plane of incidence (the
        // far-side property drew it in 4,000 MIRR cases, shrunk): 1.09e-5 on the far side in that
        // component, where the exact band-limited reflection leaves 9.06e-6 (8.93e-6 on a
        // spectrum 128 times as fine along X) and 2.88e-5 is allowed; polarized in the plane,
        // the sum leaves 1.13e-5, the engine 1.04e-5.
        InProcessRow{"MirrorCutBeamAtEightDegreesPolarizedAcross",
                     {.option = SceneOption::kMirr,
                      .nx = 96,
                      .ny = 96,
                      .dx = 0.5,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5,
                      .bx = 21,
                      .by = -5,
                      .polarization = 's',
                      .theta = 8}},
        // MLYR T at 14 degrees, distance 3, of a beam w 4 the left edge cuts half a radius from
        // its centre on 135 x 96 points of 0.4 wavelength, p-polarized (the far-side property
        // drew it with the class let in): 2.00e-4 on the far side (1.92e-4 at NDIM 256), where
        // the exact sum over the emergent directions leaves 1.88e-4; GlassConeEdgeTail alone
        // allowed 1.92e-4, with the shelf of the waves grazing the mesh (GrazingWaveShelf) 3.7e-4.
        InProcessRow{"MultilayerCutBeamOnAFinerMeshCarriedThreeWavelengthsAtFourteenDegrees",
                     {.option = SceneOption::kMlyrT,
                      .nx = 135,
                      .ny = 96,
                      .dx = 0.4,
                      .beam = BeamKind::kCutGaussian,
                      .w = 4,
                      .bx = -24.6,
                      .by = -4,
                      .theta = 14,
                      .z = 3}},
        // GRAT T at normal incidence, distance 0.5, of sloped grooves a thousandth of a wave deep
        // between lands of amplitude -0.3 and a bottom of -0.9, whose period (0.39) leaves every
        // order but the zeroth evanescent (the power property drew it, shrunk): the zeroth
        // order's closed form cancelled its sidewalls' terms, and the mesh kept 0.1275762 of the
        // power where the grooves' exact sum passes 0.1274123.
        InProcessRow{"GratingOfShallowSlopedGrooves",
                     {.option = SceneOption::kGrat,
                      .nx = 96,
                      .ny = 96,
                      .dx = 0.5,
                      .w = 5,
                      .bx = -10,
                      .by = -10,
                      .z = 0.5,
                      .grooves = {-0.3921569, -0.3686275, -0.3490196, -0.3372549, 0.3921569, 0.001,
                                  -0.3, -0.9}}},
        // The same in reflection, polarized along Y, carried one wavelength: grooves 2.5e-4 waves
        // deep, 0.3566098 kept for 0.3570056.
        InProcessRow{"ReflectionGratingOfShallowSlopedGrooves",
                     {.option = SceneOption::kGratR,
                      .nx = 96,
                      .ny = 96,
                      .dx = 0.5,
                      .w = 5,
                      .bx = -10,
                      .by = -10,
                      .polarization = 's',
                      .z = 1,
                      .grooves = {-0.4901961, -0.4852941, -0.4117647, -0.372549, 0.4901961, 0.00025,
                                  -0.5, -1}}},
        // GRAT T at 22 degrees, distance 0, of a beam w 10 px the upper edge cuts half a radius
        // from its centre on 126 x 110 points of half a wavelength, polarized along Y (the
        // far-side property drew it): 1.99e-4 of the power on the far side, where the glass
        // cone's edge was allowed 1.82e-4 as for a cut along X; the exact sum leaves 1.82e-4 (8
        // times as fine along Y) to 2.23e-4 (16 times), and the cut along Y is allowed 3.05e-4.
        InProcessRow{"GratingBeamCutAlongYPolarizedAlongYAtTwentyTwoDegrees",
                     {.option = SceneOption::kGrat,
                      .nx = 126,
                      .ny = 110,
                      .dx = 0.5,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5,
                      .bx = -8.75,
                      .by = 24.5,
                      .polarization = 's',
                      .theta = 22}},
        // GRAT T at 25 degrees, distance 6, of a beam w 14 px the left edge cuts half a radius
        // from its centre on 135 x 96 points of 0.4, p-polarized: 1.32e-4 on the far side with
        // each grazing wave's c^(-1/2) taken at its pixel, 9.8e-5 with its cell's mean, where the
        // exact sum leaves 8.6e-5 and the allowance is 1.02e-4.
        InProcessRow{"GratingCutBeamOnAFinerMeshCarriedSixWavelengthsAtTwentyFiveDegrees",
                     {.option = SceneOption::kGrat,
                      .nx = 135,
                      .ny = 96,
                      .dx = 0.4,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5.6,
                      .bx = -23.8,
                      .theta = 25,
                      .z = 6}},
        // GRAT T at 18 degrees, distance 1, of a beam w 5.2 the upper edge cuts half a radius
        // from its centre on 96 x 136 points of 0.4, polarized along Y (the far-side property
        // drew it, shrunk): 1.01e-4 on the far side (y < 1.2) with each grazing wave's c^(-1/2)
        // taken at its pixel, 6.2e-5 with its cell's mean, where the exact sum leaves 6.1e-5
        // (6.6e-5 on a grid twice as fine along Y) and 9.3e-5 is allowed; MLYR T of the scene
        // 3.2e-5, the sum 2.8e-5 to 3.2e-5.
        InProcessRow{"GratingBeamCutAlongYOnAFinerMeshCarriedOneWavelengthAtEighteenDegrees",
                     {.option = SceneOption::kGrat,
                      .nx = 96,
                      .ny = 136,
                      .dx = 0.4,
                      .beam = BeamKind::kCutGaussian,
                      .w = 5.2,
                      .bx = -2.38,
                      .by = 24.2,
                      .polarization = 's',
                      .theta = 18,
                      .z = 1}},
        // GRAT T at normal incidence, distance 0, of a beam w 4.12 the upper edge cuts half a
        // radius from its centre on 96 x 130 points of 0.4, polarized along Y (the far-side
        // property drew it, shrunk): 1.79e-4 on the far side (y < 7.5) with each grazing wave's
        // c^(-1/2) taken at its pixel, 7.4e-5 with its cell's mean, where the exact sum leaves
        // 7.3e-5 to 7.8e-5 and 1.77e-4 is allowed; MLYR T of the scene 3.65e-5.
        InProcessRow{"GratingBeamCutAlongYOnAFinerMeshAtNormalIncidence",
                     {.option = SceneOption::kGrat,
                      .nx = 96,
                      .ny = 130,
                      .dx = 0.4,
                      .beam = BeamKind::kCutGaussian,
                      .w = 4.12,
                      .bx = -3.838,
                      .by = 23.54,
                      .polarization = 's'}},
        // GRAT T at 40 degrees, distance 24, of a beam w 12 px the left edge cuts a third of a
        // radius from its centre on 160 x 96 points of half a wavelength, p-polarized: 2.97e-4
        // on the far side with the landing mesh's margin along both axes, 2.05e-4 with it along
        // X alone, where the exact sum over the emergent directions leaves 2.05e-4 (16 and 32
        // times as fine; 8 times as fine its own period brings 1.37e-4 round in the scene cut
        // half a radius from its centre, whose sum is 9.5e-5); allowed 1.49e-4 without the
        // carried light of the emergent band's edge (LitBandEdgeTail), 6.3e-4 with it.
        InProcessRow{
            "GratingCutBeamOnAHalfWavelengthMeshCarriedTwentyFourWavelengthsAtFortyDegrees",
            {.option = SceneOption::kGrat,
             .nx = 160,
             .ny = 96,
             .dx = 0.5,
             .beam = BeamKind::kCutGaussian,
             .w = 6,
             .bx = -37.5,
             .theta = 40,
             .z = 24}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two exact sums of a refraction, over the incident directions (band_limited_tilt.h) and over
// the emergent ones (refracted_emergent_sum.h, which the scenes whose band reaches the glass cone
// want), leave the same far side of a cut beam where both converge: a beam w 10 px the right edge
// cuts half a radius from its centre through MLYR T at 6 degrees on a mesh of a wavelength (the
// incident band's edge inside the emergent band), and w 10 px through MLYR T at 1 degree on a mesh
// of half a wavelength (the glass cone's edge inside it).
TEST(ExactRefractionSums, LeaveTheSameFarSideOfACutBeam) {
  for (const double dx : {1.0, 0.5}) {
    GeneratedScene s{.option = SceneOption::kMlyrT,
                     .nx = 98,
                     .ny = 96,
                     .dx = dx,
                     .beam = BeamKind::kCutGaussian,
                     .w = 10 * dx,
                     .bx = (49 - 1 - 5) * dx,
                     .by = -10 * dx,
                     .theta = dx == 1 ? 6.0 : 1.0};
    SampledField f{s.nx, s.ny, dx, dx, 1, {}, {}};
    for (int k = 0; k < s.ny; ++k) {
      for (int j = 0; j < s.nx; ++j) {
        const double x = (j - s.nx / 2) * dx - s.bx, y = (k - s.ny / 2) * dx - s.by;
        f.ax.emplace_back(std::exp(-(x * x + y * y) / (s.w * s.w)));
      }
    }
    const PlaneWaveLaw law = *PlaneWaveLawOf(s);
    const double out = dx * kSceneGlass;
    const SceneMoments incident =
        BandLimitedPlaneWaveMoments(f, law, s.nx, s.ny, out, out, 0, 0, dx == 1 ? 8 : 32, 2);
    const SceneMoments emergent = EmergentGridMoments(f, law, s.nx, s.ny, out, out, 0, 8, 2);
    const double stretch = SceneMoveMatrix(s)[0];
    const double limit = stretch * (s.bx - 4.5 * s.w);
    const double a = incident.FarSide(false, 1, limit) / incident.power;
    const double b = emergent.FarSide(false, 1, limit) / emergent.power;
    EXPECT_GT(a, 5e-6) << dx;
    EXPECT_NEAR(b / a, 1, 0.04) << "dx " << dx << ": " << a << " and " << b;
  }
}

// The samples of the scene's Gaussian (1/e amplitude radius w within 3 w) at (bx + mx, by), the
// mesh's edge cutting it where it reaches past.
SampledField SampledGaussian(const GeneratedScene& s, double mx) {
  SampledField f{s.nx, s.ny, s.dx, s.dx, 1.0, {}, {}};
  for (int k = 0; k < s.ny; ++k) {
    for (int j = 0; j < s.nx; ++j) {
      const double x = (j - s.nx / 2) * s.dx - s.bx - mx, y = (k - s.ny / 2) * s.dx - s.by;
      const double r2 = x * x + y * y;
      const double a = r2 <= 9 * s.w * s.w ? std::exp(-r2 / (s.w * s.w)) : 0.0;
      (s.polarization == 's' ? f.ay : f.ax).push_back(a);
    }
  }
  return f;
}

struct GrazingShelfCase {
  const char* name;
  GeneratedScene scene;  // MLYR T, GRAT T or MIRR of a beam the mesh's edge cuts
};

void PrintTo(const GrazingShelfCase& c, std::ostream* out) { *out << c.name; }

// The exact sum over the emergent directions (finerX times as fine along X, twice along Y) of the
// scene's refraction, its power scaled to the share the run keeps on its emergent mesh (the share
// the power property checks against Fresnel's T), to be judged against an incident of unit power.
SceneMoments ExactEmergentMoments(const GeneratedScene& s, const SceneRun& run, int finerX) {
  const SceneMoments& a = run.after;
  SceneMoments exact = EmergentGridMoments(SampledGaussian(s, 0), *PlaneWaveLawOf(s), a.nx, a.ny,
                                           a.pixelX, a.pixelY, s.z, finerX, 2);
  const double scale = a.power / run.before.power / exact.power;
  for (double& column : exact.columns) column *= scale;
  return exact;
}

SceneMoments UnitIncident() {
  SceneMoments incident;
  incident.power = 1;
  return incident;
}

class GrazingShelfAllowance : public ::testing::TestWithParam<GrazingShelfCase> {};

// The far side's allowance against the exact sum over the emergent directions (8 times as fine
// along X, which 16 and 32 times leave within 1 %), where the shelf of the waves grazing the mesh
// makes most of it: it holds the sum, by no more than twice (the sum's share of the power is its
// share of the emergent mesh's power times the share the run keeps there, which the power
// property checks against Fresnel's T).
TEST_P(GrazingShelfAllowance, HoldsTheExactSumAndNoMoreThanTwice) {
  const GeneratedScene& s = GetParam().scene;
  const SceneRun run = RunScene(s, 0, 0);
  ASSERT_FALSE(run.ended) << run.log;
  SceneMoments normalized = ExactEmergentMoments(s, run, 8);
  const SceneMoments incident = UnitIncident();
  const std::string fault = SceneFarSideFault(s, incident, normalized, normalized);
  EXPECT_EQ(fault, "") << SceneCommandFile(s);
  // Twice the sum fails.
  for (double& column : normalized.columns) column *= 2;
  EXPECT_NE(SceneFarSideFault(s, incident, normalized, normalized), "") << SceneCommandFile(s);
}

// w 10 px (or 12) cut half a radius from its centre by the left edge, p-polarized: the shelf's
// front walks into the far side with the distance; on a longer mesh the far side starts inside
// the shelf at distance 0. Exact, allowed: 5.92e-4, 8.36e-4; 2.37e-4, 3.72e-4; 2.44e-4, 3.7e-4;
// 2.74e-4, 4.32e-4.
INSTANTIATE_TEST_SUITE_P(
    Scenes, GrazingShelfAllowance,
    ::testing::Values(GrazingShelfCase{"MultilayerAtFortyDegreesCarriedTwelveWavelengths",
                                       {.option = SceneOption::kMlyrT,
                                        .nx = 98,
                                        .ny = 96,
                                        .dx = 0.4,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 4,
                                        .bx = -17.2,
                                        .theta = 40,
                                        .z = 12}},
                      GrazingShelfCase{"MultilayerAtThirtyDegreesCarriedEightWavelengths",
                                       {.option = SceneOption::kMlyrT,
                                        .nx = 98,
                                        .ny = 96,
                                        .dx = 0.4,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 4,
                                        .bx = -17.2,
                                        .theta = 30,
                                        .z = 8}},
                      GrazingShelfCase{"GratingAtThirtyDegreesCarriedEightWavelengths",
                                       {.option = SceneOption::kGrat,
                                        .nx = 98,
                                        .ny = 96,
                                        .dx = 0.4,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 4,
                                        .bx = -17.2,
                                        .theta = 30,
                                        .z = 8}},
                      GrazingShelfCase{"MultilayerAtFortyDegreesOnALongMesh",
                                       {.option = SceneOption::kMlyrT,
                                        .nx = 160,
                                        .ny = 96,
                                        .dx = 0.4,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 4.8,
                                        .bx = -29.2,
                                        .theta = 40}}),
    [](const auto& info) { return std::string(info.param.name); });

class MirrorSpectrumEndAllowance : public ::testing::TestWithParam<GrazingShelfCase> {};

// The far side's allowance of a cut beam off the metal mirror at an angle on a mesh of half a
// wavelength or less, against the exact band-limited reflection in the incident polarization's
// component (a spectrum 32 times as fine along the cut and twice across): the tail of the
// reflected spectrum's sharp ends (MirrorSpectrumEndTail) alone holds the sum's far side, which
// is past the 1e-5 that may come round, by no more than twice it; the engine's far side is
// within the allowance.
TEST_P(MirrorSpectrumEndAllowance, HoldsTheExactSumByNoMoreThanTwice) {
  const GeneratedScene& s = GetParam().scene;
  const SceneRun run = RunScene(s, 0, 0);
  ASSERT_FALSE(run.ended) << run.log;
  const SceneMoments& a = run.after;
  const bool alongY = std::abs(s.by) > std::abs(s.bx);
  const std::vector<double> own = BandLimitedReflectionIntensity(
      SampledGaussian(s, 0), ReflectingPlaneOf(s), a.nx, a.ny, a.pixelX, a.pixelY, s.z,
      alongY ? 2 : 32, alongY ? 32 : 2, s.polarization);
  const SceneMoments exact =
      MomentsOfIntensity(a.nx, a.ny, a.pixelX, a.pixelY, 1.0,
                         [&](int j, int k) { return own[std::size_t(k) * a.nx + j]; });
  // At distance 0 the far side starts 4.5 footprint radii from the footprint's centre.
  const auto m = SceneMoveMatrix(s);
  const double landing = alongY ? m[3] * s.by : m[0] * s.bx;
  const double limit = std::abs(landing) - 4.5 * std::abs(alongY ? m[3] : m[0]) * s.w;
  // Its share of the incident power: its share of the emergent mesh's times the share the run
  // keeps there in that component (Fresnel's R, which the power property checks).
  const double far = exact.FarSide(alongY, landing > 0 ? 1 : -1, limit) / exact.power *
                     run.own.power / run.before.power;
  const double tail = MirrorSpectrumEndTail(s);
  EXPECT_GT(far, 1e-5) << SceneCommandFile(s);
  EXPECT_LE(far, tail) << SceneCommandFile(s);
  EXPECT_GT(2 * far, tail) << SceneCommandFile(s);
  EXPECT_EQ(SceneFarSideFault(s, run.before, run.after, run.own), "") << SceneCommandFile(s);
}

// w 10 px cut half a radius from its centre on 161 points along the cut (the class's corner, where
// the sum's far side is largest), distance 0. Exact, engine, allowed: 1.54e-5, 1.54e-5, 2.88e-5;
// 1.22e-5, 1.30e-5, 2.88e-5; 1.14e-5, 1.18e-5, 2.88e-5.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MirrorSpectrumEndAllowance,
    ::testing::Values(GrazingShelfCase{"RightEdgeAtSixDegreesOnHalfAWavelength",
                                       {.option = SceneOption::kMirr,
                                        .nx = 161,
                                        .ny = 96,
                                        .dx = 0.5,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 5,
                                        .bx = 37.25,
                                        .by = -5,
                                        .theta = 6}},
                      GrazingShelfCase{"RightEdgeAtFourDegreesOnAFinerMesh",
                                       {.option = SceneOption::kMirr,
                                        .nx = 161,
                                        .ny = 96,
                                        .dx = 0.4,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 4,
                                        .bx = 29.8,
                                        .by = -4,
                                        .theta = 4}},
                      GrazingShelfCase{"LeftEdgeAtEightDegreesPolarizedAcross",
                                       {.option = SceneOption::kMirr,
                                        .nx = 161,
                                        .ny = 96,
                                        .dx = 0.5,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 5,
                                        .bx = -37.25,
                                        .by = -5,
                                        .polarization = 's',
                                        .theta = 8}}),
    [](const auto& info) { return std::string(info.param.name); });

class LitBandEdgeAllowance : public ::testing::TestWithParam<GrazingShelfCase> {};

// On a mesh of half a wavelength the emergent band ends inside the refracted cone, and over a
// distance the light of that lit edge spreads past where its direction takes it. The exact sum over
// the emergent directions (16 times as fine along X, which 32 times leaves within 1 %) exceeds
// the far side's other terms (the cone's tail, the incident band's, the grazing shelf) in each
// row; with the lit edge's term the allowance holds it.
TEST_P(LitBandEdgeAllowance, HoldsTheExactSumThatTheOtherTermsDoNot) {
  const GeneratedScene& s = GetParam().scene;
  const SceneRun run = RunScene(s, 0, 0);
  ASSERT_FALSE(run.ended) << run.log;
  const SceneMoments& a = run.after;
  const SceneMoments normalized = ExactEmergentMoments(s, run, 16);
  const SceneMoments incident = UnitIncident();
  EXPECT_EQ(SceneFarSideFault(s, incident, normalized, normalized), "") << SceneCommandFile(s);
  const double scale = std::abs(SceneMoveMatrix(s)[0]);
  const double edge = scale * (0.5 * s.Lx() - s.dx);
  const double sine = 0.5 / a.pixelX, c = std::sqrt(1 - sine * sine);
  const double limit = std::min(std::abs(scale * s.bx) - 4.5 * scale * s.w,
                                edge - s.z * sine / c - 2.5 * std::sqrt(s.z / (c * c * c)));
  const double half = 0.5 * a.nx * a.pixelX;
  const double others = 1e-5 + GlassConeEdgeTail(s) + IncidentBandEdgeTail(s) +
                        GrazingWaveShelf(s, edge, limit, half);
  EXPECT_GT(normalized.FarSide(false, -1, limit), others) << SceneCommandFile(s);
  EXPECT_GT(LitBandEdgeTail(s, edge, limit, half), 0);
}

// GRAT T (and MLYR T) at 40 degrees of a beam the left edge cuts on 160 x 96 points of half a
// wavelength, carried 24 wavelengths. Exact, the other terms, the whole allowance: 2.05e-4,
// 1.49e-4, 6.3e-4; 6.43e-4, 1.92e-4, 7.5e-4; MLYR T 6.20e-4, 1.92e-4, 7.5e-4; s: 2.63e-4,
// 1.92e-4, 4.2e-4.
INSTANTIATE_TEST_SUITE_P(
    Scenes, LitBandEdgeAllowance,
    ::testing::Values(GrazingShelfCase{"GratingBeamCutAThirdOfARadiusFromItsCentre",
                                       {.option = SceneOption::kGrat,
                                        .nx = 160,
                                        .ny = 96,
                                        .dx = 0.5,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 6,
                                        .bx = -37.5,
                                        .theta = 40,
                                        .z = 24}},
                      GrazingShelfCase{"GratingNarrowBeamCutHalfARadiusFromItsCentre",
                                       {.option = SceneOption::kGrat,
                                        .nx = 160,
                                        .ny = 96,
                                        .dx = 0.5,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 5,
                                        .bx = -37,
                                        .theta = 40,
                                        .z = 24}},
                      GrazingShelfCase{"MultilayerNarrowBeamCutHalfARadiusFromItsCentre",
                                       {.option = SceneOption::kMlyrT,
                                        .nx = 160,
                                        .ny = 96,
                                        .dx = 0.5,
                                        .beam = BeamKind::kCutGaussian,
                                        .w = 5,
                                        .bx = -37,
                                        .theta = 40,
                                        .z = 24}},
                      GrazingShelfCase{
                          "GratingNarrowBeamCutHalfARadiusFromItsCentrePolarizedAlongY",
                          {.option = SceneOption::kGrat,
                           .nx = 160,
                           .ny = 96,
                           .dx = 0.5,
                           .beam = BeamKind::kCutGaussian,
                           .w = 5,
                           .bx = -37,
                           .polarization = 's',
                           .theta = 40,
                           .z = 24}}),
    [](const auto& info) { return std::string(info.param.name); });

// GRAT R of a uniform disc centred on a sample, whose spectrum fills the Nyquist row: with
// grooves of no depth and unit amplitudes the grating is a perfect mirror, and at 20 degrees its
// reflection stays within 0.15 % of the peak of the exact band-limited reflection off a perfect
// conductor (0.11 %; the disc half a pixel off 0.04 %). Taking the wave of -v_N alone for the
// Nyquist row, where the reflection carries that row onto itself and answers the waves of -v_N
// and +v_N differently, left 0.27 % (0.31 % at 40 degrees, 0.17 % with the mean).
TEST(GratingReflection, TheNyquistRowTakesTheMeanOfItsTwoWaves) {
  GeneratedScene s{.option = SceneOption::kMlyrR,
                   .nx = 97,
                   .ny = 96,
                   .dx = 0.6,
                   .beam = BeamKind::kDisc,
                   .w = 9.6,
                   .polarization = 's',
                   .theta = 20};
  s.option = SceneOption::kGrat;
  std::string text = SceneCommands(s);
  const auto set = [&](const std::string& key, const std::string& value) {
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t colon = text.find(':', at), end = text.find('\n', at);
    text.replace(colon + 1, end - colon - 1, " " + value);
  };
  set("Reflection/Transmission", "R");
  set("Emergent environment's n", "1.0");
  set("Emergent Theta,Phi,Psi", SceneNumber(180 - 2 * s.theta) + " 180 0");
  const std::vector<SceneBlock> blocks = BlocksOf(text);
  std::string lines;
  for (const SceneBlock& block : blocks) lines += block.lines;
  DiskContext run(lines, 97, s.nx, s.ny, static_cast<float>(s.Lx()), static_cast<float>(s.Ly()));
  SampledField input;
  const auto ended = run.EndStatusOf([&] {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      RC_ASSERT(RunOption(run.context, blocks[i].word) == 1);
      if (i == 0) input = FieldOnMesh(run.context);
    }
  });
  ASSERT_FALSE(ended) << run.Log();
  const MESH& mesh = run.context.mesh;
  GeneratedScene mirror = s;
  mirror.option = SceneOption::kMlyrR;
  ReflectingPlane plane = ReflectingPlaneOf(mirror);
  plane.index = std::complex<double>(0, 1e5);
  const std::vector<double> exact =
      BandLimitedReflectionIntensity(input, plane, mesh.NMAX, mesh.NMAY, mesh.DX, mesh.DY, 0, 8, 8);
  std::vector<double> engine;
  double sumEngine = 0, sumExact = 0, peak = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      engine.push_back(std::norm(std::complex<double>(run.context.arrays.AX(j, k))) +
                       std::norm(std::complex<double>(run.context.arrays.AY(j, k))));
      sumEngine += engine.back();
      sumExact += exact[engine.size() - 1];
      peak = std::max(peak, exact[engine.size() - 1]);
    }
  }
  double worst = 0;
  for (std::size_t i = 0; i < engine.size(); ++i) {
    worst = std::max(worst, std::abs(engine[i] - exact[i] * sumEngine / sumExact));
  }
  EXPECT_LT(worst / (peak * sumEngine / sumExact), 1.5e-3);
}

struct TiltedGaussianCase {
  const char* name;
  GeneratedScene scene;  // CSYS T of a Gaussian, moved by sx along X
};

void PrintTo(const TiltedGaussianCase& c, std::ostream* out) { *out << c.name; }

class TiltedGaussianClosedForm : public ::testing::TestWithParam<TiltedGaussianCase> {};

// The moved-twin check's closed form of a tilted Gaussian (SceneTiltedBeamSpread) against the
// exact band-limited tilt of its samples: the centroid's move and the ratios of the twin's second
// moments to the scene's (for the first case 1.979294 where the stretch 1/cos says 1.977263).
TEST_P(TiltedGaussianClosedForm, AgreesWithTheExactBandLimitedTilt) {
  const GeneratedScene& s = GetParam().scene;
  const std::optional<SceneTiltedSpread> spread = SceneTiltedBeamSpread(s);
  ASSERT_TRUE(spread);
  const SceneMoments a = BandLimitedTiltMoments(SampledGaussian(s, 0), s.theta, 4, 4);
  const SceneMoments b = BandLimitedTiltMoments(SampledGaussian(s, s.sx), s.theta, 4, 4);
  const auto [grownX, grownY] = spread->Growth(s.bx, s.sx);
  EXPECT_NEAR(spread->slope * s.sx, b.cx - a.cx, 1e-4 * s.dx);
  EXPECT_NEAR(grownX, b.xx / a.xx, 1e-5);
  EXPECT_NEAR(grownY, b.yy / a.yy, 1e-5);
  EXPECT_NEAR(b.cy - a.cy, 0, 1e-4 * s.dx);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TiltedGaussianClosedForm,
                         ::testing::Values(TiltedGaussianCase{"NarrowBeamSPolarizedByThirtyDegrees",
                                                              {.option = SceneOption::kCsysT,
                                                               .nx = 96,
                                                               .ny = 96,
                                                               .dx = 0.4,
                                                               .w = 4,
                                                               .bx = -5.553918,
                                                               .by = -8,
                                                               .polarization = 's',
                                                               .theta = 29.55423,
                                                               .sx = 1.72}},
                                           TiltedGaussianCase{
                                               "NarrowBeamPolarizedAlongXByThirtySixDegrees",
                                               {.option = SceneOption::kCsysT,
                                                .nx = 123,
                                                .ny = 96,
                                                .dx = 0.4,
                                                .w = 4,
                                                .bx = -8.900854,
                                                .by = -8,
                                                .theta = 35.50302,
                                                .sx = 1.608}},
                                           TiltedGaussianCase{"BeamOnASquareMeshByTwoDegrees",
                                                              {.option = SceneOption::kCsysT,
                                                               .nx = 97,
                                                               .ny = 97,
                                                               .dx = 0.5,
                                                               .w = 5,
                                                               .bx = -10.24,
                                                               .by = -10.25,
                                                               .polarization = 's',
                                                               .theta = 1.9,
                                                               .sx = 3.1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A beam the mesh's upper edge cuts on 97 x 97 points of half a wavelength, tilted: on the square
// spectral grid some samples lie on the circle of waves that graze the tilted plane, which the
// exact tilt must not take (rounding once left them weights up to 1e8: the twin's power over the
// scene's 1.07 to 1.17 on a spectrum 4 times as fine, as the compiler rounded, 1.006 on 8; the
// Gaussian of BeamOnASquareMeshByTwoDegrees moved by 2.89 for 3.10; a pixel of 0.4 read as a
// float moved a sample of v = 1 to w1^2 = 3e-8, and a cut beam's second moment by 10 %). The sum
// converges: 1.0010407, 1.0010400 and 1.0010398 on spectra 4, 8 and 12 times as fine (the engine
// 1.0010395).
TEST(BandLimitedTilt, ACutBeamOnASquareMeshConverges) {
  const GeneratedScene s{.option = SceneOption::kCsysT,
                         .nx = 97,
                         .ny = 97,
                         .dx = 0.5,
                         .beam = BeamKind::kCutGaussian,
                         .w = 5,
                         .bx = -5.625,
                         .by = 21.5,
                         .polarization = 's',
                         .theta = 6.380485,
                         .sx = 0.7875};
  const double twin = BandLimitedTiltMoments(SampledGaussian(s, s.sx), s.theta, 4, 4).power;
  const double scene = BandLimitedTiltMoments(SampledGaussian(s, 0), s.theta, 4, 4).power;
  EXPECT_NEAR(twin / scene, 1.0010398, 1e-5);
}

// MLYR R at 31 degrees of a uniform disc of radius 13.184 six pixels from the reflected mesh's
// right edge on 103 x 96 points of 0.8 wavelength, p: the band's two ends meet the glass at -8
// and 70 degrees, where Fresnel's r_p differs, and that break of the periodic spectrum sends a
// tail over the whole plane whose amplitude falls off only as the distance. The mesh's ten
// columns farthest from the disc hold the share of the reflected power that the exact
// band-limited reflection lays there (2.3e-5), within 30 %: on a landing mesh 1.8 times as long
// as the mesh the images' tails summed on it left 0.18 of it (and the twin's centroid moved 0.006
// pixel off: the row DiscReflectedByMultilayerAtThirtyOneDegreesMovedNearTheEdge), on one 4.75
// times as long along X 0.77 (the exact sum's own share changes by 2 % from a spectrum 8 times
// as fine to one 16 times).
TEST(ReflectedDiscTail, OffTheNormalLandsOnTheFarColumnsAsTheExactSumSays) {
  const GeneratedScene s = ReflectedDiscNearTheEdge();
  const SceneRun run = RunScene(s, s.sx, s.sy);
  ASSERT_FALSE(run.ended) << run.log;
  const SampledField& out = run.output;
  const std::vector<double> exact = BandLimitedReflectionIntensity(
      run.input, ReflectingPlaneOf(s), out.nx, out.ny, out.dx, out.dy, s.z, 4, 4);
  // Each one's share of its own reflected power on the far columns.
  double engine = 0, reference = 0, engineAll = 0, referenceAll = 0;
  for (int k = 0; k < out.ny; ++k) {
    for (int j = 0; j < out.nx; ++j) {
      const std::size_t at = std::size_t(k) * out.nx + j;
      const double e = std::norm(out.ax[at]) + std::norm(out.ay[at]);
      engineAll += e;
      referenceAll += exact[at];
      if (j < 10) engine += e, reference += exact[at];
    }
  }
  const double share = (engine / engineAll) / (reference / referenceAll);
  EXPECT_NEAR(share, 1, 0.3) << SceneCommandFile(s);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
