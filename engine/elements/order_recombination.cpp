#include "engine/elements/order_recombination.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/elements/euler_frame.h"
#include "engine/elements/plane_wave_mapping.h"

namespace lumavert {
namespace {

using Vec3 = std::array<float, 3>;
using Field3 = std::array<Complex, 3>;

float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Complex Dot(const Vec3& a, const Field3& e) { return a[0] * e[0] + a[1] * e[1] + a[2] * e[2]; }
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 Combine(float p, const Vec3& a, float q, const Vec3& b) {
  return {p * a[0] + q * b[0], p * a[1] + q * b[1], p * a[2] + q * b[2]};
}
Vec3 Scaled(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// One emergent pixel, traced back through the grating.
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
  EulerFrame<float> g;                     // grating axes
  float m[3][3]{};                         // m[a][b] = (grating axis a) . (emergent axis b)

  std::optional<IncidentSample> operator()(float u, float v, float w,
                                           const SpectrumSampler& sample) const;

  // The field E'' (grating components) of order (k, l) fed by the incident field E', given the
  // incident direction U in the medium of incidence and the diffracted direction V; the weight
  // may take the scalar orders' obliquity factor.
  void Diffract(int k, int l, const Vec3& U, const Vec3& V, const Field3& in, Complex& ox,
                Complex& oy, float& weight) const;
};

void OrderTrace::Diffract(int k, int l, const Vec3& U, const Vec3& V, const Field3& in, Complex& ox,
                          Complex& oy, float& weight) const {
  const float f = setup.F;
  if (orders.file != nullptr) {
    const GratingCoefficients& c = *orders.file;
    const float a = U[0] / c.STEPA, b = U[1] / c.STEPB;
    const int i = static_cast<int>(a) - (U[0] < 0 ? 1 : 0);
    const int j = static_cast<int>(b) - (U[1] < 0 ? 1 : 0);
    const float fa = a - static_cast<float>(i), fb = b - static_cast<float>(j);
    const CoefficientMatrix c00 = c.table.At(i, j, k, l), c01 = c.table.At(i, j + 1, k, l);
    const CoefficientMatrix c10 = c.table.At(i + 1, j, k, l), c11 = c.table.At(i + 1, j + 1, k, l);
    CoefficientMatrix cm;
    for (int n = 0; n < 4; ++n) {
      cm[n] = (1 - fa) * ((1 - fb) * c00[n] + fb * c01[n]) + fa * ((1 - fb) * c10[n] + fb * c11[n]);
    }
    ox = (cm[0] * in[0] + cm[1] * in[1]) / f;
    oy = (cm[2] * in[0] + cm[3] * in[1]) / f;
    return;
  }
  weight *= std::sqrt(std::fabs(U[2] / V[2]) / f);
  const Complex ck = (*orders.grooves)(k);
  const float d = Dot(U, V);
  const Vec3 s = Cross(U, V);
  const Vec3 pin = Combine(1, V, -d, U);
  const Vec3 pout = Combine(d, V, -1, U);
  const float ls = Length(s), lin = Length(pin), lout = Length(pout);
  if (ls <= 1e-4f || lin <= 1e-4f || lout <= 1e-4f) {
    ox = sign * ck * in[0];
    oy = sign * ck * in[1];
    return;
  }
  const Vec3 sn = Scaled(s, 1 / ls), pn = Scaled(pin, 1 / lin), po = Scaled(pout, 1 / lout);
  const Complex es = Dot(sn, in), ep = Dot(pn, in);
  ox = ck * (sign * es * sn[0] + ep * po[0]);
  oy = ck * (sign * es * sn[1] + ep * po[1]);
}

std::optional<IncidentSample> OrderTrace::operator()(float u, float v, float w,
                                                     const SpectrumSampler& sample) const {
  const GratingSetup& s = setup;
  const float gx = m[0][0] * u + m[0][1] * v + m[0][2] * w;
  const float gy = m[1][0] * u + m[1][1] * v + m[1][2] * w;
  const float gz = m[2][0] * u + m[2][1] * v + m[2][2] * w;
  if (!(std::fabs(gx) < 1 && std::fabs(gy) < 1)) return std::nullopt;
  const float r = std::fabs(gz) / w;
  if (s.reflection ? !(gz < 0) : !(gz > 0)) return std::nullopt;
  float ad = gx, bd = gy, cd = gz;
  if (s.decompress == Spread::kSpectrum) {
    ad = s.nemerg * gx / nd;
    bd = s.nemerg * gy / nd;
    const float c2 = 1 - ad * ad - bd * bd;
    if (!(c2 > 0)) return std::nullopt;
    cd = (s.reflection ? -1.0f : 1.0f) * std::sqrt(c2);
  }
  if (!s.reflection) {
    const float t = std::fabs(s.nsub * ad);
    if (!(t < s.ninc)) return std::nullopt;
    if (s.compress == Spread::kSpectrum && !(t < nviron)) return std::nullopt;
  }
  int kmin, kmax;
  if (s.PERXD == 0) {
    // With the spectrum compressed a reflected direction can lie outside every order's cone.
    const float p = K * K - ad * ad;
    if (!(p >= 0)) return std::nullopt;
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
  const Vec3 V = {ad, bd, cd};
  const bool spectrumIn = s.compress == Spread::kSpectrum;
  const float envScale = spectrumIn ? s.ninc / nviron : 1.0f;
  Complex sumX{}, sumY{};
  for (int k = kmin; k <= kmax; ++k) {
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
      const Vec3 dir = Combine(aEnv, g.x, 1, Combine(bEnv, g.y, cEnv, g.z));
      if (!(dir[2] > 0 && std::fabs(2 * dir[0]) < meshLx && std::fabs(2 * dir[1]) < meshLy))
        continue;
      const std::optional<IncidentSample> at = sample(dir[0], dir[1]);
      if (!at) continue;
      const Complex ex = entryFactor * at->ex, ey = entryFactor * at->ey;
      const Complex ez = -(dir[0] * ex + dir[1] * ey) / dir[2];
      if ((std::norm(ex) + std::norm(ey) + std::norm(ez)) * dxdy < 1e-9f) continue;
      float weight = dir[2] * r / cEnv;
      const Field3 e = {ex, ey, ez};
      Field3 in = {Dot(g.x, e), Dot(g.y, e), Dot(g.z, e)};
      const float cInc = std::sqrt(std::max(0.0f, 1 - aInc * aInc - bInc * bInc));
      if (spectrumIn) {
        TransmitFieldThroughInterface({aEnv, bEnv, cEnv}, {aInc, bInc, cInc}, in[0], in[1], in[2],
                                      nviron, s.ninc, cEnv, cInc, s.surf1);
      }
      Complex ox, oy;
      Diffract(k, l, {aInc, bInc, cInc}, V, in, ox, oy, weight);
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

}  // namespace

void MapGratingSpectrum(EngineContext& context, const GratingSetup& setup,
                        const GratingOrders& orders) {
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
  trace.dxdy = context.mesh.DX * context.mesh.DY;
  trace.g =
      ComputeEulerFrame(setup.gratingAngles[0], setup.gratingAngles[1], setup.gratingAngles[2]);
  const EulerFrame<float> e =
      ComputeEulerFrame(setup.emergentAngles[0], setup.emergentAngles[1], setup.emergentAngles[2]);
  const Vec3* gratingAxes[3] = {&trace.g.x, &trace.g.y, &trace.g.z};
  const Vec3* emergentAxes[3] = {&e.x, &e.y, &e.z};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) trace.m[a][b] = Dot(*gratingAxes[a], *emergentAxes[b]);
  }
  MapEmergentSpectrum(context, setup.nemerg,
                      [&trace](float u, float v, float w, const SpectrumSampler& sample) {
                        return trace(u, v, w, sample);
                      });
}

}  // namespace lumavert
