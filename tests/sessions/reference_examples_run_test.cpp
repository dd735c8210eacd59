// The command-file reference in docs/ and the README stay true: every complete example in the
// reference runs through the engine to a normal end, the Python that reads an example's results
// runs on them, every word of the option menu has its section, and every shell recipe of the
// README that starts the engine runs as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/numpy_check.h"
#include "tests/support/reference_files.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::filesystem::path kSource = LUMAVERT_SOURCE_DIR;
const std::filesystem::path kReference = kSource / "docs" / "command-files.md";
const std::filesystem::path kReadme = kSource / "README.md";

std::string ReadText(const std::filesystem::path& path) { return ReadWholeFile(path); }

using Example = ReferenceFile;
std::vector<Example> Examples() { return ReferenceFiles(); }

class ReferenceExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReferenceExample, RunsToANormalEnd) {
  const Example& example = GetParam();
  TempDir dir;
  const std::string folder = example.args.front();
  dir.Write(folder + "/COMMAND.DAT", example.commands);
  const EngineRun run = RunEngineBinary(dir.path(), example.args);
  const std::string log = ReadSessionLog(dir, folder);
  ASSERT_EQ(run.exitStatus, 0) << log << run.err;
  EXPECT_NE(log.find("terminated normally"), std::string::npos) << log;
  for (const std::string& program : example.python) {
    const std::optional<std::string> python = PythonWithNumpy();
    if (!python && InContinuousIntegration()) FAIL() << "no python3 with numpy to run the reader";
    if (!python) GTEST_SKIP() << "no python3 with numpy to run the reference's reader";
    dir.Write("reader.py", program);
    const std::string command =
        "cd '" + dir.path().string() + "' && " + *python + " reader.py > reader.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << program << dir.Read("reader.out");
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceExample, ::testing::ValuesIn(Examples()),
                         [](const auto& info) { return info.param.name; });

// A ```sh block of the README that starts the engine, by the path the README gives it, and the
// working folders it runs in: those it names (RUN1), or two for a recipe that takes every
// folder of a pattern (RUN*).
struct Recipe {
  std::string name;
  std::string script;
  std::vector<std::string> folders;
};

constexpr std::string_view kEnginePath = "/path/to/build/release/bin/LUMAVERT";

std::vector<std::string> NamedFolders(const std::string& script) {
  std::vector<std::string> folders;
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    const bool folder = word.size() > 3 && word.rfind("RUN", 0) == 0 &&
                        std::all_of(word.begin() + 3, word.end(), [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c));
                        });
    if (folder && std::find(folders.begin(), folders.end(), word) == folders.end()) {
      folders.push_back(word);
    }
  }
  return folders.empty() ? std::vector<std::string>{"RUN01", "RUN02"} : folders;
}

std::vector<Recipe> Recipes() {
  std::vector<Recipe> recipes;
  std::istringstream in(ReadText(kReadme));
  bool inShell = false;
  bool inOther = false;
  std::string body;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (inShell && body.find(kEnginePath) != std::string::npos) {
        const char* tool = body.find("xargs") != std::string::npos      ? "Xargs"
                           : body.find("parallel") != std::string::npos ? "Parallel"
                                                                        : "OneRun";
        recipes.push_back({tool + std::to_string(recipes.size() + 1), body, NamedFolders(body)});
      }
      const bool opening = !inShell && !inOther;
      inShell = opening && line == "```sh";
      inOther = opening && !inShell;
      body.clear();
      continue;
    }
    if (inShell) body += line + "\n";
  }
  return recipes;
}

class ReadmeRecipe : public ::testing::TestWithParam<Recipe> {};

// The recipe runs in a shell as the README writes it, with this build's engine in place of the
// path; each folder it runs in holds the demo's command file and gets its own session log.
TEST_P(ReadmeRecipe, RunsEveryFolder) {
  const Recipe& recipe = GetParam();
  if (recipe.script.find("parallel") != std::string::npos &&
      std::system("command -v parallel >/dev/null 2>&1") != 0) {
    if (InContinuousIntegration()) FAIL() << "GNU parallel is missing (scripts/install-deps test)";
    GTEST_SKIP() << "GNU parallel is missing";
  }
  TempDir dir;
  const std::string commands = ReadText(kSource / "examples" / "DEMO" / "COMMAND.DAT");
  for (const std::string& folder : recipe.folders) dir.Write(folder + "/COMMAND.DAT", commands);
  std::string script = recipe.script;
  script.replace(script.find(kEnginePath), kEnginePath.size(), LUMAVERT_ENGINE_BINARY);
  ASSERT_EQ(script.find(kEnginePath), std::string::npos) << "one engine path per recipe";
  EngineRunOptions shell;
  shell.binary = "/bin/sh";
  const EngineRun run = RunEngineBinary(dir.path(), {"-c", script}, "", shell);
  EXPECT_EQ(run.exitStatus, 0) << script << run.err;
  // The guidance texts (about 1.6 KB a run) used to bury a failed run's one-line reason.
  EXPECT_EQ(run.err.find("Linear dimensions of the main array"), std::string::npos) << run.err;
  for (const std::string& folder : recipe.folders) {
    ASSERT_TRUE(std::filesystem::exists(dir.path() / folder / "SESSION.DAT"))
        << folder << " was not run by\n"
        << script << run.err;
    EXPECT_NE(ReadSessionLog(dir, folder).find("terminated normally"), std::string::npos) << folder;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / folder / "IX01.DAT")) << folder;
  }
}

// With one folder's command file misspelt, stderr holds that run's one-line reason, naming its
// folder and line, and nothing else (it used to hold nothing: the reason went to the screen and
// SESSION.DAT only, so a batch could not tell which run failed or why).
TEST_P(ReadmeRecipe, NamesTheFailedRunOnStderr) {
  const Recipe& recipe = GetParam();
  if (recipe.script.find("parallel") != std::string::npos &&
      std::system("command -v parallel >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GNU parallel is missing";
  }
  TempDir dir;
  std::string commands = ReadText(kSource / "examples" / "DEMO" / "COMMAND.DAT");
  const std::string bad = recipe.folders.back();
  for (const std::string& folder : recipe.folders) dir.Write(folder + "/COMMAND.DAT", commands);
  commands.replace(commands.find("Initial distribution: BEAM") + 22, 4, "BEEM");
  dir.Write(bad + "/COMMAND.DAT", commands);
  std::string script = recipe.script;
  script.replace(script.find(kEnginePath), kEnginePath.size(), LUMAVERT_ENGINE_BINARY);
  EngineRunOptions shell;
  shell.binary = "/bin/sh";
  const EngineRun run = RunEngineBinary(dir.path(), {"-c", script}, "", shell);
  EXPECT_NE(run.exitStatus, 0) << script << run.err;
  EXPECT_EQ(run.err,
            "LUMAVERT: Unknown option word \"BEEM\" in line 12 of COMMAND.DAT (working "
            "subdirectory " +
                bad + ")\n");
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeRecipe, ::testing::ValuesIn(Recipes()),
                         [](const auto& info) { return info.param.name; });

TEST(Readme, RecipesAreFound) {
  const std::vector<Recipe> recipes = Recipes();
  const auto holds = [&recipes](const std::string& tool) {
    return std::any_of(recipes.begin(), recipes.end(),
                       [&tool](const Recipe& r) { return r.name.rfind(tool, 0) == 0; });
  };
  EXPECT_TRUE(holds("OneRun") && holds("Xargs") && holds("Parallel")) << recipes.size();
}

// The option words as the engine's menu table lists them: each entry opens with {"WORD", ".
std::set<std::string> MenuWords() {
  const std::string table = ReadText(kSource / "engine" / "option_table.cpp");
  std::set<std::string> words;
  for (std::size_t at = table.find("{\""); at != std::string::npos;
       at = table.find("{\"", at + 1)) {
    const std::string word = table.substr(at + 2, 4);
    const bool upper = std::all_of(word.begin(), word.end(), [](char c) {
      return std::isupper(static_cast<unsigned char>(c));
    });
    if (upper && table.compare(at + 6, 2, "\",") == 0) words.insert(word);
  }
  return words;
}

// Whether `text` holds `word` standing alone (not inside a longer word).
bool HoldsWord(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const auto boundary = [&text](std::size_t i) {
      return i >= text.size() || !std::isalnum(static_cast<unsigned char>(text[i]));
    };
    if ((at == 0 || boundary(at - 1)) && boundary(at + word.size())) return true;
  }
  return false;
}

TEST(Reference, EveryMenuWordHasItsSection) {
  const std::set<std::string> words = MenuWords();
  ASSERT_GT(words.size(), 30u) << "the option table was not read";
  std::vector<std::string> headings;
  std::istringstream in(ReadText(kReference));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("### ", 0) == 0) headings.push_back(line);
  }
  const std::string reference = ReadText(kReference);
  for (const std::string& word : words) {
    // The control lines (INCR, MULT, ...) have their rows in the control-line table instead.
    const bool section = std::any_of(headings.begin(), headings.end(),
                                     [&word](const std::string& h) { return HoldsWord(h, word); });
    const bool controlRow = reference.find("`$" + word) != std::string::npos;
    EXPECT_TRUE(section || controlRow) << "no section \"### " << word << "\"";
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
