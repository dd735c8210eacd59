// CSYS: a shift moves the centroid by the shift, a quarter turn (by rotation, or by a tilt with
// Theta0 = 0 done in the spectral domain) swaps the X and Y powers of a linearly polarized beam,
// the curvature centre follows the frame, and the refusals and the abandoned tilt of the text.
#include "engine/waveoptics/coordinate_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/numbers.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/beam_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/tilted_gaussian.h"
#include "tests/waveoptics/beam_option_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kMesh = 128;
constexpr float kLength = 64;  // DX = 0.5

// An X-polarized elliptical Gaussian, 1/e amplitude radii 6 along X and 3 along Y, at (x0, y0).
void FillEllipticalBeam(EngineContext& context, double x0 = 0, double y0 = 0) {
  const MESH& mesh = context.mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      // Dividing by the radii makes the exponent -1 at 6 along X or 3 along Y from the centre. The
      // unequal axes let a test see whether the pattern itself has turned.
      const double x = (mesh.X(j) - x0) / 6, y = (mesh.Y(k) - y0) / 3;
      context.arrays.AX(j, k) = Complex(static_cast<float>(std::exp(-x * x - y * y)), 0);
    }
  }
  context.beamst.AXON = true;
  context.beamst.AYON = false;
  // The flags must be set first, since without them the statistics find no beam. Tests read the
  // starting power from this result.
  ComputeBeamStatistics(context);
}

// A curvature a wavelength away on a mesh of spacing 0.75, which cannot sample it.
void CoarsenMesh(EngineContext& context) {
  // Call this after filling the beam: the samples stay as they are, and only the mesh they are
  // read on changes, to a spacing of 96 / 128 = 0.75.
  context.mesh.Set(kMesh, kMesh, 96, 96);
  context.beamst.CR = 1;
}

void SetCurvatureCentre(EngineContext& context, float xc, float yc) {
  // A curvature of 1e-3 puts the centre 1000 wavelengths away, weak enough for the mesh spacing of
  // 0.5, unlike the one CoarsenMesh sets.
  context.beamst.CR = 1e-3;
  context.beamst.XC = xc;
  context.beamst.YC = yc;
}

// Builds the two command lines of one change: the letter that selects the kind, then the line with
// its values.
std::string Csys(const std::string& letter, const std::string& name, const std::string& values) {
  return KeyLine("Shift/Rotate/Tilt", letter) + KeyLine(name, values);
}

// One change of coordinates with its own context, commands and typed keys. The constructor leaves
// the arrays unfilled, so a test fills the beam before calling Change.
struct CsysRun {
  explicit CsysRun(const std::string& commands, RunMode mode = RunMode::kZoom,
                   const std::string& keys = "")
      : b(commands, mode, keys, kMesh, kMesh, kLength) {}
  // Yields nullopt when the engine call returns normally and the end status when it ends the run.
  // The call's own return value goes to result, which stays 0 if the run ends first.
  std::optional<int> Change() {
    return b.t.EndStatusOf([&] { result = ChangeCoordinateSystem(b.context()); });
  }
  BeamOptionContext b;
  int result = 0;
};

TEST(CoordinateChange, ShiftMovesTheCentroidAndTheCurvatureCentreByTheShift) {
  // At a spacing of 0.5 this shift is 6.6 by -4.2 pixels, so moving whole samples could not meet
  // the centroid tolerance.
  CsysRun run(Csys("S", "Xc,Yc", "3.3 -2.1"));
  EngineContext& context = run.b.context();
  FillEllipticalBeam(context);
  SetCurvatureCentre(context, 1, 1);
  ASSERT_EQ(run.Change(), std::nullopt) << run.b.t.Log();
  EXPECT_EQ(run.result, 1);
  EXPECT_FALSE(context.beamst.AYON) << "a shift keeps the flags";
  ComputeBeamStatistics(context);
  // Moving the origin to (3.3, -2.1) subtracts the shift from old coordinates: a beam at (0, 0) is
  // now at (-3.3, 2.1), and the curvature centre (1, 1) goes to (-2.3, 3.1).
  EXPECT_NEAR(context.bstats.CENX, -3.3, 0.01);
  EXPECT_NEAR(context.bstats.CENY, 2.1, 0.01);
  EXPECT_FLOAT_EQ(context.beamst.XC, 1 - 3.3f);
  EXPECT_FLOAT_EQ(context.beamst.YC, 1 + 2.1f);
  // The negative number loses its leading zero, so that both values fill the same twelve
  // characters.
  EXPECT_NE(run.b.t.Log().find("Shift center of coordinates to (Xc=0.330000E+01, Yc=-.210000E+01)"),
            std::string::npos)
      << run.b.t.Log();
}

struct QuarterTurn {
  const char* name;
  std::string commands;
};

class QuarterTurnTest : public ::testing::TestWithParam<QuarterTurn> {};

// Three different commands must give the same field, so the expectations hold for the direct
// rotation and for the spectral tilt alike. The beam starts off centre at (2, 0), which lets the
// centroid show the direction of the turn.
TEST_P(QuarterTurnTest, SwapsTheXAndYPowersAndTurnsThePattern) {
  CsysRun run(GetParam().commands);
  EngineContext& context = run.b.context();
  FillEllipticalBeam(context, 2, 0);
  // Kept now because the later statistics call overwrites the record.
  const float power = context.bstats.XPOWER;
  ASSERT_EQ(run.Change(), std::nullopt) << run.b.t.Log();
  // Checked before the statistics run again, since those switch off a component whose power is
  // negligible.
  EXPECT_TRUE(context.beamst.AXON && context.beamst.AYON);
  ComputeBeamStatistics(context);
  EXPECT_LT(context.bstats.XPOWER, 1e-4 * power);
  EXPECT_NEAR(context.bstats.YPOWER, power, 2e-3 * power);
  // The old point (2, 0) is the new (0, -2); the new AY is minus the old AX there.
  EXPECT_NEAR(context.bstats.CENX, 0, 0.01);
  EXPECT_NEAR(context.bstats.CENY, -2, 0.01);
  const MESH& mesh = context.mesh;
  const int j = mesh.NMAXH + 1;
  // With DY = 0.5 the point y = -2 lies 4 samples before the centre row.
  const int k = mesh.NMAYH + 1 - static_cast<int>(std::lround(2 / mesh.DY));
  EXPECT_NEAR(context.arrays.AY(j, k).real(), -1, 2e-3);
  // Along the new Y the beam is the long axis now: 6 samples of 0.5 from the centre, exp(-1).
  EXPECT_NEAR(context.arrays.AY(j, k + 12).real(), -std::exp(-1.0), 2e-3);
}

// Turns of 90 and -270 degrees are the same frame. With Theta0 and Phi0 zero, the tilt reduces to
// its last angle, Psi0 = 90.
INSTANTIATE_TEST_SUITE_P(Changes, QuarterTurnTest,
                         ::testing::Values(QuarterTurn{"Rotation", Csys("R", "Theta", "90")},
                                           QuarterTurn{"RotationBackwards",
                                                       Csys("R", "Theta", "-270")},
                                           QuarterTurn{"TiltWithoutInclination",
                                                       Csys("T", "Theta0,Phi0,Psi0", "0 0 90")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoordinateChange, RotationTurnsTheCurvatureCentreIntoTheNewFrame) {
  CsysRun run(Csys("R", "Theta", "90"));
  EngineContext& context = run.b.context();
  FillEllipticalBeam(context);
  SetCurvatureCentre(context, 1, 2);
  ASSERT_EQ(run.Change(), std::nullopt);
  // A turn of the frame by 90 degrees takes (x, y) to (y, -x), so (1, 2) becomes (2, -1).
  EXPECT_NEAR(context.beamst.XC, 2, 1e-6);
  EXPECT_NEAR(context.beamst.YC, -1, 1e-6);
}

struct NoChange {
  const char* name;
  std::string commands;
  const char* logged;
};

class NoChangeTest : public ::testing::TestWithParam<NoChange> {};

// Changes that amount to nothing are still logged, but must not touch the field.
TEST_P(NoChangeTest, LogsItsLineAndLeavesTheBeamAlone) {
  CsysRun run(GetParam().commands);
  EngineContext& context = run.b.context();
  FillEllipticalBeam(context);
  const Complex centre = context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1);
  ASSERT_EQ(run.Change(), std::nullopt);
  // A real rotation switches on both components, as the quarter turns show, so AYON still being
  // false tells that no rotation was carried out.
  EXPECT_FALSE(context.beamst.AYON);
  EXPECT_EQ(context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1), centre);
  EXPECT_NE(run.b.t.Log().find(GetParam().logged), std::string::npos) << run.b.t.Log();
}

// Whole turns in either direction count as no change, yet the log gives the angle as entered, not
// reduced to zero.
INSTANTIATE_TEST_SUITE_P(
    Changes, NoChangeTest,
    ::testing::Values(NoChange{"ZeroShift", Csys("S", "Xc,Yc", "0 0"),
                               "Shift center of coordinates to (Xc=0.000000E+00, Yc=0.000000E+00)"},
                      NoChange{"NoTurn", Csys("R", "Theta", "0"), "by Theta=    0.000"},
                      NoChange{"FullTurn", Csys("R", "Theta", "360"), "by Theta=  360.000"},
                      NoChange{"TwoTurnsBack", Csys("R", "Theta", "-720"), "by Theta= -720.000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoordinateChange, AbandonedTiltLeavesNothingOfTheBlockInTheRecording) {
  // The keys choose the tilt and then answer No to the question raised by the coarse mesh.
  CsysRun run("", RunMode::kInteractive, "T\nNo\n");
  EngineContext& context = run.b.context();
  context.modes.ATTENDED = false;
  FillEllipticalBeam(context);
  CoarsenMesh(context);
  RecordWriter& recording = *run.b.t.files.recording;
  // The first record stands for earlier work and must survive. The two headings belong to the
  // block and must be taken back with it.
  recording.Write("! before the block");
  recording.Write("heading 1");
  recording.Write("heading 2");
  const Complex centre = context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1);
  ASSERT_EQ(run.Change(), std::nullopt);
  // An abandoned change returns 2, where the completed shift returns 1, so a caller can tell them
  // apart without the run ending.
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.b.Recorded(), "! before the block\n");
  EXPECT_EQ(context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1), centre);
  EXPECT_EQ(context.beamst.CR, 1);
  EXPECT_NE(run.b.t.Log().find("ABORT: Tilting coordinate system is abandoned"), std::string::npos);
}

TEST(CoordinateChange, TypedTiltBeyondTheMeshIsAskedAgain) {
  // Entries of 60 and 95 degrees come before the acceptable 10 30 0. In interactive mode a bad
  // angle leads to another prompt, while the same error in a command file ends the run.
  CsysRun run("", RunMode::kInteractive, "T\n60 0 0\n\n95 0 0\n10 30 0\n");
  EngineContext& context = run.b.context();
  context.modes.ATTENDED = false;
  FillEllipticalBeam(context);
  ASSERT_EQ(run.Change(), std::nullopt) << run.b.t.Dialogue();
  EXPECT_NE(run.b.t.terminal.Screen().find("Unacceptable deviation of beam direction from Z'"),
            std::string::npos);
  // The recording must hold the accepted angles in the command file's own layout: eight blanks,
  // the key, then three numbers 16 characters wide.
  EXPECT_NE(run.b.Recorded().find(
                FormatRecord("8X, \"Theta0,Phi0,Psi0: \", 1P, 3G16.8", {10.0f, 30.0f, 0.0f})),
            std::string::npos)
      << run.b.Recorded();
}

struct Refusal {
  const char* name;
  std::string commands;
  RunMode mode;
  std::string keys;
  const char* logged;
};

class CoordinateRefusal : public ::testing::TestWithParam<Refusal> {};

// In contrast to the interactive cases, these inputs end the run with status 1, and the log must
// name the reason.
TEST_P(CoordinateRefusal, EndsTheRun) {
  CsysRun run(GetParam().commands, GetParam().mode, GetParam().keys);
  FillEllipticalBeam(run.b.context());
  // The coarse mesh is what raises the question in the step mode case. The other cases fail on
  // their letter or their angle.
  CoarsenMesh(run.b.context());
  EXPECT_EQ(run.Change(), 1);
  EXPECT_NE(run.b.t.Log().find(GetParam().logged), std::string::npos) << run.b.t.Log();
}

// The unknown letter appears twice to check two parts of its message: the error itself, and the
// allowed letters with the line number. In step mode the angles come from the commands and the No
// from the keyboard; there an abandoned tilt ends the run instead of returning 2.
INSTANTIATE_TEST_SUITE_P(
    Files, CoordinateRefusal,
    ::testing::Values(Refusal{"UnknownChange", Csys("X", "Xc,Yc", "0 0"), RunMode::kZoom, "",
                              "Error: Selected option does not exist"},
                      Refusal{"UnknownChangeNamesItsLine", Csys("X", "Xc,Yc", "0 0"),
                              RunMode::kZoom, "", "(not S, R or T) in line 1"},
                      Refusal{"TiltBeyondTheMesh", Csys("T", "Theta0,Phi0,Psi0", "60 0 0"),
                              RunMode::kZoom, "",
                              "Error: Unacceptable deviation of beam direction from Z'"},
                      Refusal{"CoarseMeshAnsweredNoInStepMode",
                              Csys("T", "Theta0,Phi0,Psi0", "5 0 0"), RunMode::kStep, "No\n",
                              "ABORT: Tilting coordinate system is abandoned"}),
    [](const auto& info) { return std::string(info.param.name); });

// A beam of 1/e radius 10 at x = 40 on a mesh of 100 wavelengths, which cuts it at one radius,
// tilted by 30 degrees: the cut sends light in directions near the new plane, which the
// obliquity weights up (most for s) and which lands far beyond the mesh; none of it comes round
// to x' < 0, and the mesh keeps the beam's own field on the tilted plane where it lands.
class TiltAcrossTheEdgeTest : public ::testing::TestWithParam<char> {};

TEST_P(TiltAcrossTheEdgeTest, KeepsWhatLandsOnTheMeshAndBringsNothingRound) {
  const char polarization = GetParam();
  constexpr int kPoints = 256;
  constexpr double kX0 = 40, kW = 10, kSide = 100, kTheta = 30;
  auto context = BeamContext(kPoints, kPoints, kPoints, kSide, kSide);
  EngineContext& c = *context;
  // The tilt axis is Y, so a field along Y is the s case and a field along X the p case.
  ComplexArray& field = polarization == 's' ? c.arrays.AY : c.arrays.AX;
  (polarization == 's' ? c.beamst.AYON : c.beamst.AXON) = true;
  FillGaussianWaist(c.mesh, field, kW, kX0);
  // Measured before the tilt, which overwrites the same arrays.
  const double before = CornerPower(field, c.mesh);
  // Calls the tilt directly, without commands, prompts or their checks, so the result depends on
  // the propagation alone.
  ASSERT_TRUE(TiltBeam(PropagationRecords{c.mesh, c.beamst, c.propstep}, c.arrays.AX, c.arrays.AY,
                       c.arrays.AZ, c.arrays.WRKY, TiltRotation({static_cast<float>(kTheta), 0, 0}),
                       c.bstats));
  const MESH& mesh = c.mesh;
  double far = 0, kept = 0, moment = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double p = std::norm(c.arrays.AX(j, k)) + std::norm(c.arrays.AY(j, k));
      kept += p;
      moment += p * mesh.X(j);
      // The beam starts centred at x = 40, so power on the negative half would be light that
      // wrapped around the periodic transform.
      if (mesh.X(j) < 0) far += p;
    }
  }
  const double area = double{mesh.DX} * mesh.DY;
  EXPECT_LT(far * area / before, 2e-5);
  // The pixels cover -n d/2 - d/2 .. n d/2 - d/2 along X, before and after.
  const double d = mesh.DX, low = -0.5 * kPoints * d - 0.5 * d, high = 0.5 * kPoints * d - 0.5 * d;
  // The share of the unbounded beam that the mesh held before the tilt. The edge lies about 0.98
  // radii from the centre, so some 2.5 percent was already cut off.
  const TiltedShare incident = TiltedGaussianShare(kX0, kW, 0, 's', low, high);
  const TiltedShare landed =
      TiltedGaussianShare(kX0, kW, kTheta * kPi / 180, polarization, low, high);
  // The measured ratio refers to the power on the mesh, the analytic shares to the whole beam.
  // Dividing landed by incident share puts both on the same footing.
  EXPECT_NEAR(kept * area / before / (landed.share / incident.share), 1, 1e-3);
  // The area factor cancels in the centroid, and the tolerance is a tenth of a pixel, about 0.04.
  EXPECT_NEAR(moment / kept, landed.centroid, 0.1 * d);
}

INSTANTIATE_TEST_SUITE_P(Polarizations, TiltAcrossTheEdgeTest, ::testing::Values('s', 'p'),
                         [](const auto& info) { return std::string(1, info.param); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
