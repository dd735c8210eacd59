// MIRR, POLE and BIPR through the engine binary in Zoom mode: reflectances of a metal and of a
// dielectric at Brewster's angle, Malus's law and wave plates, read from the powers of the status
// blocks; the ends of a run that the three options' values cannot carry on from.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/plane_wave_checks.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e radius 60, polarised at RHO degrees, on 256 x 256 points over 600.
std::string GaussianBeam(const std::string& rho) {
  return "! elements\n!!!!!\n" + SimpleGaussianBlock({.radii = "60 60",
                                                      .aperture = "240 0",
                                                      .polarization = rho + " 0",
                                                      .points = "256 256",
                                                      .lengths = "600 600"});
}

std::string Mirror(const std::string& nk, const std::string& normal, const std::string& emergent) {
  return Block("Flat mirror", "MIRR",
               {{"Complex index (n,k)", nk},
                {"Normal Theta0,Phi0", normal},
                {"Emergent Theta,Phi,Psi", emergent},
                {"Propagation distance", "0"},
                {"Propagation regime", "DFRNL"},
                {"Smax", "0.99"}});
}

std::string Pole(const std::string& ra, const std::string& theta, const std::string& alpha,
                 const std::string& beta) {
  return Block("Polarization element", "POLE",
               {{"ACX,ACY", "0 0"},
                {"RA,THETA", ra + " " + theta},
                {"ALPHA,PHIA", alpha},
                {"BETA,PHIB", beta}});
}

struct PowerCase {
  const char* name;
  std::string rho;      // incident polarization
  std::string element;  // the option's block
  double xpower, ypower;
  double tolerance;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class ElementPowers : public ::testing::TestWithParam<PowerCase> {};

TEST_P(ElementPowers, AreTheClosedForm) {
  const PowerCase& c = GetParam();
  const ZoomRun run = RunZoomSession(GaussianBeam(c.rho) + c.element + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  const double incident = run.blocks[0].xpower + run.blocks[0].ypower;
  EXPECT_NEAR(run.blocks[1].xpower / incident, c.xpower, c.tolerance) << run.log;
  EXPECT_NEAR(run.blocks[1].ypower / incident, c.ypower, c.tolerance) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ElementPowers,
    ::testing::Values(
        PowerCase{"MetalMirror", "45", Mirror("0.2 3.5", "180 0", "180 0 0"), 0.4708, 0.4708, 1e-3},
        PowerCase{"SilverMirror", "45", Mirror("1.2 7.26", "180 0", "180 0 0"), 0.4583, 0.4583,
                  1e-3},
        PowerCase{"NegativeIndexTakenAsMagnitude", "45", Mirror("-0.2 -3.5", "180 0", "180 0 0"),
                  0.4708, 0.4708, 1e-3},
        PowerCase{"BrewsterP", "0", Mirror("1.5 0", "123.690068 0", "67.380135 0 0"), 0, 0, 1e-4},
        PowerCase{"BrewsterS", "90", Mirror("1.5 0", "123.690068 0", "67.380135 0 0"), 0, 0.1479,
                  1e-3},
        PowerCase{"Polarizer", "0", Pole("1000", "30", "1 0", "0 0"), 0.5625, 0.1875, 1e-3},
        PowerCase{"HalfWaveAt22p5", "0", Pole("1000", "22.5", "1 180", "1 0"), 0.5, 0.5, 1e-3},
        PowerCase{"HalfWaveAt45", "0", Pole("1000", "45", "1 180", "1 0"), 0, 1, 1e-3},
        PowerCase{"QuarterWaveAt45", "0", Pole("1000", "45", "1 90", "1 0"), 0.5, 0.5, 1e-3}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  std::string block;
  std::string message;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class FatalValues : public ::testing::TestWithParam<EndCase> {};

TEST_P(FatalValues, EndTheRunNamingThem) {
  const EndCase& c = GetParam();
  const ZoomRun run = RunZoomSession(GaussianBeam("0") + c.block + Quit());
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("LUMAVERT terminated after an error"), std::string::npos) << run.log;
}

std::string Prisms(const std::string& pcx2, const std::string& theta = "0.5") {
  return Block("Weak biprism", "BIPR",
               {{"Prism #1:        PCX,PCY", "-50 0"},
                {"L,W,PSI", "200 100 90"},
                {"THETA,PHI", theta + " 0"},
                {"Prism #2:        PCX,PCY", pcx2 + " 0"},
                {"L,W,PSI", "200 100 90"},
                {"THETA,PHI", theta + " 180"}});
}

INSTANTIATE_TEST_SUITE_P(
    Options, FatalValues,
    ::testing::Values(
        EndCase{"MirrorTiltedOffTheMesh", Mirror("1.5 0", "180 0", "150 0 0"),
                "Error: Unacceptable deviation of beam direction from Z'"},
        // The message goes on with how far the direction leans, what the mesh (256
        // points over 600) holds and what to do.
        EndCase{"MirrorTiltedOffTheMeshSaysWhatToDo", Mirror("1.5 0", "180 0", "150 0 0"),
                "Error: Unacceptable deviation of beam direction from Z': it leans by "
                "0.5 along X' and 0 along Y', where the mesh holds up to "
                "0.75*NMAXH/LMAX = 0.16 and 0.75*NMAYH/LMAY = 0.16 (three quarters "
                "of the highest direction sine it samples): tilt by less, or sample "
                "the beam more finely (more points NMAX,NMAY over the same "
                "LMAX,LMAY)"},
        EndCase{"FrameTiltedOffTheMeshSaysWhatToDo", Csys("T", "Theta0,Phi0,Psi0", "30 90 0"),
                "Error: Unacceptable deviation of beam direction from Z': it leans by "
                "0 along X' and 0.5 along Y', where the mesh holds up to "
                "0.75*NMAXH/LMAX = 0.16 and 0.75*NMAYH/LMAY = 0.16"},
        EndCase{"MirrorNormalAwayFromTheBeam", Mirror("1.5 0", "45 0", "180 0 0"),
                "The mirror normal's Theta0=45.0000000 does not face the beam"},
        EndCase{"OverlappingPrisms", Prisms("0"),
                "ABORT: Overlapping prisms (overlap area=  0.10E+05)"},
        EndCase{"ApertureWithoutArea", Pole("0", "0", "1 0", "1 0"),
                "The radius of aperture RA=0.00000000 is not greater than zero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BiprismRun, PrismsSharingASideAreTaken) {
  const ZoomRun run = RunZoomSession(GaussianBeam("0") + Prisms("50") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  EXPECT_NE(run.log.find("Prism #2:    PCX=     50.00      PCY=      0.00"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Length=    200.00    Width=    100.00    PSI= 90.00"), std::string::npos)
      << run.log;
}

// On a mesh of spacing 2.34, 10 degrees turn the ramp by 0.41 of a cycle per pixel: both prisms
// are warned about, the one toward -X as well.
TEST(BiprismRun, ProjectingTowardEitherSideIsWarnedAboutAlike) {
  const ZoomRun run = RunZoomSession(GaussianBeam("0") + Prisms("50", "10") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  std::size_t warnings = 0;
  for (auto at = run.log.find("(Warning: Prism is not weak)"); at != std::string::npos;
       at = run.log.find("(Warning: Prism is not weak)", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u) << run.log;
}

// A sharp edge centred on a sample fills the spectrum's Nyquist row and column, which the
// reflection takes from the band's other edge: the disc and its twin half a pixel off both keep
// (Rs + Rp)/2 of n = 1.2, k = 7; a beam the mesh's edge cuts leaves nothing on the far side at
// normal incidence and distance 0, along the axis the mirror does not turn.
struct MirrorEdgeCase {
  const char* name;
  std::string beam, mirror;
  double ratio;  // of the powers, or 0 for the far side's share only
};

class MirrorEdges : public ::testing::TestWithParam<MirrorEdgeCase> {};

TEST_P(MirrorEdges, KeepTheClosedFormAndNothingComesRound) {
  const MirrorEdgeCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = ElementSignals(c.beam, c.mirror, run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 6u) << run.signalsText;
  if (c.ratio > 0) {
    EXPECT_NEAR(PassedPower(s) / c.ratio, 1, 2e-5);
  } else {
    EXPECT_LT(FarSideShare(s), 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MirrorEdges,
    ::testing::Values(MirrorEdgeCase{"DiscOnASample", UniformDiscBlock("0 0"),
                                     Mirror("1.2 7", "180 0", "180 0 0"), 0.91084695},
                      MirrorEdgeCase{"DiscHalfAPixelOff", UniformDiscBlock("2.5 2.5"),
                                     Mirror("1.2 7", "180 0", "180 0 0"), 0.91084695},
                      MirrorEdgeCase{"DiscOnASampleAt30", UniformDiscBlock("0 0"),
                                     Mirror("1.2 7", "150 0", "120 0 0"), 0.91009968},
                      MirrorEdgeCase{"CutBeamAtNormalIncidence", CutGaussianBlock(),
                                     Mirror("1.2 7", "180 0", "180 0 0"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
