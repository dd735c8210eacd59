// The tracer's report: the emergent ray with its polarization angles, the weak-field warning and
// the line naming the blocking surface, on the dialogue window and in SESSION.DAT.
#include "engine/rayoptics/ray_trace_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>

#include "tests/rayoptics/traced_system.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using Cplx = std::complex<double>;

// Each test traces one ray with TraceRayThroughSystem, checks the returned status (0 when the ray
// emerges, -1 when it is blocked), then searches the captured text for an exact block. The
// emergent-ray suite varies only the input field, so a ReportCase carries just the angles line and
// whether the warning is due. The blocking tests build systems that stop the ray at a known row,
// and the last one switches the report off.
struct ReportCase {
  const char* name;
  ComplexVector3 field;
  std::string angles;  // the report's last line with values
  bool weak;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
class EmissionReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(EmissionReport, ShowsAndLogsTheEmergentRay) {
  DefinedSystem lens(PlanoConvex(1));
  // On the axis and along Z the ray meets both lens faces at normal incidence and is not bent, so
  // position, direction, Theta and Phi read the same for every field.
  Ray ray = RayFrom(0, 0, 0, 0, GetParam().field);
  ASSERT_EQ(TraceRayThroughSystem(lens.s.context(), ray, true), 0);
  const std::string expected =
      "\n"
      "     The ray emerges from the system at a point within the Destination\n"
      "     plane, (Px,Py,Pz)=(0.000000E+00, 0.000000E+00, 0.00), propagating\n"
      "     in the direction of (Rx,Ry,Rz)=(0.0000E+00,0.0000E+00,0.1000E+01).\n"
      "     The emergent ray makes an angle Theta=  0.000 with the Z-axis, its\n"
      "     azimuthal angle with X being Phi=   0.000. The polarization state\n" +
      GetParam().angles + "\n     " + std::string(66, '*') + "\n\n";
  EXPECT_NE(lens.s.t.Dialogue().find(expected), std::string::npos) << lens.s.t.Dialogue();
  EXPECT_NE(lens.s.t.Log().find(expected), std::string::npos) << lens.s.t.Log();
  // The comparison works both ways: a missing warning fails the zero field, and a stray one fails
  // the others.
  const bool warned = lens.s.Everything().find("not sufficiently") != std::string::npos;
  EXPECT_EQ(warned, GetParam().weak);
}

// An ellipse axis turned by 180 degrees is the same axis, so 120 is reported as 120 - 180 = -60. A
// zero field still traces with status 0 and prints zero angles beside the warning.
INSTANTIATE_TEST_SUITE_P(
    Fields, EmissionReport,
    ::testing::Values(
        ReportCase{"Rho30Eta20", EllipseField(30, 20),
                   "     of the ray is given by the angles (Psi,Eta)=(  30.000,  20.000).", false},
        ReportCase{"Rho120EtaMinus10", EllipseField(120, -10),
                   "     of the ray is given by the angles (Psi,Eta)=( -60.000, -10.000).", false},
        ReportCase{"ZeroField",
                   {0.0, 0.0, 0.0},
                   "     of the ray is given by the angles (Psi,Eta)=(   0.000,   0.000).",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockingReport, NamesTheSurfaceWithThreeDigits) {
  const std::string text =
      SystemOpening("PRSM", 1) +
      Glass(1, "F", 10, "", 100, "Y",
            KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5")) +
      Glass(2, "F", 110, "", 100, "Y", Free(), 45, 0) + Destination(3, 210);
  DefinedSystem prism(text);
  Ray ray = AxialRay(0);
  EXPECT_EQ(TraceRayThroughSystem(prism.s.context(), ray, true), -1);
  // The rule of 34 asterisks is as long as the message above it.
  const std::string expected =
      "\n     The ray is blocked by surface #002\n     " + std::string(34, '*') + "\n\n";
  EXPECT_NE(prism.s.t.Dialogue().find(expected), std::string::npos) << prism.s.t.Dialogue();
  EXPECT_NE(prism.s.t.Log().find(expected), std::string::npos) << prism.s.t.Log();
}

// Ninety-nine open apertures and no Destination plane: the ray runs out of rows.
TEST(BlockingReport, NoDestinationWithinItemsNamesRowOneHundred) {
  SystemContext s("");
  Array2D<double>& table = s.context().arrays.SYSTAB;
  // Rows count from 1 and are written straight into the table, so the squared radius must be
  // filled in to match: 100 * 100 = 10000.
  for (int row = 1; row <= 99; ++row) {
    table(row, kColType) = kAperture;
    table(row, kColShape) = kFlat;
    table(row, kColVertex + 2) = 10.0 * row;
    table(row, kColNormal + 2) = 1;
    table(row, kColRa) = 100;
    table(row, kColRa2) = 10000;
  }
  Ray ray = AxialRay(0);
  EXPECT_EQ(TraceRayThroughSystem(s.context(), ray, true), -1);
  // The row named is one past the last filled, 99 + 1.
  EXPECT_NE(s.t.Log().find("The ray is blocked by surface #100\n"), std::string::npos) << s.t.Log();
}

TEST(BlockingReport, QuietWithoutReport) {
  DefinedSystem lens(PlanoConvex(1));
  // Height 500 lies outside the lens's rim, so the ray is blocked and the status stays -1 without
  // a report.
  Ray ray = AxialRay(500);
  EXPECT_EQ(TraceRayThroughSystem(lens.s.context(), ray, false), -1);
  EXPECT_EQ(lens.s.t.Log().find("blocked"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
