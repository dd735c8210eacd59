#include "engine/elements/multilayer_option.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>

#include "common/media_rules.h"
#include "common/text.h"
#include "common/vec3.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/interface_transmission.h"
#include "engine/elements/multilayer_stack.h"
#include "engine/elements/plane_wave_dialogue.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/elements/plane_wave_sample_lanes.h"
#include "engine/platform/complex_product.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 1042;

void AskEntrance(EngineContext& context, const StackDefinition& stack, MultilayerAnswers& a) {
  const MediaIndices media{context.beamst.NVIRON, stack.Ninc, stack.Nsub};
  const SurfaceAnswers entry = AskEntrance(context, media);
  a.compress = entry.spread;
  a.entrance = entry.surface;
  if (!media_rules::CompressAsked(stack.Ninc, media.nviron)) return;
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

// What every plane wave shares: the answers, the stack, the frames and their products.
struct PlaneWaveTrace {
  const MultilayerAnswers& answers;
  const StackDefinition& stack;
  float nviron;
  float lmax, lmay;  // SpectralBand of the incident spectral mesh along X and Y
  float dxdy;
  float rho;            // Nsub/Ninc in transmission, 1 in reflection
  float entryFactor;    // F0 of a compressed beam, 1 otherwise
  float exitFactor;     // the factor of a decompressed beam, 1 otherwise
  EulerFrame<float> s;  // stack frame
  float p[3][3];        // p[e][s] = (emergent axis e) . (stack axis s)
  std::atomic<int>* grazing;
  std::atomic<bool>* singular;
  const IsotropicMedia* isotropic;  // the quick response of an all-isotropic stack, else null
  bool wide = false;                // whether the processor runs the eight-lane steps
  std::array<bool, 2> nyquistOwnImage = {false, false};  // NyquistOwnImage

  // A pixel between Start and Finish. Its plane wave is traced back in Finish with the rest of
  // the batch, each step over the whole batch before the next: the geometry and the fields in
  // branch-free loops that the compiler runs in vector registers, the samples of the incident
  // spectrum, the stack's responses, then the exit in the same kind of loops.
  struct Slot {
    float u, v, w;
    const SpectrumSampler* sample;
    float cellReach = 0;  // CellRadialHalfWidth of its spectral cell
  };
  static constexpr int kBatch = kWaveBatch;

  bool Start(float u, float v, float w, const SpectrumSampler& sample, Slot& slot) const {
    slot = {u, v, w, &sample};
    return true;
  }
  void Finish(const Slot* slots, int count, std::optional<IncidentSample>* fields) const;

  template <class F>
  [[gnu::always_inline]] inline void FinishLanes(const Slot* slots, int count,
                                                 std::optional<IncidentSample>* fields) const;
#if LUMAVERT_WIDE_LANES
  void FinishWide(const Slot* slots, int count, std::optional<IncidentSample>* fields) const;
#endif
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

[[gnu::always_inline]] inline void TraceDirections(const PlaneWaveTrace& trace,
                                                   const PlaneWaveTrace::Slot* slots, int count,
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
    ok &= (dir2 > 0) & (std::fabs(2 * dir0) <= lmax) & (std::fabs(2 * dir1) <= lmay);
    d.dir[0][i] = dir0;
    d.dir[1][i] = dir1;
    d.dir[2][i] = dir2;
    d.ok[i] = ok;
  }
}

// The fields of a batch, each part of each complex number in an array of its own: the incident
// field in the incident frame (ex, ey, ez) and in the stack frame (e1, e2), the amplitude factor
// f of the mapping, and the field that leaves the stack (ox, oy, oz, in the stack frame).
struct BatchFields {
  int lit[kWaveBatch];   // light of the spectral mesh reaches the wave
  int kept[kWaveBatch];  // and it carries power enough to be traced on
  float exRe[kWaveBatch], exIm[kWaveBatch], eyRe[kWaveBatch], eyIm[kWaveBatch];
  float ezRe[kWaveBatch], ezIm[kWaveBatch];
  float e1Re[kWaveBatch], e1Im[kWaveBatch], e2Re[kWaveBatch], e2Im[kWaveBatch];
  float f[kWaveBatch];
  float oxRe[kWaveBatch], oxIm[kWaveBatch], oyRe[kWaveBatch], oyIm[kWaveBatch];
  float ozRe[kWaveBatch], ozIm[kWaveBatch];
};

// The matrix that carries each wave's field out of the stack (RMAT or TMAT), one array per part,
// and whether the stack answered the wave (`ok`); a wave it did not answer takes the zero matrix.
struct BatchMatrices {
  ResponseLanes responses;
  int ok[kWaveBatch];
};

// An array of a batch whose elements are written whole before they are read, in storage that is
// not cleared first (their types clear themselves, which would cost a pass over kilobytes for
// every batch).
template <class T>
struct alignas(T) BatchStore {
  unsigned char bytes[kWaveBatch * sizeof(T)];
  T* get() { return reinterpret_cast<T*>(bytes); }
};

template <class F>
[[gnu::always_inline]] inline void PlaneWaveTrace::FinishLanes(
    const Slot* slots, int count, std::optional<IncidentSample>* fields) const {
  const MultilayerAnswers& an = answers;
  BatchDirections d;
  TraceDirections(*this, slots, count, d);
  // The incident field at the traced directions; `lit` loses those off the mesh.
  BatchFields e;
  std::copy_n(d.ok, count, e.lit);
  if (count > 0) {
    SampleSpectrumInLanes<F>(*slots[0].sample, count, d.dir[0], d.dir[1], e.lit, e.exRe, e.exIm,
                             e.eyRe, e.eyIm);
  }
  // The incident field in the stack frame, again over the whole batch without branches: the
  // operations of the complex arithmetic, part by part.
  const float entry = entryFactor, area = dxdy;
  const float x0 = s.x[0], x1 = s.x[1], x2 = s.x[2], y0 = s.y[0], y1 = s.y[1], y2 = s.y[2];
  // In reflection off the stack, whose emergent waves are the incident ones' mirror images, the
  // incident wave's longitudinal part takes the mean of 1/c over its spectral cell.
  float cell[kWaveBatch];
  for (int i = 0; i < count; ++i) {
    cell[i] = an.reflection && an.compress != Spread::kSpectrum
                  ? GrazingCellFactor(d.dir[2][i], slots[i].cellReach)
                  : 1.0f;
  }
  for (int i = 0; i < count; ++i) {
    const float dir0 = d.dir[0][i], dir1 = d.dir[1][i], dir2 = d.dir[2][i];
    float xr = entry * e.exRe[i], xi = entry * e.exIm[i];
    float yr = entry * e.eyRe[i], yi = entry * e.eyIm[i];
    const float along = dir2 / cell[i];
    float zr = -(dir0 * xr + dir1 * yr) / along, zi = -(dir0 * xi + dir1 * yi) / along;
    if (cell[i] != 1.0f) {
      // The cell's mean longitudinal part leaves the field off the plane transverse to the
      // wave by (1 - cell) of the transverse part's projection: that part is dropped, as the s
      // and p parts of the field alone carry a plane wave. Kept, it is no field of the wave, and
      // the emergent field's transversality in the stack frame divides it by the reflected
      // wave's cosine to the normal, which vanishes at the stack's horizon.
      const float dr = dir0 * xr + dir1 * yr + dir2 * zr, di = dir0 * xi + dir1 * yi + dir2 * zi;
      xr -= dr * dir0, xi -= di * dir0;
      yr -= dr * dir1, yi -= di * dir1;
      zr -= dr * dir2, zi -= di * dir2;
    }
    const float power = (xr * xr + xi * xi) + (yr * yr + yi * yi) + (zr * zr + zi * zi);
    e.kept[i] = e.lit[i] & !(power * area < 1e-9f);
    e.exRe[i] = xr;
    e.exIm[i] = xi;
    e.eyRe[i] = yr;
    e.eyIm[i] = yi;
    e.ezRe[i] = zr;
    e.ezIm[i] = zi;
    e.e1Re[i] = x0 * xr + x1 * yr + x2 * zr;
    e.e1Im[i] = x0 * xi + x1 * yi + x2 * zi;
    e.e2Re[i] = y0 * xr + y1 * yr + y2 * zr;
    e.e2Im[i] = y0 * xi + y1 * yi + y2 * zi;
    e.f[i] = dir2 * d.r[i] / d.cE[i];
  }
  // A compressed spectrum enters the medium of incidence through its top surface.
  if (an.compress == Spread::kSpectrum) {
    for (int i = 0; i < count; ++i) {
      if (!e.kept[i]) continue;
      const float aI = d.aI[i], bI = d.bI[i];
      const Complex ex(e.exRe[i], e.exIm[i]), ey(e.eyRe[i], e.eyIm[i]), ez(e.ezRe[i], e.ezIm[i]);
      Complex e1(e.e1Re[i], e.e1Im[i]), e2(e.e2Re[i], e.e2Im[i]);
      Complex e3 = DotField(s.z, ex, ey, ez);
      const float cI = std::sqrt(1 - aI * aI - bI * bI);
      TransmitFieldThroughInterface({d.aE[i], d.bE[i], d.cE[i]}, {aI, bI, cI}, e1, e2, e3, nviron,
                                    stack.Ninc, d.cE[i], cI, an.entrance);
      e.e1Re[i] = e1.real();
      e.e1Im[i] = e1.imag();
      e.e2Re[i] = e2.real();
      e.e2Im[i] = e2.imag();
    }
  }
  // The stack's responses to the waves that carry power, each written by the stack straight into
  // the lane arrays at the wave's place in the batch; the waves it does not reach take the zero
  // matrix.
  BatchStore<MLWAVE> waveStore;
  MLWAVE* waves = waveStore.get();
  int positions[kWaveBatch];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (!e.kept[i]) continue;
    positions[n] = i;
    waves[n++] = MakePlaneWave(double{d.aI[i]} * stack.Ninc, double{d.bI[i]} * stack.Ninc);
  }
  BatchMatrices m;
  // The stack reads the first n waves, each written above; GCC cannot see that n counts them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  ComputeStackResponseLanes(
      waves, positions, n, stack.tables, isotropic,
      an.reflection ? ResponseMatrix::kReflection : ResponseMatrix::kTransmission, m.responses);
#pragma GCC diagnostic pop
  int singularWaves = 0, grazingWaves = 0;
  for (int i = 0; i < count; ++i) {
    const ResponseStatus status = e.kept[i] ? m.responses.status[i] : ResponseStatus::kOk;
    const bool ok = e.kept[i] && status == ResponseStatus::kOk;
    if (e.kept[i] && !ok)
      ++(status == ResponseStatus::kSingularMatrix ? singularWaves : grazingWaves);
    m.ok[i] = ok;
    if (e.kept[i]) continue;
    for (int c = 0; c < 4; ++c) m.responses.re[c][i] = m.responses.im[c][i] = 0;
  }
  if (singularWaves > 0) singular->store(true);
  if (grazingWaves > 0) grazing->fetch_add(grazingWaves);
  // The field that leaves the stack, (o1, o2) = scale M (e1, e2) in double precision and oz from
  // transversality, and the beam's factor at the exit: over the whole batch.
  const double scale = an.reflection ? 1.0 : rho;
  for (int i = 0; i < count; ++i) {
    const double x1r = e.e1Re[i], x1i = e.e1Im[i], x2r = e.e2Re[i], x2i = e.e2Im[i];
    const double(&re)[4][kWaveBatch] = m.responses.re;
    const double(&im)[4][kWaveBatch] = m.responses.im;
    const double m11r = re[0][i], m11i = im[0][i], m12r = re[1][i], m12i = im[1][i];
    const double m21r = re[2][i], m21i = im[2][i], m22r = re[3][i], m22i = im[3][i];
    const double o1r = ((m11r * x1r - m11i * x1i) + (m12r * x2r - m12i * x2i)) * scale;
    const double o1i = ((m11r * x1i + m11i * x1r) + (m12r * x2i + m12i * x2r)) * scale;
    const double o2r = ((m21r * x1r - m21i * x1i) + (m22r * x2r - m22i * x2i)) * scale;
    const double o2i = ((m21r * x1i + m21i * x1r) + (m22r * x2i + m22i * x2r)) * scale;
    const float oxr = static_cast<float>(o1r), oxi = static_cast<float>(o1i);
    const float oyr = static_cast<float>(o2r), oyi = static_cast<float>(o2i);
    const float a = d.a[i], b = d.b[i], c = d.c[i];
    e.oxRe[i] = oxr;
    e.oxIm[i] = oxi;
    e.oyRe[i] = oyr;
    e.oyIm[i] = oyi;
    e.ozRe[i] = -(a * oxr + b * oyr) / c;
    e.ozIm[i] = -(a * oxi + b * oyi) / c;
  }
  if (an.decompress == Spread::kBeam) {
    const float factor = exitFactor;
    for (int i = 0; i < count; ++i) e.f[i] *= factor;
  } else if (an.decompress == Spread::kSpectrum) {
    // A decompressed spectrum leaves through the exit surface into the emergent environment.
    const InterfaceKind exit = an.reflection ? an.entrance : an.bottom;
    const float outer = an.reflection ? stack.Ninc : stack.Nsub;
    for (int i = 0; i < count; ++i) {
      if (!m.ok[i]) continue;
      Complex ox(e.oxRe[i], e.oxIm[i]), oy(e.oyRe[i], e.oyIm[i]), oz(e.ozRe[i], e.ozIm[i]);
      TransmitFieldThroughInterface({d.a[i], d.b[i], d.c[i]}, {d.ap[i], d.bp[i], d.cp[i]}, ox, oy,
                                    oz, outer, an.nemerg, std::fabs(d.c[i]), std::fabs(d.cp[i]),
                                    exit);
      e.oxRe[i] = ox.real();
      e.oxIm[i] = ox.imag();
      e.oyRe[i] = oy.real();
      e.oyIm[i] = oy.imag();
      e.ozRe[i] = oz.real();
      e.ozIm[i] = oz.imag();
    }
  }
  // Into the emergent frame.
  const float p00 = p[0][0], p01 = p[0][1], p02 = p[0][2];
  const float p10 = p[1][0], p11 = p[1][1], p12 = p[1][2];
  for (int i = 0; i < count; ++i) {
    const float oxr = e.oxRe[i], oxi = e.oxIm[i], oyr = e.oyRe[i], oyi = e.oyIm[i];
    const float ozr = e.ozRe[i], ozi = e.ozIm[i], f = e.f[i];
    e.exRe[i] = f * ((p00 * oxr + p01 * oyr) + p02 * ozr);
    e.exIm[i] = f * ((p00 * oxi + p01 * oyi) + p02 * ozi);
    e.eyRe[i] = f * ((p10 * oxr + p11 * oyr) + p12 * ozr);
    e.eyIm[i] = f * ((p10 * oxi + p11 * oyi) + p12 * ozi);
  }
  for (int i = 0; i < count; ++i) {
    if (m.ok[i]) {
      fields[i] = IncidentSample{{e.exRe[i], e.exIm[i]}, {e.eyRe[i], e.eyIm[i]}};
    } else {
      fields[i].reset();
    }
  }
}

#if LUMAVERT_WIDE_LANES
// Compiled for AVX2 with every step taken inline: twice the lanes, the same bits (no step can
// contract into a fused multiply-add there).
LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
[[gnu::flatten]] void PlaneWaveTrace::FinishWide(const Slot* slots, int count,
                                                 std::optional<IncidentSample>* fields) const {
  FinishLanes<FloatLanes8>(slots, count, fields);
}
#endif

void PlaneWaveTrace::Finish(const Slot* slots, int count,
                            std::optional<IncidentSample>* fields) const {
#if LUMAVERT_WIDE_LANES
  if (wide) {
    FinishWide(slots, count, fields);
    return;
  }
#endif
  FinishLanes<FloatLanes4>(slots, count, fields);
}

float EntryFactor(const EngineContext& context, const StackDefinition& stack,
                  const MultilayerAnswers& a) {
  if (a.compress != Spread::kBeam) return 1.0f;
  return BeamCrossingFactor(a.entrance, context.beamst.NVIRON, stack.Ninc);
}

float ExitFactor(const StackDefinition& stack, const MultilayerAnswers& a) {
  if (a.decompress != Spread::kBeam) return 1.0f;
  return a.reflection ? BeamCrossingFactor(a.entrance, stack.Ninc, a.nemerg)
                      : BeamCrossingFactor(a.bottom, stack.Nsub, a.nemerg);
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
                                        const MultilayerAnswers& answers, bool wideLanes,
                                        bool inSpace) {
  std::atomic<int> grazing{0};
  std::atomic<bool> singular{false};
  PlaneWaveTrace trace{answers, stack};
  trace.nviron = context.beamst.NVIRON;
  trace.rho = answers.reflection ? 1.0f : stack.Nsub / stack.Ninc;
  trace.entryFactor = EntryFactor(context, stack, answers);
  trace.exitFactor = ExitFactor(stack, answers);
  trace.s =
      ComputeEulerFrame(answers.stackAngles[0], answers.stackAngles[1], answers.stackAngles[2]);
  const EulerFrame<float> e = ComputeEulerFrame(
      answers.emergentAngles[0], answers.emergentAngles[1], answers.emergentAngles[2]);
  const Vec3f* emergentAxes[3] = {&e.x, &e.y, &e.z};
  const Vec3f* stackAxes[3] = {&trace.s.x, &trace.s.y, &trace.s.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) trace.p[i][j] = Dot(*emergentAxes[i], *stackAxes[j]);
  }
  trace.grazing = &grazing;
  trace.singular = &singular;
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack.tables);
  trace.isotropic = media ? &*media : nullptr;
  const std::array<bool, 2> folds =
      FoldsPastTheBand(context, answers.nemerg, answers.reflection, trace.s.z, {e.x, e.y, e.z});
  trace.lmax = SpectralBand(context.mesh.LMAX, context.mesh.NMAX, folds[0]);
  trace.lmay = SpectralBand(context.mesh.LMAY, context.mesh.NMAY, folds[1]);
  trace.dxdy = context.mesh.DX * context.mesh.DY;
  trace.wide = wideLanes && LanesSupported(InstructionSet::kAvx2);
  trace.nyquistOwnImage = NyquistOwnImage(answers.reflection, trace.s.z, e.x, e.y);
  EmergentLanding landing;
  if (inSpace) {
    landing =
        EmergentLandingOf(context, answers.nemerg, answers.reflection, trace.s.z, {e.x, e.y, e.z});
    landing.responseBreaksAtBandEdge = ReflectedOffTheNormalAlong(answers.reflection, trace.s.z);
  }
  const bool landed = MapEmergentSpectrumInBatches(context, answers.nemerg, trace, landing);
  return {singular.load(), grazing.load(), landed};
}

namespace {

// A medium of the stack as the response counts them (0 the substrate, 1 to NLAY the layers as
// typed, NLAY + 1 the medium of incidence), with its values.
std::string MediumText(const StackDefinition& stack, int medium) {
  const int nlay = stack.tables.NLAY;
  if (medium <= 0) return "the substrate (" + NamedValue("Nsub", stack.Nsub) + ")";
  if (medium > nlay) return "the medium of incidence (" + NamedValue("Ninc", stack.Ninc) + ")";
  const auto at = static_cast<std::size_t>(medium);
  const ComplexD eps = stack.tables.EPSTAB[at](1, 1);
  return "layer " + std::to_string(medium) + " of " + std::to_string(nlay) + " (" +
         NamedValue("eps11", static_cast<float>(eps.real())) + (eps.imag() < 0 ? "" : "+") +
         std::string(TrimSpaces(ShownValue(static_cast<float>(eps.imag())))) + "i, " +
         NamedValue("thickness", static_cast<float>(stack.tables.THICKTAB[at - 1])) + ")";
}

// ", in <line>" of the medium's values, when the stack was read from a file.
std::string LineOfMedium(const StackDefinition& stack, int medium) {
  const auto at = static_cast<std::size_t>(std::max(medium, 0));
  if (at >= stack.mediumLines.size() || stack.mediumLines[at].empty()) return "";
  return ", in " + stack.mediumLines[at];
}

// Of two media that meet, the one whose value strays farther from 1 (|log|eps11||: a huge
// index or a vanishing one) is named.
int FartherMedium(const StackDefinition& stack, int upper, int lower) {
  const auto stray = [&stack](int medium) {
    return std::fabs(
        std::log(std::abs(stack.tables.EPSTAB[static_cast<std::size_t>(medium)](1, 1))));
  };
  return stray(lower) > stray(upper) ? lower : upper;
}

// The first of the plane waves along the stack's normal and then ever more oblique in the XZ
// plane (up to grazing in the medium of incidence) whose response is singular; nothing when none
// of them is.
std::optional<MultilayerResponse> FirstSingularWave(const StackDefinition& stack) {
  constexpr int kSteps = 100;
  for (int step = 0; step < kSteps; ++step) {
    const double kx = double{stack.Ninc} * step / kSteps;
    const MultilayerResponse response =
        ComputeMultilayerResponse(MakePlaneWave(kx, 0), stack.tables);
    if (response.status == ResponseStatus::kSingularMatrix) return response;
  }
  return std::nullopt;
}

// Where a singular response was met, as far as the plane waves in the XZ plane tell: the
// message alone names no layer. Read from a file, the line of the medium whose value strays
// farther of the two that meet is named.
std::string SingularMediumText(const StackDefinition& stack) {
  const std::optional<MultilayerResponse> singular = FirstSingularWave(stack);
  if (!singular) {
    return "oblique plane waves of the beam meet a singular matrix between " +
           MediumText(stack, 0) + " and " + MediumText(stack, stack.tables.NLAY + 1);
  }
  const int medium = singular->medium;
  if (medium <= 0) return "at " + MediumText(stack, 0) + LineOfMedium(stack, 0);
  return "where " + MediumText(stack, medium) + " meets " + MediumText(stack, medium - 1) +
         LineOfMedium(stack, FartherMedium(stack, medium, medium - 1));
}

}  // namespace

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
  const PlaneWaveFailures failures = MapMultilayerSpectrum(context, stack, answers, true, true);
  if (failures.singular) {
    SetFatalDetail(context, SingularMediumText(stack));
    ShowMessage(context, 1000);
    EndSession(context);
  }
  if (failures.grazing > 0) WarnGrazing(context, failures.grazing);
  if (!failures.inSpace) LeaveSpectrumOrAbort(context);
  return 1;
}

}  // namespace lumavert
