#include "engine/waveoptics/incident_beam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/beam_rules.h"
#include "common/numbers.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/waveoptics/aberration_input.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/dialog_fields.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/mesh_parameters_dialog.h"
#include "engine/waveoptics/mode_orders.h"

namespace lumavert {
namespace {

using Pair = std::array<float, 2>;
using IntegerPair = std::array<int, 2>;

// Orders beyond this make the polynomials of the LG and HG sources overflow on any useful mesh,
// and no longer fit the recorded order fields.
constexpr int kMaxOrder = beam_rules::kMostOrder;

// The parameters of one run of BEAM.
struct BeamRequest {
  std::string type;  // "UB", "SG", "GG", "LG", "HG" or "LD"
  IncidentBeam beam;
  // The lines of COMMAND.DAT that hold the centre, the aperture radius and the profile's widths:
  // a beam the mesh cannot hold is refused after the mesh lines, naming the line of the value
  // that puts it off the mesh.
  std::optional<std::string> centreLine, apertureLine, widthLine;
  // A general Gaussian's widths come from three lines, a along X, c along Y and b across both.
  std::optional<std::string> aLine, bLine, cLine;
  // The mesh's LMAX,LMAY line: a pixel far wider than the beam is the mesh's slip.
  std::optional<std::string> meshLine;
};

void WriteRecords(EngineContext& context, Window window, const FormattedOutput& output) {
  for (const std::string& record : output.records) {
    context.io.console->WriteRecord(window, record);
  }
}

// The prompt of a format whose last record stays open for the answer.
std::string PromptText(std::string_view format) {
  const FormattedOutput output = FormatRecords(format, {});
  std::string text;
  for (std::size_t i = 0; i < output.records.size(); ++i) {
    text += output.records[i];
    if (i + 1 < output.records.size() || !output.keepOpen) text += '\n';
  }
  return text;
}

std::string SourceMenu() {
  const std::string rule = "5X, \"" + std::string(68, '_') + "\"";
  return PromptText("/, 5X, \"The following options are available:\", /, " + rule +
                    ", //, T6, \"Uniform Beam      (UB)\", T30, \"Simple Gaussian  (SG)\", T55, "
                    "\"General Gaussian (GG)\", /, T6, \"Laguerre Gaussian (LG)\", T30, "
                    "\"Hermite Gaussian (HG)\", T55, \"Laser Diode      (LD)\", /, " +
                    rule + ", //, 5X, \"Enter desired option (UB,SG,GG,HG,LG,LD): \", $");
}

bool IsSourceType(const std::string& word) {
  for (const char* type : {"UB", "SG", "GG", "LG", "HG", "LD"}) {
    if (word == type) return true;
  }
  return false;
}

std::string ReadSourceType(EngineContext& context) {
  return ReadKeyword(
      context,
      {.prompt = SourceMenu(),
       .echo = "Type: UB/SG/GG/LG/HG/LD",
       .echoFormat = "A2",
       .check = IsSourceType,
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("Unknown beam type (not UB, SG, GG, LG, HG or LD)")},
      2);
}

// NVIRON: a blank answer is free space.
float ReadEnvironmentIndex(EngineContext& context) {
  const std::string prompt = PromptText(
      "/, 5X, \"Environment's refractive index; press RETURN if free space (NVIRON): \", $");
  if (!context.modes.INTERACTIVE) {
    return ReadReal(context,
                    {.prompt = prompt,
                     .echo = "Index of environment",
                     .check = beam_rules::EnvironmentIndexAccepted,
                     .checkFileValues = true,
                     .onFileRefusal = CommandValueRefusal("The environment's index is below 1")});
  }
  Console& console = *context.io.console;
  float index = 1.0f;
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    const std::string answer = console.ReadKeyboard().substr(0, 20);
    if (OnlySpaces(answer)) {
      index = 1.0f;
      break;
    }
    ListDirectedReader reader(answer);
    reader.Read(index);
    if (reader.Result().ok() && reader.Result().filled == 1 && index >= 1.0f) break;
    TellRefusedAnswer(context, "an index of 1 or more is expected");
  }
  WriteEchoLine(context, "Index of environment", "1P, G16.8", {index});
  return index;
}

float ReadApertureRadius(EngineContext& context, std::string_view prompt, std::string echo) {
  return ReadReal(context,
                  {.prompt = std::string(prompt),
                   .echo = std::move(echo),
                   .check = beam_rules::PositiveLength,
                   .checkFileValues = true,
                   .onFileRefusal = CommandValueRefusal("The aperture radius RA is not positive")});
}

void ReadUniformBeam(EngineContext& context, BeamRequest& request) {
  IncidentBeam& beam = request.beam;
  beam.source = UniformBeam{};
  beam.ra = ReadApertureRadius(context, "     Radius of aperture (RA): ", "Radius of aperture");
  request.apertureLine = CommandLineJustRead(context);
  LogValues(context,
            "/, 5X, \"Uniform Beam: BCX=\", F9.1, 3X, \"BCY=\", F9.1, 3X, \"RA=\", F9.1, /",
            {beam.bcx, beam.bcy, beam.ra});
}

void ReadSimpleGaussian(EngineContext& context, BeamRequest& request) {
  if (context.modes.ATTENDED) ShowMessage(context, 852);
  SimpleGaussian sg;
  const Pair radii = ReadRealPair(
      context, {.prompt = "     1/e (amplitude) radii of the beam (Rmin,Rmax): ",
                .echo = "1/e radii Rmin,Rmax",
                .check = [](const Pair& r) { return beam_rules::RadiiAccepted(r[0], r[1]); },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("A 1/e radius Rmin or Rmax is not positive")});
  request.widthLine = CommandLineJustRead(context);
  const Pair aperture = ReadRealPair(
      context, {.prompt = "     Aperture radius & major-axis orientation (RA,THETA): ",
                .echo = "RA,THETA",
                .check =
                    [&context](const Pair& v) {
                      return beam_rules::PositiveLength(v[0]) &&
                             AcceptedIfTyped(context, v[1] >= 0 && v[1] < 180);
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("The aperture radius RA is not positive")});
  request.apertureLine = CommandLineJustRead(context);
  sg.rmin = std::min(radii[0], radii[1]);
  sg.rmax = std::max(radii[0], radii[1]);
  sg.theta = aperture[1];
  IncidentBeam& beam = request.beam;
  beam.source = sg;
  beam.ra = aperture[0];
  LogValues(context,
            "/, 5X, \"Simple Gaussian: BCX=\", F9.1, 3X, \"BCY=\", F9.1, 3X, \"RA=\", F9.1, /, "
            "22X, \"THETA=\", F6.2, 4X, \"RMIN=\", F9.1, 2X, \"RMAX=\", F9.1, /",
            {beam.bcx, beam.bcy, beam.ra, sg.theta, sg.rmin, sg.rmax});
}

Complex ReadComplexParameter(EngineContext& context, std::string_view prompt, bool realAtLeast0) {
  const Pair v = ReadRealPair(
      context, {.prompt = std::string(prompt),
                .check = [realAtLeast0](const Pair& p) { return !realAtLeast0 || p[0] >= 0; }});
  return {v[0], v[1]};
}

// The three lines of the ellipse report that the guidance window and the log share.
const char* const kEllipseLines =
    "5X, \"Orientation of major axis of ellipse relative to X=\", F7.2, \"(deg)\", /, "
    "5X, \"Full width at half maximum intensity (minor axis)=\", E14.6, /, "
    "5X, \"Full width at half maximum intensity (major axis)=\", E14.6, /";

void ShowEllipseReport(EngineContext& context, const GaussianEllipse& e) {
  WriteRecords(
      context, Window::kGuidance,
      FormatRecords("18X, \"Cross-sectional Intensity Profile\", //, " +
                        std::string(kEllipseLines) + ", 5X, \"" + std::string(70, '_') + "\", /",
                    {e.psi, e.minorWidth, e.majorWidth}));
}

void LogEllipseReport(EngineContext& context, const GaussianEllipse& e) {
  LogValues(context,
            "5X, \"Cross-sectional Intensity Profile:\", //, " + std::string(kEllipseLines),
            {e.psi, e.minorWidth, e.majorWidth});
}

void ReadGeneralGaussian(EngineContext& context, BeamRequest& request) {
  if (context.modes.ATTENDED) ShowMessage(context, 854);
  Console& console = *context.io.console;
  GeneralGaussian gg;
  for (;;) {
    console.WriteRecord(Window::kDialogue, "");
    gg.a = ReadComplexParameter(context,
                                "     Real and imaginary parts of a-parameter (a1,a2): ", true);
    request.aLine = CommandLineJustRead(context);
    gg.b = ReadComplexParameter(context,
                                "     Real and imaginary parts of b-parameter (b1,b2): ", false);
    request.bLine = CommandLineJustRead(context);
    gg.c = ReadComplexParameter(context,
                                "     Real and imaginary parts of c-parameter (c1,c2): ", true);
    request.cLine = CommandLineJustRead(context);
    if (CheckSource(gg) == SourceStatus::kOk) break;
    if (!context.modes.INTERACTIVE) {
      ShowMessage(context, 864);
      EndSession(context, kExitFatalInput);
    }
    ShowMessage(context, 862);
  }
  const GaussianEllipse ellipse = EllipseOf(gg);
  ShowEllipseReport(context, ellipse);
  console.WriteRecord(Window::kDialogue, "");
  IncidentBeam& beam = request.beam;
  beam.source = gg;
  beam.ra = ReadApertureRadius(context, "     Aperture radius (RA): ", "");
  request.apertureLine = CommandLineJustRead(context);
  WriteEchoLine(context, "(a1,a2)", "1P, 2G16.8", {gg.a.real(), gg.a.imag()});
  WriteEchoLine(context, "(b1,b2)", "1P, 2G16.8", {gg.b.real(), gg.b.imag()});
  WriteEchoLine(context, "(c1,c2)", "1P, 2G16.8", {gg.c.real(), gg.c.imag()});
  WriteEchoLine(context, "Aperture radius RA", "1P, G16.8", {beam.ra});
  LogValues(context,
            "/, 5X, \"General Gaussian: (BCX,BCY)=(\", F9.1, \",\", F9.1, \")\", 2X, \"RA=\", "
            "F9.1, /, 23X, \"(a1,a2)=(\", E14.7, \",\", E14.7, \")\", /, 23X, \"(b1,b2)=(\", "
            "E14.7, \",\", E14.7, \")\", /, 23X, \"(c1,c2)=(\", E14.7, \",\", E14.7, \")\", /",
            {beam.bcx, beam.bcy, beam.ra, gg.a.real(), gg.a.imag(), gg.b.real(), gg.b.imag(),
             gg.c.real(), gg.c.imag()});
  LogEllipseReport(context, ellipse);
}

void ReadLaguerreGaussian(EngineContext& context, BeamRequest& request) {
  if (context.modes.ATTENDED) ShowMessage(context, 856);
  LaguerreGaussian lg;
  // A typed Nr must not be negative; from a command file only the magnitude is held to 999.
  const IntegerPair orders = ReadGaussianOrders(
      context, GaussianFamily::kLaguerre,
      {.low = {beam_rules::kLaguerreOrders.low[0], beam_rules::kLaguerreOrders.low[1]},
       .high = {beam_rules::kLaguerreOrders.high[0], beam_rules::kLaguerreOrders.high[1]},
       .typedLow = {0, -kMaxOrder},
       .onFileRefusal = CommandValueRefusal("An order Nr or Na is beyond 999 in magnitude")});
  const Pair base = ReadRealPair(
      context,
      {.prompt = "     Base radius (1/e Gaussian amplitude) and orientation angle (R0,Theta): ",
       .echo = "R0,Theta",
       .check = PositiveLengthAndAngle(context),
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("The base radius R0 is not positive")});
  request.widthLine = CommandLineJustRead(context);
  lg.nr = orders[0];
  lg.na = orders[1];
  lg.r0 = base[0];
  lg.theta = base[1];
  IncidentBeam& beam = request.beam;
  beam.source = lg;
  beam.ra = ReadApertureRadius(context, "     Radius of aperture (RA): ", "Radius of aperture");
  request.apertureLine = CommandLineJustRead(context);
  LogValues(context,
            "/, 5X, \"Laguerre-Gaussian: BCX=\", F9.1, 3X, \"BCY=\", F9.1, 7X, \"RA=\", F12.2, "
            "/, 24X, \"Radial & azimuthal order-parameters (Nr,Na)=(\", I2, \",\", I2, \")\", "
            "/, 24X, \"Base radius R0=\", F12.2, 11X, \"THETA=\", F7.2",
            {beam.bcx, beam.bcy, beam.ra, lg.nr, lg.na, lg.r0, lg.theta});
}

void ReadHermiteGaussian(EngineContext& context, BeamRequest& request) {
  if (context.modes.ATTENDED) ShowMessage(context, 858);
  HermiteGaussian hg;
  const IntegerPair orders = ReadGaussianOrders(
      context, GaussianFamily::kHermite,
      {.low = {beam_rules::kHermiteOrders.low[0], beam_rules::kHermiteOrders.low[1]},
       .high = {beam_rules::kHermiteOrders.high[0], beam_rules::kHermiteOrders.high[1]},
       .typedLow = {0, 0},
       .onFileRefusal = CommandValueRefusal("An order Nx or Ny is negative or beyond 999")});
  const Pair radii = ReadRealPair(
      context, {.prompt = "     Base radii (1/e Gaussian amplitude) along X,Y axes (RX0,RY0): ",
                .echo = "Base 1/e radii RX0,RY0",
                .check = [](const Pair& r) { return beam_rules::RadiiAccepted(r[0], r[1]); },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("A base radius RX0 or RY0 is not positive")});
  request.widthLine = CommandLineJustRead(context);
  const Pair aperture = ReadRealPair(
      context, {.prompt = "     Aperture radius & orientation angle (RA,THETA): ",
                .echo = "RA,THETA",
                .check = PositiveLengthAndAngle(context),
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("The aperture radius RA is not positive")});
  request.apertureLine = CommandLineJustRead(context);
  hg.nx = orders[0];
  hg.ny = orders[1];
  hg.rx0 = radii[0];
  hg.ry0 = radii[1];
  hg.theta = aperture[1];
  IncidentBeam& beam = request.beam;
  beam.source = hg;
  beam.ra = aperture[0];
  LogValues(context,
            "/, 5X, \"Hermite-Gaussian: BCX=\", F9.1, 3X, \"BCY=\", F9.1, 4X, \"RA=\", F12.2, "
            "/, 23X, \"Base radii (RX0,RY0)=(\", F12.2, \",\", F12.2, \")\", "
            "/, 23X, \"Order parameters (Nx,Ny)=(\", I2, \",\", I2, \")\", 3X, \"THETA=\", F7.2",
            {beam.bcx, beam.bcy, beam.ra, hg.rx0, hg.ry0, hg.nx, hg.ny, hg.theta});
}

bool DivergenceDefined(const std::array<float, 3>& v) {
  return beam_rules::DivergenceAccepted(v[0], v[1]);
}

void ReadLaserDiode(EngineContext& context, BeamRequest& request) {
  if (context.modes.ATTENDED) ShowMessage(context, 860);
  LaserDiode diode;
  const std::array<float, 3> angles = ReadRealTriple(
      context, {.prompt = "     FWHM divergence angles and astigmatism (PHI,PSI,DELTA): ",
                .echo = "PHI,PSI,DELTA",
                .check = DivergenceDefined,
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal(
                    "A divergence angle PHI or PSI lies outside (0,180) degrees")});
  diode.phi = angles[0];
  diode.psi = angles[1];
  diode.delta = std::fabs(angles[2]);
  diode.theta =
      ReadReal(context, {.prompt = "     Orientation of the laser diode junction (THETA): ",
                         .echo = "Orientation angle THETA",
                         .check = [](float t) { return t >= 0 && t < 180; }});
  LaserDiodeBeam made;
  diode.z0 = ReadReal(
      context,
      {.prompt = "     Distance from the mid-point between waists (Z0): ",
       .echo = "Distance from waist Z0",
       .check =
           [&diode, &made](float z0) {
             LaserDiode trial = diode;
             trial.z0 = z0;
             return MakeLaserDiodeBeam(trial, made) == SourceStatus::kOk;
           },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("The distance Z0 leaves the beam no finite aperture")});
  // The diode's aperture and widths both follow from Z0.
  request.apertureLine = request.widthLine = CommandLineJustRead(context);
  IncidentBeam& beam = request.beam;
  beam.source = made;
  beam.ra = made.ra;
  LogValues(context,
            "/, 5X, \"Laser Diode: BCX=\", F9.1, 3X, \"BCY=\", F9.1, 3X, \"THETA=\", F6.2, /, "
            "18X, \"PHI=\", F6.2, 6X, \"PSI=\", F6.2, 6X, \"DELTA=\", F9.4, //, 5X, "
            "\"Propagation distance Z0=\", F10.2",
            {beam.bcx, beam.bcy, diode.theta, diode.phi, diode.psi, diode.delta, diode.z0});
}

void ReadSourceParameters(EngineContext& context, BeamRequest& request) {
  const std::string& type = request.type;
  if (type == "UB") ReadUniformBeam(context, request);
  if (type == "SG") ReadSimpleGaussian(context, request);
  if (type == "GG") ReadGeneralGaussian(context, request);
  if (type == "LG") ReadLaguerreGaussian(context, request);
  if (type == "HG") ReadHermiteGaussian(context, request);
  if (type == "LD") ReadLaserDiode(context, request);
}

// The mesh the beam is put on, as typed into the dialog or read from COMMAND.DAT, checked
// against the arrays. The run ends on a mesh that cannot be used.
void AskMesh(EngineContext& context, BeamRequest& request) {
  MESH& mesh = context.mesh;
  const int ndim = context.sizes.NDIM;
  if (context.modes.INTERACTIVE) {
    float length = 10.0f * request.beam.ra;
    if (request.beam.ra > 1.0f) length = std::round(length);
    mesh.Set(ndim, ndim, length, length);
  } else {
    MESH read;
    ReadMeshLines(context, read);
    request.meshLine = CommandLineJustRead(context);
    mesh.Set(read.NMAX, read.NMAY, read.LMAX, read.LMAY);
  }
  if (context.modes.ATTENDED) {
    Console& console = *context.io.console;
    console.Focus(Window::kGuidance);
    ShowMeshParametersDialog(context);
    console.Focus(Window::kDialogue);
  }
  if (!(mesh.LMAY > 0) || !(mesh.LMAX > 0) || mesh.NMAX <= 0 || mesh.NMAY <= 0) {
    RefuseUnusableMesh(context, mesh);
  }
  if (mesh.Degenerate()) {
    TellDegenerateMesh(context, mesh);
    ShowMessage(context, 247);
    EndSession(context, kExitFatalInput);
  }
  if (mesh.NMAX > ndim || mesh.NMAY > ndim) RefuseUnusableMesh(context, mesh);
  mesh.Set(mesh.NMAX, mesh.NMAY, mesh.LMAX, mesh.LMAY);
}

void RecordMesh(EngineContext& context) {
  const MESH& mesh = context.mesh;
  WriteEchoLine(context, "NMAX,NMAY", "2I6", {mesh.NMAX, mesh.NMAY});
  WriteEchoLine(context, "LMAX,LMAY", "1P, 2G16.8", {mesh.LMAX, mesh.LMAY});
}

// The index (1-based) of the mesh point nearest to `at` along an axis, before it is held to the
// mesh's edges: outside 1 to `count` when `at` lies off the mesh.

bool CentreOffMesh(const MESH& mesh, const IncidentBeam& beam) {
  const double x = NearestIndex(beam.bcx, mesh.DX, mesh.NMAXH);
  const double y = NearestIndex(beam.bcy, mesh.DY, mesh.NMAYH);
  return !(x >= 1 && x <= mesh.NMAX && y >= 1 && y <= mesh.NMAY);
}

// The mesh points within RA of the beam centre.
MeshSpan ApertureSpread(const MESH& mesh, const IncidentBeam& beam) {
  return ApertureSpan(mesh, beam.bcx, beam.bcy,
                      [&beam](float x, float y) { return std::sqrt(x * x + y * y) <= beam.ra; });
}

// The mesh points the filled beam lights, in either component; the scan ends once two X and two
// Y are found, within a row or two of the first lit point for any beam the mesh samples.
MeshSpan LitSpread(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                   const ComplexArray& ay) {
  MeshSpan spread;
  int j0 = 0, k0 = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const Complex* x = beamst.AXON ? ax.column(k) : nullptr;
    const Complex* y = beamst.AYON ? ay.column(k) : nullptr;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const bool lit = (x && std::norm(x[j - 1]) > 0) || (y && std::norm(y[j - 1]) > 0);
      if (!lit) continue;
      if (spread.xs == 0) {
        spread = {1, 1};
        j0 = j;
        k0 = k;
      }
      if (j != j0) spread.xs = 2;
      if (k != k0) spread.ys = 2;
      if (spread.xs == 2 && spread.ys == 2) return spread;
    }
  }
  return spread;
}

// The lines that hold the widths along the axes the light does not span: a general Gaussian's a
// (along X), c (along Y) and, when it couples them, b. One line is named with its text, as
// DescribeLine names it; several, which together leave the beam without light, by their numbers
// ("line 15 of COMMAND.DAT and line 17 of COMMAND.DAT").
std::optional<std::string> WidthLines(const BeamRequest& request, NarrowAxes narrow) {
  if (!std::holds_alternative<GeneralGaussian>(request.beam.source)) return request.widthLine;
  const GeneralGaussian& gg = std::get<GeneralGaussian>(request.beam.source);
  std::vector<std::optional<std::string>> named;
  if (narrow.x) named.push_back(request.aLine);
  if (gg.b.real() != 0) named.push_back(request.bLine);
  if (narrow.y) named.push_back(request.cLine);
  if (named.size() == 1) return named.front();
  std::string lines;
  for (const std::optional<std::string>& line : named) {
    if (!line) return std::nullopt;
    lines += (lines.empty() ? "" : " and ") + line->substr(0, line->find(": "));
  }
  return lines;
}

// The profile's narrowest 1/e radius, to set against the mesh's spacing.
float NarrowestWidth(const IncidentBeam& beam) {
  const SourceProfile& source = beam.source;
  if (const auto* sg = std::get_if<SimpleGaussian>(&source)) return sg->rmin;
  if (const auto* lg = std::get_if<LaguerreGaussian>(&source)) return lg->r0;
  if (const auto* hg = std::get_if<HermiteGaussian>(&source)) return std::min(hg->rx0, hg->ry0);
  if (const auto* ld = std::get_if<LaserDiodeBeam>(&source)) return std::min(ld->w1, ld->w2);
  if (const auto* gg = std::get_if<GeneralGaussian>(&source)) {
    const float steepest = std::max(gg->a.real(), gg->c.real());
    return steepest > 0 ? static_cast<float>(1.0 / std::sqrt(kPi * steepest)) : beam.ra;
  }
  return beam.ra;
}

// Why the beam gives the mesh no width to carry: no mesh point in its aperture, an aperture that
// holds points at a single X or Y only, or a profile that lights none of its points or those at a
// single X or Y; and, read from COMMAND.DAT, the line of the value at fault: the centre's when it
// lies off the mesh (with the mesh's extent), else the aperture radius's or the widths' (too
// narrow for the spacing; a general Gaussian's a, b or c lines).
std::string NarrowBeamText(const MESH& mesh, const BeamRequest& request, const MeshSpan& lit) {
  const IncidentBeam& beam = request.beam;
  const auto shown = [](float value) { return FieldText("1P, G12.5", value); };
  const std::string aperture = "The aperture of radius RA=" + shown(beam.ra) +
                               " about (BCX,BCY)=(" + shown(beam.bcx) + "," + shown(beam.bcy) + ")";
  const MeshSpan held = ApertureSpread(mesh, beam);
  const NarrowAxes narrowAperture = NarrowAlong(mesh, held);
  // What the beam's light spans, the axes it fails along, the beam's own length set against the
  // spacing there (RA, or the profile's narrowest width), and the line of that length.
  std::string text = aperture;
  NarrowAxes narrow{true, true};
  float length = beam.ra;
  std::optional<std::string> line = request.apertureLine;
  std::string own;
  if (held.xs == 0) {
    text += " holds no mesh point";
  } else if (narrowAperture.any()) {
    narrow = narrowAperture;
    text += " holds " + SingleAlong(mesh, narrow) + " alone";
    own = ", too few to sample a beam";
  } else {
    if (lit.xs == 0) {
      text += " holds no light at its mesh points (spacing DX=" + shown(mesh.DX) +
              ", DY=" + shown(mesh.DY) + ")";
    } else {
      narrow = NarrowAlong(mesh, lit);
      text += " lights " + SingleAlong(mesh, narrow) + " alone";
      own = ": the profile is too narrow for the spacing";
    }
    length = NarrowestWidth(beam);
    line = WidthLines(request, narrow);
  }
  // Of that length and the spacing, the one that strays farther from a wavelength is the slip:
  // RA 1e-30 on the demo's mesh, or a pixel of 3.9e6 (LMAX 1e9) under a beam of radius 100.
  const float spacing = !narrow.x                                        ? mesh.DY
                        : !narrow.y                                      ? mesh.DX
                        : StrayFromOne(mesh.DX) >= StrayFromOne(mesh.DY) ? mesh.DX
                                                                         : mesh.DY;
  if (request.meshLine && StrayFromOne(spacing) > StrayFromOne(length)) {
    text += ": the mesh (LMAX=" + shown(mesh.LMAX) + " over " + std::to_string(mesh.NMAX) +
            ", LMAY=" + shown(mesh.LMAY) + " over " + std::to_string(mesh.NMAY) +
            " points) is too coarse to sample the beam";
    line = request.meshLine;
  } else {
    text += own;
  }
  // At the keyboard the mesh is asked again, which is what the user changes there.
  if (request.centreLine && CentreOffMesh(mesh, beam)) {
    text += ": its centre lies off the mesh, X from " + shown(mesh.X(1)) + " to " +
            shown(mesh.X(mesh.NMAX)) + ", Y from " + shown(mesh.Y(1)) + " to " +
            shown(mesh.Y(mesh.NMAY));
    line = request.centreLine;
  }
  return line ? text + ", in " + *line : text;
}

// The magnitudes of ABERR, the lines a note on the aberration phase may name.
constexpr AberrationTerm kMagnitudes[] = {kC11, kC20, kC22, kC31, kC33, kC40, kC42, kC44,
                                          kC51, kC53, kC55, kC60, kC62, kC64, kC66, kC71,
                                          kC73, kC75, kC77, kC80, kC82, kC84, kC86, kC88};

// The largest change, in waves, of the aberration phase between neighbouring mesh points within
// the aperture: above half a wave the mesh no longer samples it (an aberration of 1e16 waves,
// which single precision holds to whole waves only, changes by far more).
double SteepestAberrationStep(const MESH& mesh, const ABERR& aberr, const IncidentBeam& beam) {
  if (KindOfAberrations(aberr) == AberrationKind::kNone || !(beam.ra > 0)) return 0;
  const auto count = static_cast<std::size_t>(mesh.NMAX) + 1;
  std::vector<double> previous(count, NAN), current(count, NAN);
  double steepest = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k) - beam.bcy;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j) - beam.bcx;
      const float r = std::sqrt(x * x + y * y);
      current[j] = r <= beam.ra ? AberrationPhase(aberr, r / beam.ra, PhaseAngle(x, y)) : NAN;
      // A NaN on either side compares false: only pairs within the aperture count.
      for (const double other : {current[j - 1], previous[j]}) {
        const double step = std::fabs(current[j] - other);
        if (step > steepest) steepest = step;
      }
    }
    std::swap(previous, current);
  }
  return steepest;
}

// GENL's note on a phase the mesh is too coarse for, for the beam's aberrations: in the log, and
// in a command-file run on stderr, naming the line of the largest magnitude. The beam is kept as
// computed.
void NoteUnsampledAberrations(EngineContext& context, const IncidentBeam& beam) {
  const double steepest = SteepestAberrationStep(context.mesh, context.aberr, beam);
  if (!(steepest > 0.5)) return;
  float largest = 0;
  for (const AberrationTerm term : kMagnitudes) {
    const float c = context.aberr.coefficients[term];
    if (std::fabs(c) > std::fabs(largest)) largest = c;
  }
  char steps[32];
  std::snprintf(steps, sizeof steps, "%.4g", steepest);
  const std::string text =
      "Note: Mesh is too coarse for the aberration phase-factor: it changes "
      "by up to " +
      std::string(steps) + " waves between neighbouring mesh points, where half a wave samples it";
  std::optional<std::string> line = LineOfFileNumber(context, largest);
  // "line 22 of COMMAND.DAT", without the record's text.
  if (line) line = line->substr(0, line->find(':'));
  ShowAndLog(context, "");
  ShowAndLog(context, "     " + text);
  if (line) ShowAndLog(context, "     (the aberration of " + *line + ")");
  if (!context.modes.INTERACTIVE) {
    WarnOnStandardError(context, text + (line ? ", in " + *line : std::string()));
  }
}

// Fills AX and AY; false when the interactive user is to choose another mesh.
bool FillBeam(EngineContext& context, const BeamRequest& request) {
  ShowMessage(context, 45);
  ABERR none;
  none.ABTYPE = "None   ";
  // The laser diode carries no aberration, whatever the record holds.
  const bool diode = std::holds_alternative<LaserDiodeBeam>(request.beam.source);
  EngineArrays& a = context.arrays;
  const SourceStatus status = FillIncidentBeam(request.beam, diode ? none : context.aberr,
                                               context.mesh, context.beamst, a.AX, a.AY);
  const MeshSpan lit = status == SourceStatus::kOk
                           ? LitSpread(context.mesh, context.beamst, a.AX, a.AY)
                           : MeshSpan{};
  if (status == SourceStatus::kOk && !NarrowAlong(context.mesh, lit).any()) return true;
  if (status == SourceStatus::kOk || status == SourceStatus::kEmptyAperture) {
    const std::string text = NarrowBeamText(context.mesh, request, lit);
    if (!context.modes.INTERACTIVE) AbortRun(context, "ABORT: " + text);
    const std::string note = "     " + text + ": please choose another mesh";
    context.io.console->WriteRecord(Window::kDialogue, note);
    LogRecord(context, note);
    return false;
  }
  AbortRun(context, "ABORT: The beam cannot be normalized on this mesh (its intensity overflows)");
}

}  // namespace

PolarizationState SetPolarizationState(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 280);
  const Pair state = ReadRealPair(
      context,
      {.prompt = "     State of polarization (Rho,Eta): ",
       .echo = "Polarization RHO,ETA",
       .check = [](const Pair& v) { return std::fabs(v[0]) <= 360 && std::fabs(v[1]) <= 45; }});
  const PolarizationState polarization = ComputePolarizationState(state[0], state[1]);
  LogValues(context, "/, 5X, \"Polarization state: Rho=\", F8.4, 5X, \"Eta=\", F8.4",
            {polarization.rho, state[1]});
  if (polarization.AXON) context.beamst.AXON = true;
  if (polarization.AYON) context.beamst.AYON = true;
  return polarization;
}

int DefineIncidentBeam(EngineContext& context) {
  ShowMessage(context, 840);
  if (context.modes.ATTENDED) ShowMessage(context, 850);
  BEAMST& beamst = context.beamst;
  beamst.AXON = false;
  beamst.AYON = false;

  BeamRequest request;
  request.type = ReadSourceType(context);
  beamst.NVIRON = ReadEnvironmentIndex(context);
  KeepEnvironmentLine(context, beamst.NVIRON);
  const Pair centre = ReadRealPair(
      context, {.prompt = "     Beam center coordinates (BCX,BCY): ", .echo = "BCX,BCY"});
  request.centreLine = CommandLineJustRead(context);
  beamst.XC = request.beam.bcx = centre[0];
  beamst.YC = request.beam.bcy = centre[1];

  ReadSourceParameters(context, request);
  if (request.type != "LD") {
    ReadAberrations(context);
    request.beam.polarization = SetPolarizationState(context);
  }

  if (context.modes.ATTENDED) ShowMessage(context, 240);
  if (context.modes.STEP) ShowMessage(context, 100);
  for (;;) {
    AskMesh(context, request);
    if (FillBeam(context, request)) break;
  }
  NoteUnsampledAberrations(context, request.beam);
  RecordMesh(context);
  return 1;
}

std::string SingleAlong(const MESH& mesh, NarrowAxes narrow) {
  const auto shown = [](float value) { return FieldText("1P, G12.5", value); };
  if (narrow.x && narrow.y) {
    return "a single mesh point (spacing DX=" + shown(mesh.DX) + ", DY=" + shown(mesh.DY) + ")";
  }
  return narrow.x ? "mesh points at a single X (spacing DX=" + shown(mesh.DX) + ")"
                  : "mesh points at a single Y (spacing DY=" + shown(mesh.DY) + ")";
}

std::optional<std::string> ApertureHoldsTooFew(const MESH& mesh, float cx, float cy,
                                               const std::function<bool(float, float)>& within) {
  const MeshSpan held = ApertureSpan(mesh, cx, cy, within);
  if (held.xs == 0) return std::string(" holds no mesh point");
  const NarrowAxes narrow = NarrowAlong(mesh, held);
  if (!narrow.any()) return std::nullopt;
  return " holds " + SingleAlong(mesh, narrow) + " alone, too few to sample a beam";
}

}  // namespace lumavert
