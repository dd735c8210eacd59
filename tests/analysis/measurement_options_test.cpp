// The measuring kernels and options in process: the rectangle detectors against the plain
// pixel-by-pixel loop over PixelOverlapArea, the differential module and repeated IDs, the
// assignment answers of PSIG, SIGNALS.DAT records, the peak scan and the Z-inclusive map that
// MEAS gives back, and the wavefront error of a tilt of one wave.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "common/numbers.h"
#include "engine/analysis/detectors.h"
#include "engine/analysis/peak_and_fwhm.h"
#include "engine/analysis/signal_processing.h"
#include "engine/analysis/wavefront_errors.h"
#include "engine/waveoptics/pixel_overlap.h"
#include "tests/support/beam_context.h"
#include "tests/support/command_file_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::CommandFileContext;
using testing::KeyLine;
using testing::RunMode;

// The beam arrays and an n x n mesh of length l on a context that a test set up otherwise.
void GiveBeamArrays(EngineContext& context, int n, float l) {
  // A failed ASSERT returns from this helper alone; the calling test carries on.
  for (ComplexArray* a :
       {&context.arrays.AX, &context.arrays.AY, &context.arrays.AZ, &context.arrays.WRKY}) {
    ASSERT_TRUE(a->Allocate(n, n));
  }
  context.mesh.Set(n, n, l, l);
  context.beamst.NVIRON = 1;
}

// The detectors' loop as plainly written: every pixel within reach of an element, every element
// within reach clipped with PixelOverlapArea.
template <std::size_t N>
std::array<double, N> PlainSums(const EngineContext& c, const RectangleDetector& d,
                                const std::array<std::array<float, 2>, N>& frame) {
  const MESH& m = c.mesh;
  // The angle is in degrees and is turned to radians in float. Sine and cosine are worked out
  // once, since the elements share one orientation.
  const float t = d.theta * kPiF / 180.0f, s = std::sin(t), co = std::cos(t);
  const OVRECT ov = OverlapTolerances(d.lx, d.ly, m.DX, m.DY);
  // Half the diagonal of an element plus half that of a pixel. Centres at least this far apart
  // cannot overlap, whatever the angle: for a 20 x 20 element and a 1 x 1 pixel the limit is
  // (28.28 + 1.41) / 2 = 14.85.
  const float q = (std::sqrt(d.lx * d.lx + d.ly * d.ly) + std::sqrt(m.DX * m.DX + m.DY * m.DY)) / 2;
  std::array<double, N> sums{};
  for (int k = 1; k <= m.NMAY; ++k) {
    for (int j = 1; j <= m.NMAX; ++j) {
      const float x = m.X(j), y = m.Y(k);
      for (std::size_t e = 0; e < N; ++e) {
        // The element's offset is given in the detector's own frame, turned by theta and then
        // moved to the detector centre. At 90 degrees an offset of (o, u) becomes (-u, o).
        const float ex = d.dcx + frame[e][0] * co - frame[e][1] * s;
        const float ey = d.dcy + frame[e][0] * s + frame[e][1] * co;
        if (std::hypot(x - ex, y - ey) >= q) continue;
        const float area = PixelOverlapArea(ov, PixelFigure(x, y, m.DX, m.DY),
                                            RectangleFigure(ov, ex, ey, s, co), s, co);
        // Only AX enters, so the loop is comparable with the kernels on beams that have AXON as
        // their one component. The sum is kept in double to stay more exact than the float results
        // it judges.
        sums[e] += static_cast<double>(std::norm(c.arrays.AX(j, k))) * area;
      }
    }
  }
  return sums;
}

// The braces of a detector list the centre, the angle in degrees, the two element sizes and the
// gap: dcx, dcy, theta, lx, ly, gw.
struct QuadCase {
  const char* name;
  RectangleDetector detector;
};

class QuadAgainstPlainLoop : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadAgainstPlainLoop, GivesTheSameSignals) {
  auto context = testing::BeamContext(64, 64, 64, 64, 64);
  context->beamst.AXON = true;
  // The beam is moved off the centre to (2, -1), so that the elements of a centred detector
  // receive different signals and an exchanged order is noticed.
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 9, 2, -1);
  const RectangleDetector& d = GetParam().detector;
  // Element centres lie half an element plus half the gap from the detector centre. Sizes 17 and
  // 11 with a gap of 1.5 give 9.25 and 6.25.
  const float o = (d.lx + d.gw) / 2, u = (d.ly + d.gw) / 2;
  // The order counts as well as the values: the elements go round from the (+, +) quadrant through
  // (-, +) and (-, -) to (+, -).
  const auto plain = PlainSums<4>(*context, d, {{{o, u}, {-o, u}, {-o, -u}, {o, -u}}});
  const auto quad = MeasureQuadSignals(BeamOf(*context), d);
  for (std::size_t e = 0; e < 4; ++e) {
    // The tolerance is relative with a small floor, so an element that receives almost nothing is
    // not held to an impossible accuracy.
    EXPECT_NEAR(quad[e], plain[e], 1e-5 * (plain[e] + 1e-3)) << "element " << e + 1;
  }
  const auto split = MeasureSplitSignals(BeamOf(*context), d);
  // The split elements lie one above the other in the detector's frame, the lower first, and the
  // gap runs between them; lx needs no offset.
  const auto plainSplit = PlainSums<2>(*context, d, {{{0, -u}, {0, u}}});
  for (std::size_t e = 0; e < 2; ++e) {
    EXPECT_NEAR(split[e], plainSplit[e], 1e-5 * (plainSplit[e] + 1e-3)) << "element " << e + 1;
  }
}

// A gap of -4 between elements of 20 puts their centres at 8 from the middle, so neighbours
// overlap by 4 and light there counts in both. The other cases cover elements smaller than a
// pixel, larger than the mesh and with edges along pixel borders, where a clipping routine has its
// special cases.
INSTANTIATE_TEST_SUITE_P(
    Detectors, QuadAgainstPlainLoop,
    ::testing::Values(QuadCase{"Centred", {0, 0, 0, 20, 20, 0}},
                      QuadCase{"TurnedWithGap", {1.3f, -2.1f, 27, 17, 11, 1.5f}},
                      QuadCase{"Turned90", {0, 0, 90, 30, 12, 0.25f}},
                      QuadCase{"NegativeTurn", {-3, 4, -63, 9, 25, 2}},
                      QuadCase{"SmallerThanAPixel", {0.2f, 0.1f, 10, 0.4f, 0.3f, 0.1f}},
                      QuadCase{"NegativeGapFromAFile", {0, 0, 15, 20, 20, -4}},
                      QuadCase{"EdgesOnPixelBoundaries", {0.5f, 0.5f, 0, 20, 20, 0}},
                      QuadCase{"LargerThanTheMesh", {1, 1, 45, 80, 70, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Elements of any size against closed forms: a round Gaussian centred on a pixel of a 64 x 64
// mesh is the same after a turn of 90 degrees about it (up to its far-off edge row and column),
// so the four quad elements share its power equally and the two split elements halve it, at any
// orientation; an element holding the whole mesh receives all of it, one beside the mesh none.
struct ElementShareCase {
  const char* name;
  bool quad;
  RectangleDetector detector;
  // A split detector fills in two values; the loop runs over the measured signals and does not
  // look at the rest.
  std::array<double, 4> shares;  // of the beam power, per element
};

void PrintTo(const ElementShareCase& c, std::ostream* os) { *os << c.name; }

class ElementShares : public ::testing::TestWithParam<ElementShareCase> {};

TEST_P(ElementShares, AreTheClosedFormAndNeverExceedThePower) {
  const ElementShareCase& c = GetParam();
  auto context = testing::BeamContext(64, 64, 64, 64, 64);
  context->beamst.AXON = true;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 9);
  double power = 0;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) power += std::norm(context->arrays.AX(j, k));
  }
  // Intensity times pixel area, the same measure in which the detector signals are given, so their
  // ratio is a share between 0 and 1.
  power *= context->mesh.DX * context->mesh.DY;
  // The quad kernel gives four signals and the split kernel two; the vector lets one loop check
  // both.
  std::vector<float> signals;
  if (c.quad) {
    const auto s = MeasureQuadSignals(BeamOf(*context), c.detector);
    signals.assign(s.begin(), s.end());
  } else {
    const auto s = MeasureSplitSignals(BeamOf(*context), c.detector);
    signals.assign(s.begin(), s.end());
  }
  double sum = 0;
  for (std::size_t e = 0; e < signals.size(); ++e) {
    EXPECT_NEAR(signals[e] / power, c.shares[e], 1e-5) << "element " << e + 1;
    sum += signals[e];
  }
  // The shares are checked one by one above. The sum guards against pixels on a dividing line
  // being counted in full by two elements; the margin allows for float rounding.
  EXPECT_LE(sum, power * (1 + 1e-5));
}

// The huge sizes test edges that pass through the beam although the element centres are far away.
// With elements of 1e9 the centres lie at 5e8, where neighbouring floats are 32 apart, so an edge
// position rounded to float at that size would miss the middle of the beam and spoil the equal
// shares.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ElementShares,
    ::testing::Values(
        ElementShareCase{
            "QuadHoldingTheMesh", true, {0, 0, 0, 100, 100, 0}, {0.25, 0.25, 0.25, 0.25}},
        ElementShareCase{"QuadOf1e9", true, {0, 0, 0, 1e9f, 1e9f, 0}, {0.25, 0.25, 0.25, 0.25}},
        ElementShareCase{"SplitOf1e10", false, {0, 0, 0, 1e10f, 1e10f, 0}, {0.5, 0.5}},
        ElementShareCase{
            "TurnedQuadOf1e14", true, {0, 0, 30, 1e14f, 1e14f, 0}, {0.25, 0.25, 0.25, 0.25}},
        ElementShareCase{"TurnedSplitOf1e12", false, {0, 0, -70, 1e12f, 1e12f, 0}, {0.5, 0.5}},
        ElementShareCase{
            "TurnedQuadHoldingTheMesh", true, {0, 0, 45, 200, 200, 0}, {0.25, 0.25, 0.25, 0.25}},
        // Centred 1e9 away along X, 4e9 long: the splitting line runs through the beam.
        ElementShareCase{"SplitCentredFarAway", false, {1e9f, 0, 0, 4e9f, 4e9f, 0}, {0.5, 0.5}},
        // The whole mesh in the first element, which reaches 1e9 beyond it.
        ElementShareCase{
            "QuadWithTheMeshInOneElement", true, {-40, -40, 0, 1e9f, 1e9f, 0}, {1, 0, 0, 0}},
        ElementShareCase{"QuadBesideTheMesh", true, {1e6f, 1e6f, 0, 10, 10, 0}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Differential, WithoutComponentsBothSignalsAreZero) {
  auto context = testing::BeamContext(16, 16, 16, 16, 16);
  // AX is filled but no component flag is set. The flags decide what counts, not the contents of
  // the arrays.
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 3);
  const auto s = MeasureDifferentialSignals(BeamOf(*context), 0);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
}

TEST(Differential, XPolarizationGoesToTheFirstDetectorAndTurnsToTheSecondAt90) {
  auto context = testing::BeamContext(32, 32, 32, 32, 32);
  context->beamst.AXON = true;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 4);
  double power = 0;
  for (int k = 1; k <= 32; ++k) {
    for (int j = 1; j <= 32; ++j) power += std::norm(context->arrays.AX(j, k));
  }
  // At 0 degrees the second signal must vanish to an absolute 1e-6. At 90 degrees the tolerance
  // scales with the power, since the cosine of a rounded right angle is not exactly zero.
  const auto at0 = MeasureDifferentialSignals(BeamOf(*context), 0);
  EXPECT_NEAR(at0[0], power, 1e-5 * power);
  EXPECT_NEAR(at0[1], 0, 1e-6);
  const auto at90 = MeasureDifferentialSignals(BeamOf(*context), 90);
  EXPECT_NEAR(at90[0], 0, 1e-5 * power);
  EXPECT_NEAR(at90[1], power, 1e-5 * power);
}

TEST(DetectorOption, SameIdForTwoElementsKeepsTheLaterSignal) {
  const std::string file = KeyLine("Quad/Split/Phi/Diff", "S") + KeyLine("DCX,DCY,THETA", "0 0 0") +
                           KeyLine("LX,LY,GW", "8 4 0") + KeyLine("ID numbers for S1,S2", "5 5");
  CommandFileContext f(file);
  GiveBeamArrays(f.context, 16, 16);
  f.context.beamst.AXON = true;
  // The waist is moved to y = 1, towards the second element. With a centred beam the two signals
  // would be nearly equal and the test could not tell which one was kept.
  testing::FillGaussianWaist(f.context.mesh, f.context.arrays.AX, 2, 0, 1);
  EXPECT_EQ(SelectDetector(f.context), 1);
  const auto s = MeasureSplitSignals(BeamOf(f.context), {0, 0, 0, 8, 4, 0});
  // Makes sure that the two signals differ, without which the next comparison would prove nothing.
  EXPECT_GT(s[1], s[0]);
  EXPECT_EQ(f.context.sigtab.SIGNAL[5], s[1]);
}

TEST(PhiWeights, PixelAtTheCentreOfAGapWiderThanItIsDead) {
  // The pixel reaches from -0.5 to 0.5 in both directions and the gap of 4 from -2 to 2, so no
  // part of the pixel is sensitive and the weights must be exactly zero.
  const PhiDetector d{0, 0, 10, 0, 4};
  const auto w = PhiSegmentWeights(d, -0.5f, -0.5f, 1, 1, 1.0f / 32);
  for (const double weight : w) EXPECT_EQ(weight, 0);
}

TEST(PhiWeights, LineThroughThePixelCentreSplitsItAtTheFirstQuartering) {
  const PhiDetector d{0, 0, 10, 0, 0};
  // The dividing line runs through the middle of the pixel. After one quartering each quarter lies
  // wholly on one side, two per segment, so the weights are 2 x 0.25 = 0.5. Quarters are exact in
  // binary, hence the comparison without a tolerance.
  const auto w = PhiSegmentWeights(d, -0.5f, -0.5f, 1, 1, 1.0f / 32);
  EXPECT_EQ(w[0], 0.5);
  EXPECT_EQ(w[1], 0.5);
}

// Assignment answers.
struct AssignmentCase {
  const char* name;
  std::string text;
  bool ok;
  int address;
  float value;
  std::string word;
};

class AssignmentAnswer : public ::testing::TestWithParam<AssignmentCase> {};

TEST_P(AssignmentAnswer, ReadsAsTheTableSays) {
  const AssignmentCase& c = GetParam();
  const auto parsed = ParseAssignment(c.text);
  // The parser gives either an Assignment or a text saying what is wrong. The pointer is null for
  // the text, and the failure message may fetch the text only in that case, as std::get throws on
  // the wrong alternative.
  const Assignment* a = std::get_if<Assignment>(&parsed);
  ASSERT_EQ(a != nullptr, c.ok) << (a ? "" : std::get<std::string>(parsed));
  if (!a) return;
  EXPECT_EQ(a->address, c.address);
  EXPECT_EQ(a->word, c.word);
  if (c.word.empty()) {
    EXPECT_EQ(a->value, c.value);
  }
}

// Addresses are accepted up to 99, while 100 and -1 are refused. Case, quotes and blanks inside a
// word do not matter, so "N M A X" is NMAX, but a digit inside or after the word makes the answer
// invalid and is not dropped.
INSTANTIATE_TEST_SUITE_P(
    Answers, AssignmentAnswer,
    ::testing::Values(AssignmentCase{"Constant", "5 2.5", true, 5, 2.5f, ""},
                      AssignmentCase{"CommaNmax", "5,NMAX", true, 5, 0, "NMAX"},
                      AssignmentCase{"LowerCase", "  5 nmax", true, 5, 0, "NMAX"},
                      AssignmentCase{"SpacedLetters", "5 N M A X", true, 5, 0, "NMAX"},
                      AssignmentCase{"Lmay", "99 lmay", true, 99, 0, "LMAY"},
                      AssignmentCase{"AddressAlone", "5", false, 0, 0, ""},
                      AssignmentCase{"LongerWord", "5 NMAXX", false, 0, 0, ""},
                      AssignmentCase{"NumberAfterTheWord", "10 LMAX 2560", false, 0, 0, ""},
                      AssignmentCase{"NumberInsideTheWord", "10 LM2AX", false, 0, 0, ""},
                      AssignmentCase{"QuotedWord", "10 'LMAX'", true, 10, 0, "LMAX"},
                      AssignmentCase{"WordFirst", "NMAX 5", false, 0, 0, ""},
                      AssignmentCase{"AddressTooLarge", "100 1.0", false, 0, 0, ""},
                      AssignmentCase{"NegativeAddress", "-1 NMAX", false, 0, 0, ""},
                      AssignmentCase{"Empty", "   ", false, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalsRecord, KeepsItsFieldsInTheirColumnsForAnyValue) {
  // The values are chosen to stretch the fields: a negative number with a negative exponent, one
  // with more digits than a float holds, and one that is written without an exponent and leaves
  // four blanks in its place.
  const std::string record = SignalsRecord(5, -1.25e-12f, 123456789.0f, 0.5f);
  ASSERT_EQ(record.size(), 68u);
  EXPECT_EQ(record.substr(5, 2), " 5");
  EXPECT_EQ(record.substr(11, 16), " -0.12500000E-11");
  // The first value ends at column 26, counted from 0. The blank after it keeps a full field from
  // running into what follows.
  EXPECT_EQ(record[27], ' ');
  EXPECT_EQ(record.substr(33, 16), "  0.12345679E+09");
  EXPECT_EQ(record.substr(52, 16), "  0.50000000    ");
}

TEST(SignalProcessing, InteractivePrintWritesNoSignalsRecord) {
  testing::TempDir dir;
  CommandFileContext f("", RunMode::kInteractive, "P\n3\nE\n");
  f.context.modes.RECORDING = false;
  f.files.signals.emplace(dir / "SIGNALS.DAT");
  f.context.sigtab.SIGEMPTY = true;
  f.context.sigtab.SIGNAL[3] = 2.5f;
  EXPECT_EQ(ProcessSignals(f.context), 1);
  // Closes the file before it is read, so that a record still in the buffer would be found too.
  f.files.signals.reset();
  EXPECT_TRUE(f.context.sigtab.SIGEMPTY);
  EXPECT_EQ(dir.Read("SIGNALS.DAT"), "");
  EXPECT_NE(f.Dialogue().find("S( 3) =   0.2500E+01"), std::string::npos) << f.Dialogue();
}

TEST(SignalProcessing, ConstantFromAControlLineReplacesTheWrittenOne) {
  CommandFileContext f(KeyLine("Action", "=") + KeyLine("S(i)=C              i,C", "4 1.0", "12") +
                       KeyLine("Action", "E"));
  f.context.cmdtab.LINEFLAG(12, 2) = true;
  f.context.cmdtab.LINEVAL(12, 2) = 6.5f;
  EXPECT_EQ(ProcessSignals(f.context), 1);
  EXPECT_EQ(f.context.sigtab.SIGNAL[4], 6.5f);
}

// Passing over a blank assignment line would take the next line for it: the run ends there.
TEST(SignalProcessing, BlankAssignmentLineEndsTheRun) {
  CommandFileContext f(KeyLine("Action", "=") + KeyLine("S(i)=C              i,C", "") +
                       KeyLine("S(i)=C              i,C", "3 LMAX") + KeyLine("Action", "E"));
  // The length 250 makes a wrong reading visible: if the blank line were passed over, "3 LMAX"
  // would be taken for it and SIGNAL[3] would become 250 and not stay 0.
  f.context.mesh.Set(64, 64, 250, 125);
  EXPECT_EQ(f.EndStatusOf([&] { ProcessSignals(f.context); }), 1);
  EXPECT_NE(f.Log().find("ABORT: Blank value where an assignment is read, in line 2 of"),
            std::string::npos)
      << f.Log();
  EXPECT_EQ(f.context.sigtab.SIGNAL[3], 0.0f);
}

// Peak and FWHM.
TEST(PeakScan, FirstOfTwoEqualMaximaInScanOrderWins) {
  auto context = testing::BeamContext(8, 8, 8, 8, 8);
  context->beamst.AXON = true;
  // An amplitude of 2 gives an intensity of 4. The earlier row has the larger column on purpose: a
  // scan that went column by column would meet (3, 5) first and give the other peak.
  context->arrays.AX(6, 2) = 2;  // row 2 comes before row 5
  context->arrays.AX(3, 5) = 2;
  const MapPeak peak = WriteIntensityMap(context->mesh, context->beamst, context->arrays.AX,
                                         context->arrays.AY, context->arrays.WRKY);
  EXPECT_EQ(peak.value, 4);
  EXPECT_EQ(peak.x, context->mesh.X(6));
  EXPECT_EQ(peak.y, context->mesh.Y(2));
}

TEST(PeakScan, GaussianWidthIsFoundInEveryDirection) {
  auto context = testing::BeamContext(128, 128, 128, 64, 64);
  context->beamst.AXON = true;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 8);
  const MapPeak peak = WriteIntensityMap(context->mesh, context->beamst, context->arrays.AX,
                                         context->arrays.AY, context->arrays.WRKY);
  for (const float theta : {0.0f, 30.0f, 90.0f, 135.0f, 180.0f}) {
    const auto fwhm = FullWidth(context->arrays.WRKY, context->mesh, peak, theta);
    ASSERT_TRUE(fwhm) << theta;
    // The intensity of a waist w falls as exp(-2 r^2 / w^2) and is halved at r = w sqrt(ln 2 / 2),
    // so the full width is w sqrt(2 ln 2) = 9.42 for w = 8. A round beam has this width at any
    // angle.
    EXPECT_NEAR(*fwhm, 8 * std::sqrt(2 * std::log(2.0)), 0.05) << theta;
  }
}

TEST(PeakScan, BeamWiderThanTheMeshFails) {
  auto context = testing::BeamContext(32, 32, 32, 8, 8);
  context->beamst.AXON = true;
  // Half the peak would be reached about 23.5 from the centre, beyond the edge of the mesh, so
  // there is no crossing to measure and the result is empty.
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 40);
  const MapPeak peak = WriteIntensityMap(context->mesh, context->beamst, context->arrays.AX,
                                         context->arrays.AY, context->arrays.WRKY);
  EXPECT_FALSE(FullWidth(context->arrays.WRKY, context->mesh, peak, 0));
}

TEST(MeasureOption, ExcludedZComponentLeavesTheZInclusiveMapAfterReturn) {
  CommandFileContext f(KeyLine("Include Z-component", "N") +
                       KeyLine("ID numbers of PEAK I,X,Y", "1 2 3") +
                       KeyLine("Compute/Return", "R"));
  GiveBeamArrays(f.context, 16, 16);
  f.context.beamst.AXON = f.context.beamst.AZON = true;
  testing::FillGaussianWaist(f.context.mesh, f.context.arrays.AX, 3, 2, 0);
  for (int k = 1; k <= 16; ++k) {
    // A map that has nothing to do with the beam and differs between neighbouring pixels, so a map
    // left behind by the measurement is noticed. Its largest value, 16 + 16 = 32, is the PEAK set
    // below.
    for (int j = 1; j <= 16; ++j)
      f.context.arrays.WRKY(j, k) = Complex(static_cast<float>(j + k), 0);
  }
  f.context.bstats.PEAK = 32;
  f.context.bstats.XPEAK = 7;
  f.context.bstats.YPEAK = 7;
  const ComplexArray before = f.context.arrays.WRKY;
  // The measurement needs a map without Z and must put back the previous map and peak values when
  // it returns. The signals show that it did measure the beam: 1 and not the 32 of the old map.
  EXPECT_EQ(MeasurePeakAndFwhm(f.context), 1);
  EXPECT_TRUE(testing::SameCorner(f.context.arrays.WRKY, before, f.context.mesh));
  EXPECT_EQ(f.context.bstats.PEAK, 32);
  EXPECT_EQ(f.context.bstats.XPEAK, 7);
  EXPECT_EQ(f.context.bstats.YPEAK, 7);
  // The measured peak is that of |AX|^2, at the waist's centre.
  EXPECT_NEAR(f.context.sigtab.SIGNAL[1], 1.0f, 1e-6);
  EXPECT_EQ(f.context.sigtab.SIGNAL[2], 2.0f);
}

// Wavefront errors.
TEST(WavefrontError, UniformPhaseHasNoErrorWhateverTheAmplitude) {
  auto context = testing::BeamContext(16, 16, 16, 16, 16);
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 3);
  for (int k = 1; k <= 16; ++k) {
    // A factor of modulus 1 turns the phase of the whole beam by 0.7 radians and leaves the
    // amplitudes alone, up to float rounding, which the tolerance allows for.
    for (int j = 1; j <= 16; ++j) context->arrays.AX(j, k) *= std::polar(1.0f, 0.7f);
  }
  EXPECT_NEAR(WavefrontError(context->arrays.AX, context->mesh), 0, 1e-4);
}

TEST(WavefrontError, TiltOfOneWaveOverTheMeshGivesTheLargestValue) {
  auto context = testing::BeamContext(64, 64, 64, 64, 64);
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      // Over 64 columns the phase goes once round the circle in equal steps, so the field averages
      // to zero. The expected value is 1 / (2 pi), one radian expressed in waves. The plain rms of
      // phases spread over one wave would be about 0.289, so the function measures something else.
      context->arrays.AX(j, k) = std::polar(1.0f, static_cast<float>(2 * kPi * j / 64));
    }
  }
  EXPECT_NEAR(WavefrontError(context->arrays.AX, context->mesh), 0.15915494, 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
