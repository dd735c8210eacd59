/*
 * Checks how text is cut into lines, first from strings in memory through SplitTextLines, then
 * from files in a temporary folder through ReadTextLines. Both fill a vector the caller hands in,
 * and the file reader reports by its result whether the path could be read.
 */
#include "frontend/base/core/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct LinesCase {
  const char* text;
  std::vector<std::string> lines;
};

class SplitLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SplitLines, CutsAtEveryKindOfLineEnd) {
  std::vector<std::string> lines;
  SplitTextLines(GetParam().text, lines);
  EXPECT_EQ(lines, GetParam().lines);
}

// An end closes a line and opens none, so "a\n" is one line. Only "\r\n" counts as a pair: in
// "\n\r" each character ends a line of its own, giving two empty ones.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLines,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\n", {"a"}},
                      LinesCase{"a\r\nb\r\n", {"a", "b"}}, LinesCase{"a\rb", {"a", "b"}},
                      LinesCase{"a\n\nb", {"a", "", "b"}}, LinesCase{"a\r\n\r\nb", {"a", "", "b"}},
                      LinesCase{"\n\r", {"", ""}}, LinesCase{"x\ty \n", {"x\ty "}}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

TEST(ReadTextLines, AppendsTheLinesOfAFileAndRefusesWhatIsNone) {
  lumavert::testing::TempDir dir;
  dir.Write("a.txt", "one\r\ntwo");
  std::vector<std::string> lines = {"kept"};
  EXPECT_TRUE(ReadTextLines((dir / "a.txt").string(), lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "one", "two"}));
  EXPECT_FALSE(ReadTextLines((dir / "missing.txt").string(), lines));
  // A folder exists but holds no text, so it is refused like the missing file, and the vector
  // keeps its three lines.
  EXPECT_FALSE(ReadTextLines(dir.path().string(), lines));
  EXPECT_EQ(lines.size(), 3u);
}

TEST(ReadTextLines, SkipsAByteOrderMarkAtTheStartOnly) {
  lumavert::testing::TempDir dir;
  // The three bytes are the UTF-8 byte order mark. The one before "two" is not at the start of the
  // file and stays part of its line.
  dir.Write("marked.txt", "\xEF\xBB\xBFone\n\xEF\xBB\xBFtwo\n");
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadTextLines((dir / "marked.txt").string(), lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "\xEF\xBB\xBFtwo"}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
