#include "engine/rayoptics/wavefront_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/rayoptics/system_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::KeyLine;
using testing::RunMode;
using testing::SystemContext;

// Rays on a disc of radius 300 whose paths (relative to their mean) are those of a spherical
// wave of centre c in a medium of index n: p = -n (distance to c - |Zc|) sign(Zc), plus a
// constant.
std::vector<EmergentRay> SphericalWave(const SphereCentre& c, double n) {
  std::vector<EmergentRay> rays;
  for (int b = -15; b <= 15; ++b) {
    for (int a = -15; a <= 15; ++a) {
      const double x = 20.0 * a, y = 20.0 * b;
      if (x * x + y * y > 300.0 * 300.0) continue;
      EmergentRay ray;
      ray.x = static_cast<float>(x);
      ray.y = static_cast<float>(y);
      const double d = std::sqrt((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) + c[2] * c[2]);
      ray.path = static_cast<float>(-n * (d - std::abs(c[2])) * (c[2] > 0 ? 1 : -1) + 3);
      ray.ex = 1.0f;
      rays.push_back(ray);
    }
  }
  double mean = 0;
  for (const EmergentRay& r : rays) mean += r.path;
  mean /= static_cast<double>(rays.size());
  for (EmergentRay& r : rays) r.path = static_cast<float>(r.path - mean);
  return rays;
}

struct SphereCase {
  std::string name;
  SphereCentre centre;
  double n;
  SphereCentre start;
};
void PrintTo(const SphereCase& c, std::ostream* os) { *os << c.name; }
class SphereSearch : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereSearch, FindsTheCentreOfASphericalWave) {
  const SphereCase& c = GetParam();
  const std::vector<EmergentRay> rays = SphericalWave(c.centre, c.n);
  std::vector<double> deviations;
  EXPECT_LT(EvaluateSphereFit(c.centre, rays, static_cast<float>(c.n), deviations), 1e-3);
  const SphereFit fit = SearchSphereCentre(c.start, rays, static_cast<float>(c.n));
  EXPECT_NEAR(fit.centre[0], c.centre[0], 1e-3 * std::abs(c.centre[2]));
  EXPECT_NEAR(fit.centre[1], c.centre[1], 1e-3 * std::abs(c.centre[2]));
  EXPECT_NEAR(fit.centre[2], c.centre[2], 1e-3 * std::abs(c.centre[2]));
  EXPECT_LT(fit.rms, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, SphereSearch,
    ::testing::Values(SphereCase{"ConvergingOnAxis", {0, 0, 5000}, 1, {0, 0, 4000}},
                      SphereCase{"ConvergingOffAxis", {30, -20, 8000}, 1, {0, 0, 7000}},
                      SphereCase{"DivergingInGlass", {0, 0, -1000}, 1.5, {0, 0, -800}}),
    [](const auto& info) { return info.param.name; });

// One ray fits every sphere exactly: the search stops at once instead of running to its
// evaluation limit.
TEST(SphereSearch, PerfectFitStopsAtOnce) {
  EmergentRay ray;
  ray.x = 10;
  const std::vector<EmergentRay> rays = {ray};
  const SphereFit fit = SearchSphereCentre({0, 0, 100}, rays, 1);
  EXPECT_EQ(fit.rms, 0);
  EXPECT_EQ(fit.evaluations, 0);
}

TEST(SphereSearch, RadiusOnThePlaneIsTakenAsTheSmallestOne) {
  std::vector<EmergentRay> rays(2);
  rays[1].x = 1e-5f;
  std::vector<double> deviations;
  const double rms = EvaluateSphereFit({0, 0, 0}, rays, 1, deviations);
  const double zc = static_cast<double>(1e-5f);
  const double d1 = zc * (std::sqrt(1 + (1e-5f / zc) * (1e-5f / zc)) - 1);
  EXPECT_NEAR(rms, d1 / 2, 1e-12);
  EXPECT_DOUBLE_EQ(deviations[0], 0);
  EXPECT_NEAR(deviations[1], d1, 1e-15);
}

// The whole analysis from a command file, on a converging wave off the axis in glass (n 1.5).
class Analysis {
 public:
  Analysis(const std::string& strip, const SphereCentre& centre, double n,
           const std::string& start = "0 0 6000")
      : s(KeyLine("Initial guess (Xc,Yc,Zc)", start) + KeyLine("Strip phase-factor (Y/N)", strip)),
        rays(SphericalWave(centre, n)) {
    EngineContext& c = s.context();
    c.geosys.LAMBDA = 1;
    c.beamst.NVIRON = static_cast<float>(n);
    c.beamst.CR = 0.5;
    AnalyzeEmergentWavefront(c, rays);
  }
  SystemContext s;
  std::vector<EmergentRay> rays;
};

TEST(WavefrontAnalysis, StrippingCarriesTheSphereBesideTheMesh) {
  Analysis a("Y", {40, 30, 5000}, 1.5);
  const BEAMST& b = a.s.context().beamst;
  EXPECT_NEAR(b.CR, -1 / (1.5 * 5000), 1e-3 / (1.5 * 5000));
  EXPECT_NEAR(b.XC, 60, 0.5);
  EXPECT_NEAR(b.YC, 45, 0.5);
  // What is left is one phase for all rays.
  for (const EmergentRay& r : a.rays) {
    EXPECT_NEAR(std::arg(r.ex * std::conj(a.rays.front().ex)), 0, 0.05);
  }
  const std::string log = a.s.t.Log();
  EXPECT_NE(log.find("Emergent wavefront stripped from curvature/tilt phase-factor"),
            std::string::npos);
  EXPECT_NE(log.find("The emergent beam is converging towards  the point (Xc,Yc,Zc)="),
            std::string::npos)
      << log;
  // Theta = atan(50/5000) in degrees, Phi = atan2(30, 40).
  char direction[80];
  std::snprintf(direction, sizeof direction, "(Theta=%5.2f, Phi=%6.2f).",
                std::atan(50.0 / 5000) * 180 / M_PI, std::atan2(30.0, 40.0) * 180 / M_PI);
  EXPECT_NE(log.find(direction), std::string::npos) << log;
}

TEST(WavefrontAnalysis, UnstrippedWaveDropsTheCurvatureFactor) {
  Analysis a("N", {0, 0, -2000}, 1, "0 0 -1500");
  const BEAMST& b = a.s.context().beamst;
  EXPECT_EQ(b.CR, 0);
  EXPECT_EQ(b.XC, 0);
  const std::string log = a.s.t.Log();
  EXPECT_NE(log.find("Emergent wavefront is not stripped"), std::string::npos);
  EXPECT_NE(log.find("diverging away from the point"), std::string::npos) << log;
  EXPECT_NE(log.find("(Theta= 0.00, Phi=  0.00)."), std::string::npos) << log;
  // The phase of each ray is that of its own path.
  for (const EmergentRay& r : a.rays) {
    const double expected = 2 * M_PI * std::fmod(static_cast<double>(r.path), 1.0);
    EXPECT_NEAR(std::remainder(std::arg(r.ex) - expected, 2 * M_PI), 0, 1e-4);
  }
}

// A diverging wave off the axis points back through the centre: Phi turns by 180 degrees.
TEST(WavefrontAnalysis, DivergingWaveTurnsPhi) {
  Analysis a("N", {-50, -30, -3000}, 1, "0 0 -2500");
  const std::string log = a.s.t.Log();
  char direction[80];
  std::snprintf(direction, sizeof direction, "(Theta=%5.2f, Phi=%6.2f).",
                std::atan(std::hypot(50.0, 30.0) / 3000) * 180 / M_PI,
                std::atan2(-30.0, -50.0) * 180 / M_PI + 180);
  EXPECT_NE(log.find(direction), std::string::npos) << log;
}

// At the keyboard a result can be refused: the search starts again from a new point, and only
// the accepted point is recorded.
TEST(WavefrontAnalysis, KeyboardContinuesUntilAccepted) {
  SystemContext s("", RunMode::kInteractive, "0 0 100\nX\nC\n0 0 4000\nA\n\nY\n");
  EngineContext& c = s.context();
  c.geosys.LAMBDA = 1;
  c.beamst.NVIRON = 1;
  std::vector<EmergentRay> rays = SphericalWave({0, 0, 5000}, 1);
  AnalyzeEmergentWavefront(c, rays);
  const std::string recorded = s.Recorded();
  EXPECT_EQ(recorded.find("100.0"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Initial guess (Xc,Yc,Zc):"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("4000.0000"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Strip phase-factor (Y/N): Y"), std::string::npos) << recorded;
  EXPECT_NEAR(c.beamst.CR, -1.0 / 5000, 1e-7);
  EXPECT_NE(s.t.Dialogue().find("or Continue to search (A/C)? "), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// A sphere centred on the plane itself is stripped with the smallest radius: the curvature stays
// finite. (One ray fits any sphere, so the search ends at once on the last of its equal
// vertices, the start moved by 10 along Zc: Zc = 0.)
TEST(WavefrontAnalysis, StrippingASphereOnThePlaneUsesTheSmallestRadius) {
  SystemContext s(KeyLine("Initial guess (Xc,Yc,Zc)", "0 0 -10") +
                  KeyLine("Strip phase-factor (Y/N)", "Y"));
  EngineContext& c = s.context();
  c.geosys.LAMBDA = 1;
  c.beamst.NVIRON = 1;
  std::vector<EmergentRay> rays(1);
  rays[0].x = 2e-5f;
  rays[0].ex = 1.0f;
  AnalyzeEmergentWavefront(c, rays);
  EXPECT_DOUBLE_EQ(c.beamst.CR, -1 / static_cast<double>(1e-5f));
  EXPECT_TRUE(std::isfinite(std::abs(rays[0].ex)));
  EXPECT_NEAR(std::abs(rays[0].ex), 1, 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
