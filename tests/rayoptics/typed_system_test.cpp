// A system typed at the keyboard or stepped through: answers refused by a check are asked again
// after the check's message, the pauses of Step mode, and the notes on the user's unit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/rayoptics/system_definition.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Feeds scripted key lines to the system definition and checks which questions come back, after
// what message, and how the run ends. A refused answer shows as its prompt appearing once more, so
// the main measure is how often a prompt occurs in the whole dialogue. Later tests cover input
// that ends the run, a LAMBDA other than 1, and Step against Zoom mode. Keys are taken in order,
// so one question more or less shifts the answers after it.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct TypedRefusal {
  const char* name;
  std::string surfaces;  // keys from the first surface's type on
  // Empty where the repeated prompt alone is checked.
  std::string said;      // the message shown before the question comes again
  std::string prompt;    // the question asked again
  // Includes the accepted answers for the other surfaces and the Destination plane, not just the
  // refused one and its correction.
  std::size_t asked;     // times the question is asked in the whole definition
};

void PrintTo(const TypedRefusal& r, std::ostream* os) { *os << r.name; }

class RefusedTypedAnswer : public ::testing::TestWithParam<TypedRefusal> {};

TEST_P(RefusedTypedAnswer, IsAskedAgainAfterItsMessage) {
  // The 1 is LAMBDA. It brings no note on units, so no blank line follows it, unlike the 0.5 in
  // OtherUnitsBringTheirNote.
  SystemContext s("", RunMode::kInteractive, "\nTYPE\nN\n1\n" + GetParam().surfaces);
  // No status means the definition returned to its caller; a value means the run was ended, as
  // with the 1 in AxialCoefficientsWithoutScaleEndTheRun.
  const std::optional<int> status =
      s.t.EndStatusOf([&] { EXPECT_EQ(DefineGeometricSystem(s.context()), kSystemDefined); });
  ASSERT_EQ(status, std::nullopt) << s.Everything();
  const std::string said = s.Everything();
  if (!GetParam().said.empty()) {
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  }
  // The exact count fails both when the bad answer is accepted and when the good one is asked for
  // again.
  EXPECT_EQ(Count(s.t.Dialogue(), GetParam().prompt), GetParam().asked) << s.t.Dialogue();
}

// Completes a flat glass surface once its vertex and normal are answered: aperture radius 100, N,
// free space beyond.
const std::string kFlatGlassRest = "100\nN\nFREE\n";
// The Destination plane at z 500 adds one type, one vertex and one normal question to the counts.
const std::string kEnd = "D\n0 0 500\n0 0\n\n";

// VertexBehind asks for four vertices: z 10, the refused 5 behind it, 20, and the Destination's
// 500. NormalAt162 asks for three normals: 162, its correction and the Destination's.
// DestinationInGrin asks for four types: G, the refused D, the G that closes the GRIN medium, and
// D.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedTypedAnswer,
    ::testing::Values(
        TypedRefusal{"VertexBehind",
                     "G\nF\n0 0 10\n0 0\n" + kFlatGlassRest + "G\nF\n0 0 5\n0 0 20\n0 0\n" +
                         kFlatGlassRest + kEnd,
                     "Unacceptable position of the surface", "Vertex coordinates (VX,VY,VZ): ", 4},
        TypedRefusal{"NormalAt162", "G\nF\n0 0 10\n162 0\n0 0\n" + kFlatGlassRest + kEnd,
                     "Unacceptable surface-normal", "Direction of surface normal at vertex", 3},
        TypedRefusal{"ThetaOutOfRange", "G\nF\n0 0 10\n190 0\n0 0\n" + kFlatGlassRest + kEnd, "",
                     "Direction of surface normal at vertex", 3},
        TypedRefusal{"SphereWiderThanRadius", "G\nS\n0 0 10\n0 0\n100\n150\n50\nN\nFREE\n" + kEnd,
                     "Unacceptable radius of aperture", "Aperture radius (RA): ", 2},
        TypedRefusal{"AnnulusInsideOut", "A\n0 0 10\n0 0\n50 50\n20 50\n" + kEnd,
                     "Unacceptable radii of aperture", "Radii of annular aperture", 2},
        TypedRefusal{"DestinationInGrin",
                     "G\nF\n0 0 10\n0 0\n100\nN\nGRIN\n\n0 0 0\n0 0\n1.5 100 0\n0 0 0 0 0 0\n"
                     "0 0 0 0 0 0 0 0 0 0 0 0\n"
                     "D\n\nG\nF\n0 0 20\n0 0\n" +
                         kFlatGlassRest + kEnd,
                     "You have not yet identified an exit surface",
                     "Type: Glass/Mirror/Aperture/Destination plane (G/M/A/D): ", 4},
        TypedRefusal{"UnknownMedium", "G\nF\n0 0 10\n0 0\n100\nN\nAIR\nFREE\n" + kEnd, "",
                     "glass, or free space (HOMO/GRIN/FREE)? ", 2},
        TypedRefusal{"IndexBelowOne", "G\nF\n0 0 10\n0 0\n100\nN\nHOMO\n0.5\n1.5\n" + kEnd, "",
                     "Refractive index of homogeneous medium (n): ", 2},
        TypedRefusal{"AsphereOnTwoLinesIsAskedAgain",
                     "G\nA\n0 0 10\n0 0\n5000 0 1e-12\n5000 0 1e-12 0 0 0\n450\nN\nFREE\n" + kEnd,
                     "", "(RC,K,A4,A6,A8,A10): ", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// These GRIN keys match the accepted ones in DestinationInGrin except for the 0.1 among the last
// twelve coefficients. With the scale left at 0 that is not asked again: the run ends with status
// 1.
TEST(TypedSystem, AxialCoefficientsWithoutScaleEndTheRun) {
  SystemContext s("", RunMode::kInteractive,
                  "\nTYPE\nN\n1\nG\nF\n0 0 10\n0 0\n100\nN\nGRIN\n\n0 0 0\n0 0\n1.5 100 0\n"
                  "0 0 0 0 0 0\n0.1 0 0 0 0 0 0 0 0 0 0 0\n");
  EXPECT_EQ(s.t.EndStatusOf([&] { DefineGeometricSystem(s.context()); }), 1);
  EXPECT_NE(s.Everything().find("need an axial scale-factor Z0"), std::string::npos);
}

TEST(TypedSystem, OtherUnitsBringTheirNote) {
  SystemContext s("", RunMode::kInteractive,
                  "\nTYPE\nN\n0.5\n\nG\nF\n0 0 10\n0 0\n" + kFlatGlassRest + kEnd);
  ASSERT_EQ(s.t.EndStatusOf([&] { DefineGeometricSystem(s.context()); }), std::nullopt);
  EXPECT_NE(s.t.terminal.Screen().find("LAMBDA=.500000E+00"), std::string::npos)
      << s.t.terminal.Screen();
  EXPECT_NE(s.t.Log().find("system parameters: .500000E+00"), std::string::npos) << s.t.Log();
}

TEST(SteppedSystem, PausesAfterEverySurfaceAndShowsFileValues) {
  SystemContext s(PlanoConvex(0.5), RunMode::kStep);
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  const std::string dialogue = s.t.Dialogue();
  // The lens fills three table rows, the third being the Destination plane, so two pauses leave
  // that plane without one.
  EXPECT_EQ(Count(dialogue, "Press RETURN to continue..."), 2u) << dialogue;
  // LAMBDA from a file is shown in exponential form; the note on units is a Step-mode box.
  EXPECT_NE(dialogue.find("desired units (LAMBDA):  0.50000E+00"), std::string::npos) << dialogue;
  EXPECT_NE(dialogue.find("Vertex coordinates (VX,VY,VZ):    0.00000000"), std::string::npos)
      << dialogue;
  EXPECT_NE(s.t.terminal.Screen().find("LAMBDA=.500000E+00"), std::string::npos)
      << s.t.terminal.Screen();
  EXPECT_NE(s.t.terminal.Screen().find("Emergent Coordinate System"), std::string::npos);
}

// Uses the same lens text as the Step test, so the mode alone accounts for the missing pauses and
// box.
TEST(SteppedSystem, ZoomModeNeitherPausesNorShowsBoxes) {
  SystemContext s(PlanoConvex(0.5), RunMode::kZoom);
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  EXPECT_EQ(Count(s.t.Dialogue(), "Press RETURN"), 0u);
  EXPECT_EQ(s.t.terminal.Screen().find("Emergent Coordinate System"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
