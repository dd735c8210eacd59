// scripts/check-layers on small trees with one include planted in each: every upward, sideways or
// cross-program include must fail the check however it is spelt, and the real tree must pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Files every planted tree holds, so that each include resolves to a real file as it would in
// the checkout.
const std::vector<std::string> kTreeFiles = {
    "common/text.h",
    "engine/platform/dialog.h",
    "engine/resources/dialog_templates.h",
    "engine/core/answer_check.cpp",
    "engine/core/answer_check.h",
    "engine/waveoptics/fourier_transform.h",
    "engine/analysis/plot_screen.h",
    "engine/rayoptics/ray_trace.h",
    "engine/elements/lens_mapping.h",
    "engine/option_table.h",
    "frontend/base/core/text_helpers.h",
    "frontend/framework/core/command_ids.h",
    "frontend/scene/core/plane.cpp",
    "frontend/scene/core/plane.h",
    "frontend/scene/ui/scene_widget.h",
    "frontend/document/core/command_file_model.h",
    "frontend/shell/ui/main_frame.h",
    "tests/support/temp_dir.h",
};

struct CheckResult {
  int status = -1;
  std::string output;
};

CheckResult RunCheck(const std::vector<std::filesystem::path>& roots) {
  std::string command = "python3 '" LUMAVERT_SOURCE_DIR "/scripts/check-layers'";
  for (const auto& root : roots) command += " '" + root.string() + "'";
  command += " 2>&1";
  CheckResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

void WriteTree(const TempDir& tree) {
  for (const std::string& file : kTreeFiles) tree.Write(file, "// placeholder\n");
}

struct PlantedCase {
  const char* name;
  const char* file;     // the file that gets the include (created if it is not in the tree)
  const char* include;  // the whole include line
  bool fails;
};

const std::vector<PlantedCase>& PlantedCases();

// Every planted tree is checked by one run of the script, which names each tree on its lines (a
// process per tree took most of the table's time); a case reads the lines of its own tree.
class LayerCheck : public ::testing::TestWithParam<PlantedCase> {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::filesystem::path> roots;
    for (const PlantedCase& c : PlantedCases()) {
      auto& tree = *trees_.emplace(c.name, std::make_unique<TempDir>()).first->second;
      WriteTree(tree);
      tree.Write(c.file, std::string("// planted\n") + c.include + "\n");
      roots.push_back(tree.path());
    }
    result_ = RunCheck(roots);
  }
  static void TearDownTestSuite() { trees_.clear(); }

  // The lines the run wrote about the tree of case `name`.
  static std::string LinesOf(const std::string& name) {
    const std::string tag = "[" + trees_.at(name)->path().string() + "] ";
    std::istringstream all(result_.output);
    std::string lines;
    for (std::string line; std::getline(all, line);) {
      if (line.find(tag) != std::string::npos) lines += line + "\n";
    }
    return lines;
  }

  static inline std::map<std::string, std::unique_ptr<TempDir>> trees_;
  static inline CheckResult result_;
};

TEST_P(LayerCheck, FailsOnEveryIncludeThatPointsUpOrAcross) {
  const PlantedCase& c = GetParam();
  // Some planted include fails, so the one run fails.
  EXPECT_EQ(result_.status, 1) << result_.output;
  const std::string lines = LinesOf(c.name);
  EXPECT_EQ(!lines.empty(), c.fails) << result_.output;
  if (c.fails) {
    EXPECT_NE(lines.find(c.file), std::string::npos) << result_.output;
  }
}

const std::vector<PlantedCase>& PlantedCases() {
  static const std::vector<PlantedCase> cases = {
      // Upward includes, spelt from the root and relative to the including file.
      PlantedCase{"FrontRelativeUp", "frontend/scene/core/plane.cpp",
                  "#include \"../../document/core/command_file_model.h\"", true},
      PlantedCase{"FrontRootUp", "frontend/scene/core/plane.cpp",
                  "#include \"frontend/document/core/command_file_model.h\"", true},
      PlantedCase{"EngineRootUp", "engine/core/answer_check.cpp",
                  "#include \"engine/elements/lens_mapping.h\"", true},
      PlantedCase{"EngineRelativeUp", "engine/core/answer_check.cpp",
                  "#include \"../waveoptics/fourier_transform.h\"", true},
      PlantedCase{"EngineToOptionTable", "engine/elements/new_mirror.cpp",
                  "#include \"engine/option_table.h\"", true},
      PlantedCase{"FrontendShellFromNewFile", "frontend/viewers/core/new_view.cpp",
                  "#include \"frontend/shell/ui/main_frame.h\"", true},
      PlantedCase{"CoreIncludesItsUi", "frontend/scene/core/plane.cpp",
                  "#include \"frontend/scene/ui/scene_widget.h\"", true},
      PlantedCase{"FrameworkIncludesScene", "frontend/framework/core/document.cpp",
                  "#include \"frontend/scene/core/plane.h\"", true},
      PlantedCase{"BaseIncludesFramework", "frontend/base/core/log.cpp",
                  "#include \"frontend/framework/core/command_ids.h\"", true},
      // The base and the framework stand side by side: neither includes the other, core or ui.
      PlantedCase{"FrameworkIncludesBase", "frontend/framework/core/document.cpp",
                  "#include \"frontend/base/core/text_helpers.h\"", true},
      PlantedCase{"BaseUiIncludesFrameworkCore", "frontend/base/ui/number_edit.cpp",
                  "#include \"frontend/framework/core/command_ids.h\"", true},
      PlantedCase{"SidewaysAnalysisToRayoptics", "engine/analysis/plot_screen.cpp",
                  "#include \"engine/rayoptics/ray_trace.h\"", true},
      PlantedCase{"CommonIncludesEngine", "common/numbers.h",
                  "#include \"engine/platform/dialog.h\"", true},
      PlantedCase{"EngineIncludesFrontend", "engine/elements/lens.cpp",
                  "#include \"frontend/base/core/text_helpers.h\"", true},
      PlantedCase{"FrontendIncludesEngine", "frontend/scene/core/tracer.cpp",
                  "#include \"engine/platform/dialog.h\"", true},
      PlantedCase{"LibraryIncludesTests", "engine/core/answer_check.cpp",
                  "#include \"tests/support/temp_dir.h\"", true},
      PlantedCase{"AngleBracketsUp", "engine/core/answer_check.cpp",
                  "#include <engine/elements/lens_mapping.h>", true},
      PlantedCase{"QtInFrontendCore", "frontend/scene/core/plane.cpp", "#include <QString>", true},
      PlantedCase{"QtInEngine", "engine/waveoptics/beam.cpp", "#include <QtGui/QImage>", true},
      // What the layers allow.
      PlantedCase{"EngineDown", "engine/elements/lens.cpp",
                  "#include \"engine/waveoptics/fourier_transform.h\"", false},
      PlantedCase{"EngineRelativeDown", "engine/elements/lens.cpp",
                  "#include \"../core/answer_check.h\"", false},
      PlantedCase{"OwnFolder", "engine/core/answer_check.cpp", "#include \"answer_check.h\"",
                  false},
      PlantedCase{"TemplatesUsePlatform", "engine/resources/dialog_templates.cpp",
                  "#include \"engine/platform/dialog.h\"", false},
      PlantedCase{"FrontRelativeDown", "frontend/document/core/model.cpp",
                  "#include \"../../scene/core/plane.h\"", false},
      PlantedCase{"UiIncludesItsCore", "frontend/scene/ui/scene_widget.cpp",
                  "#include \"frontend/scene/core/plane.h\"", false},
      PlantedCase{"SceneIncludesBaseAndFramework", "frontend/scene/core/plane.cpp",
                  "#include \"frontend/base/core/text_helpers.h\"\n"
                  "#include \"frontend/framework/core/command_ids.h\"",
                  false},
      PlantedCase{"QtInUi", "frontend/scene/ui/scene_widget.cpp", "#include <QWidget>", false},
      PlantedCase{"CommonFromFrontend", "frontend/base/core/log.cpp", "#include \"common/text.h\"",
                  false},
      PlantedCase{"TestsIncludeAnything", "tests/scene/plane_test.cpp",
                  "#include \"frontend/shell/ui/main_frame.h\"", false},
      PlantedCase{"SystemHeader", "engine/core/answer_check.cpp", "#include <vector>", false}};
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Planted, LayerCheck, ::testing::ValuesIn(PlantedCases()), CaseNameField());

// In a checkout, files git does not track yet are read as well.
TEST(LayerCheckTree, ReadsUntrackedFilesOfACheckout) {
  TempDir tree;
  WriteTree(tree);
  const std::string git = "git -C '" + tree.path().string() + "' ";
  ASSERT_EQ(std::system((git + "init -q && " + git + "add -A && " + git +
                         "-c user.name=t -c user.email=t@t commit -qm tree")
                            .c_str()),
            0);
  EXPECT_EQ(RunCheck({tree.path()}).status, 0);
  tree.Write("frontend/base/core/new_file.cpp", "#include \"frontend/shell/ui/main_frame.h\"\n");
  const CheckResult result = RunCheck({tree.path()});
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("new_file.cpp"), std::string::npos) << result.output;
}

TEST(LayerCheckTree, ThisCheckoutPasses) {
  const CheckResult result = RunCheck({LUMAVERT_SOURCE_DIR});
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
