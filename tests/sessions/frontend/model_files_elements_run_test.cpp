// The models of the mirror, polarization element, biprism, grating and multilayer through the
// engine binary, as the beam, lens and plot models are: written by the front end's writer, run in
// Zoom mode and read back unchanged, with defaults, a second set of values and every branch (a
// grating from a coefficient file and from grooves; stacks of 0, 3 and 1 layers, the last grown and
// then shrunk). Known answers catch a value in the wrong slot: a metal mirror's reflectance, a
// tilted polarizer's transmission, bare glass's reflectance and a binary phase grating's first
// orders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/grating_files.h"
#include "tests/support/model_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
const Placed kBeam{"Beam", {}};

// The coefficient file the grating model names by default: a transmission grating of period 20
// whose orders are those of a rectangular pi phase step.
void WriteGratingFile(const std::filesystem::path& directory) {
  std::ofstream(directory / "GRT1.DAT") << RectangularGratingFile(20, 0.1f, 0.5).Ascii();
}

INSTANTIATE_TEST_SUITE_P(
    ElementDefaults, ModelRun,
    ::testing::Values(ModelCase{"FlatMirror",
                                {kBeam, {"FlatMirror", {}}},
                                {"Mirror's refractive index: (n,k)=( 0.2000, 3.5000)",
                                 "Direction of mirror normal: Theta=180.0000"}},
                      ModelCase{"PolarizationElement",
                                {kBeam, {"PolarizationElement", {}}},
                                {"RA=    500.00", "(ALPHA,PHIA)=(1.000000,   0.000)"}},
                      ModelCase{"Biprism",
                                {kBeam, {"Biprism", {}}},
                                {"Prism #1:    PCX=   -250.00", "Prism #2:    PCX=    250.00",
                                 "Emergent direction:  THETA=  1.00        PHI=180.00"}},
                      ModelCase{"Grating",
                                {kBeam, {"Grating", {}}},
                                {"Transmission coefficients imported from ASCII  file GRT1.DAT"},
                                WriteGratingFile},
                      ModelCase{
                          "Multilayer",
                          {kBeam, {"Multilayer", {}}},
                          {"Substrate:        (n,k)= (  1.500000, 0.000000)", "Reflection mode"}}),
    ModelCaseName);

INSTANTIATE_TEST_SUITE_P(
    ElementSecondValues, ModelRun,
    ::testing::Values(
        ModelCase{"FlatMirror",
                  {kBeam,
                   {"FlatMirror",
                    {{"N", "1.5"},
                     {"K", "0.25"},
                     {"Theta0", "179"},
                     {"Phi0", "30"},
                     {"Z", Wavelengths(4000)},
                     {"Regime", "XFRNL"},
                     {"Smax", "0.3"}}}},
                  {"Mirror's refractive index: (n,k)=( 1.5000, 0.2500)",
                   "Direction of mirror normal: Theta=179.0000   Phi= 30.0000",
                   "Propagation distance=     4000.00", "Propagation regime: Extended Fresnel"}},
        ModelCase{"PolarizationElement",
                  {kBeam,
                   {"PolarizationElement",
                    {{"ACX", Wavelengths(10)},
                     {"RA", Wavelengths(300)},
                     {"Theta", "-45"},
                     {"Alpha", "0.5"},
                     {"PhiA", "90"},
                     {"Beta", "0.25"},
                     {"PhiB", "-30"}}}},
                  {"ACX=     10.00", "RA=    300.00   THETA= -45.000",
                   "(ALPHA,PHIA)=(0.500000,  90.000)", "(BETA,PHIB)=(0.250000, -30.000)"}},
        ModelCase{"Biprism",
                  {kBeam,
                   {"Biprism",
                    {{"PCX1", "0"},
                     {"PCY1", Wavelengths(-200)},
                     {"L1", Wavelengths(600)},
                     {"W1", Wavelengths(400)},
                     {"Theta1", "0.5"},
                     {"Phi1", "90"},
                     {"PCX2", "0"},
                     {"PCY2", Wavelengths(200)},
                     {"L2", Wavelengths(600)},
                     {"W2", Wavelengths(400)},
                     {"Theta2", "0.5"},
                     {"Phi2", "270"}}}},
                  {"PCY=   -200.00", "Length=    600.00    Width=    400.00",
                   "THETA=  0.50        PHI=270.00"}}),
    ModelCaseName);

// The grooves of a transmission grating of period 40 with a rectangular groove over half the
// period; Zeta 0.5 makes the groove a pi phase step.
Values BinaryPhaseGrooves() {
  return {{"File", ""},
          {"Type", "T"},
          {"A", "0"},
          {"B", "0"},
          {"C", Wavelengths(20)},
          {"D", Wavelengths(20)},
          {"Period", Wavelengths(40)},
          {"Zeta", "0.5"}};
}

Values Joined(Values first, const Values& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Layer n of a stack grown from 0 to 3 layers in one step: its copies are made from the last to
// the first, so the first layer owns the parameters numbered 3.
std::string OfLayer(const std::string& name, int layer) {
  return name + "_" + std::to_string(4 - layer);
}

INSTANTIATE_TEST_SUITE_P(
    GratingAndStackBranches, ModelRun,
    ::testing::Values(
        ModelCase{
            "GratingFromFileWithPropagation",
            {kBeam, {"Grating", {{"Theta1", "1"}, {"Z", Wavelengths(1000)}, {"Regime", "DFRNL"}}}},
            {"imported from ASCII  file GRT1.DAT", "Emergent coordinates: Theta=  1.00",
             "Propagation regime: Direct Fresnel"},
            WriteGratingFile},
        ModelCase{"GratingTransmissionGrooves",
                  {kBeam, {"Grating", BinaryPhaseGrooves()}},
                  {"TRANSMISSION DIFFRACTION GRATING", "Period= 40.0000  Zeta=  0.5000"}},
        ModelCase{"GratingReflectionGroovesIntoDenserMedium",
                  {kBeam,
                   {"Grating", Joined(BinaryPhaseGrooves(), {{"Type", "R"},
                                                             {"Zeta", "0.25"},
                                                             {"Ninc", "1.5"},
                                                             {"Compress", "SPEC"},
                                                             {"Entrance", "COAT"},
                                                             {"Theta1", "180"}})}},
                  {"REFLECTION DIFFRACTION GRATING", "Compress incident spectrum",
                   "Top of the medium of incidence is AR coated"}},
        ModelCase{"MultilayerThreeLayers",
                  {kBeam,
                   {"Multilayer",
                    {{"NLAY", "3"},
                     {OfLayer("Material", 1), "NK"},
                     {OfLayer("LayerN", 1), "2.1"},
                     {OfLayer("Thickness", 1), "0.125"},
                     {OfLayer("Material", 2), "Epsilon"},
                     {OfLayer("EpsR", 2), "1.9"},
                     {OfLayer("Material", 3), "Diagonal"},
                     {OfLayer("CYYr", 3), "2.4"},
                     {OfLayer("RotTheta", 3), "30"}}}},
                  {"Layer# 1:       (n,k)= (  2.100000,  0.000000)",
                   "Layer# 2:           E= (  1.900000,  0.000000)",
                   "Layer# 3:         EXX= (  2.250000,  0.000000)", "EYY= (  2.400000,  0.000000)",
                   "(Theta=  30.000"}},
        ModelCase{"MultilayerGrownThenShrunk",
                  {kBeam,
                   {"Multilayer",
                    {{"NLAY", "3"},
                     {OfLayer("Material", 1), "Tensor"},
                     {OfLayer("EZYi", 1), "0.01"},
                     {OfLayer("Material", 2), "MagnetoOptic"},
                     {"NLAY", "1"}}}},
                  {"Layer# 1:         EXX= (  2.250000,  0.000000)", "EZY= (  0.000000,  0.010000)",
                   "Medium of incidence: (n,k)= (  1.000000"}},
        ModelCase{"MultilayerTransmissionIntoDenserMedia",
                  {kBeam,
                   {"Multilayer",
                    {{"Ninc", "1.2"},
                     {"Compress", "BEAM"},
                     {"Mode", "T"},
                     {"Nem", "1.5"},
                     {"Theta1", "0"},
                     {"Z", Wavelengths(500)}}}},
                  {"Transmission mode", "Compress incident beam",
                   "Index of emergent environment=  1.5000"}}),
    ModelCaseName);

// The power of the beam before and after the element, from the first and last status blocks.
double PowerRatio(const SessionResult& r) {
  const StatusBlock& before = r.blocks.front();
  const StatusBlock& after = r.blocks.back();
  return (after.xpower + after.ypower) / (before.xpower + before.ypower);
}

// A mirror of index m = 0.2 + 3.5i at normal incidence reflects |(1 - m)/(1 + m)|^2 of the power.
TEST(ElementModelAnswers, MetalMirrorAtNormalIncidenceReflectsTheFresnelShare) {
  const SessionResult r = RunScene({kBeam, {"FlatMirror", {{"N", "0.2"}, {"K", "3.5"}}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  const double expected = (0.8 * 0.8 + 3.5 * 3.5) / (1.2 * 1.2 + 3.5 * 3.5);
  EXPECT_NEAR(expected, 0.9416, 1e-4);
  EXPECT_NEAR(PowerRatio(r), expected, 0.005);
}

// A polarizer whose axis A stands at 30 degrees to X passes cos^2 30 = 0.75 of X-polarized light.
TEST(ElementModelAnswers, PolarizerAtThirtyDegreesPassesThreeQuartersOfXLight) {
  const SessionResult r =
      RunScene({kBeam, {"PolarizationElement", {{"Theta", "30"}, {"Alpha", "1"}, {"Beta", "0"}}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  EXPECT_EQ(r.blocks.front().ypower, 0.0);
  EXPECT_NEAR(PowerRatio(r), 0.75, 0.005);
  // The light leaves along axis A: its Y share is tan^2 30 = 1/3 of its X share.
  EXPECT_NEAR(r.blocks.back().ypower / r.blocks.back().xpower, 1.0 / 3.0, 0.005);
}

// Bare glass of index 1.5 reflects ((1.5 - 1)/(1.5 + 1))^2 = 0.04 of the power.
TEST(ElementModelAnswers, BareGlassReflectsFourPercent) {
  const SessionResult r = RunScene({kBeam, {"Multilayer", {{"Nsub", "1.5"}, {"NLAY", "0"}}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  EXPECT_NEAR(PowerRatio(r), 0.04, 0.0005);
}

// A binary pi phase grating of half-period grooves puts (2/pi)^2 = 0.405 of the power into each
// first order. Carried 20000 wavelengths behind the grating, the orders (at direction cosines
// +-1/40) stand 500 wavelengths off the axis on either side, where the two halves of a split
// detector across the grooves take them apart.
TEST(ElementModelAnswers, BinaryPhaseGratingPutsFortyPercentIntoEachFirstOrder) {
  const SessionResult r = RunScene(
      {kBeam,
       {"Grating", Joined(BinaryPhaseGrooves(), {{"Z", Wavelengths(20000)}, {"Regime", "DFRNL"}})},
       {"Detector",
        {{"Detector", "Split"}, {"LX", Wavelengths(2000)}, {"LY", Wavelengths(1000)}}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  const double input = r.blocks.front().xpower + r.blocks.front().ypower;
  const double expected = 4 / (kPi * kPi);
  const std::size_t at = r.log.find("S1=", r.log.find("Detector type: Split"));
  ASSERT_NE(at, std::string::npos) << r.log;
  EXPECT_NEAR(NumberAfter(r.log, at, "S1=") / input, expected, 0.01);
  EXPECT_NEAR(NumberAfter(r.log, at, "S2=") / input, expected, 0.01);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
