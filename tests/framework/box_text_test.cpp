// A message box's text laid out in lines that break a folder path between its folders, never in
// the middle of a name.
#include "frontend/framework/core/box_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct BoxTextCase {
  const char* name;
  std::string text;
};

void PrintTo(const BoxTextCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

class BoxText : public ::testing::TestWithParam<BoxTextCase> {};

// Every line keeps to the columns unless it is one word; a break stands where the text had a
// blank or just after a '/', so that taking the breaks out gives the text back; the text's own
// line ends stay.
TEST_P(BoxText, BreaksOnlyBetweenWordsAndFolders) {
  const std::string& text = GetParam().text;
  const std::string wrapped = WrapForBox(text);
  std::size_t at = 0;  // position in `text`
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    ASSERT_LT(at, text.size() + 1) << wrapped;
    if (wrapped[i] == '\n' && text[at] != '\n') {
      // An added break: in place of a blank, or after a '/' before a name.
      if (text[at] == ' ') {
        ++at;
      } else {
        ASSERT_GT(at, 0u);
        EXPECT_EQ(text[at - 1], '/') << "a break inside a name at " << at << ":\n" << wrapped;
      }
      continue;
    }
    ASSERT_EQ(wrapped[i], text[at]) << wrapped;
    ++at;
  }
  EXPECT_EQ(at, text.size());
  for (const std::string& line : Lines(wrapped)) {
    // One name (with the '/' behind it) longer than a line stands alone.
    const std::string name = line.ends_with('/') ? line.substr(0, line.size() - 1) : line;
    if (name.find_first_of(" /") == std::string::npos) continue;
    EXPECT_LE(line.size(), kBoxColumns) << '"' << line << "\" in\n" << wrapped;
  }
}

const std::string kLongFolder =
    "/home/user/optics/experiments/2026-12-16_focusing_singlet_with_long_names/RUN_A";

INSTANTIATE_TEST_SUITE_P(
    Texts, BoxText,
    ::testing::Values(
        BoxTextCase{"Short", "Save changes to COMMAND.DAT?"},
        BoxTextCase{"SaveAsQuestion",
                    "LUMAVERT reads only COMMAND.DAT: a run in " + kLongFolder +
                        " (Launch!) reads " + kLongFolder +
                        "/COMMAND.DAT, not singlet.dat.\nSave as singlet.dat all the same?"},
        BoxTextCase{"LaunchQuestion",
                    "LUMAVERT reads only COMMAND.DAT: a run in /tmp/r (Launch!) "
                    "reads /tmp/r/COMMAND.DAT, not a.txt.\nLaunch all the same?"},
        BoxTextCase{"NameLongerThanALine",
                    "Can't write file /data/" + std::string(70, 'n') + "/COMMAND.DAT\nNothing."},
        BoxTextCase{"DoubleSlashAndRoot", "The folder //server//share/" + std::string(50, 'x') +
                                              "/ and / take no new files."},
        BoxTextCase{"OnlyLineEnds", "\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxText, AFolderPathIsBrokenAfterASlash) {
  EXPECT_EQ(WrapForBox("a run in /aaaa/bbbb/cccc/dddd reads it", 20),
            "a run in /aaaa/bbbb/\ncccc/dddd reads it");
  EXPECT_EQ(WrapForBox("short", 20), "short");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
