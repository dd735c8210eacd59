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

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/elements/diffraction_grating.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/lens_selection.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/optical_disk.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/incident_beam.h"
#include "engine/waveoptics/mesh_rescale.h"
#include "engine/waveoptics/propagate_in_environment.h"
#include "tests/elements/disk_context.h"
#include "tests/support/generated_scenes.h"
#include "tests/support/property.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Power, centroid and second central moments of the beam on its mesh.
struct SceneMoments {
  double power = 0, cx = 0, cy = 0, xx = 0, yy = 0;
  double pixelX = 0, pixelY = 0;
  // The power of the pixels whose x (or y), times `side`, lies below `limit`.
  std::function<double(bool alongY, double side, double limit)> farSide;
};

SceneMoments MomentsOnMesh(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  SceneMoments m;
  double sum = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
  std::vector<double> column(mesh.NMAX, 0.0), row(mesh.NMAY, 0.0);
  for (const bool first : {true, false}) {
    if (!(first ? context.beamst.AXON : context.beamst.AYON)) continue;
    const ComplexArray& a = first ? context.arrays.AX : context.arrays.AY;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const double p = std::norm(std::complex<double>(a(j, k)));
        const double x = mesh.X(j), y = mesh.Y(k);
        sum += p;
        sx += p * x;
        sy += p * y;
        sxx += p * x * x;
        syy += p * y * y;
        column[j - 1] += p;
        row[k - 1] += p;
      }
    }
  }
  const double area = double{context.beamst.NVIRON} * mesh.DX * mesh.DY;
  m.power = sum * area;
  m.pixelX = mesh.DX;
  m.pixelY = mesh.DY;
  if (sum > 0) {
    m.cx = sx / sum;
    m.cy = sy / sum;
    m.xx = sxx / sum - m.cx * m.cx;
    m.yy = syy / sum - m.cy * m.cy;
  }
  const MESH copy = mesh;
  m.farSide = [copy, column, row, area](bool alongY, double side, double limit) {
    double far = 0;
    const std::vector<double>& lines = alongY ? row : column;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double at = alongY ? copy.Y(static_cast<int>(i) + 1) : copy.X(static_cast<int>(i) + 1);
      if (at * side < limit) far += lines[i];
    }
    return far * area;
  };
  return m;
}

// What a run of a scene left: the beam's moments after BEAM and after the option, or where the
// run ended and what its log says.
struct SceneRun {
  std::optional<int> ended;
  std::string log;
  SceneMoments before, after;
};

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
    }
  });
  result.log = run.Log();
  if (!result.ended) result.after = MomentsOnMesh(run.context);
  return result;
}

// A run that ends says where: the line of COMMAND.DAT whose value it could not take.
void RequireEndNamesALine(const SceneRun& run) {
  RC_LOG() << "the run ended (" << *run.ended << "):\n" << run.log;
  RC_ASSERT(run.log.find("line") != std::string::npos);
}

// The power tolerance of the scene: 1e-3, but where a path reads a sharp edge bilinearly by
// design (PFOC EXCT's pupil, CYLN across its axis, TRNG's extended method: a disc's edge costs
// them 5e-3 to 1e-2, as the reference says).
double PowerTolerance(const GeneratedScene& s) {
  const bool pupilRead = s.option == SceneOption::kPfocExct || s.option == SceneOption::kCyln ||
                         s.option == SceneOption::kTrng;
  return s.beam == BeamKind::kDisc && pupilRead ? 1.2e-2 : 1e-3;
}

// Whether the whole footprint lands on the result's mesh by the closed form's move: a cut beam,
// or one that the move matrix takes across the emergent mesh's edge, has no closed form here
// (its share is checked in the tables across the edge).
bool LandsWhole(const GeneratedScene& s, const SceneRun& run) {
  if (s.beam == BeamKind::kCutGaussian) return false;
  const auto m = SceneMoveMatrix(s);
  const double reach = s.beam == BeamKind::kDisc ? 1.3 * s.w : 2.7 * s.w;
  const double x = std::abs(m[0] * s.bx) + std::abs(m[0]) * reach;
  const double y = std::abs(m[3] * s.by) + std::abs(m[3]) * reach;
  const double halfX = 0.5 * run.after.pixelX * (s.option == SceneOption::kRscl ? s.nx0 : s.nx);
  const double halfY = 0.5 * run.after.pixelY * (s.option == SceneOption::kRscl ? s.ny0 : s.ny);
  return Focuses(s.option) || s.option == SceneOption::kPropFrnhf ||
         (x < halfX * 0.98 && y < halfY * 0.98);
}

TEST(GeneratedSceneProperties, ThePowerIsTheClosedFormsShareOrTheRunEndsNamingALine) {
  test::CheckProperty(40, [] {
    const GeneratedScene s = *GenSceneOf(AllSceneOptions());
    const std::optional<double> share = ScenePowerShare(s);
    RC_PRE(share.has_value());
    const SceneRun run = RunScene(s, 0, 0);
    if (run.ended) return RequireEndNamesALine(run);
    RC_PRE(LandsWhole(s, run));
    const double kept = run.after.power / run.before.power;
    RC_LOG() << "kept " << kept << " of the power, the closed form " << *share << "\n";
    RC_ASSERT(std::abs(kept / *share - 1) <= PowerTolerance(s));
  });
}

TEST(GeneratedSceneProperties, TheSceneMovedByAnyVectorMovesTheResultByTheClosedFormsVector) {
  test::CheckProperty(40, [] {
    const GeneratedScene s = *GenSceneOf(AllSceneOptions());
    const SceneRun centred = RunScene(s, 0, 0);
    const SceneRun moved = RunScene(s, s.sx, s.sy);
    if (centred.ended) return RequireEndNamesALine(centred);
    if (moved.ended) return RequireEndNamesALine(moved);
    const SceneMoments& a = centred.after;
    const SceneMoments& b = moved.after;
    const auto m = SceneMoveMatrix(s);
    const double ex = m[0] * s.sx + m[1] * s.sy, ey = m[2] * s.sx + m[3] * s.sy;
    RC_LOG() << "power " << a.power << " -> " << b.power << "; centroid (" << a.cx << ", " << a.cy
             << ") -> (" << b.cx << ", " << b.cy << "), expected moved by (" << ex << ", " << ey
             << "), pixel " << b.pixelX << " x " << b.pixelY << "; second moments (" << a.xx << ", "
             << a.yy << ") -> (" << b.xx << ", " << b.yy << ")\n";
    RC_ASSERT(std::abs(b.power / a.power - 1) <= PowerTolerance(s));
    RC_ASSERT(std::abs(b.cx - a.cx - ex) <= 5e-3 * b.pixelX);
    RC_ASSERT(std::abs(b.cy - a.cy - ey) <= 5e-3 * b.pixelY);
    RC_ASSERT(std::abs(b.xx / a.xx - 1) <= 5e-3);
    RC_ASSERT(std::abs(b.yy / a.yy - 1) <= 5e-3);
  });
}

// The options that lay a footprint on an emergent mesh of their own, with a beam the mesh's edge
// cuts: what lands beyond the emergent mesh is lost, and nothing of it comes round. The far side
// is the part of the emergent mesh 4.5 footprint radii and more from the footprint's centre,
// away from the edge it crosses, where the beam holds below 1e-7 of its power at every distance
// drawn.
TEST(GeneratedSceneProperties, AFootprintAcrossTheEdgeLeavesNothingOnTheFarSide) {
  test::CheckProperty(40, [] {
    const GeneratedScene s = *rc::gen::suchThat(
        GenSceneOf({SceneOption::kCsysT, SceneOption::kMlyrT, SceneOption::kMlyrR,
                    SceneOption::kGrat, SceneOption::kMirr}),
        [](const GeneratedScene& g) { return g.beam == BeamKind::kCutGaussian; });
    // Transmitted at normal incidence the light stays within the emergent mesh, which then
    // carries it over the distance as PROP does, periodically.
    RC_PRE(!(s.theta == 0 && s.z != 0 &&
             (s.option == SceneOption::kMlyrT || s.option == SceneOption::kGrat)));
    const SceneRun run = RunScene(s, 0, 0);
    if (run.ended) return RequireEndNamesALine(run);
    const auto m = SceneMoveMatrix(s);
    const bool alongY = std::abs(s.by) > std::abs(s.bx);
    const double landing = alongY ? m[3] * s.by : m[0] * s.bx;
    const double side = landing > 0 ? 1 : -1;
    const double limit = std::abs(landing) - 4.5 * std::abs(alongY ? m[3] : m[0]) * s.w;
    const double far = run.after.farSide(alongY, side, limit);
    RC_LOG() << "the far side (" << (alongY ? "y" : "x") << " * " << side << " < " << limit
             << ") holds " << far / run.before.power << " of the power\n";
    RC_ASSERT(far <= 1e-5 * run.before.power);
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
