#include "engine/elements/multilayer_option.h"

#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/interface_transmission.h"
#include "engine/elements/multilayer_stack.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/option_answers.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 1042;

std::string SpreadWord(Spread s) {
  return s == Spread::kBeam ? "BEAM" : s == Spread::kSpectrum ? "SPEC" : "NONE";
}

std::string SurfaceWord(InterfaceKind k) { return k == InterfaceKind::kCoat ? "COAT" : "BARE"; }

std::string SurfaceText(InterfaceKind k) {
  return k == InterfaceKind::kCoat ? "AR coated" : "bare";
}

std::string SpreadText(Spread s) { return s == Spread::kBeam ? "beam" : "spectrum"; }

// A four-letter word from `choices`, asked with `prompt`; a word from COMMAND.DAT that is none of
// them ends the run naming it.
std::string AskWord(EngineContext& context, const std::string& prompt, const std::string& echo,
                    std::initializer_list<const char*> choices, int width = 4) {
  std::string word;
  const auto known = [&word, choices](const std::string& answer) {
    word = answer;
    for (const char* c : choices) {
      if (answer == c) return true;
    }
    return false;
  };
  std::string expected;
  for (const char* c : choices) expected += (expected.empty() ? "" : " or ") + std::string(c);
  ReadKeyword(context,
              {.prompt = prompt,
               .echo = echo,
               .echoFormat = "A" + std::to_string(width),
               .check = known,
               .checkFileValues = true,
               .onFileRefusal =
                   [&word, expected](EngineContext& c) {
                     RefuseCommandValue(
                         c, "Unknown word \"" + word + "\" (" + expected + " expected)");
                   }},
              width);
  return word;
}

Spread AskSpread(EngineContext& context, const std::string& prompt, const std::string& echo) {
  return AskWord(context, prompt, echo, {"BEAM", "SPEC"}) == "BEAM" ? Spread::kBeam
                                                                    : Spread::kSpectrum;
}

InterfaceKind AskSurface(EngineContext& context, const std::string& prompt,
                         const std::string& echo) {
  return AskWord(context, prompt, echo, {"BARE", "COAT"}) == "COAT" ? InterfaceKind::kCoat
                                                                    : InterfaceKind::kBare;
}

struct SurfaceAnswers {
  Spread spread;
  InterfaceKind surface;
};

// A surface the beam crosses: after the guidance `guidance`, how the beam or its spectrum is
// compressed or decompressed, then (after guidance 166) whether the surface is coated.
SurfaceAnswers AskSurfacePair(EngineContext& context, int guidance, const std::string& spreadPrompt,
                              const char* spreadEcho, const std::string& surfacePrompt,
                              const char* surfaceEcho) {
  if (context.modes.ATTENDED) ShowMessage(context, guidance);
  const Spread spread = AskSpread(context, spreadPrompt, spreadEcho);
  if (context.modes.ATTENDED) ShowMessage(context, 166);
  return {spread, AskSurface(context, surfacePrompt, surfaceEcho)};
}

// Two key lines whose answers are implied: read past them from COMMAND.DAT, record them.
void ImpliedWordPair(EngineContext& context, const char* echo1, const std::string& word1,
                     const char* echo2, const std::string& word2) {
  if (!context.modes.INTERACTIVE) {
    ReadCommandText(context, 4);
    ReadCommandText(context, 4);
  }
  WriteEchoLine(context, echo1, "A4", {word1});
  WriteEchoLine(context, echo2, "A4", {word2});
}

void AskEntrance(EngineContext& context, const StackDefinition& stack, MultilayerAnswers& a) {
  if (!(stack.Ninc > context.beamst.NVIRON)) {
    a.compress = Spread::kNone;
    a.entrance = InterfaceKind::kBare;
    ImpliedWordPair(context, "Compress incident", "NONE", "Entrance surface", "BARE");
    return;
  }
  const SurfaceAnswers entry = AskSurfacePair(
      context, 1052, "\n     Compress incident beam or its angular spectrum (BEAM/SPEC)? ",
      "Compress incident", "     Is surface of incidence medium bare or AR-coated (BARE/COAT)? ",
      "Entrance surface");
  a.compress = entry.spread;
  a.entrance = entry.surface;
  LogValues(context, "/, 5X, \"Compress incident \", A", {SpreadText(a.compress)});
  LogValues(context, "5X, \"Top of the medium of incidence is \", A", {SurfaceText(a.entrance)});
}

// The first rule the emergent index breaks, as the pair (typed message, file message), or 0.
std::pair<int, int> EmergentRefusal(const StackDefinition& s, float nviron, float nemerg,
                                    bool reflection) {
  if (reflection && nemerg > s.Ninc) return {1010, 1012};
  if (reflection && s.Ninc != nviron && nviron != nemerg && s.Ninc != nemerg) return {1014, 1016};
  if (!reflection && nemerg > s.Nsub) return {1018, 1020};
  return {0, 0};
}

void AskModeAndEmergentIndex(EngineContext& context, const StackDefinition& stack,
                             MultilayerAnswers& a) {
  if (context.modes.ATTENDED) ShowMessage(context, 1054);
  a.reflection =
      AskWord(context, "\n     Reflection or transmission mode (R/T): ", "Reflect or Transmit",
              {"R", "T"}, 1) == "R";
  const bool asked = a.reflection ? stack.Ninc > 1 : stack.Nsub > 1;
  const float nviron = context.beamst.NVIRON;
  if (!asked) {
    a.nemerg = 1.0f;
    if (!context.modes.INTERACTIVE) ReadCommandValue(context);
  } else {
    for (;;) {
      a.nemerg = ReadReal(
          context,
          {.prompt = "     Refractive index of the emergent environment (NVIRON): ",
           .check = [](const float& v) { return v >= 1; },
           .checkFileValues = true,
           .onFileRefusal = CommandValueRefusal("The emergent environment's index is below 1")});
      const auto [typed, filed] = EmergentRefusal(stack, nviron, a.nemerg, a.reflection);
      if (typed == 0) break;
      if (!context.modes.INTERACTIVE) {
        ShowMessage(context, filed);
        EndSession(context);
      }
      ShowMessage(context, typed);
    }
  }
  WriteEchoLine(context, "Emergent environment's n", "1P, G16.8", {a.nemerg});
  LogValues(context, a.reflection ? "/, 5X, A15" : "/, 5X, A17",
            {std::string(a.reflection ? "Reflection mode" : "Transmission mode")});
  LogValues(context, "5X, \"Index of emergent environment= \", F7.4", {a.nemerg});
}

void AskExit(EngineContext& context, const StackDefinition& stack, MultilayerAnswers& a) {
  const float nviron = context.beamst.NVIRON;
  bool asked = false;
  if (a.reflection) {
    if (nviron == stack.Ninc && stack.Ninc > a.nemerg) {
      asked = true;
      const SurfaceAnswers exit = AskSurfacePair(
          context, 1055, "\n     Decompress reflected beam or its angular spectrum (BEAM/SPEC)? ",
          "Decompress emergent", "     Is exit surface bare or AR-coated (BARE/COAT)? ",
          "Exit surface");
      a.decompress = exit.spread;
      a.entrance = exit.surface;
    } else if (stack.Ninc > nviron && nviron == a.nemerg) {
      a.decompress = a.compress;
      if (context.modes.ATTENDED) ShowMessage(context, 1056);
    } else {
      a.decompress = Spread::kNone;
    }
  } else if (stack.Nsub > a.nemerg) {
    asked = true;
    const SurfaceAnswers exit = AskSurfacePair(
        context, 1058, "\n     Decompress transmitted beam or its angular spectrum (BEAM/SPEC)? ",
        "Decompress emergent", "     Is the substrate bottom bare or AR-coated (BARE/COAT)? ",
        "Exit surface");
    a.decompress = exit.spread;
    a.bottom = exit.surface;
  } else {
    a.decompress = Spread::kNone;
    a.bottom = InterfaceKind::kBare;
  }
  const InterfaceKind exit = a.reflection ? a.entrance : a.bottom;
  if (!asked) {
    ImpliedWordPair(context, "Decompress emergent", SpreadWord(a.decompress), "Exit surface",
                    SurfaceWord(exit));
  }
  if (a.decompress == Spread::kNone) return;
  if (a.reflection) {
    LogValues(context, "/, 5X, \"Decompress reflected \", A", {SpreadText(a.decompress)});
    LogValues(context, "5X, \"Top of the medium of incidence is \", A", {SurfaceText(exit)});
  } else {
    LogValues(context, "/, 5X, \"Decompress transmitted \", A", {SpreadText(a.decompress)});
    LogValues(context, "5X, \"Bottom of the substrate is \", A", {SurfaceText(exit)});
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

std::array<float, 3> AskOrientation(EngineContext& context, const std::string& prompt,
                                    const char* echo, float thetaLimit, bool thetaClosed) {
  return ReadRealTriple(context,
                        {.prompt = prompt,
                         .echo = echo,
                         .check = [thetaLimit, thetaClosed](const std::array<float, 3>& v) {
                           const bool theta =
                               v[0] >= 0 && (thetaClosed ? v[0] <= thetaLimit : v[0] < thetaLimit);
                           return theta && v[1] >= 0 && v[1] < 360 && v[2] >= 0 && v[2] < 360;
                         }});
}

void AskFrames(EngineContext& context, MultilayerAnswers& a) {
  if (context.modes.ATTENDED) ShowMessage(context, 1044);
  a.stackAngles =
      AskOrientation(context, "\n     Orientation of multilayer stack (Theta0,Phi0,Psi0): ",
                     "Stack's Theta,Phi,Psi", 90, false);
  LogValues(context,
            "/, 5X, \"Multilayer coordinates: Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, \"Psi=\", "
            "F6.2",
            {a.stackAngles[0], a.stackAngles[1], a.stackAngles[2]});
  if (context.modes.ATTENDED) ShowMessage(context, 170);
  a.emergentAngles = AskOrientation(
      context, "     Orientation of emergent system (Theta1,Phi1,Psi1): ", "Emergent Theta,Phi,Psi",
      180, true);
  LogValues(context,
            "5X, \"Emergent coordinates:   Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, \"Psi=\", F6.2",
            {a.emergentAngles[0], a.emergentAngles[1], a.emergentAngles[2]});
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

  std::optional<IncidentSample> operator()(float u, float v, float w,
                                           const SpectrumSampler& sample) const;
};

std::optional<IncidentSample> PlaneWaveTrace::operator()(float u, float v, float w,
                                                         const SpectrumSampler& sample) const {
  const MultilayerAnswers& an = answers;
  const float ap = u * p[0][0] + v * p[1][0] + w * p[2][0];
  const float bp = u * p[0][1] + v * p[1][1] + w * p[2][1];
  const float cp = u * p[0][2] + v * p[1][2] + w * p[2][2];
  if (!(std::fabs(ap) < 1 && std::fabs(bp) < 1)) return std::nullopt;
  const float r = std::fabs(cp) / w;
  const float nemerg = an.nemerg;
  float a = ap, b = bp, c = cp;
  const float outer = an.reflection ? stack.Ninc : stack.Nsub;
  if (an.reflection ? !(cp < 0) : !(cp > 0)) return std::nullopt;
  if (an.decompress == Spread::kSpectrum) {
    a = nemerg * ap / outer;
    b = nemerg * bp / outer;
    c = (an.reflection ? -1.0f : 1.0f) * std::sqrt(1 - a * a - b * b);
  }
  if (!an.reflection) {
    const float t = stack.Nsub * std::sqrt(a * a + b * b);
    if (!(t < stack.Ninc)) return std::nullopt;
    if (t >= nviron && an.compress == Spread::kSpectrum) return std::nullopt;
  }
  const float aI = rho * a, bI = rho * b;
  const float cI = std::sqrt(1 - aI * aI - bI * bI);
  float aE = aI, bE = bI;
  if (an.compress == Spread::kSpectrum) {
    aE = stack.Ninc / nviron * aI;
    bE = stack.Ninc / nviron * bI;
  }
  const float cE2 = 1 - aE * aE - bE * bE;
  if (!(cE2 > 0)) return std::nullopt;
  const float cE = std::sqrt(cE2);
  if (!(cE > 0)) return std::nullopt;
  const Vec3 dir = {aE * s.x[0] + bE * s.y[0] + cE * s.z[0],
                    aE * s.x[1] + bE * s.y[1] + cE * s.z[1],
                    aE * s.x[2] + bE * s.y[2] + cE * s.z[2]};
  if (!(dir[2] > 0 && std::fabs(2 * dir[0]) < lmax && std::fabs(2 * dir[1]) < lmay)) {
    return std::nullopt;
  }
  const std::optional<IncidentSample> in = sample(dir[0], dir[1]);
  if (!in) return std::nullopt;
  const Complex ex = entryFactor * in->ex, ey = entryFactor * in->ey;
  const Complex ez = -(dir[0] * ex + dir[1] * ey) / dir[2];
  if ((std::norm(ex) + std::norm(ey) + std::norm(ez)) * dxdy < 1e-9f) return std::nullopt;
  float f = dir[2] * r / cE;
  Complex e1 = s.x[0] * ex + s.x[1] * ey + s.x[2] * ez;
  Complex e2 = s.y[0] * ex + s.y[1] * ey + s.y[2] * ez;
  Complex e3 = s.z[0] * ex + s.z[1] * ey + s.z[2] * ez;
  if (an.compress == Spread::kSpectrum) {
    TransmitFieldThroughInterface({aE, bE, cE}, {aI, bI, cI}, e1, e2, e3, nviron, stack.Ninc, cE,
                                  cI, an.entrance);
  }
  const MLWAVE wave = MakePlaneWave(double{aI} * stack.Ninc, double{bI} * stack.Ninc);
  const MultilayerResponse response = ComputeStackResponse(wave, stack.tables, isotropic);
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
  const ComplexD o1 = scale * (m(1, 1) * x1 + m(1, 2) * x2);
  const ComplexD o2 = scale * (m(2, 1) * x1 + m(2, 2) * x2);
  Complex ox(static_cast<float>(o1.real()), static_cast<float>(o1.imag()));
  Complex oy(static_cast<float>(o2.real()), static_cast<float>(o2.imag()));
  Complex oz = -(a * ox + b * oy) / c;

  const InterfaceKind exit = an.reflection ? an.entrance : an.bottom;
  if (an.decompress == Spread::kBeam) {
    f *= exit == InterfaceKind::kBare ? 2 * outer / (outer + nemerg) : std::sqrt(outer / nemerg);
  } else if (an.decompress == Spread::kSpectrum) {
    TransmitFieldThroughInterface({a, b, c}, {ap, bp, cp}, ox, oy, oz, outer, nemerg, std::fabs(c),
                                  std::fabs(cp), exit);
  }
  return IncidentSample{f * (p[0][0] * ox + p[0][1] * oy + p[0][2] * oz),
                        f * (p[1][0] * ox + p[1][1] * oy + p[1][2] * oz)};
}

float EntryFactor(const EngineContext& context, const StackDefinition& stack,
                  const MultilayerAnswers& a) {
  if (a.compress != Spread::kBeam) return 1.0f;
  const float nviron = context.beamst.NVIRON;
  return a.entrance == InterfaceKind::kBare ? 2 * nviron / (stack.Ninc + nviron)
                                            : std::sqrt(nviron / stack.Ninc);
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
  MapEmergentSpectrum(context, answers.nemerg,
                      [&trace](float u, float v, float w, const SpectrumSampler& sample) {
                        return trace(u, v, w, sample);
                      });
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
