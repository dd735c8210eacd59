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

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
