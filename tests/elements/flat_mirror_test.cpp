// The flat mirror against closed forms: the Fresnel coefficients at normal incidence, at
// Brewster's angle and for a good conductor; the tilt check of the emergent frame; and the
// reflection of a Gaussian beam's spectrum by a metal at normal incidence; and the coefficients
// and the reflected plane waves against the textbook Fresnel equations evaluated in double.
#include "engine/elements/flat_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>

#include "engine/elements/flat_mirror_reference.h"
#include "engine/elements/plane_wave_mapping.h"
#include "tests/support/beam_context.h"
#include "tests/support/gaussian_beam.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using reference::MirrorFresnelCoefficients;
using reference::MirrorReflection;
using C = std::complex<float>;

struct NormalCase {
  const char* name;
  float n, k, nviron;
};

class NormalIncidence : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalIncidence, BothCoefficientsAreOneMinusMOverOnePlusM) {
  const NormalCase& c = GetParam();
  const C m = C(c.n, c.k) / c.nviron;
  const MirrorReflection r = MirrorFresnelCoefficients(m * m, 1.0f);
  const C expected = (1.0f - m) / (1.0f + m);
  EXPECT_NEAR(std::abs(r.rp - expected), 0, 1e-6) << r.rp;
  EXPECT_NEAR(std::abs(r.rs - expected), 0, 1e-6) << r.rs;
}

INSTANTIATE_TEST_SUITE_P(Mirrors, NormalIncidence,
                         ::testing::Values(NormalCase{"Metal", 0.2f, 3.5f, 1},
                                           NormalCase{"Silver", 1.2f, 7.26f, 1},
                                           NormalCase{"Glass", 1.5f, 0, 1},
                                           NormalCase{"GlassInWater", 1.5f, 0, 1.33f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlatMirror, MetalReflectanceAtNormalIncidence) {
  const C m(0.2f, 3.5f);
  const MirrorReflection r = MirrorFresnelCoefficients(m * m, 1.0f);
  EXPECT_NEAR(r.rp.real(), -0.82469, 1e-5);
  EXPECT_NEAR(r.rp.imag(), -0.51132, 1e-5);
  EXPECT_NEAR(std::norm(r.rp), 0.9416, 1e-4);
}

TEST(FlatMirror, BrewsterAngleLeavesNoP) {
  const float ci = std::cos(std::atan(1.5f));
  const MirrorReflection r = MirrorFresnelCoefficients(C(2.25f), ci);
  EXPECT_NEAR(std::abs(r.rp), 0, 1e-6);
  EXPECT_NEAR(std::norm(r.rs), 0.1479, 1e-4);
}

TEST(FlatMirror, AGoodConductorReflectsWithMinusOne) {
  const C m(0.01f, 1000);
  for (const float ci : {1.0f, 0.7f, 0.2f}) {
    const MirrorReflection r = MirrorFresnelCoefficients(m * m, ci);
    EXPECT_NEAR(std::abs(r.rs + 1.0f), 0, 1e-2) << ci;
    EXPECT_NEAR(std::abs(r.rp + 1.0f), 0, 1e-2) << ci;
  }
}

// Up to the largest index whose square single precision holds (1.84e19), the mirror reflects
// all but 4/n of the light: from 1.5e19 on, the principal root's sum |eps| + Re eps overflowed
// and the coefficients came out as nothing.
TEST(FlatMirror, ReflectsUpToTheLargestSquare) {
  for (const float n : {1.3e19f, 1.5e19f, 1.8e19f, 1.84e19f}) {
    for (const C m : {C(n, 7), C(7, n)}) {
      for (const float ci : {1.0f, 0.5f}) {
        const MirrorReflection r = MirrorFresnelCoefficients(m * m, ci);
        EXPECT_NEAR(std::norm(r.rs), 1, 1e-6) << m << " " << ci;
        EXPECT_NEAR(std::norm(r.rp), 1, 1e-6) << m << " " << ci;
      }
    }
  }
}

TEST(FlatMirror, TiltCheckFollowsTheMirrorImagesOfTheEmergentAxes) {
  MESH mesh;
  mesh.Set(256, 256, 600, 600);  // 0.75 NMAXH / LMAX = 0.16
  FlatMirror m;
  m.theta0 = 180;
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(180.0f, 0.0f, 0.0f)));
  // The emergent frame turned 10 degrees off the reflected beam: sin 10 = 0.17.
  EXPECT_FALSE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(170.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(172.0f, 0.0f, 0.0f)));
  // A mirror at 45 degrees folding the beam to -X, seen along it.
  m.theta0 = 135;
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(90.0f, 180.0f, 0.0f)));
  EXPECT_FALSE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(180.0f, 0.0f, 0.0f)));
}

// The textbook Fresnel equations in double: q = sqrt(eps - sin^2), the principal root;
// rs = (ci - q)/(ci + q), and rp with the sign of the mirror's p basis (q - eps ci)/(q + eps ci).
using D = std::complex<double>;
struct ReferenceCoefficients {
  D rs, rp;
};
// `nudge` moves eps - sin^2 by that much, for the spread a rounding there gives.
ReferenceCoefficients TextbookFresnel(D eps, double ci, double nudge = 0) {
  const D q = std::sqrt(eps - (1.0 - ci * ci) + nudge);
  return {(ci - q) / (ci + q), (q - eps * ci) / (q + eps * ci)};
}

struct FresnelCase {
  const char* name;
  float n, k;  // the mirror's index, the environment's 1
  float ci;
};

void PrintTo(const FresnelCase& c, std::ostream* os) { *os << c.name; }

class FresnelCoefficients : public ::testing::TestWithParam<FresnelCase> {};

TEST_P(FresnelCoefficients, AgreeWithTheTextbookEquationsToAFewUlps) {
  const FresnelCase& c = GetParam();
  const C m(c.n, c.k);
  const C eps = m * m;
  const MirrorReflection r = MirrorFresnelCoefficients(eps, c.ci);
  const ReferenceCoefficients ref = TextbookFresnel(D(eps.real(), eps.imag()), c.ci);
  // |r| <= 1: a few units in the last place of 1.
  constexpr double kTolerance = 4 * 0x1p-24;
  EXPECT_NEAR(std::abs(D(r.rs.real(), r.rs.imag()) - ref.rs), 0, kTolerance) << r.rs;
  EXPECT_NEAR(std::abs(D(r.rp.real(), r.rp.imag()) - ref.rp), 0, kTolerance) << r.rp;
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, FresnelCoefficients,
    ::testing::Values(
        FresnelCase{"GlassNormal", 1.5f, 0, 1}, FresnelCase{"Glass45", 1.5f, 0, 0.7071068f},
        FresnelCase{"GlassBrewster", 1.5f, 0, 0.5547002f},
        FresnelCase{"GlassGrazing", 1.5f, 0, 1e-3f}, FresnelCase{"GlassAtNinety", 1.5f, 0, 0},
        FresnelCase{"MetalNormal", 0.2f, 3.5f, 1}, FresnelCase{"Metal60", 0.2f, 3.5f, 0.5f},
        FresnelCase{"MetalGrazing", 0.2f, 3.5f, 2e-3f},
        FresnelCase{"SilverOblique", 1.2f, 7.26f, 0.3f},
        FresnelCase{"ConductorGrazing", 0.01f, 1000, 0.05f},
        FresnelCase{"LowIndexNormal", 0.8f, 0, 1},
        FresnelCase{"LowIndexBeyondCritical", 0.8f, 0, 0.4f},
        FresnelCase{"LowIndexBelowCritical", 0.8f, 0, 0.8f},
        FresnelCase{"AbsorbingLowIndex", 0.8f, 0.05f, 0.6f},
        // Indices far below 1, whose permittivity single
        // precision loses against 1 - ci^2.
        FresnelCase{"TinyLosslessNormal", 0, 2e-6f, 1},
        FresnelCase{"TinyLosslessOblique", 0, 2e-6f, 0.99999f},
        FresnelCase{"SmallLosslessNormal", 0, 2e-4f, 1},
        FresnelCase{"TinyLossyNormal", 9.99e-14f, 2e-6f, 1},
        FresnelCase{"TinyLossyOblique", 9.99e-14f, 2e-6f, 0.999999f},
        FresnelCase{"FaintLossyNormal", 9.99e-16f, 1e-7f, 1},
        FresnelCase{"HalfIndexAtItsCriticalAngle", 0.5f, 0, 0.8660254f}),
    [](const auto& info) { return std::string(info.param.name); });

// An index of 0 (the permittivity 0) reflects every plane wave whole: q = i sin, so that
// rs = (ci - q)/(ci + q) turns the phase alone and rp = q/q = 1. At normal incidence both parts of
// the p quotient vanish, and the limit, rp = rs = (1 - N)/(1 + N) = 1, stands.
TEST(FlatMirror, IndexZeroReflectsEveryWaveWhole) {
  for (const float ci : {1.0f, 0.99999994f, 0.9999f, 0.5f, 1e-3f}) {
    const MirrorReflection r = MirrorFresnelCoefficients(C(0), ci);
    const D rs = TextbookFresnel(D(0), ci).rs;
    EXPECT_NEAR(std::abs(D(r.rs.real(), r.rs.imag()) - rs), 0, 4 * 0x1p-24) << ci << " " << r.rs;
    EXPECT_NEAR(std::abs(r.rp - 1.0f), 0, 1e-7) << ci << " " << r.rp;
  }
  const MirrorReflection normal = MirrorFresnelCoefficients(C(0), 1.0f);
  EXPECT_EQ(normal.rs, C(1));
  EXPECT_EQ(normal.rp, C(1));
}

// A mirror reflecting a spectrum that holds one plane-wave field everywhere (so every bilinear
// sample is that field), against the reflection of each plane wave worked out in double: the
// mirror image iota = d - 2 (N.d) N of the emergent wave d, the incident field made transverse to
// iota, its s and p parts on the unit vectors iota x N, ci iota + N (in) and ci d - N (out), at
// normal incidence rp alone, and the pixel factor iota_z / w.
struct ReflectionCase {
  const char* name;
  float n, k;
  float theta0, phi0;  // the normal; the emergent frame looks along the reflected Z
};

std::array<double, 3> Unit(const std::array<double, 3>& a) {
  const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / l, a[1] / l, a[2] / l};
}

// Whether the emergent axis `emergent` is the mirror image of the incident axis `axis` (0: X,
// 1: Y) in the plane of unit normal `normal`, or its negative: then the emergent direction cosine
// along it is the incident one's, or its negative, for every plane wave.
bool MirroredAxisIsEmergent(const std::array<double, 3>& normal,
                            const std::array<double, 3>& emergent, int axis) {
  double along = emergent[axis];
  for (int i = 0; i < 3; ++i) along -= 2 * normal[axis] * normal[i] * emergent[i];
  return std::fabs(along) > 1 - 1e-6;
}

// Whether the mirror image falls inside the mesh, outside it, or so near its edge (or the
// mirror's plane) that single precision may put it either way.
enum class Image { kInside, kOutside, kOnEdge };

std::array<D, 2> ReflectedPlaneWave(D eps, const std::array<double, 3>& normal,
                                    const EulerFrame<double>& f, double u, double v, D cx, D cy,
                                    Image& image, double nudge = 0) {
  const double w = std::sqrt(1 - u * u - v * v);
  std::array<double, 3> d, iota;
  for (int c = 0; c < 3; ++c) d[c] = u * f.x[c] + v * f.y[c] + w * f.z[c];
  // Near normal incidence the p directions below are short differences, which keep their
  // digits only for unit vectors: d and the normal are made unit in double.
  d = Unit(d);
  const double ci = normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2];
  for (int c = 0; c < 3; ++c) iota[c] = d[c] - 2 * ci * normal[c];
  // How far inside: past the mirror's plane (ci), the horizon (iota_z) and the mesh's edges.
  const double margin = std::min({ci, iota[2], 0.5 - std::fabs(iota[0]), 0.5 - std::fabs(iota[1])});
  image = margin > 1e-5 ? Image::kInside : margin < -1e-5 ? Image::kOutside : Image::kOnEdge;
  if (image != Image::kInside) return {};
  const std::array<D, 3> e = {cx, cy, -(iota[0] * cx + iota[1] * cy) / iota[2]};
  auto dot = [](const std::array<double, 3>& a, const std::array<D, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const ReferenceCoefficients r = TextbookFresnel(eps, ci, nudge);
  const std::array<double, 3> s = {iota[1] * normal[2] - iota[2] * normal[1],
                                   iota[2] * normal[0] - iota[0] * normal[2],
                                   iota[0] * normal[1] - iota[1] * normal[0]};
  std::array<D, 3> reflected;
  if (std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) < 1e-9) {
    for (int c = 0; c < 3; ++c) reflected[c] = r.rp * e[c];
  } else {
    const std::array<double, 3> sn = Unit(s);
    const std::array<double, 3> pIn =
        Unit({ci * iota[0] + normal[0], ci * iota[1] + normal[1], ci * iota[2] + normal[2]});
    const std::array<double, 3> pOut =
        Unit({ci * d[0] - normal[0], ci * d[1] - normal[1], ci * d[2] - normal[2]});
    const D es = r.rs * dot(sn, e), ep = r.rp * dot(pIn, e);
    for (int c = 0; c < 3; ++c) reflected[c] = es * sn[c] + ep * pOut[c];
  }
  const double g = iota[2] / w;
  return {g * dot(f.x, reflected), g * dot(f.y, reflected)};
}

// One plane-wave field (cx, cy) in every pixel of the spectrum, so that every sample is that field.
void FillUniformSpectrum(EngineContext& context, Complex cx, Complex cy) {
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) {
      context.arrays.AX(j, k) = cx;
      context.arrays.AY(j, k) = cy;
    }
  }
  context.beamst.AXON = context.beamst.AYON = true;
}

// The mirror's emergent frame as the engine works it out, carried into double.
EulerFrame<double> EmergentFrameInDouble(const FlatMirror& m) {
  const EulerFrame<float> ff = ComputeEulerFrame(m.emergent[0], m.emergent[1], m.emergent[2]);
  EulerFrame<double> f;
  for (int i = 0; i < 3; ++i) {
    f.x[i] = ff.x[i];
    f.y[i] = ff.y[i];
    f.z[i] = ff.z[i];
  }
  return f;
}

class PlaneWaveReflection : public ::testing::TestWithParam<ReflectionCase> {};

void PrintTo(const ReflectionCase& c, std::ostream* os) { *os << c.name; }

TEST_P(PlaneWaveReflection, AgreesWithTheTextbookReflectionToAFewUlpsOfThePeak) {
  const ReflectionCase& c = GetParam();
  constexpr int kSize = 64;
  // A spectral mesh of one unit of direction cosine each way.
  auto context = BeamContext(kSize, kSize, kSize, 1, 1);
  const Complex cx(0.6f, -0.3f), cy(-0.2f, 0.7f);
  FillUniformSpectrum(*context, cx, cy);
  FlatMirror m;
  m.n = c.n;
  m.k = c.k;
  m.theta0 = c.theta0;
  m.phi0 = c.phi0;
  m.emergent = {2 * c.theta0 - 180, c.phi0, 0};
  const std::array<float, 3> nf = MirrorNormal(m);
  const std::array<double, 3> normal = Unit({nf[0], nf[1], nf[2]});
  const EulerFrame<double> f = EmergentFrameInDouble(m);
  const C mc(c.n, c.k);
  const C epsf = mc * mc;
  const D eps(epsf.real(), epsf.imag());
  const double nudge = 4 * 0x1p-24 * (std::fabs(eps.real() - 1) + 1);
  MapMirrorSpectrum(*context, m);

  const MESH& mesh = context->mesh;
  // Along an axis whose mirror image is the emergent one (up to its sign), the emergent wave
  // (-u_N, v) is the image of the incident (+-u_N, v), and so is (+u_N, v): the Nyquist column's
  // sample holds both waves and takes the mean of their reflections (the row the same along Y).
  const std::array<bool, 2> ownImage = {MirroredAxisIsEmergent(normal, f.x, 0),
                                        MirroredAxisIsEmergent(normal, f.y, 1)};
  const D ex(cx.real(), cx.imag()), ey(cy.real(), cy.imag());
  double peak = 0, worst = 0;
  int litCount = 0;
  for (int k = 1; k <= kSize; ++k) {
    for (int j = 1; j <= kSize; ++j) {
      const double u = mesh.X(j), v = mesh.Y(k);
      const int nu = ownImage[0] && j == 1 ? 2 : 1, nv = ownImage[1] && k == 1 ? 2 : 1;
      // The mean of the waves' reflections (a wave whose image falls outside gives nothing), and
      // how far single precision may move it.
      std::array<D, 2> ref{};
      double spread = 0;
      bool onEdge = false, inside = false;
      for (int a = 0; a < nu; ++a) {
        for (int b = 0; b < nv; ++b) {
          const double ua = a == 0 ? u : -u, vb = b == 0 ? v : -v;
          Image image = Image::kOnEdge;
          const std::array<D, 2> r = ReflectedPlaneWave(eps, normal, f, ua, vb, ex, ey, image);
          onEdge = onEdge || image == Image::kOnEdge;
          if (image != Image::kInside) continue;
          inside = true;
          for (int c = 0; c < 2; ++c) ref[c] += r[c] / double(nu * nv);
          // Near the critical angle q = sqrt(eps - sin^2) turns steeply: a rounding of eps -
          // sin^2 in single precision moves the answer that far, which no kernel can avoid.
          for (const double sign : {-1.0, 1.0}) {
            Image unused = Image::kOnEdge;
            const std::array<D, 2> moved =
                ReflectedPlaneWave(eps, normal, f, ua, vb, ex, ey, unused, sign * nudge);
            spread = std::max({spread, std::abs(moved[0] - r[0]) / double(nu * nv),
                               std::abs(moved[1] - r[1]) / double(nu * nv)});
          }
        }
      }
      const Complex x = context->arrays.AX(j, k), y = context->arrays.AY(j, k);
      if (onEdge) continue;
      if (!inside) {
        EXPECT_EQ(x, Complex{}) << j << "," << k;
        EXPECT_EQ(y, Complex{}) << j << "," << k;
        continue;
      }
      ++litCount;
      peak = std::max({peak, std::abs(ref[0]), std::abs(ref[1])});
      worst = std::max({worst, std::abs(D(x.real(), x.imag()) - ref[0]) - spread,
                        std::abs(D(y.real(), y.imag()) - ref[1]) - spread});
    }
  }
  ASSERT_GT(litCount, kSize * kSize / 8);
  EXPECT_LE(worst, 16 * 0x1p-24 * peak) << "peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(Mirrors, PlaneWaveReflection,
                         ::testing::Values(ReflectionCase{"MetalNormal", 0.2f, 3.5f, 180, 0},
                                           ReflectionCase{"GlassBrewster", 1.5f, 0, 123.690068f, 0},
                                           ReflectionCase{"GlassTurned", 1.5f, 0, 160, 30},
                                           ReflectionCase{"GlassGrazing", 1.5f, 0, 93, 0},
                                           ReflectionCase{"SilverGrazing", 1.2f, 7.26f, 92, 250},
                                           ReflectionCase{"LowIndexAcrossCritical", 0.8f, 0, 125,
                                                          0},
                                           ReflectionCase{"MetalAt45", 0.2f, 3.5f, 135, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// At normal incidence the emergent wave (u, v) is the mirror image of the incident (-u, v): the
// Nyquist column u = -u_N of an even mesh is its own image, and its sample holds the plane waves of
// -u_N and +u_N at once; so does the Nyquist row v = -v_N. Each pixel of them takes the mean of
// the waves' reflections, which differ in their terms odd in u or v (a field with both
// components: the cross terms u v); every other pixel its own wave's.
TEST(FlatMirror, NormalIncidenceSplitsTheNyquistLinesBetweenTheirWaves) {
  constexpr int kSize = 64;
  // A spectral mesh of 0.8 of direction cosine each way: its Nyquist lines at -0.4 are well
  // inside the light cone.
  auto context = BeamContext(kSize, kSize, kSize, 0.8f, 0.8f);
  const Complex cx(0.6f, -0.3f), cy(-0.2f, 0.7f);
  FillUniformSpectrum(*context, cx, cy);
  FlatMirror m;
  m.n = 1.5f;
  m.theta0 = 180;
  m.emergent = {180, 0, 0};
  const std::array<float, 3> nf = MirrorNormal(m);
  const std::array<double, 3> normal = Unit({nf[0], nf[1], nf[2]});
  const EulerFrame<double> f = EmergentFrameInDouble(m);
  const D eps(2.25, 0);
  MapMirrorSpectrum(*context, m);
  const MESH& mesh = context->mesh;
  const D ex(cx.real(), cx.imag()), ey(cy.real(), cy.imag());
  double worst = 0, split = 0;
  for (int k = 1; k <= kSize; ++k) {
    for (int j = 1; j <= kSize; ++j) {
      const double u = mesh.X(j), v = mesh.Y(k);
      std::array<D, 2> ref{};
      const std::array<D, 2> own = [&] {
        Image image = Image::kOnEdge;
        const std::array<D, 2> r = ReflectedPlaneWave(eps, normal, f, u, v, ex, ey, image);
        EXPECT_EQ(image, Image::kInside) << j << "," << k;
        return r;
      }();
      const int nu = j == 1 ? 2 : 1, nv = k == 1 ? 2 : 1;
      for (int a = 0; a < nu; ++a) {
        for (int b = 0; b < nv; ++b) {
          Image image = Image::kOnEdge;
          const std::array<D, 2> r =
              ReflectedPlaneWave(eps, normal, f, a == 0 ? u : -u, b == 0 ? v : -v, ex, ey, image);
          ASSERT_EQ(image, Image::kInside) << j << "," << k;
          split = std::max(split, std::abs(r[1] - own[1]));
          for (int c = 0; c < 2; ++c) ref[c] += r[c] / double(nu * nv);
        }
      }
      const Complex x = context->arrays.AX(j, k), y = context->arrays.AY(j, k);
      worst = std::max({worst, std::abs(D(x.real(), x.imag()) - ref[0]),
                        std::abs(D(y.real(), y.imag()) - ref[1])});
    }
  }
  // The waves' reflections differ by far more than the rounding the mean is held to.
  ASSERT_GT(split, 1e-3);
  EXPECT_LE(worst, 16 * 0x1p-24);
}

double Power(const EngineContext& context, const ComplexArray& a) {
  double sum = 0;
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) sum += std::norm(a(j, k));
  }
  return sum;
}

TEST(FlatMirror, NormalIncidenceMultipliesEveryPlaneWaveByRp) {
  auto context = BeamContext(128, 128, 128, 300, 300);
  FillGaussianWaist(context->mesh, context->arrays.AX, 30);
  context->beamst.AXON = true;
  const double before = Power(*context, context->arrays.AX);
  FlatMirror m;
  m.n = 0.2f;
  m.k = 3.5f;
  m.theta0 = 180;
  m.emergent = {180, 0, 0};
  ASSERT_TRUE(EnterSpectrum(*context));
  const Complex centre = context->arrays.AX(65, 65);
  MapMirrorSpectrum(*context, m);
  // X'' = -X: the centre plane wave leaves as -rp EX.
  const Complex rp(-0.82469f, -0.51132f);
  EXPECT_NEAR(std::abs(context->arrays.AX(65, 65) + rp * centre), 0, 1e-4 * std::abs(centre));
  ASSERT_TRUE(LeaveSpectrum(*context));
  EXPECT_NEAR(Power(*context, context->arrays.AX) / before, 0.9416, 1e-3);
  EXPECT_NEAR(Power(*context, context->arrays.AY) / before, 0, 1e-9);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
