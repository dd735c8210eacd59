// A command file opened and saved unchanged is written back line for line (the time line
// aside), whichever program wrote it: every value the file gives reaches its object, no block
// is refused in part, and nothing is asked or boxed on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frontend/document/core/refused_values.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/command_file_documents.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ForeignCommandFiles;
using testing::LinesOf;
using testing::MaskSaveTime;
using testing::NamedCommandFile;
using testing::ShippedModelDocument;

// The shipped example, the engine's recording and every complete example of the reference.
std::vector<NamedCommandFile> AllFiles() { return ForeignCommandFiles(); }

void PrintTo(const NamedCommandFile& file, std::ostream* out) { *out << file.name; }

class UnchangedSaveTable : public ::testing::TestWithParam<NamedCommandFile> {};

// The last word of a value line's prompt (its first 24 columns): the engine reads no prompt, and
// the two programs word and number some alike ("Mark # 1:        MCX,MCY", "Mark #01: ...").
std::string Prompt(const std::string& line) {
  std::string head = line.substr(0, std::min<std::size_t>(line.size(), 24));
  head.erase(head.find_last_not_of(' ') + 1);
  return head.substr(head.find_last_of(' ') + 1);
}

// Whether one word is the other or begins it ("IN" of "Intensity", "N" of "No").
bool SameWord(const std::string& shown, const std::string& read) {
  const std::size_t n = std::min(shown.size(), read.size());
  return shown.substr(0, n) == read.substr(0, n);
}

// Opened, every value the file gives reaches its object: the objects show each value line with
// the numbers and words the engine reads from the file's line of that prompt (the front end
// writes its own number format and header). Saved unchanged, and that file opened and saved
// again, the same bytes come back but for the time of the save.
TEST_P(UnchangedSaveTable, TheObjectsShowTheFilesValuesAndASecondSaveKeepsTheBytes) {
  const NamedCommandFile& file = GetParam();
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(file.text));
  EXPECT_TRUE(document.document->GetSkippedBlocks().empty())
      << ::testing::PrintToString(document.document->GetSkippedBlocks());
  for (const std::string& message : document.log.Messages()) {
    EXPECT_EQ(message.find("ERROR"), std::string::npos) << message;
  }
  EXPECT_TRUE(document.boxes.texts.empty()) << ::testing::PrintToString(document.boxes.texts);

  // Each line an object writes stands for the file's next line of the same prompt.
  const std::vector<std::string> input = LinesOf(file.text);
  std::vector<std::pair<std::string, std::string>> written;  // each line and its object's key
  CObjectList& objects = document.document->GetObjects();
  for (int i = 0; i < objects.GetCount(); ++i) {
    std::vector<std::string> lines;
    objects.GetAt(i)->model->WriteGroups("lambda", lines, 0, "", "");
    for (std::string& line : lines)
      written.emplace_back(std::move(line), objects.GetAt(i)->model->GetKey());
  }
  std::size_t at = 0;
  int compared = 0;
  for (const auto& [line, key] : written) {
    if (line.size() < 25 || line[0] == '!' || line[0] == '$' || line[24] != ':') continue;
    // The key line's prompt is the program's own.
    if (ReadEngineValues(line).word == key) continue;
    std::size_t found = at;
    while (found < input.size() &&
           (input[found].size() < 25 || input[found][0] == '!' || input[found][0] == '$' ||
            Prompt(input[found]) != Prompt(line) || ReadEngineValues(input[found]).word == key)) {
      ++found;
    }
    ASSERT_LT(found, input.size()) << "an object shows \"" << line << "\", no line of the file";
    at = found + 1;
    const EngineValues shown = ReadEngineValues(line);
    const EngineValues read = ReadEngineValues(input[found]);
    EXPECT_EQ(shown.numbers, read.numbers)
        << "shown: " << line << "\nin the file: " << input[found];
    if (read.numbers.empty()) {
      EXPECT_TRUE(SameWord(shown.word, read.word))
          << "shown: " << line << "\nin the file: " << input[found];
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);

  const std::string saved = document.Save();
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(document.hooks.questions.empty())
      << ::testing::PrintToString(document.hooks.questions);
  ShippedModelDocument again;
  ASSERT_TRUE(again.Open(saved));
  EXPECT_EQ(MaskSaveTime(again.Save()), MaskSaveTime(saved));
  EXPECT_TRUE(again.boxes.texts.empty()) << ::testing::PrintToString(again.boxes.texts);
}

INSTANTIATE_TEST_SUITE_P(Files, UnchangedSaveTable, ::testing::ValuesIn(AllFiles()),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
