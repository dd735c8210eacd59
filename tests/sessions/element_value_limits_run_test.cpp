// Values of GRAT, POLE, DISK and BIPR that no element can have, read from a command file in Zoom
// mode: an amplitude or reflection coefficient that would give out more power than arrives, a
// biprism aperture without area or a deflection that no longer goes forward. Each ends the run
// naming the value and its line; the limits themselves still run. A split lens whose halves
// overlap is computed as given, with a warning naming the strip that both halves cover.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e radius 60 on 256 x 256 points over 600, polarised along X.
std::string Beam() {
  return "! limits\n!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "60 60", .aperture = "240 0", .points = "256 256", .lengths = "600 600"});
}

// A transmission grating of period 20 with the land and groove amplitudes AL, AG.
std::string Grating(const std::string& alag) {
  return Block("Diffraction grating", "GRAT") + KeyLine("Reflection/Transmission", "T") +
         KeyLine("Parameters: A,B,C", "0 0 10") + KeyLine("D,Period,Zeta", "10 20 0") +
         KeyLine("AL,AG", alag) + KeyLine("Nsub,Ninc", "1 1") +
         KeyLine("Compress incident", "NONE") + KeyLine("Entrance surface", "BARE") +
         KeyLine("Emergent environment's n", "1") + KeyLine("Decompress emergent", "NONE") +
         KeyLine("Exit surface", "BARE") + KeyLine("Grating Theta,Phi,Psi", "0 0 0") +
         KeyLine("Emergent Theta,Phi,Psi", "0 0 0") + KeyLine("Propagation distance", "0");
}

std::string Pole(const std::string& alpha, const std::string& beta) {
  return Block(
      "Polarization element", "POLE",
      {{"ACX,ACY", "0 0"}, {"RA,THETA", "1000 0"}, {"ALPHA,PHIA", alpha}, {"BETA,PHIB", beta}});
}

// A disk of the given medium over a spot of radius 120, its surface lines `surface`, not
// inspected and not propagated.
std::string Disk(const std::string& medium, const std::string& surface) {
  return Block("Optical disk surface", "DISK") + KeyLine("Type of medium", medium) +
         KeyLine("SCX,SCY,RA", "0 0 120") + KeyLine("(Incidence medium) Ninc", "1") + surface +
         KeyLine("Inspect surface pattern", "N") + KeyLine("Xmin,Xmax", "0 0") +
         KeyLine("Ymin,Ymax", "0 0") + KeyLine("Color or Gray-scale", "C") +
         KeyLine("Save data file (Y/N)", "N") + KeyLine("File identifier", "0") +
         KeyLine("Propagation distance", "0");
}

std::string ReadOnly(const std::string& r) {
  return Disk("RO", KeyLine("Reflection coefficient", r) + KeyLine("Number of marks", "0"));
}

std::string GroovedWritable(const std::string& rlrg) {
  return Disk("WR", KeyLine("Pregrooves", "Y") + KeyLine("A,B,C,D,ZETA", "2 4 6") +
                        KeyLine("", "10 0.05") + KeyLine("Reflection coeffs. RL,RG", rlrg) +
                        KeyLine("THETA,GCX,GCY", "0 0 0") + KeyLine("Marks (bumps/pits)", "N"));
}

std::string MarkedWritable(const std::string& rm) {
  return Disk("WR", KeyLine("Pregrooves", "N") + KeyLine("Reflection coefficient", "0.8") +
                        KeyLine("Marks (bumps/pits)", "Y") + KeyLine("Number of marks", "1") +
                        KeyLine("Mark # 1:        MCX,MCY", "0 0") + KeyLine("THETA", "0") +
                        KeyLine("Round or Flat", "R") +
                        KeyLine("Length, Width, Height", "40 20 0.1") +
                        KeyLine("Reflection coefficient", rm));
}

std::string MagnetoOptic(const std::string& rprsphi) {
  return Disk("MO", KeyLine("|Rp|,|Rs|,PHIsp", rprsphi) + KeyLine("Pregrooves", "N") +
                        KeyLine("Preformat marks", "N") + KeyLine("Magnetic domains", "N"));
}

// Two prisms side by side along X, the second one's size and both deflections given.
std::string Prisms(const std::string& size2, const std::string& theta2) {
  return Block("Weak biprism", "BIPR",
               {{"Prism #1:        PCX,PCY", "-50 0"},
                {"L,W,PSI", "200 100 90"},
                {"THETA,PHI", "0.5 0"},
                {"Prism #2:        PCX,PCY", "50 0"},
                {"L,W,PSI", size2},
                {"THETA,PHI", theta2 + " 180"}});
}

struct LimitCase {
  const char* name;
  std::string block;
  std::string refusal;  // empty: the run goes on to its end
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ElementValueLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ElementValueLimits, EndTheRunNamingTheValueOrRun) {
  const LimitCase& c = GetParam();
  const ZoomRun run = RunZoomSession(Beam() + c.block + Quit());
  if (c.refusal.empty()) {
    EXPECT_EQ(run.engine.exitStatus, 0) << run.log;
    EXPECT_NE(run.log.find("LUMAVERT terminated normally"), std::string::npos) << run.log;
    return;
  }
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  EXPECT_NE(run.log.find("ABORT: " + c.refusal + " in line "), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("terminated normally"), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ElementValueLimits,
    ::testing::Values(
        LimitCase{"GratingLandAmplitudeAboveOne", Grating("10.1 0"),
                  "The amplitude coefficients AL=10.1, AG=0 lie outside -1 to 1"},
        LimitCase{"GratingGrooveAmplitudeBelowMinusOne", Grating("1 -1.5"),
                  "The amplitude coefficients AL=1, AG=-1.5 lie outside -1 to 1"},
        LimitCase{"GratingAmplitudesAtTheLimits", Grating("1 -1"), ""},
        LimitCase{"PoleAlphaAboveOne", Pole("1.5 0", "1 0"),
                  "The amplitude ALPHA=1.50000000 lies outside 0 to 1"},
        LimitCase{"PoleBetaNegative", Pole("1 0", "-0.5 0"),
                  "The amplitude BETA=-0.500000000 lies outside 0 to 1"},
        LimitCase{"PoleAmplitudesAtTheLimits", Pole("1 0", "0 0"), ""},
        LimitCase{"DiskReflectionAboveOne", ReadOnly("1.5"),
                  "Reflection coefficient R=1.50000000 is above 1"},
        LimitCase{"DiskReflectionOfOne", ReadOnly("1"), ""},
        LimitCase{"DiskNegativeReflectionAsBefore", ReadOnly("-0.5"), ""},
        LimitCase{"DiskLandAboveOne", GroovedWritable("1.2 0.5"),
                  "Reflection coefficient RL=1.20000005 is above 1"},
        LimitCase{"DiskGrooveAboveOne", GroovedWritable("0.9 3"),
                  "Reflection coefficient RG=3.00000000 is above 1"},
        LimitCase{"DiskLandAndGrooveOfOne", GroovedWritable("1 1"), ""},
        LimitCase{"DiskMarkAboveOne", MarkedWritable("2"),
                  "Reflection coefficient RM=2.00000000 is above 1"},
        LimitCase{"DiskMarkOfOne", MarkedWritable("1"), ""},
        LimitCase{"MagnetoOpticRpAboveOne", MagnetoOptic("1.5 0.1 90"),
                  "Reflection coefficient |Rp|=1.50000000 is above 1"},
        LimitCase{"MagnetoOpticRsAboveOne", MagnetoOptic("0.9 1.5 90"),
                  "Reflection coefficient |Rs|=1.50000000 is above 1"},
        LimitCase{"MagnetoOpticOfOneAndPhaseBeyond180", MagnetoOptic("1 0.1 270"), ""},
        LimitCase{"BiprismWithoutLength", Prisms("0 100 90", "0.5"),
                  "The aperture L=0.00000000, W=100.000000 has no area"},
        LimitCase{"BiprismNegativeWidth", Prisms("200 -100 90", "0.5"),
                  "The aperture L=200.000000, W=-100.000000 has no area"},
        LimitCase{"BiprismDeflectionOfNinety", Prisms("200 100 90", "90"),
                  "The deflection THETA=90.0000000 is not below 90 degrees"},
        LimitCase{"BiprismTurnedBeyondNinetyBentBackAsBefore", Prisms("100 50 120", "-10"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A split lens of NA 0.1 and FL 4000 (each half reaching 400 about its centre) focused at 4000.
std::string SplitLens(const std::string& theta, const std::string& upper,
                      const std::string& lower) {
  return Block("Lens", "LENS") + KeyLine("Type", "SPLN") + KeyLine("THETA", theta) +
         KeyLine("NA,FL", "0.1 4000") + KeyLine("Upper half:  LCX,LCY", upper) +
         KeyLine("Lower half:  LCX,LCY", lower) + KeyLine("Propagation distance", "4000") +
         KeyLine("Scalar or quasi-vector", "SC");
}

struct SplitCase {
  const char* name;
  std::string block;
  std::string warning;  // empty: no warning
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLensHalves : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLensHalves, OverlapIsWarnedAboutAndTheLensComputed) {
  const SplitCase& c = GetParam();
  const ZoomRun run = RunZoomSession(Beam() + c.block + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  const std::size_t at = run.log.find("Warning: the half-lenses overlap");
  if (c.warning.empty()) {
    EXPECT_EQ(at, std::string::npos) << run.log;
    return;
  }
  EXPECT_NE(run.log.find("     Warning: the half-lenses overlap in a strip of width=" + c.warning +
                         " along the splitting line;\n"
                         "     the light there passes through both halves and is counted twice"),
            std::string::npos)
      << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Halves, SplitLensHalves,
    ::testing::Values(SplitCase{"MovedApart", SplitLens("0", "0 20", "0 -20"), ""},
                      SplitCase{"Together", SplitLens("0", "0 0", "0 0"), ""},
                      SplitCase{"CrossedOver", SplitLens("0", "0 -20", "0 20"), "     40.00"},
                      // Cut along Y (THETA 90): the upper half lies toward -X of its centre.
                      SplitCase{"CrossedOverAlongY", SplitLens("90", "15 0", "-15 0"),
                                "     30.00"},
                      SplitCase{"ApartAlongY", SplitLens("90", "-15 0", "15 0"), ""},
                      SplitCase{"CrossedButOutOfReach", SplitLens("0", "-900 -20", "900 20"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
