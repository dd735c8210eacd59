// TRAY in process on systems whose emergent wave is known in closed form: a paraboloidal mirror,
// which sends a collimated beam to its focus without aberration, and a quarter-pitch GRIN rod,
// which brings it to its exit face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/rayoptics/incident_ray_trace.h"
#include "tests/rayoptics/tray_context.h"
#include "tests/support/emergent_sphere_log.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Destination;
using testing::Free;
using testing::Glass;
using testing::KeyLine;
using testing::LoggedSphereCentre;
using testing::Place;
using testing::SystemOpening;
using testing::TrayAnswers;
using testing::TrayContext;

// The mirror (RC -20000, K -1) at z 1000, its focus at -9000; the Destination plane 100 in front
// of it, facing back, 9900 from the focus.
std::string Paraboloid() {
  return SystemOpening("PARA", 1) + testing::SurfaceType(1, "M") + KeyLine("Shape", "C") +
         Place(1000) + KeyLine("RC,K", "-20000 -1") + KeyLine("Radius of aperture (RA)", "2000") +
         KeyLine("Complex index (n,k)", "0 0") + Destination(2, 900, 180);
}

TEST(KnownSystemsTray, ParaboloidalMirrorConvergesToItsFocus) {
  TrayContext t(Paraboloid() + TrayAnswers("0 0 9000", "Y", 64, 800), 64, 64, 1200);
  ASSERT_TRUE(t.defined) << t.s.Everything();
  t.Gaussian(150, 60);
  EngineContext& c = t.context();
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  const TracedSystem system =
      LoadTracedSystem(c.arrays.SYSTAB, c.sizes.ITEMS, c.geosys.EMROT, c.beamst.NVIRON);
  const IncidentRayTrace trace = TraceQualifiedRays(q, c.mesh, c.beamst, c.arrays, system, 11250);
  ASSERT_EQ(trace.rays.size(), q.forwards.size());
  // A ray at height h meets the mirror at z = 1000 - h^2/40000 and heads for the focus; the
  // emergent frame, turned about Y, gives x' = -x and y' = y on the way.
  for (std::size_t i = 0; i < trace.rays.size(); i += 11) {
    const EmergentRay& r = trace.rays[i];
    const double x = c.mesh.X(r.j), y = c.mesh.Y(r.k), sag = (x * x + y * y) / 40000;
    const double shrink = 1 - (100 - sag) / (10000 - sag);
    EXPECT_NEAR(r.x, -x * shrink, 1e-2) << i;
    EXPECT_NEAR(r.y, y * shrink, 1e-2) << i;
  }
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  const auto centre = LoggedSphereCentre(log);
  EXPECT_NEAR(centre[2], 9900, 0.5) << log;
  EXPECT_NEAR(centre[0], 0, 0.5);
  EXPECT_NE(log.find("converging towards"), std::string::npos);
  EXPECT_NEAR(c.beamst.CR, -1 / 9900.0, 1e-3 / 9900);
}

// A rod n = N0 (1 + Q1 (r/R0)^2), N0 1.6, R0 1000, Q1 -0.02: g = sqrt(-2 Q1)/R0 = 2e-4 and a
// quarter pitch of pi/(2g); the Destination plane 1000 beyond its exit face.
std::string GrinRod() {
  constexpr double kQuarterPitch = 7853.98;
  const std::string medium =
      KeyLine("Medium beyond surface", "GRIN") + KeyLine("Origin (Ox,Oy,Oz)", "0 0 0") +
      KeyLine("Axis (Theta,Phi)", "0 0") + KeyLine("N0,R0,Z0", "1.6 1000 0") +
      KeyLine("R coefficients: Q1,Q2,Q3", "-0.02 0 0") + KeyLine("Q4,Q5,Q6", "0 0 0") +
      KeyLine("Z coefficients: W1,W2,W3", "0 0 0") + KeyLine("W4,W5,W6", "0 0 0") +
      KeyLine("W7,W8,W9", "0 0 0") + KeyLine("W10,W11,W12", "0 0 0");
  return SystemOpening("GRIN", 1) + Glass(1, "F", 10, "", 1000, "Y", medium) +
         Glass(2, "F", 10 + kQuarterPitch, "", 1000, "Y", Free()) +
         Destination(3, 10 + kQuarterPitch + 1000);
}

TEST(KnownSystemsTray, QuarterPitchGrinRodDivergesFromItsExitFace) {
  TrayContext t(GrinRod() + TrayAnswers("0 0 -800", "N", 64, 1200), 64, 32, 640);
  ASSERT_TRUE(t.defined) << t.s.Everything();
  t.Gaussian(100);
  EngineContext& c = t.context();
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  const auto centre = LoggedSphereCentre(log);
  EXPECT_NEAR(centre[2], -1000, 5) << log;
  EXPECT_NE(log.find("diverging away from"), std::string::npos);
  EXPECT_EQ(c.beamst.NVIRON, 1.0f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
