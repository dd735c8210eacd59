#include "engine/elements/order_recombination.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "common/vec3.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/lit_region.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/platform/complex_product.h"
#include "engine/platform/parallel_for.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/mesh_sample_lanes.h"

namespace lumavert {
namespace {

using Field3 = std::array<Complex, 3>;

Vec3f Combine(float p, const Vec3f& a, float q, const Vec3f& b) {
  return {p * a[0] + q * b[0], p * a[1] + q * b[1], p * a[2] + q * b[2]};
}

// One emergent plane wave in the grating frame: what every order that feeds it shares.
struct EmergentWave {
  float u = 0, v = 0, w = 1;     // its direction cosines in the emergent frame
  float gx = 0, gy = 0, gz = 0;  // its direction cosines in the grating frame
  float r = 0;                   // |gz| / w, the mapping's factor
  float ad = 0, bd = 0, cd = 1;  // its direction in the medium of the orders
  int kmin = 1, kmax = 0;        // the orders along Y' that may feed it
  float cellDu = 0, cellDv = 0;  // the emergent spectral mesh's spacing (its cell)
  const SpectrumSampler* sample = nullptr;
};

// Emergent waves side by side, one per lane, and their sums so far. Lab vectors are in the
// frame of the incident mesh, where the incident direction of an order is found.
template <class F>
struct WaveLanes {
  F ad, bd, cd, aInc;
  F bdF;         // bd/F: the grating equation gives bInc = bdF - (k/PERYD)/F
  F oneMinusA2;  // 1 - aInc^2
  F dirA[3];     // aInc X'
  F lab[3];      // the emergent direction V in the lab
  F turnX[3];    // SIGN (V x X''), in the lab: (U x V).X'' = U.turnX/SIGN
  F turnY[3];    // SIGN (V x Y'')
  F vx, vy;      // V.X'', V.Y''
  F scale;       // |gz|/w and the entry and exit factors over sqrt(F |cd|)
  // Half the emergent cell's span carried onto the incident direction (CellSpan), which the
  // grating equation shifts alike for every order.
  F cell[4];
  IntLanesOf<F> kmin, kmax;
  int kLow = 0, kHigh = -1;  // the orders of all the lanes
  ComplexLanes<F> sumX, sumY;
};

// Order k of the waves of a WaveLanes located on the incident mesh: the lanes where it may bring
// light, its incident directions in the lab and cosines cInc, and the samples' places.
template <class F>
struct LocatedOrder {
  IntLanesOf<F> live;
  F c;
  F dir[3];
  AxisLanes<F> atX, atY;
  PairOffsets<F> pairs;  // set when `paired`
  bool paired;
};

// Where the incident directions of the lane trace may fetch light, found once per row: the lit
// box within the mesh. dir_x passes both |2 dir_x| < LMAX and the lit box's tests exactly when
// x0 <= dir_x <= x1 (2 dir_x and LMAX/2 are exact for directions and meshes), likewise dir_y.
// `onMesh`: every direction in the box falls on the mesh, so LocateOnAxisLanesAt's tests pass
// and are left out.
struct LaneBox {
  float x0 = 1, x1 = -1, y0 = 1, y1 = -1;
  bool onMesh = false;
};

// The floats x in [lo, hi] with |2 x| <= band (a SpectralBand): [x0, x1], empty (1 > -1) when
// none is.
void ClipToMesh(float lo, float hi, float band, float& x0, float& x1) {
  const float h = 0.5f * band;
  x0 = std::max(lo, -h);
  x1 = std::min(hi, h);
  if (!(h > 0 && x0 <= x1)) x0 = 1, x1 = -1;
}

// Whether LocateOnAxisLanesAt keeps every x in [x0, x1] (x0 <= x1): t = x/spacing and the pixel
// below x grow with x, so the ends decide.
bool AxisHolds(float x0, float x1, float perSpacing, int half, int count) {
  const float t0 = x0 * perSpacing, t1 = x1 * perSpacing;
  const float reach = static_cast<float>(count) + 2.0f;
  if (!(std::fabs(t0) <= reach && std::fabs(t1) <= reach)) return false;
  const int lower0 = static_cast<int>(t0) - (x0 < 0 ? 1 : 0) + half + 1;
  const int lower1 = static_cast<int>(t1) - (x1 < 0 ? 1 : 0) + half + 1;
  return lower0 >= 0 && lower1 <= count;
}

// The waves of a row taken at once, so that each order is taken for all of them in turn: its
// samples then lie along a path over the incident spectrum instead of scattered over it.
constexpr int kRowBatch = 1024;

// How many groups of waves have an order located before the first of their samples is taken:
// the samples' addresses then come from memory written well before instead of a store just made,
// and the long chain of dependent steps of one group (root, direction, location, sample, matrix)
// overlaps with those of the others in the processor instead of stalling it.
constexpr int kLocatedAhead = 8;

// The emergent pixels, traced back through the grating.
struct OrderTrace {
  const GratingSetup& setup;
  const GratingOrders& orders;
  float nviron = 1;
  float nd = 1;                            // index of the medium of the orders
  float K = 1;                             // the reach of F |beta_inc| and F |alpha_inc|
  float entryFactor = 1;                   // a compressed beam's entry factor
  float exitFactor = 1;                    // a decompressed beam's exit factor
  float sign = -1;                         // SIGN of the scalar orders
  float meshLx = 0, meshLy = 0, dxdy = 0;  // LMAX, LMAY, DX DY of the incident spectrum
  float bandX = 0, bandY = 0;              // their SpectralBand: the Nyquist lines are in
  float perDX = 0, perDY = 0;              // 1/DX, 1/DY
  float dxdyEntry = 0;                     // DX DY times the square of the entry factor
  LitRegion lit;                           // where the incident spectrum holds light
  EulerFrame<float> g;                     // grating axes
  float m[3][3]{};                         // m[a][b] = (grating axis a) . (emergent axis b)
  // Grooves with orders along Y' only and the spectrum unchanged at both surfaces: then the
  // waves of a row are traced side by side (GatherLanes), eight at a time when the processor
  // can (width).
  bool lanes = false;
  bool preparedInLanes = true;  // GatherLanes sets its waves up itself (PrepareRow)
  enum class Width { kFour, kEightAvx2, kEightAvx512, kSixteen } width = Width::kFour;
  // The incident arrays suit FindPairOffsets (same shape, two rows or more, int offsets).
  bool pairedSamples = false;
  std::vector<float> orderShift;   // (k/PERYD)/F of the grooves' orders -N..N, for GatherLanes
  EulerFrame<float> emergentAxes;  // X'', Y'', Z'' in the lab

  // Sets up the emergent plane wave (u, v, w) of the emergent frame; false when no order can
  // bring it light.
  bool Prepare(float u, float v, float w, EmergentWave& wave) const;

  // The emergent field (X'' and Y'' components) of a prepared wave, summed over its orders.
  IncidentSample Gather(const EmergentWave& wave) const;

  // Prepare and Gather for `count` (up to kRowBatch) waves of a row whose (u, v, w) alone are
  // set, each in a lane of its own: the same operations in the same order, so every wave gets
  // the bits Prepare and Gather give it (nothing where Prepare refuses it). Only with `lanes`.
  void GatherLanes(const EmergentWave* waves, int count,
                   std::optional<IncidentSample>* fields) const;
  template <class F>
  void GatherRow(const EmergentWave* waves, int count, std::optional<IncidentSample>* fields) const;
  // Prepare for the waves of GatherLanes, Lanes<F>::kCount at a time: those that light may
  // reach, in order, with the index of each in `from`; returns how many.
  template <class F>
  int PrepareRow(const EmergentWave* pixels, int count, EmergentWave* waves, int* from) const;
#if LUMAVERT_WIDE_LANES
  // Compiled for AVX2 with every helper taken inline.
  LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
  [[gnu::flatten]] void GatherRowWide(const EmergentWave* waves, int count,
                                      std::optional<IncidentSample>* fields) const {
    GatherRow<FloatLanes8>(waves, count, fields);
  }
  // The same eight lanes with AVX-512's 32 vector registers, where GatherRow's many values stay
  // in registers instead of going to the stack. The file is compiled without contraction, so
  // the fused multiply-add that comes with these instructions is never used.
  LUMAVERT_TARGET(LUMAVERT_SET_AVX512VL)
  [[gnu::flatten]] void GatherRowEvex(const EmergentWave* waves, int count,
                                      std::optional<IncidentSample>* fields) const {
    GatherRow<FloatLanes8>(waves, count, fields);
  }
  // Sixteen lanes, for processors whose AVX-512 units take a whole register at once.
  LUMAVERT_TARGET(LUMAVERT_SET_AVX512VL_DQ)
  [[gnu::flatten]] void GatherRowSixteen(const EmergentWave* waves, int count,
                                         std::optional<IncidentSample>* fields) const {
    GatherRow<FloatLanes16>(waves, count, fields);
  }
#endif
  // StartLanes sets up to Lanes<F>::kCount waves up; LocateOrderLanes finds the incident waves
  // of order k and AddOrderLanes adds them to the sums, the orders in ascending k.
  template <class F>
  void StartLanes(const EmergentWave* waves, int count, WaveLanes<F>& lanes) const;
  template <class F>
  bool LocateOrderLanes(int k, const MESH& mesh, const LaneBox& box, int rows,
                        const WaveLanes<F>& lanes, LocatedOrder<F>& located) const;
  LaneBox FindLaneBox(const MESH& mesh) const;
  template <class F>
  void AddOrderLanes(int k, const SpectrumSampler& sample, const LocatedOrder<F>& located,
                     WaveLanes<F>& lanes) const;
  template <class F>
  void AlongOrderLanes(const WaveLanes<F>& w, const F (&dir)[3], F root, IntLanesOf<F> along,
                       F (&a)[4]) const;

  // The factor that gives a transmitted order of incident direction (aInc, bInc, c) in the
  // grating frame the mean of its c^(-1/2) over the emergent wave's spectral cell
  // (GrazingCellRootFactor), 1 in reflection; `cell` is half the cell's span along u and v carried
  // onto aInc and bInc (CellSpan).
  float CellRootFactor(float aInc, float bInc, float c, const float (&cell)[4]) const;
  // d(aInc, bInc)/du times half the cell's width along u (cell[0], cell[1]), likewise along v
  // (cell[2], cell[3]), for the emergent wave (u, v, w) of the emergent frame, the incident
  // direction's components `toIncident` times the orders' ones.
  void CellSpan(const EmergentWave& wave, float toIncident, float (&cell)[4]) const;

  // The field E'' (grating components) of order (k, l) fed by the incident field E', given the
  // incident direction U in the medium of incidence and the diffracted direction V; the weight
  // may take the scalar orders' obliquity factor.
  void Diffract(int k, int l, const Vec3f& U, const Vec3f& V, const Field3& in, Complex& ox,
                Complex& oy, float& weight) const;
};

void OrderTrace::Diffract(int k, int l, const Vec3f& U, const Vec3f& V, const Field3& in,
                          Complex& ox, Complex& oy, float& weight) const {
  const float f = setup.F;
  if (orders.file != nullptr) {
    const CoefficientMatrix cm = InterpolateCoefficients(*orders.file, U[0], U[1], k, l);
    ox = (Times(cm[0], in[0]) + Times(cm[1], in[1])) / f;
    oy = (Times(cm[2], in[0]) + Times(cm[3], in[1])) / f;
    return;
  }
  weight *= std::sqrt(std::fabs(U[2] / V[2]) / f);
  const Complex ck = (*orders.grooves)(k);
  // s = U x V, and the p directions of the incident and the diffracted wave in their plane:
  // pin = V - (U.V) U and pout = (U.V) V - U. For unit U and V all three have the length
  // sqrt(1 - (U.V)^2), the length of U x V, so one square root serves them all.
  const float d = Dot(U, V);
  const Vec3f s = Cross(U, V);
  const float ls = Length(s);
  if (ls <= 1e-4f) {
    ox = Times(sign * ck, in[0]);
    oy = Times(sign * ck, in[1]);
    return;
  }
  const float norm = 1 / ls;
  const Vec3f pin = Combine(norm, V, -d * norm, U);
  const Complex es = DotField(s, in) * norm, ep = DotField(pin, in);
  const Complex a = Times(ck * sign, es) * norm, b = Times(ck, ep) * norm;
  ox = a * s[0] + b * (d * V[0] - U[0]);
  oy = a * s[1] + b * (d * V[1] - U[1]);
}

void OrderTrace::CellSpan(const EmergentWave& wave, float toIncident, float (&cell)[4]) const {
  const float du = 0.5f * wave.cellDu, dv = 0.5f * wave.cellDv, perW = 1.0f / wave.w;
  for (int a = 0; a < 2; ++a) {
    const float byU = m[a][0] - m[a][2] * wave.u * perW;
    const float byV = m[a][1] - m[a][2] * wave.v * perW;
    cell[a] = byU * du * toIncident;
    cell[2 + a] = byV * dv * toIncident;
  }
}

float OrderTrace::CellRootFactor(float aInc, float bInc, float c, const float (&cell)[4]) const {
  if (setup.reflection) return 1.0f;
  const float rho2 = aInc * aInc + bInc * bInc;
  const float spread =
      std::fabs(aInc * cell[0] + bInc * cell[1]) + std::fabs(aInc * cell[2] + bInc * cell[3]);
  // c^2 < 6 h, that is c^4 rho^2 < 36 (h rho)^2, without the root.
  if (!(c * c * (c * c) * rho2 < 36.0f * spread * spread)) return 1.0f;
  return GrazingCellRootFactor(c, spread / std::sqrt(rho2));
}

bool OrderTrace::Prepare(float u, float v, float w, EmergentWave& wave) const {
  const GratingSetup& s = setup;
  const float gx = m[0][0] * u + m[0][1] * v + m[0][2] * w;
  const float gy = m[1][0] * u + m[1][1] * v + m[1][2] * w;
  const float gz = m[2][0] * u + m[2][1] * v + m[2][2] * w;
  if (!(std::fabs(gx) < 1 && std::fabs(gy) < 1)) return false;
  const float r = std::fabs(gz) / w;
  if (s.reflection ? !(gz < 0) : !(gz > 0)) return false;
  float ad = gx, bd = gy, cd = gz;
  if (s.decompress == Spread::kSpectrum) {
    ad = s.nemerg * gx / nd;
    bd = s.nemerg * gy / nd;
    const float c2 = 1 - ad * ad - bd * bd;
    if (!(c2 > 0)) return false;
    cd = (s.reflection ? -1.0f : 1.0f) * std::sqrt(c2);
  }
  if (!s.reflection) {
    const float t = std::fabs(s.nsub * ad);
    if (!(t < s.ninc)) return false;
    if (s.compress == Spread::kSpectrum && !(t < nviron)) return false;
  }
  int kmin, kmax;
  if (s.PERXD == 0) {
    // With the spectrum compressed a reflected direction can lie outside every order's cone.
    const float p = K * K - ad * ad;
    if (!(p >= 0)) return false;
    const float reach = std::sqrt(p);
    kmin = NearestInteger((bd - reach) * s.PERYD);
    kmax = NearestInteger((bd + reach) * s.PERYD);
  } else {
    kmin = NearestInteger((bd - K) * s.PERYD);
    kmax = NearestInteger((bd + K) * s.PERYD);
  }
  if (orders.grooves != nullptr) {
    kmin = std::max(kmin, -orders.grooves->N());
    kmax = std::min(kmax, orders.grooves->N());
  }
  if (lit.banded) {
    // beta_env = envScale (beta_d - k/PERYD)/F lies in [b0, b1] for k in this range (one order
    // wider on each side for the rounding); alpha_env likewise when only l = 0 exists.
    const float envScale = s.compress == Spread::kSpectrum ? s.ninc / nviron : 1.0f;
    const float toD = s.F / envScale;
    kmin = std::max(kmin, static_cast<int>(std::floor((bd - lit.b1 * toD) * s.PERYD)) - 1);
    kmax = std::min(kmax, static_cast<int>(std::ceil((bd - lit.b0 * toD) * s.PERYD)) + 1);
    if (s.PERXD == 0) {
      const float aEnv = ad / toD;
      if (aEnv < lit.a0 || aEnv > lit.a1) return false;
    }
  }
  wave.gx = gx;
  wave.gy = gy;
  wave.gz = gz;
  wave.r = r;
  wave.ad = ad;
  wave.bd = bd;
  wave.cd = cd;
  wave.kmin = kmin;
  wave.kmax = kmax;
  return true;
}

IncidentSample OrderTrace::Gather(const EmergentWave& wave) const {
  const GratingSetup& s = setup;
  const float gx = wave.gx, gy = wave.gy, gz = wave.gz, r = wave.r;
  const float ad = wave.ad, bd = wave.bd, cd = wave.cd;
  const bool spectrumIn = s.compress == Spread::kSpectrum;
  const float envScale = spectrumIn ? s.ninc / nviron : 1.0f;
  const Vec3f V = {ad, bd, cd};
  Complex sumX{}, sumY{};
  // Each order's incident direction moves with the emergent one as (ad, bd)/F (over the
  // environment's scale with a compressed spectrum, which is left as it was).
  float cell[4];
  const bool cellMean = orders.file == nullptr && !spectrumIn;
  if (cellMean) {
    CellSpan(wave, (s.decompress == Spread::kSpectrum ? s.nemerg / nd : 1.0f) / s.F, cell);
  }
  for (int k = wave.kmin; k <= wave.kmax; ++k) {
    const float bF = bd - static_cast<float>(k) / s.PERYD;
    const float bInc = bF / s.F;
    const float bEnv = bInc * envScale;
    if (!(double{bEnv} * bEnv < 1.0)) continue;
    int lFirst = 0, lLast = 0;
    if (s.PERXD > 0) {
      const float p = K * K - bF * bF;
      if (p < 0) continue;
      lFirst = NearestInteger((ad - std::sqrt(p)) * s.PERXD);
      lLast = NearestInteger((ad + std::sqrt(p)) * s.PERXD);
    }
    for (int l = lFirst; l <= lLast; ++l) {
      const float aF = s.PERXD > 0 ? ad - static_cast<float>(l) / s.PERXD : ad;
      const float aInc = aF / s.F;
      const float aEnv = aInc * envScale;
      const float t = 1 - aEnv * aEnv - bEnv * bEnv;
      if (!(t > 0)) continue;
      const float cEnv = std::sqrt(t);
      if (!(cEnv > 0)) continue;
      const Vec3f dir = Combine(aEnv, g.x, 1, Combine(bEnv, g.y, cEnv, g.z));
      if (!(dir[2] > 0 && std::fabs(2 * dir[0]) <= bandX && std::fabs(2 * dir[1]) <= bandY))
        continue;
      if (!lit.Holds(dir[0], dir[1])) continue;
      const std::optional<IncidentSample> at = (*wave.sample)(dir[0], dir[1]);
      if (!at) continue;
      const Complex ex = entryFactor * at->ex, ey = entryFactor * at->ey;
      const Complex ez = -(dir[0] * ex + dir[1] * ey) / dir[2];
      if ((std::norm(ex) + std::norm(ey) + std::norm(ez)) * dxdy < 1e-9f) continue;
      float weight = dir[2] * r / cEnv;
      const Field3 e = {ex, ey, ez};
      Field3 in = {DotField(g.x, e), DotField(g.y, e), DotField(g.z, e)};
      const float cInc = std::sqrt(std::max(0.0f, 1 - aInc * aInc - bInc * bInc));
      if (spectrumIn) {
        TransmitFieldThroughInterface({aEnv, bEnv, cEnv}, {aInc, bInc, cInc}, in[0], in[1], in[2],
                                      nviron, s.ninc, cEnv, cInc, s.surf1);
      }
      Complex ox, oy;
      Diffract(k, l, {aInc, bInc, cInc}, V, in, ox, oy, weight);
      if (cellMean) weight *= CellRootFactor(aInc, bInc, cInc, cell);
      Complex oz = -(ad * ox + bd * oy) / cd;
      const InterfaceKind exit = s.reflection ? s.surf1 : s.surf2;
      if (s.decompress == Spread::kBeam) {
        weight *= exitFactor;
      } else if (s.decompress == Spread::kSpectrum) {
        TransmitFieldThroughInterface({ad, bd, cd}, {gx, gy, gz}, ox, oy, oz, nd, s.nemerg,
                                      std::fabs(cd), std::fabs(gz), exit);
      }
      sumX += weight * (ox * m[0][0] + oy * m[1][0] + oz * m[2][0]);
      sumY += weight * (ox * m[0][1] + oy * m[1][1] + oz * m[2][1]);
    }
  }
  return IncidentSample{sumX, sumY};
}

template <class F>
void OrderTrace::StartLanes(const EmergentWave* waves, int count, WaveLanes<F>& lanes) const {
  using L = Lanes<F>;
  WaveLanes<F>& w = lanes;
  w.kLow = waves[0].kmin;
  w.kHigh = waves[0].kmax;
  F r;
  for (int i = 0; i < L::kCount; ++i) {
    // Lanes beyond `count` take no order.
    const EmergentWave wave = i < count ? waves[i] : EmergentWave{};
    float cell[4];
    CellSpan(wave, 1.0f / setup.F, cell);
    for (int j = 0; j < 4; ++j) w.cell[j][i] = cell[j];
    w.ad[i] = wave.ad;
    w.bd[i] = wave.bd;
    w.cd[i] = wave.cd;
    r[i] = wave.r;
    w.kmin[i] = wave.kmin;
    w.kmax[i] = wave.kmax;
    if (i >= count) continue;
    w.kLow = std::min(w.kLow, wave.kmin);
    w.kHigh = std::max(w.kHigh, wave.kmax);
  }
  // x/1 is x: with F = 1 the divisions by F are left out.
  const bool unitF = setup.F == 1.0f;
  const F f = L::Broadcast(setup.F);
  w.aInc = unitF ? w.ad : w.ad / f;
  w.bdF = unitF ? w.bd : w.bd / f;
  w.oneMinusA2 = L::Broadcast(1.0f) - w.aInc * w.aInc;
  for (int i = 0; i < 3; ++i) {
    w.dirA[i] = w.aInc * L::Broadcast(g.x[i]);
    w.lab[i] =
        w.ad * L::Broadcast(g.x[i]) + w.bd * L::Broadcast(g.y[i]) + w.cd * L::Broadcast(g.z[i]);
  }
  const Vec3f& ex = emergentAxes.x;
  const Vec3f& ey = emergentAxes.y;
  const F sgn = L::Broadcast(sign);
  const F* v = w.lab;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    w.turnX[i] = sgn * (v[i1] * L::Broadcast(ex[i2]) - v[i2] * L::Broadcast(ex[i1]));
    w.turnY[i] = sgn * (v[i1] * L::Broadcast(ey[i2]) - v[i2] * L::Broadcast(ey[i1]));
  }
  w.vx = v[0] * L::Broadcast(ex[0]) + v[1] * L::Broadcast(ex[1]) + v[2] * L::Broadcast(ex[2]);
  w.vy = v[0] * L::Broadcast(ey[0]) + v[1] * L::Broadcast(ey[1]) + v[2] * L::Broadcast(ey[2]);
  float factor = entryFactor;
  if (setup.decompress == Spread::kBeam) factor *= exitFactor;
  w.scale = r * L::Broadcast(factor) / L::Sqrt(f * Abs(w.cd));
  w.sumX = w.sumY = ComplexLanes<F>{};
  // A mesh that holds no point gives no sample.
  const MESH& mesh = waves[0].sample->Mesh();
  if (!(mesh.NMAX >= 1 && mesh.NMAY >= 1 && mesh.DX > 0 && mesh.DY > 0)) w.kHigh = w.kLow - 1;
}

LaneBox OrderTrace::FindLaneBox(const MESH& mesh) const {
  LaneBox box;
  ClipToMesh(lit.x0, lit.x1, bandX, box.x0, box.x1);
  ClipToMesh(lit.y0, lit.y1, bandY, box.y0, box.y1);
  // The directions on the band's edge at +LMAX/2 (+LMAY/2) are located as the mesh's first
  // sample (FoldOntoMesh), below that edge.
  const float belowX = std::min(box.x1, std::nextafter(0.5f * meshLx, 0.0f));
  const float belowY = std::min(box.y1, std::nextafter(0.5f * meshLy, 0.0f));
  box.onMesh = box.x0 <= box.x1 && box.y0 <= box.y1 &&
               AxisHolds(box.x0, belowX, perDX, mesh.NMAXH, mesh.NMAX) &&
               AxisHolds(box.y0, belowY, perDY, mesh.NMAYH, mesh.NMAY);
  return box;
}

// The incident plane waves of order k of the emergent waves in the lanes (the grating equation)
// and where they fall on the incident mesh; false when none of them lies where there is light.
template <class F>
bool OrderTrace::LocateOrderLanes(int k, const MESH& mesh, const LaneBox& box, int rows,
                                  const WaveLanes<F>& w, LocatedOrder<F>& o) const {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  const F zero{};
  const I kk = L::BroadcastInt(k);
  const F bInc =
      w.bdF - L::Broadcast(orderShift[static_cast<std::size_t>(k + orders.grooves->N())]);
  // t > 0 holds |bInc| < 1: 1 - aInc^2 <= 1 <= bInc^2 otherwise.
  const F t = w.oneMinusA2 - bInc * bInc;
  I live = (w.kmin <= kk) & (kk <= w.kmax) & (t > zero);
  if (!L::Any(live)) return false;
  // Here the environment's direction is the incident one: cEnv is cInc.
  const F c = L::Sqrt(t);
  live &= c > zero;
  // Worked out in registers and only then stored: read back from o.dir, they would wait for
  // their stores.
  F dir[3];
  for (int i = 0; i < 3; ++i) {
    dir[i] = w.dirA[i] + (bInc * L::Broadcast(g.y[i]) + c * L::Broadcast(g.z[i]));
    o.dir[i] = dir[i];
  }
  live &= (dir[2] > zero) & (dir[0] >= L::Broadcast(box.x0)) & (dir[0] <= L::Broadcast(box.x1)) &
          (dir[1] >= L::Broadcast(box.y0)) & (dir[1] <= L::Broadcast(box.y1));
  if (!L::Any(live)) return false;
  // Located as FoldOntoMesh takes them: the band's edge at +LMAX/2 is the first sample, judged on
  // the quotient the location is worked out from. Judged on 2x against LMAX, a direction an ulp
  // below the edge whose quotient rounded up to NMAX/2 was left unfolded past the last sample and
  // off the mesh: the image of the Nyquist row at +v_N that a reflection's split fetches.
  const F perX = L::Broadcast(perDX), perY = L::Broadcast(perDY);
  const F atX = FoldOntoMeshLanes(dir[0], dir[0] * perX, meshLx, mesh.NMAX);
  const F atY = FoldOntoMeshLanes(dir[1], dir[1] * perY, meshLy, mesh.NMAY);
  const F tx = atX * perX, ty = atY * perY;
  o.c = c;
  o.live = live;
  if (box.onMesh && pairedSamples) {
    // PlaceOnAxisLanes and FindPairOffsets along X in short: i is I - 1, and the fold lies at
    // i = -1 (taken as NMAX) and at NMAX - 1, whose next pixel is the first.
    const I startX = Truncate(tx) + (atX < zero);
    const I i = startX + L::BroadcastInt(mesh.NMAXH);
    const I fold = (i == L::BroadcastInt(-1)) | (i == L::BroadcastInt(mesh.NMAX - 1));
    if (!L::Any(live & fold)) {
      o.atX.fraction = tx - ToFloat<F>(startX);
      o.atX.lower = i + L::BroadcastInt(1);
      o.atY = PlaceOnAxisLanes<F>(ty, atY < zero, mesh.NMAYH, mesh.NMAY);
      SetPairOffsets<F>(i, o.atY, live, rows, o.pairs);
      o.paired = true;
      return true;
    }
  }
  if (box.onMesh) {
    o.atX = PlaceOnAxisLanes<F>(tx, atX < zero, mesh.NMAXH, mesh.NMAX);
    o.atY = PlaceOnAxisLanes<F>(ty, atY < zero, mesh.NMAYH, mesh.NMAY);
  } else {
    o.atX = LocateOnAxisLanesAt<F>(tx, atX < zero, mesh.NMAXH, mesh.NMAX, live);
    o.atY = LocateOnAxisLanesAt<F>(ty, atY < zero, mesh.NMAYH, mesh.NMAY, live);
    if (!L::Any(live)) return false;
    o.live = live;
  }
  o.paired = pairedSamples && FindPairOffsets(o.atX, o.atY, live, rows, o.pairs);
  return true;
}

// Order k, located by LocateOrderLanes, added to the sums of the emergent waves in the lanes. With
// U the incident direction (grating frame, dir in the lab), V the emergent one, s = U x V, p = V -
// (U.V) U and q = (U.V) V - U, the order sends ORD(k) (SIGN (s.E) s + (p.E) q)/|s|^2 with the
// weight dir_z |gz|/(w cInc) sqrt(cInc/(F |cd|)) into the emergent frame. E, the incident field, is
// linear in the sample (ex, ey) (ez = -(dir_x ex + dir_y ey)/dir_z), so the order adds ORD(k) A
// (ex, ey) with a real 2 x 2 matrix A of the geometry alone; the products with X'' and Y'' are
// taken through the lab vectors of the wave, found once per wave.
template <class F>
void OrderTrace::AddOrderLanes(int k, const SpectrumSampler& sample, const LocatedOrder<F>& o,
                               WaveLanes<F>& lanes) const {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  const WaveLanes<F>& w = lanes;
  const F* dir = o.dir;
  const F c = o.c;
  const AxisLanes<F>& atX = o.atX;
  const AxisLanes<F>& atY = o.atY;
  I live = o.live;
  ComplexLanes<F> ex{}, ey{};
  if (o.paired) {
    if (sample.XOn()) ex = InterpolatePairsOnMeshLanes(sample.X(), o.pairs, atX, atY);
    if (sample.YOn()) ey = InterpolatePairsOnMeshLanes(sample.Y(), o.pairs, atX, atY);
  } else {
    const CornerOffsets<F> corners = FindCornerOffsets(atX, atY, live, sample.X().rows());
    if (sample.XOn()) ex = InterpolateOnMeshLanes(sample.X(), corners, atX, atY);
    if (sample.YOn()) ey = InterpolateOnMeshLanes(sample.Y(), corners, atX, atY);
  }
  SampleBetweenSamplesLanes<F>(sample.X(), sample.XOn(), sample.Y(), sample.YOn(),
                               sample.Mesh().NMAX, sample.Mesh().NMAY, atX, atY, live, ex, ey,
                               sample.Fine());
  // ez = -(dir_x ex + dir_y ey)/dir_z, so |ex|^2 + |ey|^2 + |ez|^2 is tested times dir_z^2
  // (dir_z > 0), without the division; the entry factor is in the threshold and in `scale`.
  const F z2 = dir[2] * dir[2];
  const F exy = (Norm(ex) + Norm(ey)) * z2 + Norm(dir[0] * ex + dir[1] * ey);
  live &= ~(exy * L::Broadcast(dxdyEntry) < L::Broadcast(1e-9f) * z2);
  if (!L::Any(live)) return;
  const F* v = w.lab;
  const F d = dir[0] * v[0] + dir[1] * v[1] + dir[2] * v[2];
  const F s[3] = {dir[1] * v[2] - dir[2] * v[1], dir[2] * v[0] - dir[0] * v[2],
                  dir[0] * v[1] - dir[1] * v[0]};
  const F s2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  // (s.E) = sP ex + sQ ey and (p.E) = pP ex + pQ ey with sP = s_x - s_z dir_x/dir_z and so on.
  // For a unit U, p = s x U and s = U x p, so that dir_z (sP, sQ, pP, pQ) = (-p_y, p_x, s_y,
  // -s_x): dir_z, which the weight holds, cancels.
  const F px = v[0] - d * dir[0], py = v[1] - d * dir[1];
  const F sX = dir[0] * w.turnX[0] + dir[1] * w.turnX[1] + dir[2] * w.turnX[2];
  const F sY = dir[0] * w.turnY[0] + dir[1] * w.turnY[1] + dir[2] * w.turnY[2];
  const Vec3f& axisX = emergentAxes.x;
  const Vec3f& axisY = emergentAxes.y;
  const F qX = d * w.vx - (dir[0] * L::Broadcast(axisX[0]) + dir[1] * L::Broadcast(axisX[1]) +
                           dir[2] * L::Broadcast(axisX[2]));
  const F qY = d * w.vy - (dir[0] * L::Broadcast(axisY[0]) + dir[1] * L::Broadcast(axisY[1]) +
                           dir[2] * L::Broadcast(axisY[2]));
  const F root = L::Sqrt(c);
  const F ws = w.scale / (root * s2);
  F a[4] = {ws * (qX * s[1] - sX * py), ws * (sX * px - qX * s[0]), ws * (qY * s[1] - sY * py),
            ws * (sY * px - qY * s[0])};
  const I alongV = s2 <= L::Broadcast(1e-8f);
  if (L::Any(live & alongV)) AlongOrderLanes(w, o.dir, root, alongV, a);
  if (!setup.reflection) {
    // The cell's mean of c^(-1/2) near the light cone, lane by lane where it differs.
    // CellRootFactor's test of the lanes at once, in the same operations: only those near the
    // cone are taken one by one.
    const F bInc =
        w.bdF - L::Broadcast(orderShift[static_cast<std::size_t>(k + orders.grooves->N())]);
    const F rho2 = w.aInc * w.aInc + bInc * bInc;
    const F spread =
        Abs(w.aInc * w.cell[0] + bInc * w.cell[1]) + Abs(w.aInc * w.cell[2] + bInc * w.cell[3]);
    const I near = live & (c * c * (c * c) * rho2 < L::Broadcast(36.0f) * spread * spread);
    for (int i = 0; L::Any(near) && i < L::kCount; ++i) {
      if (near[i] == 0) continue;
      const float cell[4] = {w.cell[0][i], w.cell[1][i], w.cell[2][i], w.cell[3][i]};
      const float factor = CellRootFactor(w.aInc[i], bInc[i], c[i], cell);
      if (factor != 1.0f) {
        for (F& x : a) x[i] *= factor;
      }
    }
  }
  const Complex ck = (*orders.grooves)(k);
  const ComplexLanes<F> toX = a[0] * ex + a[1] * ey, toY = a[2] * ex + a[3] * ey;
  lanes.sumX = Select(live, lanes.sumX + Times(ck, toX), lanes.sumX);
  lanes.sumY = Select(live, lanes.sumY + Times(ck, toY), lanes.sumY);
}

// U along V (|s| <= 1e-4): the order passes SIGN ORD(k) E, its X' and Y' parts kept and its Z'
// part made transverse to V, with the weight alone; in the lanes `along`, a takes that matrix.
template <class F>
void OrderTrace::AlongOrderLanes(const WaveLanes<F>& w, const F (&dir)[3], F root,
                                 IntLanesOf<F> along, F (&a)[4]) const {
  using L = Lanes<F>;
  const F sw = L::Broadcast(sign) * (dir[2] * w.scale / root);
  // E.X' and E.Y' per unit ex and ey.
  const F perZ = L::Broadcast(1.0f) / dir[2];
  const F rho0 = dir[0] * perZ, rho1 = dir[1] * perZ;
  const F xP = L::Broadcast(g.x[0]) - L::Broadcast(g.x[2]) * rho0;
  const F xQ = L::Broadcast(g.x[1]) - L::Broadcast(g.x[2]) * rho1;
  const F yP = L::Broadcast(g.y[0]) - L::Broadcast(g.y[2]) * rho0;
  const F yQ = L::Broadcast(g.y[1]) - L::Broadcast(g.y[2]) * rho1;
  for (int out = 0; out < 2; ++out) {
    const F mz = L::Broadcast(m[2][out]) / w.cd;
    const F kx = L::Broadcast(m[0][out]) - w.ad * mz, ky = L::Broadcast(m[1][out]) - w.bd * mz;
    a[2 * out] = Select(along, sw * (kx * xP + ky * yP), a[2 * out]);
    a[2 * out + 1] = Select(along, sw * (kx * xQ + ky * yQ), a[2 * out + 1]);
  }
}

// NearestInteger, static_cast<int>(std::floor(x)) and static_cast<int>(std::ceil(x)) lane by
// lane. Out of the int range (and for NaN) the conversions give what the processor's gives the
// scalar code, INT_MIN, which NearestInteger clamps.
template <class F>
IntLanesOf<F> NearestIntegerLanes(F x) {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  const I high = x >= L::Broadcast(2147483648.0f), low = x <= L::Broadcast(-2147483648.0f);
  const I whole = Truncate(x);
  const F rest = x - ToFloat<F>(whole);
  // Masks are -1 where set. Where the conversion gave INT_MIN (out of range, NaN) nothing is
  // rounded: one less would overflow, and the clamps below give the lane its value.
  const I inRange = whole != L::BroadcastInt(INT_MIN);
  I n =
      whole - ((rest >= L::Broadcast(0.5f)) & inRange) + ((rest <= L::Broadcast(-0.5f)) & inRange);
  n = SelectInt(high, L::BroadcastInt(INT_MAX), SelectInt(low, L::BroadcastInt(INT_MIN), n));
  return SelectInt(x == x, n, I{});
}
template <class F>
IntLanesOf<F> FloorLanes(F x) {
  using I = IntLanesOf<F>;
  const I whole = Truncate(x);
  return whole + ((ToFloat<F>(whole) > x) & (whole != Lanes<F>::BroadcastInt(INT_MIN)));
}
template <class F>
IntLanesOf<F> CeilLanes(F x) {
  using I = IntLanesOf<F>;
  const I whole = Truncate(x);
  return whole - ((ToFloat<F>(whole) < x) & (whole != Lanes<F>::BroadcastInt(INT_MIN)));
}
template <class I>
I MinInt(I a, I b) {
  return SelectInt(a < b, a, b);
}
template <class I>
I MaxInt(I a, I b) {
  return SelectInt(a > b, a, b);
}

// Prepare's steps for the grooves' orders along Y' only, the spectrum unchanged at both surfaces.
template <class F>
int OrderTrace::PrepareRow(const EmergentWave* pixels, int count, EmergentWave* waves,
                           int* from) const {
  using L = Lanes<F>;
  using I = IntLanesOf<F>;
  constexpr int kCount = L::kCount;
  const GratingSetup& s = setup;
  const F zero{}, one = L::Broadcast(1.0f);
  const auto b = [](float x) { return Lanes<F>::Broadcast(x); };
  I index;
  for (int i = 0; i < kCount; ++i) index[i] = i;
  int taken = 0;
  for (int first = 0; first < count; first += kCount) {
    const int n = std::min(kCount, count - first);
    F u = zero, v = zero, w = one;
    for (int i = 0; i < n; ++i) {
      u[i] = pixels[first + i].u;
      v[i] = pixels[first + i].v;
      w[i] = pixels[first + i].w;
    }
    const F gx = b(m[0][0]) * u + b(m[0][1]) * v + b(m[0][2]) * w;
    const F gy = b(m[1][0]) * u + b(m[1][1]) * v + b(m[1][2]) * w;
    const F gz = b(m[2][0]) * u + b(m[2][1]) * v + b(m[2][2]) * w;
    I ok = (index < L::BroadcastInt(n)) & (Abs(gx) < one) & (Abs(gy) < one);
    const F r = Abs(gz) / w;
    ok &= s.reflection ? gz < zero : gz > zero;
    if (!s.reflection) ok &= Abs(b(s.nsub) * gx) < b(s.ninc);
    const F p = b(K * K) - gx * gx;
    ok &= p >= zero;
    if (!L::Any(ok)) continue;
    const F reach = L::Sqrt(p);
    const I N = L::BroadcastInt(orders.grooves->N());
    I kmin = MaxInt(NearestIntegerLanes((gy - reach) * b(s.PERYD)), -N);
    I kmax = MinInt(NearestIntegerLanes((gy + reach) * b(s.PERYD)), N);
    if (lit.banded) {
      const float toD = s.F / 1.0f;
      const I first = FloorLanes((gy - b(lit.b1 * toD)) * b(s.PERYD)) - L::BroadcastInt(1);
      const I last = CeilLanes((gy - b(lit.b0 * toD)) * b(s.PERYD)) + L::BroadcastInt(1);
      kmin = MaxInt(kmin, first);
      kmax = MinInt(kmax, last);
      const F aEnv = gx / b(toD);
      ok &= ~((aEnv < b(lit.a0)) | (aEnv > b(lit.a1)));
    }
    for (int i = 0; i < n; ++i) {
      if (ok[i] == 0) continue;
      EmergentWave& wave = waves[taken];
      wave = pixels[first + i];
      wave.gx = wave.ad = gx[i];
      wave.gy = wave.bd = gy[i];
      wave.gz = wave.cd = gz[i];
      wave.r = r[i];
      wave.kmin = kmin[i];
      wave.kmax = kmax[i];
      from[taken++] = first + i;
    }
  }
  return taken;
}

template <class F>
void OrderTrace::GatherRow(const EmergentWave* pixels, int pixelCount,
                           std::optional<IncidentSample>* fields) const {
  constexpr int kCount = Lanes<F>::kCount;
  EmergentWave prepared[kRowBatch];
  int from[kRowBatch];
  const EmergentWave* waves = pixels;
  int count = pixelCount;
  if (preparedInLanes) {
    waves = prepared;
    count = PrepareRow<F>(pixels, pixelCount, prepared, from);
    for (int i = 0; i < pixelCount; ++i) fields[i].reset();
    if (count == 0) return;
  } else {
    for (int i = 0; i < count; ++i) from[i] = i;
  }
  WaveLanes<F> lanes[kRowBatch / kCount];
  const int groups = (count + kCount - 1) / kCount;
  int kLow = waves[0].kmin, kHigh = waves[0].kmax;
  for (int n = 0; n < groups; ++n) {
    const int first = n * kCount;
    StartLanes(waves + first, std::min(kCount, count - first), lanes[n]);
    kLow = std::min(kLow, lanes[n].kLow);
    kHigh = std::max(kHigh, lanes[n].kHigh);
  }
  const SpectrumSampler& sample = *waves[0].sample;
  const MESH& mesh = sample.Mesh();
  const int rows = sample.X().rows();
  const LaneBox box = FindLaneBox(mesh);
  for (int k = kLow; k <= kHigh; ++k) {
    for (int first = 0; first < groups; first += kLocatedAhead) {
      LocatedOrder<F> located[kLocatedAhead];
      int at[kLocatedAhead];
      int taken = 0;
      for (int n = first; n < std::min(groups, first + kLocatedAhead); ++n) {
        if (k < lanes[n].kLow || k > lanes[n].kHigh) continue;
        if (LocateOrderLanes(k, mesh, box, rows, lanes[n], located[taken])) at[taken++] = n;
      }
      for (int i = 0; i < taken; ++i) AddOrderLanes(k, sample, located[i], lanes[at[i]]);
    }
  }
  for (int i = 0; i < count; ++i) {
    const WaveLanes<F>& w = lanes[i / kCount];
    const int lane = i % kCount;
    fields[from[i]] =
        IncidentSample{{w.sumX.re[lane], w.sumX.im[lane]}, {w.sumY.re[lane], w.sumY.im[lane]}};
  }
}

#if LUMAVERT_WIDE_LANES
// The sixteen-lane forms of the lane templates, compiled for AVX-512. GCC breaks a template's
// vector comparisons up into single lanes when it compiles them for the default processor and only
// then takes them inline into GatherRowSixteen; instantiated here, they keep whole registers.
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX512VL_DQ)
using F16 = FloatLanes16;
using I16 = IntLanes16;
using C16 = ComplexLanes<F16>;
template void OrderTrace::GatherRow<F16>(const EmergentWave*, int,
                                         std::optional<IncidentSample>*) const;
template int OrderTrace::PrepareRow<F16>(const EmergentWave*, int, EmergentWave*, int*) const;
template void OrderTrace::StartLanes<F16>(const EmergentWave*, int, WaveLanes<F16>&) const;
template bool OrderTrace::LocateOrderLanes<F16>(int, const MESH&, const LaneBox&, int,
                                                const WaveLanes<F16>&, LocatedOrder<F16>&) const;
template void OrderTrace::AddOrderLanes<F16>(int, const SpectrumSampler&, const LocatedOrder<F16>&,
                                             WaveLanes<F16>&) const;
template void OrderTrace::AlongOrderLanes<F16>(const WaveLanes<F16>&, const F16 (&)[3], F16, I16,
                                               F16 (&)[4]) const;
template I16 NearestIntegerLanes<F16>(F16);
template I16 FloorLanes<F16>(F16);
template I16 CeilLanes<F16>(F16);
template I16 MinInt<I16>(I16, I16);
template I16 MaxInt<I16>(I16, I16);
}  // namespace
template F16 FoldOntoMeshLanes<F16>(F16, F16, float, int);
template F16 Abs<F16>(F16);
template F16 Select<F16>(I16, F16, F16);
template I16 SelectInt<I16>(I16, I16, I16);
template I16 Truncate<F16>(F16);
template F16 ToFloat<F16>(I16);
template C16 operator+<F16>(const C16&, const C16&);
template C16 operator*<F16>(F16, const C16&);
template C16 operator*<F16>(const C16&, F16);
template C16 operator/<F16>(const C16&, F16);
template C16 operator-<F16>(const C16&);
template C16 Times<F16>(std::complex<float>, const C16&);
template C16 Select<F16>(I16, const C16&, const C16&);
template F16 Norm<F16>(const C16&);
template AxisLanes<F16> LocateOnAxisLanesAt<F16>(F16, I16, int, int, I16&);
template AxisLanes<F16> PlaceOnAxisLanes<F16>(F16, I16, int, int);
template CornerOffsets<F16> FindCornerOffsets<F16>(const AxisLanes<F16>&, const AxisLanes<F16>&,
                                                   I16, int);
template C16 BilinearLanes<F16>(const C16 (&)[4], const AxisLanes<F16>&, const AxisLanes<F16>&);
template C16 InterpolateOnMeshLanes<F16>(const ComplexArray&, const CornerOffsets<F16>&,
                                         const AxisLanes<F16>&, const AxisLanes<F16>&);
template bool FindPairOffsets<F16>(const AxisLanes<F16>&, const AxisLanes<F16>&, I16, int,
                                   PairOffsets<F16>&);
template void SetPairOffsets<F16>(I16, const AxisLanes<F16>&, I16, int, PairOffsets<F16>&);
template C16 InterpolatePairsOnMeshLanes<F16>(const ComplexArray&, const PairOffsets<F16>&,
                                              const AxisLanes<F16>&, const AxisLanes<F16>&);
namespace {
LUMAVERT_TARGET_END
#endif

void OrderTrace::GatherLanes(const EmergentWave* waves, int count,
                             std::optional<IncidentSample>* fields) const {
#if LUMAVERT_WIDE_LANES
  if (width == Width::kSixteen) {
    GatherRowSixteen(waves, count, fields);
    return;
  }
  if (width == Width::kEightAvx512) {
    GatherRowEvex(waves, count, fields);
    return;
  }
  if (width == Width::kEightAvx2) {
    GatherRowWide(waves, count, fields);
    return;
  }
#endif
  GatherRow<FloatLanes4>(waves, count, fields);
}

// The grating as an element of MapEmergentSpectrumInBatches: a row's waves set up one by one,
// their orders gathered side by side when the trace allows it.
struct GratingWaves {
  static constexpr int kBatch = kRowBatch;
  using Slot = EmergentWave;
  const OrderTrace& trace;
  // Where a reflection carries the incident Nyquist column or row onto the emergent one
  // (NyquistOwnImage), the emergent line stands for the waves of -u_N and +u_N at once and takes
  // the mean of both (MapEmergentSpectrumInBatches), as the stack's and the mirror's do.
  std::array<bool, 2> nyquistOwnImage = {false, false};

  bool Start(float u, float v, float w, const SpectrumSampler& sample, Slot& slot) const {
    slot.sample = &sample;
    // The wave's direction, which its cell's span (CellSpan) reads.
    slot.u = u;
    slot.v = v;
    slot.w = w;
    // Prepared side by side in GatherLanes, or here.
    return !trace.lanes || !trace.preparedInLanes ? trace.Prepare(u, v, w, slot) : true;
  }
  void Finish(const Slot* slots, int count, std::optional<IncidentSample>* fields) const {
    if (trace.lanes) {
      trace.GatherLanes(slots, count, fields);
      return;
    }
    for (int i = 0; i < count; ++i) fields[i] = trace.Gather(slots[i]);
  }
};

}  // namespace

bool MapGratingSpectrum(EngineContext& context, const GratingSetup& setup,
                        const GratingOrders& orders, OrderLanes lanes, bool inSpace) {
  OrderTrace trace{setup, orders};
  const float nviron = context.beamst.NVIRON;
  trace.nviron = nviron;
  trace.nd = setup.reflection ? setup.ninc : setup.nsub;
  trace.K = setup.compress == Spread::kSpectrum ? nviron / trace.nd : setup.F;
  if (setup.compress == Spread::kBeam) {
    trace.entryFactor = BeamCrossingFactor(setup.surf1, nviron, setup.ninc);
  }
  const InterfaceKind exit = setup.reflection ? setup.surf1 : setup.surf2;
  trace.exitFactor = BeamCrossingFactor(exit, trace.nd, setup.nemerg);
  trace.sign = setup.reflection ? -1.0f : 1.0f;
  trace.meshLx = context.mesh.LMAX;
  trace.meshLy = context.mesh.LMAY;
  // Each order shifts the zeroth order's range of incident directions, as wide.
  const EulerFrame<float> gratingFrame =
      ComputeEulerFrame(setup.gratingAngles[0], setup.gratingAngles[1], setup.gratingAngles[2]);
  const EulerFrame<float> emergentFrame =
      ComputeEulerFrame(setup.emergentAngles[0], setup.emergentAngles[1], setup.emergentAngles[2]);
  const std::array<bool, 2> folds =
      FoldsPastTheBand(context, setup.nemerg, setup.reflection, gratingFrame.z,
                       {emergentFrame.x, emergentFrame.y, emergentFrame.z});
  trace.bandX = SpectralBand(context.mesh.LMAX, context.mesh.NMAX, folds[0]);
  trace.bandY = SpectralBand(context.mesh.LMAY, context.mesh.NMAY, folds[1]);
  trace.dxdy = context.mesh.DX * context.mesh.DY;
  trace.perDX = 1 / context.mesh.DX;
  trace.perDY = 1 / context.mesh.DY;
  trace.dxdyEntry = trace.dxdy * trace.entryFactor * trace.entryFactor;
  trace.g =
      ComputeEulerFrame(setup.gratingAngles[0], setup.gratingAngles[1], setup.gratingAngles[2]);
  const EulerFrame<float> e =
      ComputeEulerFrame(setup.emergentAngles[0], setup.emergentAngles[1], setup.emergentAngles[2]);
  trace.emergentAxes = e;
  const Vec3f* gratingAxes[3] = {&trace.g.x, &trace.g.y, &trace.g.z};
  const Vec3f* emergentAxes[3] = {&e.x, &e.y, &e.z};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) trace.m[a][b] = Dot(*gratingAxes[a], *emergentAxes[b]);
  }
  trace.lit = FindLitRegion(context, trace.entryFactor, trace.g);
  trace.lanes = orders.grooves != nullptr && setup.PERXD == 0 &&
                setup.compress != Spread::kSpectrum && setup.decompress != Spread::kSpectrum;
  using Width = OrderTrace::Width;
  if (lanes == OrderLanes::kWidest && LanesSupported(InstructionSet::kAvx512VlDq)) {
    trace.width = Width::kSixteen;
  } else if ((lanes == OrderLanes::kWidest || lanes == OrderLanes::kEightAvx512) &&
             LanesSupported(InstructionSet::kAvx512Vl)) {
    trace.width = Width::kEightAvx512;
  } else if (lanes != OrderLanes::kFour && lanes != OrderLanes::kFourPreparedOneByOne &&
             LanesSupported(InstructionSet::kAvx2)) {
    trace.width = Width::kEightAvx2;
  }
  trace.preparedInLanes = lanes != OrderLanes::kFourPreparedOneByOne;
  const ComplexArray& ax = context.arrays.AX;
  const ComplexArray& ay = context.arrays.AY;
  trace.pairedSamples = ax.rows() == ay.rows() && ax.cols() == ay.cols() && ax.rows() >= 2 &&
                        ax.size() < (std::size_t{1} << 31);
  if (trace.lanes) {
    const int n = orders.grooves->N();
    for (int k = -n; k <= n; ++k) {
      const float shift = static_cast<float>(k) / setup.PERYD;
      trace.orderShift.push_back(setup.F == 1.0f ? shift : shift / setup.F);
    }
  }
  EmergentLanding landing;
  if (inSpace) {
    landing =
        EmergentLandingOf(context, setup.nemerg, setup.reflection, trace.g.z, {e.x, e.y, e.z});
  }
  GratingWaves waves{trace};
  waves.nyquistOwnImage = NyquistOwnImage(setup.reflection, trace.g.z, e.x, e.y);
  return MapEmergentSpectrumInBatches(context, setup.nemerg, waves, landing);
}

namespace {

// What the note on the orders past the band needs of the incident spectrum: its power, its
// power-weighted mean direction (u, v) and the coherency of its field, sum AX conj(AY) and the
// powers of AX and AY, summed in one order on one thread, so that every thread count gives the
// same bits; nothing on a dark mesh. The coherency only when asked, for a coefficient file.
struct IncidentSpread {
  double total = 0;
  double u = 0, v = 0;
  double xx = 0, yy = 0;
  std::complex<double> xy;
  // The box of pixels [j0, j1] x [k0, k1] past which each side holds at most kTailShare of the
  // power: the light of an order's image of the box is that order's light, to 4 kTailShare.
  int j0 = 1, j1 = 0, k0 = 1, k1 = 0;
};

constexpr double kTailShare = 1e-8;

// The first and last index of `power` (indices from 1) past which at most `tail` lies.
std::array<int, 2> WithinTails(const std::vector<double>& power, double tail) {
  const int n = static_cast<int>(power.size());
  int first = 0, last = n - 1;
  for (double below = 0; first < last && below + power[first] <= tail; ++first) {
    below += power[first];
  }
  for (double above = 0; last > first && above + power[last] <= tail; --last) {
    above += power[last];
  }
  return {first + 1, last + 1};
}

std::optional<IncidentSpread> MeasureIncidentSpread(const EngineContext& context, bool coherency) {
  const MESH& mesh = context.mesh;
  const bool xOn = context.beamst.AXON, yOn = context.beamst.AYON;
  const std::size_t n = static_cast<std::size_t>(std::max(mesh.NMAX, 0));
  IncidentSpread spread;
  std::vector<double> alongX(n);
  std::vector<double> alongY(static_cast<std::size_t>(std::max(mesh.NMAY, 0)));
  // A row's powers in single precision, then added up in double: each loop of one kind of
  // value, without branches, for the compiler to take into vector registers; the row's sum in
  // eight partial sums of a fixed order.
  constexpr std::size_t kPartial = 8;
  std::vector<float> nx(n), ny(n);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const Complex* ex = context.arrays.AX.column(k);
    const Complex* ey = context.arrays.AY.column(k);
    if (xOn) {
      for (std::size_t j = 0; j < n; ++j) nx[j] = std::norm(ex[j]);
    }
    if (yOn) {
      for (std::size_t j = 0; j < n; ++j) ny[j] = std::norm(ey[j]);
    }
    double partial[kPartial] = {};
    std::size_t j = 0;
    for (; j + kPartial <= n; j += kPartial) {
      for (std::size_t l = 0; l < kPartial; ++l) {
        const double p = (xOn ? double{nx[j + l]} : 0.0) + (yOn ? double{ny[j + l]} : 0.0);
        alongX[j + l] += p;
        partial[l] += p;
      }
    }
    for (; j < n; ++j) {
      const double p = (xOn ? double{nx[j]} : 0.0) + (yOn ? double{ny[j]} : 0.0);
      alongX[j] += p;
      partial[0] += p;
    }
    double row = 0;
    for (const double p : partial) row += p;
    alongY[static_cast<std::size_t>(k - 1)] = row;
    if (coherency) {
      for (std::size_t i = 0; i < n; ++i) {
        if (xOn) spread.xx += nx[i];
        if (yOn) spread.yy += ny[i];
        if (xOn && yOn) {
          spread.xy += std::complex<double>(ex[i]) * std::conj(std::complex<double>(ey[i]));
        }
      }
    }
  }
  double su = 0, sv = 0;
  for (std::size_t j = 0; j < n; ++j) su += alongX[j] * mesh.X(static_cast<int>(j) + 1);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const double row = alongY[static_cast<std::size_t>(k - 1)];
    spread.total += row;
    sv += row * mesh.Y(k);
  }
  if (!(spread.total > 0)) return std::nullopt;
  spread.u = su / spread.total;
  spread.v = sv / spread.total;
  const std::array<int, 2> xs = WithinTails(alongX, kTailShare * spread.total);
  const std::array<int, 2> ys = WithinTails(alongY, kTailShare * spread.total);
  spread.j0 = xs[0];
  spread.j1 = xs[1];
  spread.k0 = ys[0];
  spread.k1 = ys[1];
  return spread;
}

double DotD(const Vec3f& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The power a 2x2 matrix M passes of the incident field whose coherency is that of `spread`:
// the sum over the pixels of |M (AX, AY)|^2.
double PassedPower(const std::array<std::array<std::complex<double>, 2>, 2>& m,
                   const IncidentSpread& spread) {
  double power = 0;
  for (const auto& row : m) {
    power += std::norm(row[0]) * spread.xx + std::norm(row[1]) * spread.yy +
             2 * std::real(row[0] * std::conj(row[1]) * spread.xy);
  }
  return power;
}

}  // namespace

OrdersBeyondBand FindOrdersBeyondBand(const EngineContext& context, const GratingSetup& setup,
                                      const GratingOrders& orders) {
  OrdersBeyondBand beyond;
  beyond.alongX = setup.PERXD > 0;
  // The emergent spectral mesh is the incident one scaled by NVIRON/nemerg (BeginEmergentSpectrum).
  const float nviron = context.beamst.NVIRON;
  const double scale = nviron / setup.nemerg;
  const double halfX = 0.5 * context.mesh.LMAX * scale, halfY = 0.5 * context.mesh.LMAY * scale;
  // A band that reaches past every direction sine holds every order: the mean direction's pass
  // over the spectrum is left out.
  if (halfX >= 1 && halfY >= 1) return beyond;
  const std::optional<IncidentSpread> spread =
      MeasureIncidentSpread(context, orders.file != nullptr);
  if (!spread || setup.PERYD <= 0) return beyond;
  const double u0 = spread->u, v0 = spread->v;
  const double w0 = std::sqrt(std::max(0.0, 1 - u0 * u0 - v0 * v0));
  const std::array<double, 3> incident = {u0, v0, w0};
  const EulerFrame<float> g =
      ComputeEulerFrame(setup.gratingAngles[0], setup.gratingAngles[1], setup.gratingAngles[2]);
  const EulerFrame<float> e =
      ComputeEulerFrame(setup.emergentAngles[0], setup.emergentAngles[1], setup.emergentAngles[2]);
  // Light travelling away from the grating meets none of it.
  if (!(DotD(g.z, incident) > 0)) return beyond;
  const double envScale = setup.compress == Spread::kSpectrum ? setup.ninc / nviron : 1.0;
  const double nd = setup.reflection ? setup.ninc : setup.nsub;
  // The mean incident direction in the medium of incidence, where a file's matrices are taken,
  // and in the medium of the orders.
  const double aInc = DotD(g.x, incident) / envScale, bInc = DotD(g.y, incident) / envScale;
  const double ad0 = setup.F * aInc, bd0 = setup.F * bInc;
  const Vec3f* axes[3] = {&g.x, &g.y, &g.z};
  // A coefficient file's matrices act on the field's components along X' and Y': the mean
  // direction's field carried onto them, from (AX, AY) with AZ = -(u AX + v AY)/w.
  std::array<std::array<std::complex<double>, 2>, 2> onGrating{};
  for (int a = 0; a < 2; ++a) {
    onGrating[a] = {(*axes[a])[0] - (*axes[a])[2] * u0 / w0,
                    (*axes[a])[1] - (*axes[a])[2] * v0 / w0};
  }
  const double reaching = orders.file != nullptr ? PassedPower(onGrating, *spread) : 0;
  // The share of the light reaching the grating that order (k, l) carries: |ORD(k)|^2 of
  // grooves; of a file, the power its interpolated matrix passes of the field on the grating.
  const auto efficiency = [&](int k, int l) {
    if (orders.grooves != nullptr) return std::norm(std::complex<double>((*orders.grooves)(k)));
    if (!(reaching > 0)) return 0.0;
    const CoefficientMatrix c = InterpolateCoefficients(*orders.file, static_cast<float>(aInc),
                                                        static_cast<float>(bInc), k, l);
    std::array<std::array<std::complex<double>, 2>, 2> m{};
    for (int r = 0; r < 2; ++r) {
      for (int b = 0; b < 2; ++b) {
        m[r][b] = std::complex<double>(c[2 * r]) * onGrating[0][b] +
                  std::complex<double>(c[2 * r + 1]) * onGrating[1][b];
      }
    }
    return PassedPower(m, *spread) / reaching;
  };
  // The incident plane wave (u, v) of the spectral mesh in the medium of the orders, (ad, bd) along
  // X' and Y'; nothing where it does not reach the grating.
  const auto inOrdersMedium = [&](double u, double v) -> std::optional<std::array<double, 2>> {
    const double w2 = 1 - u * u - v * v;
    if (!(w2 > 0)) return std::nullopt;
    const std::array<double, 3> in = {u, v, std::sqrt(w2)};
    if (!(DotD(g.z, in) > 0)) return std::nullopt;
    return std::array<double, 2>{setup.F * DotD(g.x, in) / envScale,
                                 setup.F * DotD(g.y, in) / envScale};
  };
  // m[a][b]: grating axis a along emergent axis b.
  const Vec3f* emergentAxes[3] = {&e.x, &e.y, &e.z};
  double m[3][3];
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      m[a][b] = double{(*axes[a])[0]} * (*emergentAxes[b])[0] +
                double{(*axes[a])[1]} * (*emergentAxes[b])[1] +
                double{(*axes[a])[2]} * (*emergentAxes[b])[2];
    }
  }
  const double toEmergent = setup.decompress == Spread::kSpectrum ? nd / setup.nemerg : 1.0;
  const double side = setup.reflection ? -1.0 : 1.0;
  // The band holds its Nyquist lines (SpectralBand), to a thousandth of a pixel for the rounding
  // of the frames.
  const double reachX = halfX * (1 + 2e-3 / context.mesh.NMAX);
  const double reachY = halfY * (1 + 2e-3 / context.mesh.NMAY);
  // Past which edges of the band the order leaving at (ad, bd) in the medium of the orders lies:
  // bits 1, 2 for -X'', +X'', 4, 8 for -Y'', +Y''; 0 within it; 16 where it is evanescent, held by
  // total internal reflection or leaves away from the emergent frame.
  constexpr unsigned kNowhere = 16;
  const auto edgesPast = [&](double ad, double bd) -> unsigned {
    if (!(ad * ad + bd * bd < 1)) return kNowhere;  // evanescent
    const double gx = toEmergent * ad, gy = toEmergent * bd;
    const double r2 = gx * gx + gy * gy;
    if (!(r2 < 1)) return kNowhere;  // total internal reflection
    const double gz = side * std::sqrt(1 - r2);
    const double x = gx * m[0][0] + gy * m[1][0] + gz * m[2][0];
    const double y = gx * m[0][1] + gy * m[1][1] + gz * m[2][1];
    const double z = gx * m[0][2] + gy * m[1][2] + gz * m[2][2];
    if (!(z > 0)) return kNowhere;
    return (x < -reachX ? 1u : 0u) | (x > reachX ? 2u : 0u) | (y < -reachY ? 4u : 0u) |
           (y > reachY ? 8u : 0u);
  };
  // The grating equation adds k/PERYD across the grooves and l/PERXD along them.
  const auto shiftOf = [&](int k, int l) {
    return std::array<double, 2>{beyond.alongX ? l / double{setup.PERXD} : 0.0,
                                 k / double{setup.PERYD}};
  };
  const MESH& mesh = context.mesh;
  // The box's lit pixels in the medium of the orders with their power, gathered once an order
  // asks for them; single precision holds their directions to a thousandth of a pixel and their
  // powers to the three digits told.
  struct LitPixel {
    float a, b, p;
  };
  std::vector<LitPixel> lit;
  const auto gatherLit = [&] {
    const ComplexArray& ax = context.arrays.AX;
    const ComplexArray& ay = context.arrays.AY;
    const bool xOn = context.beamst.AXON, yOn = context.beamst.AYON;
    lit.reserve(static_cast<std::size_t>(spread->j1 - spread->j0 + 1) *
                static_cast<std::size_t>(spread->k1 - spread->k0 + 1));
    for (int i = spread->k0; i <= spread->k1; ++i) {
      for (int j = spread->j0; j <= spread->j1; ++j) {
        const double p = (xOn ? std::norm(ax(j, i)) : 0.0) + (yOn ? std::norm(ay(j, i)) : 0.0);
        if (!(p > 0)) continue;
        const std::optional<std::array<double, 2>> d = inOrdersMedium(mesh.X(j), mesh.Y(i));
        if (!d) continue;
        lit.push_back(
            {static_cast<float>((*d)[0]), static_cast<float>((*d)[1]), static_cast<float>(p)});
      }
    }
  };
  bool gathered = false;
  // The share of the incident light whose order (k, l) leaves past the band. The box's edge
  // decides where its image lies wholly within the band or wholly past one edge of it (the image
  // of the box is bounded by that of its edge, and both the band and the side past one edge of
  // it are convex); an image astride an edge is summed pixel by pixel over the box.
  const auto pastTheBand = [&](int k, int l) {
    const std::array<double, 2> shift = shiftOf(k, l);
    unsigned held = 0, past = 0, nowhere = 0, common = 15;
    const auto look = [&](int j, int i) {
      const std::optional<std::array<double, 2>> d = inOrdersMedium(mesh.X(j), mesh.Y(i));
      const unsigned edges = d ? edgesPast((*d)[0] + shift[0], (*d)[1] + shift[1]) : kNowhere;
      (edges == 0 ? held : edges == kNowhere ? nowhere : past) += 1;
      common &= edges;
    };
    for (int j = spread->j0; j <= spread->j1; ++j) {
      look(j, spread->k0);
      look(j, spread->k1);
    }
    for (int i = spread->k0 + 1; i < spread->k1; ++i) {
      look(spread->j0, i);
      look(spread->j1, i);
    }
    if (past == 0 && nowhere == 0) return 0.0;
    if (held == 0 && nowhere == 0 && common != 0) return 1.0;
    if (held == 0 && past == 0 && edgesPast(ad0 + shift[0], bd0 + shift[1]) == kNowhere) {
      return 0.0;
    }
    if (!gathered) gatherLit();
    gathered = true;
    double lost = 0;
    for (const LitPixel& pixel : lit) {
      const unsigned edges = edgesPast(pixel.a + shift[0], pixel.b + shift[1]);
      if (edges != 0 && edges != kNowhere) lost += pixel.p;
    }
    return lost / spread->total;
  };
  const int kN = orders.grooves != nullptr ? orders.grooves->N() : orders.file->N2;
  const int lN = orders.file != nullptr && beyond.alongX ? orders.file->N1 : 0;
  for (int k = -kN; k <= kN; ++k) {
    for (int l = -lN; l <= lN; ++l) {
      const double share = efficiency(k, l);
      // Below a millionth of a millionth, a share is what the rounding leaves of an order the
      // grating does not feed (the even orders of half-duty grooves).
      if (!(share > 1e-12)) continue;
      const double fraction = pastTheBand(k, l);
      if (!(fraction > 0)) continue;
      beyond.share += share * fraction;
      // An order of which a part leaves past the band is named when that part is worth telling
      // at all; named as "part of" unless all but a millionth of it leaves.
      if (share * fraction >= kOrderNamedShare) {
        beyond.orders.push_back({k, l, fraction < 1 - 1e-6});
      }
    }
  }
  return beyond;
}

}  // namespace lumavert
