// A beam edited through the parameter grid, as the parameter editor does it, then written by the
// command-file writer and run by the engine binary in Zoom mode: the engine reads the values the
// grid stored (lengths typed in micrometres, the coupled mesh size).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/document/core/command_file_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/param_grid_model.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kLambda = 0.0005;  // millimetres

int RowOf(const fe::ParamGridModel& grid, const std::string& lineKey) {
  for (int i = 0; i < grid.GetRowCount(); ++i) {
    if (grid.Rows()[static_cast<size_t>(i)].lineKey == lineKey) return i;
  }
  return -1;
}

void Type(fe::ParamGridModel& grid, const std::string& lineKey, int column,
          const std::string& text) {
  fe::ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf(grid, lineKey), column, false, editor), 2) << lineKey;
  grid.EndEdit(text);
}

TEST(ParamGridRun, TheEngineReadsABeamEditedInTheGrid) {
  fe::CModelLibrary library;
  library.Load(std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/");
  fe::CObjectList objects;
  objects.maxObjects = 30;
  fe::CMesh* beam = objects.InsertNewObject(library.FindModel("Beam"), nullptr, false, 100);
  ASSERT_NE(beam, nullptr);
  fe::CModel3D& model = beam->GetModel();
  model.wavelength = kLambda;

  fe::ParamGridModel grid;
  grid.SetModel(&model, kLambda, nullptr);
  grid.SetUnit("um");
  Type(grid, "RADII", 1, "40");      // 80 wavelengths
  Type(grid, "RADII", 2, "0.06mm");  // 120 wavelengths
  Type(grid, "RA", 2, "30");
  Type(grid, "POINTS", 1, "128");
  EXPECT_EQ(model.GetParameterString("NMAY"), "128");

  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  fe::CCommandFileModel file;
  fe::RegisterModelKeys(file.keys, library);
  file.wavelength = kLambda;
  file.clock = [] { return std::time_t{1800000000}; };
  ASSERT_TRUE(file.WriteFile((dir / "W1/COMMAND.DAT").string(), objects));

  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  const std::string log = ReadSessionLog(dir, "W1");
  ASSERT_EQ(run.exitStatus, 0) << run.out << log;
  for (const char* text :
       {"RMIN=     80.0  RMAX=    120.0", "THETA= 30.00", "NMAX= 128   NMAY= 128"}) {
    EXPECT_NE(log.find(text), std::string::npos) << "missing \"" << text << "\" in\n" << log;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
