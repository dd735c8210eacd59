// Filling a missing model folder from the shipped models: what is copied, what is left alone, and
// that the build places the shipped models where the program looks for them.
#include "frontend/shell/core/shipped_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

namespace fs = std::filesystem;
using lumavert::testing::TempDir;

// Directory order is unspecified, so the names are sorted to make the comparisons stable. The sort
// goes by character code, which puts "LENS.M3D" before "beam.m3d". Subfolders are listed like
// files, and a folder that doesn't exist throws.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A trailing slash must not change the answer: std::filesystem takes the parent of
// "/opt/lumavert/bin/" to be "/opt/lumavert/bin", one level short of what is wanted here.
TEST(ShippedModels, FolderBesideTheProgramsBinFolder) {
  EXPECT_EQ(ShippedModelsFolder("/opt/lumavert/bin"), "/opt/lumavert/share/LumavertGUI");
  EXPECT_EQ(ShippedModelsFolder("/opt/lumavert/bin/"), "/opt/lumavert/share/LumavertGUI");
}

TEST(ShippedModels, MissingFolderIsMadeWithTheModelFilesOnly) {
  LogCapture log;
  TempDir dir;
  dir.Write("shipped/beam.m3d", "mm Beam 'a beam'\n");
  dir.Write("shipped/LENS.M3D", "mm Lens 'a lens'\n");
  dir.Write("shipped/notes.txt", "not a model\n");
  // A directory with a model's extension must be passed over, while the upper-case LENS.M3D
  // counts, hence 2.
  fs::create_directories(dir / "shipped" / "folder.m3d");
  // Neither the target nor its parent "user" exists yet, and the target ends in a slash that the
  // logged path must not show.
  const std::string target = (dir / "user" / "MODELS").string() + "/";
  EXPECT_EQ(FillMissingModelFolder((dir / "shipped").string(), target), 2);
  EXPECT_EQ(NamesIn(dir / "user" / "MODELS"), (std::vector<std::string>{"LENS.M3D", "beam.m3d"}));
  EXPECT_EQ(dir.Read("user/MODELS/beam.m3d"), "mm Beam 'a beam'\n");
  EXPECT_EQ(NamesIn(dir / "user"), std::vector<std::string>{"MODELS"}) << "no partial folder left";
  EXPECT_EQ(log.Messages(),
            std::vector<std::string>{"000 Model folder " + (dir / "user" / "MODELS").string() +
                                     " created with the 2 models shipped in " +
                                     (dir / "shipped").string()});
}

TEST(ShippedModels, ExistingFolderOrNothingShippedChangesNothing) {
  LogCapture log;
  TempDir dir;
  dir.Write("shipped/beam.m3d", "mm Beam 'a beam'\n");
  // An empty folder still counts as existing, so it stays empty.
  fs::create_directories(dir / "empty");
  EXPECT_EQ(FillMissingModelFolder((dir / "shipped").string(), (dir / "empty").string()), 0);
  EXPECT_TRUE(fs::is_empty(dir / "empty"));
  EXPECT_EQ(FillMissingModelFolder((dir / "nothing").string(), (dir / "MODELS").string()), 0);
  EXPECT_FALSE(fs::exists(dir / "MODELS"));
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

TEST(ShippedModels, FolderThatCannotBeMadeIsLoggedAndLeavesNothing) {
  LogCapture log;
  TempDir dir;
  dir.Write("shipped/beam.m3d", "mm Beam 'a beam'\n");
  // A plain file in the parent's place makes creating the folder fail whatever rights the test
  // runs with.
  dir.Write("blocked", "a file where the parent folder should be\n");
  const std::string target = (dir / "blocked" / "MODELS").string();
  EXPECT_EQ(FillMissingModelFolder((dir / "shipped").string(), target), 0);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 is a prefix test, which leaves the rest of the message open.
  EXPECT_EQ(messages[0].rfind("000 WARNING Can't create the model folder " + target, 0), 0u)
      << messages[0];
}

// The build copies both shipped folders beside the program, file for file.
TEST(ShippedModels, BuildPlacesEveryShippedModelBesideTheProgram) {
  for (const std::string library : {"models", "geomodels"}) {
    const fs::path source = fs::path(LUMAVERT_SOURCE_DIR) / "frontend" / "resources" / library;
    const fs::path placed = fs::path(LUMAVERT_SHIPPED_MODELS_DIR) / library;
    // Asserted first because NamesIn throws on a missing folder.
    ASSERT_TRUE(fs::is_directory(placed)) << placed;
    EXPECT_EQ(NamesIn(placed), NamesIn(source)) << library;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
