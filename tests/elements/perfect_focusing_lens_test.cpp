// The focusing lens against the closed forms of focused beams: the Airy pattern of a uniform
// pupil, the waist lambda f/(pi w) of a Gaussian beam and its spread away from focus, and the
// focus shift of a Zernike defocus term.
#include "engine/elements/perfect_focusing_lens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/session_files.h"
#include "engine/waveoptics/aberration_phase.h"
#include "tests/elements/lens_fields.h"
#include "tests/support/case_names.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr float kFl = 2000;
constexpr float kNa = 0.1f;

void Focus(EngineContext& context, FocusingMethod method, float z, FocusingLens lens = {}) {
  if (lens.fl == 0) lens = {0, 0, kNa, kFl};
  context.propstep.FL = lens.fl;
  context.propstep.ZPROP = z;
  context.propstep.PROPZ = true;
  FocusBeam(context, lens, method);
}

class AiryTest : public ::testing::TestWithParam<FocusingMethod> {};

TEST_P(AiryTest, UniformPupilFocusesToTheAiryPattern) {
  // The focal mesh spacing is FL/LMAX = 0.5 wavelength; the disc overfills the lens.
  auto context = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  Focus(*context, GetParam(), kFl);
  const std::vector<double> row = CentreRow(*context);
  const double dx = context->mesh.DX;
  EXPECT_NEAR(FirstMinimum(row, dx), 0.61 / kNa, 0.03 * 0.61 / kNa);
  EXPECT_NEAR(FullWidthHalfMaximum(row, dx), 0.514 / kNa, 0.03 * 0.514 / kNa);
  EXPECT_EQ(context->beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Methods, AiryTest,
                         ::testing::Values(FocusingMethod::kApproximate, FocusingMethod::kExact));

TEST(AiryTest, ExactAndApproximateAgreeOnThePeak) {
  auto approximate = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  auto exact = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  Focus(*approximate, FocusingMethod::kApproximate, kFl);
  Focus(*exact, FocusingMethod::kExact, kFl);
  const double pa = PeakIntensity(*approximate);
  const double pe = PeakIntensity(*exact);
  ASSERT_GT(pa, 0);
  EXPECT_NEAR(pe / pa, 1.0, 0.02);
}

// --- A Gaussian beam: waist lambda FL/(pi w) at focus, the Gaussian beam law around it. ---
//
// Stationary phase (APRX) gives the far-field form: the waist FL/(pi w) in the focal plane. The
// multiple-transform method (EXCT) keeps the Fresnel number w^2/FL finite, and so follows the
// thin-lens transformation of a waist zR = pi w^2 at the lens: the new waist lies at
// FL/(1 + (FL/zR)^2), and is smaller by the factor 1/sqrt(1 + (FL/zR)^2).

struct GaussianCase {
  FocusingMethod method;
  double zOverRayleigh;  // distance from the focal plane, in Rayleigh ranges of FL/(pi w)
};

class GaussianFocusTest : public ::testing::TestWithParam<GaussianCase> {};

TEST_P(GaussianFocusTest, WaistAndSpreadFollowTheGaussianBeam) {
  constexpr double kW = 60;  // well inside the aperture FL NA = 200
  const double farWaist = kFl / (kPi * kW);
  const double z = GetParam().zOverRayleigh * RayleighRange(farWaist);
  double w0 = farWaist, waistAt = kFl;
  if (GetParam().method == FocusingMethod::kExact) {
    const double ratio = kFl / RayleighRange(kW);
    w0 = farWaist / std::sqrt(1 + ratio * ratio);
    waistAt = kFl / (1 + ratio * ratio);
  }
  auto context = GaussianBeam(512, 2 * kFl, kW);
  Focus(*context, GetParam().method, static_cast<float>(kFl + z));
  const double expected = GaussianRadius(w0, kFl + z - waistAt);
  EXPECT_NEAR(MomentRadius(*context), expected, 0.03 * expected);
}

INSTANTIATE_TEST_SUITE_P(Distances, GaussianFocusTest,
                         ::testing::Values(GaussianCase{FocusingMethod::kApproximate, 0},
                                           GaussianCase{FocusingMethod::kExact, 0},
                                           GaussianCase{FocusingMethod::kApproximate, 1},
                                           GaussianCase{FocusingMethod::kApproximate, -2},
                                           GaussianCase{FocusingMethod::kExact, 2},
                                           GaussianCase{FocusingMethod::kExact, -1}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               info.param.method == FocusingMethod::kExact ? "Exact"
                                                                           : "Approximate",
                               "Z", info.param.zOverRayleigh);
                         });

// --- Zernike defocus C20 (2 rho^2 - 1) moves the focus by 4 C20/NA^2. ---

TEST(DefocusTest, ZernikeDefocusMovesTheFocusByTheClosedForm) {
  const auto peakAt = [](float z, float c20) {
    auto context = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
    context->aberr.ABTYPE = c20 != 0 ? "Zernike" : "None   ";
    context->aberr.coefficients[kC20] = c20;
    Focus(*context, FocusingMethod::kApproximate, z);
    return PeakIntensity(*context);
  };
  const double shift = 4 * 1.0 / (kNa * kNa);
  const double depth = 0.5 / (kNa * kNa);
  const double best = peakAt(kFl, 0);
  EXPECT_NEAR(peakAt(static_cast<float>(kFl + shift), 1) / best, 1.0, 0.02);
  EXPECT_LT(peakAt(static_cast<float>(kFl + shift - depth), 1) / best, 0.9);
  EXPECT_LT(peakAt(static_cast<float>(kFl + shift + depth), 1) / best, 0.9);
  EXPECT_LT(peakAt(kFl, 1) / best, 0.2);
}

// --- A decentred lens puts its focus on its axis. ---
//
// The disc overfills the lens, whose sharp rim gives the focus Airy wings over the whole focal
// mesh (256 wavelengths across): moved by (5, -2.5), the wings beyond the mesh's edge hold some
// 4e-4 of the light and the focus is kept; by (20, -10), 1.5e-3, and the run ends.

void ExpectFocusOn(EngineContext& context, double x, double y) {
  const MESH& mesh = context.mesh;
  int jPeak = 0, kPeak = 0;
  float peak = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (std::norm(context.arrays.AX(j, k)) > peak) {
        peak = std::norm(context.arrays.AX(j, k));
        jPeak = j;
        kPeak = k;
      }
    }
  }
  EXPECT_NEAR(mesh.X(jPeak), x, mesh.DX);
  EXPECT_NEAR(mesh.Y(kPeak), y, mesh.DY);
}

TEST(DecentringTest, FocusLiesOnTheLensAxis) {
  auto context = UniformDisc(512, 2 * kFl, 1.5 * kFl * kNa);
  Focus(*context, FocusingMethod::kApproximate, kFl, {5, -2.5f, kNa, kFl});
  ExpectFocusOn(*context, 5, -2.5);
}

TEST(DecentringTest, WingsBeyondTheFocalMeshEndTheRun) {
  auto context = UniformDisc(512, 2 * kFl, 1.5 * kFl * kNa);
  EXPECT_THROW(Focus(*context, FocusingMethod::kApproximate, kFl, {20, -10, kNa, kFl}),
               SessionEnded);
}

// --- The apodizing parameter of the multiple-transform method. ---

class BisectionTest : public ::testing::TestWithParam<float> {};

TEST_P(BisectionTest, LineMeetsTheCurveInsideTheBracket) {
  const float na = GetParam();
  const FocusingParameter pq = BisectFocusingParameter(na);
  const double c = std::sqrt(1.0 - double{na} * na);
  EXPECT_GE(pq.p, static_cast<float>(c) - 1e-6f);
  EXPECT_LE(pq.p, 1.0f);
  const double f = na / c * pq.p - na;
  const double g = std::pow(1.0 - std::pow(double{pq.p}, 2.0 / 3.0), 1.5);
  EXPECT_NEAR(f, g, 1e-5);
  EXPECT_NEAR(pq.q, (f + g) / 2, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Apertures, BisectionTest,
                         ::testing::Values(0.01f, 0.1f, 0.5f, 0.9f, 0.999999f));

TEST(BisectionTest, ApertureOutsideTheOpenIntervalGivesTheNeutralPair) {
  for (const float na : {0.0f, 1.0f, -0.2f}) {
    EXPECT_EQ(BisectFocusingParameter(na).p, 1.0f);
    EXPECT_EQ(BisectFocusingParameter(na).q, 0.0f);
  }
}

// --- The guide values the lens leaves for a later propagation. ---

TEST(GuideValuesTest, ApproximateMethodAtAndAwayFromFocus) {
  auto context = UniformDisc(128, 2 * kFl, kFl * kNa);
  Focus(*context, FocusingMethod::kApproximate, kFl);
  EXPECT_FLOAT_EQ(context->propstep.DGUIDE, 0.1f * kFl * kNa);  // g = 0 at focus
  EXPECT_TRUE(context->propstep.LENSON && context->propstep.LENSFL);
  // 5000 past the focus the disc's light (radius 500 there) outgrows the focal mesh, 64 across:
  // the run ends once the lens has set its guide values and mesh, and shows no such plane.
  auto away = UniformDisc(128, 2 * kFl, kFl * kNa);
  EXPECT_THROW(Focus(*away, FocusingMethod::kApproximate, kFl + 5000), SessionEnded);
  const double g = std::tan(std::asin(double{kNa})) * 5000;
  EXPECT_NEAR(away->propstep.DGUIDE, 0.5 * kFl / g, 1e-3);
  // The final mesh is NMAX FL / LMAX long.
  EXPECT_FLOAT_EQ(away->mesh.LMAX, 128 * kFl / (2 * kFl));
}

TEST(GuideValuesTest, ExactMethodAperture) {
  auto context = UniformDisc(128, 2 * kFl, kFl * kNa);
  Focus(*context, FocusingMethod::kExact, kFl);
  const FocusingParameter pq = BisectFocusingParameter(kNa);
  const float ra = static_cast<float>(kFl * std::tan(std::asin(double{kNa})));
  EXPECT_FLOAT_EQ(context->propstep.RA, ra);
  EXPECT_FLOAT_EQ(context->propstep.DGUIDE, std::min(0.5f / pq.q, 0.1f * ra));
  EXPECT_FLOAT_EQ(context->propstep.QWX, kFl / pq.p);
  EXPECT_TRUE(context->propstep.LENSON && context->propstep.LENSQUAD);
  EXPECT_NEAR(context->mesh.LMAX, 128 * kFl / (pq.p * 2 * kFl), 1e-3);
}

// Pupil points the mapping needs beyond the mesh count as zero: a lens wider than the mesh
// focuses what the mesh holds, without reading outside it.
TEST(MeshEdgeTest, ApertureBeyondTheMeshReadsZeroThere) {
  auto context = UniformDisc(64, 400, 1000);  // the whole mesh is lit
  FocusingLens lens{150, 0, 0.5f, 1000};      // aperture radius 500 about a point near the edge
  FocusByStationaryPhase(*context, lens);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const bool onMesh = 150 + (mesh.NMAXH + 1 - j) * mesh.DX < mesh.X(mesh.NMAX) + mesh.DX;
      if (!onMesh) {
        ASSERT_EQ(context->arrays.AX(j, k), Complex{}) << j << "," << k;
      }
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
