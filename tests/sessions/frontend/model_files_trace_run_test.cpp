// The model of GEOP's TRAY through the engine binary: after a system from the GeoSys model and the
// rays of RAYS, the written file runs in Zoom mode with rays and reads back unchanged, with
// defaults and a second set of values. A scan of propagation distances behind the plano-convex
// lens finds the smallest beam diameter at the paraxial focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/model_scene.h"
#include "tests/support/system_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::vector<std::string> kWithRays = {"W1", "ZOOM", "256", "101", "UseRays"};

// A collimated Gaussian of 1/e radius 200 well inside the lens's aperture of 450.
const Placed kWideBeam{
    "Beam", {{"Rmin", Wavelengths(200)}, {"Rmax", Wavelengths(200)}, {"RA", Wavelengths(1000)}}};

std::vector<Placed> TracedLens(const Values& trace) {
  return {kWideBeam, PlanoConvexSystem(), {"Rays", {}}, {"GeoTrace", trace}};
}

INSTANTIATE_TEST_SUITE_P(
    TraceValues, ModelRun,
    ::testing::Values(ModelCase{"GeoTrace",
                                TracedLens({}),
                                {"Construction of the emergent wave-front within the destination"},
                                {},
                                kWithRays},
                      ModelCase{"GeoTraceStrippedOnAnotherMesh",
                                TracedLens({{"Zc", "9000"},
                                            {"Strip", "Y"},
                                            {"NMAX", "128"},
                                            {"NMAY", "128"},
                                            {"LMAX", Wavelengths(1600)},
                                            {"LMAY", Wavelengths(1600)}}),
                                {"NMAX= 128   NMAY= 128"},
                                {},
                                kWithRays}),
    ModelCaseName);

// The plano-convex lens (RC 5000, thickness 100, index 1.5) focuses a collimated beam f - t/n
// behind its flat face: 10000 - 100/1.5 = 9933.3, that is 9833.3 behind the destination plane.
// The emergent beam, its curvature kept beside the mesh, is carried in steps of 200 from 9000;
// the smallest diameter is found within 2 % of that distance.
TEST(TraceModelAnswers, ScanOfDistancesFindsTheParaxialFocus) {
  std::vector<Placed> scene = TracedLens({{"Zc", "10000"}, {"Strip", "Y"}});
  scene.push_back({"Propagate", {{"Z", Wavelengths(9000)}}});
  constexpr int kSteps = 8;
  for (int i = 0; i < kSteps; ++i) scene.push_back({"Propagate", {{"Z", Wavelengths(200)}}});
  const SessionResult r = RunScene(scene, {.args = kWithRays});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  // The beam's block, the traced beam's and one per step.
  ASSERT_EQ(r.blocks.size(), 2u + 1 + kSteps) << r.log;
  const auto first = r.blocks.begin() + 2;
  const auto smallest =
      std::min_element(first, r.blocks.end(),
                       [](const StatusBlock& a, const StatusBlock& b) { return a.diam < b.diam; });
  const double distance = 9000 + 200 * static_cast<double>(smallest - first);
  const double focus = 10000 - 100 / 1.5 - 100;
  EXPECT_NEAR(distance, focus, 0.02 * focus) << r.log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
