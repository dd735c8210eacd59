// DISK on a dye-polymer disk, run in-process on command files (Zoom mode): the stack's
// reflection in the aperture against closed forms and the characteristic matrices, grooves and
// marks that thicken and thin their layers, the command file's pregrooved default, and values
// that end the run.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/elements/optical_disk.h"
#include "tests/elements/disk_context.h"
#include "tests/elements/thin_film_matrix.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Builds the part of the command block that every dye-polymer case starts with: the DiskHead
// lines, the depth of focus, then one line for each layer, counted from 1 downward from the
// incidence medium. The order matters, because the line numbers in the refusal messages count
// these lines. Numbers below 10 get a padding zero, giving "Layer #01" but "Layer #10".
std::string DyeHead(const std::string& dof, const std::vector<std::string>& layers,
                    const std::string& ninc = "1") {
  std::string text = DiskHead("DP", "0 0 5", ninc) + KeyLine("Depth of focus", dof);
  int l = 1;
  for (const std::string& layer : layers) {
    text +=
        KeyLine((l < 10 ? "Layer #0" : "Layer #") + std::to_string(l) + ": n,k,Thickness", layer);
    ++l;
  }
  return text;
}

const std::string kNoGrooves = KeyLine("Pregrooved media (Y/N)", "N");
const std::string kNoMarks = KeyLine("Number of marks", "0");

// Runs DISK on a unit X field over a 16-wavelength mesh of 64 points (pixels 0.25 apart).
struct DyeRun {
  // Appends the closing answers (no inspection, no distance), so a test passes only the lines it
  // is about. The unit X field makes AX after the run equal to the disk's reflection coefficient
  // at each pixel.
  explicit DyeRun(const std::string& block)
      : disk(block + NoInspectionNoDistance(), 64, 64, 64, 16, 16) {
    disk.FillX([](float, float) { return Complex(1, 0); });
  }
  // Coordinates are in wavelengths; multiples of 0.25 fall on mesh points, so the tests use only
  // those.
  Complex At(double x, double y) const {
    return disk.context.arrays.AX(disk.Column(x), disk.Row(y));
  }
  DiskContext disk;
};

// Comparing the real and imaginary parts separately keeps sign and phase in the check, which a
// comparison of powers would lose.
void ExpectNear(Complex got, cd want, const char* where) {
  EXPECT_NEAR(got.real(), want.real(), 1e-5) << where;
  EXPECT_NEAR(got.imag(), want.imag(), 1e-5) << where;
}

TEST(DiskDyePolymerTest, FirstLayerBeyondTheDepthOfFocusIsTheBottom) {
  // The layer's thickness of 1 exceeds the depth of focus of 0.5, so it becomes the semi-infinite
  // bottom and the stack is one interface: (1 - 1.5) / (1 + 1.5) = -0.2.
  DyeRun run(DyeHead("0.5", {"1.5 0 1"}) + kNoGrooves + kNoMarks);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  // (5, 0) lies exactly on the aperture radius of 5 and counts as inside; one pixel further, at
  // 5.25, the field must be exactly zero.
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {5.0, 0.0}, {-3.0, 2.5}}) {
    ExpectNear(run.At(x, y), cd(-0.2), "inside");
  }
  EXPECT_EQ(run.At(5.25, 0), Complex(0, 0));
  EXPECT_NE(run.disk.Log().find("     LAYER #01. n=   1.5000  k=0.000E+00  t= infinity"),
            std::string::npos)
      << run.disk.Log();
  EXPECT_NE(run.disk.Log().find("     Depth of focus=  0.50"), std::string::npos);
}

TEST(DiskDyePolymerTest, SubstrateIncidenceTakesTheFrontFacetFactor) {
  DyeRun run(DyeHead("0.5", {"1 0 1"}, "1.5") + kNoGrooves + kNoMarks);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  // The bare interface from index 1.5 to 1 reflects 0.5 / 2.5 = 0.2. The front facet multiplies
  // this by 1 - 0.2 * 0.2 = 0.96, so 0.192 is expected.
  ExpectNear(run.At(1, 1), cd(0.96 * 0.5 / 2.5), "centre");
}

TEST(DiskDyePolymerTest, TheTenthLayerIsTheBottomWhateverTheDepthOfFocus) {
  // Ten layers of 0.01 add up to only 0.1, far short of the depth of focus of 100, so only the
  // limit of ten layers can end the list.
  const std::vector<std::string> layers(10, "1.5 0 0.01");
  // The next line would be an eleventh layer if one were asked for.
  DyeRun run(DyeHead("100", layers) + kNoGrooves + kNoMarks);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  EXPECT_NE(run.disk.Log().find("     LAYER #10. n=   1.5000  k=0.000E+00  t= infinity"),
            std::string::npos)
      << run.disk.Log();
  ExpectNear(run.At(0, 0), cd(-0.2), "index-matched layers reflect as the first interface");
}

// Three layers; grooves change layers 1 and 2, a mark at (0, -3) changes 0 and 1, so layer 1
// collects both changes and the incidence medium's layer 0 takes a thickness of its own.
const std::vector<std::string> kLayers = {"1.6 0 0.1", "1.5 0.02 0.1", "2 0.5 1"};
// Closed-form reflection of kLayers with the first two thicknesses replaced. The third layer is
// thicker than the depth of focus of 0.3 used with it, so it is the bottom and its thickness plays
// no part.
cd Flat(double t1, double t2) {
  return MatrixReflection(1.0, {{1.6, t1}, {cd(1.5, 0.02), t2}}, cd(2.0, 0.5));
}
// Grooves of period 1 and depth 0.05 on layers 1 and 2. The answer to the first question is a
// parameter so that the same block can also be run with something other than Y.
std::string GrooveBlock(const std::string& answer) {
  return KeyLine("Pregrooved media (Y/N)", answer) + KeyLine("Modified layers L1,L2", "1 2") +
         GrooveLines("0.2 0.4 0.6", "1 0.05", "", "0 0 0");
}
// The pair is written deeper layer first; the expected thicknesses hold only if it is put in order
// as 0 and 1. A mark's height is then taken from the upper layer and added to the lower one, the
// reverse of what groove relief does to its pair.
const std::string kMark =
    KeyLine("Number of marks", "1") + KeyLine("Modified layers L1,L2", "1 0") +
    KeyLine("Mark #01:        MCX,MCY", "0 -3") + KeyLine("Orientation angle THETA", "0") +
    KeyLine("Length,Width,Height", "4 2 0.05");

struct PixelCase {
  const char* name;
  double x, y;
  double t1, t2;  // the thicknesses the pixel sees
  double t0;      // and the incidence medium's, in front of the stack
  float relief;   // ZG + ZM
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the object's raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class DiskDyeFeatureTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DiskDyeFeatureTest, PixelSeesTheChangedStack) {
  const PixelCase& c = GetParam();
  DyeRun run(DyeHead("0.3", kLayers) + GrooveBlock("Y") + kMark);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  // Layer 0 has index 1, so a change t0 in its thickness alters only the round-trip phase, by 4 pi
  // t0. For t0 = -0.05 that is -0.2 pi, or -36 degrees.
  ExpectNear(run.At(c.x, c.y), std::exp(cd(0, 4 * kPi * c.t0)) * Flat(c.t1, c.t2), c.name);
  const DiskContext& d = run.disk;
  // Window and mesh share a centre. If the window has more points than the mesh the offset is
  // negative, and subtracting it moves the indices up into the window.
  const int offset = (64 - DiskContext::kNdsp0) / 2;  // the window covers the whole mesh
  EXPECT_NEAR(d.context.arrays.TEMP(d.Column(c.x) - offset, d.Row(c.y) - offset), c.relief, 1e-6);
}

// Grooves vary along y with period 1: y = 0.25 is on the floor between 0.2 and 0.4, 0.5 is halfway
// up the wall from 0.4 to 0.6, and 0.75 is on land. Land gives t1 = 0.1 + 0.05 and t2 = 0.1 -
// 0.05. At y = -3 the mark adds its own 0.05 to layer 1, giving 0.2, and the two reliefs sum to
// 0.1.
INSTANTIATE_TEST_SUITE_P(
    Pixels, DiskDyeFeatureTest,
    ::testing::Values(PixelCase{"GrooveFloor", 0, 0.25, 0.1, 0.1, 0, 0.0f},
                      PixelCase{"Land", 0, 0.75, 0.15, 0.05, 0, 0.05f},
                      PixelCase{"GrooveWall", 0, 0.5, 0.125, 0.075, 0, 0.025f},
                      PixelCase{"LandUnderMark", 0, -3, 0.2, 0.05, -0.05, 0.1f}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

TEST(DiskDyePolymerTest, CommandFileAnswerOtherThanNMeansPregrooved) {
  DyeRun run(DyeHead("0.3", kLayers) + GrooveBlock("X") + kNoMarks);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  // Without grooves this pixel would see Flat(0.1, 0.1), so the value shows that the answer X
  // really applied them.
  ExpectNear(run.At(0, 0.75), Flat(0.15, 0.05), "land");
  EXPECT_NE(run.disk.Log().find("     Layers  1 and  2 are affected by the grooves."),
            std::string::npos)
      << run.disk.Log();
}

TEST(DiskDyePolymerTest, OverlappingMarksTakeTheLaterHeight) {
  // The second mark is turned by 90 degrees, so its width of 2 spans x from -1 to 1 while the
  // first mark's length spans -2 to 2. At the centre the later height -0.03 replaces 0.05; adding
  // them would give 0.02 and thicknesses 0.08 and 0.12.
  const std::string marks =
      KeyLine("Number of marks", "2") + KeyLine("Modified layers L1,L2", "1 2") +
      KeyLine("Mark #01:        MCX,MCY", "0 0") + KeyLine("Orientation angle THETA", "0") +
      KeyLine("Length,Width,Height", "4 2 0.05") + KeyLine("Mark #02:        MCX,MCY", "0 0") +
      KeyLine("Orientation angle THETA", "90") + KeyLine("Length,Width,Height", "4 2 -0.03");
  DyeRun run(DyeHead("0.3", kLayers) + kNoGrooves + marks);
  ASSERT_EQ(ApplyOpticalDiskSurface(run.disk.context), 1);
  ExpectNear(run.At(0, 0), Flat(0.1 + 0.03, 0.1 - 0.03), "centre, the second mark's pit");
  // Just beyond the second mark's side, on the first mark's roof.
  ExpectNear(run.At(1, 0), Flat(0.1 - 0.05, 0.1 + 0.05), "first mark's full height");
}

TEST(DiskDyePolymerTest, MarkTooHighForItsWidthEndsTheCommandFileRun) {
  // Height 1.5 exceeds the half-width of 1. A command file cannot be asked again as a keyboard
  // can, so the run ends with status 1.
  DyeRun run(DyeHead("0.3", kLayers) + kNoGrooves + KeyLine("Number of marks", "1") +
             KeyLine("Modified layers L1,L2", "1 2") + KeyLine("Mark #01:        MCX,MCY", "0 0") +
             KeyLine("Orientation angle THETA", "0") + KeyLine("Length,Width,Height", "4 2 1.5"));
  EXPECT_EQ(run.disk.EndStatusOf([&] { ApplyOpticalDiskSurface(run.disk.context); }), 1);
  EXPECT_NE(run.disk.Dialogue().find("Error: Height greater than half-width"), std::string::npos)
      << run.disk.Dialogue();
}

// The block may stop at the refused value, since the run must end before it reads further; says is
// a fragment to be found in the session log.
struct RefusalCase {
  const char* name;
  std::string block;
  const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DiskDyeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DiskDyeRefusalTest, EndsTheRunNamingTheValueAndLine) {
  const RefusalCase& c = GetParam();
  DyeRun run(c.block);
  EXPECT_EQ(run.disk.EndStatusOf([&] { ApplyOpticalDiskSurface(run.disk.context); }), 1);
  EXPECT_NE(run.disk.Log().find(c.says), std::string::npos) << run.disk.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Values, DiskDyeRefusalTest,
    ::testing::Values(
        RefusalCase{"NegativeGrooveLayer",
                    DyeHead("0.3", kLayers) + KeyLine("Pregrooved media (Y/N)", "Y") +
                        KeyLine("Modified layers L1,L2", "-1 2"),
                    "ABORT: Layer number L1=-1 names no layer in line 9"},
        RefusalCase{"NegativeMarkLayer",
                    DyeHead("0.3", kLayers) + kNoGrooves + KeyLine("Number of marks", "1") +
                        KeyLine("Modified layers L1,L2", "1 -3"),
                    "ABORT: Layer number L2=-3 names no layer in line 10"},
        RefusalCase{"ZeroGroovePeriod",
                    DyeHead("0.3", kLayers) + KeyLine("Pregrooved media (Y/N)", "Y") +
                        KeyLine("Modified layers L1,L2", "1 2") +
                        GrooveLines("0.2 0.4 0.6", "0 0.05", "", "0 0 0"),
                    "Groove period D=0.00000000 is not positive in line 11"},
        RefusalCase{"NegativeGroovePeriod",
                    DyeHead("0.3", kLayers) + KeyLine("Pregrooved media (Y/N)", "Y") +
                        KeyLine("Modified layers L1,L2", "1 2") +
                        GrooveLines("0.2 0.4 0.6", "-1 0.05", "", "0 0 0"),
                    "Groove period D=-1.00000000 is not positive"},
        // The front-facet factor divides by NVIRON + Ninc: the index question keeps it positive.
        RefusalCase{"IncidenceIndexOppositeTheEnvironment", DyeHead("0.3", kLayers, "-1"),
                    "Incidence medium index Ninc=-1.00000000 is not positive in line 3"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
