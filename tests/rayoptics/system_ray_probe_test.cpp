// INSP at the keyboard: reference and test rays through the plano-convex lens, their closest
// encounters, the answers asked again, RR, MD with its refusal and its lasting effect, and a
// system it cannot inspect.
#include "engine/rayoptics/system_ray_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/rayoptics/system_definition.h"
#include "tests/rayoptics/traced_system.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A system defined from key lines, then inspected at the keyboard with `keys`.
struct KeyboardInspection {
  KeyboardInspection(const std::string& system, const std::string& keys)
      : s(system, RunMode::kZoom, keys) {
    defined = DefineGeometricSystem(s.context()) == kSystemDefined;
    MODES& modes = s.context().modes;
    modes.INTERACTIVE = true;
    modes.ATTENDED = true;
  }
  int Run() { return InspectGeoSystem(s.context()); }
  std::string Log() const { return s.t.Log(); }
  std::string Dialogue() const { return s.t.Dialogue(); }

  SystemContext s;
  bool defined = false;
};

// The note box, then a reference ray on the axis (its report pauses).
const std::string kStart = "\n0 0 0\n0 0\n0 0\n\n";
// A test ray parallel to the axis at y 100: its report and the two encounters pause.
const std::string kTestAt100 = "TR\n0 100 0\n0 0\n0 0\n\n\n\n";

// The three numbers after `label` in `text`, from the occurrence after `from`.
Vector3 NumbersAfter(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  EXPECT_NE(at, std::string::npos) << label;
  if (at == std::string::npos) return {};
  Vector3 v{};
  const char* p = text.c_str() + at + label.size();
  for (double& x : v) {
    char* end = nullptr;
    x = std::strtod(p, &end);
    p = end + 1;  // past the comma
  }
  return v;
}

TEST(Inspection, ParallelTestRayCrossesTheReferenceAtTheLensFocus) {
  KeyboardInspection insp(PlanoConvex(1), kStart + kTestAt100 + "QT\n");
  ASSERT_TRUE(insp.defined);
  EXPECT_EQ(insp.Run(), 0);
  const std::string log = insp.Log();
  EXPECT_NE(log.find("     In the space of incident rays, test and reference rays are parallel\n"
                     "     " +
                     std::string(67, '*')),
            std::string::npos)
      << log;
  const std::size_t emergent = log.find("In the space of emergent rays the test ray comes to");
  ASSERT_NE(emergent, std::string::npos) << log;
  const double distance = NumbersAfter(log, "     of ", emergent)[0];
  EXPECT_LT(distance, 1e-3);
  const Vector3 onTest = NumbersAfter(log, "on the test ray is (Px,Py,Pz)=(", emergent);
  const Vector3 onReference = NumbersAfter(log, "that on the reference ray is  (", emergent);
  // The lens' focus for h 100 lies at 10042.1684, 9832.1684 beyond the Destination plane.
  EXPECT_NEAR(onTest[2], 9832.168, 1e-3);
  EXPECT_NEAR(onReference[2], 9832.168, 1e-3);
  EXPECT_NEAR(onTest[1], 0, 1e-3);
  // Both rays were reported by the tracer and logged as typed.
  EXPECT_NE(log.find("     Incident REFERENCE goes through the point (Px,Py,Pz)= ("),
            std::string::npos);
  EXPECT_NE(log.find("     Incident TEST RAY  goes through the point (Px,Py,Pz)= ("),
            std::string::npos);
  EXPECT_NE(log.find("The ray emerges from the system"), std::string::npos);
}

TEST(Inspection, FirstRayIsBothReferenceAndTestRayWithoutEncounter) {
  KeyboardInspection insp(PlanoConvex(1), kStart + "QT\n");
  EXPECT_EQ(insp.Run(), 0);
  EXPECT_EQ(insp.Log().find("In the space of"), std::string::npos);
  const std::string dialogue = insp.Dialogue();
  EXPECT_NE(dialogue.find("     Reference Ray:     (Px,Py,Pz)=("), std::string::npos) << dialogue;
  EXPECT_NE(dialogue.find("     Latest Test Ray:   (Px,Py,Pz)=("), std::string::npos);
  EXPECT_NE(dialogue.find("             Direction (Theta,Phi)=(   0.0000,   0.0000)"),
            std::string::npos);
  EXPECT_NE(dialogue.find("     Destination plane: (Vx,Vy,Vz)=( 0.00000E+00, 0.00000E+00, "
                          "2.100000E+02)"),
            std::string::npos)
      << dialogue;
  EXPECT_NE(dialogue.find("Quit inspecting the system (QT)"), std::string::npos);
}

TEST(Inspection, OutOfRangeAnswersAreAskedAgain) {
  // THETA 90 and ETA 46 are refused; RHO -90 is kept as 270.
  KeyboardInspection insp(PlanoConvex(1), "\n0 0 0\n90 0\n0 0\n0 46\n-90 0\n\nQT\n");
  EXPECT_EQ(insp.Run(), 0);
  const std::string dialogue = insp.Dialogue();
  const std::string direction = "Direction of the reference ray (Theta,Phi): ";
  EXPECT_NE(dialogue.find(direction, dialogue.find(direction) + 1), std::string::npos);
  const std::string state = "Polarization state of the reference ray (Rho,Eta): ";
  EXPECT_NE(dialogue.find(state, dialogue.find(state) + 1), std::string::npos);
  EXPECT_NE(dialogue.find("      Polarization state (Rho,Eta)=( 270.0000,   0.0000)"),
            std::string::npos)
      << dialogue;
}

TEST(Inspection, BlockedRayIsAskedAgain) {
  KeyboardInspection insp(PlanoConvex(1), "\n500 0 0\n0 0\n0 0\n\n0 0 0\n0 0\n0 0\n\nQT\n");
  EXPECT_EQ(insp.Run(), 0);
  const std::string log = insp.Log();
  EXPECT_NE(log.find("The ray is blocked by surface #001"), std::string::npos) << log;
  EXPECT_NE(log.find("The ray emerges from the system"), std::string::npos);
}

TEST(Inspection, ReplacedReferenceIsTheLatestTestRay) {
  KeyboardInspection insp(PlanoConvex(1), kStart + kTestAt100 + "RR\n\nQT\n");
  EXPECT_EQ(insp.Run(), 0);
  EXPECT_NE(insp.Log().find("\n     The latest test ray has now become the reference ray\n     " +
                            std::string(52, '*')),
            std::string::npos);
  const std::string dialogue = insp.Dialogue();
  const std::size_t last = dialogue.rfind("Reference Ray:");
  EXPECT_NE(dialogue.find("(Px,Py,Pz)=( 0.00000E+00, 1.00000E+02, 0.000000E+00)", last),
            std::string::npos)
      << dialogue.substr(last);
}

// MD: a normal turned away from the arriving rays is refused; the new plane stays for the rest of
// the session, and the closest encounter is then measured from it.
TEST(Inspection, MovedDestinationPlaneStaysForTheSession) {
  const std::string reference = "0 0 0\n0 0\n0 0\n\n";
  KeyboardInspection insp(PlanoConvex(1), kStart + "MD\n0 0 1000\n120 0\n0 0\n\n" + reference +
                                              kTestAt100 + "QT\n" + kStart + "QT\n");
  EXPECT_EQ(insp.Run(), 0);
  const std::string dialogue = insp.Dialogue();
  EXPECT_NE(dialogue.find("Unacceptable surface-normal"), std::string::npos) << dialogue;
  const std::string log = insp.Log();
  EXPECT_NE(log.find("     The Destination plane for system PCVX has changed. The new vertex\n"
                     "     is (Vx,Vy,Vz)=( 0.000000E+00, 0.000000E+00, 1.0000000E+03);  the new\n"
                     "     direction of surface-normal is (Theta,Phi)=(   0.000,   0.000)."),
            std::string::npos)
      << log;
  const std::size_t emergent = log.find("In the space of emergent rays the test ray comes to");
  EXPECT_NEAR(NumbersAfter(log, "on the test ray is (Px,Py,Pz)=(", emergent)[2], 9042.168, 1e-3);
  EXPECT_EQ(insp.s.Cell(3, kColVertex + 2), 1000);

  // A second inspection in the same session starts from the moved plane.
  EXPECT_EQ(InspectGeoSystem(insp.s.context()), 0);
  EXPECT_NE(insp.Dialogue().rfind("Destination plane: (Vx,Vy,Vz)=( 0.00000E+00, 0.00000E+00, "
                                  "1.000000E+03)"),
            std::string::npos);
}

TEST(Inspection, DestinationInTheFirstRowCannotBeInspected) {
  KeyboardInspection insp(SystemOpening("NONE", 1) + Destination(1, 100), "\n\n");
  ASSERT_TRUE(insp.defined) << insp.s.Everything();
  EXPECT_EQ(insp.Run(), 1);
  EXPECT_NE(insp.Log().find("Warning: Destination plane cannot be found"), std::string::npos);
}

// A longer system defined before leaves its Destination row behind the new first-row one.
TEST(Inspection, StaleRowsBehindAFirstRowDestinationAreNotInspected) {
  KeyboardInspection insp(PlanoConvex(1), "\n\n");
  SystemContext& s = insp.s;
  s.t.files.commands.emplace(
      RecordReader::FromText(SystemOpening("NONE", 1) + Destination(1, 100)));
  s.context().modes.INTERACTIVE = false;
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  s.context().modes.INTERACTIVE = true;
  EXPECT_EQ(s.Cell(3, kColType), 4);
  EXPECT_EQ(insp.Run(), 1);
}

TEST(Inspection, FieldOfAnEllipseAlongZ) {
  const ComplexVector3 e = PolarizationField(0, 0, 30, 20);
  const ComplexVector3 expected = EllipseField(30, 20);
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(std::abs(e[j] - expected[j]), 0, 1e-6);
  // Off axis the field stays transverse and of unit length.
  const ComplexVector3 slant = PolarizationField(40, 70, 15, -30);
  const Vector3 u = RayFrom(0, 0, 40, 70, {}).U;
  EXPECT_NEAR(std::abs(u[0] * slant[0] + u[1] * slant[1] + u[2] * slant[2]), 0, 1e-6);
  EXPECT_NEAR(Power(slant), 1, 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
