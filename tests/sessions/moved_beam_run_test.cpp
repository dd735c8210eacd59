// Beams moved onto a turned, shifted or tilted frame through the engine binary, against closed
// forms for a Gaussian of 1/e amplitude radius w (FWHM w sqrt(2 ln 2)) at LMAX/w = 10, where its
// spectrum holds only about three samples per 1/e radius:
// - CSYS T by theta about Y: the tilted plane cuts the beam obliquely, so its footprint along X'
//   is w/cos(theta) and XPOWER+YPOWER becomes P/cos(theta) for a beam polarized along Y (s) and
//   P cos(theta) along X (p), whose field is projected onto X'; the peak stays (s) or takes
//   cos^2(theta) (p). Tilted there and back, the beam is the one it was.
// - PROP with Reposition Y, a beam a fraction of a pixel off the centre, step after step: the
//   moves to the centre and back leave the beam as Reposition N carries it.
// - CSYS S by a fraction of a pixel keeps power and shape; CSYS R and RSCL resample bilinearly
//   and cost about (1/3)(dx/w)^2 of the power, as the reference says.
// Powers come from DTCT's differential module and peaks and widths from MEAS, printed by PSIG.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const double kFwhmPerRadius = std::sqrt(2 * std::log(2.0));

// A round Gaussian of 1/e radius w on points x points over `length` (10 w unless given),
// polarized along Y (s) or X (p), centred at `centre`.
std::string Gaussian(int w, int points, char polarization, const std::string& centre = "0 0",
                     int length = 0) {
  const std::string n = std::to_string(points);
  const std::string side = std::to_string(length > 0 ? length : 10 * w);
  return SimpleGaussianBlock({.centre = centre,
                              .radii = std::to_string(w) + " " + std::to_string(w),
                              .aperture = side + " 0",
                              .polarization = polarization == 's' ? "90 0" : "0 0",
                              .points = n + " " + n,
                              .lengths = side + " " + side});
}

// The peak into signal first, the FWHM along X and along Y into first + 1, first + 2.
std::string PeakAndWidths(int first) {
  return Block("Measure peak and FWHM", "MEAS",
               {{"Include Z-component", "N"},
                {"ID numbers of PEAK I,X,Y", std::to_string(first) + " 0 0"},
                {"Compute/Return", "C"},
                {"Theta", "0"},
                {"ID number for FWHM", std::to_string(first + 1)},
                {"Compute/Return", "C"},
                {"Theta", "90"},
                {"ID number for FWHM", std::to_string(first + 2)},
                {"Compute/Return", "R"}});
}

// Powers into 1, 2 and peak and widths into 3..5 before `change`, into 6, 7 and 8..10 after it.
std::string Measured(const std::string& beam, const std::string& change) {
  return "! moved\n!!!!!\n" + beam + PowerDetector(1) + PeakAndWidths(3) + change +
         PowerDetector(6) + PeakAndWidths(8) + PrintSignalsBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
         Quit();
}

std::string Tilt(double theta, double phi) {
  return Csys("T", "Theta0,Phi0,Psi0", std::to_string(theta) + " " + std::to_string(phi) + " 0");
}

// Runs with arrays of 512 points, so that the finer meshes fit.
std::map<int, double> MeasuredSignals(const std::string& commands, ZoomRun& run) {
  run = RunSession(commands, {"RUN", "ZOOM", "512", "101", "NoRays"});
  return Signals(run);
}

struct TiltCase {
  const char* name;
  int w, points;
  double theta;
  char polarization;
};

class TiltedFrame : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltedFrame, PowerFootprintAndPeakAreTheObliqueCut) {
  const TiltCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s =
      MeasuredSignals(Measured(Gaussian(c.w, c.points, c.polarization), Tilt(c.theta, 0)), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 10u) << run.signalsText;
  const double cosine = std::cos(Radians(c.theta));
  const bool s_ = c.polarization == 's';
  const double power = (s[6] + s[7]) / (s[1] + s[2]);
  EXPECT_NEAR(power / (s_ ? 1 / cosine : cosine), 1, 1e-3);
  const double fwhm = kFwhmPerRadius * c.w;
  EXPECT_NEAR(s[9] * cosine / fwhm, 1, 5e-3);
  EXPECT_NEAR(s[10] / fwhm, 1, 5e-3);
  EXPECT_NEAR(s[8] / s[3] / (s_ ? 1 : cosine * cosine), 1, 5e-3);
}

// LMAX/w = 10 throughout; the finer meshes hold the larger tilts (|sin theta| up to three quarters
// of the highest frequency a mesh holds) and the wider beam. Below w = 20 the beam's own spread
// of directions adds about 1e-3 (w/10)^-2 tan^2(theta)/3 to P/cos(theta).
INSTANTIATE_TEST_SUITE_P(Tilts, TiltedFrame,
                         ::testing::Values(TiltCase{"W10At20S", 10, 256, 20, 's'},
                                           TiltCase{"W10At20P", 10, 256, 20, 'p'},
                                           TiltCase{"W10At40S", 10, 256, 40, 's'},
                                           TiltCase{"W10At40P", 10, 256, 40, 'p'},
                                           TiltCase{"W20At40S", 20, 512, 40, 's'},
                                           TiltCase{"W20At60S", 20, 512, 60, 's'},
                                           TiltCase{"W20At60P", 20, 512, 60, 'p'},
                                           TiltCase{"W50At20S", 50, 512, 20, 's'},
                                           TiltCase{"W50At20P", 50, 512, 20, 'p'}),
                         [](const auto& info) { return std::string(info.param.name); });

class TiltedThereAndBack : public ::testing::TestWithParam<TiltCase> {};

// (theta, 180, 0) turns back what (theta, 0, 0) turned.
TEST_P(TiltedThereAndBack, GivesTheBeamItWas) {
  const TiltCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = MeasuredSignals(
      Measured(Gaussian(c.w, c.points, c.polarization), Tilt(c.theta, 0) + Tilt(c.theta, 180)),
      run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 10u) << run.signalsText;
  EXPECT_NEAR((s[6] + s[7]) / (s[1] + s[2]), 1, 1e-3);
  const double fwhm = kFwhmPerRadius * c.w;
  EXPECT_NEAR(s[9] / fwhm, 1, 5e-3);
  EXPECT_NEAR(s[10] / fwhm, 1, 5e-3);
  EXPECT_NEAR(s[8] / s[3], 1, 5e-3);
}

INSTANTIATE_TEST_SUITE_P(Tilts, TiltedThereAndBack,
                         ::testing::Values(TiltCase{"W10At40S", 10, 256, 40, 's'},
                                           TiltCase{"W10At40P", 10, 256, 40, 'p'},
                                           TiltCase{"W10At20P", 10, 256, 20, 'p'}),
                         [](const auto& info) { return std::string(info.param.name); });

// k steps of 4000/k in the direct Fresnel regime of a Gaussian (w = 50) 100 wavelengths, 16.67
// pixels, off the centre of 256 points over 1536 wavelengths.
std::string Steps(int k, const std::string& reposition) {
  std::string text;
  const std::string distance = std::to_string(4000 / k);
  for (int step = 0; step < k; ++step) {
    text += Block("Propagate in environment", "PROP",
                  {{"Propagation distance", distance},
                   {"Multiply curvature (Y/N)", "N"},
                   {"Reposition beam (Y/N)", reposition},
                   {"Propagation regime", "DFRNL"},
                   {"Smax", "0.5"},
                   {"Scalar/Quasi-vector", "SC"}});
  }
  return text;
}

struct StepsCase {
  const char* name;
  int steps;
};

class RepositionedSteps : public ::testing::TestWithParam<StepsCase> {};

// Moved to the centre and back at every step, the beam is the one carried without moving, and
// that one is the closed form: FWHM sqrt(2 ln 2) w(z), peak 2P/(pi w(z)^2).
TEST_P(RepositionedSteps, CarryTheBeamAsWithoutMoving) {
  const int k = GetParam().steps;
  const std::string beam = Gaussian(50, 256, 'p', "100 0", 1536);
  ZoomRun plain, moved;
  std::map<int, double> n = MeasuredSignals(Measured(beam, Steps(k, "N")), plain);
  std::map<int, double> y = MeasuredSignals(Measured(beam, Steps(k, "Y")), moved);
  ASSERT_RAN(plain);
  ASSERT_RAN(moved);
  ASSERT_EQ(n.size(), 10u) << plain.signalsText;
  ASSERT_EQ(y.size(), 10u) << moved.signalsText;
  const double diamN = plain.blocks.back().diam, diamY = moved.blocks.back().diam;
  EXPECT_NEAR(diamY / diamN, 1, 5e-3);
  EXPECT_NEAR(y[8] / n[8], 1, 5e-3);
  EXPECT_NEAR(y[9] / n[9], 1, 5e-3);
  EXPECT_NEAR(y[10] / n[10], 1, 5e-3);
  EXPECT_NEAR((y[6] + y[7]) / (y[1] + y[2]), 1, 1e-5);
  EXPECT_NEAR(moved.blocks.back().cenx, 100, 0.05);
  const double zR = kPi * 50 * 50, wz = 50 * std::sqrt(1 + (4000 / zR) * (4000 / zR));
  EXPECT_NEAR(diamN / (2 * wz), 1, 5e-3);
  EXPECT_NEAR(n[8] / (2 * (n[1] + n[2]) / (kPi * wz * wz)), 1, 5e-3);
  EXPECT_NEAR(n[10] / (kFwhmPerRadius * wz), 1, 5e-3);
}

INSTANTIATE_TEST_SUITE_P(Steps, RepositionedSteps,
                         ::testing::Values(StepsCase{"Ten", 10}, StepsCase{"Hundred", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Gaussian of w = 40 at `beam` on 256 points over 640 wavelengths, a general lens at `lens`
// (NA1,NA2,FL `lens values`) with its curvature kept beside the mesh, and PROP over `distance`:
// powers into 1, 2 before and 3, 4 after.
std::string ThroughLensByProp(const std::string& beam, const std::string& lens,
                              const std::string& lensValues, const std::string& distance) {
  return "! lens\n!!!!!\n" +
         SimpleGaussianBlock({.centre = beam,
                              .radii = "40 40",
                              .aperture = "160 0",
                              .points = "256 256",
                              .lengths = "640 640"}) +
         PowerDetector(1) +
         Block("Lens", "LENS",
               {{"Type", "GENL"},
                {"LCX,LCY", lens},
                {"NA1,NA2,FL", lensValues},
                {"Aberrations", "N"},
                {"Scalar/Quasi-vector", "SC"},
                {"Multiply curvature (Y/N)", "N"}}) +
         PropBlock(distance, "DFRNL") + PowerDetector(3) + PrintSignals(4) + Quit();
}

// The lens focuses the beam at FL = 2000 and PROP carries it to the focus.
std::string FocusedByProp(const std::string& beam, const std::string& lens) {
  return ThroughLensByProp(beam, lens, "0 0.2 2000", "2000");
}

struct CurvatureCentreCase {
  const char* name;
  std::string beam, lens;
  double cenx, ceny;  // the curvature centre, where the focus lands
};

class CurvatureCentre : public ::testing::TestWithParam<CurvatureCentreCase> {};

// The focus of a curvature kept beside the mesh is the centred one, FL/(pi w) in 1/e radius,
// moved to the curvature centre, with the power kept, wherever that centre lies between the
// samples of the pupil's mesh or of the focal one.
TEST_P(CurvatureCentre, FocusesAsCentredAtTheCentre) {
  const CurvatureCentreCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = MeasuredSignals(FocusedByProp(c.beam, c.lens), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 4u) << run.signalsText;
  EXPECT_NEAR((s[3] + s[4]) / (s[1] + s[2]), 1, 1e-4);
  const double waist = 2000 / (kPi * 40);
  EXPECT_NEAR(run.blocks.back().diam / (2 * waist), 1, 5e-3);
  EXPECT_NEAR(run.blocks.back().cenx, c.cenx, 0.02);
  EXPECT_NEAR(run.blocks.back().ceny, c.ceny, 0.02);
}

// The pupil's pixel is 2.5 wavelengths, the focal mesh's 3.125.
INSTANTIATE_TEST_SUITE_P(
    Centres, CurvatureCentre,
    ::testing::Values(CurvatureCentreCase{"OnASample", "0 0", "0 0", 0, 0},
                      CurvatureCentreCase{"HalfAPixel", "1.25 1.25", "1.25 1.25", 1.25, 1.25},
                      CurvatureCentreCase{"PartsOfAPixel", "0.325 2.2", "0.325 2.2", 0.325, 2.2},
                      CurvatureCentreCase{"WholePupilPixel", "2.5 0", "2.5 0", 2.5, 0},
                      CurvatureCentreCase{"BeamOffTheLens", "64 0", "1.25 1.25", 1.25, 1.25}),
    [](const auto& info) { return std::string(info.param.name); });

// The lens, of focal length `fl`, NA2 0.6 wide so that its aperture cuts nothing, and PROP over
// `distance` where that makes the beam diverge from the lens's centre: backward from a converging
// lens, forward from a diverging one.
std::string DivergedByProp(const std::string& beam, const std::string& lens, int fl, int distance) {
  return ThroughLensByProp(beam, lens, (fl > 0 ? "0 0.6 " : "0 -0.6 ") + std::to_string(fl),
                           std::to_string(distance));
}

struct DivergingCase {
  const char* name;
  std::string beam, lens;
  double bx, by, xc, yc;  // the beam's centre and the curvature centre (the lens's)
  int fl = 500, distance = -500;
};

class DivergingCurvatureCentre : public ::testing::TestWithParam<DivergingCase> {};

// A beam diverging from a curvature centre kept beside the mesh grows about that centre by
// M = 1 + d/FL (here 2), x -> XC + M (x - XC), with its power, wherever the centre lies between
// the samples: its centroid and DIAM are those the lens left, magnified so. Where the beam is
// centred on the lens its 1/e radius is the Gaussian's, w0 sqrt(M^2 + (d/zR)^2) (within 0.13 %
// of the magnified M w0 at zR = pi 40^2 and d = 500), which DIAM gives as 2 sqrt(2 <r^2>) = 2 w;
// off the lens, the lens's own pupil mapping (the sine condition) reshapes the beam first.
TEST_P(DivergingCurvatureCentre, GrowsAboutTheCentre) {
  const DivergingCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = MeasuredSignals(DivergedByProp(c.beam, c.lens, c.fl, c.distance), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 4u) << run.signalsText;
  ASSERT_GE(run.blocks.size(), 2u);
  EXPECT_NEAR((s[3] + s[4]) / (s[1] + s[2]), 1, 1e-4);
  const double d = std::abs(c.distance), m = 1 + d / std::abs(c.fl), zR = kPi * 40 * 40;
  const StatusBlock& lens = run.blocks[run.blocks.size() - 2];
  const StatusBlock& after = run.blocks.back();
  EXPECT_NEAR(after.lmax, m * 640, 1e-3);
  EXPECT_NEAR(lens.lmax, 640, 1e-3);
  EXPECT_NEAR(after.diam / (m * lens.diam), 1, 1e-3);
  EXPECT_NEAR(after.cenx, c.xc + m * (lens.cenx - c.xc), 0.02);
  EXPECT_NEAR(after.ceny, c.yc + m * (lens.ceny - c.yc), 0.02);
  // The magnification is geometric: it leaves out the Gaussian's diffraction term, (d/zR)^2
  // beside M^2, so w(z) is checked only where that term is under 1 % of it.
  if (c.bx == c.xc && c.by == c.yc && d / zR < 0.1 * m) {
    const double wz = 40 * std::sqrt(m * m + (d / zR) * (d / zR));
    EXPECT_NEAR(after.diam / (2 * wz), 1, 5e-3);
    EXPECT_NEAR(after.cenx, c.bx, 0.02);
    EXPECT_NEAR(after.ceny, c.by, 0.02);
  }
}

// The new mesh's pixel is 5 wavelengths: the centre at 50 moves the field by whole pixels, at
// 1.25 by a quarter of one.
INSTANTIATE_TEST_SUITE_P(
    Centres, DivergingCurvatureCentre,
    ::testing::Values(DivergingCase{"OnASample", "0 0", "0 0", 0, 0, 0, 0},
                      DivergingCase{"WholePixels", "50 0", "50 0", 50, 0, 50, 0},
                      DivergingCase{"HalfAPixel", "1.25 1.25", "1.25 1.25", 1.25, 1.25, 1.25, 1.25},
                      DivergingCase{"PartsOfAPixel", "0.325 2.2", "0.325 2.2", 0.325, 2.2, 0.325,
                                    2.2},
                      DivergingCase{"BeamOffTheLens", "64 0", "1.25 1.25", 64, 0, 1.25, 1.25},
                      DivergingCase{"DivergingLens", "50 0", "50 0", 50, 0, 50, 0, -500, 500},
                      // M = 1.5 on a new pixel of 3.75: a move of 6 2/3 pixels.
                      DivergingCase{"HalfAgainFarOut", "50 0", "50 0", 50, 0, 50, 0, 2000, -1000}),
    [](const auto& info) { return std::string(info.param.name); });

// A laser diode (FWHM angles 1 and 2 degrees) 500 wavelengths before its waists, its curvature
// kept beside the mesh about its centre, carried to the waists by PROP: there it is the waists'
// Gaussian, 1/e radii 0.1874/tan(pi PHI/360), at the centre, with its power, wherever the centre
// lies among the samples (a pixel is 300/256 wavelengths).
std::string DiodeToItsWaists(const std::string& centre) {
  return "! diode\n!!!!!\n" +
         Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "LD"},
                {"Index of environment", "1.0"},
                {"BCX,BCY", centre},
                {"PHI,PSI,DELTA", "1 2 0"},
                {"Orientation angle THETA", "0"},
                {"Distance from waist Z0", "-500"},
                {"NMAX,NMAY", "256 256"},
                {"LMAX,LMAY", "300 300"}}) +
         PowerDetector(1) + PropBlock("500", "DFRNL") + PowerDetector(3) + PrintSignals(4) + Quit();
}

class DiodeCentre : public ::testing::TestWithParam<CurvatureCentreCase> {};

TEST_P(DiodeCentre, ReachesItsWaistsAtTheCentre) {
  const CurvatureCentreCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = MeasuredSignals(DiodeToItsWaists(c.beam), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 4u) << run.signalsText;
  EXPECT_NEAR((s[3] + s[4]) / (s[1] + s[2]), 1, 1e-3);
  const double w1 = 0.1874 / std::tan(kPi / 360), w2 = 0.1874 / std::tan(2 * kPi / 360);
  // DIAM is 2 sqrt(2 <r^2>), and a Gaussian of 1/e amplitude radius w has <x^2> = w^2/4.
  EXPECT_NEAR(run.blocks.back().diam / std::sqrt(2 * (w1 * w1 + w2 * w2)), 1, 5e-3);
  EXPECT_NEAR(run.blocks.back().cenx, c.cenx, 0.02);
  EXPECT_NEAR(run.blocks.back().ceny, c.ceny, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Centres, DiodeCentre,
                         ::testing::Values(CurvatureCentreCase{"OnASample", "0 0", "", 0, 0},
                                           CurvatureCentreCase{"HalfAPixel", "0.5859375 0.5859375",
                                                               "", 0.5859375, 0.5859375}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Gaussian of w = 50 tilted to the direction sine 0.05 (Distortion C11 = 10 over RA = 200), on
// 256 points over 1280 wavelengths, carried 10 x 400 wavelengths in the direct Fresnel regime:
// its centroid walks Z tan(theta) = 200.25 along X with Reposition Y as with N. Each step's
// centroid, 20.025 more, lies within LocateOnMesh's rounding of a whole pixel (5 wavelengths),
// where copying the samples there and back walked the beam 2e-3 short a step (200.23).
std::string TiltedGaussian() {
  return Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", "0 0") +
         KeyLine("1/e radii Rmin,Rmax", "50 50") + KeyLine("RA,THETA", "200 0") +
         KeyLine("Aberrations", "S") + KeyLine("Spherical C40", "0") +
         KeyLine("Coma C31,Phi31", "0 0") + KeyLine("Astigmatism C22,Phi22", "0 0") +
         KeyLine("Curvature C20", "0") + KeyLine("Distortion C11,Phi11", "10 0") +
         KeyLine("Polarization RHO,ETA", "0 0") + KeyLine("NMAX,NMAY", "256 256") +
         KeyLine("LMAX,LMAY", "1280 1280");
}

TEST(RepositionedTiltedSteps, WalkAsWithoutMoving) {
  const std::string stepsY = Steps(10, "Y"), stepsN = Steps(10, "N");
  const ZoomRun moved = RunZoomSession("! tilted\n!!!!!\n" + TiltedGaussian() + stepsY + Quit());
  const ZoomRun plain = RunZoomSession("! tilted\n!!!!!\n" + TiltedGaussian() + stepsN + Quit());
  ASSERT_RAN(moved, 11u);
  ASSERT_RAN(plain, 11u);
  const double walk = 4000 * std::tan(std::asin(0.05));
  EXPECT_NEAR(walk, 200.25, 5e-3);
  EXPECT_NEAR(moved.blocks.back().cenx, walk, 5e-3);
  EXPECT_NEAR(plain.blocks.back().cenx, walk, 5e-3);
  EXPECT_NEAR(moved.blocks.back().diam, plain.blocks.back().diam, 0.05);
}

// A Gaussian of w = 8 on 256 points over 160 wavelengths: dx/w = 1/12.8.
constexpr int kSpatialRadius = 8;
constexpr double kSpacingPerRadius = 160.0 / 256 / kSpatialRadius;

struct SpatialCase {
  const char* name;
  std::string change;
  // The power a bilinear resampling costs, in units of (dx/w)^2: fx(1 - fx) + fy(1 - fy) where
  // every point falls at the fractions fx, fy of a pixel, 1/3 where a turn spreads them evenly;
  // 0 for a move that keeps the light.
  double cost;
  // Where the cost is 0, the beam's centre from the nearest pixel afterwards, in pixels.
  double offX = 0, offY = 0;
};

class SpatialResampling : public ::testing::TestWithParam<SpatialCase> {};

TEST_P(SpatialResampling, CostsWhatTheReferenceSays) {
  const SpatialCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s =
      MeasuredSignals(Measured(Gaussian(kSpatialRadius, 256, 'p', "0 0", 160), c.change), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 10u) << run.signalsText;
  const double loss = 1 - (s[6] + s[7]) / (s[1] + s[2]);
  const double expected = c.cost * kSpacingPerRadius * kSpacingPerRadius;
  if (c.cost == 0) {
    EXPECT_NEAR(loss, 0, 1e-5);
    // MEAS takes the peak at the brightest pixel, which a move by (dx, dy) puts that far from
    // the beam's centre.
    const double off = (c.offX * c.offX + c.offY * c.offY) * kSpacingPerRadius * kSpacingPerRadius;
    EXPECT_NEAR(s[8] / s[3] / std::exp(-2 * off), 1, 1e-4);
    EXPECT_NEAR(s[9] / s[4], 1, 5e-3);
    EXPECT_NEAR(s[10] / s[5], 1, 5e-3);
  } else {
    EXPECT_NEAR(loss / expected, 1, 0.15) << loss;
  }
}

// 0.3125 and 0.15625 wavelengths are half and a quarter of a pixel.
INSTANTIATE_TEST_SUITE_P(
    Changes, SpatialResampling,
    ::testing::Values(
        SpatialCase{"ShiftByPartsOfAPixel", Csys("S", "Xc,Yc", "0.3125 0.15625"), 0, 0.5, 0.25},
        SpatialCase{"ShiftThereAndBack",
                    Csys("S", "Xc,Yc", "0.3125 0.15625") + Csys("S", "Xc,Yc", "-0.3125 -0.15625"),
                    0},
        SpatialCase{"RotateBy30", Csys("R", "Theta", "30"), 1.0 / 3},
        SpatialCase{"RotateThereAndBack", Csys("R", "Theta", "30") + Csys("R", "Theta", "330"),
                    2.0 / 3},
        SpatialCase{"RescaleOntoAShiftedMesh",
                    Block("Rescale the mesh", "RSCL",
                          {{"Xc,Yc,Theta", "0.3125 0.15625 0"},
                           {"NMAX0,NMAY0", "256 256"},
                           {"LMAX0,LMAY0", "160 160"}}),
                    0.25 + 0.1875},
        SpatialCase{"RescaleOntoATurnedMesh",
                    Block("Rescale the mesh", "RSCL",
                          {{"Xc,Yc,Theta", "0 0 30"},
                           {"NMAX0,NMAY0", "256 256"},
                           {"LMAX0,LMAY0", "160 160"}}),
                    1.0 / 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A uniform disc of radius 40 on 100 points over 500 wavelengths (8 pixels per radius), whose
// sharp rim fills the mesh's band, through the resampling paths a user meets it on, as the
// reference gives them: CSYS S keeps its power and shows the ringing of its band-limited samples
// moved by half a pixel (its brightest sample against the plateau); CSYS R and RSCL resample it
// bilinearly and lose a share of it at its rim.
struct DiscChange {
  const char* name;
  std::string change;
  double power;  // after the change, of the disc's
  double peak;   // the brightest sample after the change, of the plateau
};

void PrintTo(const DiscChange& c, std::ostream* os) { *os << c.name; }

class DiscResampling : public ::testing::TestWithParam<DiscChange> {};

TEST_P(DiscResampling, CostsWhatTheReferenceSays) {
  const DiscChange& c = GetParam();
  const std::string disc = UniformDiscBlock("40", "100", "500");
  ZoomRun run;
  std::map<int, double> s = MeasuredSignals(Measured(disc, c.change), run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 10u) << run.signalsText;
  EXPECT_NEAR((s[6] + s[7]) / (s[1] + s[2]), c.power, 5e-4);
  EXPECT_NEAR(s[8] / s[3], c.peak, 5e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Disc, DiscResampling,
    ::testing::Values(DiscChange{"ShiftByHalfAPixelAlongX", Csys("S", "Xc,Yc", "2.5 0"), 1, 1.271},
                      DiscChange{"ShiftByHalfAPixel", Csys("S", "Xc,Yc", "2.5 2.5"), 1, 1.480},
                      DiscChange{"RotateBy30", Csys("R", "Theta", "30"), 0.9514, 1},
                      DiscChange{"RotateBy45", Csys("R", "Theta", "45"), 0.9527, 1},
                      DiscChange{"RescaleOntoAShiftedMesh",
                                 Block("Rescale the mesh", "RSCL",
                                       {{"Xc,Yc,Theta", "2.5 2.5 0"},
                                        {"NMAX0,NMAY0", "100 100"},
                                        {"LMAX0,LMAY0", "500 500"}}),
                                 0.9277, 1},
                      DiscChange{"RescaleOntoATurnedMesh",
                                 Block("Rescale the mesh", "RSCL",
                                       {{"Xc,Yc,Theta", "0 0 30"},
                                        {"NMAX0,NMAY0", "100 100"},
                                        {"LMAX0,LMAY0", "500 500"}}),
                                 0.9514, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
