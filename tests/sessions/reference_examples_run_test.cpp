// The command-file reference in docs/ stays true: every complete example in it runs through the
// engine to a normal end, the Python that reads an example's results runs on them, and every
// word of the option menu has its section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/numpy_check.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

const std::filesystem::path kSource = LUMAVERT_SOURCE_DIR;
const std::filesystem::path kReference = kSource / "docs" / "command-files.md";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One fenced ```COMMAND.DAT block of the reference, with the engine arguments its fence line
// gives after the word (default: a folder RUN, ZOOM 256 101 UseRays), and the ```python blocks
// that follow it in the same section, which read its results from the folder above.
struct Example {
  std::string name;  // the section heading it stands under, and its number there
  std::vector<std::string> args;
  std::string commands;
  std::vector<std::string> python;
};

std::string CaseName(const std::string& heading, int number) {
  std::string name;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return (name.empty() ? "Top" : name) + "_" + std::to_string(number);
}

std::vector<Example> Examples() {
  std::vector<Example> examples;
  std::istringstream in(ReadText(kReference));
  std::string heading;
  int inSection = 0;
  std::string fence;  // the info word of the open block, empty outside a block
  std::string body;
  for (std::string line; std::getline(in, line);) {
    if (fence.empty() && line.rfind("#", 0) == 0) {
      heading = line.substr(line.find_first_not_of("# "));
      inSection = 0;
      continue;
    }
    if (line.rfind("```", 0) != 0) {
      if (!fence.empty()) body += line + "\n";
      continue;
    }
    if (fence.empty()) {
      std::istringstream words(line.substr(3));
      words >> fence;
      if (fence.empty()) fence = "text";
      if (fence == "COMMAND.DAT") {
        Example example{CaseName(heading, ++inSection), {}, {}, {}};
        for (std::string word; words >> word;) example.args.push_back(word);
        if (example.args.empty()) example.args = {"RUN", "ZOOM", "256", "101", "UseRays"};
        examples.push_back(example);
      }
      body.clear();
      continue;
    }
    if (fence == "COMMAND.DAT") examples.back().commands = body;
    if (fence == "python" && inSection > 0) examples.back().python.push_back(body);
    fence.clear();
  }
  return examples;
}

class ReferenceExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReferenceExample, RunsToANormalEnd) {
  const Example& example = GetParam();
  TempDir dir;
  const std::string folder = example.args.front();
  dir.Write(folder + "/COMMAND.DAT", example.commands);
  const EngineRun run = RunEngineBinary(dir.path(), example.args);
  const std::string log = dir.Read(folder + "/SESSION.DAT");
  ASSERT_EQ(run.exitStatus, 0) << log << run.err;
  EXPECT_NE(log.find("terminated normally"), std::string::npos) << log;
  for (const std::string& program : example.python) {
    const std::optional<std::string> python = PythonWithNumpy();
    if (!python) GTEST_SKIP() << "no python3 with numpy to run the reference's reader";
    dir.Write("reader.py", program);
    const std::string command =
        "cd '" + dir.path().string() + "' && " + *python + " reader.py > reader.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << program << dir.Read("reader.out");
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferenceExample, ::testing::ValuesIn(Examples()),
                         [](const auto& info) { return info.param.name; });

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

}  // namespace
}  // namespace lumavert::testing
