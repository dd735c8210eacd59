#include "engine/elements/perfect_focusing_lens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

constexpr int kMostHalvings = 200;
constexpr int kAbortMessage = 512;

// The records of the kernels, with their notes on the console when there is one.
PropagationRecords LensRecords(EngineContext& context) {
  PropagationRecords records = PropagationRecordsOf(context);
  if (context.io.console == nullptr) records.notice = nullptr;
  return records;
}

// Copies the present components into the scratch arrays the mapping reads from; it reads
// nothing beyond the mesh corner.
void CopyIncidentField(EngineContext& context) {
  EngineArrays& a = context.arrays;
  if (context.beamst.AXON) CopyMeshCorner(a.AX, a.AZ, context.mesh);
  if (context.beamst.AYON) CopyMeshCorner(a.AY, a.WRKY, context.mesh);
}

// Bilinear value of `b` at (x, y); pixels beyond the mesh corner count as zero.
Complex SampleOrZero(const ComplexArray& b, const MESH& mesh, double x, double y) {
  const double a = x / mesh.DX + mesh.NMAXH + 1;
  const double c = y / mesh.DY + mesh.NMAYH + 1;
  if (!(a > 0.0 && a < mesh.NMAX + 1.0 && c > 0.0 && c < mesh.NMAY + 1.0)) return {};
  const int i0 = static_cast<int>(std::floor(a));
  const int k0 = static_cast<int>(std::floor(c));
  const float fx = static_cast<float>(a - i0);
  const float fy = static_cast<float>(c - k0);
  const auto at = [&](int i, int k) {
    return i >= 1 && i <= mesh.NMAX && k >= 1 && k <= mesh.NMAY ? b(i, k) : Complex{};
  };
  return (1 - fx) * (1 - fy) * at(i0, k0) + fx * (1 - fy) * at(i0 + 1, k0) +
         (1 - fx) * fy * at(i0, k0 + 1) + fx * fy * at(i0 + 1, k0 + 1);
}

// The stored curvature and the aberrations at the pupil point (xi, eta) of the lens.
Complex PupilPhase(const EngineContext& context, const FocusingLens& lens, double cycles, double xi,
                   double eta) {
  const double x = lens.lcx + xi;
  const double y = lens.lcy + eta;
  const float rho = static_cast<float>(std::hypot(xi, eta) / (double{lens.fl} * lens.na));
  return LensPhaseFactor(context.aberr, cycles + CurvatureCycles(context.beamst, x, y), rho,
                         static_cast<float>(xi), static_cast<float>(eta));
}

void ClearCurvature(BEAMST& beamst) {
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
}

// Where an output pixel takes its light from: the pupil point (xi, eta) from the lens centre,
// and the factor its value is multiplied by.
struct PupilSample {
  double xi = 0, eta = 0;
  Complex factor;
};

// Each output pixel (j, k) becomes factor times the incident field at its pupil point; pixels
// the mapping leaves out are zero. The stored curvature, folded in by the factors, is cleared.
template <typename Mapping>
void MapFromPupil(EngineContext& context, const FocusingLens& lens, Mapping mapping) {
  CopyIncidentField(context);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (on1) a.AX(j, k) = {};
      if (on2) a.AY(j, k) = {};
      const std::optional<PupilSample> sample = mapping(j, k);
      if (!sample) continue;
      const double x = lens.lcx + sample->xi;
      const double y = lens.lcy + sample->eta;
      if (on1) a.AX(j, k) = sample->factor * SampleOrZero(a.AZ, mesh, x, y);
      if (on2) a.AY(j, k) = sample->factor * SampleOrZero(a.WRKY, mesh, x, y);
    }
  }
  ClearCurvature(context.beamst);
}

int TruncatedGuide(double value) {
  if (!(value > 0.0)) return 0;
  return static_cast<int>(std::min(value, double{std::numeric_limits<int>::max()}));
}

// The guide values of the method, then the note of the computation that follows.
void WriteGuideBlock(EngineContext& context, const std::string& method, float dguide,
                     float lguide) {
  const auto block = FormatRecords(
      "13X, 50(\"_\"), /, 13X, A4, 1X, \"method: NGUIDE=\", I9, 2X, \"LGUIDE=\", F12.1, /, 13X, "
      "50(\"_\")",
      {method, TruncatedGuide(double{lguide} / dguide), lguide});
  if (context.io.console == nullptr) return;
  for (const std::string& record : block.records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
  ShowMessage(context, 40);
}

[[noreturn]] void MeshRefused(EngineContext& context) {
  AbortRun(context, "ABORT: The focused beam does not fit a mesh (LMAX=" +
                        std::to_string(context.mesh.LMAX) +
                        ", LMAY=" + std::to_string(context.mesh.LMAY) + ")");
}

void DivideMesh(MESH& mesh, float by) {
  mesh.LMAX /= by;
  mesh.LMAY /= by;
  mesh.DX /= by;
  mesh.DY /= by;
}

void ApproximateFocus(EngineContext& context, const FocusingLens& lens) {
  PROPSTEP& step = context.propstep;
  const double tanTheta = std::tan(std::asin(double{lens.na}));
  const float widest = 0.1f * lens.fl * lens.na;
  step.DGUIDE = widest;
  const double g = tanTheta * std::fabs(double{step.ZPROP} - lens.fl);
  if (g != 0.0) step.DGUIDE = static_cast<float>(std::min(0.5 * lens.fl / g, double{widest}));
  WriteGuideBlock(context, "APRX", step.DGUIDE, 10.0f * lens.fl * lens.na);
  FocusByStationaryPhase(context, lens);
  step.LENSON = step.LENSFL = true;
  step.QWX = step.QWY = 1.0f;
  DivideMesh(context.mesh, lens.fl);
}

void ExactFocus(EngineContext& context, const FocusingLens& lens) {
  PROPSTEP& step = context.propstep;
  step.RA = static_cast<float>(lens.fl * std::tan(std::asin(double{lens.na})));
  const FocusingParameter pq = BisectFocusingParameter(lens.na);
  step.DGUIDE = std::min(0.5f / pq.q, 0.1f * step.RA);
  const float lguide = std::max((1.0f / step.RA + 2 * pq.q) * lens.fl / pq.p, 10.0f * step.RA);
  WriteGuideBlock(context, "EXCT", step.DGUIDE, lguide);
  FocusByMultipleFft(context, lens, pq.p);
  step.LENSON = step.LENSQUAD = true;
  step.QWX = step.QWY = lens.fl / pq.p;
  DivideMesh(context.mesh, lens.fl / pq.p);
  EngineArrays& a = context.arrays;
  const PropagationRecords records = LensRecords(context);
  if (!FourierTransformBeam(context.mesh, context.beamst, a.AX, a.AY, 1,
                            TransformNoticeOf(records)) ||
      !ApplyQuadraticPhase(records, a.AX, a.AY)) {
    MeshRefused(context);
  }
}

bool DefinesFocusingLens(const std::array<float, 2>& values) {
  const auto [na, fl] = values;
  return na > 0.0f && na < 1.0f && fl > 0.0f && std::isfinite(fl);
}

FocusingMethod AskMethod(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 515);
  std::string word;
  const auto known = [&word](const std::string& answer) {
    word = answer;
    return answer == "EXCT" || answer == "APRX";
  };
  ReadKeyword(context,
              {.prompt = "\n     Calculation method (EXCT,APRX): ",
               .echo = "Calculation method",
               .echoFormat = "",
               .check = known,
               .checkFileValues = true,
               .onFileRefusal =
                   [&word](EngineContext& c) {
                     RefuseLensValues("Unknown calculation method \"" + word +
                                      "\" (EXCT or APRX expected)")(c);
                   }},
              4);
  return word == "EXCT" ? FocusingMethod::kExact : FocusingMethod::kApproximate;
}

}  // namespace

FocusingParameter BisectFocusingParameter(float na) {
  if (!(na > 0.0f && na < 1.0f)) return {};
  const double theta = std::asin(double{na});
  const double t = std::tan(theta);
  double lo = std::cos(theta), hi = 1.0;
  double x = lo, f = 0.0, g = 1.0;
  for (int step = 0; step < kMostHalvings; ++step) {
    x = lo + (hi - lo) / 2;
    f = t * x - na;
    g = std::pow(1.0 - std::pow(x, 2.0 / 3.0), 1.5);
    if (std::fabs(f - g) < 1e-6) break;
    (f > g ? hi : lo) = x;
  }
  return {static_cast<float>(x), static_cast<float>((f + g) / 2)};
}

void FocusByStationaryPhase(EngineContext& context, const FocusingLens& lens) {
  const MESH& mesh = context.mesh;
  const double aperture = double{lens.fl} * lens.na;
  MapFromPupil(context, lens, [&](int j, int k) -> std::optional<PupilSample> {
    // The pixel of direction (u, v) takes the pupil point at -FL (u, v) from the lens centre.
    const double xi = static_cast<double>(mesh.NMAXH + 1 - j) * mesh.DX;
    const double eta = static_cast<double>(mesh.NMAYH + 1 - k) * mesh.DY;
    if (std::hypot(xi, eta) > aperture) return std::nullopt;
    return PupilSample{xi, eta, lens.fl * PupilPhase(context, lens, 0.0, xi, eta)};
  });
}

void FocusByMultipleFft(EngineContext& context, const FocusingLens& lens, float p) {
  const MESH& mesh = context.mesh;
  const double fl = lens.fl;
  const double na = lens.na;
  const double tmax2 = na * na / (1.0 - na * na);
  const double focalCycles = ReduceToOneCycle(-fl);
  MapFromPupil(context, lens, [&](int j, int k) -> std::optional<PupilSample> {
    const double x = mesh.X(j);
    const double y = mesh.Y(k);
    const double s2 = (x / fl) * (x / fl) + (y / fl) * (y / fl);
    if (s2 > tmax2) return std::nullopt;
    const double m = std::sqrt(1.0 + s2);
    // -FL (m - P s2/2) with m - 1 = s2/(1 + m), so that FL's whole cycles drop out first.
    const double cycles = focalCycles - fl * (s2 / (1.0 + m) - 0.5 * p * s2);
    return PupilSample{
        x / m, y / m,
        PupilPhase(context, lens, cycles, x / m, y / m) / static_cast<float>(1.0 + s2)};
  });
}

void FocusBeam(EngineContext& context, const FocusingLens& lens, FocusingMethod method) {
  // The lens always carries the beam forwards, whatever an earlier step left.
  context.propstep.ZDIR = 1.0f;
  if (method == FocusingMethod::kExact) {
    ExactFocus(context, lens);
  } else {
    ApproximateFocus(context, lens);
  }
  EngineArrays& a = context.arrays;
  const PropagationRecords records = LensRecords(context);
  if (!ApplyLensPhase(records, a.AX, a.AY)) MeshRefused(context);
  ApplyLensDecentring(records, a.AX, a.AY, a.AZ, a.WRKY, -lens.lcx, -lens.lcy, 0.0f);
}

int ApplyFocusingLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 510);
  FocusingLens lens;
  const auto [lcx, lcy] = AskLensCentre(context, false);
  lens.lcx = lcx;
  lens.lcy = lcy;
  const auto [na, fl] = AskApertureAndFocalLength(
      context, DefinesFocusingLens,
      "NA and FL do not define a focusing lens (0 < NA < 1 and FL > 0 needed)");
  lens.na = na;
  lens.fl = fl;
  PROPSTEP& step = context.propstep;
  step.FL = fl;
  LogLensParameters(context, lens.lcx, lens.lcy, na, fl);
  const BEAMST& beamst = context.beamst;
  if (beamst.CR != 0.0) {
    const double reach = double{na} * fl + DistanceFromCurvatureCentre(beamst, lens.lcx, lens.lcy);
    if (CheckCurvatureSampling(context, std::fabs(beamst.CR) * reach, kAbortMessage) ==
        SamplingVerdict::kCancel) {
      return 1;
    }
  }
  EchoLensCentre(context, lens.lcx, lens.lcy);
  EchoApertureAndFocalLength(context, na, fl);
  step.PROPZ = true;
  AskLensAberrations(context);
  AskScalarOrQuasiVector(context, step.QUASIV);
  const FocusingMethod method = AskMethod(context);
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  FocusBeam(context, lens, method);
  return 0;
}

}  // namespace lumavert
