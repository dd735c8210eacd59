// XOBJ's kernels: where an object's samples land on the mesh, the hints it leaves for a
// propagation, and the exposure and development of a plate, against values worked by hand.
#include "engine/elements/external_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

#include "common/numbers.h"
#include "engine/elements/object_option.h"
#include "engine/elements/transparency.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// F(i, j) = i + 10 j on 4 by 2 samples over 8 by 4 wavelengths, centred at the origin.
ComplexArray NumberedObject() {
  ComplexArray object;
  EXPECT_TRUE(object.Allocate(4, 2));
  // Indices start at 1, so the rows hold 11 to 14 and 21 to 24. Since the values differ, a blended
  // result shows which samples went into it.
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 4; ++i) object(i, j) = Complex(static_cast<float>(i + 10 * j), 0);
  }
  return object;
}

// One point (x, y) against an aperture of radius ra. There are three outcomes: no value where the
// field passes unchanged, a value of 0 where it is blocked, and otherwise a blend of the samples.
struct PlacementCase {
  const char* name;
  float x, y, ra;
  bool periodic;
  std::optional<float> expected;  // nothing: the field passes unchanged
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ObjectPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ObjectPlacementTest, TakesTheSamplesOfItsFrame) {
  const PlacementCase& c = GetParam();
  const ComplexArray object = NumberedObject();
  // In order: the centre, the aperture radius, 4 by 2 samples, 8 by 4 wavelengths, and the repeat
  // flag. The samples are therefore 2 wavelengths apart both ways.
  const ObjectPlacement placement{0, 0, c.ra, 4, 2, 8, 4, c.periodic};
  const std::optional<Complex> factor = ObjectFactor(placement, object, c.x, c.y);
  // This must be an ASSERT: the lines below dereference both optionals, and the early return
  // covers only the case where both are empty.
  ASSERT_EQ(factor.has_value(), c.expected.has_value());
  if (!c.expected) return;
  EXPECT_NEAR(factor->real(), *c.expected, 1e-4);
  EXPECT_EQ(factor->imag(), 0);
}

// A worked case: x = -1 gives FX = (-1 + 4) / 2 = 1.5 and y = -1 gives FY = (-1 + 2) / 2 = 0.5, so
// samples 2 and 3 of both rows weigh a quarter each, 17.5 in all. Repeated, x = 4.01 stands for
// -3.99, which is 0.005 of a spacing past the first sample: 11.005.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectPlacementTest,
    ::testing::Values(
        // xr = -LX/2, yr = -LY/2: the first sample, FX = FY = 0.
        PlacementCase{"LowerEdgeTakesTheFirstSample", -4, -2, 100, false, 11},
        // Just below LX/2: a quarter of F(NX, 1) and three quarters of F(1, 1).
        PlacementCase{"BelowTheUpperEdgeWrapsToTheFirst", 3.5f, -2, 100, false, 0.25f * 14 + 8.25f},
        PlacementCase{"UpperEdgeIsOnTheObject", 4, -2, 100, false, 11},
        PlacementCase{"BeyondTheObjectPassesUnchanged", 4.01f, -2, 100, false, std::nullopt},
        PlacementCase{"BeyondTheObjectRepeated", 4.01f, -2, 100, true, 11.005f},
        PlacementCase{"MiddleOfFourSamples", -1, -1, 100, false, 0.25f * (12 + 13 + 22 + 23)},
        PlacementCase{"ApertureEdgeIsInside", 3, 0, 3, false, 0.5f * (14 + 11) + 10},
        PlacementCase{"OutsideTheApertureIsDark", 3, 0.5f, 3, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExternalObjectTest, SubnormalObjectRepeatedOverTheApertureStaysOnItsSamples) {
  const ComplexArray object = NumberedObject();
  // With a period of 1e-44, even y = 5 divided by it gives 5e44, beyond the largest float (about
  // 3.4e38).
  const ObjectPlacement placement{0, 0, 1e4f, 4, 2, 1e-44f, 1e-44f, true};
  for (const float x : {-9000.0f, -1.0f, 0.0f, 3.0f, 9000.0f}) {
    const std::optional<Complex> factor = ObjectFactor(placement, object, x, 5);
    ASSERT_TRUE(factor.has_value());
    // A bilinear blend cannot leave the range of its samples, 11 to 24, and a NaN would fail both
    // comparisons.
    EXPECT_GE(factor->real(), 11) << x;
    EXPECT_LE(factor->real(), 24) << x;
  }
}

TEST(ExternalObjectTest, FrequencyIsKeptBetweenATenthAnd99Hundredths) {
  EXPECT_FLOAT_EQ(BoundedFrequency(0), 0.1f);
  EXPECT_FLOAT_EQ(BoundedFrequency(-2), 0.1f);
  // A small positive frequency is kept as it is; 0.1 replaces zero and negative ones and is not a
  // lower bound.
  EXPECT_FLOAT_EQ(BoundedFrequency(0.05f), 0.05f);
  EXPECT_FLOAT_EQ(BoundedFrequency(1.5f), 0.99f);
}

TEST(ExternalObjectTest, PropagationHintsAddTheCurvaturesSlopeAtTheAperture) {
  PROPSTEP step;
  SetObjectPropagationHints(step, 0, 50, 0.2f);
  EXPECT_FLOAT_EQ(step.RA, 50);
  // DGUIDE is half the reciprocal of SMAX: 0.5 / 0.2 = 2.5.
  EXPECT_FLOAT_EQ(step.DGUIDE, 2.5f);
  EXPECT_FLOAT_EQ(step.SMAX, 0.2f);
  // |CR| RA = 0.5: s = 0.5 / sqrt(1.25).
  SetObjectPropagationHints(step, -0.01, 50, 0.2f);
  const double s = 0.5 / std::sqrt(1.25);
  // The slope adds to the frequency although the curvature is negative: s is about 0.447, so SMAX
  // is 0.647 and DGUIDE 0.773.
  EXPECT_NEAR(step.DGUIDE, 0.5 / (0.2 + s), 1e-6);
  EXPECT_NEAR(step.SMAX, 0.2 + s, 1e-6);
  // Here s is nearly 1, so the sum would be about 1.5 and the cap of 0.99 takes over.
  SetObjectPropagationHints(step, 1, 50, 0.5f);
  EXPECT_FLOAT_EQ(step.SMAX, 0.99f);
}

// Builds a plate one pixel high with the intensities in the real parts, the form in which
// ApplyExposure takes them before overwriting them with transmittances.
ComplexArray Row(std::initializer_list<float> intensities) {
  ComplexArray plate;
  EXPECT_TRUE(plate.Allocate(static_cast<int>(intensities.size()), 1));
  int m = 1;
  for (const float i : intensities) plate(m++, 1) = Complex(i, 0);
  return plate;
}

TEST(TransparencyTest, ExposureFollowsTheExponentialResponse) {
  ComplexArray phase = Row({0, 0.5f, 2});
  // With I0 = 1 the phase is 90 degrees times the intensity, so 0.5 gives 45 degrees and 2 gives
  // 180; T0 = 1 leaves the modulus at 1.
  ApplyExposure(phase, 1, 1, 90);
  EXPECT_EQ(phase(1, 1), Complex(1, 0));
  EXPECT_NEAR(std::abs(phase(2, 1) - std::polar(1.0f, kPiF / 4)), 0, 1e-6);
  EXPECT_NEAR(std::abs(phase(3, 1) - std::polar(1.0f, kPiF)), 0, 1e-6);
  ComplexArray amplitude = Row({2, 0});
  ApplyExposure(amplitude, 1, 0.5f, 0);
  // The modulus is T0 to the power I / I0: 0.5 squared is 0.25. Development then turns it into 1 -
  // 0.25 = 0.75.
  EXPECT_NEAR(std::abs(amplitude(1, 1) - Complex(0.25f, 0)), 0, 1e-6);
  DevelopPositive(amplitude, 2, 1);
  EXPECT_NEAR(std::abs(amplitude(1, 1) - Complex(0.75f, 0)), 0, 1e-6);
  EXPECT_EQ(amplitude(2, 1), Complex(0, 0));  // clear film develops opaque
}

TEST(TransparencyTest, PositiveTakesTheOppositePhaseAndAnOpaquePixelTurnsClear) {
  ComplexArray plate = Row({0, 0});
  plate(1, 1) = std::polar(0.25f, 1.0f);
  // In single precision 1 - 1e-10 rounds to 1, which is why the result can be compared exactly.
  plate(2, 1) = Complex(1e-10f, 0);
  DevelopPositive(plate, 2, 1);
  EXPECT_NEAR(std::abs(plate(1, 1) - std::polar(0.75f, -1.0f)), 0, 1e-6);
  EXPECT_EQ(plate(2, 1), Complex(1, 0));
}

// A field along X of amplitude x + 2 (real) on a 16-point mesh of 16 wavelengths.
struct RampBeam {
  MESH mesh;
  BEAMST beamst;
  ComplexArray ax, ay, wrky, plate;
  RampBeam() {
    mesh.Set(16, 16, 16, 16);
    beamst.AXON = true;
    // An index other than 1 makes its factor in the intensity visible: without the Z component, a
    // pixel of amplitude a is exposed to 1.5 a^2.
    beamst.NVIRON = 1.5f;
    EXPECT_TRUE(ax.Allocate(16, 16));
    EXPECT_TRUE(ay.Allocate(16, 16));
    EXPECT_TRUE(wrky.Allocate(16, 16));
    EXPECT_TRUE(plate.Allocate(16, 16));
    for (int k = 1; k <= 16; ++k) {
      for (int j = 1; j <= 16; ++j) ax(j, k) = Complex(mesh.X(j) + 2, 0);
    }
  }
};

TEST(TransparencyTest, SinglePixelColumnLiesOnThePlateCentre) {
  RampBeam beam;
  // NX = 1: the column sits at xp = 0, so at PCX = 1.5, between mesh pixels x = 1 and x = 2.
  const Plate plate{4, 2, 1, 2, 1.5f, 0, 10};
  const ExposureRange range =
      ExposePlate(plate, beam.mesh, beam.beamst, false, beam.ax, beam.ay, beam.wrky, beam.plate);
  ASSERT_TRUE(range.exposed);
  const float amplitude = 0.5f * (3 + 4);
  // The field is interpolated before it is squared: 3.5 squared is 12.25, while averaging the
  // intensities 9 and 16 would give 12.5. Both rows agree because the field does not vary along Y.
  EXPECT_FLOAT_EQ(beam.plate(1, 1).real(), 1.5f * amplitude * amplitude);
  EXPECT_FLOAT_EQ(beam.plate(1, 2).real(), 1.5f * amplitude * amplitude);
  EXPECT_FLOAT_EQ(range.min, range.max);
  // The array is larger than the 1 by 2 plate, and this entry beyond NX must hold zero.
  EXPECT_EQ(beam.plate(2, 1), Complex(0, 0));
}

TEST(TransparencyTest, PlateOffTheMeshOrOutsideTheApertureIsUnexposed) {
  RampBeam beam;
  const ExposureRange off = ExposePlate({4, 4, 4, 4, 100, 0, 10}, beam.mesh, beam.beamst, false,
                                        beam.ax, beam.ay, beam.wrky, beam.plate);
  EXPECT_FALSE(off.exposed);
  // With no pixel exposed the range reads 0 to 0, not the starting values of a minimum and maximum
  // search.
  EXPECT_EQ(off.min, 0);
  EXPECT_EQ(off.max, 0);
  // The aperture is smaller than the plate's pixel spacing about the centre: only the centre
  // pixel (xp = yp = 0) is inside.
  const ExposureRange centre = ExposePlate({4, 4, 4, 4, 0, 0, 0.5f}, beam.mesh, beam.beamst, false,
                                           beam.ax, beam.ay, beam.wrky, beam.plate);
  ASSERT_TRUE(centre.exposed);
  EXPECT_FLOAT_EQ(centre.max, 1.5f * 4);
  // Pixel 3 of 4 is the centre, where the amplitude is 0 + 2, so the intensity is 1.5 * 4 = 6.
  // Pixel 2 lies one wavelength away, outside the radius of 0.5.
  EXPECT_EQ(beam.plate(3, 3), Complex(6, 0));
  EXPECT_EQ(beam.plate(2, 3), Complex(0, 0));
}

TEST(TransparencyTest, WithTheZComponentTheIntensityComesFromItsMap) {
  RampBeam beam;
  for (int k = 1; k <= 16; ++k) {
    // Only the real part of the map counts as intensity. The 7 comes back without the factor
    // NVIRON, so the map must already include it; 99 would show up if the imaginary part were
    // used.
    for (int j = 1; j <= 16; ++j) beam.wrky(j, k) = Complex(7, 99);
  }
  const ExposureRange range = ExposePlate({2, 2, 2, 2, 0, 0, 10}, beam.mesh, beam.beamst, true,
                                          beam.ax, beam.ay, beam.wrky, beam.plate);
  EXPECT_FLOAT_EQ(range.min, 7);
  EXPECT_FLOAT_EQ(range.max, 7);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
