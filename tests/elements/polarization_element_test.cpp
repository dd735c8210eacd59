// The polarization element: its Jones matrix against the wave plates and polarizers it stands
// for, the aperture, the checks of its values, and its dialog through the terminal backend
// (refused fields, Cancel, Step mode's second showing, Zoom mode's values used as they are).
#include "engine/elements/polarization_element.h"

#include <gtest/gtest.h>

#include <complex>
#include <map>
#include <ostream>
#include <string>

#include "engine/platform/dialog_form.h"
#include "engine/resources/dialog_templates.h"
#include "tests/support/beam_context.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

namespace c = polarization_element;

// ACX and ACY keep the struct's defaults. RA is set to 10 so that the radius draws no message, and
// a case in the refusal table reports only the values it changes itself. Angles and phases are in
// degrees.
PolarizationElement Element(float theta, float alpha, float phia, float beta, float phib) {
  PolarizationElement e;
  e.RA = 10;
  e.THETA = theta;
  e.ALPHA = alpha;
  e.PHIA = phia;
  e.BETA = beta;
  e.PHIB = phib;
  return e;
}

// The field that goes in and the field that must come out sit side by side, so a case fixes the
// phase of both components as well as their size.
struct JonesCase {
  const char* name;
  PolarizationElement element;
  Complex ex, ey;  // incident field
  Complex ox, oy;  // expected emergent field
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the bytes of the struct.
void PrintTo(const JonesCase& c, std::ostream* os) { *os << c.name; }

class JonesTable : public ::testing::TestWithParam<JonesCase> {};

TEST_P(JonesTable, ActsAsTheElementItStandsFor) {
  const JonesCase& t = GetParam();
  // The first index of the matrix is the emergent component and the second the incident one, so
  // m[1][0] is the part of X that leaves as Y.
  const JonesMatrix m = PolarizationJonesMatrix(t.element);
  const Complex ox = m[0][0] * t.ex + m[0][1] * t.ey;
  const Complex oy = m[1][0] * t.ex + m[1][1] * t.ey;
  // The modulus of the complex difference is near zero only if real and imaginary parts both
  // agree; comparing the moduli of the two fields would let a wrong phase pass.
  EXPECT_NEAR(std::abs(ox - t.ox), 0, 1e-6) << ox;
  EXPECT_NEAR(std::abs(oy - t.oy), 0, 1e-6) << oy;
}

const Complex kI(0, 1);
const float kHalf = 0.5f, kRoot = 0.70710678f;

// The expected fields follow from splitting the incident field along the element's axes, scaling
// each part by its amplitude and phase, and turning back. For X light at 30 degrees with BETA 0,
// what is left is cos^2(30) = 0.75 along X and sin(30)cos(30) = 0.4330127 along Y. For the
// half-wave plate at 45 degrees the factors are -1 and 1, so X gets (-1 + 1)/2 = 0 and Y gets (-1
// - 1)/2 = -1. At 90 and -90 degrees ALPHA acts on Y and BETA on X.
INSTANTIATE_TEST_SUITE_P(
    Elements, JonesTable,
    ::testing::Values(
        JonesCase{"Identity",
                  Element(17, 1, 0, 1, 0),
                  {0.3f, 0.1f},
                  {-0.2f, 0.7f},
                  {0.3f, 0.1f},
                  {-0.2f, 0.7f}},
        JonesCase{"PolarizerAlongX", Element(0, 1, 0, 0, 0), 1, 1, 1, 0},
        JonesCase{"PolarizerAt45OnX", Element(45, 1, 0, 0, 0), 1, 0, kHalf, kHalf},
        JonesCase{"MalusAt30", Element(30, 1, 0, 0, 0), 1, 0, 0.75f, 0.4330127f},
        JonesCase{"QuarterWaveAlongX", Element(0, 1, 90, 1, 0), 1, 1, kI, 1},
        JonesCase{"QuarterWaveAt45MakesCircular", Element(45, 1, 90, 1, 0), 1, 0,
                  (kI + 1.0f) * kHalf, (kI - 1.0f) * kHalf},
        JonesCase{"HalfWaveAt45TurnsXToY", Element(45, 1, 180, 1, 0), 1, 0, 0, -1},
        JonesCase{"HalfWaveAt22p5", Element(22.5f, 1, 180, 1, 0), 1, 0, -kRoot, -kRoot},
        JonesCase{"Theta90AxisAlongY", Element(90, 1, 0, 0.5f, 0), 1, 1, 0.5f, 1},
        JonesCase{"ThetaMinus90AxisAlongY", Element(-90, 1, 0, 0.5f, 0), 1, 1, 0.5f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolarizationElement, QuarterWaveAt45PutsYNinetyDegreesAfterX) {
  // For X light the two emergent components are the first column, (i + 1)/2 and (i - 1)/2. Their
  // ratio is i, so the phase they share drops out: the modulus 1 says the light is circular, the
  // argument pi/2 gives its sense.
  const JonesMatrix m = PolarizationJonesMatrix(Element(45, 1, 90, 1, 0));
  const Complex ratio = m[1][0] / m[0][0];
  EXPECT_NEAR(std::abs(ratio), 1, 1e-6);
  EXPECT_NEAR(std::arg(ratio), 3.14159265 / 2, 1e-6);
}

struct RefusalCase {
  const char* name;
  PolarizationElement element;
  // Message numbers in the order the check must return them; empty where the values are accepted.
  std::vector<int> messages;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTable : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTable, NamesEveryRefusedValueInOrder) {
  // The vectors are compared whole, so a missing, an extra or a misplaced message fails the case.
  EXPECT_EQ(RefusedElementValues(GetParam().element), GetParam().messages);
}

PolarizationElement WithRadius(PolarizationElement e, float ra) {
  e.RA = ra;
  return e;
}

// "Accepted" puts THETA, both amplitudes and both phases on the ends of their ranges, which
// therefore belong to them, while a radius of 0 is refused. ALPHA and BETA share message 1078, and
// the phases share 1080. "All" breaks four rules at once, so the check may not stop at the first.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusalTable,
    ::testing::Values(
        RefusalCase{"Accepted", Element(-90, 0, -180, 1, 180), {}},
        RefusalCase{"ZeroRadius", WithRadius(Element(0, 1, 0, 1, 0), 0), {1074}},
        RefusalCase{"ThetaBeyond90", Element(90.5f, 1, 0, 1, 0), {1076}},
        RefusalCase{"AlphaAboveOne", Element(0, 1.5f, 0, 1, 0), {1078}},
        RefusalCase{"BetaBelowZero", Element(0, 1, 0, -0.1f, 0), {1078}},
        RefusalCase{"PhaseBeyond180", Element(0, 1, 0, 1, -181), {1080}},
        RefusalCase{"All", WithRadius(Element(100, 2, 200, 1, 0), -1), {1074, 1076, 1078, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

// A uniform X field on 64 x 64 points of spacing 1.
std::unique_ptr<EngineContext> UniformX() {
  // With 64 points over a length of 64 the spacing is 1, which lets the aperture test place a
  // point exactly on the circle. Indices into the arrays start at 1.
  auto context = BeamContext(64, 64, 64, 64, 64);
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) context->arrays.AX(j, k) = 1;
  }
  context->beamst.AXON = true;
  return context;
}

TEST(PolarizationElement, ClearsOutsideTheCircleAndKeepsItsEdge) {
  auto context = UniformX();
  // A polarizer at 45 degrees sends half of the X amplitude into each component, so inside the
  // circle AX and AY are both 0.5.
  PolarizationElement e = Element(45, 1, 0, 0, 0);
  e.ACX = 2;
  e.ACY = -1;
  e.RA = 5;
  EngineArrays& a = context->arrays;
  a.AY(1, 1) = 7;  // absent: not read, but written
  ApplyJonesMatrixInAperture(e, context->mesh, context->beamst, a.AX, a.AY);
  const MESH& m = context->mesh;
  // The point (1, 1) lies far outside the circle, so the 7 written to AY there must have become 0.
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const float x = m.X(j) - 2, y = m.Y(k) + 1;
      const float expected = x * x + y * y <= 25 ? 0.5f : 0.0f;
      ASSERT_NEAR(std::abs(a.AX(j, k) - expected), 0, 1e-6) << j << " " << k;
      ASSERT_NEAR(std::abs(a.AY(j, k) - expected), 0, 1e-6) << j << " " << k;
    }
  }
  // (2 + 5, -1) lies exactly on the circle.
  EXPECT_NEAR(a.AX(m.NMAXH + 1 + 7, m.NMAYH + 1 - 1).real(), 0.5f, 1e-6);
}

// THETA is 0 and BETA is 1, so ALPHA alone scales the X field and Y passes unchanged. The numbers
// are passed as text because they go into the command file as they stand.
std::string PoleLines(const std::string& ra, const std::string& alpha) {
  return KeyLine("ACX,ACY", "0 0") + KeyLine("RA,THETA", ra + " 0") +
         KeyLine("ALPHA,PHIA", alpha + " 0") + KeyLine("BETA,PHIB", "1 0");
}

TEST(PolarizationElement, ZoomUsesAnAmplitudeOfOneAsItIs) {
  CommandFileContext session(PoleLines("1000", "1"), RunMode::kZoom);
  auto beam = UniformX();
  // The arrays are moved out of the beam's context, and the mesh and the flags that describe them
  // must go along with them.
  session.context.arrays = std::move(beam->arrays);
  session.context.mesh = beam->mesh;
  session.context.beamst = beam->beamst;
  // The return value 1 means the element was applied; Cancel gives 2.
  EXPECT_EQ(ApplyPolarizationElement(session.context), 1);
  EXPECT_NEAR(session.context.arrays.AX(10, 10).real(), 1.0f, 1e-6);
  // AY counts as present after the element even here, where the axis lies along X and nothing is
  // turned into Y.
  EXPECT_TRUE(session.context.beamst.AYON);
  EXPECT_NEAR(session.context.propstep.RA, 1000, 1e-3);
  // SMAX comes out as 0.5 / RA, here 0.5 / 1000 = 5e-4.
  EXPECT_NEAR(session.context.propstep.SMAX, 0.5f / 1000, 1e-7);
}

// Values no element can have end a Zoom run naming them (Step mode's dialog sends them back):
// an aperture without area, an amplitude that would pass more power than arrives.
struct ZoomRefusalCase {
  const char* name;
  std::string ra, alpha;
  std::string logged;
};

void PrintTo(const ZoomRefusalCase& c, std::ostream* os) { *os << c.name; }

class PolarizationElementZoomRefusal : public ::testing::TestWithParam<ZoomRefusalCase> {};

TEST_P(PolarizationElementZoomRefusal, EndsTheRunNamingTheValue) {
  const ZoomRefusalCase& c = GetParam();
  CommandFileContext session(PoleLines(c.ra, c.alpha), RunMode::kZoom);
  auto beam = UniformX();
  session.context.arrays = std::move(beam->arrays);
  session.context.mesh = beam->mesh;
  // The status has a value only if the run ended inside the call, so it is asserted before it is
  // read.
  const auto status = session.EndStatusOf([&] { ApplyPolarizationElement(session.context); });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(session.Log().find(c.logged), std::string::npos) << session.Log();
}

// The value is sought with its eight decimals, so the log must show the number that was read as
// well as the name of the field.
INSTANTIATE_TEST_SUITE_P(
    Values, PolarizationElementZoomRefusal,
    ::testing::Values(
        ZoomRefusalCase{"ApertureWithoutArea", "0", "1",
                        "The radius of aperture RA=0.00000000 is not greater than zero"},
        ZoomRefusalCase{"AmplitudeAboveOne", "1000", "1.5",
                        "ABORT: The amplitude ALPHA=1.50000000 lies outside 0 to 1 in line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolarizationElement, StepModeShowsTheFileValuesAndAsksAgainForAnAmplitudeAboveOne) {
  // OK on the file's values, OK on box 1078, then Alpha mended and OK.
  CommandFileContext session(PoleLines("1000", "1.5"), RunMode::kStep, "\n\n1100=0.5\n\n");
  auto beam = UniformX();
  session.context.arrays = std::move(beam->arrays);
  session.context.mesh = beam->mesh;
  session.context.beamst = beam->beamst;
  EXPECT_EQ(ApplyPolarizationElement(session.context), 1);
  const std::string screen = session.terminal.Screen();
  // The prompt holds 1.500000, which shows that the dialog opened on the file's value although
  // that value is refused later.
  EXPECT_NE(screen.find("1100 Alpha: [1.500000]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Acceptable range of ALPHA and BETA is [0:1]"), std::string::npos)
      << screen;
  // The mended ALPHA of 0.5 reached the field: with THETA 0 it multiplies the X amplitude of 1.
  EXPECT_NEAR(session.context.arrays.AX(10, 10).real(), 0.5f, 1e-6);
}

TEST(PolarizationElement, AFieldThatIsNoNumberIsNamedAndTheDialogShownAgain) {
  // The first entry ends in the letter O, not a zero. The empty lines after it press OK on the
  // dialog and then on the message box; the second showing gets 30 and OK.
  CommandFileContext session("", RunMode::kInteractive, "1099=3O\n\n\n1099=30\n\n");
  PolarizationElement e;
  e.RA = 50;
  EXPECT_EQ(ShowPolarizationElementDialog(session.context, e), 0);
  const std::string screen = session.terminal.Screen();
  EXPECT_NE(screen.find("Not a number in the field Theta: \"3O\""), std::string::npos) << screen;
  EXPECT_NEAR(e.THETA, 30, 1e-6);
  // A radius the user did not touch survives both showings.
  EXPECT_EQ(e.RA, 50);
}

TEST(PolarizationElement, CancelLeavesTheBeamAndItsFlags) {
  CommandFileContext session("", RunMode::kInteractive, "Cancel\n\n");
  auto beam = UniformX();
  session.context.arrays = std::move(beam->arrays);
  session.context.mesh = beam->mesh;
  session.context.beamst = beam->beamst;
  // AZON is switched on beforehand, and AYON is off, so that a change to either flag would show
  // after Cancel.
  session.context.beamst.AZON = true;
  session.context.propstep.RA = 3;
  EXPECT_EQ(ApplyPolarizationElement(session.context), 2);
  EXPECT_EQ(session.context.arrays.AX(1, 1), Complex(1));
  EXPECT_FALSE(session.context.beamst.AYON);
  EXPECT_TRUE(session.context.beamst.AZON);
  EXPECT_NE(session.Log().find("Polarization element is eliminated from the optical path"),
            std::string::npos);
}

TEST(PolarizationElementDialog, EveryFieldIsListedWithItsLabel) {
  Dialog dialog(PolarizationElementTemplate());
  // Maps each field's id to the index of its label among the template's controls.
  const std::map<int, std::size_t> labels = PairFieldLabels(dialog.dialogTemplate());
  const std::pair<int, const char*> expected[] = {
      {c::kAcx, "ACX"},     {c::kAcy, "ACY"},   {c::kRa, "RA"},     {c::kTheta, "Theta"},
      {c::kAlpha, "Alpha"}, {c::kPhiA, "PhiA"}, {c::kBeta, "Beta"}, {c::kPhiB, "PhiB"}};
  for (const auto& [id, label] : expected) {
    // Asserted first because at() throws on an id that has no label, which would end the test
    // without naming the field.
    ASSERT_EQ(labels.count(id), 1u) << id;
    EXPECT_EQ(dialog.dialogTemplate().controls[labels.at(id)].label, label) << id;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
