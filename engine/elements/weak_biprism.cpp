/*
 * Reads two rectangular prisms, gives the transverse field inside each aperture its own linear
 * phase ramp and clears the field elsewhere. ApplyWeakBiprism drives the work: AskPrisms repeats
 * its questions until PrismOverlapArea returns 0, so the mesh pass starts with an accepted pair.
 * ApplyPrismApertures then builds a PrismOnMesh for each prism and multiplies AX and AY in place,
 * a band of rows per thread. Last, SetSamplingValues derives the aperture radius and sampling
 * limits in PROPSTEP from the same two prisms and the beam's CR.
 */
#include "engine/elements/weak_biprism.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/pixel_overlap.h"

namespace lumavert {
namespace {

// Records one prism leaves in a recorded COMMAND.DAT.
constexpr int kPrismRecords = 3;

// Neither interactive nor stepping. AskPrism then leaves out its warning about a strong prism,
// while LogPrism still gives its own.
bool IsZoom(const EngineContext& context) {
  return !context.modes.INTERACTIVE && !context.modes.STEP;
}

// Makes three reads, each with its own echo. That number must agree with kPrismRecords, by which
// AskPrisms steps the recording back after a refused pair.
Prism AskPrism(EngineContext& context, int number) {
  if (context.modes.STEP && number == 2) ShowMessage(context, 100);
  Console& console = *context.io.console;
  for (const std::string& record :
       FormatRecords("/, 5X, \"Prism #\", I1, \":\", /, 5X, 9(\"*\")", {number}).records) {
    console.WriteRecord(Window::kDialogue, record);
  }
  Prism p;
  const auto centre =
      ReadRealPair(context, {.prompt = "     Aperture center coordinates (PCX,PCY): ",
                             .echo = "Prism #" + std::to_string(number) + ":        PCX,PCY"});
  p.PCX = centre[0];
  p.PCY = centre[1];
  // From a command file the angles are taken as they stand, but an aperture without area leaves
  // no width to sample a later propagation with, and a deflection of 90 degrees or more sends
  // the light no longer forward: both end the run.
  auto seenSize = std::make_shared<std::array<float, 3>>();
  // The check stores what it saw before judging it, so the refusal text can name the values. The
  // store is a shared pointer because both lambdas hold it and may outlive this statement's
  // temporaries.
  const auto size = ReadRealTriple(
      context, {.prompt = "     Aperture length, width, orientation angle (L,W,PSI): ",
                .echo = "L,W,PSI",
                .check =
                    [&context, seenSize](const std::array<float, 3>& v) {
                      *seenSize = v;
                      return v[0] > 0 && v[1] > 0 &&
                             AcceptedIfTyped(context, std::fabs(v[2]) <= 90);
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusalAs([seenSize] {
                  return "The aperture " + NamedValue("L", (*seenSize)[0]) + ", " +
                         NamedValue("W", (*seenSize)[1]) + " has no area";
                })});
  // Sorting the sides does not turn PSI, so PSI always gives the direction of the longer side. An
  // entry of L = 10, W = 40, PSI = 0 becomes 40 along X and 10 along Y.
  p.L = std::max(size[0], size[1]);
  p.W = std::min(size[0], size[1]);
  p.PSI = size[2];
  auto seenTheta = std::make_shared<float>();
  const auto direction = ReadRealPair(
      context,
      {.prompt = "\n     Direction of normally-incident beam after deflection by the\n"
                 "     prism (THETA,PHI): ",
       .echo = "THETA,PHI",
       .check =
           [&context, seenTheta](const std::array<float, 2>& v) {
             *seenTheta = v[0];
             // The upper limit on THETA holds for typed and command-file values alike; the other
             // bounds bind only typed ones.
             return v[0] < 90 && AcceptedIfTyped(context, v[1] < 360 && v[1] >= 0 && v[0] >= 0);
           },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusalAs([seenTheta] {
         return "The deflection " + NamedValue("THETA", *seenTheta) + " is not below 90 degrees";
       })});
  p.THETA = direction[0];
  p.PHI = direction[1];
  if (!IsZoom(context) && PrismIsNotWeak(p, context.mesh)) ShowMessage(context, 1114);
  return p;
}

std::string OverlapText(float area) {
  return "Overlapping prisms (overlap area=" + FormatRecord("E10.2", {area}) + ")";
}

// Both prisms, asked until they do not overlap (Interactive); an overlap read from COMMAND.DAT
// ends the run.
std::array<Prism, 2> AskPrisms(EngineContext& context) {
  for (;;) {
    // A braced list is evaluated from left to right, so prism 1 is asked for before prism 2.
    const std::array<Prism, 2> prisms = {AskPrism(context, 1), AskPrism(context, 2)};
    const float area = PrismOverlapArea(prisms[0], prisms[1]);
    // Comparing with exactly 0 works because the tolerance inside PrismOverlapArea already gives 0
    // for prisms that merely touch.
    if (area == 0.0f) return prisms;
    if (!context.modes.INTERACTIVE) {
      AbortRun(context, "ABORT: " + OverlapText(area));
    }
    for (const std::string& record :
         FormatRecords("/, /, 5X, A, \". \", \"Parameters ignored\", /, 5X, 64(\"*\")",
                       {OverlapText(area)})
             .records) {
      context.io.console->WriteRecord(Window::kDialogue, record);
    }
    ShowMessage(context, 105);
    // The refused pair leaves no lines behind: a replay would otherwise end on them.
    StepBackRecording(context, 2 * kPrismRecords);
  }
}

void LogPrism(EngineContext& context, int number, const Prism& p) {
  LogValues(context,
            "/, 5X, \"Prism #\", I1, \":\", 4X, \"PCX=\", F10.2, 6X, \"PCY=\", F10.2, /, 15X, "
            "\"Length=\", F10.2, 4X, \"Width=\", F10.2, 4X, \"PSI=\", F6.2, /, 15X, "
            "\"Emergent direction:\", 2X, \"THETA=\", F6.2, 8X, \"PHI=\", F6.2",
            {number, p.PCX, p.PCY, p.L, p.W, p.PSI, p.THETA, p.PHI});
  if (PrismIsNotWeak(p, context.mesh)) ShowMessage(context, 1116);
}

// A radius that holds the whole aperture.
float ApertureReach(const Prism& p) { return std::hypot(p.L, p.W) + std::hypot(p.PCX, p.PCY); }

void SetSamplingValues(PROPSTEP& step, const std::array<Prism, 2>& prisms, double cr) {
  step.RA = std::max(ApertureReach(prisms[0]), ApertureReach(prisms[1]));
  const float ra = step.RA;
  // The sine of the angle whose tangent is |CR| RA: a product of 0.75 gives 0.6. It is 0 for CR =
  // 0 and cannot exceed 1, however strong the curvature.
  const float u = static_cast<float>(std::fabs(cr) * ra / std::sqrt(1.0 + cr * cr * ra * ra));
  const float s = std::sin(
      AngleRadiansF(std::max(WithinOneTurn(prisms[0].THETA), WithinOneTurn(prisms[1].THETA))));
  // A quarter of the smaller width: the half-width of the halved aperture.
  const float h = std::min(prisms[0].W, prisms[1].W) / 4;
  // Smaller widths and larger deflections both ask for finer sampling. With a smaller width of 40,
  // h is 10; for s = 0.1 and u = 0, DGUIDE is 0.5 / 0.5 = 1 and SMAX is the larger of 0.05 and
  // 0.1. The width must be above 0, as AskPrism ensures, and the cap keeps SMAX below 1.
  step.DGUIDE = 0.5f / (std::max(5.0f / h, s) + u);
  step.SMAX = std::min(std::max(0.5f / h, s) + u, 0.99f);
}

// One prism on the mesh: its frame and its ramp as the product of a factor per column and one
// per row.
struct PrismOnMesh {
  float cx, cy, cosPsi, sinPsi, halfL, halfW;
  // One element longer than the mesh side, because the mesh is counted from 1; element 0 is not
  // used.
  std::vector<Complex> alongX, alongY;

  PrismOnMesh(const Prism& p, const MESH& mesh)
      : cx(p.PCX),
        cy(p.PCY),
        cosPsi(std::cos(AngleRadiansF(p.PSI))),
        sinPsi(std::sin(AngleRadiansF(p.PSI))),
        halfL(p.L / 2),
        halfW(p.W / 2),
        alongX(mesh.NMAX + 1),
        alongY(mesh.NMAY + 1) {
    // With lengths in wavelengths, a direction cosine times a distance is a phase in cycles: 0.1
    // times 5 is half a cycle. The ramp is a sum of an X part and a Y part, so its factor splits
    // into a product, and NMAX + NMAY phase factors serve the whole mesh.
    const double kx = p.Kx(), ky = p.Ky();
    for (int j = 1; j <= mesh.NMAX; ++j) alongX[j] = CyclePhaseFactor(kx * (mesh.X(j) - cx));
    for (int k = 1; k <= mesh.NMAY; ++k) alongY[k] = CyclePhaseFactor(ky * (mesh.Y(k) - cy));
  }
  // Turns the offset from the centre into the prism's own axes, along L and across it. The second
  // expression has its sign reversed, which the absolute value hides. Points on an edge count as
  // inside.
  bool Holds(float x, float y) const {
    const float dx = x - cx, dy = y - cy;
    return std::fabs(dx * cosPsi + dy * sinPsi) <= halfL &&
           std::fabs(dx * sinPsi - dy * cosPsi) <= halfW;
  }
};

}  // namespace

// THETA is measured from +Z and PHI from X toward Y, so THETA = 30 with PHI = 0 gives Kx = 0.5 and
// Ky = 0.
float Prism::Kx() const { return std::sin(AngleRadiansF(THETA)) * std::cos(AngleRadiansF(PHI)); }
float Prism::Ky() const { return std::sin(AngleRadiansF(THETA)) * std::sin(AngleRadiansF(PHI)); }

float PrismOverlapArea(const Prism& first, const Prism& second) {
  const float tol = 0.001f * std::min(first.W, second.W);
  const float c = std::cos(AngleRadiansF(first.PSI)), s = std::sin(AngleRadiansF(first.PSI));
  // Turns a centre by minus the first prism's PSI. In that frame the first rectangle lies along
  // the axes and only the second is tilted, by delta.
  const auto turned = [c, s](const Prism& p) {
    return std::array<float, 2>{p.PCX * c + p.PCY * s, p.PCY * c - p.PCX * s};
  };
  // Half a turn turns a rectangle onto itself.
  float delta = std::fmod(WithinOneTurn(second.PSI) - WithinOneTurn(first.PSI), 180.0f);
  // Brings the tilt into -90 to 90 degrees: a difference of 170 becomes -10, which describes the
  // same rectangle.
  if (delta > 90) delta -= 180;
  if (delta < -90) delta += 180;
  const float sinD = std::sin(delta * kRadiansPerDegreeF),
              cosD = std::cos(delta * kRadiansPerDegreeF);
  OVRECT ov;
  ov.LX = second.L;
  ov.LY = second.W;
  // The half sides of both rectangles grow by the tolerance, the second's in LXTOL and LYTOL and
  // the first's in DXTOL and DYTOL.
  ov.LXTOL = second.L / 2 + tol;
  ov.LYTOL = second.W / 2 + tol;
  ov.DXTOL = first.L / 2 + tol;
  ov.DYTOL = first.W / 2 + tol;
  ov.OVTOL = tol;
  const auto c1 = turned(first), c2 = turned(second);
  return PixelOverlapArea(ov, PixelFigure(c1[0], c1[1], first.L, first.W),
                          RectangleFigure(ov, c2[0], c2[1], sinD, cosD), sinD, cosD);
}

bool PrismIsNotWeak(const Prism& prism, const MESH& mesh) {
  // The direction cosine times the pixel step is the number of cycles per pixel. A step of 1
  // wavelength with Kx = 0.5 gives 0.5 and is too strong; exactly 0.25 still passes.
  return mesh.DX * std::fabs(prism.Kx()) > 0.25f || mesh.DY * std::fabs(prism.Ky()) > 0.25f;
}

void ApplyPrismApertures(const std::array<Prism, 2>& prisms, const MESH& mesh, const BEAMST& beamst,
                         ComplexArray& ax, ComplexArray& ay) {
  // Built once before the parallel pass; the threads only read them.
  const std::array<PrismOnMesh, 2> on = {PrismOnMesh(prisms[0], mesh),
                                         PrismOnMesh(prisms[1], mesh)};
  const bool onX = beamst.AXON, onY = beamst.AYON;
  ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
    // The pool hands out half-open ranges counted from 0, while rows count from 1. Each row
    // belongs to one range, so no two threads write the same element.
    for (int k = begin + 1; k <= end; ++k) {
      const float y = mesh.Y(k);
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const float x = mesh.X(j);
        // Stays zero when neither prism holds the pixel, and multiplying by it is what blocks the
        // light there.
        Complex factor{};
        for (const PrismOnMesh& p : on) {
          if (!p.Holds(x, y)) continue;
          factor = p.alongX[j] * p.alongY[k];
          break;
        }
        if (onX) ax(j, k) *= factor;
        if (onY) ay(j, k) *= factor;
      }
    }
  });
}

int ApplyWeakBiprism(EngineContext& context) {
  ShowMessage(context, 1110);
  if (context.modes.ATTENDED) ShowMessage(context, 1112);
  const std::array<Prism, 2> prisms = AskPrisms(context);
  // Logged only after the pair has been accepted, so refused prisms never reach this point.
  LogPrism(context, 1, prisms[0]);
  LogPrism(context, 2, prisms[1]);
  ShowMessage(context, 45);
  EngineArrays& a = context.arrays;
  ApplyPrismApertures(prisms, context.mesh, context.beamst, a.AX, a.AY);
  SetSamplingValues(context.propstep, prisms, context.beamst.CR);
  return 1;
}

}  // namespace lumavert
