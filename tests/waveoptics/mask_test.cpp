// MASK: the power a mask passes on uniform and Gaussian beams against the closed forms, the
// transition bands and sharp borders, the normalized key lines of a recorded block, and the end
// of a command-file run over a block that defines no mask.
#include "engine/waveoptics/mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "common/numbers.h"
#include "engine/platform/fortran_format.h"
#include "tests/support/gaussian_beam.h"
#include "tests/waveoptics/beam_option_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kMesh = 256;
constexpr float kLength = 64;  // DX = 0.25
constexpr double kWaist = 8;   // 1/e amplitude radius of the Gaussian beam
constexpr double kMeshArea = kLength * kLength;

std::string Block(const std::string& letter, const std::string& shapeLines,
                  const std::string& regionLines) {
  return KeyLine("Shape", letter) + KeyLine("MCX,MCY", "0 0") + shapeLines + regionLines;
}
std::string Ellipse(const std::string& sizes, const std::string& theta = "0") {
  return KeyLine("Rmax,Rmin,Alpha", sizes) + KeyLine("Theta", theta);
}
std::string Annulus(const std::string& inner, const std::string& outer) {
  return KeyLine("Inner circle R1,Alpha1", inner) + KeyLine("Outer circle R2,Alpha2", outer);
}
std::string Rectangle(const std::string& sizes, const std::string& theta = "0") {
  return KeyLine("Length,Width,Alpha", sizes) + KeyLine("Orientation angle Theta", theta);
}
// Gives one line per region, from the inside outwards: two for an ellipse or a rectangle, three
// for an annulus. Phases are in degrees.
std::string Regions(std::initializer_list<const char*> values) {
  std::string lines;
  for (const char* value : values) lines += KeyLine("Amplitude,phase", value);
  return lines;
}

// Fraction of a Gaussian's power inside the centred rectangle 2a x 2b. The tests put the sides
// half-way between pixels, where a sampled edge has no bias.
double GaussianRectangleFraction(double a, double b) {
  // The amplitude exp(-r^2/w^2) squares to the power density exp(-2 r^2/w^2), which separates in x
  // and y. Its share in |x| < a is erf(sqrt(2) a/w), and the product of the two shares is the
  // rectangle's.
  return std::erf(std::sqrt(2.0) * a / kWaist) * std::erf(std::sqrt(2.0) * b / kWaist);
}
// The same power density integrated over a disk: r = 6 with w = 8 gives 1 - exp(-1.125), about
// 0.675.
double GaussianDiskFraction(double r) { return 1 - std::exp(-2 * r * r / (kWaist * kWaist)); }

struct PowerCase {
  const char* name;
  bool gaussian;
  std::string block;
  double fraction;
};

class MaskPower : public ::testing::TestWithParam<PowerCase> {};

// Dividing the power after the mask by the power before it cancels the beam's own scale, so a
// Gaussian and a uniform beam can both be held against a pure fraction.
TEST_P(MaskPower, PassedFractionMatchesTheClosedForm) {
  const PowerCase& c = GetParam();
  BeamOptionContext b(c.block, RunMode::kZoom, "", kMesh, kMesh, kLength);
  EngineContext& context = b.context();
  context.beamst.AXON = true;
  if (c.gaussian) {
    FillGaussianWaist(context.mesh, context.arrays.AX, kWaist);
  } else {
    FillUniform(context.mesh, context.arrays.AX);
  }
  const double before = CornerPower(context.arrays.AX, context.mesh);
  // An abort inside ApplyMask would come back as an exit status; nullopt means that it returned
  // normally. The assertion stops the test there, before a power is taken from a beam whose mask
  // was refused.
  ASSERT_EQ(b.t.EndStatusOf([&] { EXPECT_EQ(ApplyMask(context), 1); }), std::nullopt) << b.t.Log();
  const double fraction = CornerPower(context.arrays.AX, context.mesh) / before;
  // The tolerance is relative, one percent of the expected fraction, so the small fractions of the
  // uniform cases, such as 200/4096 = 0.049, are tested as strictly as the large ones.
  EXPECT_NEAR(fraction, c.fraction, 0.01 * c.fraction) << b.t.Dialogue();
}

// Some cases test more than an area. The obscuration's phases of 90 and -90 must leave the power
// alone, and an amplitude of 0.5 must pass 0.25 of it. UniformRing gives its radii as 15 and 5,
// the larger first, and still expects the ring between 5 and 15. The side 12.25 turned by 90
// degrees lies along Y, so the half sides become 3.125 in x and 6.125 in y.
INSTANTIATE_TEST_SUITE_P(
    ClosedForms, MaskPower,
    ::testing::Values(
        PowerCase{"GaussianDisk", true, Block("E", Ellipse("6 6 0"), Regions({"1 0", "0 0"})),
                  GaussianDiskFraction(6)},
        PowerCase{"GaussianDiskAsAnnulus", true,
                  Block("A", Annulus("0 0", "6 0"), Regions({"1 0", "1 0", "0 0"})),
                  GaussianDiskFraction(6)},
        PowerCase{"GaussianRing", true,
                  Block("A", Annulus("4 0", "10 0"), Regions({"0 0", "1 0", "0 0"})),
                  GaussianDiskFraction(10) - GaussianDiskFraction(4)},
        PowerCase{"GaussianObscuration", true,
                  Block("a", Annulus("5 0", "40 0"), Regions({"0 0", "1 90", "1 -90"})),
                  1 - GaussianDiskFraction(5)},
        PowerCase{"GaussianRectangle", true,
                  Block("R", Rectangle("12.25 6.25 0", "90"), Regions({"1 0", "0 0"})),
                  GaussianRectangleFraction(3.125, 6.125)},
        PowerCase{"GaussianOutsideRectangle", true,
                  Block("R", Rectangle("8.25 8.25 0"), Regions({"0 0", "0.5 30"})),
                  0.25 * (1 - GaussianRectangleFraction(4.125, 4.125))},
        PowerCase{"UniformEllipse", false,
                  Block("E", Ellipse("12 8 0", "30"), Regions({"1 0", "0 0"})),
                  kPi * 12 * 8 / kMeshArea},
        PowerCase{"UniformRing", false,
                  Block("A", Annulus("15 0", "5 0"), Regions({"0 0", "1 45", "0 0"})),
                  kPi*(15 * 15 - 5 * 5) / kMeshArea},
        PowerCase{"UniformTurnedRectangle", false,
                  Block("R", Rectangle("10 20 0", "30"), Regions({"1 0", "0 0"})),
                  200 / kMeshArea}),
    [](const auto& info) { return std::string(info.param.name); });

// The outside value fills the last two entries, so a shape of two regions finds it in whichever of
// them it reads.
MaskPattern Pattern(MaskShape shape, MaskRegion inside, MaskRegion outside) {
  MaskPattern p;
  p.shape = shape;
  p.regions = {inside, outside, outside};
  return p;
}

TEST(MaskFunctionTest, BandPassesSmoothlyAndPhasesAreAveragedWithoutWrapping) {
  // Semi-axes 4 and 2 with Alpha 0.2: the band around rho = 1 ends at 1.2. The point (0, 1) has
  // rho = 0.5 and gets the full inside value, while x = 4.84 has rho = 1.21 and is just past the
  // band.
  const MaskFunction ellipse(Pattern(EllipticalMask{4, 2, 0.2f, 0}, {1, 0}, {0, 0}));
  EXPECT_EQ(std::abs(ellipse(4, 0)), 0.5f);  // rho = 1, the middle of the band
  EXPECT_EQ(ellipse(0, 1), Complex(1, 0));
  EXPECT_EQ(ellipse(4 * 1.21f, 0), Complex(0, 0));
  // The mean of 170 and -170 degrees is taken as plain numbers and gives 0, hence +1. Going the
  // short way round through 180 degrees would give -1.
  const Complex middle = BlendRegions({1, 170}, {1, -170}, 0);
  EXPECT_NEAR(middle.real(), 1, 1e-6);
  EXPECT_NEAR(middle.imag(), 0, 1e-6);
  // The last argument runs across the band from -1, where the first region's value stands alone,
  // to 1, where the second's does.
  EXPECT_FLOAT_EQ(std::abs(BlendRegions({0.2f, 0}, {0.8f, 0}, -1)), 0.2f);
  EXPECT_FLOAT_EQ(std::abs(BlendRegions({0.2f, 0}, {0.8f, 0}, 1)), 0.8f);
  // The turned rectangle's band runs round its corner as a quarter ellipse.
  const MaskFunction rectangle(Pattern(RectangularMask{10, 4, 0.5f, 0}, {1, 0}, {0, 0}));
  // Half sides 5 and 2 with Alpha 0.5 put the band's inner corner at (2.5, 1). The point lies
  // beyond it by 0.5/sqrt(2) of 2.5 in x and of 1 in y, so on the quarter ellipse through (3.75,
  // 0), and must have that point's amplitude.
  const float corner =
      std::abs(rectangle(2.5f + 0.5f * 2.5f / std::sqrt(2.0f), 1 + 0.5f * 1 / std::sqrt(2.0f)));
  EXPECT_NEAR(corner, std::abs(rectangle(2.5f + 2.5f * 0.5f, 0)), 1e-5);
}

// With Alpha = 0 there is no band, and a point exactly on the border must fall to one definite
// side. Ellipse and rectangle count their border as inside.
TEST(MaskFunctionTest, SharpBordersCountAsTheTextSays) {
  const MaskFunction ellipse(Pattern(EllipticalMask{4, 2, 0, 0}, {1, 0}, {0, 0}));
  EXPECT_EQ(ellipse(4, 0), Complex(1, 0));
  EXPECT_EQ(ellipse(0, 2), Complex(1, 0));
  const MaskFunction rectangle(Pattern(RectangularMask{8, 4, 0, 0}, {1, 0}, {0, 0}));
  EXPECT_EQ(rectangle(4, 2), Complex(1, 0));
  EXPECT_EQ(rectangle(4.001f, 0), Complex(0, 0));
  MaskPattern annular;
  annular.shape = AnnularMask{2, 0, 4, 0};
  // Three different amplitudes tell which region a point was given to; they need not be ones a
  // real mask could have.
  annular.regions = {MaskRegion{1, 0}, MaskRegion{2, 0}, MaskRegion{3, 0}};
  const MaskFunction ring(annular);
  EXPECT_EQ(ring(2, 0), Complex(2, 0));  // r = R1 is in the ring
  EXPECT_EQ(ring(0, 4), Complex(3, 0));  // r = R2 is outside
}

// The typed shape x is refused as well. The accepted circles, "5 -0.1 2 0", come with the larger
// radius first and a negative Alpha, so the record must show them sorted, each Alpha still with
// its radius: 2 with 0 and 5 with 0.1.
TEST(MaskOption, RecordedBlockHoldsNormalizedValuesAndRefusedAnswersAreAskedAgain) {
  // Overlapping bands and a phase beyond 180 are asked again.
  BeamOptionContext b("", RunMode::kInteractive,
                      "x\na\n1 2\n1 0.5 1 0.5\n5 -0.1 2 0\n1 0\n0.5 200\n0.5 90\n0 0\n", kMesh,
                      kMesh, kLength);
  EngineContext& context = b.context();
  context.modes.ATTENDED = false;
  context.beamst.AYON = true;
  context.bstats.DIAM = 16;
  FillUniform(context.mesh, context.arrays.AY);
  EXPECT_EQ(ApplyMask(context), 1);
  const auto line = [](const char* format, std::initializer_list<FortranValue> values) {
    // Builds the expected text with the engine's own Fortran formatting, so that the comparison
    // rests on the values and the layout and not on hand-typed digits.
    return FormatRecord(format, values) + "\n";
  };
  // The whole record is compared, so a refused answer that left a line behind would fail here too.
  EXPECT_EQ(b.Recorded(),
            line("19X, \"Shape: \", A9, T75, \"#\"", {"Annulus  "}) +
                line("17X, \"MCX,MCY: \", 1P, 2G16.8, T75, \"#\"", {1.0f, 2.0f}) +
                line("2X, \"Inner circle R1,Alpha1: \", 1P, 2G16.8, T75, \"#\"", {2.0f, 0.0f}) +
                line("2X, \"Outer circle R2,Alpha2: \", 1P, 2G16.8, T75, \"#\"", {5.0f, 0.1f}) +
                line("2X, \"Inside amplitude,phase: \", 1P, 2G16.8, T75, \"#\"", {1.0f, 0.0f}) +
                line("1X, \"Annulus amplitude,phase: \", 1P, 2G16.8, T75, \"#\"", {0.5f, 90.0f}) +
                line("1X, \"Outside amplitude,phase: \", 1P, 2G16.8, T75, \"#\"", {0.0f, 0.0f}));
  EXPECT_NE(b.t.Log().find("     Annular: MCX=     1.00        MCY=     2.00"), std::string::npos)
      << b.t.Log();
  // The ring's value reaches the beam: a pixel at r = 3 from the centre (1, 2).
  const MESH& mesh = context.mesh;
  // NMAXH + 1 is the pixel at x = 0. The point (4, 2) is 16 pixels right of it and 8 above, at DX
  // = DY = 0.25.
  const int j = mesh.NMAXH + 1 + static_cast<int>(std::lround(4 / mesh.DX));
  const int k = mesh.NMAYH + 1 + static_cast<int>(std::lround(2 / mesh.DY));
  // Amplitude 0.5 at 90 degrees turns the uniform 1 into 0.5i. At r = 3 the pixel is clear of the
  // outer band, which begins at 5 * 0.9 = 4.5.
  EXPECT_NEAR(context.arrays.AY(j, k).imag(), 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(context.propstep.RA, 8);
  EXPECT_FLOAT_EQ(context.propstep.DGUIDE, 0.8f);
  EXPECT_FLOAT_EQ(context.propstep.SMAX, 0.0625f);
}

TEST(MaskOption, RecordedEllipseSizesAreSortedAndItsTransitionPositive) {
  BeamOptionContext b("", RunMode::kInteractive, "E\n0 0\n2 3 -0.5\n100\n-90\n1 0\n0 0\n", kMesh,
                      kMesh, kLength);
  b.context().modes.ATTENDED = false;
  EXPECT_EQ(ApplyMask(b.context()), 1);
  EXPECT_NE(b.Recorded().find(FormatRecord("9X, \"Rmax,Rmin,Alpha: \", 1P, 3G16.8, T75, \"#\"",
                                           {3.0f, 2.0f, 0.5f})),
            std::string::npos)
      << b.Recorded();
  // The typed angle 100 was refused and -90 taken in its place; had 100 been accepted, it would
  // stand in this line.
  EXPECT_NE(b.Recorded().find(FormatRecord("19X, \"Theta: \", 1P, G16.8", {-90.0f})),
            std::string::npos);
}

struct BadBlock {
  const char* name;
  std::string block;
  const char* named;  // what the abort text names
};

class MaskFileRefusal : public ::testing::TestWithParam<BadBlock> {};

// A command file has nobody to ask again, so an answer that would be repeated at the keyboard ends
// the run with status 1.
TEST_P(MaskFileRefusal, EndsTheRunNamingTheLine) {
  BeamOptionContext b(GetParam().block, RunMode::kZoom, "", kMesh, kMesh, kLength);
  b.context().beamst.AXON = true;
  FillUniform(b.context().mesh, b.context().arrays.AX);
  EXPECT_EQ(b.t.EndStatusOf([&] { ApplyMask(b.context()); }), 1);
  EXPECT_NE(b.t.Log().find(GetParam().named), std::string::npos) << b.t.Log();
  // Pixel (1, 1) is the mesh corner, outside these shapes, where the blocks set the amplitude to
  // 0. It would have changed if the mask had been applied before the whole block was checked.
  EXPECT_EQ(b.context().arrays.AX(1, 1), Complex(1, 0)) << "the beam is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MaskFileRefusal,
    ::testing::Values(
        BadBlock{"UnknownShape", Block("Q", Ellipse("6 6 0"), Regions({"1 0", "0 0"})),
                 "Unknown mask shape (not E, A or R) in line 1"},
        BadBlock{"NegativeSemiAxis", Block("E", Ellipse("6 -1 0"), Regions({"1 0", "0 0"})),
                 "line 3"},
        BadBlock{"TransitionBeyondOne", Block("R", Rectangle("6 3 1.5"), Regions({"1 0", "0 0"})),
                 "line 3"},
        BadBlock{"OverlappingBands",
                 Block("A", Annulus("4 0.5", "5 0.5"), Regions({"1 0", "0 0", "0 0"})),
                 "overlapping annulus radii and transitions in line 4"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
