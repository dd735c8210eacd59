// DTCT, PSIG, MEAS and WAVE through the engine binary in Zoom mode, on a round Gaussian from BEAM
// (1/e amplitude radius w = 100 on 256 x 256 points over 1000 wavelengths, XPOWER = 1). Signals
// are printed by PSIG into SIGNALS.DAT and read back with 8 digits. The references are worked
// out here: detector signals as sums of the sampled Gaussian over the pixels (weighted by the part
// of each pixel an element covers, the phi detector's pixels quartered as it quarters them), the
// FWHM of exp(-2 r^2/w^2) as w sqrt(2 ln 2), the wavefront error of a tilted Gaussian as
// sqrt(1 - exp(-k^2 w^2/2))/2 pi.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr double kW = 100;
constexpr int kPoints = 256;
// 1000 / 256 = 3.90625 wavelengths from pixel to pixel.
constexpr double kStep = 1000.0 / kPoints;

// Pixels count from 1 and the origin is pixel 129: PixelX(1) = -500, PixelX(129) = 0, PixelX(256)
// = 496.09375. The mesh thus has one more pixel on the negative side, which matters little because
// the Gaussian has fallen to exp(-50) there.
double PixelX(int j) { return (j - kPoints / 2 - 1) * kStep; }

// With the default aberrations the block has nine key lines. The line numbers expected in the
// refusal table below count on that, so a key line added here shifts them.
std::string Beam(const std::string& centre = "0 0", const std::string& polarization = "0 0",
                 const KeyLines& aberrations = {{"Aberrations", "N"}},
                 const std::string& aperture = "500 0") {
  KeyLines lines = {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                    {"Index of environment", "1"},
                    {"BCX,BCY", centre},
                    {"1/e radii Rmin,Rmax", "100 100"},
                    {"RA,THETA", aperture}};
  // The aberration lines go between the aperture and the polarization; their number varies, one
  // for "N" and six for the Seidel set of the tilted beam.
  lines.insert(lines.end(), aberrations.begin(), aberrations.end());
  lines.insert(lines.end(), {{"Polarization RHO,ETA", polarization},
                             {"NMAX,NMAY", "256 256"},
                             {"LMAX,LMAY", "1000 1000"}});
  return Block("Initial distribution", "BEAM", lines);
}

std::string Detector(const KeyLines& lines) { return Block("Detector", "DTCT", lines); }

// PSIG printing the given signals, then ending.
std::string Print(const std::vector<int>& ids) { return PrintSignalsBlock(ids); }

ZoomRun RunZoom(const std::string& commands) {
  return RunZoomSession("!!!!!\n" + commands + Block("End of session", "QUIT"));
}

// The sum of the sampled Gaussian centred at (0, cy), each pixel weighted, over the sum of all.
double Fraction(double cy, const std::function<double(double, double)>& weight) {
  // Dividing by the sum of all samples cancels the beam's normalization, so the result is a share
  // between 0 and 1 for weights in that range, and tests multiply it by the power the run reports.
  double part = 0, all = 0;
  for (int k = 1; k <= kPoints; ++k) {
    for (int j = 1; j <= kPoints; ++j) {
      const double x = PixelX(j), y = PixelX(k);
      // Intensity is the square of the amplitude exp(-r^2/w^2), hence the factor 2: at r = 100 it
      // is exp(-2) = 0.135 of the peak.
      const double intensity = std::exp(-2 * (x * x + (y - cy) * (y - cy)) / (kW * kW));
      part += intensity * weight(x, y);
      all += intensity;
    }
  }
  return part / all;
}

// The part of the pixel extent [c - step/2, c + step/2] inside [a, b].
double Cover(double c, double a, double b) {
  // The outer maximum turns a missing overlap into 0. For [0, 500] the pixel at 0 spans -1.953 to
  // 1.953 and gives 0.5, the next one at 3.90625 gives 1, so a pixel on a dividing line is shared
  // by both neighbours.
  return std::max(0.0, std::min(c + kStep / 2, b) - std::max(c - kStep / 2, a)) / kStep;
}

// A quad or phi detector on the Gaussian, its four signals stored at IDs 1 to 4 and printed.
ZoomRun RunFourElements(KeyLines detector) {
  // The ID lines come after the geometry lines of the detector type; the parameter is taken by
  // value, so the caller's list stays as it was.
  detector.insert(detector.end(),
                  {{"ID numbers for S1,S2", "1 2"}, {"ID numbers for S3,S4", "3 4"}});
  return RunZoom(Beam() + Detector(detector) + Print({1, 2, 3, 4}));
}

TEST(DetectorRun, CentredQuadSharesTheBeamEquallyAndSumsToThePower) {
  const ZoomRun run = RunFourElements(
      {{"Quad/Split/Phi/Diff", "Q"}, {"DCX,DCY,THETA", "0 0 0"}, {"LX,LY,GW", "500 500 0"}});
  ASSERT_RAN(run);
  // The shares are scaled by the XPOWER of the run's first status block rather than by an assumed
  // 1, so a small error in the beam's normalization does not count against the detector.
  const double power = run.blocks[0].xpower;
  std::map<int, double> s = Signals(run);
  // Checked first because operator[] on the map below would quietly supply 0 for a signal that was
  // never printed.
  ASSERT_EQ(s.size(), 4u) << run.signalsText;
  // The cover of a rectangle is the product of the covers along x and y. The pixels on the axes
  // count half, and the pixel at the origin a quarter, which is why the sampled sum still comes
  // out at 0.25.
  const double quarter =
      Fraction(0, [](double x, double y) { return Cover(x, 0, 500) * Cover(y, 0, 500); });
  EXPECT_NEAR(quarter, 0.25, 1e-9);
  for (int id = 1; id <= 4; ++id) EXPECT_NEAR(s[id], quarter * power, 1e-6) << id;
  EXPECT_NEAR(s[1] + s[2] + s[3] + s[4], power, 1e-6);
  // Four equal signals make all three logged combinations vanish.
  EXPECT_NE(run.log.find("P12M34=  0.00000   P13M24=  0.00000   P14M23=  0.00000"),
            std::string::npos)
      << run.log;
}

// Elements far larger than the mesh, from a command file: each still takes its share of the
// centred Gaussian, and their sum is the beam power. Sizes of 0 are taken and measure nothing.
struct HugeElementCase {
  const char* name;
  KeyLines detector;
  // The number of entries also tells the test how many ID lines the detector takes: two shares for
  // a split detector, four for a quad.
  std::vector<double> shares;  // of the beam power, per element
};

// Lets GoogleTest name the case in a failure message instead of dumping the bytes of the struct.
void PrintTo(const HugeElementCase& c, std::ostream* os) { *os << c.name; }

class HugeElementRun : public ::testing::TestWithParam<HugeElementCase> {};

TEST_P(HugeElementRun, SharesThePowerWithoutExceedingIt) {
  const HugeElementCase& c = GetParam();
  KeyLines detector = c.detector;
  detector.push_back({"ID numbers for S1,S2", "1 2"});
  // Only the four-element detectors have a line for S3 and S4; a split detector gets just the
  // first ID line.
  if (c.shares.size() == 4) detector.push_back({"ID numbers for S3,S4", "3 4"});
  const ZoomRun run = RunZoom(Beam() + Detector(detector) + Print({1, 2, 3, 4}));
  ASSERT_RAN(run);
  const double power = run.blocks[0].xpower;
  std::map<int, double> s = Signals(run);
  double sum = 0;
  for (std::size_t e = 0; e < c.shares.size(); ++e) {
    const int id = static_cast<int>(e) + 1;
    EXPECT_NEAR(s[id], c.shares[e] * power, 1e-5) << id << "\n" << run.log;
    sum += s[id];
  }
  // Elements that counted a pixel twice would add up to more than the beam holds; the margin of
  // 1e-6 is for rounding in single precision and in the printed digits.
  EXPECT_LE(sum, power * (1 + 1e-6)) << run.log;
}

// The quad turned by 30 degrees still expects quarters, because a round beam centred on the
// detector looks the same at any angle. With LY = 0 the elements have no area, so both shares are
// 0 although LX is huge.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HugeElementRun,
    ::testing::Values(
        HugeElementCase{
            "QuadOf1e9",
            {{"Quad/Split/Phi/Diff", "Q"}, {"DCX,DCY,THETA", "0 0 0"}, {"LX,LY,GW", "1e9 1e9 0"}},
            {0.25, 0.25, 0.25, 0.25}},
        HugeElementCase{
            "SplitOf1e10",
            {{"Quad/Split/Phi/Diff", "S"}, {"DCX,DCY,THETA", "0 0 0"}, {"LX,LY,GW", "1e10 1e10 0"}},
            {0.5, 0.5}},
        HugeElementCase{"TurnedQuadOf1e14",
                        {{"Quad/Split/Phi/Diff", "Q"},
                         {"DCX,DCY,THETA", "0 0 30"},
                         {"LX,LY,GW", "1e14 1e14 0"}},
                        {0.25, 0.25, 0.25, 0.25}},
        HugeElementCase{
            "SplitWithoutWidth",
            {{"Quad/Split/Phi/Diff", "S"}, {"DCX,DCY,THETA", "0 0 0"}, {"LX,LY,GW", "1e9 0 0"}},
            {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The dividing line is y = 0 and the beam centre is at y = 20, so S1, the lower element, gets
// about 0.345 of the power and S2 the other 0.655.
TEST(DetectorRun, SplitSeesTheBeamMovedUpMostlyInItsUpperElement) {
  const ZoomRun run = RunZoom(Beam("0 20") +
                              Detector({{"Quad/Split/Phi/Diff", "S"},
                                        {"DCX,DCY,THETA", "0 0 0"},
                                        {"LX,LY,GW", "1000 500 0"},
                                        {"ID numbers for S1,S2", "1 2"}}) +
                              Print({1, 2}));
  ASSERT_RAN(run);
  const double power = run.blocks[0].xpower;
  std::map<int, double> s = Signals(run);
  // Only y is weighted: the elements are wide enough in x that what falls beyond them is
  // negligible.
  const double below = Fraction(20, [](double, double y) { return Cover(y, -500, 0); });
  EXPECT_NEAR(below, 0.344653, 1e-6);
  // Integrating exp(-2 (y - 20)^2/w^2) over y < 0 gives this form, with sqrt(2) * 20 / 100 =
  // sqrt(2) / 5 as the argument of erf. It checks the reference itself, independently of the pixel
  // sum.
  EXPECT_NEAR(below, 0.5 * (1 - std::erf(std::sqrt(2.0) / 5)), 1e-3) << "continuous limit";
  EXPECT_NEAR(s[1], below * power, 1e-6);
  EXPECT_NEAR(s[2], (1 - below) * power, 1e-6);
  // DIFF is S1 - S2: 0.34465 - 0.65535 = -0.31069 for a beam of unit power.
  EXPECT_NE(run.log.find("DIFF= -0.31069"), std::string::npos) << run.log;
}

// The phi detector's quartering of one square, written out as recursion: weights of segments
// 1 to 4 (inside/outside the circle of radius r, below/above the line y = 0, dead bands gw).
void Quarter(double x0, double y0, double side, double r, double gw, int depth,
             std::array<double, 4>& weights) {
  // The dead band is gw wide in all, so each edge lies half of it from the line or from the
  // circle.
  const double h = gw / 2;
  // Each flag starts true and is cleared by the first corner that breaks it, so after the loop it
  // holds for the whole set of four corners.
  bool below = true, above = true, onLine = true, inside = true, outside = true, onCircle = true;
  for (const auto& [x, y] :
       {std::pair{x0, y0}, {x0 + side, y0}, {x0, y0 + side}, {x0 + side, y0 + side}}) {
    // t grows downwards, so t >= h means y <= -h. With gw = 0 a corner exactly on the line passes
    // both tests, which lets a square that merely touches the line count for its own side.
    const double t = -y, rc = std::hypot(x, y);
    below &= t >= h;
    above &= t <= -h;
    onLine &= std::fabs(t) <= h;
    // For r <= h no square of positive size can have all its corners within r - h, so the inner
    // segments stay empty.
    inside &= rc <= r - h;
    outside &= rc >= r + h;
    onCircle &= rc >= r - h && rc <= r + h;
  }
  // The whole square lies in one segment, so its full area is added. The index is 0 for inside and
  // below, 1 for inside and above, 2 for outside and below, 3 for outside and above.
  if ((below || above) && (inside || outside)) {
    weights[(inside ? 0 : 2) + (below ? 0 : 1)] += side * side;
    return;
  }
  // A square wholly in the band along the line, or on one side of the line and wholly in the ring
  // along the circle, belongs to no segment, and splitting it further would not change that.
  if ((!(below || above) && onLine) || ((below || above) && onCircle)) return;
  // Depth 0 is the pixel, so the squares here have a side of 3.90625 / 32 = 0.122. Those that
  // still straddle an edge are dropped, not shared out, which makes the four weights add up to
  // slightly less than the pixel.
  if (depth == 5) return;
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {0.5, 0.0}, {0.0, 0.5}, {0.5, 0.5}}) {
    Quarter(x0 + dx * side, y0 + dy * side, side / 2, r, gw, depth + 1, weights);
  }
}

// Evaluates each segment in a pass of its own over the mesh: every pixel is quartered from its
// lower corner, and the area found for segment s is divided by the pixel area to give the weight
// Fraction needs.
std::array<double, 4> PhiReference(double r, double gw) {
  std::array<double, 4> result{};
  for (int s = 0; s < 4; ++s) {
    result[static_cast<std::size_t>(s)] = Fraction(0, [&](double x, double y) {
      std::array<double, 4> weights{};
      Quarter(x - kStep / 2, y - kStep / 2, kStep, r, gw, 0, weights);
      return weights[static_cast<std::size_t>(s)] / (kStep * kStep);
    });
  }
  return result;
}

struct PhiCase {
  const char* name;
  std::string circle;  // R, THETA, GW
  // The same radius and gap as in the text of circle, as numbers for the reference. The two must
  // agree, and THETA in the text must stay 0 because Quarter fixes the dividing line at y = 0.
  double r, gw;
  double inner, outer;  // the expected S1 = S2 and S3 = S4; < 0: not given
};

class PhiRun : public ::testing::TestWithParam<PhiCase> {};

// The signals are compared with the quartered sums, and those sums with fixed figures, so a slip
// made alike in the engine and in Quarter would still show against the figures.
TEST_P(PhiRun, SegmentsReceiveTheQuarteredPixelSums) {
  const PhiCase& c = GetParam();
  const ZoomRun run =
      RunFourElements({{"Quad/Split/Phi/Diff", "P"}, {"DCX,DCY", "0 0"}, {"R,THETA,GW", c.circle}});
  ASSERT_RAN(run);
  const double power = run.blocks[0].xpower;
  std::map<int, double> s = Signals(run);
  const std::array<double, 4> reference = PhiReference(c.r, c.gw);
  for (int id = 1; id <= 4; ++id) {
    EXPECT_NEAR(s[id], reference[static_cast<std::size_t>(id - 1)] * power, 1e-6) << id;
  }
  if (c.inner >= 0) {
    EXPECT_NEAR(reference[0], c.inner, 1e-6);
    EXPECT_NEAR(reference[1], c.inner, 1e-6);
  }
  if (c.outer >= 0) {
    EXPECT_NEAR(reference[2], c.outer, 1e-6);
  }
}

// Without a gap the four segments add up to 2 * (0.432067 + 0.067512) = 0.999158; the missing
// 0.0008 lies in the dropped squares. In the last case the inner edge is at 5 - 10 / 2 = 0, so S1
// and S2 expect nothing, and -1 skips the outer figure.
INSTANTIATE_TEST_SUITE_P(Circles, PhiRun,
                         ::testing::Values(PhiCase{"NoGap", "100 0 0", 100, 0, 0.432067, 0.067512},
                                           PhiCase{"Gap10", "100 0 10", 100, 10, 0.379881,
                                                   0.053581},
                                           PhiCase{"RadiusHalfTheGap", "5 0 10", 5, 10, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetectorRun, PhiWithoutGapFallsShortOfTheContinuousSegmentsByTheDroppedSquares) {
  const std::array<double, 4> reference = PhiReference(100, 0);
  // The Gaussian holds 1 - exp(-2) of its power within r = w, and the line halves it: 0.432332
  // inside and 0.067668 outside for each half. The quartered sums fall short of these by about
  // 0.00027 and 0.00016.
  const double inner = (1 - std::exp(-2.0)) / 2, outer = std::exp(-2.0) / 2;
  EXPECT_LT(reference[0], inner);
  EXPECT_NEAR(reference[0], inner, 5e-4);
  EXPECT_NEAR(reference[2], outer, 5e-4);
}

// The shares follow the squared cosine and sine of the angle between polarization and detector: at
// 30 degrees apart cos^2 = 0.75 and sin^2 = 0.25, at 0 degrees apart 1 and 0.
struct DifferentialCase {
  const char* name;
  std::string theta;
  double s1, s2;
};

class DifferentialRun : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(DifferentialRun, SplitsLinearPolarizationAt30Degrees) {
  const DifferentialCase& c = GetParam();
  const ZoomRun run = RunZoom(
      Beam("0 0", "30 0") +
      Detector(
          {{"Quad/Split/Phi/Diff", "D"}, {"THETA", c.theta}, {"ID numbers for S1,S2", "1 2"}}) +
      Print({1, 2}));
  ASSERT_RAN(run);
  // A polarization at 30 degrees puts power into both components, so the total is their sum and
  // not XPOWER alone.
  const double power = run.blocks[0].xpower + run.blocks[0].ypower;
  std::map<int, double> s = Signals(run);
  EXPECT_NEAR(s[1], c.s1 * power, 1e-5);
  EXPECT_NEAR(s[2], c.s2 * power, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Angles, DifferentialRun,
                         ::testing::Values(DifferentialCase{"Theta0", "0", 0.75, 0.25},
                                           DifferentialCase{"Theta30", "30", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Step mode reads the same command file, pauses at the keyboard (RETURN at the end of the input
// goes on) and prints the same signals into SIGNALS.DAT.
TEST(DetectorRun, StepModeGivesTheSignalsOfZoomMode) {
  // The beam is off the detector's centre, and the elements are turned and longer than they are
  // wide, so the four signals are not alike and a swapped pair would be noticed.
  const std::string commands = "!!!!!\n" + Beam("0 20") +
                               Detector({{"Quad/Split/Phi/Diff", "Q"},
                                         {"DCX,DCY,THETA", "5 0 30"},
                                         {"LX,LY,GW", "300 200 10"},
                                         {"ID numbers for S1,S2", "1 2"},
                                         {"ID numbers for S3,S4", "3 4"}}) +
                               Print({1, 2, 3, 4}) + Block("End of session", "QUIT");
  const ZoomRun zoom = RunZoomSession(commands);
  ASSERT_RAN(zoom);
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands);
  // Forty newlines answer the pauses of Step mode; the remaining arguments are the ordinary ones
  // of a Zoom run.
  const EngineRun step =
      RunEngineBinary(dir.path(), {"RUN", "STEP", "256", "101", "NoRays"}, std::string(40, '\n'));
  ASSERT_EQ(step.exitStatus, 0) << step.out;
  const std::vector<SignalRecord> zoomRecords = SignalRecords(zoom.signalsText);
  const std::vector<SignalRecord> stepRecords = SignalRecords(dir.Read("RUN/SIGNALS.DAT"));
  // Guards the loop below: two empty lists would otherwise agree.
  ASSERT_EQ(zoomRecords.size(), 4u) << zoom.signalsText;
  ASSERT_EQ(stepRecords.size(), zoomRecords.size());
  for (std::size_t n = 0; n < zoomRecords.size(); ++n) {
    EXPECT_EQ(stepRecords[n].id, zoomRecords[n].id);
    // Exact equality is meant: both runs have to print the same digits.
    EXPECT_EQ(stepRecords[n].value, zoomRecords[n].value);
  }
  // Shows that the second run really paused, and so was in Step mode.
  EXPECT_NE(step.out.find("Press RETURN to continue..."), std::string::npos) << step.out;
}

// MEAS: FWHM of exp(-2 r^2/w^2) in several directions.
std::string Measure(const KeyLines& lines) { return Block("Measure peak and FWHM", "MEAS", lines); }

// The angle has to be formatted just as in the log, for example "Theta= 45.00     FWHM=". If the
// line is absent the result is NAN, which fails any EXPECT_NEAR, so callers need no check of their
// own.
double LoggedFwhm(const std::string& log, double theta) {
  char key[32];
  std::snprintf(key, sizeof key, "Theta=%6.2f     FWHM=", theta);
  const auto at = log.find(key);
  return at == std::string::npos ? NAN : std::stod(log.substr(at + std::string(key).size(), 14));
}

// Each direction adds three lines: "C", the angle and the ID its width is stored under, here 10 to
// 13. A final "R" leaves this loop of directions.
TEST(MeasureRun, FwhmOfTheGaussianIsTheSameInEveryDirection) {
  KeyLines lines = {{"Include Z-component", "N"}, {"ID numbers of PEAK I,X,Y", "1 2 3"}};
  const std::vector<double> angles = {0, 45, 90, 180};
  for (std::size_t n = 0; n < angles.size(); ++n) {
    lines.push_back({"Compute/Return", "C"});
    lines.push_back({"Theta", std::to_string(angles[n])});
    lines.push_back({"ID number for FWHM", std::to_string(10 + n)});
  }
  lines.push_back({"Compute/Return", "R"});
  const ZoomRun run = RunZoom(Beam() + Measure(lines) + Print({1, 2, 3, 10, 11, 12, 13}));
  ASSERT_RAN(run);
  // exp(-2 r^2/w^2) = 1/2 at r = w sqrt(ln 2 / 2), and the full width is twice that: 117.741 for w
  // = 100.
  const double fwhm = kW * std::sqrt(2 * std::log(2.0));
  EXPECT_NEAR(fwhm, 117.741, 1e-3);
  std::map<int, double> s = Signals(run);
  for (std::size_t n = 0; n < angles.size(); ++n) {
    // The tolerance is far below a pixel: along an axis a width in whole pixels would be 30 *
    // 3.90625 = 117.19, already 0.55 off, so the half-maximum points have to be found between the
    // samples.
    EXPECT_NEAR(LoggedFwhm(run.log, angles[n]), fwhm, 0.3) << angles[n] << run.log;
    EXPECT_NEAR(s[10 + static_cast<int>(n)], fwhm, 0.3) << angles[n];
  }
  // The peak is the pixel at the origin, where the Gaussian's samples reach their largest value.
  EXPECT_NEAR(s[2], 0, 1e-9);
  EXPECT_NEAR(s[3], 0, 1e-9);
  // A Gaussian of unit power has the peak 2 / (pi w^2) = 6.37e-5, so the tolerance is given
  // relative to it; a fixed one such as 1e-3 would accept even 0.
  EXPECT_NEAR(s[1], 2 / (kPi * kW * kW), 1e-3 * 2 / (kPi * kW * kW));
}

// An empty mesh measures as any other result on it: its peak is 0 at the centre, its width 0;
// the run goes on, and stderr says once that the mesh was empty.
TEST(MeasureRun, AllZeroMapHasItsPeakAtTheCentreAndEveryWidthZero) {
  // There is no BEAM block before MEAS, so the mesh still holds its initial zeros.
  const ZoomRun run = RunZoom(Measure({{"Include Z-component", "N"},
                                       {"ID numbers of PEAK I,X,Y", "1 2 3"},
                                       {"Compute/Return", "C"},
                                       {"Theta", "0"},
                                       {"ID number for FWHM", "4"},
                                       {"Compute/Return", "R"}}));
  EXPECT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  EXPECT_NE(run.log.find("Peak Intensity=0.000E+00   XPEAK=          0.00   YPEAK=          0.00"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Theta=  0.00     FWHM=          0.00"), std::string::npos) << run.log;
  // Comparing the whole list, not searching for the text, also fails when the warning is repeated
  // or another one joins it.
  EXPECT_EQ(EngineLines(run.engine.err),
            std::vector<std::string>{"LUMAVERT: Warning: the mesh has been empty from the "
                                     "session's start (no BEAM or READ); MEAS ran on it, every "
                                     "result zero (working subdirectory RUN)"});
}

// WAVE: the wavefront errors of the three components.
std::string Wave(const std::string& ids) {
  return Block("Wavefront analysis", "WAVE", {{"SIGNAL ID for WFE X,Y,Z", ids}});
}

// The beam is polarized along x. Its error is computed, so it may differ from 0 by rounding, while
// the absent y and z components must give exactly 0.
TEST(WaveRun, FlatPhaseHasNoErrorAndAbsentComponentsReportZero) {
  const ZoomRun run = RunZoom(Beam() + Wave("1 2 3") + Print({1, 2, 3}));
  ASSERT_RAN(run);
  std::map<int, double> s = Signals(run);
  EXPECT_NEAR(s[1], 0, 1e-6);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 0);
  EXPECT_NE(run.log.find("wavefront error WFEZ is set to zero"), std::string::npos) << run.log;
}

TEST(WaveRun, TiltedGaussianHasTheErrorOfItsNormalizedIntegral) {
  const KeyLines seidel = {{"Aberrations", "S"},      {"Spherical C40", "0"},
                           {"Coma C31,Phi31", "0 0"}, {"Astigmatism C22,Phi22", "0 0"},
                           {"Curvature C20", "0"},    {"Distortion C11,Phi11", "0.1 0"}};
  // The aperture radius of 300 is also the length the distortion coefficient refers to: 0.1 waves
  // of tilt at r = 300. It cuts off nothing that matters, as the intensity there is exp(-18) of
  // the peak.
  const ZoomRun run = RunZoom(Beam("0 0", "0 0", seidel, "300 0") + Wave("1 2 3") + Print({1}));
  ASSERT_RAN(run);
  // The phase is k x with k = 2 pi * 0.1 / 300 = 0.0020944 per wavelength. Then k^2 w^2 / 2 =
  // 0.02193, the root of 1 - exp(-0.02193) is 0.1473, and dividing by 2 pi turns radians into
  // waves: 0.02344.
  const double k = 2 * kPi * 0.1 / 300;
  const double expected = std::sqrt(1 - std::exp(-k * k * kW * kW / 2)) / (2 * kPi);
  EXPECT_NEAR(expected, 0.023442, 1e-6);
  EXPECT_NEAR(Signals(run)[1], expected, 2e-5) << run.signalsText;
}

// PSIG.
std::string Psig(const KeyLines& lines) { return Block("Process signals", "PSIG", lines); }

// S(3) is never assigned and is therefore 0, so S(2) = S(2) / S(3) must leave the 7.5 in place;
// printing S(2) afterwards shows that it did.
TEST(SignalRun, DivisionByZeroChangesAndLogsNothing) {
  const ZoomRun run = RunZoom(Psig({{"Action", "="},
                                    {"S(i)=C              i,C", "2 7.5"},
                                    {"Action", "/"},
                                    {"S(i)=S(j)/S(k)    i,j,k", "2 2 3"},
                                    {"Action", "P"},
                                    {"Print S(i)            i", "2"},
                                    {"Action", "E"}}));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  EXPECT_EQ(run.log.find("Division:"), std::string::npos) << run.log;
  const std::vector<SignalRecord> records = SignalRecords(run.signalsText);
  ASSERT_EQ(records.size(), 1u) << run.signalsText;
  EXPECT_EQ(records[0].value, 7.5);
}

TEST(SignalRun, SessionThatNeverPrintsLeavesNoSignalsFile) {
  const ZoomRun run =
      RunZoom(Psig({{"Action", "="}, {"S(i)=C              i,C", "2 7.5"}, {"Action", "E"}}));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  // Assigning a signal does not create SIGNALS.DAT; only the "P" action, left out here, would.
  EXPECT_FALSE(run.hasSignals);
}

// A 75-column control or block line: `head` from column 1, ":" and the value when given.
std::string ControlLine(const std::string& head, const std::string& value = "",
                        const std::string& label = "") {
  std::string line = head;
  line.resize(24, ' ');
  // A value of one blank is not empty and still gets its ":", which the $TAGS line below makes use
  // of; an empty one leaves the colon out.
  if (!value.empty()) line += ": " + value;
  return HashColumnRecord(line, label) + "\n";
}

// A scan: the assigned constant (label 11, item 2) steps by 1.5 from 0 while below 4, and every
// turn prints it; TAG1 is the constant, TAG2 the address (item 1) of the same line.
TEST(SignalRun, JumpScanWritesOneRecordPerTurnWithTheTagValues) {
  // The turns print 0, 1.5 and 3. After each print the constant is raised: 1.5 and 3 are below 4
  // and jump back to label 10, 4.5 is not, so there are three records and no fourth.
  const std::string commands =
      ControlLine("$TAGS#11,ITEM2_#11,ITEM1", " ") + ControlLine("$", "", "10") +
      KeyLine("Process signals", "PSIG") + KeyLine("Action", "=") +
      KeyLine("S(i)=C              i,C", "7 0.0", "11") + KeyLine("Action", "P") +
      KeyLine("Print S(i)            i", "7") + KeyLine("Action", "E") +
      ControlLine("$INCREMENT#11,ITEM2...BY", "1.5") +
      ControlLine("$JUMP#10_IF#11,ITEM2.LT.", "4.0");
  const ZoomRun run = RunZoom(commands);
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  const std::vector<SignalRecord> records = SignalRecords(run.signalsText);
  ASSERT_EQ(records.size(), 3u) << run.signalsText;
  for (std::size_t n = 0; n < records.size(); ++n) {
    EXPECT_EQ(records[n].id, 7);
    // Exact comparison works because 0, 1.5 and 3 have exact binary values and fit in the printed
    // digits.
    EXPECT_EQ(records[n].value, 1.5 * static_cast<double>(n));
    // The tag holds the value the turn printed, not the next one, since $INCREMENT comes after the
    // PSIG block.
    EXPECT_EQ(records[n].tag1, 1.5 * static_cast<double>(n));
    EXPECT_EQ(records[n].tag2, 7);
  }
  // Columns: the address right-justified in 6-7, the three values in 12-27, 34-49 and 53-68.
  std::istringstream in(run.signalsText);
  std::string last;
  // Leaves the record of the last turn in last, the one with the value 3.
  for (std::string line; std::getline(in, line);) last = line;
  EXPECT_EQ(last, "      7       3.0000000             3.0000000          7.0000000    ");
}

// Command files the options refuse: the run ends with status 1 and an "ABORT:" line naming the
// value and the line.
struct RefusalCase {
  const char* name;
  // A callable, so the command text is put together when the test runs and not while the table is
  // being set up.
  std::function<std::string()> commands;
  std::string logged;
};

class RefusedCommandFile : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedCommandFile, EndsTheRunNamingTheLine) {
  const ZoomRun run = RunZoom(GetParam().commands());
  EXPECT_EQ(run.engine.exitStatus, 1) << run.engine.out;
  EXPECT_NE(run.log.find(GetParam().logged), std::string::npos) << run.log;
}

// Index 74 is column 75, where "#" stands. Blanking it keeps the line's length, so the missing
// mark is the only thing wrong with it.
std::string AssignmentWithoutHash() {
  std::string line = KeyLine("S(i)=C              i,C", "5 2.5");
  line.replace(74, 1, " ");
  return Psig({{"Action", "="}}) + line + KeyLine("Action", "E");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedCommandFile,
    ::testing::Values(
        RefusalCase{"DetectorIdOutsideTheArray",
                    [] {
                      return Beam() + Detector({{"Quad/Split/Phi/Diff", "D"},
                                                {"THETA", "0"},
                                                {"ID numbers for S1,S2", "1 120"}});
                    },
                    "ABORT: The signal ID 120 is outside 0 to 99 in line 17 of COMMAND.DAT"},
        RefusalCase{"QuadOfNegativeLength",
                    [] {
                      // The sign is checked for both lengths, and the message gives both, so this
                      // case makes LX negative and the next one LY.
                      return Beam() + Detector({{"Quad/Split/Phi/Diff", "Q"},
                                                {"DCX,DCY,THETA", "0 0 0"},
                                                {"LX,LY,GW", "-100 100 0"}});
                    },
                    "ABORT: Detector element size LX=-100.000000, LY=100.000000 is negative in "
                    "line 17 of COMMAND.DAT"},
        RefusalCase{"SplitOfNegativeWidth",
                    [] {
                      return Beam() + Detector({{"Quad/Split/Phi/Diff", "S"},
                                                {"DCX,DCY,THETA", "0 0 0"},
                                                {"LX,LY,GW", "100 -1e9 0"}});
                    },
                    "ABORT: Detector element size LX=100.000000, LY=-1.00000000E+09 is negative "
                    "in line 17 of COMMAND.DAT"},
        RefusalCase{"PhiOfNegativeRadius",
                    [] {
                      return Beam() + Detector({{"Quad/Split/Phi/Diff", "P"},
                                                {"DCX,DCY", "0 0"},
                                                {"R,THETA,GW", "-50 0 0"}});
                    },
                    "ABORT: Circle radius R=-50.0000000 is negative in line 17 of COMMAND.DAT"},
        RefusalCase{"UnknownDetectorLetter",
                    [] {
                      return Beam() + Detector({{"Quad/Split/Phi/Diff", "X"}});
                    },
                    "ABORT: Unknown detector type (not Q, S, P or D) in line 15 of"},
        RefusalCase{"MeasureZAnswerNeitherYesNorNo",
                    [] {
                      return Beam() + Measure({{"Include Z-component", "Q"}});
                    },
                    "ABORT: The Z-component answer is not Y or N in line 15 of COMMAND.DAT"},
        RefusalCase{"WaveIdNegative", [] { return Beam() + Wave("1 -2 3"); },
                    "ABORT: The signal ID -2 is outside 0 to 99 in line 15 of COMMAND.DAT"},
        RefusalCase{"AddressMadeOutOfRangeByAControlLine",
                    [] {
                      return ControlLine("$INCREMENT#12,ITEM1...BY", "115") +
                             Psig({{"Action", "="}}) +
                             KeyLine("S(i)=C              i,C", "5,NMAX", "12") +
                             KeyLine("Action", "E");
                    },
                    "ABORT: The signal ID 120 is outside 0 to 99 in line 6 of COMMAND.DAT"},
        RefusalCase{"AssignmentLineWithoutHash", AssignmentWithoutHash,
                    "ABORT: No \"#\" in the assignment in line 5 of COMMAND.DAT"},
        RefusalCase{"AssignmentWordMisspelt",
                    [] {
                      // "NMAXX" begins with the accepted word NMAX, so matching just the start of
                      // the word would let it through.
                      return Psig({{"Action", "="}, {"S(i)=C              i,C", "5 NMAXX"}});
                    },
                    "ABORT: The assigned value is neither a number nor NMAX, NMAY, LMAX or LMAY "
                    "in line 5 of COMMAND.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalRun, EndOfFileWhileTheAssignmentIsSoughtEndsTheRun) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", "!!!!!\n" + Psig({{"Action", "="}}));
  const EngineRun engine = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(engine.exitStatus, 1) << engine.out;
  EXPECT_NE(ReadSessionLog(dir, "RUN")
                .find("ABORT: COMMAND.DAT ended after line 4 while a parameter line was "
                      "expected"),
            std::string::npos)
      << ReadSessionLog(dir, "RUN");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
