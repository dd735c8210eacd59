#include "engine/elements/multilayer_option.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/complex_product.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/interface_transmission.h"
#include "engine/elements/multilayer_stack.h"
#include "engine/elements/plane_wave_dialogue.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/elements/plane_wave_sample_lanes.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/option_answers.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 1042;

void AskEntrance(EngineContext& context, const StackDefinition& stack, MultilayerAnswers& a) {
  const MediaIndices media{context.beamst.NVIRON, stack.Ninc, stack.Nsub};
  const SurfaceAnswers entry = AskEntrance(context, media);
  a.compress = entry.spread;
  a.entrance = entry.surface;
  if (!(stack.Ninc > media.nviron)) return;
  LogValues(context, "/, 5X, \"Compress incident \", A", {SpreadText(a.compress)});
  LogValues(context, "5X, \"Top of the medium of incidence is \", A", {SurfaceText(a.entrance)});
}

void AskModeAndEmergentIndex(EngineContext& context, const StackDefinition& stack,
                             MultilayerAnswers& a) {
  if (context.modes.ATTENDED) ShowMessage(context, 1054);
  a.reflection =
      AskWord(context, "\n     Reflection or transmission mode (R/T): ", "Reflect or Transmit",
              {"R", "T"}, 1) == "R";
  a.nemerg =
      AskEmergentIndex(context, "     Refractive index of the emergent environment (NVIRON): ",
                       {context.beamst.NVIRON, stack.Ninc, stack.Nsub}, a.reflection);
  LogValues(context, a.reflection ? "/, 5X, A15" : "/, 5X, A17",
            {std::string(a.reflection ? "Reflection mode" : "Transmission mode")});
  LogValues(context, "5X, \"Index of emergent environment= \", F7.4", {a.nemerg});
}

void AskExit(EngineContext& context, const StackDefinition& stack, MultilayerAnswers& a) {
  const ExitAnswers exit = AskExit(context, {context.beamst.NVIRON, stack.Ninc, stack.Nsub},
                                   a.reflection, a.nemerg, {a.compress, a.entrance});
  a.decompress = exit.decompress;
  (a.reflection ? a.entrance : a.bottom) = exit.surface;
  if (a.decompress == Spread::kNone) return;
  if (a.reflection) {
    LogValues(context, "/, 5X, \"Decompress reflected \", A", {SpreadText(a.decompress)});
    LogValues(context, "5X, \"Top of the medium of incidence is \", A",
              {SurfaceText(exit.surface)});
  } else {
    LogValues(context, "/, 5X, \"Decompress transmitted \", A", {SpreadText(a.decompress)});
    LogValues(context, "5X, \"Bottom of the substrate is \", A", {SurfaceText(exit.surface)});
  }
}

void ShowStandardMode(EngineContext& context, float nemerg) {
  const float kept = context.beamst.NVIRON;
  context.beamst.NVIRON = nemerg;
  ShowMessage(context, 1195);
  context.beamst.NVIRON = kept;
  if (context.modes.INTERACTIVE && context.io.console != nullptr) {
    context.io.console->Clear(Window::kDialogue);
  }
}

void AskFrames(EngineContext& context, MultilayerAnswers& a) {
  const FrameAngles angles = AskFrames(
      context,
      {1044, "\n     Orientation of multilayer stack (Theta0,Phi0,Psi0): ", "Stack's Theta,Phi,Psi",
       "/, 5X, \"Multilayer coordinates: Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, "
       "\"Psi=\", F6.2",
       "5X, \"Emergent coordinates:   Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, \"Psi=\", "
       "F6.2"});
  a.stackAngles = angles.element;
  a.emergentAngles = angles.emergent;
}

void AskPropagation(EngineContext& context) {
  PROPSTEP& step = context.propstep;
  if (context.modes.STEP) ShowMessage(context, 100);
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  if (!step.PROPZ) return;
  const double cr = context.beamst.CR;
  const float s =
      static_cast<float>(std::fabs(cr) * step.RA / std::sqrt(cr * cr * step.RA * step.RA + 1));
  step.DGUIDE = 0.5f / (5.0f / step.RA + s);
  step.SMAX = std::min(0.5f / step.RA + s, 0.99f);
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
}

using Vec3 = std::array<float, 3>;

float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// What every plane wave shares: the answers, the stack, the frames and their products.
struct PlaneWaveTrace {
  const MultilayerAnswers& answers;
  const StackDefinition& stack;
  float nviron;
  float lmax, lmay;
  float dxdy;
  float rho;            // Nsub/Ninc in transmission, 1 in reflection
  float entryFactor;    // F0 of a compressed beam, 1 otherwise
  EulerFrame<float> s;  // stack frame
  float p[3][3];        // p[e][s] = (emergent axis e) . (stack axis s)
  std::atomic<int>* grazing;
  std::atomic<bool>* singular;
  const IsotropicMedia* isotropic;  // the quick response of an all-isotropic stack, else null

  // A pixel between Start and Finish. Its plane wave is traced back in Finish with the rest of
  // the batch, each step over the whole batch before the next: the geometry in branch-free loops
  // that the compiler runs in vector registers, then the samples of the incident spectrum, then
  // the stack's responses.
  struct Slot {
    float u, v, w;
    const SpectrumSampler* sample;
  };
  // A plane wave on its way through the stack: what its exit needs.
  struct Wave {
    float a, b, c;     // in the medium the stack sends it into
    float ap, bp, cp;  // in the emergent environment, stack frame
    float f;           // the amplitude factor of the mapping
    Complex e1, e2;    // the incident field in the stack frame
  };
  static constexpr int kBatch = kWaveBatch;

  bool Start(float u, float v, float w, const SpectrumSampler& sample, Slot& slot) const {
    slot = {u, v, w, &sample};
    return true;
  }
  void Finish(const Slot* slots, int count, std::optional<IncidentSample>* fields) const;
  std::optional<IncidentSample> Exit(const Wave& wave, const MultilayerResponse& response) const;
};

// The directions of a batch of plane waves: in the emergent environment and the stack frame
// (ap, bp, cp), in the medium the stack sends them into (a, b, c), in the medium of incidence
// (aI, bI) and in the incident environment (aE, bE, cE, and dir in the incident frame); `ok`
// clear for a pixel no light reaches. Every pixel takes every step, so the loops have no
// branches; a refused pixel's numbers are ignored.
struct BatchDirections {
  float ap[kWaveBatch], bp[kWaveBatch], cp[kWaveBatch], r[kWaveBatch];
  float a[kWaveBatch], b[kWaveBatch], c[kWaveBatch];
  float aI[kWaveBatch], bI[kWaveBatch], aE[kWaveBatch], bE[kWaveBatch], cE[kWaveBatch];
  float dir[3][kWaveBatch];
  int ok[kWaveBatch];
};

void TraceDirections(const PlaneWaveTrace& trace, const PlaneWaveTrace::Slot* slots, int count,
                     BatchDirections& d) {
  const MultilayerAnswers& an = trace.answers;
  const StackDefinition& stack = trace.stack;
  // Everything the loop reads is a local or a plain array of its own, so that the compiler knows
  // the stores into `d` change none of it, and every test is taken as a value, not a branch.
  float us[kWaveBatch], vs[kWaveBatch], ws[kWaveBatch];
  for (int i = 0; i < count; ++i) {
    us[i] = slots[i].u;
    vs[i] = slots[i].v;
    ws[i] = slots[i].w;
  }
  const float p00 = trace.p[0][0], p01 = trace.p[0][1], p02 = trace.p[0][2];
  const float p10 = trace.p[1][0], p11 = trace.p[1][1], p12 = trace.p[1][2];
  const float p20 = trace.p[2][0], p21 = trace.p[2][1], p22 = trace.p[2][2];
  const EulerFrame<float> s = trace.s;
  const float nemerg = an.nemerg, nviron = trace.nviron, rho = trace.rho;
  const float ninc = stack.Ninc, nsub = stack.Nsub, lmax = trace.lmax, lmay = trace.lmay;
  const bool reflection = an.reflection;
  const float outer = reflection ? ninc : nsub;
  const float sign = reflection ? -1.0f : 1.0f;
  const bool decompress = an.decompress == Spread::kSpectrum;
  const bool compress = an.compress == Spread::kSpectrum;
  const float entry = ninc / nviron;
  for (int i = 0; i < count; ++i) {
    const float u = us[i], v = vs[i], w = ws[i];
    const float ap = u * p00 + v * p10 + w * p20;
    const float bp = u * p01 + v * p11 + w * p21;
    const float cp = u * p02 + v * p12 + w * p22;
    int ok = (std::fabs(ap) < 1) & (std::fabs(bp) < 1);
    ok &= (reflection & (cp < 0)) | (!reflection & (cp > 0));
    d.ap[i] = ap;
    d.bp[i] = bp;
    d.cp[i] = cp;
    d.r[i] = std::fabs(cp) / w;
    const float a = decompress ? nemerg * ap / outer : ap;
    const float b = decompress ? nemerg * bp / outer : bp;
    d.a[i] = a;
    d.b[i] = b;
    const float c = sign * std::sqrt(1 - a * a - b * b);
    d.c[i] = decompress ? c : cp;
    // In transmission the wave must reach the substrate and, compressed, leave the incident one.
    const float t = nsub * std::sqrt(a * a + b * b);
    ok &= reflection | ((t < ninc) & !((t >= nviron) & compress));
    const float aI = rho * a, bI = rho * b;
    const float aE = compress ? entry * aI : aI;
    const float bE = compress ? entry * bI : bI;
    const float cE2 = 1 - aE * aE - bE * bE;
    const float cE = std::sqrt(cE2);
    ok &= (cE2 > 0) & (cE > 0);
    d.aI[i] = aI;
    d.bI[i] = bI;
    d.aE[i] = aE;
    d.bE[i] = bE;
    d.cE[i] = cE;
    const float dir0 = aE * s.x[0] + bE * s.y[0] + cE * s.z[0];
    const float dir1 = aE * s.x[1] + bE * s.y[1] + cE * s.z[1];
    const float dir2 = aE * s.x[2] + bE * s.y[2] + cE * s.z[2];
    ok &= (dir2 > 0) & (std::fabs(2 * dir0) < lmax) & (std::fabs(2 * dir1) < lmay);
    d.dir[0][i] = dir0;
    d.dir[1][i] = dir1;
    d.dir[2][i] = dir2;
    d.ok[i] = ok;
  }
}

void PlaneWaveTrace::Finish(const Slot* slots, int count,
                            std::optional<IncidentSample>* fields) const {
  const MultilayerAnswers& an = answers;
  BatchDirections d;
  TraceDirections(*this, slots, count, d);
  // The incident field at the traced directions; `lit` loses those off the mesh.
  int lit[kBatch];
  float exRe[kBatch], exIm[kBatch], eyRe[kBatch], eyIm[kBatch];
  std::copy_n(d.ok, count, lit);
  if (count > 0) {
    SampleSpectrumInLanes(*slots[0].sample, count, d.dir[0], d.dir[1], lit, exRe, exIm, eyRe, eyIm);
  }
  // The incident field in the stack frame, again over the whole batch without branches: the
  // operations of the complex arithmetic, part by part.
  float e1Re[kBatch], e1Im[kBatch], e2Re[kBatch], e2Im[kBatch], ezRe[kBatch], ezIm[kBatch];
  int kept[kBatch];
  const float entry = entryFactor, area = dxdy;
  const float x0 = s.x[0], x1 = s.x[1], x2 = s.x[2], y0 = s.y[0], y1 = s.y[1], y2 = s.y[2];
  for (int i = 0; i < count; ++i) {
    const float dir0 = d.dir[0][i], dir1 = d.dir[1][i], dir2 = d.dir[2][i];
    const float xr = entry * exRe[i], xi = entry * exIm[i];
    const float yr = entry * eyRe[i], yi = entry * eyIm[i];
    const float zr = -(dir0 * xr + dir1 * yr) / dir2, zi = -(dir0 * xi + dir1 * yi) / dir2;
    const float power = (xr * xr + xi * xi) + (yr * yr + yi * yi) + (zr * zr + zi * zi);
    kept[i] = lit[i] & !(power * area < 1e-9f);
    exRe[i] = xr;
    exIm[i] = xi;
    eyRe[i] = yr;
    eyIm[i] = yi;
    ezRe[i] = zr;
    ezIm[i] = zi;
    e1Re[i] = x0 * xr + x1 * yr + x2 * zr;
    e1Im[i] = x0 * xi + x1 * yi + x2 * zi;
    e2Re[i] = y0 * xr + y1 * yr + y2 * zr;
    e2Im[i] = y0 * xi + y1 * yi + y2 * zi;
  }
  MLWAVE waves[kBatch];
  Wave traced[kBatch];
  int pixel[kBatch];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    fields[i].reset();
    if (!kept[i]) continue;
    const float f = d.dir[2][i] * d.r[i] / d.cE[i];
    Complex e1(e1Re[i], e1Im[i]), e2(e2Re[i], e2Im[i]);
    const float aI = d.aI[i], bI = d.bI[i];
    if (an.compress == Spread::kSpectrum) {
      const Complex ex(exRe[i], exIm[i]), ey(eyRe[i], eyIm[i]), ez(ezRe[i], ezIm[i]);
      Complex e3 = s.z[0] * ex + s.z[1] * ey + s.z[2] * ez;
      const float cI = std::sqrt(1 - aI * aI - bI * bI);
      TransmitFieldThroughInterface({d.aE[i], d.bE[i], d.cE[i]}, {aI, bI, cI}, e1, e2, e3, nviron,
                                    stack.Ninc, d.cE[i], cI, an.entrance);
    }
    waves[n] = MakePlaneWave(double{aI} * stack.Ninc, double{bI} * stack.Ninc);
    traced[n] = {d.a[i], d.b[i], d.c[i], d.ap[i], d.bp[i], d.cp[i], f, e1, e2};
    pixel[n++] = i;
  }
  MultilayerResponse responses[kBatch];
  ComputeStackResponses(waves, n, stack.tables, isotropic, responses,
                        an.reflection ? ResponseParts::kReflectionOnly : ResponseParts::kBoth);
  for (int k = 0; k < n; ++k) fields[pixel[k]] = Exit(traced[k], responses[k]);
}

std::optional<IncidentSample> PlaneWaveTrace::Exit(const Wave& slot,
                                                   const MultilayerResponse& response) const {
  const MultilayerAnswers& an = answers;
  const float a = slot.a, b = slot.b, c = slot.c;
  const Complex e1 = slot.e1, e2 = slot.e2;
  float f = slot.f;
  const float nemerg = an.nemerg;
  const float outer = an.reflection ? stack.Ninc : stack.Nsub;
  if (response.status == ResponseStatus::kSingularMatrix) {
    singular->store(true);
    return std::nullopt;
  }
  if (response.status != ResponseStatus::kOk) {
    grazing->fetch_add(1);
    return std::nullopt;
  }
  const ComplexMatrix2& m = an.reflection ? response.RMAT : response.TMAT;
  const ComplexD x1(e1.real(), e1.imag()), x2(e2.real(), e2.imag());
  const double scale = an.reflection ? 1.0 : rho;
  const ComplexD o1 = scale * (Times(m(1, 1), x1) + Times(m(1, 2), x2));
  const ComplexD o2 = scale * (Times(m(2, 1), x1) + Times(m(2, 2), x2));
  Complex ox(static_cast<float>(o1.real()), static_cast<float>(o1.imag()));
  Complex oy(static_cast<float>(o2.real()), static_cast<float>(o2.imag()));
  Complex oz = -(a * ox + b * oy) / c;

  const InterfaceKind exit = an.reflection ? an.entrance : an.bottom;
  if (an.decompress == Spread::kBeam) {
    f *= BeamCrossingFactor(exit, outer, nemerg);
  } else if (an.decompress == Spread::kSpectrum) {
    TransmitFieldThroughInterface({a, b, c}, {slot.ap, slot.bp, slot.cp}, ox, oy, oz, outer, nemerg,
                                  std::fabs(c), std::fabs(slot.cp), exit);
  }
  return IncidentSample{f * (p[0][0] * ox + p[0][1] * oy + p[0][2] * oz),
                        f * (p[1][0] * ox + p[1][1] * oy + p[1][2] * oz)};
}

float EntryFactor(const EngineContext& context, const StackDefinition& stack,
                  const MultilayerAnswers& a) {
  if (a.compress != Spread::kBeam) return 1.0f;
  return BeamCrossingFactor(a.entrance, context.beamst.NVIRON, stack.Ninc);
}

void WarnGrazing(EngineContext& context, int count) {
  const std::string text =
      "     Warning: " + std::to_string(count) +
      " plane wave(s) graze a medium of the stack and are left out of the result";
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, text);
  LogRecord(context, text);
}

}  // namespace

PlaneWaveFailures MapMultilayerSpectrum(EngineContext& context, const StackDefinition& stack,
                                        const MultilayerAnswers& answers) {
  std::atomic<int> grazing{0};
  std::atomic<bool> singular{false};
  PlaneWaveTrace trace{answers, stack};
  trace.nviron = context.beamst.NVIRON;
  trace.rho = answers.reflection ? 1.0f : stack.Nsub / stack.Ninc;
  trace.entryFactor = EntryFactor(context, stack, answers);
  trace.s =
      ComputeEulerFrame(answers.stackAngles[0], answers.stackAngles[1], answers.stackAngles[2]);
  const EulerFrame<float> e = ComputeEulerFrame(
      answers.emergentAngles[0], answers.emergentAngles[1], answers.emergentAngles[2]);
  const Vec3* emergentAxes[3] = {&e.x, &e.y, &e.z};
  const Vec3* stackAxes[3] = {&trace.s.x, &trace.s.y, &trace.s.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) trace.p[i][j] = Dot(*emergentAxes[i], *stackAxes[j]);
  }
  trace.grazing = &grazing;
  trace.singular = &singular;
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack.tables);
  trace.isotropic = media ? &*media : nullptr;
  trace.lmax = context.mesh.LMAX;
  trace.lmay = context.mesh.LMAY;
  trace.dxdy = context.mesh.DX * context.mesh.DY;
  MapEmergentSpectrumInBatches(context, answers.nemerg, trace);
  return {singular.load(), grazing.load()};
}

int ApplyMultilayer(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 1040);
  if (context.modes.ATTENDED) ShowMessage(context, 1050);
  BEAMST& beamst = context.beamst;
  const BSTATS& stats = context.bstats;
  if (beamst.CR != 0.0) {
    const double g = std::fabs(beamst.CR) * (2.0 * stats.DIAM + std::hypot(stats.CENX - beamst.XC,
                                                                           stats.CENY - beamst.YC));
    if (CheckCurvatureSampling(context, g, kAbortMessage) == SamplingVerdict::kCancel) {
      block.Cancel();
      return 2;
    }
  }
  PROPSTEP& step = context.propstep;
  step.QUASIV = false;
  step.RA = 2 * stats.DIAM;

  StackDefinition stack;
  if (DefineMultilayerStack(context, stack) == 1) {
    block.Cancel();
    return 2;
  }
  MultilayerAnswers answers;
  AskEntrance(context, stack, answers);
  AskModeAndEmergentIndex(context, stack, answers);
  AskExit(context, stack, answers);
  ShowStandardMode(context, answers.nemerg);
  AskFrames(context, answers);
  AskPropagation(context);

  EnterSpectrumOrAbort(context);
  ShowMessage(context, answers.reflection ? 70 : 75);
  const PlaneWaveFailures failures = MapMultilayerSpectrum(context, stack, answers);
  if (failures.singular) {
    ShowMessage(context, 1000);
    EndSession(context);
  }
  if (failures.grazing > 0) WarnGrazing(context, failures.grazing);
  LeaveSpectrumOrAbort(context);
  return 1;
}

}  // namespace lumavert
