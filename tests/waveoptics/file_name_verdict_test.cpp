// One verdict on a name, whether it is typed or read from a command file. The keyboard used to
// take names that no command file can give (a Latin-1 or UTF-8 letter, "_", "#"), and the
// recorded COMMAND.DAT then ended its replay with "Encountered unknown character(s)". Each name
// of the table goes through both ways of asking for a stored beam's name.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/waveoptics/stored_beam.h"
#include "tests/support/command_file_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::CommandFileContext;
using testing::KeyLine;
using testing::RunMode;

struct NameCase {
  const char* name;
  std::string typed;  // at most four characters, as typed or as the value of the name line
  bool taken;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

constexpr std::string_view kPrompt = "     Enter the filename (XXXX): ";

// From a command file: the run ends when the name is refused.
bool TakenFromCommandFile(const std::string& name) {
  CommandFileContext file("!!!!!\n" + KeyLine("File name", name), RunMode::kZoom);
  return !file.EndStatusOf([&] { AskShortFileName(file.context, kPrompt, ".DST"); });
}

// At the keyboard: a refused name is asked again, and the second answer is taken.
bool TakenAtTheKeyboard(const std::string& name, std::string& dialogue) {
  CommandFileContext keyboard("", RunMode::kInteractive, name + "\nNEXT\n");
  const std::string file = AskShortFileName(keyboard.context, kPrompt, ".DST");
  dialogue = keyboard.Dialogue();
  return file != "NEXT.DST";
}

class FileNameVerdict : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameVerdict, IsTheSameAtTheKeyboardAndInACommandFile) {
  const NameCase& c = GetParam();
  std::string dialogue;
  EXPECT_EQ(TakenFromCommandFile(c.typed), c.taken);
  EXPECT_EQ(TakenAtTheKeyboard(c.typed, dialogue), c.taken) << dialogue;
  if (!c.taken) {
    EXPECT_NE(dialogue.find("cannot be a file name: "), std::string::npos) << dialogue;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameVerdict,
    ::testing::Values(NameCase{"Capitals", "QVA", true}, NameCase{"SmallLetters", "qva", true},
                      NameCase{"InnerBlank", "A B", true}, NameCase{"InnerPoint", "A.B", true},
                      NameCase{"Operators", "(1)+", true}, NameCase{"Latin1Letter", "A\xE9", false},
                      NameCase{"Utf8Letter", "\xC3\xA9", false},
                      NameCase{"Underscore", "A_B", false}, NameCase{"Hash", "A#1", false},
                      NameCase{"Colon", "A:B", false}, NameCase{"Slash", "A/B", false},
                      NameCase{"Backslash", "A\\B", false}, NameCase{"Tab", "A\tB", false},
                      NameCase{"LeadingPoint", ".AB", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
