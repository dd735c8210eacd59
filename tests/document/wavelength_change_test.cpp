// LUMAVERT -> Wavelength on a document with a beam and a geometric-optical system: lengths are
// held in millimetres, so the beam's values in wavelengths follow the new wavelength, and the
// system, normalised by the document's wavelength, takes the new one as its LAMBDA: both still
// describe the same millimetres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptDocument;

std::vector<std::string> Block(CMesh& object, const std::string& unit) {
  std::vector<std::string> lines;
  object.model->WriteGroups(unit, lines, 0, "", object.objectName);
  return lines;
}

// The block without its LAMBDA line.
std::vector<std::string> WithoutLambda(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& line) {
    return line.find("Normalize by LAMBDA") != std::string::npos;
  });
  return lines;
}

class WavelengthChangeTest : public ::testing::Test {
 protected:
  ScriptDocument fixture{{"Beam", "GeoSys"},
                         std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models"};
  CMesh& Beam() { return *fixture.Objects().GetAt(0); }
  CMesh& System() { return *fixture.Objects().GetAt(1); }
};

TEST_F(WavelengthChangeTest, TheSystemAndTheBeamStillAgree) {
  ASSERT_EQ(fixture.Objects().GetCount(), 2);
  ASSERT_TRUE(SystemNormalisedBy(*System().model, 0.001));
  const std::vector<std::string> beamMm = Block(Beam(), "mm");
  const std::vector<std::string> beamLambda = Block(Beam(), "lambda");
  const std::vector<std::string> system = Block(System(), "local");

  fixture.document->SetWavelength(0.002);
  EXPECT_EQ(Block(Beam(), "mm"), beamMm) << "the beam keeps its millimetres";
  EXPECT_NE(Block(Beam(), "lambda"), beamLambda) << "its values in wavelengths follow";
  EXPECT_TRUE(SystemNormalisedBy(*System().model, 0.002)) << "the system takes the wavelength";
  EXPECT_EQ(WithoutLambda(Block(System(), "local")), WithoutLambda(system))
      << "and keeps its lengths";
}

TEST_F(WavelengthChangeTest, ASystemOfAWavelengthOfItsOwnKeepsIt) {
  ASSERT_TRUE(GiveSystemTheWavelength(*System().model, 0.0005));
  fixture.document->SetWavelength(0.002);
  EXPECT_TRUE(SystemNormalisedBy(*System().model, 0.0005));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
