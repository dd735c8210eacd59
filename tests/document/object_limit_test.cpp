// The front end holds at most 30 objects. Blocks beyond that, from a file, a paste or a key line
// typed, stay in the script view and go into the file as they stand: nothing is dropped, and the
// box that tells the limit comes once, not once per block.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/document/core/script_editor.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/command_file_documents.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LinesOf;
using testing::MaskSaveTime;
using testing::ShippedModelDocument;
using testing::TextOf;

const std::string kLimitBox = "A maximum of 30 objects is allowed.";

// The demo as the front end saves it, split into its header, its object blocks and its trailer
// (from the "$" line above QUIT).
struct DemoParts {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> trailer;
};

DemoParts SplitDemo() {
  ShippedModelDocument document;
  DemoParts parts;
  if (!document.Open(testing::ReadSourceFile("examples/DEMO/COMMAND.DAT"))) return parts;
  const std::vector<std::string> lines = LinesOf(document.Save());
  size_t quit = 0;
  while (quit < lines.size() && lines[quit].find(": QUIT") == std::string::npos) ++quit;
  size_t trailer = quit;
  while (trailer > 0 && !lines[trailer - 1].empty() && lines[trailer - 1][0] == '$') --trailer;
  // Each block opens with the blank remark line above its "!Remarks:" heading.
  const auto opens = [&](size_t i) {
    return i + 1 < trailer && lines[i + 1].rfind("!Remarks:", 0) == 0;
  };
  size_t first = 0;
  while (first < trailer && !opens(first)) ++first;
  parts.header.assign(lines.begin(), lines.begin() + static_cast<long>(first));
  for (size_t i = first; i < trailer; ++i) {
    if (opens(i)) parts.blocks.emplace_back();
    parts.blocks.back().push_back(lines[i]);
  }
  parts.trailer.assign(lines.begin() + static_cast<long>(trailer), lines.end());
  return parts;
}

// The demo with its blocks repeated to `count` blocks.
std::vector<std::string> DemoWithBlocks(const DemoParts& demo, int count) {
  std::vector<std::string> lines = demo.header;
  for (int b = 0; b < count; ++b) {
    const auto& block = demo.blocks[static_cast<size_t>(b) % demo.blocks.size()];
    lines.insert(lines.end(), block.begin(), block.end());
  }
  lines.insert(lines.end(), demo.trailer.begin(), demo.trailer.end());
  return lines;
}

int KeyLines(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.size() > 25 && l[0] != '$' && l[0] != '!' && l[24] == ':' &&
           (l.find(": BEAM") != std::string::npos || l.find(": LENS") != std::string::npos ||
            l.find(": PLOT") != std::string::npos);
  }));
}

struct LimitCase {
  const char* name;
  int blocksInFile;  // the demo's blocks repeated to so many
  enum Way { kOpen, kPasteBlocks, kTypeKeyLine } way;
  int pastedBlocks = 0;         // kPasteBlocks: the demo's first blocks pasted so many times
  bool inTheMiddle = 0;         // kPasteBlocks: in front of the second block, else in front of QUIT
  int blocksAtTheEnd = 0;       // the view's blocks
  bool undo = false;            // Undo after the edit: the view's blocks are blocksInFile again
  const char* typeInLens = "";  // "first" or "last": a value typed in that lens block after
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class ObjectLimitTable : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ObjectLimitTable, NoBlockIsLostAndTheFileHoldsTheView) {
  const LimitCase& c = GetParam();
  const DemoParts demo = SplitDemo();
  ASSERT_EQ(demo.blocks.size(), 3u);
  const std::vector<std::string> lines = DemoWithBlocks(demo, c.blocksInFile);
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(TextOf(lines)));
  if (c.blocksInFile > 30) {
    // Without a script view, Save's question names the blocks beyond the limit from the file.
    EXPECT_TRUE(document.document->CanSave(document.Path()));
    ASSERT_EQ(document.hooks.questions.size(), 1u);
    size_t first = demo.header.size() + 1;  // the 31st block's first line, from 1
    for (size_t b = 0; b < 30; ++b) first += demo.blocks[b % demo.blocks.size()].size();
    EXPECT_NE(document.hooks.questions[0].find(
                  "at most 30 objects: " + std::to_string(c.blocksInFile - 30) +
                  " block(s) from line " + std::to_string(first) + " on are kept as typed"),
              std::string::npos)
        << document.hooks.questions[0];
  }
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  ScriptEditor& editor = view.Editor();
  const auto lineOf = [&](const std::string& start, bool last) {
    int found = -1;
    for (int i = 0; i < view.Text().GetSize(); ++i) {
      if (view.Text().GetLine(i).find(start) != std::string::npos) {
        found = i;
        if (!last) break;
      }
    }
    return found;
  };
  const int quit = lineOf(": QUIT", true);
  ASSERT_GT(quit, 0);
  if (c.way == LimitCase::kPasteBlocks) {
    std::vector<std::string> pasted;
    for (int b = 0; b < c.pastedBlocks; ++b) {
      const auto& block = demo.blocks[static_cast<size_t>(b) % demo.blocks.size()];
      pasted.insert(pasted.end(), block.begin(), block.end());
    }
    std::string clip;
    for (const std::string& line : pasted) clip += line + "\r\n";
    // In front of the "$" line of the second block, or of the trailer's.
    const int at = c.inTheMiddle ? lineOf(": LENS", false) - 1 : quit - 1;
    editor.MoveCaret({at, 0}, false);
    editor.Paste(clip);
    editor.KeyDown(ScriptKey::kDown);
  } else if (c.way == LimitCase::kTypeKeyLine) {
    // A lens block whose key names no model goes in front of the trailer (it stays as typed in
    // the block above), then its key is mended: S typed over the Z.
    std::string clip;
    for (const std::string& line : demo.blocks[1]) {
      std::string typed = line;
      const size_t key = typed.find(": LENS");
      if (key != std::string::npos) typed[key + 5] = 'Z';
      clip += typed + "\r\n";
    }
    editor.MoveCaret({quit - 1, 0}, false);
    editor.Paste(clip);
    editor.KeyDown(ScriptKey::kDown);
    const int keyLine = lineOf(": LENZ", false);
    ASSERT_GT(keyLine, 0);
    EXPECT_TRUE(document.boxes.texts.empty());
    editor.MoveCaret({keyLine, 29}, false);
    editor.KeyUp(ScriptKey::kInsert);
    editor.Char('S');
    editor.KeyDown(ScriptKey::kDown);
    editor.KeyDown(ScriptKey::kDown);
  }
  if (*c.typeInLens != '\0') {
    // A value typed in a block that has its object is read into that object.
    const bool last = std::string(c.typeInLens) == "last";
    const int valueLine = lineOf("NA,FL:", last);
    ASSERT_GT(valueLine, 0);
    const size_t at = view.Text().GetLine(valueLine).find("4000.0000");
    ASSERT_NE(at, std::string::npos);
    editor.MoveCaret({valueLine, static_cast<int>(at)}, false);
    editor.KeyUp(ScriptKey::kInsert);
    editor.Char('3');
    editor.KeyDown(ScriptKey::kDown);
    CObjectList& objects = document.document->GetObjects();
    std::vector<int> lenses;
    for (int i = 0; i < objects.GetCount(); ++i) {
      if (objects.GetAt(i)->model->GetKey() == "LENS") lenses.push_back(i);
    }
    ASSERT_FALSE(lenses.empty());
    for (const int i : lenses) {
      const bool typedHere = i == (last ? lenses.back() : lenses.front());
      EXPECT_EQ(objects.GetAt(i)->model->GetParameterDouble("FL"), typedHere ? 3000.0 : 4000.0)
          << i;
    }
  }
  if (c.undo) {
    EXPECT_EQ(KeyLines(view.Text().Lines()), c.blocksAtTheEnd);
    EXPECT_TRUE(view.Undo());
    EXPECT_EQ(KeyLines(view.Text().Lines()), c.blocksInFile);
    view.Deactivate();
    const std::string saved = document.Save();
    EXPECT_EQ(TextOf(LinesOf(MaskSaveTime(saved))),
              TextOf(LinesOf(MaskSaveTime(TextOf(view.Text().Lines())))));
    EXPECT_EQ(document.boxes.texts, std::vector<std::string>{kLimitBox});
    return;
  }
  EXPECT_EQ(KeyLines(view.Text().Lines()), c.blocksAtTheEnd) << TextOf(view.Text().Lines());
  EXPECT_EQ(document.boxes.texts, std::vector<std::string>{kLimitBox});
  EXPECT_LE(document.document->GetObjects().GetCount(), 30);
  // Each key line of a block no object is left for is marked, and Save's question names them
  // once.
  const int held = c.blocksAtTheEnd - 30;
  const std::vector<KeptValueLine> marked = view.KeptValueLines();
  EXPECT_EQ(std::count_if(marked.begin(), marked.end(),
                          [](const KeptValueLine& kept) {
                            return kept.why == "the front end holds at most 30 objects";
                          }),
            held);
  const std::vector<std::string> named = view.DescribeUnsavedLines();
  EXPECT_EQ(std::count_if(named.begin(), named.end(),
                          [&](const std::string& line) {
                            return line.find("at most 30 objects: " + std::to_string(held) +
                                             " block(s) from line") != std::string::npos;
                          }),
            1)
      << ::testing::PrintToString(named);
  view.Deactivate();
  const std::string saved = document.Save();
  ASSERT_FALSE(saved.empty());
  const std::vector<std::string> written = LinesOf(MaskSaveTime(saved));
  EXPECT_EQ(KeyLines(written), c.blocksAtTheEnd);
  EXPECT_EQ(TextOf(written), TextOf(LinesOf(MaskSaveTime(TextOf(view.Text().Lines())))));
  if (c.way == LimitCase::kOpen && *c.typeInLens == '\0') {
    // Opened and saved unchanged: the same lines, but for the time of the save.
    EXPECT_EQ(TextOf(written), TextOf(LinesOf(MaskSaveTime(TextOf(lines)))));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObjectLimitTable,
    ::testing::Values(LimitCase{"OpenedWithFortyThreeBlocks", 43, LimitCase::kOpen, 0, false, 43},
                      LimitCase{"OpenedWithThirtyOneBlocks", 31, LimitCase::kOpen, 0, false, 31},
                      LimitCase{"ThreeBlocksPastedInFrontOfQuitAtThirty", 30,
                                LimitCase::kPasteBlocks, 3, false, 33},
                      LimitCase{"TwoBlocksPastedInTheMiddleAtTwentyNine", 29,
                                LimitCase::kPasteBlocks, 2, true, 31},
                      LimitCase{"ValueTypedInALensWhileFortyThreeBlocksStand", 43, LimitCase::kOpen,
                                0, false, 43, false, "first"},
                      LimitCase{"ValueTypedInTheLastLensBelowBlocksPastedInTheMiddle", 29,
                                LimitCase::kPasteBlocks, 2, true, 31, false, "last"},
                      LimitCase{"ThreeBlocksPastedAtThirtyThenUndone", 30, LimitCase::kPasteBlocks,
                                3, false, 33, true},
                      LimitCase{"KeyMendedOnABlockBeyondThirty", 30, LimitCase::kTypeKeyLine, 0,
                                false, 31}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
