// The dye-polymer stack's reflection against closed forms: a single film against the Airy sum,
// flat stacks against the characteristic-matrix product, the front-facet factor, the
// quarter-wave phase and the normalisation of the layer pair a groove or mark changes.
#include "engine/elements/disk_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <vector>

#include "engine/elements/multilayer_response.h"
#include "tests/elements/thin_film_matrix.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Checks the reflected power against the two-interface closed form. At t = 0 the film vanishes and
// the formula reduces to the bare interface from n0 to n2. The phase 4 pi n1 t repeats every 1 /
// (2 * 2.1), about 0.238, so thicknesses up to 0.5 cover about two full periods.
TEST(DiskStackTest, SingleFilmPowerFollowsTheAirySum) {
  const double n0 = 1.0, n1 = 2.1, n2 = 1.52;
  const double r1 = (n0 - n1) / (n0 + n1), r2 = (n1 - n2) / (n1 + n2);
  for (double t = 0.0; t <= 0.5; t += 0.037) {
    const DiskStack s = StackOf(n0, {{n1, t}}, n2);
    const double c = std::cos(4.0 * kPi * n1 * t);
    const double airy =
        (r1 * r1 + r2 * r2 + 2 * r1 * r2 * c) / (1 + r1 * r1 * r2 * r2 + 2 * r1 * r2 * c);
    EXPECT_NEAR(std::norm(StackReflection(InterfaceFactors(s), s.nl)), airy, 1e-12) << "t " << t;
  }
}

// With no films the bottom directly follows the incidence medium, the smallest stack the recursion
// has to handle: (1 - 1.5) / (1 + 1.5) = -0.2.
TEST(DiskStackTest, OneLayerBelowTheMediumIsTheFresnelCoefficient) {
  const DiskStack s = StackOf(1.0, {}, 1.5);
  EXPECT_NEAR(std::abs(StackReflection(InterfaceFactors(s), s.nl) - cd(-0.2)), 0.0, 1e-12);
}

TEST(DiskStackTest, QuarterWaveLayerTurnsItsPhaseFactorToMinusOne) {
  const DiskStack s = StackOf(1.0, {{2.0, 0.125}}, 1.5);
  const StackFactors f = InterfaceFactors(s);
  // The factors are stored one place above the layer number, so fe[2] belongs to layer 1. Its
  // phase is 4 pi * 2 * 0.125 = pi, which gives -1.
  EXPECT_NEAR(std::abs(f.fe[2] - cd(-1.0)), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(f.fe[1] - cd(1.0)), 0.0, 1e-12);  // T(0) = 0
}

TEST(DiskStackTest, FrontFacetFactor) {
  // Equal indices must give exactly 1, so the comparison has no tolerance. For 1 and 1.5 the
  // factor is 4 * 1.5 / (2.5 * 2.5) = 0.96.
  EXPECT_EQ(FrontFacetFactor(1.0f, 1.0f), 1.0);
  EXPECT_NEAR(FrontFacetFactor(1.0f, 1.5f), 0.96, 1e-7);
}

// Layers run from the incidence side downward with thicknesses in wavelengths; the bottom is
// semi-infinite and so has only an index. A positive imaginary part means absorption.
struct StackCase {
  const char* name;
  double ninc;
  std::vector<Layer> layers;
  cd bottom;
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class DiskStackMatrixTest : public ::testing::TestWithParam<StackCase> {};

// The recursion and the matrix product reach the complex amplitude by different routes, so
// agreement checks phase as well as power.
TEST_P(DiskStackMatrixTest, RecursionMatchesTheCharacteristicMatrices) {
  const StackCase& c = GetParam();
  const DiskStack s = StackOf(c.ninc, c.layers, c.bottom);
  const cd expected = MatrixReflection(c.ninc, c.layers, c.bottom);
  EXPECT_NEAR(std::abs(StackReflection(InterfaceFactors(s), s.nl) - expected), 0.0, 1e-9);
}

// The same stacks through the anisotropic multilayer core at normal incidence: every medium an
// isotropic tensor (n + ik)^2, the layers counted upward from the substrate there. Both use
// exp(-i w t), so absorbing layers decay alike and the x-polarized reflection is the disk's.
TEST_P(DiskStackMatrixTest, RecursionMatchesTheMultilayerCore) {
  const StackCase& c = GetParam();
  const DiskStack s = StackOf(c.ninc, c.layers, c.bottom);
  MultilayerStack stack;
  // NLAY counts only the finite layers. EPSTAB also holds the two outer media and so ends with
  // NLAY + 2 entries, while THICKTAB ends with NLAY.
  stack.NLAY = static_cast<int>(c.layers.size());
  stack.EPSTAB.push_back(IsotropicTensor(c.bottom * c.bottom));
  // Walks the list backward because the core counts from the substrate: ThreeLayers is pushed as
  // 2.2, 1.45, then 2 + 0.05i. Index and thickness must be pushed together to stay paired.
  for (auto layer = c.layers.rbegin(); layer != c.layers.rend(); ++layer) {
    stack.EPSTAB.push_back(IsotropicTensor(layer->n * layer->n));
    stack.THICKTAB.push_back(layer->t);
  }
  stack.EPSTAB.push_back(IsotropicTensor(c.ninc * c.ninc));
  const MultilayerResponse core = ComputeMultilayerResponse(MakePlaneWave(0, 0), stack);
  // Stops here on failure, so the matrix is compared only after a successful solution.
  ASSERT_EQ(core.status, ResponseStatus::kOk);
  const cd disk = StackReflection(InterfaceFactors(s), s.nl);
  EXPECT_NEAR(std::abs(core.RMAT(1, 1) - disk), 0.0, 1e-5) << core.RMAT(1, 1) << " vs " << disk;
  // At normal incidence isotropic media treat both polarizations alike, so the second diagonal
  // element must match too, and the off-diagonal one must vanish.
  EXPECT_NEAR(std::abs(core.RMAT(2, 2) - disk), 0.0, 1e-5) << core.RMAT(2, 2) << " vs " << disk;
  EXPECT_NEAR(std::abs(core.RMAT(1, 2)), 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, DiskStackMatrixTest,
    ::testing::Values(
        StackCase{"QuarterWaveOnSubstrate", 1.0, {{1.38, 0.25 / 1.38}}, 1.52},
        StackCase{"AbsorbingDyeOverMetal", 1.0, {{cd(2.5, 0.1), 0.13}}, cd(0.2, 3.5)},
        StackCase{
            "ThreeLayers", 1.0, {{cd(2.0, 0.05), 0.08}, {1.45, 0.2}, {2.2, 0.05}}, cd(0.1, 4.0)},
        StackCase{"FromTheSubstrate", 1.5, {{cd(2.6, 0.3), 0.07}, {1.5, 0.1}}, cd(0.5, 5.0)}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST(DiskStackTest, QuarterWaveOnSubstrateHasTheClosedForm) {
  const double n1 = 1.38, ns = 1.52;
  const DiskStack s = StackOf(1.0, {{n1, 0.25 / n1}}, ns);
  // A quarter-wave film on a substrate reflects (n0 ns - n1^2) / (n0 ns + n1^2), here with n0 = 1:
  // (1.52 - 1.9044) / (1.52 + 1.9044), about -0.112. The sign is checked as well.
  const double expected = (ns - n1 * n1) / (ns + n1 * n1);
  EXPECT_NEAR(std::abs(StackReflection(InterfaceFactors(s), s.nl) - cd(expected)), 0.0, 1e-12);
}

struct PairCase {
  const char* name;
  int l1, l2, nl;
  int want1, want2;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class DiskLayerPairTest : public ::testing::TestWithParam<PairCase> {};

// The result is an ordered pair no deeper than nl. For 7 and 2 with nl = 5, 7 becomes 5 and the
// order turns, giving 2 and 5. A layer named twice keeps its first place and the second becomes
// nl, so 3 and 3 give 3 and 5. Layer 0, the incidence medium, is a valid choice and stays 0.
TEST_P(DiskLayerPairTest, Normalizes) {
  const PairCase& c = GetParam();
  const auto [l1, l2] = NormalizedLayers(c.l1, c.l2, c.nl);
  EXPECT_EQ(l1, c.want1);
  EXPECT_EQ(l2, c.want2);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DiskLayerPairTest,
                         ::testing::Values(PairCase{"SameLayerTwice", 3, 3, 5, 3, 5},
                                           PairCase{"BothTooDeepAndSwapped", 7, 2, 5, 2, 5},
                                           PairCase{"InOrder", 1, 2, 5, 1, 2},
                                           PairCase{"Reversed", 4, 1, 5, 1, 4},
                                           PairCase{"SurfaceMedium", 0, 9, 3, 0, 3}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                           return info.param.name;
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
