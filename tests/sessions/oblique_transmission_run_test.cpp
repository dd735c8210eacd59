// Light that MLYR transmits at an angle into another medium, through the engine binary, against
// closed forms: the Fresnel equations of a bare interface and the characteristic matrix of a
// two-layer coating (lossless, so R + T = 1), and the transmitted Gaussian, whose 1/e radius in
// the plane of incidence is the incident one times cos(theta_t)/cos(theta_i) (times Nsub/Ninc in
// the emergent medium's wavelengths) while its peak intensity keeps the transmitted power. The
// beam's 1/e radius is a tenth of LMAX, so the transmitted spectrum falls between the samples of
// the incident one. Powers come from DTCT's differential module, printed by PSIG with 8 digits.
// Also: an emergent frame that catches no light leaves an empty mesh, and the warning the next
// option meets reaches stderr as well as SESSION.DAT. And GRAT's transmitted orders, whose spectra
// fall between the incident samples when the period does not divide the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kRadius = 60;  // 1/e amplitude radius of the incident beam, LMAX/10

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8f", v);
  return text;
}

// The angle of refraction from index 1 into `n`, in degrees.
double RefractedAngle(double theta, double n) {
  return std::asin(std::sin(Radians(theta)) / n) * 180 / kPi;
}

// A round Gaussian, polarised along Y (s, the plane of incidence being XZ) or X (p).
std::string GaussianBeam(char polarization, int points = 128) {
  const std::string mesh = std::to_string(points);
  return SimpleGaussianBlock({.radii = "60 60",
                              .aperture = "240 0",
                              .polarization = polarization == 's' ? "90 0" : "0 0",
                              .points = mesh + " " + mesh,
                              .lengths = "600 600"});
}

struct Film {
  double n, thickness;  // thickness in vacuum wavelengths
};

// MLYR on a stack of index nsub under the films (the first on the substrate), from index 1,
// its normal tilted by theta in the XZ plane; surfaces left alone.
std::string Multilayer(double nsub, const std::vector<Film>& films, const std::string& mode,
                       double nemerg, double theta, const std::string& emergent) {
  std::string text = Block("Multilayer structure", "MLYR") + KeyLine("Normalize by LAMBDA", "1") +
                     KeyLine("Nsub", Number(nsub)) +
                     KeyLine("Number of layers", std::to_string(films.size()));
  for (std::size_t j = 0; j < films.size(); ++j) {
    text += KeyLine("Layer#0" + std::to_string(j + 1) + "      Type (A-E)", "A") +
            KeyLine("Values", Number(films[j].n) + " 0") +
            KeyLine("Thickness", Number(films[j].thickness));
  }
  return text + KeyLine("Ninc", "1") + KeyLine("Compress incident", "NONE") +
         KeyLine("Entrance surface", "BARE") + KeyLine("Reflect or Transmit", mode) +
         KeyLine("Emergent environment's n", Number(nemerg)) +
         KeyLine("Decompress emergent", "NONE") + KeyLine("Exit surface", "BARE") +
         KeyLine("Stack's Theta,Phi,Psi", Number(theta) + " 0 0") +
         KeyLine("Emergent Theta,Phi,Psi", emergent) + KeyLine("Propagation distance", "0");
}

// The transmitted beam's frame: Z'' along the refracted direction.
std::string TransmittedFrame(double theta, double nsub) {
  return Number(theta - RefractedAngle(theta, nsub)) + " 0 0";
}

// The specular beam's frame.
std::string ReflectedFrame(double theta) { return Number(180 - 2 * theta) + " 180 0"; }

// MEAS storing the peak intensity at ID `id`.
std::string PeakMeasure(int id) {
  return Block("Measure peak and FWHM", "MEAS",
               {{"Include Z-component", "N"},
                {"ID numbers of PEAK I,X,Y", std::to_string(id) + " 0 0"},
                {"Compute/Return", "R"}});
}

std::string Print(int last) {
  std::vector<int> ids;
  for (int id = 1; id <= last; ++id) ids.push_back(id);
  return PrintSignalsBlock(ids);
}

// Reflectance of the films on the substrate from index 1 at angle theta by the product of the
// films' characteristic matrices with tilted admittances (n cos for s, n / cos for p).
double ClosedFormReflectance(double theta, char polarization, double nsub,
                             const std::vector<Film>& films) {
  using cd = std::complex<double>;
  const double sine = std::sin(Radians(theta));
  auto cosine = [&](double n) { return std::sqrt(1 - sine * sine / (n * n)); };
  auto admittance = [&](double n) { return polarization == 's' ? n * cosine(n) : n / cosine(n); };
  cd m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  for (auto film = films.rbegin(); film != films.rend(); ++film) {
    const double delta = 2 * kPi * film->n * film->thickness * cosine(film->n);
    const double eta = admittance(film->n);
    const cd i(0, 1);
    const cd a11 = std::cos(delta), a12 = i * std::sin(delta) / eta;
    const cd a21 = i * eta * std::sin(delta), a22 = std::cos(delta);
    const cd n11 = m11 * a11 + m12 * a21, n12 = m11 * a12 + m12 * a22;
    const cd n21 = m21 * a11 + m22 * a21, n22 = m21 * a12 + m22 * a22;
    m11 = n11, m12 = n12, m21 = n21, m22 = n22;
  }
  const double top = admittance(1), bottom = admittance(nsub);
  const cd b = m11 + m12 * bottom, c = m21 + m22 * bottom;
  return std::norm((top * b - c) / (top * b + c));
}

const std::vector<Film> kBare{};
// A two-layer antireflection coating on glass: index 2.0 on the substrate, 1.38 above it, each a
// quarter wave thick at normal incidence.
const std::vector<Film> kTwoLayers{{2.0, 0.125}, {1.38, 0.18115942}};

struct SplitCase {
  const char* name;
  double theta;
  char polarization;
  double nsub;
  const std::vector<Film>* films;
};

class PowerSplit : public ::testing::TestWithParam<SplitCase> {};

// The transmitted and the reflected beam, each from a fresh beam, in one run.
TEST_P(PowerSplit, ReflectedAndTransmittedPowersAreTheClosedForm) {
  const SplitCase& c = GetParam();
  const std::vector<Film>& films = *c.films;
  const ZoomRun run = RunZoomSession(
      "! split\n!!!!!\n" + GaussianBeam(c.polarization) + PowerDetector(1) +
      Multilayer(c.nsub, films, "T", c.nsub, c.theta, TransmittedFrame(c.theta, c.nsub)) +
      PowerDetector(3) + GaussianBeam(c.polarization) + PowerDetector(5) +
      Multilayer(c.nsub, films, "R", 1, c.theta, ReflectedFrame(c.theta)) + PowerDetector(7) +
      Print(8) + Quit());
  ASSERT_RAN(run);
  std::map<int, double> s = Signals(run);
  ASSERT_EQ(s.size(), 8u) << run.signalsText;
  const double transmitted = (s[3] + s[4]) / (s[1] + s[2]);
  const double reflected = (s[7] + s[8]) / (s[5] + s[6]);
  const double closedForm = ClosedFormReflectance(c.theta, c.polarization, c.nsub, films);
  EXPECT_NEAR(reflected, closedForm, 1e-4);
  EXPECT_NEAR(transmitted, 1 - closedForm, 1e-3);
  EXPECT_NEAR(reflected + transmitted, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, PowerSplit,
                         ::testing::Values(SplitCase{"Glass0S", 0, 's', 1.52, &kBare},
                                           SplitCase{"Glass10S", 10, 's', 1.52, &kBare},
                                           SplitCase{"Glass10P", 10, 'p', 1.52, &kBare},
                                           SplitCase{"Glass30S", 30, 's', 1.52, &kBare},
                                           SplitCase{"Glass30P", 30, 'p', 1.52, &kBare},
                                           SplitCase{"Glass45S", 45, 's', 1.52, &kBare},
                                           SplitCase{"Glass45P", 45, 'p', 1.52, &kBare},
                                           SplitCase{"Glass60S", 60, 's', 1.52, &kBare},
                                           SplitCase{"Glass60P", 60, 'p', 1.52, &kBare},
                                           SplitCase{"Glass70S", 70, 's', 1.52, &kBare},
                                           SplitCase{"Glass70P", 70, 'p', 1.52, &kBare},
                                           SplitCase{"Index2At30S", 30, 's', 2.0, &kBare},
                                           SplitCase{"Index2At45P", 45, 'p', 2.0, &kBare},
                                           SplitCase{"Index2At60S", 60, 's', 2.0, &kBare},
                                           SplitCase{"Index2At70S", 70, 's', 2.0, &kBare},
                                           SplitCase{"Index2At60P", 60, 'p', 2.0, &kBare},
                                           SplitCase{"TwoLayers30S", 30, 's', 1.52, &kTwoLayers},
                                           SplitCase{"TwoLayers45P", 45, 'p', 1.52, &kTwoLayers},
                                           SplitCase{"TwoLayers60S", 60, 's', 1.52, &kTwoLayers},
                                           SplitCase{"TwoLayers60P", 60, 'p', 1.52, &kTwoLayers}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BeamCase {
  const char* name;
  double theta, nsub;
};

class TransmittedGaussian : public ::testing::TestWithParam<BeamCase> {};

// DIAM = 2 sqrt((wx^2 + wy^2)/2) for a Gaussian of 1/e radii wx, wy; across the plane of
// incidence the radius is the incident one in the emergent medium's wavelengths, kRadius Nsub.
TEST_P(TransmittedGaussian, WidthAndPeakFollowTheRefraction) {
  const BeamCase& c = GetParam();
  const ZoomRun run = RunZoomSession(
      "! gaussian\n!!!!!\n" + GaussianBeam('s', 256) + PowerDetector(1) + PeakMeasure(3) +
      Multilayer(c.nsub, kBare, "T", c.nsub, c.theta, TransmittedFrame(c.theta, c.nsub)) +
      PowerDetector(4) + PeakMeasure(6) + Print(6) + Quit());
  ASSERT_RAN(run, 2u);
  std::map<int, double> s = Signals(run);
  ASSERT_EQ(s.size(), 6u) << run.signalsText;
  const double stretch =
      std::cos(Radians(RefractedAngle(c.theta, c.nsub))) / std::cos(Radians(c.theta));
  const double across = kRadius * c.nsub;
  const double diam = run.blocks[1].diam;
  const double along = std::sqrt(diam * diam / 2 - across * across);
  EXPECT_NEAR(along / across / stretch, 1, 1e-3) << diam;
  // The transmitted power spread over wx wy instead of kRadius^2.
  const double transmitted = (s[4] + s[5]) / (s[1] + s[2]);
  const double peak = transmitted / (stretch * c.nsub * c.nsub);
  EXPECT_NEAR(s[6] / s[3] / peak, 1, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Refractions, TransmittedGaussian,
    ::testing::Values(BeamCase{"Glass10", 10, 1.52}, BeamCase{"Glass30", 30, 1.52},
                      BeamCase{"Glass45", 45, 1.52}, BeamCase{"Glass60", 60, 1.52},
                      BeamCase{"Index2At30", 30, 2.0}, BeamCase{"Index2At60", 60, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A transmission grating of lands and grooves of equal width and a half-wave step (phase pi) at
// normal incidence, into a substrate that is the emergent medium: the plane-wave orders carry
// |c_m|^2 = 4/(pi^2 m^2) for odd m and nothing for even m, and the emergent mesh, direction cosines
// up to 0.213/Nsub, holds orders 1 and 3 on both sides. A period that is no divisor of LMAX puts
// the orders' spectra between the incident samples.
struct OrderCase {
  const char* name;
  std::string period, nsub;
};

class GratingOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GratingOrders, PowerOfTheOrdersOnTheMeshIsThePlaneWaveValue) {
  const OrderCase& c = GetParam();
  const double period = std::stod(c.period);
  const std::string half = Number(period / 2);
  const ZoomRun run = RunZoomSession("! orders\n!!!!!\n" +
                                     SimpleGaussianBlock({.radii = "60 60",
                                                          .aperture = "240 0",
                                                          .polarization = "45 0",
                                                          .points = "256 256",
                                                          .lengths = "600 600"}) +
                                     PowerDetector(1) +
                                     Block("Diffraction grating", "GRAT",
                                           {{"Reflection/Transmission", "T"},
                                            {"Parameters: A,B,C", "0 0 " + half},
                                            {"D,Period,Zeta", half + " " + c.period + " 0.5"},
                                            {"AL,AG", "1 1"},
                                            {"Nsub,Ninc", c.nsub + " 1"},
                                            {"Compress incident", "NONE"},
                                            {"Entrance surface", "BARE"},
                                            {"Emergent environment's n", c.nsub},
                                            {"Decompress emergent", "NONE"},
                                            {"Exit surface", "BARE"},
                                            {"Grating Theta,Phi,Psi", "0 0 0"},
                                            {"Emergent Theta,Phi,Psi", "0 0 0"},
                                            {"Propagation distance", "0"}}) +
                                     PowerDetector(3) + Print(4) + Quit());
  ASSERT_RAN(run, 2u);
  std::map<int, double> s = Signals(run);
  ASSERT_EQ(s.size(), 4u) << run.signalsText;
  const double firstAndThird = 2 * 4 / (kPi * kPi) * (1 + 1.0 / 9);
  EXPECT_NEAR((s[3] + s[4]) / (s[1] + s[2]), firstAndThird, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Substrates, GratingOrders,
                         ::testing::Values(OrderCase{"Period21InAir", "21", "1"},
                                           OrderCase{"Period21IntoGlass", "21", "1.5"},
                                           OrderCase{"Period22IntoGlass", "22", "1.5"},
                                           OrderCase{"Period21IntoIndex2", "21", "2.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An emergent frame that looks away from the light: the option ends normally with an empty mesh,
// and the run's end says so on stderr once, naming the element's block and the beam's.
struct EmptyFrameCase {
  const char* name;
  std::string block;
};

class EmptyEmergentFrame : public ::testing::TestWithParam<EmptyFrameCase> {};

TEST_P(EmptyEmergentFrame, WarnsInTheLogAndOnStandardError) {
  const ZoomRun run = RunZoomSession("! empty\n!!!!!\n" + GaussianBeam('s') + GetParam().block +
                                     PowerDetector(1) + Quit());
  ASSERT_RAN(run, 2u);
  EXPECT_EQ(run.blocks[1].xpower + run.blocks[1].ypower, 0);
  EXPECT_NE(run.log.find("Warning: Presently the mesh is empty"), std::string::npos) << run.log;
  // One line on stderr at the session's end, naming the element's block and the beam's.
  const std::string word = GetParam().block.substr(GetParam().block.find(": ") + 2, 4);
  const std::vector<std::string> lines = EngineLines(run.engine.err);
  ASSERT_EQ(lines.size(), 1u) << run.engine.err;
  EXPECT_TRUE(
      lines[0].starts_with("LUMAVERT: Warning: the mesh has been empty since " + word + " (line "))
      << lines[0];
  EXPECT_NE(lines[0].find(" of COMMAND.DAT); its light came from BEAM (line "), std::string::npos)
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; DTCT ran on it, every result zero (working subdirectory RUN)"))
      << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Elements, EmptyEmergentFrame,
    ::testing::Values(EmptyFrameCase{"MultilayerReflectionSeenFromBehind",
                                     Multilayer(1.52, kBare, "R", 1, 0, "0 0 0")},
                      EmptyFrameCase{"GratingTransmissionSeenFromBehind",
                                     Block("Diffraction grating", "GRAT",
                                           {{"Reflection/Transmission", "T"},
                                            {"Parameters: A,B,C", "0 0 10"},
                                            {"D,Period,Zeta", "10 20 0.5"},
                                            {"AL,AG", "1 1"},
                                            {"Nsub,Ninc", "1 1"},
                                            {"Compress incident", "NONE"},
                                            {"Entrance surface", "BARE"},
                                            {"Emergent environment's n", "1"},
                                            {"Decompress emergent", "NONE"},
                                            {"Exit surface", "BARE"},
                                            {"Grating Theta,Phi,Psi", "0 0 0"},
                                            {"Emergent Theta,Phi,Psi", "180 0 0"},
                                            {"Propagation distance", "0"}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
