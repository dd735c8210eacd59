// The engine binary in Zoom mode on hand-written command files: a Gaussian waist from BEAM carried
// by PROP in each regime, turned by XTRC, and read back from the status blocks of SESSION.DAT,
// checked against the closed-form Gaussian beam (1/e amplitude radius w, DIAM = 2w,
// w(z) = w0 sqrt(1 + (z/zR)^2), zR = pi w0^2, lengths in wavelengths).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr double kW0 = 8;
const double kRayleigh = kPi * kW0 * kW0;

double Radius(double z) { return kW0 * std::sqrt(1 + (z / kRayleigh) * (z / kRayleigh)); }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A round Gaussian waist of radius kW0 at the centre of a 256-point mesh of 256 wavelengths,
// polarized along X.
const std::string kWaist = KeyLine("Initial distribution", "BEAM") +
                           KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
                           KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "0 0") +
                           KeyLine("1/e radii Rmin,Rmax", "8 8") + KeyLine("RA,THETA", "100 0") +
                           KeyLine("Aberrations", "None") + KeyLine("Polarization RHO,ETA", "0 0") +
                           KeyLine("NMAX,NMAY", "256 256") + KeyLine("LMAX,LMAY", "256 256");

std::string Prop(double z, const std::string& regime, const std::string& multiply = "N",
                 const std::string& treatment = "SC") {
  return KeyLine("Propagate in environment", "PROP") + KeyLine("Propagation distance", Number(z)) +
         KeyLine("Multiply curvature (Y/N)", multiply) + KeyLine("Reposition beam (Y/N)", "N") +
         KeyLine("Propagation regime", regime) + KeyLine("Smax", "0.5") +
         KeyLine("Scalar/Quasi-vector", treatment);
}

std::string Xtrc(const std::string& answer) {
  return KeyLine("Extract phase/amplitude", "XTRC") + KeyLine("Phi=0/Amp=flat/Conjugate", answer);
}

ZoomRun RunZoom(const std::string& commands) {
  return RunZoomSession(commands + KeyLine("End of session", "QUIT"));
}

struct SpreadCase {
  std::string regime;
  double zOverRayleigh;
};

class PropagationRunTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(PropagationRunTest, GaussianDiameterFollowsTheBeamAndThePowerStays) {
  const double z = GetParam().zOverRayleigh * kRayleigh;
  const ZoomRun run = RunZoom(kWaist + Prop(z, GetParam().regime));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[0].diam, 2 * kW0, 0.01 * 2 * kW0);
  EXPECT_NEAR(run.blocks[1].diam, 2 * Radius(z), 0.01 * 2 * Radius(z));
  EXPECT_NEAR(run.blocks[1].xpower, run.blocks[0].xpower, 2e-3 * run.blocks[0].xpower);
  EXPECT_NEAR(run.blocks[1].xpower, 1, 4e-3);  // BEAM's unit power, all of it along X
}

INSTANTIATE_TEST_SUITE_P(Regimes, PropagationRunTest,
                         ::testing::Values(SpreadCase{"DFRNL", 1}, SpreadCase{"DFRNL", 2},
                                           SpreadCase{"XFRNL", 1.5}, SpreadCase{"XFRNL", 3}),
                         [](const auto& info) {
                           return info.param.regime + "_" +
                                  std::to_string(static_cast<int>(10 * info.param.zOverRayleigh));
                         });

TEST(PropagationRunTest, FarFieldTwiceThenConjugatedBackToTheWaist) {
  const double z1 = 50 * kRayleigh, z2 = 25 * kRayleigh;
  const ZoomRun run =
      RunZoom(kWaist + Prop(z1, "FRNHF") + Prop(z2, "FRNHF") + Xtrc("C") + Prop(z1 + z2, "FRNHF"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  ASSERT_EQ(run.blocks.size(), 5u) << run.log;
  // The far-field mesh: LMAX = NMAX Z / LMAX0.
  EXPECT_NEAR(run.blocks[1].lmax, 256 * z1 / 256, 0.01);
  EXPECT_NEAR(run.blocks[1].diam, 2 * Radius(z1), 0.01 * 2 * Radius(z1));
  EXPECT_NEAR(run.blocks[1].curvature, 1 / z1, 0.01 / z1);
  // Kept beside the mesh, the curvature carries the beam on geometrically.
  EXPECT_NEAR(run.blocks[2].lmax, z1 + z2, 0.01);
  EXPECT_NEAR(run.blocks[2].diam, 2 * Radius(z1 + z2), 0.01 * 2 * Radius(z1 + z2));
  EXPECT_NEAR(run.blocks[2].curvature, 1 / (z1 + z2), 0.01 / (z1 + z2));
  EXPECT_NEAR(run.blocks[3].curvature, -1 / (z1 + z2), 0.01 / (z1 + z2));
  // Conjugated, it converges back onto the waist.
  EXPECT_NEAR(run.blocks[4].lmax, 256, 0.01);
  EXPECT_NEAR(run.blocks[4].diam, 2 * kW0, 0.02 * 2 * kW0);
  EXPECT_EQ(run.blocks[4].curvature, 0);
}

// The far field of the waist (FRNHF over 50 Rayleigh ranges) carried back towards it. With its
// curvature kept beside the mesh the converging step computes the plane on the mesh of the focus,
// which holds the waist and planes near it; a plane halfway back (DIAM 400 there) once wrapped
// round that mesh and showed 255 with status 0, and is refused at the distance's line. With the
// curvature multiplied in, DFRNL's and FRNHF's transform met a curvature the far-field mesh
// cannot sample (DIAM 12981 for 100 on the reference's beam): refused at the same line; XFRNL,
// whose chirp takes it out again, carries the beam back to its waist, unless a wide Smax makes
// its residual step on the spectrum move the folded directions.
struct FarFieldBackRow {
  const char* name;
  double back;  // in far-field distances
  std::string multiply;
  std::string regime;
  bool carried;
  const char* reason = "";  // how the stderr line of a refusal starts
  const char* smax = "0";
};

void PrintTo(const FarFieldBackRow& row, std::ostream* os) { *os << row.name; }

constexpr char kConverging[] = "Propagation distance Z=-";
constexpr char kFolded[] = "The beam's curvature CR=9.94718357E-05 cannot be sampled on this mesh";

class FarFieldCarriedBackTest : public ::testing::TestWithParam<FarFieldBackRow> {};

TEST_P(FarFieldCarriedBackTest, GivesTheGaussianOrEndsAtTheDistance) {
  const FarFieldBackRow& row = GetParam();
  const double z1 = 50 * kRayleigh;
  const std::string commands =
      kWaist + Prop(z1, "FRNHF") + KeyLine("Propagate in environment", "PROP") +
      KeyLine("Propagation distance", Number(-row.back * z1)) +
      KeyLine("Multiply curvature (Y/N)", row.multiply) + KeyLine("Reposition beam (Y/N)", "N") +
      KeyLine("Propagation regime", row.regime) + KeyLine("Smax", row.smax) +
      KeyLine("Scalar/Quasi-vector", "SC");
  const ZoomRun run = RunZoom(commands);
  if (row.carried) {
    ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.err;
    ASSERT_EQ(run.blocks.size(), 3u) << run.log;
    const double expected = 2 * Radius((1 - row.back) * z1);
    EXPECT_NEAR(run.blocks[2].diam, expected, 0.01 * expected);
    return;
  }
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  EXPECT_EQ(run.blocks.size(), 2u) << run.log;
  const std::size_t at = run.engine.err.find(std::string("LUMAVERT: ") + row.reason);
  ASSERT_NE(at, std::string::npos) << run.engine.err;
  EXPECT_EQ(run.engine.err.find("LUMAVERT: ", at + 1), std::string::npos) << run.engine.err;
  if (row.reason == kConverging) {
    EXPECT_NE(run.engine.err.find("takes the converging beam (1/e radius 400.3, its curvature "
                                  "centre 1.005e+04 away)"),
              std::string::npos)
        << run.engine.err;
  }
  // The second PROP's distance: the waist's ten lines, the first PROP's seven, then its own two.
  EXPECT_NE(run.engine.err.find(", in line 19 of COMMAND.DAT", at), std::string::npos)
      << run.engine.err;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FarFieldCarriedBackTest,
    ::testing::Values(FarFieldBackRow{"KeptToTheWaist", 1, "N", "DFRNL", true},
                      FarFieldBackRow{"KeptNearTheWaist", 0.99, "N", "DFRNL", true},
                      FarFieldBackRow{"KeptHalfway", 0.5, "N", "DFRNL", false, kConverging},
                      FarFieldBackRow{"KeptPastTheWaist", 2, "N", "DFRNL", false, kConverging},
                      FarFieldBackRow{"MultipliedByDirectFresnel", 1, "Y", "DFRNL", false, kFolded},
                      FarFieldBackRow{"MultipliedByFraunhofer", 1, "Y", "FRNHF", false, kFolded},
                      FarFieldBackRow{"MultipliedByExtendedFresnel", 1, "Y", "XFRNL", true},
                      // Its residual step met the folded directions: DIAM 97.4 for 16.
                      FarFieldBackRow{"MultipliedByExtendedFresnelOfAWideSmax", 1, "Y", "XFRNL",
                                      false, kFolded, "0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The demo's beam made converging by GENL (FL 4000, the curvature kept beside the mesh), reflected
// by the reference's mirror and carried by XFRNL: the thin lens's Gaussian, w sqrt((1 - z/f)^2 +
// (z/(pi w^2))^2). The regime's check of the landing mesh takes the curvature the mirror folded
// in; taken as none, the beam's reach at the focus (100.8 for 12.7) once refused Z = 4000 as too
// short.
TEST(PropagationRunTest, MirrorCarriesAConvergingBeamByExtendedFresnel) {
  const std::string beam = SimpleGaussianBlock(
      {.radii = "100 100", .aperture = "400 0", .points = "256 256", .lengths = "2560 2560"});
  const std::string lens = Block("Lens", "LENS",
                                 {{"Type", "GENL"},
                                  {"LCX,LCY", "0 0"},
                                  {"NA1,NA2,FL", "0 0.1 4000"},
                                  {"Aberrations", "N"},
                                  {"Scalar/Quasi-vector", "SC"},
                                  {"Multiply curvature (Y/N)", "N"}});
  for (const double z : {4000.0, 3000.0}) {
    const std::string mirror = Block("Flat mirror", "MIRR",
                                     {{"Complex index (n,k)", "1.2 7"},
                                      {"Normal Theta0,Phi0", "180 0"},
                                      {"Emergent Theta,Phi,Psi", "180 0 0"},
                                      {"Propagation distance", Number(z)},
                                      {"Propagation regime", "XFRNL"},
                                      {"Smax", "0"}});
    const ZoomRun run = RunZoomSession("! mirror\n!!!!!\n" + beam + lens + mirror + Quit());
    ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.err;
    ASSERT_EQ(run.blocks.size(), 3u) << run.log;
    const double w = 100, f = 4000;
    const double expected = 2 * w * std::hypot(1 - z / f, z / (kPi * w * w));
    EXPECT_NEAR(run.blocks[2].diam, expected, 0.01 * expected) << "Z=" << z;
  }
}

// A beam tilted by turning the frame 5 degrees about Y (CSYS): the old axis, along which it
// travels, leans to -X' in the new frame, so the centroid walks to -z tan 5 deg, and backwards
// to +|z| tan 5 deg; the far field of a backward step is mirrored the same way.
struct TiltCase {
  std::string regime;
  double z;
};

class TiltedBeamRunTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltedBeamRunTest, CentroidWalksAlongTheBeamWithTheSignOfTheDistance) {
  const double z = GetParam().z;
  const std::string tilt = KeyLine("Change coordinate system", "CSYS") +
                           KeyLine("Shift/Rotate/Tilt", "T") + KeyLine("Theta0,Phi0,Psi0", "5 0 0");
  const ZoomRun run = RunZoom(kWaist + tilt + Prop(z, GetParam().regime));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  ASSERT_EQ(run.blocks.size(), 3u) << run.log;
  const double expected = -z * std::tan(5 * kPi / 180);
  EXPECT_NEAR(run.blocks[2].cenx, expected, 0.01 * std::fabs(expected));
  EXPECT_NEAR(run.blocks[2].ceny, 0, 0.002 * std::fabs(expected));
}

INSTANTIATE_TEST_SUITE_P(Directions, TiltedBeamRunTest,
                         ::testing::Values(TiltCase{"DFRNL", 300}, TiltCase{"DFRNL", -300},
                                           TiltCase{"FRNHF", 20000}, TiltCase{"FRNHF", -20000}),
                         [](const auto& info) {
                           return info.param.regime + (info.param.z > 0 ? "_Forward" : "_Backward");
                         });

TEST(PropagationRunTest, ZeroDistanceReadsItsTwoLinesAndChangesNothing) {
  const std::string zero = KeyLine("Propagate in environment", "PROP") +
                           KeyLine("Propagation distance", "0") +
                           KeyLine("Multiply curvature (Y/N)", "N");
  const ZoomRun run = RunZoom(kWaist + zero + Xtrc("X"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  // BEAM and XTRC recompute the statistics; PROP with a zero distance does not.
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_EQ(run.blocks[1].diam, run.blocks[0].diam);
  EXPECT_EQ(run.blocks[1].lmax, run.blocks[0].lmax);
  EXPECT_NEAR(run.blocks[1].diam, 2 * kW0, 0.01 * 2 * kW0);
  EXPECT_EQ(run.blocks[1].lmax, 256);
}

TEST(PropagationRunTest, UnknownRegimeWordEndsTheRun) {
  const ZoomRun run = RunZoom(kWaist + Prop(100, "DFRSL"));
  EXPECT_EQ(run.engine.exitStatus, 1);
  EXPECT_NE(run.log.find("Unknown propagation regime \"DFRSL\""), std::string::npos) << run.log;
  EXPECT_EQ(run.blocks.size(), 1u);
}

// A laser diode 60 wavelengths off the axis whose curvature is folded in without moving it: the
// cut at 3 DIAM is about its centroid, so the beam keeps its power and its place.
TEST(PropagationRunTest, OffAxisDiodeFoldedWithoutMovingKeepsItsPowerAndPlace) {
  const std::string diode =
      KeyLine("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "LD") +
      KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "60 0") +
      KeyLine("PHI,PSI,DELTA", "10 10 0") + KeyLine("Orientation angle THETA", "0") +
      KeyLine("Distance from waist Z0", "30") + KeyLine("NMAX,NMAY", "256 256") +
      KeyLine("LMAX,LMAY", "256 256");
  const ZoomRun run = RunZoom(diode + Prop(10, "DFRNL", "Y"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[0].cenx, 60, 0.01);
  EXPECT_NEAR(run.blocks[1].xpower, 1, 1e-3) << run.log;
  EXPECT_NEAR(run.blocks[1].cenx, 60, 0.01) << run.log;
  EXPECT_EQ(run.blocks[1].curvature, 0);
}

// Free space composes in the quasi-vector treatment too: ten steps of 10 leave a tightly
// focused waist with the powers of one step of 100, the cross-polarized part included.
TEST(PropagationRunTest, QuasiVectorStepsComposeToOneStep) {
  const std::string waist =
      KeyLine("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
      KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "0 0") +
      KeyLine("1/e radii Rmin,Rmax", "1.5 1.5") + KeyLine("RA,THETA", "20 0") +
      KeyLine("Aberrations", "None") + KeyLine("Polarization RHO,ETA", "0 0") +
      KeyLine("NMAX,NMAY", "128 128") + KeyLine("LMAX,LMAY", "64 64");
  const ZoomRun one = RunZoom(waist + Prop(100, "DFRNL", "N", "QV"));
  std::string tenSteps = waist;
  for (int i = 0; i < 10; ++i) tenSteps += Prop(10, "DFRNL", "N", "QV");
  const ZoomRun ten = RunZoom(tenSteps);
  ASSERT_EQ(one.engine.exitStatus, 0) << one.engine.out;
  ASSERT_EQ(ten.engine.exitStatus, 0) << ten.engine.out;
  ASSERT_EQ(one.blocks.size(), 2u);
  ASSERT_EQ(ten.blocks.size(), 11u);
  EXPECT_GT(one.blocks[1].ypower, 0);
  EXPECT_EQ(ten.blocks[10].xpower, one.blocks[1].xpower) << ten.log;
  EXPECT_EQ(ten.blocks[10].ypower, one.blocks[1].ypower) << ten.log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
