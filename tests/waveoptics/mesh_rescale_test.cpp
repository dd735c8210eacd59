// RSCL: a well-sampled Gaussian keeps its power and diameter on a finer, a coarser and a longer
// mesh; the identity leaves the beam alone; angles are reduced to one turn; the refusals of a
// mesh that cannot be built; the recorded key lines.
#include "engine/waveoptics/mesh_rescale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/beam_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/waveoptics/beam_option_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The arrays hold twice the mesh's points along an axis, which leaves room for the finer mesh of
// 256 and makes 512 a refusal.
constexpr int kNdim = 256;
constexpr int kMesh = 128;
constexpr float kLength = 64;  // DX = 0.5
constexpr double kWaist = 6;

std::string Rscl(const std::string& frame, const std::string& points, const std::string& lengths) {
  return KeyLine("Xc,Yc,Theta", frame) + KeyLine("NMAX0,NMAY0", points) +
         KeyLine("LMAX0,LMAY0", lengths);
}

// Sets up a Gaussian in AX alone, centred at (1, -2) and not at the origin, so that a wrong shift
// or turn of the frame shows in its position.
struct RsclRun {
  explicit RsclRun(const std::string& commands, RunMode mode = RunMode::kZoom,
                   const std::string& keys = "")
      : b(commands, mode, keys, kNdim, kMesh, kLength) {
    EngineContext& context = b.context();
    context.modes.ATTENDED = false;
    FillGaussianWaist(context.mesh, context.arrays.AX, kWaist, 1, -2);
    context.beamst.AXON = true;
    ComputeBeamStatistics(context);
    // A copy is needed, as a later ComputeBeamStatistics overwrites the context's own statistics.
    before = context.bstats;
  }
  // Gives nullopt if RescaleMesh returned and the exit status if it ended the run; in the latter
  // case the inner check on the return value is not reached.
  std::optional<int> Rescale() {
    return b.t.EndStatusOf([&] { EXPECT_EQ(RescaleMesh(b.context()), 1); });
  }
  BeamOptionContext b;
  BSTATS before;
};

struct MeshCase {
  const char* name;
  std::string commands;
};

class RescaleKeepsTheBeam : public ::testing::TestWithParam<MeshCase> {};

TEST_P(RescaleKeepsTheBeam, PowerAndDiameterStayWithinOnePercent) {
  RsclRun run(GetParam().commands);
  ASSERT_EQ(run.Rescale(), std::nullopt) << run.b.t.Log();
  EngineContext& context = run.b.context();
  // Taken anew, so that the figures describe the resampled arrays and not the beam as it was
  // filled.
  ComputeBeamStatistics(context);
  const BSTATS& after = context.bstats;
  // A turned frame shares the power between the turned components.
  EXPECT_NEAR(after.XPOWER + after.YPOWER, run.before.XPOWER, 0.01 * run.before.XPOWER);
  EXPECT_NEAR(after.DIAM, run.before.DIAM, 0.01 * run.before.DIAM);
  // The closed form 2 w = 12 is checked besides the earlier diameter, so an error common to both
  // measurements cannot hide.
  EXPECT_NEAR(after.DIAM, 2 * kWaist, 0.01 * 2 * kWaist);
}

INSTANTIATE_TEST_SUITE_P(Meshes, RescaleKeepsTheBeam,
                         ::testing::Values(MeshCase{"Finer", Rscl("0 0 0", "256 256", "64 64")},
                                           MeshCase{"Coarser", Rscl("0 0 0", "64 64", "64 64")},
                                           MeshCase{"Longer", Rscl("0 0 0", "256 200", "128 100")},
                                           MeshCase{"Turned", Rscl("1 -2 30", "128 128", "48 48")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshRescale, SameMeshAtTheOriginLeavesTheBeamAlone) {
  RsclRun run(Rscl("0 0 360", "128.7 128", "64 64"));
  EngineContext& context = run.b.context();
  const auto reference = BeamContext(kNdim, kMesh, kMesh, kLength, kLength);
  FillGaussianWaist(reference->mesh, reference->arrays.AX, kWaist, 1, -2);
  ASSERT_EQ(run.Rescale(), std::nullopt) << run.b.t.Log();
  EXPECT_EQ(context.mesh.NMAX, 128) << "128.7 is truncated";
  EXPECT_FALSE(context.beamst.AYON) << "360 degrees is no turn";
  // Equal values (a zero may come back as -0).
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      // The comparison with a freshly filled beam is exact, so a resampling that rounded even one
      // value would fail.
      ASSERT_EQ(context.arrays.AX(j, k), reference->arrays.AX(j, k)) << j << "," << k;
    }
  }
  EXPECT_NE(run.b.t.Log().find("     Xc=     0.00   Yc=     0.00   Theta=  0.00"),
            std::string::npos)
      << run.b.t.Log();
}

// In a frame turned by 270 degrees a point (x, y) has the coordinates (-y, x). The curvature
// centre (1, 2) therefore moves to (-2, 1) and the beam's centre (1, -2) to (2, 1).
TEST(MeshRescale, NegativeQuarterTurnIsThreeQuartersAndMovesTheCurvatureCentre) {
  RsclRun run(Rscl("0 0 -90", "128 128", "64 64"));
  EngineContext& context = run.b.context();
  context.beamst.CR = 1e-3;
  context.beamst.XC = 1;
  context.beamst.YC = 2;
  // Pixel 65, 65 is the origin, which a turn about it leaves in place, so the values before and
  // after can be compared at the same indices.
  const Complex oldCentre = context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1);
  ASSERT_EQ(run.Rescale(), std::nullopt);
  EXPECT_TRUE(context.beamst.AXON && context.beamst.AYON);
  // A turn by 270 degrees: the new AY is the old AX, turned, AX is zero.
  EXPECT_NEAR(std::abs(context.arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1)), 0, 1e-6);
  EXPECT_NEAR(context.arrays.AY(kMesh / 2 + 1, kMesh / 2 + 1).real(), oldCentre.real(), 1e-5);
  EXPECT_NEAR(context.beamst.XC, -2, 1e-5);
  EXPECT_NEAR(context.beamst.YC, 1, 1e-5);
  EXPECT_NE(run.b.t.Log().find("Theta=270.00"), std::string::npos) << run.b.t.Log();
  ComputeBeamStatistics(context);
  EXPECT_NEAR(context.bstats.CENX, 2, 0.01);  // the old (1, -2) in the turned frame
  EXPECT_NEAR(context.bstats.CENY, 1, 0.01);
}

struct Refusal {
  const char* name;
  std::string commands;
  const char* logged;
};

class RescaleRefusal : public ::testing::TestWithParam<Refusal> {};

// The mesh size and the centre pixel must be as before, which shows that the values are checked
// before the beam is resampled.
TEST_P(RescaleRefusal, EndsTheRunBeforeTheBeamChanges) {
  RsclRun run(GetParam().commands);
  const Complex centre = run.b.context().arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1);
  EXPECT_EQ(run.Rescale(), 1);
  EXPECT_NE(run.b.t.Log().find(GetParam().logged), std::string::npos) << run.b.t.Log();
  EXPECT_EQ(run.b.context().mesh.NMAX, kMesh);
  EXPECT_EQ(run.b.context().arrays.AX(kMesh / 2 + 1, kMesh / 2 + 1), centre);
}

// One bad value of a pair is enough for a refusal, even when the other is good.
INSTANTIATE_TEST_SUITE_P(
    Files, RescaleRefusal,
    ::testing::Values(Refusal{"BeyondNdim", Rscl("0 0 0", "512 128", "64 64"),
                              "ABORT: Array dimensions exceed upper bound NDIM"},
                      Refusal{"NoPoints", Rscl("0 0 0", "0 128", "64 64"),
                              "A mesh without points in line 2"},
                      Refusal{"NegativePoints", Rscl("0 0 0", "128 -4", "64 64"), "in line 2"},
                      Refusal{"ZeroLength", Rscl("0 0 0", "128 128", "64 0"),
                              "A mesh length that is not positive in line 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The full turn of 360 degrees, which a command file may hold, is refused when typed. Of the
// meshes, 300 points exceed the bound of 256 and 0 leaves no points. Counts and lengths are typed
// on one line but recorded as two key lines, the form in which a command file gives them.
TEST(MeshRescale, TypedAnswersOutOfRangeAreAskedAgainAndTheKeyLinesRecorded) {
  RsclRun run("", RunMode::kInteractive,
              "0 0 360\n1.5 -2 45\n300 128 64 64\n64 0 64 64\n64 64.5 32 32\n64 64 32 32\n");
  ASSERT_EQ(run.Rescale(), std::nullopt) << run.b.t.Dialogue();
  const auto line = [](const char* format, std::initializer_list<FortranValue> values) {
    return FormatRecord(format, values) + "\n";
  };
  EXPECT_EQ(run.b.Recorded(),
            line("13X, \"Xc,Yc,Theta: \", 1P, 3G16.8, T75, \"#\"", {1.5f, -2.0f, 45.0f}) +
                line("13X, \"NMAX0,NMAY0: \", 2I6, T75, \"#\"", {64, 64}) +
                line("13X, \"LMAX0,LMAY0: \", 1P, 2G16.8, T75, \"#\"", {32.0f, 32.0f}));
  EXPECT_EQ(run.b.context().mesh.NMAX, 64);
  // 32 wide with 64 points: the spacing must follow the new mesh, not the old length of 64.
  EXPECT_FLOAT_EQ(run.b.context().mesh.DX, 0.5f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
