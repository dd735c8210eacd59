// The collimator and the general lens against closed forms: a spherical wave from the focal
// point leaves the collimator flat; a beam focused by the focusing lens and carried to its far
// field is collimated again; the general lens with NA2 = 0 is the collimator; the polarization
// turn keeps the field transverse to the emergent ray.
#include "engine/elements/in_place_lens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>

#include "engine/elements/collimator.h"
#include "engine/elements/general_lens.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/waveoptics/propagation_steps.h"
#include "tests/elements/lens_fields.h"
#include "tests/support/case_names.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The largest phase difference, in cycles, between a pixel and the mesh centre over the pixels
// whose intensity is at least `floor` of the peak.
double PhaseSpread(const EngineContext& context, const ComplexArray& a, double floor) {
  const MESH& mesh = context.mesh;
  const Complex centre = a(mesh.NMAXH + 1, mesh.NMAYH + 1);
  double peak = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) peak = std::max(peak, double{std::norm(a(j, k))});
  }
  double spread = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (std::norm(a(j, k)) < floor * peak) continue;
      spread = std::max(spread, std::fabs(std::arg(a(j, k) * std::conj(centre))) / (2 * kPi));
    }
  }
  return spread;
}

// |<a, b>|^2 / (|a|^2 |b|^2) over the mesh: 1 when the fields differ by a constant factor.
double Overlap(const ComplexArray& a, const ComplexArray& b, const MESH& mesh) {
  std::complex<double> ab;
  double aa = 0, bb = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      ab += std::complex<double>(a(j, k)) * std::conj(std::complex<double>(b(j, k)));
      aa += std::norm(a(j, k));
      bb += std::norm(b(j, k));
    }
  }
  return std::norm(ab) / (aa * bb);
}

// A Gaussian beam diverging from (or converging to) the point (xc, yc) at distance fl: its
// curvature 1/fl is kept beside the mesh.
std::unique_ptr<EngineContext> SphericalBeam(double fl, float xc = 0, float yc = 0) {
  auto context = GaussianBeam(256, 600, 80);
  context->beamst.CR = 1 / fl;
  context->beamst.XC = xc;
  context->beamst.YC = yc;
  return context;
}

struct FlatCase {
  float fl;
  float lcx;
  bool quasiVector;
};

class CollimatorFlatTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(CollimatorFlatTest, SphericalWaveFromTheFocusLeavesFlat) {
  const FlatCase c = GetParam();
  auto context = SphericalBeam(c.fl, c.lcx, 0);
  CollimateBeam(*context, {c.lcx, 0, 0.2f, c.fl, c.quasiVector});
  EXPECT_EQ(context->beamst.CR, 0.0);
  EXPECT_LT(PhaseSpread(*context, context->arrays.AX, 1e-3), 2e-3);
  // Guide values for a later propagation: the emergent radius |FL| NA and no residual power.
  EXPECT_FLOAT_EQ(context->propstep.RA, std::fabs(c.fl) * 0.2f);
  EXPECT_NEAR(context->propstep.SMAX, 0.5f / context->propstep.RA, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Lenses, CollimatorFlatTest,
                         ::testing::Values(FlatCase{1000, 0, false}, FlatCase{-1000, 0, false},
                                           FlatCase{1000, 40, false}, FlatCase{1000, 0, true}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               "FL", info.param.fl, "LCX", info.param.lcx,
                               info.param.quasiVector ? "QuasiVector" : "Scalar");
                         });

TEST(CollimatorRoadTest, FocusedBeamCollimatedAgainIsFlat) {
  // PFOC to the waist, the far field 50 Rayleigh ranges on, then COLL of that focal length.
  constexpr float kFl = 2000, kW = 60;
  auto context = GaussianBeam(512, 2 * kFl, kW);
  PROPSTEP& step = context->propstep;
  step.FL = kFl;
  step.ZPROP = kFl;
  step.PROPZ = true;
  FocusBeam(*context, {0, 0, 0.1f, kFl}, FocusingMethod::kApproximate);
  const double w0 = kFl / (kPi * kW);
  const float z = static_cast<float>(50 * RayleighRange(w0));
  step.ZPROP = z;
  step.LENSON = step.LENSFL = false;
  step.FRAUNHOFER = true;
  EngineArrays& a = context->arrays;
  PropagationRecords records{context->mesh, context->beamst, step, nullptr};
  ASSERT_TRUE(PropagateByRegime(records, a.AX, a.AY, a.AZ, a.WRKY));
  ASSERT_NEAR(context->beamst.CR, 1 / z, 1e-6 / z);
  CollimateBeam(*context, {0, 0, 0.1f, z, false});
  EXPECT_EQ(context->beamst.CR, 0.0);
  EXPECT_LT(PhaseSpread(*context, a.AX, 1e-2), 0.01);
}

class GeneralAsCollimatorTest : public ::testing::TestWithParam<bool> {};

TEST_P(GeneralAsCollimatorTest, NoEmergentApertureIsTheCollimator) {
  const bool quasi = GetParam();
  auto collimated = SphericalBeam(1000, 10, 0);
  auto general = SphericalBeam(1000, 10, 0);
  CollimateBeam(*collimated, {10, 0, 0.2f, 1000, quasi});
  ApplyGeneralLensMapping(*general, {10, 0, 0.2f, 0, 1000, quasi, true});
  const MESH& mesh = general->mesh;
  EXPECT_GT(Overlap(general->arrays.AX, collimated->arrays.AX, mesh), 1 - 1e-5);
  EXPECT_EQ(general->beamst.AYON, quasi);
  EXPECT_EQ(collimated->beamst.vectorField, quasi);
  EXPECT_EQ(general->beamst.vectorField, quasi);
  if (quasi) {
    EXPECT_GT(Overlap(general->arrays.AY, collimated->arrays.AY, mesh), 1 - 1e-5);
  }
  EXPECT_FLOAT_EQ(general->propstep.RA, collimated->propstep.RA);
  EXPECT_FLOAT_EQ(general->propstep.DGUIDE, collimated->propstep.DGUIDE);
  EXPECT_FLOAT_EQ(general->propstep.SMAX, collimated->propstep.SMAX);
}

INSTANTIATE_TEST_SUITE_P(Treatments, GeneralAsCollimatorTest, ::testing::Bool());

TEST(GeneralLensTest, PowerKeptBesideTheMeshBecomesTheCurvature) {
  auto context = GaussianBeam(256, 600, 80);
  ApplyGeneralLensMapping(*context, {15, -5, 0, 0.2f, 1000, false, false});
  EXPECT_DOUBLE_EQ(context->beamst.CR, -1.0 / 1000);
  EXPECT_FLOAT_EQ(context->beamst.XC, 15);
  EXPECT_FLOAT_EQ(context->beamst.YC, -5);
  // Without aberrations only the amplitude mapping acts: the phase stays flat.
  EXPECT_LT(PhaseSpread(*context, context->arrays.AX, 1e-3), 1e-4);
}

TEST(GeneralLensTest, CollimatedEmergentBeamIsAlwaysMultipliedIn) {
  BEAMST beamst;
  beamst.CR = 1.0 / 1000;
  EXPECT_TRUE(EmergesCollimated(beamst, 1000));
  EXPECT_FALSE(EmergesCollimated(beamst, 999));
}

// FL = 1e-9 with the next double above 1/FL as CR: |CR - 1/FL| is 1.5e-7, yet FL CR is exactly
// 1. The emergent beam is collimated (C1 = CR - 1/FL vanishes to the tolerance of the product),
// so nothing is left beside the mesh and no centre is divided by 1 - FL CR = 0.
TEST(GeneralLensTest, PowerThatCancelsExactlyLeavesACollimatedBeam) {
  const float fl = 1e-9f;
  auto context = GaussianBeam(64, 600, 80);
  context->beamst.CR = std::nextafter(1.0 / fl, 2.0 / fl);
  ASSERT_EQ(double{fl} * context->beamst.CR, 1.0);
  EXPECT_TRUE(EmergesCollimated(context->beamst, fl));
  ApplyGeneralLensMapping(*context, {0, 0, 0, 0.2f, fl, false, false});
  EXPECT_EQ(context->beamst.CR, 0.0);
  EXPECT_EQ(context->beamst.XC, 0.0f);
  EXPECT_EQ(context->beamst.YC, 0.0f);
}

TEST(GeneralLensTest, PixelsBeyondTheExitConeAreZero) {
  auto context = UniformDisc(256, 600, 1000);
  ApplyGeneralLensMapping(*context, {0, 0, 0.1f, 0, 1000, false, true});
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (std::hypot(mesh.X(j), mesh.Y(k)) > 0.1 * 1000 * 1.0001) {
        ASSERT_EQ(context->arrays.AX(j, k), Complex{}) << j << "," << k;
      }
    }
  }
}

// --- Pixels whose source point lies off the mesh are cleared, whatever they held. A uniform
// field of 1 on 128 points over 100 wavelengths; an emergent pixel at radius r takes the light
// of the entrance point at r/m, scaled by 1/m^2: for the collimator m = sqrt(1 - r^2/FL^2), for
// the general lens m = sqrt(1 + (a2 - a1) r^2/FL^2) with a_i = NA_i / (NA1 + NA2). ---

struct OffMeshCase {
  const char* name;
  std::function<void(EngineContext&)> apply;
  std::function<double(double r)> scale;  // m
  double exitRadius;
};

class SourceOffTheMeshTest : public ::testing::TestWithParam<OffMeshCase> {};

TEST_P(SourceOffTheMeshTest, PixelIsClearedNotLeftWithItsOldValue) {
  const OffMeshCase& c = GetParam();
  auto context = BeamOf(128, 100, [](double) { return 1.0; });
  c.apply(*context);
  const MESH& mesh = context->mesh;
  const double half = 50, margin = 2 * mesh.DX;
  int cleared = 0, kept = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j), y = mesh.Y(k);
      if (std::hypot(x, y) > c.exitRadius - margin) continue;
      const double m = c.scale(std::hypot(x, y));
      const double beyond = std::max(std::fabs(x), std::fabs(y)) / m - half;
      const Complex value = context->arrays.AX(j, k);
      if (beyond > margin) {
        ++cleared;
        ASSERT_EQ(value, Complex{}) << x << "," << y;
      } else if (beyond < -margin) {
        ++kept;
        ASSERT_NEAR(std::abs(value), 1 / (m * m), 1e-4 / (m * m)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(cleared, 500);
  EXPECT_GT(kept, 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, SourceOffTheMeshTest,
    ::testing::Values(OffMeshCase{"Collimator",
                                  [](EngineContext& context) {
                                    CollimateBeam(context, {0, 0, 0.6f, 100, false});
                                  },
                                  [](double r) { return std::sqrt(1 - r * r / 1e4); }, 60},
                      OffMeshCase{
                          "GeneralLens",
                          [](EngineContext& context) {
                            ApplyGeneralLensMapping(context, {0, 0, 0.6f, 0.2f, 100, false, false});
                          },
                          [](double r) { return std::sqrt(1 - 0.5 * r * r / 1e4); },
                          100 * std::tan(std::asin(0.2)) / 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The polarization turn of one ray. ---

TEST(TurnRayPolarizationTest, EmergentFieldIsTransverseToTheEmergentRay) {
  BEAMST beamst;  // collimated incident light
  const double fl = 100, ex = 30, ey = 40;
  const FieldPair out = TurnRayPolarization(beamst, ex, ey, ex, ey, fl, {1, 0}, {0, 0});
  // The emergent ray has slopes -(ex, ey)/FL; a transverse field has Ez = -(tx Ex + ty Ey)/tz,
  // and the turn keeps |E|^2 tz-weighted power: |E_t|^2 = |E_in|^2 sz/tz for the transverse
  // field.
  const double a = -ex / fl, b = -ey / fl;
  const double d = std::sqrt(1 + a * a + b * b);
  const double tx = a / d, ty = b / d, tz = 1 / d;
  const std::complex<double> fx(out.x), fy(out.y);
  const std::complex<double> fz = -(tx * fx + ty * fy) / tz;
  const double power = std::norm(fx) + std::norm(fy) + std::norm(fz);
  EXPECT_NEAR(power, 1 / tz, 1e-5);
  // The component along n = z x t (perpendicular to the plane of incidence) is unchanged.
  const double nx = -ty, ny = tx, nn = std::hypot(nx, ny);
  EXPECT_NEAR(std::abs((nx * fx + ny * fy) / nn), std::abs(nx / nn) * std::sqrt(1 / tz), 1e-5);
}

TEST(TurnRayPolarizationTest, UnturnedRayKeepsItsField) {
  BEAMST beamst;
  const FieldPair out = TurnRayPolarization(beamst, 0, 0, 0, 0, 100, {0.3f, 0.1f}, {0.2f, -1});
  EXPECT_EQ(out.x, Complex(0.3f, 0.1f));
  EXPECT_EQ(out.y, Complex(0.2f, -1));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
