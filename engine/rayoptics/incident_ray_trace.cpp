#include "engine/rayoptics/incident_ray_trace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/parallel_for.h"
#include "engine/rayoptics/emergent_wavefront.h"
#include "engine/rayoptics/ray_batch_trace.h"
#include "engine/rayoptics/system_table.h"

namespace lumavert {
namespace {

constexpr float kQualifyingShare = 1e-4f;
constexpr double kForwards = static_cast<double>(1e-6f);
constexpr int kBeamUnchanged = 1;
constexpr int kBeamReplaced = 0;
// Fewer than one in this many qualified rays crossing the system is warned about.
constexpr int kFewCrossingsShare = 10;
// Rays are traced in batches of as many candidates as the limit still allows and at least this
// many, so that a walk that stops at the limit neither traces the whole mesh nor starts the
// threads again for every few rays.
constexpr std::size_t kBatch = 4096;

struct TracedMeshPoint {
  bool kept = false;
  Ray ray;
  double uz = 0;
};

// The ray of pixel (j, k) as it enters the system.
Ray IncidentRay(const MESH& mesh, const BEAMST& beamst, const EngineArrays& arrays,
                const MeshPoint& at) {
  const float r0 = arrays.BY(at.j, at.k).imag();
  const double ux = arrays.BX(at.j, at.k).real() / r0;
  const double uy = arrays.BX(at.j, at.k).imag() / r0;
  const double uz = arrays.BY(at.j, at.k).real() / r0;
  const float x = mesh.X(at.j), y = mesh.Y(at.k);
  double path = 0;
  if (beamst.CR != 0) {
    const double a = (x - beamst.XC) * beamst.CR, b = (y - beamst.YC) * beamst.CR;
    path = (std::sqrt(1 + a * a + b * b) - 1) / beamst.CR;
  }
  Ray ray;
  ray.P = {x / beamst.NVIRON, y / beamst.NVIRON, path};
  ray.U = {ux, uy, uz};
  const std::complex<double> ex = beamst.AXON ? arrays.AX(at.j, at.k) : Complex{};
  const std::complex<double> ey = beamst.AYON ? arrays.AY(at.j, at.k) : Complex{};
  ray.E = {ex, ey, -(ux * ex + uy * ey) / uz};
  return ray;
}

void TraceBatch(const MESH& mesh, const BEAMST& beamst, const EngineArrays& arrays,
                const TracedSystem& system, const std::vector<MeshPoint>& batch,
                std::vector<TracedMeshPoint>& traced) {
  std::vector<Ray> rays(batch.size());
  std::vector<TraceOutcome> outcomes(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    rays[i] = IncidentRay(mesh, beamst, arrays, batch[i]);
  }
  traced.assign(batch.size(), {});
  for (std::size_t i = 0; i < batch.size(); ++i) traced[i].uz = rays[i].U[2];
  TraceRays(system, rays, outcomes, KernelThreadCount());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    traced[i].ray = rays[i];
    traced[i].kept = outcomes[i].status == 0 && rays[i].U[2] >= kForwards;
  }
}

void Keep(const MeshPoint& at, const TracedMeshPoint& t, IncidentRayTrace& result) {
  const Ray& ray = t.ray;
  EmergentRay kept;
  kept.j = at.j;
  kept.k = at.k;
  kept.x = static_cast<float>(ray.P[0]);
  kept.y = static_cast<float>(ray.P[1]);
  kept.ratio = static_cast<float>(t.uz / ray.U[2]);
  kept.ex = Complex(ray.E[0]);
  kept.ey = Complex(ray.E[1]);
  kept.ez = Complex(ray.E[2]);
  result.rays.push_back(kept);
  result.opticalPaths.push_back(ray.P[2]);
  result.flux += (std::norm(ray.E[0]) + std::norm(ray.E[1]) + std::norm(ray.E[2])) * t.uz;
}

}  // namespace

int IncidentRayLimit(const EngineSizes& sizes) { return sizes.RayLimit(); }

QualifiedRays QualifyIncidentRays(const MESH& mesh, const EngineArrays& arrays) {
  QualifiedRays result;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      result.brightest = std::max(result.brightest, arrays.BY(j, k).imag());
    }
  }
  const float threshold = kQualifyingShare * result.brightest;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float r0 = arrays.BY(j, k).imag();
      if (!(r0 >= threshold) || r0 <= 0) continue;
      ++result.qualified;
      result.weakest = std::min(result.weakest, r0);
      if (arrays.BY(j, k).real() / r0 >= kForwards) result.forwards.push_back({j, k});
    }
  }
  return result;
}

IncidentRayTrace TraceQualifiedRays(const QualifiedRays& qualified, const MESH& mesh,
                                    const BEAMST& beamst, const EngineArrays& arrays,
                                    const TracedSystem& system, int limit) {
  IncidentRayTrace result;
  const std::vector<MeshPoint>& candidates = qualified.forwards;
  std::vector<MeshPoint> batch;
  std::vector<TracedMeshPoint> traced;
  for (std::size_t next = 0;
       next < candidates.size() && static_cast<int>(result.rays.size()) < limit;) {
    const std::size_t wanted = static_cast<std::size_t>(limit) - result.rays.size();
    const std::size_t end = std::min(candidates.size(), next + std::max(kBatch, wanted));
    batch.assign(candidates.begin() + static_cast<std::ptrdiff_t>(next),
                 candidates.begin() + static_cast<std::ptrdiff_t>(end));
    TraceBatch(mesh, beamst, arrays, system, batch, traced);
    for (std::size_t i = 0; i < batch.size() && static_cast<int>(result.rays.size()) < limit; ++i) {
      if (traced[i].kept) Keep(batch[i], traced[i], result);
    }
    next = end;
  }
  if (result.rays.empty()) return result;
  double sum = 0;
  for (const double p : result.opticalPaths) sum += p;
  const double mean = sum / static_cast<double>(result.rays.size());
  for (std::size_t i = 0; i < result.rays.size(); ++i) {
    result.rays[i].path = static_cast<float>(result.opticalPaths[i] - mean);
  }
  return result;
}

float EmergentEnvironmentIndex(const Array2D<double>& systab, int items, float current) {
  float index = current;
  for (int row = 1; row <= items; ++row) {
    const float type = static_cast<float>(systab(row, kColType));
    if (type == static_cast<float>(kDestination)) break;
    if (type <= static_cast<float>(kGlass) && systab(row, kColIndexK) >= 0) {
      index = static_cast<float>(systab(row, kColIndexN));
    }
  }
  return index;
}

namespace {

const std::string kRule62 = "     " + std::string(62, '*');

void ReportIncidentBeam(EngineContext& context, const QualifiedRays& trace, int limit) {
  ShowAndLog(context, "     Incident Beam:");
  ShowAndLog(context, "     " + std::string(14, '*'));
  ShowAndLogValues(context, R"f(5X, "Magnitude of the brightest ray in the beam:", E9.3)f",
                   {trace.brightest});
  ShowAndLogValues(context, R"f(5X, "Magnitude of the weakest ray to qualify for tracing:", E9.3)f",
                   {trace.weakest});
  ShowAndLogValues(context,
                   R"f(5X, "Total number of qualified rays within the incident beam:", I7)f",
                   {trace.qualified});
  ShowAndLogValues(
      context,
      R"f(5X, "(Upper bound on the number of rays presently allowed to cross: ", I5, ")")f",
      {limit});
}

// No ray crossed. At the keyboard the beam stays; in a command file the answers the construction
// would have read are passed over, the mesh they give is taken and the beam is cleared.
int NoRayCrossed(EngineContext& context) {
  if (context.modes.INTERACTIVE) {
    ShowMessage(context, 1175);
    return kBeamUnchanged;
  }
  ShowMessage(context, 1176);
  // The run tells it once, where it ends or when a later option fails on the empty mesh.
  const GEOSYS& system = context.geosys;
  context.main.EMPTYWHY =
      "no qualified rays cross the system " + std::string(TrimTrailingSpaces(system.SYSNAME));
  if (system.DEFFIRST > 0) {
    context.main.EMPTYWHY += " defined in line " + std::to_string(system.DEFFIRST) + " to line " +
                             std::to_string(system.DEFLAST);
  }
  ReadCommandValueTriple(context);
  ReadCommandText(context, 1);
  MESH& mesh = context.mesh;
  ReadMeshLines(context, mesh);
  mesh.Set(mesh.NMAX, mesh.NMAY, mesh.LMAX, mesh.LMAY);
  EngineArrays& a = context.arrays;
  for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY, &a.BX, &a.BY}) {
    std::fill(array->data(), array->data() + array->size(), Complex{});
  }
  context.beamst.AXON = context.beamst.AYON = context.beamst.AZON = false;
  // The peak and the Z power are those of the empty mesh, not of the beam that went in.
  BSTATS& stats = context.bstats;
  stats.PEAK = stats.XPEAK = stats.YPEAK = stats.ZPOWER = 0;
  return kBeamReplaced;
}

// Fewer than a tenth of the qualified rays crossed: an aperture may stop them on purpose, but a
// system whose lengths are not in the unit of LAMBDA (so, far larger or smaller than the beam)
// stops them as well, and the rebuilt beam would look like a sound result. The run goes on;
// SESSION.DAT and the standard error say how many crossed. A walk stopped at the ray limit kept
// what it was allowed to and is warned about by the construction.
void WarnOfFewCrossings(EngineContext& context, int kept, int qualified, int limit) {
  if (kept >= limit || static_cast<long long>(kept) * kFewCrossingsShare >= qualified) return;
  const std::string counts = std::to_string(kept) + " of the " + std::to_string(qualified) +
                             " qualified rays cross the system";
  ShowAndLog(context, "");
  ShowAndLog(context, "     Warning: only " + counts + ".");
  ShowAndLog(context,
             "     Check the apertures, and that the lengths of the system are given in the");
  const std::string lambda = FormatRecord(
      R"f(5X, "unit of its vacuum wavelength, LAMBDA=", G13.6)f", {context.geosys.LAMBDA});
  ShowAndLog(context, std::string(TrimTrailingSpaces(lambda)));
  WarnOnStandardError(context, "Warning: only " + counts + " in TRAY");
}

void ReportCompletion(EngineContext& context) {
  ShowAndLog(context, "");
  ShowAndLog(context, kRule62);
  ShowAndLog(context, "     Construction of the emergent wave-front within the destination");
  ShowAndLogValues(context,
                   R"f(5X, "plane is now complete.        (Total energy flux = ", G10.4, ")")f",
                   {context.bstats.FLUX});
  ShowAndLog(context, kRule62);
  ShowAndLog(context, "");
}

}  // namespace

int TraceAllIncidentRays(EngineContext& context) {
  context.io.console->Clear(Window::kDialogue);
  ShowMessage(context, 1185);
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 1204);
  ShowMessage(context, 1205);

  const int limit = IncidentRayLimit(context.sizes);
  const TracedSystem system = LoadTracedSystem(context.arrays.SYSTAB, context.sizes.ITEMS,
                                               context.geosys.EMROT, context.beamst.NVIRON);
  const QualifiedRays qualified = QualifyIncidentRays(context.mesh, context.arrays);
  ReportIncidentBeam(context, qualified, limit);
  ShowMessage(context, 40);

  IncidentRayTrace trace =
      TraceQualifiedRays(qualified, context.mesh, context.beamst, context.arrays, system, limit);
  context.bstats.FLUX = 0;
  if (trace.rays.empty()) return NoRayCrossed(context);

  WarnOfFewCrossings(context, static_cast<int>(trace.rays.size()), qualified.qualified, limit);
  BEAMST& beamst = context.beamst;
  beamst.NVIRON =
      EmergentEnvironmentIndex(context.arrays.SYSTAB, context.sizes.ITEMS, beamst.NVIRON);
  context.bstats.FLUX = static_cast<float>(static_cast<double>(context.mesh.DX) * context.mesh.DY *
                                           trace.flux * beamst.NVIRON);
  BuildEmergentWavefront(context, trace.rays, limit);
  ReportCompletion(context);
  if (context.modes.INTERACTIVE) ShowMessage(context, 100);
  ShowMessage(context, 45);
  return kBeamReplaced;
}

}  // namespace lumavert
