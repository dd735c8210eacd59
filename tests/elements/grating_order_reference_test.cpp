// The grooves' orders gathered by MapGratingSpectrum against the plane-wave model written out
// plainly in double precision: for every emergent plane wave, the grating equation gives each
// order's incident direction, the incident field enters with its longitudinal part, is split into
// s and p about the incident and the diffracted direction, scaled by the order's amplitude and the
// mapping's weight (a transmitted order near grazing with the mean of its cosine's inverse root
// over the emergent wave's cell), and leaves in the emergent frame. The incident spectrum is that
// of a field of a few pixels, which the sampler takes exactly between its samples, so that the
// comparison sees the order arithmetic alone.
//
// The element computes in single precision, so each order may differ by about 2e-6 of its size,
// times the condition of its directions: near grazing an order's cosine comes from
// 1 - alpha^2 - beta^2, whose error grows as 1/cos^2, and an emergent wave grazing the grating
// carries the error of its normal component as 1/|cd|. Emergent waves with an order on the edge of
// the mesh, where a rounding decides whether it is taken, are left out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

#include "common/numbers.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/groove_orders.h"
#include "engine/elements/order_recombination.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "tests/elements/grating_test_setup.h"
#include "tests/support/band_limited_sums.h"
#include "tests/support/beam_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using V3 = std::array<double, 3>;
using C = std::complex<double>;
using C3 = std::array<C, 3>;

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
C Dot(const V3& a, const C3& e) { return a[0] * e[0] + a[1] * e[1] + a[2] * e[2]; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 Sum(double p, const V3& a, double q, const V3& b) {
  return {p * a[0] + q * b[0], p * a[1] + q * b[1], p * a[2] + q * b[2]};
}
V3 Vec(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

constexpr int kMesh = 64;
constexpr int kOrders = 40;

struct KernelCase {
  const char* name;
  bool reflection;
  float ninc, nsub;
  float PERYD;
  std::array<float, 3> grating, emergent;
  float spacing;                  // of the direction cosines on the mesh
  Spread spread = Spread::kNone;  // entry and exit of the beam
  InterfaceKind surf1 = InterfaceKind::kBare, surf2 = InterfaceKind::kBare;
};

// The incident spectrum: X and Y components linear in the direction cosines (x, y).
// The spectrum of a field of three pixels of the real mesh, at the origin and one pixel along X
// and along Y: the plane-wave sampler takes it exactly between its samples.
C Wave(double x, double y, const MESH& mesh, int m, int n) {
  const double cycles = m * x / mesh.LMAX + n * y / mesh.LMAY;
  return std::polar(1.0, -kTwoPi * cycles);
}
C ExactX(double x, double y, const MESH& mesh) {
  return C(0.8, 0.3) + C(-0.5, 0.2) * Wave(x, y, mesh, 1, 0) + C(0.1, 0.6) * Wave(x, y, mesh, 0, 1);
}
C ExactY(double x, double y, const MESH& mesh) {
  return C(-0.2, 0.7) + C(0.4, -0.3) * Wave(x, y, mesh, 1, 0) +
         C(0.3, 0.25) * Wave(x, y, mesh, 0, 1);
}

// The incident field as the sampler gives it: the nearest sample where a point lies on the
// samples' lines along both axes up to rounding, the exact spectrum elsewhere. `clear` turns false
// where a rounding decides which.
template <class Exact>
C Incident(const Exact& exact, double x, double y, const MESH& mesh, bool& clear) {
  const auto at = LocateOnMesh(mesh, static_cast<float>(x), static_cast<float>(y));
  if (!at) return exact(x, y, mesh);
  const auto near = [](float f) {
    return (f > 0.5f * kOnBandLimitedSample && f < 2 * kOnBandLimitedSample) ||
           (f < 1 - 0.5f * kOnBandLimitedSample && f > 1 - 2 * kOnBandLimitedSample);
  };
  if (near(at->FX) || near(at->FY)) clear = false;
  if (!(OnBandLimitedSampleLine(at->FX) && OnBandLimitedSampleLine(at->FY))) {
    return exact(x, y, mesh);
  }
  const int j = at->FX < 0.5f ? at->I : at->I1, k = at->FY < 0.5f ? at->J : at->J1;
  return exact(mesh.X(j), mesh.Y(k), mesh);
}

double CrossingFactor(InterfaceKind kind, double n1, double n2) {
  return kind == InterfaceKind::kBare ? 2 * n1 / (n1 + n2) : std::sqrt(n1 / n2);
}

// The emergent field (X'', Y'') of the plane wave (u, v, w); `clear` is false when an order lies
// on the edge of the mesh or next to U = V, and `tolerance` collects each order's share of the
// error allowed for single precision.
struct Reference {
  C x, y;
  bool clear = true;
  double tolerance = 0;
  int grazing = 0;  // orders taken with a cosine below 0.1
};

// The mean of (1 - r^2)^(-1/4) over the radii [rho - h, rho + h], none past 1.
double RootMeanOverCell(double rho, double h) {
  return lumavert::testing::RootMeanIntegral(std::max(rho - h, 0.0), std::min(rho + h, 1.0), 4000) /
         (2 * h);
}

Reference ReferenceWave(const KernelCase& c, const GrooveOrders& orders, const MESH& mesh, double u,
                        double v, double w, const std::array<bool, 2>& folds) {
  Reference ref;
  const EulerFrame<double> g =
      ComputeEulerFrame(double{c.grating[0]}, double{c.grating[1]}, double{c.grating[2]});
  const EulerFrame<double> e =
      ComputeEulerFrame(double{c.emergent[0]}, double{c.emergent[1]}, double{c.emergent[2]});
  const V3 gx = Vec(g.x), gy = Vec(g.y), gz = Vec(g.z);
  const V3 lab = Sum(1, Sum(u, Vec(e.x), v, Vec(e.y)), w, Vec(e.z));
  const V3 V = {Dot(lab, gx), Dot(lab, gy), Dot(lab, gz)};
  if (c.reflection ? !(V[2] < 0) : !(V[2] > 0)) return ref;
  if (!(std::fabs(V[0]) < 1 && std::fabs(V[1]) < 1)) return ref;
  const double F = c.reflection ? 1.0 : double{c.ninc} / c.nsub;
  const double nd = c.reflection ? c.ninc : c.nsub;
  const double sign = c.reflection ? -1 : 1;
  const double entry = c.spread == Spread::kBeam ? CrossingFactor(c.surf1, 1, c.ninc) : 1;
  const InterfaceKind exitSurface = c.reflection ? c.surf1 : c.surf2;
  const double exit = c.spread == Spread::kBeam ? CrossingFactor(exitSurface, nd, 1) : 1;
  const V3 toX = {Dot(Vec(e.x), gx), Dot(Vec(e.x), gy), Dot(Vec(e.x), gz)};
  const V3 toY = {Dot(Vec(e.y), gx), Dot(Vec(e.y), gy), Dot(Vec(e.y), gz)};
  const double halfX = mesh.LMAX / 2, halfY = mesh.LMAY / 2;
  const double margin = 1e-4 * mesh.DX;
  // Where the grating shifts the band by less than a sample (FoldsPastTheBand), it reaches a
  // sample past the Nyquist line, whose light is that of the period's other end (SpectralBand),
  // up to the rounding of the traced directions: an order that near its edge may be taken or
  // not. So may one on the Nyquist line.
  const double bandMargin = 2 * kOnBandLimitedSample * mesh.DX;
  const double pastX = folds[0] ? mesh.DX : 0, pastY = folds[1] ? mesh.DY : 0;
  // How the grating direction moves across the emergent wave's cell: its derivatives along u
  // and v (w following on the unit sphere) times half the cell's widths.
  const auto across = [&](int axis, double half) {
    const V3 a = Vec(axis == 0 ? e.x : e.y), z = Vec(e.z);
    const double along = axis == 0 ? u : v;
    return V3{half * (Dot(a, gx) - Dot(z, gx) * along / w),
              half * (Dot(a, gy) - Dot(z, gy) * along / w), 0};
  };
  const V3 acrossU = across(0, 0.5 * mesh.DX), acrossV = across(1, 0.5 * mesh.DY);
  for (int k = -orders.N(); k <= orders.N(); ++k) {
    // The grating equation, in the medium of incidence.
    const double alpha = V[0] / F, beta = (V[1] - k / double{c.PERYD}) / F;
    const double t = 1 - alpha * alpha - beta * beta;
    // Within 1e-6 of grazing the single-precision cosine is rounding alone.
    if (std::fabs(t) < 1e-6) ref.clear = false;
    if (t < 1e-6) continue;  // evanescent
    const double gamma = std::sqrt(t);
    const V3 D = Sum(1, Sum(alpha, gx, beta, gy), gamma, gz);
    if (!(D[2] > 0)) continue;
    // On the mesh, between the first and the last pixel (beyond the last one the samples fold).
    const auto edge = [&](double x, double half, double past, double first, double last) {
      return std::fabs(std::fabs(x) - half) < bandMargin ||
             std::fabs(std::fabs(x) - half - past) < bandMargin || std::fabs(x - first) < margin ||
             std::fabs(x - last) < margin || (x > last && x < half);
    };
    if (edge(D[0], halfX, pastX, mesh.X(1), mesh.X(mesh.NMAX)) ||
        edge(D[1], halfY, pastY, mesh.Y(1), mesh.Y(mesh.NMAY))) {
      ref.clear = false;
      continue;
    }
    if (!(std::fabs(D[0]) < halfX + pastX && std::fabs(D[1]) < halfY + pastY)) continue;
    // The incident field with its longitudinal part, in the grating frame.
    const C ex = entry * Incident(ExactX, D[0], D[1], mesh, ref.clear);
    const C ey = entry * Incident(ExactY, D[0], D[1], mesh, ref.clear);
    const C3 field = {ex, ey, -(D[0] * ex + D[1] * ey) / D[2]};
    const C3 in = {Dot(gx, field), Dot(gy, field), Dot(gz, field)};
    const V3 U = {alpha, beta, gamma};
    const V3 s = Cross(U, V);
    const double ls = std::sqrt(Dot(s, s));
    if (ls > 0.5e-4 && ls < 2e-4) ref.clear = false;
    const C ck(orders(k).real(), orders(k).imag());
    C3 out;
    if (ls <= 1e-4) {
      out = {sign * ck * in[0], sign * ck * in[1], 0};
      out[2] = -(V[0] * out[0] + V[1] * out[1]) / V[2];
    } else {
      const double uv = Dot(U, V);
      const V3 sUnit = Sum(1 / ls, s, 0, s);
      const V3 pIn = Sum(1 / ls, V, -uv / ls, U);
      const V3 pOut = Sum(uv / ls, V, -1 / ls, U);
      const C es = Dot(sUnit, in), ep = Dot(pIn, in);
      for (int i = 0; i < 3; ++i) out[i] = ck * (sign * es * sUnit[i] + ep * pOut[i]);
    }
    // The mapping's weight: the incident pixel's obliquity, the emergent one's, the order's.
    const double r = std::fabs(V[2]) / w;
    double weight = D[2] / gamma * r * std::sqrt(std::fabs(gamma / V[2]) / F) * exit;
    if (!c.reflection) {
      // A transmitted order near the cone takes the mean of its gamma^(-1/2) over the emergent
      // wave's cell: the radius sqrt(alpha^2 + beta^2) across it, half its spread either side
      // (alpha and beta move as the emergent direction over F).
      const double h = (std::fabs(alpha * acrossU[0] + beta * acrossU[1]) +
                        std::fabs(alpha * acrossV[0] + beta * acrossV[1])) /
                       (F * std::hypot(alpha, beta));
      const double rho = std::hypot(alpha, beta);
      // Where the cell meets the cone's three half widths a rounding decides.
      if (std::fabs(t - 6 * h) < 1e-2 * 6 * h) ref.clear = false;
      if (t < 6 * h) weight *= RootMeanOverCell(rho, h) * std::sqrt(gamma);
    }
    const C addX = weight * Dot(toX, out), addY = weight * Dot(toY, out);
    ref.x += addX;
    ref.y += addY;
    ref.tolerance += 2e-6 * (std::abs(addX) + std::abs(addY)) * (1 + 1 / t + 1 / std::fabs(V[2]));
    if (gamma < 0.1) ++ref.grazing;
  }
  return ref;
}

class GrooveOrderReference : public ::testing::TestWithParam<KernelCase> {};

TEST_P(GrooveOrderReference, EveryEmergentWaveIsTheSumOfItsOrders) {
  const KernelCase& c = GetParam();
  const float length = kMesh * c.spacing;
  auto context = BeamContext(kMesh, kMesh, kMesh, length, length);
  EngineArrays& a = context->arrays;
  const MESH incident = context->mesh;
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      a.AX(j, k) = Complex(ExactX(incident.X(j), incident.Y(k), incident));
      a.AY(j, k) = Complex(ExactY(incident.X(j), incident.Y(k), incident));
    }
  }
  context->beamst.AXON = context->beamst.AYON = true;
  GratingSetup setup = GrooveSetup(c.reflection, c.ninc, c.nsub, c.PERYD, c.grating, c.emergent);
  setup.compress = setup.decompress = c.spread;
  setup.surf1 = c.surf1;
  setup.surf2 = c.surf2;
  const GrooveOrders orders = ComputeGrooveOrders(0, 0.1f, 0.4f, 0.5f, 0.3f, 1, 0.8f, kOrders);
  const EulerFrame<float> gf = ComputeEulerFrame(c.grating[0], c.grating[1], c.grating[2]);
  const EulerFrame<float> ef = ComputeEulerFrame(c.emergent[0], c.emergent[1], c.emergent[2]);
  const std::array<bool, 2> folds =
      FoldsPastTheBand(*context, setup.nemerg, setup.reflection, gf.z, {ef.x, ef.y, ef.z});
  MapGratingSpectrum(*context, setup, {nullptr, &orders});

  const MESH& emergent = context->mesh;
  double peak = 0;
  int compared = 0, lit = 0, grazing = 0;
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      const float u = emergent.X(j), v = emergent.Y(k);
      const float w2 = 1.0f - u * u - v * v;
      if (!(w2 > 0)) continue;
      const double w = std::sqrt(1 - double{u} * u - double{v} * v);
      const Reference ref = ReferenceWave(c, orders, incident, u, v, w, folds);
      peak = std::max({peak, std::abs(ref.x), std::abs(ref.y)});
      if (!ref.clear) continue;
      if (ref.tolerance > 0) ++lit;
      grazing += ref.grazing;
      ++compared;
      const C x(a.AX(j, k).real(), a.AX(j, k).imag()), y(a.AY(j, k).real(), a.AY(j, k).imag());
      ASSERT_LE(std::abs(x - ref.x), ref.tolerance + 1e-7 * peak)
          << "pixel " << j << ", " << k << ": " << x << " against " << ref.x;
      ASSERT_LE(std::abs(y - ref.y), ref.tolerance + 1e-7 * peak)
          << "pixel " << j << ", " << k << ": " << y << " against " << ref.y;
    }
  }
  EXPECT_GT(lit, kMesh * kMesh / 4) << "compared " << compared;
  if (std::string(c.name).find("Grazing") != std::string::npos) {
    EXPECT_GT(grazing, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gratings, GrooveOrderReference,
    ::testing::Values(
        KernelCase{"TransmissionTilted", false, 1, 1, 5, {10, 30, 0}, {0, 0, 0}, 0.025f},
        KernelCase{"TransmissionIntoGlass", false, 1, 1.5f, 4, {20, 45, 10}, {5, 10, 15}, 0.02f},
        KernelCase{"FromGlassIntoAir", false, 1.5f, 1, 6, {5, 60, 0}, {0, 0, 0}, 0.02f},
        KernelCase{"Reflection", true, 1.2f, 1, 5, {15, 30, 0}, {165, 20, 0}, 0.025f},
        KernelCase{"GrazingOrders", false, 1, 1, 2.2f, {35, 0, 0}, {0, 0, 0}, 0.028f},
        KernelCase{"GrazingReflection", true, 1, 1, 1.7f, {40, 90, 0}, {140, 90, 0}, 0.028f},
        KernelCase{"BeamEntryAndExit",
                   false,
                   1.4f,
                   1.1f,
                   5,
                   {10, 30, 0},
                   {0, 0, 0},
                   0.025f,
                   Spread::kBeam,
                   InterfaceKind::kCoat,
                   InterfaceKind::kBare},
        KernelCase{"NormalMirror", true, 1, 1, 20, {0, 0, 0}, {180, 0, 0}, 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
