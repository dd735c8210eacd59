// The multilayer response against closed forms (single interfaces, quarter- and half-wave
// layers, high reflectors, metals, wave plates), against a 2x2 characteristic-matrix solver of
// isotropic stacks written here, and against power balance for a tilted crystal.
#include "engine/elements/multilayer_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/elements/multilayer_response_reference.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr double kDegree = kPi / 180;
const ComplexD kI(0, 1);

struct Layer {
  DielectricTensor eps;
  double d;
};

MultilayerStack Stack(ComplexD ninc, const std::vector<Layer>& layers, ComplexD nsub) {
  MultilayerStack stack;
  stack.NLAY = int(layers.size());
  stack.EPSTAB.push_back(IsotropicTensor(nsub * nsub));
  for (const Layer& layer : layers) {
    stack.EPSTAB.push_back(layer.eps);
    stack.THICKTAB.push_back(layer.d);
  }
  stack.EPSTAB.push_back(IsotropicTensor(ninc * ninc));
  return stack;
}

Layer Isotropic(ComplexD n, double d) { return {IsotropicTensor(n * n), d}; }

MultilayerResponse Normal(const MultilayerStack& stack) {
  return ComputeMultilayerResponse(MakePlaneWave(0, 0), stack);
}

void ExpectNear(ComplexD actual, ComplexD expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(std::abs(actual - expected), 0, tolerance)
      << what << ": " << actual << " against " << expected;
}

// --- An independent solver for isotropic stacks: characteristic matrices of tangential fields.

struct IsotropicStack {
  double ninc;
  std::vector<ComplexD> n;  // layers, from the substrate upward
  std::vector<double> d;
  ComplexD nsub;
};

struct Coefficients {
  ComplexD r, t;  // ratios of tangential E: reflected and transmitted to incident
};

// sigma_z of the upward wave: the principal root, Im >= 0.
ComplexD NormalComponent(ComplexD n, double k) { return std::sqrt(n * n - k * k); }

// Tangential admittance H/E: sigma_z for s, n^2/sigma_z for p.
ComplexD Admittance(ComplexD n, double k, bool p) {
  const ComplexD kz = NormalComponent(n, k);
  return p ? n * n / kz : kz;
}

Coefficients CharacteristicMatrix(const IsotropicStack& s, double k, bool p) {
  // (E, H) at the top of the substrate for a transmitted tangential E of 1, carried upward.
  ComplexD e = 1, h = Admittance(s.nsub, k, p);
  for (size_t j = 0; j < s.n.size(); ++j) {
    const ComplexD eta = Admittance(s.n[j], k, p);
    const ComplexD delta = 2 * kPi * NormalComponent(s.n[j], k) * s.d[j];
    const ComplexD c = std::cos(delta), sn = std::sin(delta);
    const ComplexD top_e = c * e - kI * sn * h / eta;
    const ComplexD top_h = -kI * eta * sn * e + c * h;
    e = top_e;
    h = top_h;
  }
  const ComplexD eta0 = Admittance(s.ninc, k, p);
  return {(eta0 * e - h) / (eta0 * e + h), 2.0 * eta0 / (eta0 * e + h)};
}

MultilayerStack ToStack(const IsotropicStack& s) {
  std::vector<Layer> layers;
  for (size_t j = 0; j < s.n.size(); ++j) layers.push_back(Isotropic(s.n[j], s.d[j]));
  return Stack(s.ninc, layers, s.nsub);
}

// --- Closed forms at normal incidence (or the angle given).

struct ClosedFormCase {
  const char* name;
  IsotropicStack stack;
  double kx;
  ComplexD rx, ry;  // RMAT(1,1), RMAT(2,2)
  double tolerance;
};

class ClosedForms : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(ClosedForms, RmatIsDiagonalWithTheKnownCoefficients) {
  const ClosedFormCase& c = GetParam();
  const MultilayerResponse response =
      ComputeMultilayerResponse(MakePlaneWave(c.kx, 0), ToStack(c.stack));
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  ExpectNear(response.RMAT(1, 1), c.rx, c.tolerance, "RMAT x");
  ExpectNear(response.RMAT(2, 2), c.ry, c.tolerance, "RMAT y");
  ExpectNear(response.RMAT(1, 2), 0, 1e-12, "RMAT xy");
  ExpectNear(response.RMAT(2, 1), 0, 1e-12, "RMAT yx");
}

const double kSin30 = 0.5;
const double kBrewster = std::sin(56.309932 * kDegree);
const double kQuarter = 0.25 / std::sqrt(1.5);
// Intensity closed forms are checked through |r|^2 below; these carry the amplitude signs.
INSTANTIATE_TEST_SUITE_P(
    Stacks, ClosedForms,
    ::testing::Values(
        ClosedFormCase{"SingleInterface", {1, {}, {}, 1.5}, 0, -0.2, -0.2, 1e-12},
        ClosedFormCase{"Oblique30", {1, {}, {}, 1.5}, kSin30, -0.1588998, -0.2404082, 1e-7},
        ClosedFormCase{"QuarterWaveMatch", {1, {std::sqrt(1.5)}, {kQuarter}, 1.5}, 0, 0, 0, 1e-7},
        // A half-wave layer at normal incidence is absent.
        ClosedFormCase{"HalfWaveAbsentee", {1, {2.0}, {0.25}, 1.5}, 0, -0.2, -0.2, 1e-12},
        ClosedFormCase{"ZeroThickness", {1, {2.3}, {0}, 1.5}, 0, -0.2, -0.2, 1e-12},
        ClosedFormCase{"MetalSubstrate",
                       {1, {}, {}, ComplexD(0.2, 3.5)},
                       0,
                       ComplexD(-0.8246896, -0.5113221),
                       ComplexD(-0.8246896, -0.5113221),
                       1e-7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultilayerResponse, SingleInterfaceTransmitsEightTenths) {
  const MultilayerResponse response = Normal(ToStack({1, {}, {}, 1.5}));
  ExpectNear(response.TMAT(1, 1), 0.8, 1e-12, "TMAT x");
  ExpectNear(response.TMAT(2, 2), 0.8, 1e-12, "TMAT y");
  ExpectNear(response.TMAT(1, 2), 0, 1e-12, "TMAT xy");
}

TEST(MultilayerResponse, BrewsterAngleReflectsOnlyTheSPart) {
  const MultilayerResponse response =
      ComputeMultilayerResponse(MakePlaneWave(kBrewster, 0), ToStack({1, {}, {}, 1.5}));
  EXPECT_NEAR(std::abs(response.RMAT(1, 1)), 0, 1e-7);
  EXPECT_NEAR(std::norm(response.RMAT(2, 2)), 0.1479290, 1e-7);
}

double Reflectance(const MultilayerResponse& response) { return std::norm(response.RMAT(1, 1)); }

// Power transmitted at normal incidence from index 1 into a substrate of real index nsub.
double Transmittance(const MultilayerResponse& response, double nsub) {
  return std::norm(response.TMAT(1, 1)) * nsub;
}

TEST(MultilayerResponse, QuarterWaveMagnesiumFluorideOnGlass) {
  const MultilayerResponse response = Normal(ToStack({1, {1.38}, {0.1811594}, 1.5}));
  EXPECT_NEAR(Reflectance(response), 0.0141105, 1e-7);
}

// (HL)^k H quarter-wave reflector on a substrate: R = ((1 - Y)/(1 + Y))^2 with
// Y = (nH/nL)^(2k) nH^2 / nsub.
IsotropicStack QuarterWaveReflector(int pairs) {
  const double nh = 2.3, nl = 1.38;
  IsotropicStack s{1, {}, {}, 1.52};
  for (int j = 0; j < 2 * pairs + 1; ++j) {
    const double n = j % 2 == 0 ? nh : nl;
    s.n.push_back(n);
    s.d.push_back(0.25 / n);
  }
  return s;
}

double ReflectorClosedForm(int pairs) {
  const double y = std::pow(2.3 / 1.38, 2 * pairs) * 2.3 * 2.3 / 1.52;
  return std::pow((1 - y) / (1 + y), 2);
}

TEST(MultilayerResponse, QuarterWaveReflectorsReachTheirClosedForms) {
  EXPECT_NEAR(ReflectorClosedForm(4), 0.9808805, 1e-7);
  EXPECT_NEAR(ReflectorClosedForm(8), 0.9996758, 1e-7);
  EXPECT_NEAR(Reflectance(Normal(ToStack(QuarterWaveReflector(4)))), 0.9808805, 1e-7);
  EXPECT_NEAR(Reflectance(Normal(ToStack(QuarterWaveReflector(8)))), 0.9996758, 1e-7);
}

TEST(MultilayerResponse, HalfWaveLayerLeavesTheBareSubstrateReflectance) {
  EXPECT_NEAR(Reflectance(Normal(ToStack({1, {2.0}, {0.25}, 1.5}))), 0.04, 1e-12);
}

// --- Thick absorbing layers: the limits instead of overflow.

struct ThickCase {
  const char* name;
  ComplexD n;
  double d;
  double reflectance;
  double transmittance;  // negative: only below 1e-18
  double tolerance;
};

class ThickLayers : public ::testing::TestWithParam<ThickCase> {};

TEST_P(ThickLayers, GiveFiniteReflectanceAndTransmittance) {
  const ThickCase& c = GetParam();
  const MultilayerResponse response = Normal(ToStack({1, {c.n}, {c.d}, 1.5}));
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  EXPECT_NEAR(Reflectance(response), c.reflectance, 1e-7);
  const double t = Transmittance(response, 1.5);
  ASSERT_TRUE(std::isfinite(t));
  if (c.transmittance < 0) {
    EXPECT_LT(t, 1e-18);
  } else {
    EXPECT_NEAR(t, c.transmittance, c.tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Absorbers, ThickLayers,
    ::testing::Values(ThickCase{"Metal1", {0.2, 3.5}, 1, 0.9415632, -1, 0},
                      ThickCase{"Metal50", {0.2, 3.5}, 50, 0.9415632, -1, 0},
                      ThickCase{"Metal100", {0.2, 3.5}, 100, 0.9415632, -1, 0},
                      ThickCase{"WeakAbsorber", {2, 0.01}, 100, 0.1111207, 3.0366e-6, 1e-10},
                      ThickCase{"FaintAbsorber", {1.5, 0.001}, 100, 0.0400001, 0.2732252, 1e-7}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Random isotropic stacks against the characteristic-matrix solver.

class RandomStacks : public ::testing::TestWithParam<int> {};

TEST_P(RandomStacks, MatchTheCharacteristicMatrixSolverForSAndP) {
  std::mt19937 random(GetParam());
  std::uniform_real_distribution<double> index(1.2, 2.5), loss(0, 0.05), thickness(0, 1),
      unit(0, 1);
  IsotropicStack s;
  s.ninc = 1 + 0.6 * unit(random);
  const double k = s.ninc * std::sin(80 * kDegree * unit(random));
  auto medium = [&]() {
    // Clear of grazing: sigma_z well away from 0 in every medium.
    for (;;) {
      const ComplexD n(index(random), unit(random) < 0.3 ? loss(random) : 0);
      if (std::abs(n * n - k * k) > 1e-2) return n;
    }
  };
  const int layers = 1 + int(unit(random) * 20) % 20;
  for (int j = 0; j < layers; ++j) {
    s.n.push_back(medium());
    s.d.push_back(thickness(random));
  }
  s.nsub = medium();
  if (std::abs(s.ninc * s.ninc - k * k) < 1e-2) GTEST_SKIP() << "grazing incidence drawn";

  const double azimuth = 2 * kPi * unit(random);
  const double cx = std::cos(azimuth), cy = std::sin(azimuth);
  const MultilayerResponse response =
      ComputeMultilayerResponse(MakePlaneWave(k * cx, k * cy), ToStack(s));
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  const Coefficients p = CharacteristicMatrix(s, k, true);
  const Coefficients sp = CharacteristicMatrix(s, k, false);
  // p acts along the plane of incidence (cx, cy), s across it (-cy, cx).
  const double along[2] = {cx, cy}, across[2] = {-cy, cx};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const double pp = along[i - 1] * along[j - 1], ss = across[i - 1] * across[j - 1];
      const std::string where = "(" + std::to_string(i) + "," + std::to_string(j) + ")";
      ExpectNear(response.RMAT(i, j), p.r * pp + sp.r * ss, 1e-6, "RMAT" + where);
      ExpectNear(response.TMAT(i, j), p.t * pp + sp.t * ss, 1e-6, "TMAT" + where);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomStacks, ::testing::Range(1, 41),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// --- Anisotropic layers.

DielectricTensor Uniaxial(double theta, double phi, double psi) {
  DielectricTensor c;
  c(1, 1) = 2.56;
  c(2, 2) = c(3, 3) = 2.25;
  return RotateDielectricTensor(c, theta, phi, psi);
}

// --- The quick response of isotropic stacks against the general solver: where it answers, the
// general solver succeeds with the same matrices; where the general solver reports a failure, it
// leaves the plane wave to it. (Behind thick metals the general solver's own rounding reaches a few
// parts in 1e8, so the bound is 1e-7: a wrong sign or admittance shows as 1e-2 or more.)

struct QuickCount {
  int answered = 0, total = 0;
};

void ExpectQuickAgrees(const MLWAVE& wave, const MultilayerStack& stack, QuickCount& count,
                       const std::string& what) {
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
  ASSERT_TRUE(media) << what;
  const MultilayerResponse general = ComputeMultilayerResponse(wave, stack);
  const std::optional<MultilayerResponse> quick =
      reference::ComputeIsotropicResponse(wave, stack, *media);
  const MultilayerResponse chosen = ComputeStackResponse(wave, stack, &*media);
  ++count.total;
  if (!quick) {
    EXPECT_EQ(chosen.status, general.status) << what;
    EXPECT_EQ(chosen.RMAT.m, general.RMAT.m) << what;
    return;
  }
  ++count.answered;
  ASSERT_EQ(general.status, ResponseStatus::kOk) << what << " kx " << wave.KX << " ky " << wave.KY;
  EXPECT_EQ(quick->status, ResponseStatus::kOk);
  for (int k = 0; k < 4; ++k) {
    const double rScale = 1 + std::abs(general.RMAT.m[k]), tScale = 1 + std::abs(general.TMAT.m[k]);
    EXPECT_LT(std::abs(quick->RMAT.m[k] - general.RMAT.m[k]), 1e-7 * rScale)
        << what << " RMAT " << k << ": " << quick->RMAT.m[k] << " against " << general.RMAT.m[k];
    EXPECT_LT(std::abs(quick->TMAT.m[k] - general.TMAT.m[k]), 1e-7 * tScale)
        << what << " TMAT " << k << ": " << quick->TMAT.m[k] << " against " << general.TMAT.m[k];
  }
}

TEST(QuickIsotropicResponse, AgreesWithTheGeneralSolverOnRandomCoatingsMetalsAndEvanescentWaves) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  QuickCount count;
  for (int trial = 0; trial < 4000; ++trial) {
    auto medium = [&]() -> ComplexD {
      const double kind = unit(random);
      if (kind < 0.15) return {0.05 + 0.5 * unit(random), 2 + 5 * unit(random)};  // metal
      if (kind < 0.3) return {1.3 + 1.2 * unit(random), 0.05 * unit(random)};     // absorber
      return {1 + 3 * unit(random), 0};
    };
    const double ninc = 1 + unit(random);
    std::vector<Layer> layers;
    const int n = int(unit(random) * 8);
    for (int j = 0; j < n; ++j) layers.push_back(Isotropic(medium(), 2 * unit(random)));
    const MultilayerStack stack = Stack(ninc, layers, medium());
    const double k = ninc * unit(random), azimuth = 2 * kPi * unit(random);
    std::ostringstream text;
    text.precision(17);
    text << "trial " << trial << " k " << k << " media";
    for (const DielectricTensor& e : stack.EPSTAB) text << " " << e(1, 1);
    for (double d : stack.THICKTAB) text << " d " << d;
    const std::string what = text.str();
    ExpectQuickAgrees(MakePlaneWave(k * std::cos(azimuth), k * std::sin(azimuth)), stack, count,
                      what);
    if (HasFailure()) return;
  }
  // The quick response is the common case, not the exception.
  EXPECT_GT(count.answered, 0.9 * count.total);
}

// Across the surface-plasmon pole of a lossless metal film (Kretschmann) and through the critical
// angle of glass, the quick response leaves the near-singular waves to the general solver.
TEST(QuickIsotropicResponse, LeavesResonancesAndGrazingWavesToTheGeneralSolver) {
  const MultilayerStack plasmon = Stack(1.5, {{IsotropicTensor(-10.0), 0.05}}, 1);
  const MultilayerStack bare = Stack(1.5, {}, 1);
  QuickCount count;
  int singular = 0;
  for (int step = 0; step <= 20000; ++step) {
    const double kx = 0.99 + step * 1e-5;
    const MLWAVE wave = MakePlaneWave(kx, 0);
    if (ComputeMultilayerResponse(wave, plasmon).status != ResponseStatus::kOk) ++singular;
    ExpectQuickAgrees(wave, plasmon, count, "plasmon kx " + std::to_string(kx));
    ExpectQuickAgrees(wave, bare, count, "bare kx " + std::to_string(kx));
    if (HasFailure()) return;
  }
  EXPECT_GT(singular, 0) << "the scan should cross a wave the general solver refuses";
  EXPECT_GT(count.answered, 0.9 * count.total);
}

// Coatings of a few repeated materials (whose admittances and phase factors are taken once per
// plane wave), metals and evanescent waves, taken in rows as the plane-wave pass takes them: every
// lane width gives each wave, bit for bit, the response it gets on its own.
TEST(QuickIsotropicResponse, RowsGiveEachWaveItsOwnResponseAtEveryLaneWidth) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::vector<ComplexD> materials = {2.3, 1.38, {0.2, 3.5}, {1.6, 0.02}};
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<Layer> layers;
    const int n = trial % 12;
    for (int j = 0; j < n; ++j) {
      const ComplexD index = materials[trial % 3 == 0 ? j % 2 : random() % materials.size()];
      layers.push_back(Isotropic(index, trial % 2 == 0 ? 0.25 / index.real() : unit(random)));
    }
    const MultilayerStack stack = Stack(1 + unit(random), layers, trial % 4 == 0 ? 2.3 : 1.52);
    const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
    ASSERT_TRUE(media);
    std::vector<MLWAVE> waves;
    for (int j = 0; j < 37; ++j) {
      const double k = j % 9 == 0 ? 0 : 2.5 * unit(random), azimuth = 2 * kPi * unit(random);
      waves.push_back(MakePlaneWave(k * std::cos(azimuth), k * std::sin(azimuth)));
    }
    std::vector<MultilayerResponse> alone;
    for (const MLWAVE& wave : waves) alone.push_back(ComputeStackResponse(wave, stack, &*media));
    for (int lanes : IsotropicLaneWidths()) {
      std::vector<MultilayerResponse> row(waves.size());
      ComputeStackResponsesWithLanes(lanes, waves.data(), int(waves.size()), stack, &*media,
                                     row.data());
      for (size_t j = 0; j < waves.size(); ++j) {
        const std::string what = "trial " + std::to_string(trial) + " lanes " +
                                 std::to_string(lanes) + " wave " + std::to_string(j);
        EXPECT_EQ(row[j].status, alone[j].status) << what;
        EXPECT_EQ(std::memcmp(&row[j].RMAT, &alone[j].RMAT, sizeof row[j].RMAT), 0) << what;
        EXPECT_EQ(std::memcmp(&row[j].TMAT, &alone[j].TMAT, sizeof row[j].TMAT), 0) << what;
      }
      // Reflection alone: the same RMAT, and TMAT left zero by the quick response.
      ComputeStackResponsesWithLanes(lanes, waves.data(), int(waves.size()), stack, &*media,
                                     row.data(), ResponseParts::kReflectionOnly);
      for (size_t j = 0; j < waves.size(); ++j) {
        const std::string what = "reflection only, trial " + std::to_string(trial) + " lanes " +
                                 std::to_string(lanes) + " wave " + std::to_string(j);
        EXPECT_EQ(row[j].status, alone[j].status) << what;
        EXPECT_EQ(std::memcmp(&row[j].RMAT, &alone[j].RMAT, sizeof row[j].RMAT), 0) << what;
        if (reference::ComputeIsotropicResponse(waves[j], stack, *media)) {
          EXPECT_EQ(row[j].TMAT.m, ComplexMatrix2{}.m) << what;
        }
      }
    }
    if (HasFailure()) return;
  }
}

// The responses written straight into lane arrays, as the plane-wave pass takes them: at every
// lane width, for the reflection and for the transmission, each wave's matrix and status land at
// the position given for it, bit for bit those of its MultilayerResponse on its own (the zero
// matrix where the general solver refuses it), whether the positions follow one another (whole
// registers) or are scattered; positions no wave is given are left alone.
TEST(QuickIsotropicResponse, LaneArraysHoldEachWavesOwnMatrixAtItsPosition) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::vector<ComplexD> materials = {2.3, 1.38, {0.2, 3.5}, {1.6, 0.02}};
  // A lossless metal film near its surface-plasmon pole, where some waves are singular.
  const MultilayerStack plasmon = Stack(1.5, {{IsotropicTensor(-10.0), 0.05}}, 1);
  int general = 0, refused = 0;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<Layer> layers;
    for (int j = 0; j < trial % 9; ++j) {
      const ComplexD index = materials[trial % 3 == 0 ? j % 2 : random() % materials.size()];
      layers.push_back(Isotropic(index, trial % 2 == 0 ? 0.25 / index.real() : unit(random)));
    }
    const bool nearPole = trial % 5 == 4;
    const MultilayerStack stack =
        nearPole ? plasmon : Stack(1 + unit(random), layers, trial % 4 == 0 ? 2.3 : 1.52);
    const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
    ASSERT_TRUE(media);
    const int count = 1 + trial % kWaveBatch;
    std::vector<MLWAVE> waves;
    std::vector<MultilayerResponse> alone;
    for (int j = 0; j < count; ++j) {
      const double k = nearPole ? 1.0 + 4e-3 * j : (j % 7 == 0 ? 0 : 2.5 * unit(random));
      const double azimuth = nearPole ? 0 : 2 * kPi * unit(random);
      waves.push_back(MakePlaneWave(k * std::cos(azimuth), k * std::sin(azimuth)));
      alone.push_back(ComputeStackResponse(waves.back(), stack, &*media));
      if (!reference::ComputeIsotropicResponse(waves.back(), stack, *media)) ++general;
      if (alone.back().status != ResponseStatus::kOk) ++refused;
    }
    // Consecutive positions from 0 or further on, or spread out backwards.
    std::vector<int> consecutive(count), spread(count);
    const int offset = trial % 3 == 0 ? kWaveBatch - count : 0;
    for (int j = 0; j < count; ++j) {
      consecutive[j] = offset + j;
      spread[j] = (kWaveBatch - 1 - j * 5) & (kWaveBatch - 1);
    }
    for (int lanes : IsotropicLaneWidths()) {
      for (const ResponseMatrix matrix :
           {ResponseMatrix::kReflection, ResponseMatrix::kTransmission}) {
        for (const std::vector<int>* positions : {&consecutive, &spread}) {
          const int n = int(positions->size());
          ResponseLanes out;
          const double untouched = -12345.5;
          for (int c = 0; c < 4; ++c) {
            std::fill_n(out.re[c], kWaveBatch, untouched);
            std::fill_n(out.im[c], kWaveBatch, untouched);
          }
          std::fill_n(out.status, kWaveBatch, ResponseStatus::kNotFinite);
          ComputeStackResponseLanesWithLanes(lanes, waves.data(), positions->data(), n, stack,
                                             &*media, matrix, out);
          std::vector<bool> given(kWaveBatch, false);
          for (int j = 0; j < n; ++j) {
            const int at = (*positions)[j];
            given[at] = true;
            const std::string what = "trial " + std::to_string(trial) + " lanes " +
                                     std::to_string(lanes) + " wave " + std::to_string(j) + " at " +
                                     std::to_string(at) +
                                     (matrix == ResponseMatrix::kReflection ? " R" : " T");
            EXPECT_EQ(out.status[at], alone[j].status) << what;
            const ComplexMatrix2& m =
                matrix == ResponseMatrix::kReflection ? alone[j].RMAT : alone[j].TMAT;
            for (int c = 0; c < 4; ++c) {
              const ComplexD z = m(1 + c / 2, 1 + c % 2), got(out.re[c][at], out.im[c][at]);
              EXPECT_EQ(std::memcmp(&got, &z, sizeof z), 0) << what << " element " << c;
            }
          }
          for (int at = 0; at < kWaveBatch; ++at) {
            if (given[at]) continue;
            for (int c = 0; c < 4; ++c) {
              EXPECT_EQ(out.re[c][at], untouched);
              EXPECT_EQ(out.im[c][at], untouched);
            }
          }
        }
      }
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(general, 0) << "some waves should be left to the general solver";
  EXPECT_GT(refused, 0) << "some waves should be refused";
}

// The quick response of every lane width against the characteristic matrices, s and p, to a
// few parts in 1e13 of the largest coefficient. The 2 pi of the phase factors is 6.28318530718,
// 4e-13 short, which shows on phases of several turns: there the bound is 2e-12.
struct TextbookCase {
  const char* name;
  IsotropicStack stack;
  double k;  // tangential wave vector, along an azimuth of 35 degrees
  double tolerance = 3e-13;
};

class QuickAgainstTextbook : public ::testing::TestWithParam<TextbookCase> {};

TEST_P(QuickAgainstTextbook, EveryLaneWidthGivesTheCharacteristicMatrixCoefficients) {
  const TextbookCase& c = GetParam();
  const MultilayerStack stack = ToStack(c.stack);
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
  ASSERT_TRUE(media);
  const double cx = std::cos(35 * kDegree), cy = std::sin(35 * kDegree);
  const MLWAVE wave = MakePlaneWave(c.k * cx, c.k * cy);
  ASSERT_TRUE(reference::ComputeIsotropicResponse(wave, stack, *media))
      << "the quick response answers";
  const Coefficients p = CharacteristicMatrix(c.stack, c.k, true);
  const Coefficients s = CharacteristicMatrix(c.stack, c.k, false);
  const double peak = std::max({1.0, std::abs(p.r), std::abs(s.r), std::abs(p.t), std::abs(s.t)});
  const double along[2] = {cx, cy}, across[2] = {-cy, cx};
  for (int lanes : IsotropicLaneWidths()) {
    // The wave in every lane of a full batch, so that each width runs its whole registers.
    const std::vector<MLWAVE> waves(kWaveBatch, wave);
    std::vector<MultilayerResponse> row(waves.size());
    ComputeStackResponsesWithLanes(lanes, waves.data(), kWaveBatch, stack, &*media, row.data());
    for (const MultilayerResponse& response : row) {
      ASSERT_EQ(response.status, ResponseStatus::kOk);
      for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
          const double pp = along[i - 1] * along[j - 1], ss = across[i - 1] * across[j - 1];
          const std::string where = " (" + std::to_string(i) + "," + std::to_string(j) +
                                    ") lanes " + std::to_string(lanes);
          ExpectNear(response.RMAT(i, j), p.r * pp + s.r * ss, c.tolerance * peak, "RMAT" + where);
          ExpectNear(response.TMAT(i, j), p.t * pp + s.t * ss, c.tolerance * peak, "TMAT" + where);
        }
      }
    }
  }
}

// (HL)^2 H quarter-wave reflector on glass.
const IsotropicStack kBragg = {1,
                               {2.3, 1.38, 2.3, 1.38, 2.3},
                               {0.25 / 2.3, 0.25 / 1.38, 0.25 / 2.3, 0.25 / 1.38, 0.25 / 2.3},
                               1.52};

// (HL)^pairs H quarter-wave reflector on glass: with 20 pairs, 41 layers, well past the
// interfaces after which the quick response brings its amplitudes back near 1, with a reflectance
// so near 1 that the upward and downward amplitudes are all but equal in size.
IsotropicStack BraggReflector(int pairs) {
  IsotropicStack s{1, {}, {}, 1.52};
  for (int j = 0; j <= 2 * pairs; ++j) {
    const double n = j % 2 == 0 ? 2.3 : 1.38;
    s.n.push_back(n);
    s.d.push_back(0.25 / n);
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, QuickAgainstTextbook,
    ::testing::Values(
        TextbookCase{"LosslessQuarterWave", {1, {1.38}, {0.25 / 1.38}, 1.5}, 0.5},
        TextbookCase{"LosslessBraggAtNormalIncidence", kBragg, 0},
        TextbookCase{"LosslessBraggTilted", kBragg, 0.7},
        TextbookCase{"LosslessBraggOf41Layers", BraggReflector(20), 0.6},
        // Phases beyond two turns: the reduction by whole turns.
        TextbookCase{"LosslessThick", {1.2, {2.3, 1.6}, {1.7, 2.2}, 1.5}, 0.9, 2e-12},
        TextbookCase{"Absorbing", {1, {ComplexD(1.6, 0.02), 1.38}, {0.7, 0.3}, 1.52}, 0.4},
        TextbookCase{"MetalFilm", {1, {ComplexD(0.2, 3.5)}, {0.05}, 1.5}, 0.6},
        TextbookCase{"ThickMetal", {1, {ComplexD(0.2, 3.5)}, {1.0}, 1.5}, 0.3},
        TextbookCase{"MetalSubstrate", {1, {1.38}, {0.1}, ComplexD(0.05, 2.5)}, 0.5},
        // Frustrated total reflection across a low-index gap, the wave evanescent in the gap.
        TextbookCase{"EvanescentGap", {1.5, {1.0}, {0.3}, 1.5}, 1.2},
        TextbookCase{"EvanescentThroughCoating", {1.7, {1.38, 2.3}, {0.5, 0.1}, 1.52}, 1.45},
        TextbookCase{"TotalInternalReflection", {1.5, {}, {}, 1.0}, 1.2},
        TextbookCase{"TotalInternalReflectionCoated", {1.5, {2.3}, {0.2}, 1.0}, 1.3},
        TextbookCase{"NearGrazingIncidence", {1, {1.38}, {0.25 / 1.38}, 1.5}, 0.999},
        TextbookCase{"NearGrazingInALayer", {1.5, {1.25, 1.38}, {0.4, 0.2}, 1.52}, 1.24}),
    [](const auto& info) { return std::string(info.param.name); });

// Indices so far apart that the amplitudes of the quick response would leave the range it keeps
// them in between two rescalings (a factor of some 1e8 per interface for the p wave): it leaves the
// wave to the general solver rather than answer from overflowing or vanishing numbers.
TEST(QuickIsotropicResponse, LeavesStacksOfAbsurdIndicesToTheGeneralSolver) {
  std::vector<Layer> layers;
  for (int j = 0; j < 12; ++j) layers.push_back(Isotropic(j % 2 == 0 ? 1e4 : 1.0, 0.3));
  const MultilayerStack stack = Stack(1, layers, 1.5);
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
  ASSERT_TRUE(media);
  const MLWAVE wave = MakePlaneWave(0.3, 0.2);
  EXPECT_FALSE(reference::ComputeIsotropicResponse(wave, stack, *media));
  const MultilayerResponse general = ComputeMultilayerResponse(wave, stack);
  const MultilayerResponse chosen = ComputeStackResponse(wave, stack, &*media);
  EXPECT_EQ(chosen.status, general.status);
  EXPECT_EQ(chosen.RMAT.m, general.RMAT.m);
  EXPECT_EQ(chosen.TMAT.m, general.TMAT.m);
}

// The phase factors of lossless layers: every lane width within two units in the last place of
// the library's cos and sin, across the turn and at its quarter points where the reduction works
// hardest, and each lane the same bits whatever the width.
TEST(QuickIsotropicResponse, UnitPhasorsFollowCosAndSinAtEveryLaneWidth) {
  std::vector<double> phases;
  for (int j = 0; j < 20000; ++j) phases.push_back(6.28318530718 * j / 20000);
  for (int q = 0; q <= 8; ++q) {
    const double at = q * kPi / 4;
    for (double x = at, y = at; phases.size() < size_t(20000 + 400 * (q + 1));) {
      x = std::nextafter(x, 0.0);
      y = std::nextafter(y, 10.0);
      if (x >= 0) phases.push_back(x);
      if (y < 6.28318530718) phases.push_back(y);
    }
  }
  phases.push_back(std::nextafter(6.28318530718, 0.0));
  std::vector<std::vector<ComplexD>> byWidth;
  for (int lanes : IsotropicLaneWidths()) {
    std::vector<ComplexD> phasors(phases.size());
    reference::UnitPhasorsWithLanes(lanes, phases.data(), int(phases.size()), phasors.data());
    const double ulp = std::numeric_limits<double>::epsilon();
    for (size_t j = 0; j < phases.size(); ++j) {
      ASSERT_LE(std::abs(phasors[j].real() - std::cos(phases[j])), 2 * ulp)
          << "cos " << phases[j] << " lanes " << lanes;
      ASSERT_LE(std::abs(phasors[j].imag() - std::sin(phases[j])), 2 * ulp)
          << "sin " << phases[j] << " lanes " << lanes;
    }
    byWidth.push_back(phasors);
  }
  for (const std::vector<ComplexD>& phasors : byWidth) {
    EXPECT_EQ(std::memcmp(phasors.data(), byWidth[0].data(), phasors.size() * sizeof(ComplexD)), 0);
  }
}

TEST(QuickIsotropicResponse, OnlyForStacksOfIsotropicMedia) {
  EXPECT_TRUE(IsotropicMediaOf(Stack(1, {Isotropic({0.2, 3.5}, 1)}, 1.5)));
  EXPECT_FALSE(IsotropicMediaOf(Stack(1, {{Uniaxial(0, 0, 0), 1}}, 1.5)));
  DielectricTensor gyrotropic = IsotropicTensor(2.25);
  gyrotropic(1, 2) = {0, 0.01};
  gyrotropic(2, 1) = {0, -0.01};
  EXPECT_FALSE(IsotropicMediaOf(Stack(1, {{gyrotropic, 1}}, 1.5)));
}

TEST(MultilayerResponse, BirefringentQuarterWavePlateTurnsLinearIntoCircular) {
  const MultilayerResponse response = Normal(Stack(1.5, {{Uniaxial(0, 0, 45), 2.5}}, 1.5));
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  const ComplexD ex = response.TMAT(1, 1), ey = response.TMAT(2, 1);
  EXPECT_NEAR(std::norm(ex), 0.5, 1e-9);
  EXPECT_NEAR(std::norm(ey), 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(std::arg(ey / ex)), kPi / 2, 1e-9);
}

TEST(MultilayerResponse, BirefringentHalfWavePlateTurnsXIntoY) {
  const MultilayerResponse response = Normal(Stack(1.5, {{Uniaxial(0, 0, 45), 5.0}}, 1.5));
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  EXPECT_NEAR(std::norm(response.TMAT(2, 1)), 1, 1e-6);
  EXPECT_NEAR(std::norm(response.TMAT(1, 1)), 0, 1e-6);
}

// The power flux along -z of the plane wave with tangential field et in an isotropic medium of
// (sigma_z = -kz for the downward wave, +kz for the upward one).
double Flux(const MLWAVE& w, ComplexD ex, ComplexD ey, double sz) {
  const ComplexD ez = -(w.KX * ex + w.KY * ey) / sz;
  const ComplexD hx = w.KY * ez - sz * ey, hy = sz * ex - w.KX * ez;
  return std::fabs(std::real(ex * std::conj(hy) - ey * std::conj(hx)));
}

TEST(MultilayerResponse, LosslessTiltedCrystalConservesPower) {
  const double ninc = 1.2, nsub = 1.7;
  const MLWAVE w = MakePlaneWave(0.5, 0.3);
  const double kt2 = w.KX2 + w.KY2;
  const double kzInc = std::sqrt(ninc * ninc - kt2), kzSub = std::sqrt(nsub * nsub - kt2);
  const MultilayerStack stack =
      Stack(ninc, {{Uniaxial(40, 30, 10), 0.7}, {Uniaxial(75, 200, 0), 1.3}}, nsub);
  const MultilayerResponse response = ComputeMultilayerResponse(w, stack);
  ASSERT_EQ(response.status, ResponseStatus::kOk);
  for (int column = 1; column <= 2; ++column) {
    const ComplexD ix = column == 1 ? 1 : 0, iy = column == 2 ? 1 : 0;
    const double in = Flux(w, ix, iy, -kzInc);
    const double out = Flux(w, response.RMAT(1, column), response.RMAT(2, column), kzInc);
    const double through = Flux(w, response.TMAT(1, column), response.TMAT(2, column), -kzSub);
    EXPECT_NEAR(out + through, in, 1e-9 * in) << "incident along " << column;
    EXPECT_GT(through, 0.5 * in);
  }
}

TEST(MultilayerResponse, ZeroThicknessCrystalChangesNothing) {
  const MLWAVE w = MakePlaneWave(0.4, -0.2);
  const MultilayerResponse bare = ComputeMultilayerResponse(w, Stack(1, {}, 1.5));
  const MultilayerResponse coated =
      ComputeMultilayerResponse(w, Stack(1, {{Uniaxial(40, 30, 10), 0}}, 1.5));
  for (int k = 0; k < 4; ++k) {
    ExpectNear(coated.RMAT.m[k], bare.RMAT.m[k], 1e-12, "RMAT");
    ExpectNear(coated.TMAT.m[k], bare.TMAT.m[k], 1e-12, "TMAT");
  }
}

// det of the wave matrix M(z), written out independently.
ComplexD WaveDeterminant(const DielectricTensor& e, const MLWAVE& w, ComplexD z) {
  const ComplexD s[3] = {w.KX, w.KY, z};
  const ComplexD s2 = w.KX2 + w.KY2 + z * z;
  ComplexD m[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = s[i] * s[j] - (i == j ? s2 : 0.0) + e(i + 1, j + 1);
  }
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(MultilayerResponse, RootsAndFieldVectorsSolveTheWaveEquationForGeneralTensors) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-0.5, 0.5), k(-0.8, 0.8);
  for (int trial = 0; trial < 100; ++trial) {
    // A lossy medium with gyration: Hermitian part 3 + S + iG (S symmetric, G antisymmetric),
    // loss 0.2 in every direction.
    DielectricTensor e = IsotropicTensor({3.0, 0.2});
    for (int i = 1; i <= 3; ++i) {
      for (int j = i; j <= 3; ++j) {
        const double symmetric = value(random), gyration = i == j ? 0 : value(random);
        e(i, j) += ComplexD(symmetric, gyration);
        if (j != i) e(j, i) += ComplexD(symmetric, -gyration);
      }
    }
    const MLWAVE w = MakePlaneWave(k(random), k(random));
    const std::array<ComplexD, 4> roots = ComputeLayerCoefficients(e, w);
    for (const ComplexD& z : roots) {
      EXPECT_LT(std::abs(WaveDeterminant(e, w, z)), 1e-9) << "root " << z;
    }
    const LayerModes modes = ComputeLayerEigenvectors(e, w, roots);
    ASSERT_EQ(modes.downwardRoots, 2);
    ASSERT_EQ(modes.upwardRoots, 2);
    for (int slot = 0; slot < 4; ++slot) {
      const bool xNormalised = slot % 2 == 0;
      const ComplexD s[3] = {w.KX, w.KY, modes.KZ[slot]};
      const ComplexD f[3] = {xNormalised ? 1.0 : modes.W[slot], xNormalised ? modes.W[slot] : 1.0,
                             modes.EZ[slot]};
      const ComplexD s2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
      for (int i = 0; i < 3; ++i) {
        ComplexD row = 0;
        for (int j = 0; j < 3; ++j) {
          row += (s[i] * s[j] - (i == j ? s2 : 0.0) + e(i + 1, j + 1)) * f[j];
        }
        const double size = std::max({std::abs(f[0]), std::abs(f[1]), std::abs(f[2])});
        EXPECT_LT(std::abs(row), 1e-9 * size) << "slot " << slot << " row " << i;
      }
      // Slots 0, 1 travel toward the substrate, 2, 3 away from it.
      EXPECT_EQ(
          modes.KZ[slot].imag() < 0 || (modes.KZ[slot].imag() == 0 && modes.KZ[slot].real() < 0),
          slot < 2)
          << modes.KZ[slot];
    }
  }
}

TEST(MultilayerResponse, AVanishingShiftDivisorLeavesTheRootsToNewton) {
  // KX = 0.5 with eps13 = eps31 = 0.5 and diag(2, 1, 1): A2 = -2, so 2 A2 + 4 = 0, and A3 != 0.
  DielectricTensor e;
  e(1, 1) = 2;
  e(2, 2) = e(3, 3) = 1;
  e(1, 3) = e(3, 1) = 0.5;
  const MLWAVE w = MakePlaneWave(0.5, 0);
  for (const ComplexD& z : ComputeLayerCoefficients(e, w)) {
    ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag())) << z;
    EXPECT_LT(std::abs(WaveDeterminant(e, w, z)), 1e-9) << z;
  }
}

// --- Reported failures.

TEST(MultilayerResponse, GrazingIncidenceIsReportedAndContributesNothing) {
  const MultilayerResponse response =
      ComputeMultilayerResponse(MakePlaneWave(1, 0), Stack(1, {}, 1.5));
  EXPECT_EQ(response.status, ResponseStatus::kGrazingWave);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(response.RMAT.m[k], ComplexD(0));
    EXPECT_EQ(response.TMAT.m[k], ComplexD(0));
  }
}

TEST(MultilayerResponse, AGrazingCallLeavesNothingForTheNext) {
  const MultilayerStack stack = Stack(1, {Isotropic(1.8, 0.3)}, 1.5);
  const MultilayerResponse before = ComputeMultilayerResponse(MakePlaneWave(0.3, 0), stack);
  ComputeMultilayerResponse(MakePlaneWave(1, 0), stack);
  const MultilayerResponse after = ComputeMultilayerResponse(MakePlaneWave(0.3, 0), stack);
  EXPECT_EQ(after.RMAT.m, before.RMAT.m);
  EXPECT_EQ(after.TMAT.m, before.TMAT.m);
}

TEST(MultilayerResponse, AResultThatIsNotFiniteIsReportedAndNotStored) {
  const MultilayerResponse response = ComputeMultilayerResponse(
      MakePlaneWave(0.2, 0),
      Stack(1, {Isotropic(1.8, std::numeric_limits<double>::infinity())}, 1.5));
  EXPECT_EQ(response.status, ResponseStatus::kNotFinite);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(response.RMAT.m[k], ComplexD(0));
    EXPECT_EQ(response.TMAT.m[k], ComplexD(0));
  }
}

TEST(QuickIsotropicResponse, AResultThatIsNotFiniteIsReportedWithReflectionAlone) {
  const MultilayerStack stack =
      Stack(1, {Isotropic(1.8, std::numeric_limits<double>::infinity())}, 1.5);
  const std::optional<IsotropicMedia> media = IsotropicMediaOf(stack);
  ASSERT_TRUE(media);
  const MLWAVE wave = MakePlaneWave(0.2, 0);
  MultilayerResponse response;
  ComputeStackResponses(&wave, 1, stack, &*media, &response, ResponseParts::kReflectionOnly);
  EXPECT_EQ(response.status, ResponseStatus::kNotFinite);
  EXPECT_EQ(response.RMAT.m, ComplexMatrix2{}.m);
}

TEST(InvertComplexMatrix2, RefusesADeterminantBelowTheLimit) {
  ComplexMatrix2 a, b;
  a(1, 1) = 1e-4;
  a(2, 2) = ComplexD(0.99e-4, 0);
  EXPECT_FALSE(InvertComplexMatrix2(a, b));
  a(2, 2) = 1.01e-4;
  ASSERT_TRUE(InvertComplexMatrix2(a, b));
  ExpectNear(b(1, 1), 1e4, 1e-8, "B11");
  ExpectNear(b(2, 2), 1 / 1.01e-4, 1e-8, "B22");
  ComplexMatrix2 zero;
  EXPECT_FALSE(InvertComplexMatrix2(zero, b, 0));
}

TEST(InvertComplexMatrix2, InvertsAGeneralMatrix) {
  ComplexMatrix2 a, b;
  a(1, 1) = {1, 2};
  a(1, 2) = {-0.5, 0.3};
  a(2, 1) = {0.2, -1};
  a(2, 2) = {3, 0.1};
  ASSERT_TRUE(InvertComplexMatrix2(a, b));
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const ComplexD product = a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
      ExpectNear(product, i == j ? 1.0 : 0.0, 1e-14, "A B");
    }
  }
}

TEST(RaiseComplexToPower, PositiveZeroAndNegativePowers) {
  const ComplexD z(0.3, -1.2);
  ExpectNear(RaiseComplexToPower(z, 5), z * z * z * z * z, 1e-14, "z^5");
  EXPECT_EQ(RaiseComplexToPower(z, 0), ComplexD(1));
  EXPECT_EQ(RaiseComplexToPower(z, -1), ComplexD(0));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
