// A line whose ':' slipped one column off column 25 (a character of its prompt deleted, a blank
// typed in front of it) is a line the engine ends the run at. The script view never shows it as
// a line that reads: once the caret has left it, it is laid out again in its columns or drawn
// marked, whatever the front end's key search and reading make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/value_mark.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/command_file_documents.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ShippedModelDocument;

// The engine's rule, spelt out column by column: a ':' in column 24 or 26 of a line that is no
// remark and no $-line, and none in column 25.
struct MarkCase {
  const char* name;
  std::string line;
  int column;  // what ValueMarkOneColumnOff gives
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

std::string Prompted(int colonIndex, char first = ' ') {
  std::string line(40, ' ');
  line[0] = first;
  line[static_cast<size_t>(colonIndex)] = ':';
  return line;
}

class ValueMarkTable : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ValueMarkTable, NamesTheColumnOfASlippedColon) {
  EXPECT_EQ(ValueMarkOneColumnOff(GetParam().line), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ValueMarkTable,
    ::testing::Values(MarkCase{"InColumn25", Prompted(24), 0},
                      MarkCase{"InColumn24", Prompted(23), 24},
                      MarkCase{"InColumn26", Prompted(25), 26},
                      MarkCase{"InColumn23", Prompted(22), 0},
                      MarkCase{"InColumn27", Prompted(26), 0},
                      MarkCase{"InColumns24And25", Prompted(23).replace(24, 1, ":"), 0},
                      MarkCase{"RemarkInColumn24", Prompted(23, '!'), 0},
                      MarkCase{"DollarLineInColumn26", Prompted(25, '$'), 0},
                      MarkCase{"ShortLineEndingInColumn24", std::string(23, ' ') + ":", 24},
                      MarkCase{"EmptyLine", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit of one line of a shipped file in the script view, the caret then moved off it.
struct SlipCase {
  const char* name;
  const char* file;  // "ExamplesDemo" or a reference example (ForeignCommandFiles)
  const char* holding;
  int column;    // where the edit is made (from 0)
  bool blank;    // a blank typed there (insert mode), else a Delete
  bool laidOut;  // the line is laid out again as it stood, else it stays with its ':' slipped
};

void PrintTo(const SlipCase& c, std::ostream* out) { *out << c.name; }

std::string FileNamed(const std::string& name) {
  for (const testing::NamedCommandFile& file : testing::ForeignCommandFiles()) {
    if (file.name == name) return file.text;
  }
  return {};
}

class SlippedValueMark : public ::testing::TestWithParam<SlipCase> {};

TEST_P(SlippedValueMark, IsLaidOutAgainOrDrawnMarked) {
  const SlipCase& c = GetParam();
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(FileNamed(c.file)));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  const int line = view.Text().Find(c.holding, 1).line;
  ASSERT_GE(line, 0);
  const std::vector<std::string> before = std::as_const(view.Text()).Lines();
  view.Editor().insertMode = true;
  view.Editor().MoveCaret({line, c.column}, false);
  if (c.blank) {
    view.Editor().Char(' ');
  } else {
    view.Editor().KeyDown(ScriptKey::kDelete);
  }
  ASSERT_NE(ValueMarkOneColumnOff(view.Text().GetLine(line)), 0);
  view.Editor().KeyDown(ScriptKey::kDown);
  view.Editor().KeyDown(ScriptKey::kDown);

  const CKeyRegistry& keys = *view.Keys();
  const std::vector<KeptValueLine> kept = view.KeptValueLines();
  int slipped = 0;
  for (int i = 0; i < view.Text().GetSize(); ++i) {
    if (ValueMarkOneColumnOff(view.Text().GetLine(i)) == 0) continue;
    ++slipped;
    const bool keptAsTyped =
        std::any_of(kept.begin(), kept.end(), [i](const KeptValueLine& k) { return k.line == i; });
    const NumberedLine drawn = DrawnLine(view.Text(), i, keys, keys.promptStyleIndex,
                                         keys.lineNumberStyleIndex, keptAsTyped);
    EXPECT_NE(std::find(drawn.classes.begin(), drawn.classes.end(), keys.markedStyleIndex),
              drawn.classes.end())
        << "line " << i + 1 << " drawn unmarked: " << view.Text().GetLine(i);
  }
  EXPECT_EQ(slipped == 0, c.laidOut);
  // Laid out again, the block is read as it stood: the text is what it was before the edit.
  if (c.laidOut) {
    EXPECT_EQ(std::as_const(view.Text()).Lines(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SlippedValueMark,
    ::testing::Values(
        // The lens's NA,FL with its comma deleted: no line the lens asks for, kept as typed.
        SlipCase{"CommaOfTheLensApertureDeleted", "ExamplesDemo", "NA,FL:", 21, false, false},
        // A blank deleted in front of the prompt: read by its prompt, written again.
        SlipCase{"BlankInFrontOfTheLensApertureDeleted", "ExamplesDemo", "NA,FL:", 0, false, true},
        // The beam's heading loses its last letter: the key search passes over the line (its
        // heading is the key's alias), the beam's object goes, the line stays as typed.
        SlipCase{"LastLetterOfTheBeamHeadingDeleted", "ExamplesDemo", "Initial distribution:", 23,
                 false, false},
        // A blank typed in front of a key line the key search still reads: laid out again, and
        // its block read under it (it stood as typed, its sub-key taken from the ':').
        SlipCase{"BlankTypedInFrontOfTheLensKeyLine", "ExamplesDemo", "Lens: LENS", 0, true, true},
        SlipCase{"BlankTypedInFrontOfTheSystemKeyLine", "Reference_GEOPgeometricopticalsystem_1",
                 "Geometric-optical system: GEOP", 0, true, true},
        SlipCase{"BlankInFrontOfTheLensKeyLineDeleted", "ExamplesDemo", "Lens: LENS", 0, false,
                 true},
        // A sub-key line with a blank typed in front of it: the block, read with the ':' as its
        // sub-key, stays as typed.
        SlipCase{"BlankTypedInFrontOfTheLensSubKeyLine", "ExamplesDemo", "Type: PFOC", 0, true,
                 false},
        // The QUIT line with a letter of its heading or a blank in front of it deleted: the
        // trailer's line laid out anew.
        SlipCase{"FirstLetterOfTheQuitHeadingDeleted", "ExamplesDemo", "End of session: QUIT", 10,
                 false, true},
        SlipCase{"BlankInFrontOfTheQuitLineDeleted", "ExamplesDemo", "End of session: QUIT", 0,
                 false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
