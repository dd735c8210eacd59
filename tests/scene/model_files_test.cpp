// The shipped model files (frontend/resources/models, and the surface models of the system view in
// frontend/resources/geomodels): each loads without a report, builds a mesh
// that other objects can be chained to, and writes a block the engine can read, for its defaults
// and for every option of every enumeration. A group condition that does not evaluate, or names
// something that is no parameter, would count as true and write its lines silently; a line longer
// than the engine's 80 columns, or a character outside printable ASCII, would be cut or
// misread. The library serves each key (and key with subkey) by exactly one model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/model_parser.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

// A wavelength (mm) of the visible range, at which the models' default lengths are sized.
constexpr double kWavelength = 0.0005;
constexpr size_t kEngineColumns = 80;

std::string ResourceDirectory() {
  return std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/";
}

// The two libraries: the document's models and the system view's surface models.
const std::vector<std::string> kLibraries = {"models", "geomodels"};

std::vector<std::string> ModelFileNames(const std::string& library) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ResourceDirectory() + library)) {
    if (entry.path().extension() == ".m3d") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every model file as its library's folder, a slash and its name.
std::vector<std::string> AllModelFiles() {
  std::vector<std::string> files;
  for (const std::string& library : kLibraries) {
    for (const std::string& name : ModelFileNames(library)) files.push_back(library + "/" + name);
  }
  return files;
}

CModel3D LoadModel(const std::string& file) {
  CModel3D model;
  CModelParser parser;
  EXPECT_EQ(parser.LoadModelFile(model, ResourceDirectory() + file), 0) << file;
  model.wavelength = kWavelength;
  return model;
}

// Every problem of a written block: long lines and characters the engine does not read.
std::vector<std::string> BlockFaults(const std::vector<std::string>& lines) {
  std::vector<std::string> faults;
  for (const std::string& line : lines) {
    if (line.size() > kEngineColumns) faults.push_back("longer than 80 columns: " + line);
    const bool printable = std::all_of(line.begin(), line.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
    });
    if (!printable) faults.push_back("character outside printable ASCII: " + line);
  }
  return faults;
}

// Every group and function condition that does not evaluate cleanly with the present values.
std::vector<std::string> ConditionFaults(const CModel3D& model) {
  std::vector<std::string> faults;
  const auto check = [&](const std::string& condition, const std::string& where) {
    ExpressionParser parser;
    ExpressionValue value;
    if (parser.Evaluate(condition, value, &model.Parameters()) != kExpressionOk) {
      faults.push_back(where + " condition '" + condition + "': " + parser.GetError().Describe());
    }
  };
  for (int g = 0; g < model.Groups().GetSize(); ++g) {
    check(model.Groups().GetAt(g).condition, "group " + model.Groups().GetAt(g).name);
  }
  for (const CFunktion& call : model.Functions()) check(call.condition, "function call");
  return faults;
}

std::vector<CModelParameter*> Enumerations(CModel3D& model) {
  std::vector<CModelParameter*> enums;
  for (CModelParameter& parameter : model.Parameters()) {
    if (parameter.kind == kEnumParameter) enums.push_back(&parameter);
  }
  return enums;
}

class ModelFileCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(ModelFileCheck, LoadsAndBuildsAChainableMeshWithoutReports) {
  LogCapture log;
  CModel3D model = LoadModel(GetParam());
  EXPECT_NE(model.GetName(), "Model???");
  EXPECT_NE(model.GetDescription(), "?!?!?!");
  EXPECT_NE(model.GetKeyString(), "kuku");
  EXPECT_NE(model.GetKeyCommentString(), "kuku");
  CMesh mesh;
  ASSERT_EQ(model.BuildModel(&mesh), 0);
  EXPECT_GT(mesh.GridVertexCount(), 0);
  EXPECT_GE(mesh.GetIncidentVector().Length(), 3.0);
  EXPECT_GE(mesh.GetEmergentVector(0).Length(), 3.0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

TEST_P(ModelFileCheck, DefaultBlockFitsTheEngineAndEveryConditionEvaluates) {
  LogCapture log;
  CModel3D model = LoadModel(GetParam());
  EXPECT_EQ(ConditionFaults(model), std::vector<std::string>{});
  std::vector<std::string> lines;
  model.WriteGroups("", lines, 0, "");
  EXPECT_EQ(BlockFaults(lines), std::vector<std::string>{});
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

// Each option of each enumeration in turn (the others at their defaults): the conditions still
// evaluate, so an option has the integer parameter its conditions compare against, and the block
// still writes cleanly.
TEST_P(ModelFileCheck, EveryOptionKeepsConditionsAndBlockClean) {
  LogCapture log;
  CModel3D library = LoadModel(GetParam());
  for (CModelParameter* enumeration : Enumerations(library)) {
    for (int i = 0; i < enumeration->GetChoiceCount(); ++i) {
      CModel3D model = library;
      CModelParameter* chosen = model.FindParameter(enumeration->GetName());
      chosen->SetValueText(enumeration->GetChoiceText(i));
      ASSERT_EQ(model.CheckParameters(""), 0);
      SCOPED_TRACE(enumeration->GetName() + " = " + enumeration->GetChoiceText(i));
      EXPECT_EQ(ConditionFaults(model), std::vector<std::string>{});
      std::vector<std::string> lines;
      model.WriteGroups("", lines, 0, "");
      EXPECT_EQ(BlockFaults(lines), std::vector<std::string>{});
    }
  }
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

// The engine compares its keywords in capitals; a code in lower case would never match.
TEST_P(ModelFileCheck, OptionCodesAreCapitals) {
  CModel3D model = LoadModel(GetParam());
  for (CModelParameter* enumeration : Enumerations(model)) {
    if (!enumeration->codes) continue;
    ASSERT_EQ(enumeration->codes->size(), enumeration->options->size()) << enumeration->GetName();
    for (const std::string& code : *enumeration->codes) {
      EXPECT_TRUE(std::none_of(code.begin(), code.end(), [](char c) { return std::islower(c); }))
          << enumeration->GetName() << ": " << code;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ModelFileCheck, ::testing::ValuesIn(AllModelFiles()),
                         [](const auto& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           std::replace(name.begin(), name.end(), '_', 'X');
                           std::replace(name.begin(), name.end(), '/', 'X');
                           return name;
                         });

class ShippedLibrary : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLibrary, ServesEveryKeyByOneModel) {
  LogCapture log;
  CModelLibrary library;
  library.Load(ResourceDirectory() + GetParam() + "/");
  ASSERT_EQ(library.GetSize(), static_cast<int>(ModelFileNames(GetParam()).size()));
  std::set<std::string> keys;
  for (int i = 0; i < library.GetSize(); ++i) {
    CModel3D* model = library.GetModel(i);
    EXPECT_TRUE(keys.insert(model->GetKeyString()).second) << model->GetKeyString();
    EXPECT_EQ(library.FindModelForKey(model->GetKey(), model->GetSubKey()), model)
        << model->GetKeyString();
  }
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLibrary, ::testing::ValuesIn(kLibraries));

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
