// The Mesh Parameters dialog and the aberration input as a user and a command file meet them:
// the link from the X to the Y fields, refused entries, values kept exactly when a field is left
// alone, and the records and units of the aberration record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/command_readers.h"
#include "engine/core/session_files.h"
#include "engine/resources/dialog_templates.h"
#include "engine/waveoptics/aberration_input.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/mesh_parameters_dialog.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// keys is the scripted input: a line "id=value" edits the field with that control id, and an empty
// line confirms. The other members are the mesh expected afterwards.
struct MeshDialogCase {
  const char* name;
  const char* keys;
  int nmax, nmay;
  float lmax, lmay;
};

class MeshDialog : public ::testing::TestWithParam<MeshDialogCase> {};

// The starting lengths differ in X and Y, so a copied field can be told from one left alone. NDIM
// is 1024 to leave room for the counts of 512, and the lengths are compared exactly.
TEST_P(MeshDialog, TakesTheFieldsAsTheUserLeavesThem) {
  const MeshDialogCase& c = GetParam();
  CommandFileContext session("", RunMode::kInteractive, c.keys);
  EngineContext& context = session.context;
  context.sizes.NDIM = 1024;
  context.mesh.Set(256, 256, 333.3333f, 10000);
  ShowMeshParametersDialog(context);
  EXPECT_EQ(context.mesh.NMAX, c.nmax);
  EXPECT_EQ(context.mesh.NMAY, c.nmay);
  EXPECT_EQ(context.mesh.LMAX, c.lmax);
  EXPECT_EQ(context.mesh.LMAY, c.lmay);
}

// The ids 1086 to 1089 stand for NMAX, NMAY, LMAX and LMAY. The order of the edits matters: in
// YEditBreaksBothLinks the 512 is first copied to NMAY, then 1087=128 overwrites it and ends the
// copying, so the later 300 stays in LMAX and LMAY keeps 10000. A count of 1 is accepted and
// copied like any other.
INSTANTIATE_TEST_SUITE_P(
    Entries, MeshDialog,
    ::testing::Values(
        // Untouched fields keep the mesh exactly, not the two decimals they show.
        MeshDialogCase{"LeftAlone", "\n", 256, 256, 333.3333f, 10000},
        MeshDialogCase{"XFieldsCopiedToY", "1086=512\n1088=2500.5\n\n", 512, 512, 2500.5f, 2500.5f},
        // Editing a Y field ends the copying for both pairs.
        MeshDialogCase{"YEditBreaksBothLinks", "1086=512\n1087=128\n1088=300\n\n", 512, 128, 300,
                       10000},
        MeshDialogCase{"CountAboveOneAccepted", "1086=1\n\n", 1, 1, 333.3333f, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

// The entries cover text that is no number, a zero count and a negative length; LMAX = 10 is valid
// and must raise no box. Since the Y fields are edited after their X partners, they hold their own
// bad values and not copies.
TEST(MeshDialogRefusal, EachBadFieldHasItsBoxAndTheDialogReturnsWithThePreviousMesh) {
  // Three boxes are answered, then the dialog is shown again and confirmed as it stands.
  CommandFileContext session("", RunMode::kInteractive,
                             "1086=abc\n1087=0\n1088=10\n1089=-1\n\n\n\n\n");
  EngineContext& context = session.context;
  context.sizes.NDIM = 256;
  context.mesh.Set(256, 256, 10000, 10000);
  ShowMeshParametersDialog(context);
  const std::string screen = session.terminal.Screen();
  const auto nmax = screen.find("NMAX is out of bounds");
  const auto nmay = screen.find("NMAY is out of bounds");
  const auto lmay = screen.find("LMAY is out of bounds");
  // These have to stop the test: a message that is missing gives npos, the largest value of its
  // type, and the order comparisons below would then mean nothing.
  ASSERT_NE(nmax, std::string::npos) << screen;
  ASSERT_NE(nmay, std::string::npos) << screen;
  ASSERT_NE(lmay, std::string::npos) << screen;
  EXPECT_LT(nmax, nmay);
  EXPECT_LT(nmay, lmay);
  EXPECT_EQ(screen.find("LMAX is out of bounds"), std::string::npos) << screen;
  EXPECT_EQ(context.mesh.NMAX, 256);
  EXPECT_EQ(context.mesh.LMAY, 10000);
}

TEST(MeshDialogRefusal, CountAboveNdimIsRefused) {
  // The 300 is copied to NMAY, so one entry breaks the limit of 256 twice. The first empty line
  // confirms, the next two answer the two boxes, and the second attempt with 200 is copied again
  // and accepted.
  CommandFileContext session("", RunMode::kInteractive, "1086=300\n\n\n\n1086=200\n\n");
  EngineContext& context = session.context;
  context.sizes.NDIM = 256;
  context.mesh.Set(256, 256, 10000, 10000);
  ShowMeshParametersDialog(context);
  EXPECT_NE(session.terminal.Screen().find("NMAX cannot exceed NDIM"), std::string::npos);
  EXPECT_NE(session.terminal.Screen().find("NMAY cannot exceed NDIM"), std::string::npos);
  EXPECT_EQ(context.mesh.NMAX, 200);
  EXPECT_EQ(context.mesh.NMAY, 200);
}

// The ids 1072, 1073 and 1074 are C31, Phi31 and C22. Phi31 and C22 start away from zero so that a
// result of 0 shows the field was read, while C40 has enough digits to reveal a trip through
// rounded text.
TEST(SeidelDialog, EditedFieldsAreReadBackAndUntouchedOnesStayExact) {
  CommandFileContext session("", RunMode::kInteractive, "1072=0.5\n1073=\n1074=abc\n\n");
  EngineContext& context = session.context;
  auto& c = context.aberr.coefficients;
  c[kC40] = 0.12345678f;
  c[kPhi31] = 12.5f;
  c[kC22] = 3;
  ShowSeidelDialog(context);
  EXPECT_EQ(c[kC40], 0.12345678f);
  EXPECT_EQ(c[kC31], 0.5f);
  EXPECT_EQ(c[kPhi31], 0.0f) << "an emptied field gives 0";
  EXPECT_EQ(c[kC22], 0.0f) << "a field that is no number gives 0";
}

// Builds a command file with one record per pair, in the order given. That order has to be the one
// in which the reader takes the values.
std::string Records(std::initializer_list<std::pair<const char*, const char*>> lines) {
  std::string text;
  for (const auto& [prompt, value] : lines) text += KeyLine(prompt, value);
  return text;
}

// Step mode shows the dialog with the file's values, and the single empty line confirms it
// unchanged. The angles are converted on the way in, 45 degrees to 0.7853982 and 30 degrees to
// 0.5235988, and the log turns them back into degrees.
TEST(ReadAberrationsFromFile, SeidelSetIsHeldInRadiansAndLoggedInDegrees) {
  CommandFileContext session(Records({{"Aberrations", "S"},
                                      {"Spherical C40", "0.12345678"},
                                      {"Coma C31,Phi31", "0.5 30"},
                                      {"Astigmatism C22,Phi22", "0.25 45"},
                                      {"Curvature C20", "0"},
                                      {"Distortion C11,Phi11", "0 0"}}),
                             RunMode::kStep, "\n");
  EngineContext& context = session.context;
  ReadAberrations(context);
  const auto& c = context.aberr.coefficients;
  EXPECT_EQ(context.aberr.ABTYPE, "Seidel ");
  EXPECT_EQ(c[kC40], 0.12345678f) << "Step mode keeps the file's value through the dialog";
  EXPECT_FLOAT_EQ(c[kPhi22], 0.7853982f);
  EXPECT_FLOAT_EQ(c[kPhi31], 0.5235988f);
  EXPECT_NE(session.Log().find("       Astigmatism: C22=  0.250000   Phi22=  45.00\n"),
            std::string::npos)
      << session.Log();
}

// The typed x is no valid kind, yet the run goes on and takes the z that follows, in lower case. A
// command file with an unknown letter ends the run instead. The angle is typed in degrees, so 90
// is stored as 1.5707964.
TEST(ReadAberrationsTyped, ZernikeDialogFieldsLandInTheirTerms) {
  // C88 and Phi88 are the last two fields of the record, C11 the first.
  CommandFileContext session("", RunMode::kInteractive, "x\nz\n1064=0.5\n1065=90\n1028=-0.25\n\n");
  EngineContext& context = session.context;
  ReadAberrations(context);
  const auto& c = context.aberr.coefficients;
  EXPECT_EQ(context.aberr.ABTYPE, "Zernike");
  EXPECT_EQ(c[kC88], 0.5f);
  EXPECT_FLOAT_EQ(c[kPhi88], 1.5707964f);
  EXPECT_EQ(c[kC11], -0.25f);
  EXPECT_NE(session.Log().find("       C88=  0.500000   Phi88=  90.00\n"), std::string::npos)
      << session.Log();
}

TEST(ReadAberrationsFromFile, ZernikeSetTakesExactlyTwentyFourRecords) {
  std::string records = KeyLine("Aberrations", "Z");
  // Four records carry one value and twenty carry a magnitude with its angle, which makes the 44
  // coefficients. Among the twenty, six have m = 2 or 6 and four have m = 4 or 8, which is where
  // the -2 in the rim sum below comes from.
  for (int term = 0; term < 24; ++term) {
    const bool single = term == 1 || term == 5 || term == 11 || term == 19;  // C20 C40 C60 C80
    records += KeyLine("Term", single ? "0.5" : "0.25 90");
  }
  // A marker behind the set: reading one record too many would swallow the 7, and one too few
  // would leave a Zernike record to be returned in its place.
  records += KeyLine("Next", "7");
  CommandFileContext session(records, RunMode::kZoom);
  EngineContext& context = session.context;
  ReadAberrations(context);
  EXPECT_EQ(ReadCommandValue(context), 7.0f) << "the record after the set is still unread";
  EXPECT_EQ(context.aberr.ABTYPE, "Zernike");
  EXPECT_FLOAT_EQ(context.aberr.coefficients[kPhi88], 1.5707964f);
  // At the rim every R(n, m; 1) is 1 and the angles of 90 degrees turn cos(m (0 - Phi)) into 0
  // for odd m, -1 for m = 2 and 6, +1 for m = 4 and 8: W = 4 * 0.5 + 0.25 * (-2).
  EXPECT_NEAR(AberrationPhase(context.aberr, 1.0f, 0.0f), 1.5f, 1e-5f);
}

// Phi31 is 30 here, so the test also shows that an angle without a magnitude does not count as an
// aberration. The log still names the kind that was read, while the stored tag becomes None.
TEST(ReadAberrationsFromFile, AllZeroMagnitudesMeanNone) {
  CommandFileContext session(Records({{"Aberrations", "S"},
                                      {"Spherical C40", "0"},
                                      {"Coma C31,Phi31", "0 30"},
                                      {"Astigmatism C22,Phi22", "0 0"},
                                      {"Curvature C20", "0"},
                                      {"Distortion C11,Phi11", "0 0"}}),
                             RunMode::kZoom);
  ReadAberrations(session.context);
  EXPECT_EQ(session.context.aberr.ABTYPE, "None   ");
  EXPECT_NE(session.Log().find("     Aberrations: Seidel \n"), std::string::npos);
}

// Any other letter would keep the last element's kind and read the next lines as its
// coefficients.
TEST(ReadAberrationsFromFile, UnknownLetterEndsTheRunNamingIt) {
  CommandFileContext session(Records({{"Aberrations", "Q"}}), RunMode::kZoom);
  EngineContext& context = session.context;
  // Stands for the kind left over from an earlier element, the state in which an ignored letter
  // would go unnoticed.
  context.aberr.ABTYPE = "Seidel ";
  EXPECT_THROW(ReadAberrations(context), SessionEnded);
  EXPECT_NE(session.Log().find("ABORT: Unknown aberrations (not N, S or Z)"), std::string::npos)
      << session.Log();
}

// The coefficient and mesh dialogs fit their frames, and no two of their controls (frames
// aside) cover each other, so every field can be seen and reached.
class BeamDialogLayout : public ::testing::TestWithParam<int> {};

TEST_P(BeamDialogLayout, ControlsFitAndDoNotOverlap) {
  const DialogTemplate& d = *FindDialogTemplate(GetParam());
  // Holds pointers into d.controls, which works because both d and the loop variable are
  // references; a copied loop variable would leave them dangling.
  std::vector<const ControlTemplate*> placed;
  for (const ControlTemplate& c : d.controls) {
    EXPECT_GE(c.x, 0) << c.label << " " << c.id;
    EXPECT_GE(c.y, 0) << c.label << " " << c.id;
    EXPECT_LE(c.x + c.width, d.width) << c.label << " " << c.id;
    EXPECT_LE(c.y + c.height, d.height) << c.label << " " << c.id;
    // Group boxes are drawn around other controls and would overlap them by design, so they are
    // checked against the dialog's size only.
    if (c.kind != ControlKind::kGroupBox) placed.push_back(&c);
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const ControlTemplate& a = *placed[i];
      const ControlTemplate& b = *placed[j];
      // Two rectangles are apart when one ends before the other begins on at least one axis.
      // Touching edges are allowed: a control at x = 10 with width 20 ends at 30, and a neighbour
      // may start at 30 but at 29 only if their rows are separate.
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                         b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << a.label << " " << a.id << " / " << b.label << " " << b.id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, BeamDialogLayout,
                         ::testing::Values(kZernikeDialog, kSeidelDialog, kMeshParametersDialog,
                                           kPolarizationElementDialog));

TEST(ZernikeDialogLayout, EveryCoefficientHasItsLabelledFieldInOneOfEightFrames) {
  const DialogTemplate& d = ZernikeCoefficientsTemplate();
  int frames = 0;
  // Each comparison adds 0 or 1, so the sum is the number of frames.
  for (const ControlTemplate& c : d.controls) frames += c.kind == ControlKind::kGroupBox;
  EXPECT_EQ(frames, 8);
  // kFields and kNames are parallel: entry i of one is the control id, entry i of the other the
  // label text that belongs to it.
  for (std::size_t i = 0; i < zernike_coefficients::kFields.size(); ++i) {
    const auto found = std::find_if(d.controls.begin(), d.controls.end(), [&](const auto& c) {
      return c.id == zernike_coefficients::kFields[i];
    });
    // Has to stop the test, because the iterator is dereferenced next and the end iterator points
    // at nothing.
    ASSERT_NE(found, d.controls.end()) << zernike_coefficients::kNames[i];
    const ControlTemplate& field = *found;
    EXPECT_EQ(field.kind, ControlKind::kEdit);
    bool labelled = false;
    for (const ControlTemplate& c : d.controls) {
      // A label counts when its text equals the name exactly, it starts to the left of the field
      // and its top is within 4 units of the field's, which leaves room for text set slightly
      // lower than the edit box.
      labelled |= c.kind == ControlKind::kStatic && c.label == zernike_coefficients::kNames[i] &&
                  c.x < field.x && std::abs(c.y - field.y) <= 4;
    }
    EXPECT_TRUE(labelled) << zernike_coefficients::kNames[i];
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
