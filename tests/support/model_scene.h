// Scenes composed from the shipped model files, written by the front end's command-file writer
// into COMMAND.DAT and run through the engine binary in Zoom mode; the file is then read back
// into objects, which must carry the values written. Header only: the session tests link the
// front end's command-file library, the support library does not.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/document/core/command_file_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/engine_run.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

// The document's wavelength in millimetres; model lengths are held in millimetres.
constexpr double kModelLambda = 0.0005;

inline std::string ModelDirectory() {
  return std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/";
}

inline std::string SurfaceModelDirectory() {
  return std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/geomodels/";
}

// A length given in wavelengths, as the value text of a length parameter (millimetres).
inline std::string Wavelengths(double count) { return fe::FormatC("%.9g", count * kModelLambda); }

// Parameter values in the order they are entered: a count first, then the values of the copies
// it makes.
using Values = std::vector<std::pair<std::string, std::string>>;

// One object: its model's name, the value texts that differ from the model's defaults and, for
// an object whose values come from elsewhere (a system's surfaces), what fills its model after.
struct Placed {
  std::string model;
  Values values;
  std::function<void(fe::CModel3D&)> fill = {};
};

// The group whose lines carry the parameter `name`, or null.
inline const fe::LumaLineGroup* GroupOfParameter(const fe::CModel3D& model,
                                                 const std::string& name) {
  for (const fe::LumaLineGroup& group : model.Groups().Groups()) {
    for (const fe::LumaLine& line : group.Lines()) {
      if (line.FindParameter(name) >= 0) return &group;
    }
  }
  return nullptr;
}

// Enters a value as the parameter editor does: the text is checked, then the post-processes of
// the group whose lines carry the parameter run, so repeated groups grow and shrink with it.
inline void EnterValue(fe::CModel3D& model, const std::string& name, const std::string& text) {
  fe::CModelParameter* parameter = model.FindParameter(name);
  ASSERT_NE(parameter, nullptr) << model.GetName() << " has no " << name;
  const std::string old = parameter->valueText;
  parameter->SetValueText(text);
  ASSERT_EQ(parameter->CheckValue(&model.Parameters()), 0) << name << " = " << text;
  const std::string checked = parameter->valueText;
  if (const fe::LumaLineGroup* group = GroupOfParameter(model, name)) {
    const std::string groupName = group->name;
    ASSERT_GE(model.DoPostProcess(groupName, old, checked), 0) << name << " = " << text;
  }
}

// The block of `model` as the command file carries it.
inline std::vector<std::string> BlockOf(fe::CModel3D& model) {
  std::vector<std::string> lines;
  model.WriteGroups("", lines, 0, "");
  return lines;
}

// The objects of one document, written to COMMAND.DAT as the front end does.
class Scene {
 public:
  Scene() {
    library_.Load(ModelDirectory());
    objects_.maxObjects = 30;
  }

  void Place(const Placed& placed) {
    fe::CModel3D* model = library_.FindModel(placed.model);
    ASSERT_NE(model, nullptr) << placed.model;
    fe::CMesh* object = objects_.InsertNewObject(model, last_, false, 100);
    ASSERT_NE(object, nullptr);
    fe::CModel3D& own = object->GetModel();
    own.wavelength = kModelLambda;
    for (const auto& [name, text] : placed.values) EnterValue(own, name, text);
    if (placed.fill) placed.fill(own);
    ASSERT_EQ(own.CheckParameters(""), 0) << placed.model;
    last_ = object;
  }

  bool Write(const std::filesystem::path& path) {
    fe::CCommandFileModel file = NewFileModel();
    return file.WriteFile(path.string(), objects_);
  }

  // Reads the file at `path` into `objects`.
  void ReadBack(const std::filesystem::path& path, fe::CObjectList& objects) {
    fe::CCommandFileModel file = NewFileModel();
    objects.maxObjects = 30;
    std::vector<std::string> skipped;
    EXPECT_TRUE(file.ReadFile(path.string(), library_, objects, &skipped));
    EXPECT_EQ(skipped, std::vector<std::string>{});
  }

  fe::CObjectList& Objects() { return objects_; }
  fe::CModelLibrary& Library() { return library_; }

 private:
  fe::CCommandFileModel NewFileModel() {
    fe::CCommandFileModel file;
    fe::RegisterModelKeys(file.keys, library_);
    file.wavelength = kModelLambda;
    file.clock = [] { return std::time_t{1800000000}; };
    return file;
  }

  fe::CModelLibrary library_;
  fe::CObjectList objects_;
  fe::CMesh* last_ = nullptr;
};

// Names of the parameters that repeated groups own: copies are numbered in the order they were
// made, so two models with the same items may name them differently.
inline std::set<std::string> CopiedParameterNames(const fe::CModel3D& model) {
  std::set<std::string> names;
  for (const fe::LumaLineGroup& group : model.Groups().Groups()) {
    std::stringstream list(group.newParameterNames);
    for (std::string name; std::getline(list, name, ',');) names.insert(name);
  }
  return names;
}

// Every parameter of `read` against the one of the same name in `written` (integers, options and
// texts alike, numbers to the eight digits of a command-file line), and the blocks both write,
// which also covers the values of repeated groups, line by line.
inline void ExpectSameValues(fe::CModel3D& written, fe::CModel3D& read) {
  const std::set<std::string> copied = CopiedParameterNames(written);
  for (const fe::CModelParameter& w : written.Parameters()) {
    if (copied.count(w.GetName()) != 0) continue;
    const fe::CModelParameter* r = read.FindParameter(w.GetName());
    ASSERT_NE(r, nullptr) << w.GetName();
    SCOPED_TRACE(written.GetName() + "." + w.GetName());
    switch (w.kind) {
      case fe::kIntParameter:
        EXPECT_EQ(r->intValue, w.intValue);
        break;
      case fe::kDoubleParameter:
        EXPECT_NEAR(r->doubleValue, w.doubleValue, 1e-7 * std::fabs(w.doubleValue) + 1e-12);
        break;
      default:
        EXPECT_EQ(r->valueText, w.valueText);
    }
  }
  EXPECT_EQ(BlockOf(read), BlockOf(written)) << written.GetName();
}

struct SessionResult {
  EngineRun run;
  std::string log;  // SESSION.DAT
  std::vector<StatusBlock> blocks;
  std::vector<std::vector<double>> ix;       // IX01.DAT, when written
  std::map<std::string, std::string> files;  // the files asked for, when written
};

// What a run needs besides its objects: files to lay into the working directory first, files to
// read after it, and the engine's arguments.
struct SceneRunOptions {
  std::function<void(const std::filesystem::path& workingDirectory)> prepare;
  std::vector<std::string> read;
  std::vector<std::string> args = {"W1", "ZOOM", "256", "101", "NoRays"};
};

// Places `objects`, writes W1/COMMAND.DAT, runs the engine on it and reads the file back,
// expecting the same objects with the same values.
inline SessionResult RunScene(const std::vector<Placed>& objects,
                              const SceneRunOptions& options = {}) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  if (options.prepare) options.prepare(dir / "W1");
  Scene scene;
  for (const Placed& placed : objects) scene.Place(placed);
  const std::filesystem::path command = dir / "W1/COMMAND.DAT";
  EXPECT_TRUE(scene.Write(command));
  SessionResult result{
      RunEngineBinary(dir.path(), options.args), ReadSessionLog(dir, "W1"), {}, {}, {}};
  result.blocks = StatusBlocks(result.log);
  if (dir.Exists("W1/IX01.DAT")) result.ix = ReadPlotMatrix(dir / "W1/IX01.DAT");
  for (const std::string& name : options.read) {
    if (dir.Exists("W1/" + name)) result.files[name] = dir.Read("W1/" + name);
  }

  fe::CObjectList read;
  scene.ReadBack(command, read);
  EXPECT_EQ(read.GetCount(), scene.Objects().GetCount());
  for (int i = 0; i < std::min(read.GetCount(), scene.Objects().GetCount()); ++i) {
    fe::CModel3D& written = scene.Objects().GetAt(i)->GetModel();
    EXPECT_EQ(read.GetAt(i)->GetModel().GetName(), written.GetName());
    ExpectSameValues(written, read.GetAt(i)->GetModel());
  }
  return result;
}

// A model placed after a beam (and whatever it needs first), what the working directory must
// hold before the run, what SESSION.DAT must show and, for options that need rays, the engine's
// arguments. The table's cases are instantiated by the
// session tests of each family of options; the test itself is in model_files_run_test.cpp.
struct ModelCase {
  const char* name;
  std::vector<Placed> objects;
  std::vector<std::string> logged;
  std::function<void(const std::filesystem::path& workingDirectory)> prepare = {};
  std::vector<std::string> args = {};  // the engine's arguments, when not those of SceneRunOptions
};

inline void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

inline std::string ModelCaseName(const ::testing::TestParamInfo<ModelCase>& info) {
  return info.param.name;
}

class ModelRun : public ::testing::TestWithParam<ModelCase> {};

}  // namespace lumavert::testing
