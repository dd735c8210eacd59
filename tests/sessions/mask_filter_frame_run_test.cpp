// MASK, FLTR, CSYS and RSCL through the engine binary in Zoom mode, on a Gaussian waist from BEAM,
// read back from the status blocks of SESSION.DAT and checked against closed forms: the power a
// centred disk passes, 1 - exp(-2 a^2/w^2); the power a low-pass filter passes,
// 1 - exp(-2 pi^2 w^2 S0^2); the centroid moved by a shift, the powers swapped by a quarter turn,
// the centroid moved by z tan(angle) after a tilt and a propagation; power and diameter kept by
// a finer and a coarser mesh. w is the 1/e amplitude radius (DIAM = 2w), lengths in wavelengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_file_context.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr double kW = 8;

// A round Gaussian waist of radius kW polarized along X on 256 x 256 points over `length`.
std::string Waist(const std::string& length) {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                {"Index of environment", "1"},
                {"BCX,BCY", "0 0"},
                {"1/e radii Rmin,Rmax", "8 8"},
                {"RA,THETA", "500 0"},
                {"Aberrations", "N"},
                {"Polarization RHO,ETA", "0 0"},
                {"NMAX,NMAY", "256 256"},
                {"LMAX,LMAY", length + " " + length}});
}

ZoomRun RunZoom(const std::string& commands) {
  return RunZoomSession(commands + Block("End of session", "QUIT", {}));
}

TEST(MaskFilterFrameRun, CentredDiskPassesTheGaussianFraction) {
  // A disk of 24 pixels' radius, whose sampled area has no bias beyond the tolerance.
  const ZoomRun run = RunZoom(Waist("64") + Block("Amplitude/phase mask", "MASK",
                                                  {{"Shape", "E"},
                                                   {"MCX,MCY", "0 0"},
                                                   {"Rmax,Rmin,Alpha", "6 6 0"},
                                                   {"Theta", "0"},
                                                   {"Inside", "1 0"},
                                                   {"Outside", "0 0"}}));
  ASSERT_RAN(run, 2);
  const double fraction = 1 - std::exp(-2 * 36 / (kW * kW));
  EXPECT_NEAR(run.blocks[1].xpower / run.blocks[0].xpower, fraction, 0.01 * fraction);
}

TEST(MaskFilterFrameRun, LowPassFilterPassesTheSpectralFraction) {
  const double s0 = 0.04;
  const ZoomRun run = RunZoom(Waist("256") + Block("Spatial Filter", "FLTR",
                                                   {{"Computation Method", "FFT"},
                                                    {"CSX,CSY,S0", "0 0 0.04"},
                                                    {"Inside (A0,Phi0)", "1 0"},
                                                    {"Outside (A1,Phi1)", "0 0"},
                                                    {"New Mesh NMAX,NMAY", "256 256"},
                                                    {"New Mesh LMAX,LMAY", "256 256"}}));
  ASSERT_RAN(run, 2);
  const double fraction = 1 - std::exp(-2 * kPi * kPi * kW * kW * s0 * s0);
  EXPECT_NEAR(run.blocks[1].xpower / run.blocks[0].xpower, fraction, 0.01 * fraction);
}

TEST(MaskFilterFrameRun, ShiftMovesTheCentroidAndAQuarterTurnSwapsThePowers) {
  const ZoomRun run = RunZoom(Waist("128") + Csys("S", "Xc,Yc", "3 -2") + Csys("R", "Theta", "90"));
  ASSERT_RAN(run, 3);
  EXPECT_NEAR(run.blocks[1].cenx, -3, 0.02);
  EXPECT_NEAR(run.blocks[1].ceny, 2, 0.02);
  // The old (-3, 2) in axes turned by 90 degrees: (2, 3).
  EXPECT_NEAR(run.blocks[2].cenx, 2, 0.02);
  EXPECT_NEAR(run.blocks[2].ceny, 3, 0.02);
  EXPECT_NEAR(run.blocks[2].ypower, run.blocks[0].xpower, 0.005 * run.blocks[0].xpower);
  EXPECT_LT(run.blocks[2].xpower, 1e-4 * run.blocks[0].xpower);
}

TEST(MaskFilterFrameRun, TiltThenPropagationMovesTheCentroidByZTanAngle) {
  const double z = 200, angle = 5;
  const ZoomRun run = RunZoom(Waist("128") + Csys("T", "Theta0,Phi0,Psi0", "5 0 0") +
                              Block("Propagate in environment", "PROP",
                                    {{"Propagation distance", "200"},
                                     {"Multiply curvature (Y/N)", "N"},
                                     {"Reposition beam (Y/N)", "N"},
                                     {"Propagation regime", "DFRNL"},
                                     {"Smax", "0.5"},
                                     {"Scalar/Quasi-vector", "SC"}}));
  ASSERT_RAN(run, 3);
  EXPECT_NEAR(run.blocks[1].cenx, 0, 0.05);
  // Z' is tilted towards +X, so the old axis, along which the beam travels, leans to -X'.
  const double shift = -z * std::tan(angle * kPi / 180);
  EXPECT_NEAR(run.blocks[2].cenx, shift, 0.01 * std::fabs(shift));
  EXPECT_NEAR(run.blocks[2].ceny, 0, 0.05);
}

struct MeshCase {
  const char* name;
  std::string points, lengths;
};

class RescaleRun : public ::testing::TestWithParam<MeshCase> {};

TEST_P(RescaleRun, KeepsPowerAndDiameterOfTheGaussian) {
  const ZoomRun run = RunZoom(Waist("128") + Block("Rescale the mesh", "RSCL",
                                                   {{"Xc,Yc,Theta", "0 0 0"},
                                                    {"NMAX0,NMAY0", GetParam().points},
                                                    {"LMAX0,LMAY0", GetParam().lengths}}));
  ASSERT_RAN(run, 2);
  EXPECT_NEAR(run.blocks[1].xpower, run.blocks[0].xpower, 0.01 * run.blocks[0].xpower);
  EXPECT_NEAR(run.blocks[1].diam, run.blocks[0].diam, 0.01 * run.blocks[0].diam);
  EXPECT_NEAR(run.blocks[1].diam, 2 * kW, 0.01 * 2 * kW);
}

INSTANTIATE_TEST_SUITE_P(Meshes, RescaleRun,
                         ::testing::Values(MeshCase{"Finer", "256 256", "64 64"},
                                           MeshCase{"Coarser", "128 128", "128 128"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskFilterFrameRun, UnknownMaskShapeEndsTheRunNamingTheLine) {
  const ZoomRun run = RunZoom(
      Waist("128") + Block("Amplitude/phase mask", "MASK", {{"Shape", "Q"}, {"MCX,MCY", "0 0"}}));
  EXPECT_EQ(run.engine.exitStatus, 1) << run.engine.out;
  EXPECT_NE(run.log.find("ABORT: Unknown mask shape (not E, A or R) in line 14 of COMMAND.DAT"),
            std::string::npos)
      << run.log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
