// TRAY at the keyboard, recorded and replayed, and in Step mode: the same lens, the same beam.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/main_menu.h"
#include "engine/rayoptics/geometric_optics_menu.h"
#include "engine/rayoptics/incident_ray_trace.h"
#include "tests/rayoptics/tray_context.h"
#include "tests/support/emergent_sphere_log.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BlockingStop;
using testing::LoggedSphereCentre;
using testing::PlanoConvex;
using testing::RunMode;
using testing::TrayAnswers;
using testing::TrayContext;

bool SameBeam(const EngineContext& a, const EngineContext& b) {
  if (a.mesh.NMAX != b.mesh.NMAX || a.mesh.NMAY != b.mesh.NMAY || a.mesh.DX != b.mesh.DX) {
    return false;
  }
  for (const auto member : {&EngineArrays::AX, &EngineArrays::AY, &EngineArrays::AZ}) {
    const ComplexArray& x = a.arrays.*member;
    const ComplexArray& y = b.arrays.*member;
    if (std::memcmp(x.data(), y.data(), x.size() * sizeof(Complex)) != 0) return false;
  }
  return true;
}

// The keys: the units box, the starting point, Accept, the standard-mode box, strip; the mesh
// dialog is then taken as shown (the proposal) and the closing pause goes on.
TEST(TrayModes, KeyboardRunIsRecordedAndReplaysToTheSameBeam) {
  TrayContext typed("", 256, 64, 1200, RunMode::kInteractive, "\n0 0 9000\nA\n\nY\n");
  TrayContext system(PlanoConvex(1), 256, 64, 1200);
  typed.UseSystemOf(system);
  ASSERT_TRUE(typed.defined);
  typed.Gaussian(150);
  EngineContext& c = typed.context();
  ASSERT_EQ(TraceAllIncidentRays(c), 0);
  const std::string recorded = typed.s.Recorded();
  EXPECT_NE(recorded.find("Initial guess (Xc,Yc,Zc):    0.0000000       0.0000000       9000.0000"),
            std::string::npos)
      << recorded;
  EXPECT_NE(recorded.find("Strip phase-factor (Y/N): Y"), std::string::npos);
  EXPECT_NE(recorded.find("               NMAX,NMAY:     64    64"), std::string::npos);
  EXPECT_NE(recorded.find("LMAX,LMAY:"), std::string::npos);
  EXPECT_NE(typed.s.t.Dialogue().find("or Continue to search (A/C)? "), std::string::npos);
  EXPECT_NEAR(LoggedSphereCentre(typed.s.t.Log())[2], 9827.3, 1);

  TrayContext replay(PlanoConvex(1) + recorded, 256, 64, 1200);
  ASSERT_TRUE(replay.defined);
  replay.Gaussian(150);
  ASSERT_EQ(TraceAllIncidentRays(replay.context()), 0);
  EXPECT_TRUE(SameBeam(c, replay.context()));
  EXPECT_EQ(replay.context().beamst.CR, c.beamst.CR);
}

// Step mode shows the boxes and the mesh dialog with the command file's values, and builds the
// beam Zoom mode builds.
TEST(TrayModes, StepModeBuildsTheZoomBeam) {
  const std::string text = PlanoConvex(1) + TrayAnswers("0 0 9000", "Y", 64, 1200);
  TrayContext step(text, 256, 64, 1200, RunMode::kStep);
  TrayContext zoom(text, 256, 64, 1200);
  for (TrayContext* t : {&step, &zoom}) {
    ASSERT_TRUE(t->defined);
    t->Gaussian(150);
    ASSERT_EQ(TraceAllIncidentRays(t->context()), 0);
  }
  EXPECT_TRUE(SameBeam(step.context(), zoom.context()));
  const std::string note = "Presently all lengths are in the same units as the vacuum wavelength";
  EXPECT_NE(step.s.t.terminal.Screen().find(note), std::string::npos);
  EXPECT_EQ(zoom.s.t.terminal.Screen().find(note), std::string::npos);
  EXPECT_NE(step.s.t.terminal.Screen().find("Mesh Parameters"), std::string::npos)
      << step.s.t.terminal.Screen();
}

// GEOP at the keyboard, as the main menu calls it (the block's heading recorded first), with the
// rays of a Gaussian and a resident system.
std::string MenuTray(const std::string& system, const std::string& keys, int& result) {
  TrayContext t("", 256, 64, 1200, RunMode::kInteractive, keys);
  TrayContext defined(system, 256, 64, 1200);
  t.UseSystemOf(defined);
  EXPECT_TRUE(t.defined);
  t.Gaussian(150);
  for (const std::string& record : BlockHeading("Geometric-optical system", "GEOP")) {
    t.s.t.files.recording->Write(record);
  }
  result = RunGeometricOpticsMenu(t.context());
  return t.s.Recorded();
}

TEST(TrayModes, KeyboardTrayRecordsItsBlock) {
  int result = -1;
  const std::string recorded = MenuTray(PlanoConvex(1), "TRAY\n\n0 0 9000\nA\n\nY\n", result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(recorded.find("Geometric-optical system: GEOP"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\n Trace all incident rays: TRAY"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Strip phase-factor (Y/N): Y"), std::string::npos);
}

// No ray crosses: the box, back to the main menu with the beam as it was and nothing recorded.
TEST(TrayModes, KeyboardTrayWithoutCrossingRaysRecordsNothing) {
  int result = -1;
  const std::string recorded = MenuTray(BlockingStop(), "TRAY\n\n\n", result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(recorded, "");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
