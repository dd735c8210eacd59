#include "engine/elements/flat_mirror.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/waveoptics/dialog_fields.h"
#include "engine/waveoptics/option_answers.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 62;
constexpr float kDegree = 3.1415927f / 180.0f;

using Vec3 = std::array<float, 3>;

float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Scaled(const Vec3& a, float f) { return {a[0] * f, a[1] * f, a[2] * f}; }

// Products and quotients of complex numbers written out: the library's operators take the slow
// path that mends infinities and NaNs, which finite fields never need, once per plane wave.
Complex Times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
Complex Over(Complex a, Complex b) {
  const float n = b.real() * b.real() + b.imag() * b.imag();
  return {(a.real() * b.real() + a.imag() * b.imag()) / n,
          (a.imag() * b.real() - a.real() * b.imag()) / n};
}

// The principal square root, from two real roots; the smaller part is taken as a quotient so
// that it keeps its digits when the other part dominates.
Complex PrincipalRoot(Complex z) {
  const float x = z.real(), y = z.imag();
  const float r = std::hypot(x, y);
  if (r == 0.0f) return {};
  if (x >= 0) {
    const float a = std::sqrt((r + x) / 2);
    return {a, y / (2 * a)};
  }
  const float b = std::copysign(std::sqrt((r - x) / 2), y);
  return {y / (2 * b), b};
}

// A real unit vector times a complex field vector.
Complex Project(const Vec3& a, const Complex (&e)[3]) {
  return a[0] * e[0] + a[1] * e[1] + a[2] * e[2];
}

// Every plane wave shares the mirror, its frames and the reach of the spectral mesh.
struct MirrorTrace {
  Complex eps;
  Vec3 normal;
  EulerFrame<float> frame;
  float lmax, lmay, dxdy;

  std::optional<IncidentSample> operator()(float u, float v, float w,
                                           const SpectrumSampler& sample) const {
    const Vec3& xe = frame.x;
    const Vec3& ye = frame.y;
    const Vec3& ze = frame.z;
    const Vec3 d = {u * xe[0] + v * ye[0] + w * ze[0], u * xe[1] + v * ye[1] + w * ze[1],
                    u * xe[2] + v * ye[2] + w * ze[2]};
    const float ci = Dot(normal, d);
    if (!(ci >= 0)) return std::nullopt;
    const Vec3 iota = {d[0] - 2 * ci * normal[0], d[1] - 2 * ci * normal[1],
                       d[2] - 2 * ci * normal[2]};
    if (!(iota[2] > 0 && std::fabs(2 * iota[0]) < lmax && std::fabs(2 * iota[1]) < lmay)) {
      return std::nullopt;
    }
    const float g = iota[2] / w;
    const std::optional<IncidentSample> in = sample(iota[0], iota[1]);
    if (!in) return std::nullopt;
    const Complex e[3] = {in->ex, in->ey, -(iota[0] * in->ex + iota[1] * in->ey) / iota[2]};
    if ((std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2])) * dxdy < 1e-9f) return std::nullopt;
    const MirrorReflection r = MirrorFresnelCoefficients(eps, ci);
    const Vec3 s = Cross(iota, normal);
    const Vec3 p1 = {ci * iota[0] + normal[0], ci * iota[1] + normal[1], ci * iota[2] + normal[2]};
    const Vec3 p2 = {ci * d[0] - normal[0], ci * d[1] - normal[1], ci * d[2] - normal[2]};
    const float ls = Length(s), l1 = Length(p1), l2 = Length(p2);
    if (ls <= 1e-4f || l1 <= 1e-4f || l2 <= 1e-4f) {
      // Normal incidence: s and p are not told apart, and both see the same coefficient.
      const Complex grp = g * r.rp;
      return IncidentSample{Times(grp, Project(xe, e)), Times(grp, Project(ye, e))};
    }
    const Vec3 sn = Scaled(s, 1 / ls), p1n = Scaled(p1, 1 / l1), p2n = Scaled(p2, 1 / l2);
    const Complex es = Times(g * r.rs, Project(sn, e)), ep = Times(g * r.rp, Project(p1n, e));
    const Complex reflected[3] = {es * sn[0] + ep * p2n[0], es * sn[1] + ep * p2n[1],
                                  es * sn[2] + ep * p2n[2]};
    return IncidentSample{Project(xe, reflected), Project(ye, reflected)};
  }
};

// The normal, then the emergent frame, until the tilt they give is acceptable (Interactive);
// from COMMAND.DAT an unacceptable tilt ends the run.
void AskOrientation(EngineContext& context, FlatMirror& m) {
  for (;;) {
    const auto normal =
        ReadRealPair(context, {.prompt = "     Direction of mirror normal (Theta0,Phi0): ",
                               .check = [](const std::array<float, 2>& v) {
                                 return v[0] > 90 && v[0] <= 180 && v[1] >= 0 && v[1] < 360;
                               }});
    m.theta0 = normal[0];
    m.phi0 = normal[1];
    if (!(m.theta0 > 90 && m.theta0 <= 180)) {
      RefuseCommandValue(context, "The mirror normal's Theta0=" + TrimBlanks(ShownValue(m.theta0)) +
                                      " does not face the beam (90 < Theta0 <= 180)");
    }
    m.emergent = ReadRealTriple(
        context, {.prompt = "     Orientation of emergent coordinates (Theta1,Phi1,Psi1): ",
                  .check = [](const std::array<float, 3>& v) {
                    return v[0] >= 0 && v[0] <= 180 && v[1] >= 0 && v[1] < 360 && v[2] >= 0 &&
                           v[2] < 360;
                  }});
    const EulerFrame<float> frame = ComputeEulerFrame(m.emergent[0], m.emergent[1], m.emergent[2]);
    if (MirrorTiltAcceptable(context.mesh, MirrorNormal(m), frame)) return;
    if (!context.modes.INTERACTIVE) {
      ShowMessage(context, 32);
      EndSession(context);
    }
    ShowMessage(context, 30);
  }
}

void LogAndRecord(EngineContext& context, const FlatMirror& m) {
  LogValues(context,
            "5X, \"Mirror's refractive index: (n,k)=(\", F7.4, \",\", F7.4, \")\", /, 5X, "
            "\"Direction of mirror normal: Theta=\", F8.4, 3X, \"Phi=\", F8.4, /, 5X, "
            "\"Emergent coordinates: Theta=\", F8.4, 2X, \"Phi=\", F8.4, 2X, \"Psi=\", F8.4",
            {m.n, m.k, m.theta0, m.phi0, m.emergent[0], m.emergent[1], m.emergent[2]});
  WriteEchoLine(context, "Complex index (n,k)", "1P, 2G16.8", {m.n, m.k});
  WriteEchoLine(context, "Normal Theta0,Phi0", "1P, 2G16.8", {m.theta0, m.phi0});
  WriteEchoLine(context, "Emergent Theta,Phi,Psi", "1P, 3G16.8",
                {m.emergent[0], m.emergent[1], m.emergent[2]});
}

// The distance after the mirror; with Z = 0 the block still carries the two regime lines.
void AskPropagation(EngineContext& context) {
  PROPSTEP& step = context.propstep;
  const float z = ReadReal(
      context, {.prompt = "\n     Propagation distance Z: ", .echo = "Propagation distance"});
  step.PROPZ = z != 0.0f;
  step.ZPROP = std::fabs(z);
  if (!step.PROPZ) {
    WriteEchoLine(context, "Propagation regime", "A5", {std::string("DFRNL")});
    WriteEchoLine(context, "Smax", "A4", {std::string("0.99")});
    if (!context.modes.INTERACTIVE) {
      ReadCommandText(context, 5);
      ReadCommandValue(context);
    }
  }
  LogValues(context, "5X, \"Propagation distance=\", F12.2", {step.ZPROP});
  if (!step.PROPZ) return;
  const double cr = context.beamst.CR;
  const double ra = step.RA;
  const float u = static_cast<float>(std::fabs(cr) * ra / std::sqrt(1.0 + cr * cr * ra * ra));
  step.DGUIDE = 1.0f / (5.0f / step.RA + 2 * u);
  step.SMAX = std::min(1.0f / step.RA + u, 0.99f);
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
}

}  // namespace

std::array<float, 3> MirrorNormal(const FlatMirror& m) {
  const float t = m.theta0 * kDegree, p = m.phi0 * kDegree;
  return {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

MirrorReflection MirrorFresnelCoefficients(std::complex<float> eps, float ci) {
  const Complex q = PrincipalRoot(eps - 1.0f + ci * ci);
  return {Over(ci - q, ci + q), Over(q - eps * ci, q + eps * ci)};
}

bool MirrorTiltAcceptable(const MESH& mesh, const std::array<float, 3>& normal,
                          const EulerFrame<float>& emergent) {
  const float a = emergent.x[2] - 2 * Dot(normal, emergent.x) * normal[2];
  const float b = emergent.y[2] - 2 * Dot(normal, emergent.y) * normal[2];
  const float nx = static_cast<float>(mesh.NMAXH), ny = static_cast<float>(mesh.NMAYH);
  return !(std::fabs(a) > 0.75f * nx / mesh.LMAX || std::fabs(b) > 0.75f * ny / mesh.LMAY);
}

void MapMirrorSpectrum(EngineContext& context, const FlatMirror& mirror) {
  const float nviron = context.beamst.NVIRON;
  const Complex m(mirror.n, mirror.k);
  MirrorTrace trace{m * m / (nviron * nviron),
                    MirrorNormal(mirror),
                    ComputeEulerFrame(mirror.emergent[0], mirror.emergent[1], mirror.emergent[2]),
                    context.mesh.LMAX,
                    context.mesh.LMAY,
                    context.mesh.DX * context.mesh.DY};
  MapEmergentSpectrum(context, nviron,
                      [&trace](float u, float v, float w, const SpectrumSampler& sample) {
                        return trace(u, v, w, sample);
                      });
}

int ApplyFlatMirror(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 50);
  if (context.modes.ATTENDED) ShowMessage(context, 60);
  const BEAMST& beamst = context.beamst;
  const BSTATS& stats = context.bstats;
  const double reach =
      2.0 * stats.DIAM + std::hypot(stats.CENX - beamst.XC, stats.CENY - beamst.YC);
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) {
    block.Cancel();
    return 2;
  }
  PROPSTEP& step = context.propstep;
  step.RA = 2 * stats.DIAM;
  step.QUASIV = false;

  FlatMirror mirror;
  const auto index =
      ReadRealPair(context, {.prompt = "     Mirror's complex refractive index (n,k): "});
  mirror.n = std::fabs(index[0]);
  mirror.k = std::fabs(index[1]);
  AskOrientation(context, mirror);
  LogAndRecord(context, mirror);
  AskPropagation(context);

  EnterSpectrumOrAbort(context);
  ShowMessage(context, 70);
  MapMirrorSpectrum(context, mirror);
  LeaveSpectrumOrAbort(context);
  return 1;
}

}  // namespace lumavert
