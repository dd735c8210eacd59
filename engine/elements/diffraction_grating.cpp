#include "engine/elements/diffraction_grating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/grating_rules.h"
#include "engine/core/command_readers.h"
#include "engine/core/file_name_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/grating_coefficient_file.h"
#include "engine/elements/groove_orders.h"
#include "engine/elements/order_recombination.h"
#include "engine/elements/plane_wave_dialogue.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/file_names.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 143;
// Orders of trapezoidal grooves are kept for |m| <= 2 PERYD; a period beyond this many
// wavelengths of the medium would ask for more orders than any mesh can resolve.
constexpr float kLongestPeriod = grating_rules::kLongestPeriod;

void WriteDialogue(EngineContext& context, const std::string& record) {
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
}

void PauseInStepMode(EngineContext& context) {
  if (!context.modes.STEP) return;
  ShowMessage(context, 100);
  if (context.io.console != nullptr) context.io.console->Clear(Window::kDialogue);
  WriteDialogue(context, "");
}

// The trapezoidal grooves as typed.
struct Grooves {
  float a = 0, b = 0, c = 0, d = 0, period = 1, zeta = 0;
  float al = 1, ag = 1;
};

// The option's answers up to the frames.
struct GratingAnswers {
  bool fromFile = false;
  std::string fileName;  // XXXX.DAT
  GratingCoefficients file;
  Grooves grooves;
  GratingSetup setup;
  // The line of COMMAND.DAT that names the grating: the grooves' period, or the file's name.
  std::optional<std::string> gratingLine;
};

// What the file-name question settled: a file, grooves of a type, or a cancelled option.
enum class FileChoice { kFile, kGrooves, kCancel };

FileChoice AskFileName(EngineContext& context, GratingAnswers& g) {
  const std::string prompt =
      "\n     To import grating coefficients from a data-file such as XXXX.DAT\n"
      "     enter the filename, otherwise press RETURN to continue (XXXX): ";
  std::string name;
  if (context.modes.INTERACTIVE) {
    name = ReadFileName(context, prompt, ".DAT");
    if (name.empty()) return FileChoice::kGrooves;
  } else {
    context.io.console->Write(Window::kDialogue, prompt);
    // The line holds XXXX.DAT; a shorter name ends at its point.
    name = FileStem(ReadCommandText(context, 4), ".DAT");
    g.gratingLine = CommandLineJustRead(context);
    WriteDialogue(context, name);
    if (name.empty()) {
      ShowMessage(context, 172);
      EndSession(context);
    }
    // A command file names the grooves' type on this line; R.DAT and T.DAT cannot be named.
    if (name == "R" || name == "T") {
      g.setup.reflection = name == "R";
      return FileChoice::kGrooves;
    }
    AcceptFileName(context, name + ".DAT", ".DAT");
  }
  while (!FindExistingPath(SessionPath(context, name + ".DAT"))) {
    const std::string file = name + ".DAT";
    if (!context.modes.INTERACTIVE) {
      LogValues(context,
                "/, 5X, \"Error: \", A8, \" does not exist. The program is thus terminated.\", "
                "/, 5X, 63(\"*\"), /",
                {file});
      ShowMessage(context, 174);
      EndSession(context);
    }
    context.io.console->Tone();
    name = ReadFileName(context,
                        "\n     " + FormatRecord("A8", {file}) +
                            " does not exist. Enter a different filename, or else, "
                            "press\n     RETURN to return to main menu (XXXX): ",
                        ".DAT");
    if (name.empty()) return FileChoice::kCancel;
  }
  g.fileName = name + ".DAT";
  return FileChoice::kFile;
}

// An unacceptable coefficient file: Interactive mode returns to the menu (false), Step and Zoom
// mode end the run.
bool RefuseFile(EngineContext& context, const std::string& file, const std::string& why) {
  WriteDialogue(context, "     " + file + ": " + why);
  if (context.modes.INTERACTIVE) {
    ShowMessage(context, 144);
    return false;
  }
  if (context.io.console != nullptr) context.io.console->Tone();
  LogValues(
      context,
      "/, 5X, \"Error: Parameters in \", A, \" are unacceptable.\", /, 5X, A, /, 5X, 47(\"*\"), /",
      {file, why});
  ShowComposedBox(context, "Error", BoxKind::kOkStop,
                  "Parameters in " + file + " are unacceptable");
  EndSession(context);
}

bool ReadFile(EngineContext& context, GratingAnswers& g) {
  const GratingFileProgress progress{
      [&context](const std::string& record) { WriteDialogue(context, record); },
      [&context] { ShowMessage(context, 230); }};
  try {
    g.file = ReadGratingCoefficientFile(*FindExistingPath(SessionPath(context, g.fileName)),
                                        g.fileName, context.beamst.NVIRON, progress);
  } catch (const UnacceptableGratingFile& refused) {
    return RefuseFile(context, g.fileName, refused.why);
  }
  GratingSetup& s = g.setup;
  s.reflection = g.file.type == 'R';
  s.ninc = g.file.Ninc;
  s.nsub = g.file.Nsub;
  s.F = g.file.F;
  s.PERXD = g.file.PERXD;
  s.PERYD = g.file.PERYD;
  WriteEchoLine(context, "Filename", "A8", {g.fileName});
  PauseInStepMode(context);
  return true;
}

std::string ShownValues(std::initializer_list<float> values) {
  std::string text;
  for (float v : values) text += ShownValue(v);
  return text;
}

// Between vertical sidewalls the groove adds one phase, of which only the part within one wave
// acts: the depth is taken modulo one wave, in double, so that 1e9 waves is no grating at all. A
// sloped sidewall carries the whole depth as a phase ramp across its width, which the order sums
// take in single precision: beyond kSlopedDepthLimit waves they would keep none of its digits.
constexpr float kSlopedDepthLimit = grating_rules::kSlopedDepthLimit;

using grating_rules::SlopedSidewalls;

// The groove phase in waves the order sums take: (reflection: -2) Zeta, within one wave for
// vertical sidewalls.
float GroovePhase(const Grooves& gr, bool reflection) {
  const double depth = (reflection ? -2.0 : 1.0) * gr.zeta;
  if (SlopedSidewalls(gr.a, gr.b, gr.c, gr.d)) return static_cast<float>(depth);
  return static_cast<float>(depth - std::trunc(depth));
}

bool GroovesHold(const std::array<float, 6>& v) {
  return grating_rules::GroovesHold(v[0], v[1], v[2], v[3], v[4]);
}

// A value in as few characters as it takes, for messages.
std::string Plain(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Ninc below the environment's index NVIRON ends the run at the line of the one that strays
// farther from 1: BEAM's index of 1e9 is the slip against a Ninc of 1, not the grating's line.
// `atLine` is the refusal of the grating's own line, when it says more than Ninc's bound.
[[noreturn]] void RefuseIncidenceBelowEnvironment(EngineContext& context, float ninc, float nviron,
                                                  const std::optional<std::string>& atLine) {
  const std::string text =
      "Ninc=" + Plain(ninc) + " is below the environment's index " + Plain(nviron);
  if (const std::optional<std::string> line = EnvironmentLineAtFault(context, nviron, ninc)) {
    DropFatalDetail(context);
    AbortRun(context, "ABORT: " + text + ", in " + *line);
  }
  RefuseCommandValue(context, atLine.value_or(text));
}

// The grooves' corners, period and depth; from COMMAND.DAT, the line that holds the period.
std::optional<std::string> AskGrooveShape(EngineContext& context, Grooves& gr) {
  const std::string prompt = "     Grating parameters (A,B,C,D,Period,Zeta):";
  std::array<float, 6> v{};
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, prompt, [&v](ListDirectedReader& reader) {
      return ReadEvery(reader, v[0], v[1], v[2], v[3], v[4], v[5]) && GroovesHold(v) &&
             v[4] / 2 < kLongestPeriod;
    });
  } else {
    context.io.console->Write(Window::kDialogue, prompt);
    const std::array<float, 3> first = ReadCommandValueTriple(context);
    const int firstLine = CommandLineNumber(context);
    WriteDialogue(context, ShownValues({first[0], first[1], first[2]}));
    const std::array<float, 3> second = ReadCommandValueTriple(context);
    WriteDialogue(context, ShownValues({second[0], second[1], second[2]}));
    v = {first[0], first[1], first[2], second[0], second[1], second[2]};
    if (!GroovesHold(v)) {
      RefuseCommandValues(context,
                          "The groove corners A=" + Plain(v[0]) + ", B=" + Plain(v[1]) + ", C=" +
                              Plain(v[2]) + ", D=" + Plain(v[3]) + " with Period=" + Plain(v[4]) +
                              " break A <= B <= C <= D, A < D, D - A <= Period",
                          firstLine);
    }
  }
  if (!grating_rules::DepthCarried(v[0], v[1], v[2], v[3], v[5])) {
    RefuseCommandValue(context, "The groove depth Zeta=" + Plain(v[5]) +
                                    " climbs sloped sidewalls (A < B or C < D) by more than " +
                                    Plain(kSlopedDepthLimit) +
                                    " waves, whose phase single precision cannot carry across "
                                    "them (vertical sidewalls, A = B and C = D, take any depth)");
  }
  const std::optional<std::string> periodLine = CommandLineJustRead(context);
  gr = {v[0], v[1], v[2], v[3], v[4], v[5], gr.al, gr.ag};
  WriteEchoLine(context, "Parameters: A,B,C", "1P, 3G16.8", {v[0], v[1], v[2]});
  WriteEchoLine(context, "D,Period,Zeta", "1P, 3G16.8", {v[3], v[4], v[5]});
  return periodLine;
}

void AskGrooves(EngineContext& context, GratingAnswers& g) {
  GratingSetup& s = g.setup;
  const std::string typePrompt = "\n     Reflection or Transmission type grating (R/T)? ";
  if (context.modes.INTERACTIVE) {
    s.reflection =
        ReadKeyword(context, {.prompt = typePrompt, .check = IsOneOf("RT")}, 1)[0] == 'R';
  } else {
    context.io.console->Write(Window::kDialogue, typePrompt);
    WriteDialogue(context, s.reflection ? "R" : "T");
  }
  WriteEchoLine(context, "Reflection/Transmission", "A1", {std::string(s.reflection ? "R" : "T")});
  if (context.modes.ATTENDED) ShowMessage(context, s.reflection ? 160 : 161);
  Grooves& gr = g.grooves;
  g.gratingLine = AskGrooveShape(context, gr);
  const std::optional<std::string>& periodLine = g.gratingLine;
  // An amplitude coefficient beyond 1 would send more power into the orders than arrives, from
  // a command file as much as from the keyboard.
  auto seen = std::make_shared<std::array<float, 2>>();
  const auto amplitudes =
      ReadRealPair(context, {.prompt = std::string("     Land, Groove amplitude") +
                                       (s.reflection ? " reflection " : " transmission ") +
                                       "coefficients (AL,AG): ",
                             .echo = "AL,AG",
                             .check =
                                 [seen](const std::array<float, 2>& v) {
                                   *seen = v;
                                   return grating_rules::AmplitudesAccepted(v[0], v[1]);
                                 },
                             .checkFileValues = true,
                             .onFileRefusal = CommandValueRefusalAs([seen] {
                               return "The amplitude coefficients AL=" + Plain((*seen)[0]) +
                                      ", AG=" + Plain((*seen)[1]) + " lie outside -1 to 1";
                             })});
  gr.al = amplitudes[0];
  gr.ag = amplitudes[1];
  if (context.modes.ATTENDED) ShowMessage(context, 164);
  const float nviron = context.beamst.NVIRON;
  if (s.reflection) {
    const std::string prompt = "     Refractive index of the medium of incidence (Ninc): ";
    if (context.modes.INTERACTIVE) {
      s.ninc = ReadReal(context, {.prompt = prompt, .check = [nviron](const float& v) {
                                    return grating_rules::IncidenceIndexAccepted(v, nviron);
                                  }});
    } else {
      context.io.console->Write(Window::kDialogue, prompt);
      s.ninc = ReadCommandValuePair(context)[1];
      WriteDialogue(context, ShownValue(s.ninc));
      if (!grating_rules::IncidenceIndexAccepted(s.ninc, nviron)) {
        RefuseIncidenceBelowEnvironment(context, s.ninc, nviron, std::nullopt);
      }
    }
    s.nsub = 1;
  } else {
    const auto seen = std::make_shared<std::array<float, 2>>();
    const auto n = ReadRealPair(
        context,
        {.prompt = "     Refractive indices of substrate and medium of incidence (Nsub,Ninc): ",
         .check =
             [nviron, seen](const std::array<float, 2>& v) {
               *seen = v;
               return grating_rules::SubstrateIndexAccepted(v[0]) &&
                      grating_rules::IncidenceIndexAccepted(v[1], nviron);
             },
         .checkFileValues = true,
         .onFileRefusal =
             [nviron, seen](EngineContext& c) {
               RefuseIncidenceBelowEnvironment(
                   c, (*seen)[1], nviron,
                   "Nsub below 1 or Ninc below the environment's index " + ShownValue(nviron));
             }});
    s.nsub = n[0];
    s.ninc = n[1];
  }
  WriteEchoLine(context, "Nsub,Ninc", "1P, 2G16.8", {s.nsub, s.ninc});
  const float nd = s.reflection ? s.ninc : s.nsub;
  s.F = s.reflection ? 1.0f : s.ninc / s.nsub;
  s.PERXD = 0;
  s.PERYD = gr.period * nd;
  if (!grating_rules::PeriodResolvable(s.PERYD)) {
    // The period alone, or the index that multiplies it: the line of the one that reaches the
    // bound is named.
    const std::optional<std::string> line =
        gr.period < kLongestPeriod ? CommandLineJustRead(context) : periodLine;
    AbortRun(context,
             "ABORT: The grating period " + Plain(gr.period) + " is " + Plain(s.PERYD) +
                 " wavelengths in " +
                 (s.reflection ? "the medium of incidence, Ninc=" : "the substrate, Nsub=") +
                 Plain(nd) + ", " + Plain(kLongestPeriod) +
                 " or more: its orders cannot be resolved by any mesh" +
                 (line ? ", in " + *line : std::string()));
  }
}

void LogAnswers(EngineContext& context, const GratingAnswers& g) {
  const GratingSetup& s = g.setup;
  if (s.reflection) {
    LogValues(context, "/, 24X, \"REFLECTION DIFFRACTION GRATING\", /, 24X, 30(\"*\"), /");
  } else {
    LogValues(context, "/, 23X, \"TRANSMISSION DIFFRACTION GRATING\", /, 23X, 32(\"*\"), /");
  }
  if (g.fromFile) {
    LogValues(context,
              std::string("5X, \"") + (s.reflection ? "Reflection" : "Transmission") +
                  " coefficients imported from \", A, \" file \", A8, /, 5X, \"Grating periods "
                  "along X and Y= \", F8.4, \",\", F8.4",
              {std::string(g.file.encoding == "Binary" ? "Binary" : "ASCII "), g.fileName,
               g.file.PERX, g.file.PERY});
  } else {
    const Grooves& gr = g.grooves;
    LogValues(context,
              "5X, \"A=\", F8.4, 7X, \"B=\", F8.4, 7X, \"C=\", F8.4, 7X, \"D=\", F8.4, /, 5X, "
              "\"Period=\", F8.4, 2X, \"Zeta=\", F8.4, 4X, \"AL=\", F8.4, 6X, \"AG=\", F8.4",
              {gr.a, gr.b, gr.c, gr.d, gr.period, gr.zeta, gr.al, gr.ag});
  }
  if (s.reflection) {
    LogValues(context, "/, 5X, \"Refractive index of medium of incidence=\", F9.5", {s.ninc});
  } else {
    LogValues(context,
              "/, 5X, \"Substrate's refractive index=\", F9.5, /, /, 5X, \"Refractive index of "
              "medium of incidence=\", F9.5",
              {s.nsub, s.ninc});
  }
  if (s.compress != Spread::kNone) {
    LogValues(context, "5X, \"Compress incident \", A", {SpreadText(s.compress)});
  }
  if (s.ninc > context.beamst.NVIRON) {
    LogValues(context, "5X, \"Top of the medium of incidence is \", A", {SurfaceText(s.surf1)});
  }
  LogValues(context, "/, 5X, \"Refractive index of emergent environment= \", F7.4", {s.nemerg});
  if (s.decompress == Spread::kNone) return;
  if (s.reflection) {
    LogValues(context, "5X, \"Decompress reflected \", A", {SpreadText(s.decompress)});
    LogValues(context, "5X, \"Top of the medium of incidence is \", A", {SurfaceText(s.surf1)});
  } else {
    LogValues(context, "5X, \"Decompress transmitted \", A", {SpreadText(s.decompress)});
    LogValues(context, "5X, \"Bottom of the substrate is \", A", {SurfaceText(s.surf2)});
  }
}

void AskFrames(EngineContext& context, GratingSetup& s) {
  const FrameAngles angles = AskFrames(
      context,
      {168, "\n     Grating orientation (Theta0,Phi0,Psi0): ", "Grating Theta,Phi,Psi",
       "/, 5X, \"Grating coordinates:  Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, \"Psi=\", F6.2",
       "5X, \"Emergent coordinates: Theta=\", F6.2, 5X, \"Phi=\", F6.2, 5X, \"Psi=\", F6.2"});
  s.gratingAngles = angles.element;
  s.emergentAngles = angles.emergent;
}

// Orders the emergent mesh's band does not hold travel on unseen: the run says how much of the
// power they carry (NoteLightBeyondMesh), naming them and the line that names the grating (the
// grooves' period, or the coefficient file), and goes on with the orders the mesh holds, which it
// computes whole. A finer mesh widens the band to them. Orders are named by k, or as (l,k) when
// the grating has orders along X' too, "part of" one whose spread of directions lies astride the
// band's edge.
void NoteOrdersBeyondBand(EngineContext& context, const OrdersBeyondBand& beyond,
                          const std::optional<std::string>& gratingLine) {
  const auto signedNumber = [](int m) {
    return m > 0 ? "+" + std::to_string(m) : std::to_string(m);
  };
  std::string named;
  for (const OrderPastTheBand& o : beyond.orders) {
    named += (named.empty() ? "" : ", ") + std::string(o.part ? "part of " : "") +
             (beyond.alongX ? "(" + signedNumber(o.l) + "," + signedNumber(o.k) + ")"
                            : signedNumber(o.k));
  }
  NoteLightBeyondMesh(context, beyond.share,
                      "reaching the grating goes into diffraction orders that propagate in "
                      "directions past the emergent mesh's band edge (orders " +
                          named + "), which it does not hold",
                      "a finer mesh (a smaller pixel LMAX/NMAX, LMAY/NMAY) holds them", gratingLine,
                      "the grating of");
}

void AskPropagation(EngineContext& context, float peryd) {
  PROPSTEP& step = context.propstep;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  if (!step.PROPZ) return;
  const double cr = context.beamst.CR;
  const float u =
      static_cast<float>(std::fabs(cr) * step.RA / std::sqrt(1 + cr * cr * step.RA * step.RA));
  step.DGUIDE = 1.0f / (10.0f / peryd + 2 * u);
  step.SMAX = std::min(1.0f / peryd + u, 0.99f);
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
}

}  // namespace

int ApplyDiffractionGrating(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 140);
  if (context.modes.ATTENDED) ShowMessage(context, 142);
  const BEAMST& beamst = context.beamst;
  const BSTATS& stats = context.bstats;
  if (beamst.CR != 0.0) {
    const double radius =
        stats.DIAM / 2.0 + std::hypot(stats.CENX - beamst.XC, stats.CENY - beamst.YC);
    if (CheckCurvatureSampling(context, std::fabs(beamst.CR) * radius, kAbortMessage) ==
        SamplingVerdict::kCancel) {
      block.Cancel();
      return 2;
    }
  }

  GratingAnswers g;
  const FileChoice choice = AskFileName(context, g);
  if (choice == FileChoice::kCancel) {
    block.Cancel();
    return 2;
  }
  g.fromFile = choice == FileChoice::kFile;
  if (g.fromFile) {
    if (!ReadFile(context, g)) {
      block.Cancel();
      return 2;
    }
  } else {
    AskGrooves(context, g);
  }
  GratingSetup& s = g.setup;
  const MediaIndices media{context.beamst.NVIRON, s.ninc, s.nsub};
  const SurfaceAnswers entry = AskEntrance(context, media);
  s.compress = entry.spread;
  s.surf1 = entry.surface;
  s.nemerg = AskEmergentIndex(
      context, "\n     Refractive index of emergent environment (NVIRON): ", media, s.reflection);
  const ExitAnswers exit = AskExit(context, media, s.reflection, s.nemerg, entry);
  s.decompress = exit.decompress;
  (s.reflection ? s.surf1 : s.surf2) = exit.surface;
  PauseInStepMode(context);
  LogAnswers(context, g);

  PROPSTEP& step = context.propstep;
  step.RA = 2 * stats.DIAM;
  step.QUASIV = false;
  AskFrames(context, s);
  AskPropagation(context, s.PERYD);
  if (context.modes.STEP) ShowMessage(context, 100);

  std::optional<GrooveOrders> grooveOrders;
  GratingOrders orders;
  if (g.fromFile) {
    orders.file = &g.file;
  } else {
    const Grooves& gr = g.grooves;
    const int n = static_cast<int>(2 * s.PERYD);
    const float phi = GroovePhase(gr, s.reflection);
    grooveOrders = ComputeGrooveOrders(gr.a / gr.period, gr.b / gr.period, gr.c / gr.period,
                                       gr.d / gr.period, phi, gr.al, gr.ag, n);
    orders.grooves = &*grooveOrders;
  }
  if (!EnterSpectrum(context)) {
    AbortRun(context, "ABORT: The mesh cannot be transformed (NMAX=" +
                          std::to_string(context.mesh.NMAX) + ")");
  }
  ShowMessage(context, 180);
  const OrdersBeyondBand beyond = FindOrdersBeyondBand(context, s, orders);
  const bool inSpace = MapGratingSpectrum(context, s, orders, OrderLanes::kWidest, true);
  if (!inSpace && !LeaveSpectrum(context)) {
    AbortRun(context, "ABORT: The mesh cannot carry this propagation (LMAX=" +
                          std::to_string(context.mesh.LMAX) + ")");
  }
  NoteOrdersBeyondBand(context, beyond, g.gratingLine);
  return 1;
}

}  // namespace lumavert
