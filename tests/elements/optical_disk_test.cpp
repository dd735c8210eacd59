// DISK run in-process on command files (Zoom mode): the aperture and a uniform reflectivity, the
// magneto-optic turn of the polarization and its sign inside domains, the writable-disk blend of
// a mark's reflectivity, grooves whose Fourier coefficients are the trapezoidal groove orders,
// the far-field order spots of a grooved disk, and command-file values that end the run.
#include "engine/elements/optical_disk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/elements/groove_orders.h"
#include "tests/elements/disk_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Compares the field an optical disk surface leaves behind with values worked out by hand or taken
// from ComputeGrooveOrders. Each test builds a DiskContext from command text and mesh sizes, fills
// the X-polarized field, runs the disk once, and then reads AX, AY, TEMP or the log from that same
// context. The fill must come before the run, because the surface acts on the field in place. The
// command text is positional: the refusal messages count its lines, so adding or removing a key
// line shifts the numbers they expect.
constexpr double kPi = 3.14159265358979;

// Passes on the surface's own return value, which is 1 for a completed run; the tests assert it
// before they look at any field.
int RunDisk(DiskContext& disk) { return ApplyOpticalDiskSurface(disk.context); }

// Sums |AX|^2 over the mesh in double, so that adding many small float terms does not spoil a 1e-6
// comparison. The indices are 1-based and light in AY is not counted.
double XPower(const EngineContext& context) {
  double p = 0;
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) p += std::norm(context.arrays.AX(j, k));
  }
  return p;
}

// The amplitude, not the power, falls to 1/e at distance w from the centre; the power there is
// already 1/e^2.
Complex Gaussian(float x, float y, float w) { return {std::exp(-(x * x + y * y) / (w * w)), 0}; }

TEST(DiskReadOnlyTest, HalvesTheAmplitudeInsideTheApertureAndClearsTheRest) {
  DiskContext disk(DiskHead("RO", "0 0 10") + KeyLine("Reflection coefficient", "0.5") +
                       KeyLine("Number of marks", "0") + NoInspectionNoDistance(),
                   64, 64, 64, 64, 64);
  disk.FillX([](float, float) { return Complex(1, 0); });
  ASSERT_EQ(RunDisk(disk), 1);
  const auto at = [&](double x, double y) {
    return disk.context.arrays.AX(disk.Column(x), disk.Row(y));
  };
  // The points on either side of the rim follow from r^2 against RA^2 = 100: (7, 7) gives 98 and
  // is kept, while (10, 1) gives 101 and (8, 7) gives 113, so both are cleared. A point at exactly
  // 100 counts as inside.
  EXPECT_EQ(at(10, 0), Complex(0.5f, 0));  // exactly RA away: inside
  EXPECT_EQ(at(0, -10), Complex(0.5f, 0));
  EXPECT_EQ(at(7, 7), Complex(0.5f, 0));
  EXPECT_EQ(at(10, 1), Complex(0, 0));  // just beyond
  EXPECT_EQ(at(8, 7), Complex(0, 0));
  EXPECT_NE(disk.Log().find("     Disk type: READ-ONLY    \n"), std::string::npos) << disk.Log();
  EXPECT_NE(disk.Log().find("     Air-incident configuration (Ninc=  1.000000)"),
            std::string::npos);
}

TEST(DiskReadOnlyTest, PowerFallsToAQuarter) {
  // An index of 1.0001 is barely above 1, yet it must already select the substrate-incident
  // wording in the log.
  DiskContext disk(DiskHead("RO", "0 0 30", "1.0001") + KeyLine("Reflection coefficient", "0.5") +
                       KeyLine("Number of marks", "0") + NoInspectionNoDistance(),
                   128, 128, 128, 64, 64);
  // The aperture radius 30 is six times the spot's 5, so the amplitude at the rim is exp(-36) and
  // clipping takes no measurable power. What remains is the reflectivity alone: 0.5^2 = 0.25.
  disk.FillX([](float x, float y) { return Gaussian(x, y, 5); });
  const double before = XPower(disk.context);
  ASSERT_EQ(RunDisk(disk), 1);
  EXPECT_NEAR(XPower(disk.context) / before, 0.25, 1e-6);
  EXPECT_NE(disk.Log().find("     Substrate-incident configuration (Ninc=  1.000100)"),
            std::string::npos)
      << disk.Log();
}

// |Rp| = 1, |Rs| = 0.1, PHIsp = 90 on an X-polarized spot: AY = +-0.1 i AX, the sign that of the
// domain factor at the pixel.
struct MagnetoOpticCase {
  // Becomes part of the test's name through the suite's name generator, so it may hold only
  // letters, digits and underscores and must differ from the other cases.
  const char* name;
  std::string domains;
  double sign;     // of AY / (0.1 i AX) at the spot
  double display;  // TEMP at the spot
};

// Stacks the given number of equal domains on the centre. Their size of 30 by 30 reaches past the
// aperture of radius 8, so the whole spot sees the same domain factor and one sign holds for every
// lit pixel.
std::string DiscDomains(int count) {
  std::string text = KeyLine("Magnetic domains", "Y") +
                     KeyLine("Number of marks", std::to_string(count)) +
                     KeyLine("Type (Regular/Chevron)", "R");
  for (int n = 1; n <= count; ++n) {
    text += KeyLine("Mark # " + std::to_string(n) + ":        MCX,MCY", "0 0") +
            KeyLine("Length, Width, Angle", "30 30 0");
  }
  return text;
}

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const MagnetoOpticCase& c, std::ostream* os) { *os << c.name; }

class MagnetoOpticTest : public ::testing::TestWithParam<MagnetoOpticCase> {};

TEST_P(MagnetoOpticTest, MagnetoOpticTermTurnsThePolarization) {
  const MagnetoOpticCase& c = GetParam();
  DiskContext disk(DiskHead("MO", "0 0 8") + KeyLine("|Rp|,|Rs|,PHIsp", "1 0.1 90") +
                       KeyLine("Pregrooves", "N") + KeyLine("Preformat marks", "N") + c.domains +
                       NoInspectionNoDistance(),
                   64, 64, 64, 32, 32);
  disk.FillX([](float x, float y) { return Gaussian(x, y, 3); });
  // The incident field is kept from before the run, since the reflected one takes its place in AX.
  const ComplexArray incident = disk.context.arrays.AX;
  ASSERT_EQ(RunDisk(disk), 1);
  const EngineContext& context = disk.context;
  EXPECT_TRUE(context.beamst.AXON && context.beamst.AYON);
  double xpower = 0, ypower = 0;
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) {
      const Complex ax = context.arrays.AX(j, k), ay = context.arrays.AY(j, k);
      // Both powers are added up before unlit pixels are skipped, so AY light left where AX is
      // zero would still upset the ratio checked after the loop.
      xpower += std::norm(ax);
      ypower += std::norm(ay);
      // Outside the aperture AX is zero and AY / AX would be NaN, which fails any EXPECT_NEAR.
      if (std::abs(ax) == 0) continue;
      EXPECT_NEAR(std::abs(ax - incident(j, k)), 0, 1e-6);
      const std::complex<double> ratio(ay / ax);
      EXPECT_NEAR(ratio.real(), 0, 1e-6);
      // A phase of 90 degrees makes the factor exp(i 90) = i, so the ratio is 0.1 i with no real
      // part. The domain factor only flips its sign.
      EXPECT_NEAR(ratio.imag(), 0.1 * c.sign, 1e-6);
    }
  }
  // The power ratio is |Rs|^2 / |Rp|^2 = 0.1^2 = 0.01 whichever sign the domains give.
  EXPECT_NEAR(ypower / xpower, 0.01, 1e-6);
  const int centre = context.mesh.NMAXH + 1;  // IX0 = IY0 = 0 for a centred 64-pixel window
  EXPECT_NEAR(context.arrays.TEMP(centre, centre), c.display, 1e-6);
}

// Each domain over a pixel multiplies the sign by -1, so one gives -1 and two give +1 again. The
// display does not cancel in the same way: it adds 0.05 per domain, giving 0, 0.05 and 0.1.
INSTANTIATE_TEST_SUITE_P(
    Domains, MagnetoOpticTest,
    ::testing::Values(MagnetoOpticCase{"NoDomain", KeyLine("Magnetic domains", "N"), 1, 0},
                      MagnetoOpticCase{"DomainOverTheSpot", DiscDomains(1), -1, 0.05},
                      MagnetoOpticCase{"TwoDomainsCancel", DiscDomains(2), 1, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// A flat mark of no height on a writable disk of reflectivity 0.8: its own reflectivity 0.4 at
// the top, blended linearly in the profile weight towards the rim.
TEST(DiskWritableTest, MarkReflectivityBlendsIntoTheSurface) {
  DiskContext disk(DiskHead("WR", "0 0 3") + KeyLine("Pregrooves", "N") +
                       KeyLine("Reflection coefficient", "0.8") +
                       KeyLine("Marks (bumps/pits)", "Y") + KeyLine("Number of marks", "1") +
                       KeyLine("Mark # 1:        MCX,MCY", "0 0") + KeyLine("THETA", "0") +
                       KeyLine("Round or Flat", "F") + KeyLine("Length, Width, Height", "3 1 0") +
                       KeyLine("Ratio", "0.5") + KeyLine("Reflection coefficient", "0.4") +
                       NoInspectionNoDistance(),
                   64, 64, 64, 8, 8);
  disk.FillX([](float, float) { return Complex(1, 0); });
  ASSERT_EQ(RunDisk(disk), 1);
  const ComplexArray& ax = disk.context.arrays.AX;
  EXPECT_NEAR(std::abs(ax(disk.Column(0), disk.Row(0))), 0.4, 1e-6);
  // The width 1 puts the rim at y = 0.5, and the ratio 0.5 keeps the top flat out to 0.25. Halfway
  // down the slope, at 0.375, the weight is 0.5 and the reflectivity 0.8 + 0.5 (0.4 - 0.8) = 0.6.
  EXPECT_NEAR(std::abs(ax(disk.Column(0), disk.Row(0.375))), 0.6, 1e-6);  // p = 0.5
  EXPECT_NEAR(std::abs(ax(disk.Column(0), disk.Row(0.5))), 0.8, 1e-6);    // the rim
  // With zero height the mark adds no path, so the blend must stay real and positive even on the
  // slope.
  EXPECT_NEAR(std::arg(ax(disk.Column(0), disk.Row(0.375))), 0, 1e-6);
  // A pure reflectivity mark shows 0.1 p in the display window.
  const int centre = disk.context.mesh.NMAXH + 1;
  EXPECT_NEAR(disk.context.arrays.TEMP(centre, centre), 0.1, 1e-6);
}

TEST(DiskReadOnlyTest, RoundBumpDelaysThePhaseByItsHeight) {
  DiskContext disk(DiskHead("RO", "0 0 3", "1.5") + KeyLine("Reflection coefficient", "1") +
                       KeyLine("Number of marks", "1") +
                       KeyLine("Mark # 1:        MCX,MCY", "0 0") + KeyLine("THETA", "0") +
                       KeyLine("Round or Flat", "R") +
                       KeyLine("Length, Width, Height", "4 2 0.05") + NoInspectionNoDistance(),
                   64, 64, 64, 8, 8);
  disk.FillX([](float, float) { return Complex(1, 0); });
  ASSERT_EQ(RunDisk(disk), 1);
  const Complex centre = disk.context.arrays.AX(disk.Column(0), disk.Row(0));
  // Light crosses the height twice in the incidence medium, so the path is 2 * 1.5 * 0.05 = 0.15
  // wavelengths and the phase -0.3 pi. The minus sign is part of what is tested: the imaginary
  // part comes out near -0.81.
  const std::complex<double> expected = std::polar(1.0, -4 * kPi * 1.5 * 0.05);
  EXPECT_NEAR(centre.real(), expected.real(), 1e-5);
  EXPECT_NEAR(centre.imag(), expected.imag(), 1e-5);
}

// Grooves of no depth draw their reflectivity into the display window, 0.1 where it is largest,
// even when the coefficients from a command file are negative.
struct AmplitudeGratingCase {
  const char* name;
  std::string rlrg;
  // Expected as 0.1 r / max(|rl|, |rg|), with the sign of r kept. For "0.2 0.8" the land shows 0.1
  // * 0.2 / 0.8 = 0.025 and the groove 0.1.
  float land, groove;  // TEMP on the land and on the groove floor
};

void PrintTo(const AmplitudeGratingCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeGratingDisplayTest : public ::testing::TestWithParam<AmplitudeGratingCase> {};

TEST_P(AmplitudeGratingDisplayTest, ShowsTheReflectivity) {
  const AmplitudeGratingCase& c = GetParam();
  DiskContext disk(DiskHead("WR", "0 0 10") + KeyLine("Pregrooves", "Y") +
                       GrooveLines("1 2 3", "8 0", c.rlrg, "0 0 0") +
                       KeyLine("Marks (bumps/pits)", "N") + NoInspectionNoDistance(),
                   64, 64, 64, 32, 32);
  disk.FillX([](float, float) { return Complex(1, 0); });
  ASSERT_EQ(RunDisk(disk), 1);
  // The window is centred: mesh pixel (j, k) is window pixel (j, k).
  const RealArray& temp = disk.context.arrays.TEMP;
  // With A, B, C = 1, 2, 3 and period 8, the floor lies between 1 and 2 and the land between 3 and
  // 8, so y = 5 and y = 1.5 both keep clear of the sloping walls.
  EXPECT_NEAR(temp(disk.Column(0), disk.Row(5)), c.land, 1e-7);
  EXPECT_NEAR(temp(disk.Column(0), disk.Row(1.5)), c.groove, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Reflectivities, AmplitudeGratingDisplayTest,
    ::testing::Values(AmplitudeGratingCase{"BrightLand", "0.9 0.45", 0.1f, 0.05f},
                      AmplitudeGratingCase{"BrightGroove", "0.2 0.8", 0.025f, 0.1f},
                      AmplitudeGratingCase{"NegativeFromFile", "-0.5 0", -0.1f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Grooves across Y on a writable disk: over one period the discrete Fourier coefficients of the
// surface factor are the orders of the trapezoidal grating with phase depth 2 Ninc ZETA.
TEST(DiskGrooveTest, FourierCoefficientsAreTheGrooveOrders) {
  // These numbers repeat the command text below and must be changed together with it, or the
  // expected orders belong to another grating.
  const float d = 16, a = 3, b = 7, c = 11, zeta = 0.07f, ninc = 1.2f, rl = 0.9f, rg = 0.5f;
  DiskContext disk(DiskHead("WR", "0 0 1000", "1.2") + KeyLine("Pregrooves", "Y") +
                       GrooveLines("3 7 11", "16 0.07", "0.9 0.5", "0 0 -8") +
                       KeyLine("Marks (bumps/pits)", "N") + NoInspectionNoDistance(),
                   1024, 8, 1024, 8, 32);
  disk.FillX([](float, float) { return Complex(1, 0); });
  ASSERT_EQ(RunDisk(disk), 1);
  const MESH& mesh = disk.context.mesh;
  // The grooves are offset by -8, so the sum starts where a period starts. Starting elsewhere
  // would multiply order m by a phase factor that grows with m, and the complex comparison would
  // fail although the powers agreed.
  const int first = disk.Row(-8);
  const int samples = static_cast<int>(d / mesh.DY);
  const GrooveOrders orders =
      ComputeGrooveOrders(0.0f, a / d, b / d, c / d, 2 * ninc * zeta, rl, rg, 4);
  for (int m = -4; m <= 4; ++m) {
    std::complex<double> sum = 0;
    for (int n = 0; n < samples; ++n) {
      // One column is enough because the grooves vary along Y only, and the incident field of 1
      // makes AX the surface factor itself.
      const std::complex<double> az(disk.context.arrays.AX(1, first + n));
      sum += az * std::polar(1.0, -2 * kPi * m * n / samples);
    }
    sum /= samples;
    EXPECT_NEAR(sum.real(), orders(m).real(), 1e-4) << "order " << m;
    EXPECT_NEAR(sum.imag(), orders(m).imag(), 1e-4) << "order " << m;
  }
}

// A Gaussian spot on grooves of period 8 taken to the far field: the order spots lie at direction
// cosines m/D (the far-field plane at Z shows direction (u, v) at Z (u, v)/w), with powers in the
// ratios |ORD(m)|^2 of the trapezoidal groove orders.
TEST(DiskGrooveTest, FarFieldOrdersCarryTheGroovePowers) {
  // The spot radius 16 spans two periods, so each order's far-field amplitude radius is about 1 /
  // (16 pi) = 0.02 in direction cosine. Neighbouring orders are 1/8 = 0.125 apart and hardly
  // overlap.
  const double d = 8, z = 1000;
  DiskContext disk(DiskHead("WR", "0 0 60") + KeyLine("Pregrooves", "Y") +
                       GrooveLines("1 3 4", "8 0.08", "0.9 0.5", "0 0 0") +
                       KeyLine("Marks (bumps/pits)", "N") +
                       KeyLine("Inspect surface pattern", "N") + KeyLine("Xmin,Xmax", "0 0") +
                       KeyLine("Ymin,Ymax", "0 0") + KeyLine("Color or Gray-scale", "C") +
                       KeyLine("Save data file (Y/N)", "N") + KeyLine("File identifier", "0") +
                       KeyLine("Propagation distance", "1000") +
                       KeyLine("Propagation regime", "FRNHF") + KeyLine("Smax", "0"),
                   512, 512, 512, 128, 128);
  disk.FillX([](float x, float y) { return Gaussian(x, y, 16); });
  ASSERT_EQ(RunDisk(disk), 1) << disk.Log();
  const GrooveOrders orders =
      ComputeGrooveOrders(0, 1 / 8.0f, 3 / 8.0f, 0.5f, 0.16f, 0.9f, 0.5f, 2);
  // Read after the run, so that X and Y are the coordinates of the far-field plane and not those
  // of the disk.
  const MESH& mesh = disk.context.mesh;
  std::vector<double> power(5, 0.0);
  std::vector<double> centre(5, 0.0);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j), y = mesh.Y(k);
      const double v = y / std::sqrt(z * z + x * x + y * y);
      // Assigns the pixel to the nearest order. At x = 0, y = 126 gives v = 126 / 1007.9 = 0.125
      // and v * d = 1, hence order 1.
      const int m = static_cast<int>(std::lround(v * d));
      // Orders beyond 2 would index outside the five bins, where order m is stored at m + 2.
      if (std::abs(m) > 2 || std::fabs(v * d - m) > 0.5) continue;
      const double i = std::norm(disk.context.arrays.AX(j, k));
      power[m + 2] += i;
      centre[m + 2] += i * v;
    }
  }
  for (int m = -2; m <= 2; ++m) {
    // The power-weighted mean direction of a bin must fall on the grating equation's m / d, for
    // example 0.125 for order 1.
    EXPECT_NEAR(centre[m + 2] / power[m + 2], m / d, 1e-3) << "order " << m;
    const double expected = std::norm(orders(m)) / std::norm(orders(0));
    // Dividing by order 0 removes the beam's power and the scale of the propagation. The tolerance
    // is 3 percent of each expected ratio, so weak orders are held as tightly as strong ones.
    EXPECT_NEAR(power[m + 2] / power[2], expected, 0.03 * expected) << "order " << m;
  }
}

// Command-file values that leave the surface undefined end the run naming the value's line.
struct RefusalCase {
  const char* name;
  std::string block;
  // Text the log must contain. Some cases give only a fragment without the line number, which is
  // why the test also looks for " in line ".
  const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DiskRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DiskRefusalTest, EndsTheRunNamingTheLine) {
  const RefusalCase& c = GetParam();
  DiskContext disk(c.block + NoInspectionNoDistance(), 64, 64, 64, 32, 32);
  disk.FillX([](float x, float y) { return Gaussian(x, y, 3); });
  // This 1 is the status the run ends with, not the 1 that a completed surface returns; the lambda
  // drops RunDisk's result.
  EXPECT_EQ(disk.EndStatusOf([&] { RunDisk(disk); }), 1);
  EXPECT_NE(disk.Log().find(c.says), std::string::npos) << disk.Log();
  EXPECT_NE(disk.Log().find(" in line "), std::string::npos) << disk.Log();
}

// The size is the fifth line of this block. The Ratio line after it is surplus for a round mark,
// as the round bump above runs without one, but a refused size ends the run before it is reached.
std::string OneMark(const std::string& round, const std::string& size) {
  return KeyLine("Number of marks", "1") + KeyLine("Mark # 1:        MCX,MCY", "0 0") +
         KeyLine("THETA", "0") + KeyLine("Round or Flat", round) +
         KeyLine("Length, Width, Height", size) + KeyLine("Ratio", "0.5");
}

std::string OneDomain(const std::string& type, const std::string& size) {
  return DiskHead("MO", "0 0 5") + KeyLine("|Rp|,|Rs|,PHIsp", "1 0.1 90") +
         KeyLine("Pregrooves", "N") + KeyLine("Preformat marks", "N") +
         KeyLine("Magnetic domains", "Y") + KeyLine("Number of marks", "1") +
         KeyLine("Type (Regular/Chevron)", type) + KeyLine("Mark # 1:        MCX,MCY", "0 0") +
         KeyLine("Length, Width, Angle", size);
}

const std::string kReadOnly = KeyLine("Reflection coefficient", "1");

INSTANTIATE_TEST_SUITE_P(
    Values, DiskRefusalTest,
    ::testing::Values(
        RefusalCase{"UnknownMedium", DiskHead("XY", "0 0 5"),
                    "ABORT: Unknown medium word \"XY\" (RO, WR, MO or DP expected) in line 1"},
        RefusalCase{"ZeroAperture", DiskHead("RO", "0 0 0"),
                    "ABORT: Aperture radius RA=0.00000000 is not positive in line 2"},
        RefusalCase{"NegativeAperture", DiskHead("RO", "0 0 -3"), "RA=-3.00000000 is not"},
        RefusalCase{"ZeroIncidenceIndex", DiskHead("RO", "0 0 5", "0"),
                    "ABORT: Incidence medium index Ninc=0.00000000 is not positive in line 3"},
        RefusalCase{"ZeroGroovePeriod",
                    DiskHead("WR", "0 0 5") + KeyLine("Pregrooves", "Y") +
                        GrooveLines("0.1 0.2 0.3", "0 0.1", "1 1", "0 0 0"),
                    "Groove period D=0.00000000 is not positive in line 6"},
        RefusalCase{"NegativeGroovePeriod",
                    DiskHead("MO", "0 0 5") + KeyLine("|Rp|,|Rs|,PHIsp", "1 0.1 90") +
                        KeyLine("Pregrooves", "Y") +
                        GrooveLines("0.1 0.2 0.3", "-2 0.1", "", "0 0 0"),
                    "Groove period D=-2.00000000 is not positive"},
        RefusalCase{"RoundMarkWithoutHeight",
                    DiskHead("RO", "0 0 5") + kReadOnly + OneMark("R", "4 2 0"),
                    "A round mark of H=0.00000000 has no height in line 9"},
        RefusalCase{"MarkWithoutWidth",
                    DiskHead("RO", "0 0 5") + kReadOnly + OneMark("F", "4 0 0.1"),
                    "Mark size L=4.00000000, W=0.00000000 is not positive"},
        RefusalCase{"MarkOfNegativeLength",
                    DiskHead("RO", "0 0 5") + kReadOnly + OneMark("R", "-4 2 0.1"),
                    "Mark size L=-4.00000000, W=2.00000000 is not positive"},
        RefusalCase{"DomainTypeUnknown", OneDomain("X", "4 2 0"),
                    "Unknown domain type \"X\" (R or C expected) in line 9"},
        RefusalCase{"DomainWithoutWidth", OneDomain("C", "4 0 0"),
                    "Domain size L=4.00000000, W=0.00000000 is not positive in line 11"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
