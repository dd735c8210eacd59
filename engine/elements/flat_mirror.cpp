#include "engine/elements/flat_mirror.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/numbers.h"
#include "common/text.h"
#include "common/vec3.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/flat_mirror_reference.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/elements/plane_wave_sample_lanes.h"
#include "engine/platform/complex_product.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/dialog_fields.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 62;

// The reflection of one plane wave is written without branches and without library calls, so
// that the compiler carries a batch of waves through it together in vector registers; each wave
// gets exactly the operations it would get alone. Complex products and quotients are written out
// (Times, Over): the library's operators take the slow path that mends infinities and NaNs, which
// finite fields never need. Sums and real multiples are the library's, taken part by part.
// The quotient is taken in double: the p wave's denominator q + eps ci grows with the square of
// the index, and its square, beyond 3.4e38 in single precision from an index of 1.4e9 on, would
// leave a mirror of index 1e12 reflecting nothing.
inline Complex Over(Complex a, Complex b) {
  const double br = b.real(), bi = b.imag(), ar = a.real(), ai = a.imag();
  const double f = 1 / (br * br + bi * bi);
  return {static_cast<float>((ar * br + ai * bi) * f), static_cast<float>((ai * br - ar * bi) * f)};
}
// a where c holds, b elsewhere, part by part: a choice the vector registers make without a branch.
inline Complex Select(bool c, Complex a, Complex b) {
  return {c ? a.real() : b.real(), c ? a.imag() : b.imag()};
}

// The principal square root, from two real roots; the smaller part is taken as a quotient so
// that it keeps its digits when the other part dominates. |z| is taken in double, where the
// squares of single-precision parts are exact and cannot overflow, and rounded once.
inline Complex PrincipalRoot(Complex z) {
  const float x = z.real(), y = z.imag();
  const float r = static_cast<float>(std::sqrt(static_cast<double>(x) * static_cast<double>(x) +
                                               static_cast<double>(y) * static_cast<double>(y)));
  const bool right = x >= 0;
  // Halved before the sum, which is the same number for every normal one: a permittivity past half
  // the largest float (an index from 1.3e19 on) would overflow r + |x| itself.
  const float big = std::sqrt(r / 2 + (right ? x : -x) / 2);
  const float signedBig = right ? big : std::copysign(big, y);
  const float small = y / (2 * signedBig);
  const Complex root = {right ? big : small, right ? small : signedBig};
  return Select(r == 0.0f, Complex{}, root);
}

// (n + ik)^2 / NVIRON^2, formed in double and rounded once.
Complex MirrorPermittivity(const FlatMirror& mirror, float nviron) {
  const double n = mirror.n / double{nviron}, k = mirror.k / double{nviron};
  return {static_cast<float>((n - k) * (n + k)), static_cast<float>(2 * n * k)};
}

struct Reflection {
  Complex rs, rp;
};

// q^2 = eps - sin^2 of the angle of incidence. Where it is small beside 1 (an index near the
// environment's at a matching angle, or one far below 1 near normal incidence), single precision
// loses the permittivity against 1 - ci^2: a lossless index of 2e-6 comes out as none. There it is
// formed in double, with sin^2 = (1 - ci)(1 + ci) exact, and rounded once; elsewhere the single-
// precision sum keeps its digits and its bits.
inline Complex QSquared(Complex eps, float ci) {
  const double sin2 = (1.0 - double{ci}) * (1.0 + double{ci});
  const auto fine = static_cast<float>(double{eps.real()} - sin2);
  const float coarse = eps.real() - 1.0f + ci * ci;
  return {std::fabs(fine) < 1.0f ? fine : coarse, eps.imag()};
}

// rs = (ci - q)/(ci + q), rp = (q - eps ci)/(q + eps ci). Where both parts of a quotient vanish its
// limit stands: an index of 0 at normal incidence (q = eps = 0) reflects whole, rp = 1 as rs; an
// index equal to the environment's at grazing incidence (ci = q = 0) reflects nothing.
inline Reflection FresnelCoefficients(Complex eps, float ci) {
  const Complex q = PrincipalRoot(QSquared(eps, ci));
  const Complex epsCi = ci * eps;
  const Complex sDenominator = {ci + q.real(), q.imag()};
  const Complex pDenominator = q + epsCi;
  const bool sVanishes = sDenominator == Complex{};
  const bool pVanishes = pDenominator == Complex{};
  const Complex rs =
      Over({ci - q.real(), -q.imag()}, Select(sVanishes, Complex{1, 0}, sDenominator));
  const Complex rp = Over(q - epsCi, Select(pVanishes, Complex{1, 0}, pDenominator));
  return {Select(sVanishes, Complex{}, rs), Select(pVanishes, Complex{1, 0}, rp)};
}

// Every plane wave shares the mirror, its frames and the reach of the spectral mesh. Start only
// collects the emergent plane waves of a row (and the sampler of the incident spectrum); Finish
// traces a batch of them to their mirror images, samples the incident spectrum there and reflects
// them, each step a loop over the batch.
struct MirrorTrace {
  Complex eps;
  Vec3f normal;
  EulerFrame<float> frame;
  float bandX, bandY, dxdy;  // SpectralBand of the incident spectral mesh along X and Y
  bool wide = false;         // whether the processor runs the eight-lane steps
  std::array<bool, 2> nyquistOwnImage = {false, false};  // NyquistOwnImage

  static constexpr int kBatch = 16;
  struct Slot {
    float u, v, w;  // the emergent plane wave
    const SpectrumSampler* sample;
    float cellReach = 0;  // CellRadialHalfWidth of its spectral cell
  };

  bool Start(float u, float v, float w, const SpectrumSampler& sample, Slot& slot) const {
    slot = {u, v, w, &sample};
    return true;
  }

  // A batch of waves with each quantity in an array of its own, as vector registers take them.
  struct WaveBatch {
    float u[kBatch], v[kBatch], w[kBatch];
    float iota[3][kBatch];  // its mirror image, the incident plane wave
    float ci[kBatch];       // cosine of the angle of incidence
    float cell[kBatch];     // GrazingCellFactor of the incident wave's longitudinal part
    int lit[kBatch];        // whether light of the spectral mesh reaches the wave
    float exRe[kBatch], exIm[kBatch], eyRe[kBatch], eyIm[kBatch];  // the incident field at iota
    // The emergent field in X'' and Y'', and the power of the incident field times the pixel area.
    float xRe[kBatch], xIm[kBatch], yRe[kBatch], yIm[kBatch], weight[kBatch];
  };

  // The mirror image of the wave, and whether it falls within the spectral mesh.
  [[gnu::always_inline]] void Trace(WaveBatch& l, int i) const {
    const Vec3f& xe = frame.x;
    const Vec3f& ye = frame.y;
    const Vec3f& ze = frame.z;
    const float u = l.u[i], v = l.v[i], w = l.w[i];
    const Vec3f d = {u * xe[0] + v * ye[0] + w * ze[0], u * xe[1] + v * ye[1] + w * ze[1],
                     u * xe[2] + v * ye[2] + w * ze[2]};
    const float ci = Dot(normal, d);
    const Vec3f iota = {d[0] - 2 * ci * normal[0], d[1] - 2 * ci * normal[1],
                        d[2] - 2 * ci * normal[2]};
    for (int c = 0; c < 3; ++c) l.iota[c][i] = iota[c];
    l.ci[i] = ci;
    l.lit[i] = (ci >= 0) & (iota[2] > 0) & (std::fabs(2 * iota[0]) <= bandX) &
               (std::fabs(2 * iota[1]) <= bandY);
  }

  // The reflected field is rp H E + (rs - rp) (s.E) s / |s|^2, with H = 1 - 2 N N^T the
  // mirror's reflection and s = iota x N normal to the plane of incidence: H carries the incident
  // p direction ci iota + N onto the reflected one ci d - N, and leaves s as it is. Only the s
  // term needs the plane of incidence, which rounding blurs near normal incidence; its weight
  // rs - rp vanishes there as the square of the angle, and at normal incidence it is left out.
  [[gnu::always_inline]] void Reflect(WaveBatch& l, int i) const {
    const float iota[3] = {l.iota[0][i], l.iota[1][i], l.iota[2][i]};
    const float ci = l.ci[i];
    const float g = iota[2] / l.w[i];
    const float overZ = l.cell[i] / iota[2];
    const Complex ex = {l.exRe[i], l.exIm[i]}, ey = {l.eyRe[i], l.eyIm[i]};
    const Complex along = iota[0] * ex + iota[1] * ey;
    Complex e[3] = {ex, ey, {-along.real() * overZ, -along.imag() * overZ}};
    if (l.cell[i] != 1.0f) {
      // The cell's mean longitudinal part leaves the field off the plane transverse to the wave:
      // that part is no field of the wave and is dropped, as its s and p parts alone are
      // reflected (H would carry it along the reflected direction, into the emergent axes).
      const Complex off = DotField(iota, e);
      for (int c = 0; c < 3; ++c) e[c] = e[c] - iota[c] * off;
    }
    const float power = (e[0].real() * e[0].real() + e[0].imag() * e[0].imag()) +
                        (e[1].real() * e[1].real() + e[1].imag() * e[1].imag()) +
                        (e[2].real() * e[2].real() + e[2].imag() * e[2].imag());
    const Reflection r = FresnelCoefficients(eps, ci);
    const float s[3] = {iota[1] * normal[2] - iota[2] * normal[1],
                        iota[2] * normal[0] - iota[0] * normal[2],
                        iota[0] * normal[1] - iota[1] * normal[0]};
    const float ss = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    const bool normalIncidence = ss <= 1e-8f;
    const float overSs = 1 / (normalIncidence ? 1.0f : ss);
    const Complex sTerm =
        Select(normalIncidence, Complex{}, overSs * Times(r.rs - r.rp, DotField(s, e)));
    const Complex ne = DotField(normal, e);
    auto component = [&](const Vec3f& a) {
      const Complex he = DotField(a, e) + -2 * Dot(a, normal) * ne;
      const float as = a[0] * s[0] + a[1] * s[1] + a[2] * s[2];
      return g * (Times(r.rp, he) + as * sTerm);
    };
    const Complex x = component(frame.x), y = component(frame.y);
    l.xRe[i] = x.real();
    l.xIm[i] = x.imag();
    l.yRe[i] = y.real();
    l.yIm[i] = y.imag();
    l.weight[i] = power * dxdy;
  }

  // Every step of a batch, the lanes of the sampler F wide; the loops over the batch take the
  // vector width of the function this is compiled into.
  template <class F>
  [[gnu::always_inline]] void FinishLanes(const Slot* slots, int count,
                                          std::optional<IncidentSample>* fields) const {
    WaveBatch l;
    for (int i = 0; i < count; ++i) {
      l.u[i] = slots[i].u;
      l.v[i] = slots[i].v;
      l.w[i] = slots[i].w;
    }
    for (int i = 0; i < count; ++i) Trace(l, i);
    // The mirror image of the emergent cell is the incident wave's cell, of the same radial reach.
    for (int i = 0; i < count; ++i) l.cell[i] = GrazingCellFactor(l.iota[2][i], slots[i].cellReach);
    // The incident field at the mirror images; `lit` loses the images that fall off the mesh.
    if (count > 0) {
      SampleSpectrumInLanes<F>(*slots[0].sample, count, l.iota[0], l.iota[1], l.lit, l.exRe, l.exIm,
                               l.eyRe, l.eyIm);
    }
    for (int i = 0; i < count; ++i) Reflect(l, i);
    for (int i = 0; i < count; ++i) {
      if (!l.lit[i] || l.weight[i] < 1e-9f) {
        fields[i] = std::nullopt;
      } else {
        fields[i] = IncidentSample{{l.xRe[i], l.xIm[i]}, {l.yRe[i], l.yIm[i]}};
      }
    }
  }

#if LUMAVERT_WIDE_LANES
  // Compiled for AVX2 with every step taken inline: twice the lanes, the same bits (no step can
  // contract into a fused multiply-add there).
  LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
  [[gnu::flatten]] void FinishWide(const Slot* slots, int count,
                                   std::optional<IncidentSample>* fields) const {
    FinishLanes<FloatLanes8>(slots, count, fields);
  }
#endif

  void Finish(const Slot* slots, int count, std::optional<IncidentSample>* fields) const {
#if LUMAVERT_WIDE_LANES
    if (wide) {
      FinishWide(slots, count, fields);
      return;
    }
#endif
    FinishLanes<FloatLanes4>(slots, count, fields);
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
      RefuseCommandValue(
          context, "The mirror normal's Theta0=" + std::string(TrimSpaces(ShownValue(m.theta0))) +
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
      const std::array<float, 3> normal = MirrorNormal(m);
      RefuseDirectionOffAxis(context, frame.x[2] - 2 * Dot(normal, frame.x) * normal[2],
                             frame.y[2] - 2 * Dot(normal, frame.y) * normal[2]);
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

// The reflection is computed from the permittivity (n + ik)^2 over the environment's index
// squared, in single precision: an index whose square has no finite single-precision value (n or k
// from 1.8e19 times the environment's index on) ends the run naming its line.
void RefuseUncarriedIndex(EngineContext& context, const FlatMirror& mirror) {
  const Complex eps = MirrorPermittivity(mirror, context.beamst.NVIRON);
  if (std::isfinite(eps.real()) && std::isfinite(eps.imag())) return;
  RefuseUncarriedValue(context,
                       "The complex index (" + NamedValue("n", mirror.n) + ", " +
                           NamedValue("k", mirror.k) +
                           ") has a square (the mirror's permittivity) beyond single precision",
                       std::max(mirror.n, mirror.k));
}

// The mirror takes n and k by their magnitudes; the log shows those, and says so when a sign was
// dropped, so that a log of k where -k was given does not read as the value written.
void TellMagnitudesTaken(EngineContext& context, const std::array<float, 2>& index) {
  std::string dropped;
  if (index[0] < 0) dropped = NamedValue("n", index[0]);
  if (index[1] < 0) dropped += (dropped.empty() ? "" : " and ") + NamedValue("k", index[1]);
  if (dropped.empty()) return;
  ShowAndLog(context, "     Note: " + dropped +
                          (dropped.find(" and ") != std::string::npos ? " are" : " is") +
                          " taken by magnitude, as logged above");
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
  const float t = AngleRadiansF(m.theta0), p = AngleRadiansF(m.phi0);
  return {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

// The reference twin of the lanes' Fresnel coefficients (flat_mirror_reference.h): it reaches
// the kernel above, and the engine never calls it.
namespace reference {

MirrorReflection MirrorFresnelCoefficients(std::complex<float> eps, float ci) {
  const Reflection r = FresnelCoefficients(eps, ci);
  return {r.rs, r.rp};
}

}  // namespace reference

bool MirrorTiltAcceptable(const MESH& mesh, const std::array<float, 3>& normal,
                          const EulerFrame<float>& emergent) {
  const float a = emergent.x[2] - 2 * Dot(normal, emergent.x) * normal[2];
  const float b = emergent.y[2] - 2 * Dot(normal, emergent.y) * normal[2];
  const float nx = static_cast<float>(mesh.NMAXH), ny = static_cast<float>(mesh.NMAYH);
  return !(std::fabs(a) > 0.75f * nx / mesh.LMAX || std::fabs(b) > 0.75f * ny / mesh.LMAY);
}

bool MapMirrorSpectrum(EngineContext& context, const FlatMirror& mirror, bool inSpace) {
  const float nviron = context.beamst.NVIRON;
  const Complex eps = MirrorPermittivity(mirror, nviron);
  MirrorTrace trace{eps,
                    MirrorNormal(mirror),
                    ComputeEulerFrame(mirror.emergent[0], mirror.emergent[1], mirror.emergent[2]),
                    SpectralBand(context.mesh.LMAX, context.mesh.NMAX),
                    SpectralBand(context.mesh.LMAY, context.mesh.NMAY),
                    context.mesh.DX * context.mesh.DY,
                    LanesSupported(InstructionSet::kAvx2)};
  trace.nyquistOwnImage = NyquistOwnImage(true, trace.normal, trace.frame.x, trace.frame.y);
  // A frame turned off the reflected beam stretches the footprint, which may then cross the
  // emergent mesh's edge: in space it is laid on a mesh as long as it needs, not wrapped round.
  EmergentLanding landing;
  if (inSpace) {
    const EulerFrame<float>& e = trace.frame;
    landing = EmergentLandingOf(context, nviron, true, trace.normal, {e.x, e.y, e.z});
    landing.responseBreaksAtBandEdge = ReflectedOffTheNormalAlong(true, trace.normal);
  }
  return MapEmergentSpectrumInBatches(context, nviron, trace, landing);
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
  TellMagnitudesTaken(context, index);
  RefuseUncarriedIndex(context, mirror);
  AskPropagation(context);

  EnterSpectrumOrAbort(context);
  ShowMessage(context, 70);
  if (!MapMirrorSpectrum(context, mirror, true)) LeaveSpectrumOrAbort(context);
  return 1;
}

}  // namespace lumavert
