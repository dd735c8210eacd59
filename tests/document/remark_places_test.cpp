// No remark or typed line is dropped: a remark of a command file stays where it stood through
// open and save, after the last block and after the QUIT line too, whichever program wrote the
// file; text typed on a "$" line in the script view stays as typed (a remark where it reads as
// one, else marked) and goes into the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/command_file_documents.h"
#include "tests/support/open_rows.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ForeignCommandFiles;
using testing::LinesOf;
using testing::MaskSaveTime;
using testing::RemarkLine;
using testing::ShippedModelDocument;
using testing::TextOf;

const std::string kNote = RemarkLine("   a note after the last value line of PLOT");

// The demo as the front end saves it.
std::string FrontEndDemo() {
  ShippedModelDocument document;
  if (!document.Open(testing::ReadSourceFile("examples/DEMO/COMMAND.DAT"))) return {};
  return document.Save();
}

std::string SourceText(const std::string& source) {
  if (source == "FrontEnd") return FrontEndDemo();
  for (const testing::NamedCommandFile& file : ForeignCommandFiles()) {
    if (file.name == source) return file.text;
  }
  return {};
}

struct PlaceCase {
  const char* name;
  const char* source;  // "FrontEnd" or the name of a foreign file
  const char* after;   // the start of the line the remark goes after; "" for the file's end
  int nth;             // of the lines that start so, from 1
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class RemarkPlaceTable : public ::testing::TestWithParam<PlaceCase> {};

// The index of the remark in `lines` once it goes after the n-th line starting with `after`.
int InsertAt(std::vector<std::string>& lines, const std::string& after, int nth) {
  int at = static_cast<int>(lines.size());
  if (!after.empty()) {
    at = -1;
    for (size_t i = 0, seen = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(after, 0) == 0 && ++seen == static_cast<size_t>(nth)) {
        at = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  if (at >= 0) lines.insert(lines.begin() + at, kNote);
  return at;
}

TEST_P(RemarkPlaceTable, TheRemarkStaysWhereItStood) {
  const PlaceCase& c = GetParam();
  std::vector<std::string> lines = LinesOf(SourceText(c.source));
  ASSERT_FALSE(lines.empty());
  const int at = InsertAt(lines, c.after, c.nth);
  ASSERT_GE(at, 0) << c.after;
  const std::string file = TextOf(lines);

  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(file));
  EXPECT_TRUE(document.document->GetSkippedBlocks().empty())
      << ::testing::PrintToString(document.document->GetSkippedBlocks());
  const std::string saved = document.Save();
  ASSERT_FALSE(saved.empty());
  const std::vector<std::string> savedLines = LinesOf(saved);
  EXPECT_EQ(std::count(savedLines.begin(), savedLines.end(), kNote), 1) << saved;
  if (std::string(c.source) == "FrontEnd") {
    // The front end's own file comes back as it was, but for the time of the save.
    EXPECT_EQ(MaskSaveTime(saved), MaskSaveTime(file));
  } else {
    // Below the same line as in the file.
    const auto note = std::find(savedLines.begin(), savedLines.end(), kNote);
    ASSERT_NE(note, savedLines.end());
    ASSERT_GT(at, 0);
    ASSERT_NE(note, savedLines.begin());
    EXPECT_EQ((note - 1)->substr(0, 25), lines[static_cast<size_t>(at - 1)].substr(0, 25)) << saved;
  }
  // And a second open and save keeps every byte.
  ShippedModelDocument again;
  ASSERT_TRUE(again.Open(saved));
  EXPECT_EQ(MaskSaveTime(again.Save()), MaskSaveTime(saved));
  EXPECT_TRUE(document.hooks.questions.empty());
}

const std::string kDollarLine = "$" + std::string(73, ' ') + "#";

INSTANTIATE_TEST_SUITE_P(
    Places, RemarkPlaceTable,
    ::testing::Values(
        PlaceCase{"FrontEndAfterPlotsLastValueLine", "FrontEnd", "         File identifier:", 1},
        PlaceCase{"FrontEndAfterTheQuitLine", "FrontEnd", "          End of session: QUIT", 1},
        PlaceCase{"FrontEndAfterTheClosingLine", "FrontEnd", "", 1},
        PlaceCase{"FrontEndBetweenTheTrailersDollarLineAndQuit", "FrontEnd", kDollarLine.c_str(),
                  4},
        PlaceCase{"FrontEndInsideTheLensValues", "FrontEnd", "                   NA,FL:", 1},
        PlaceCase{"FrontEndBelowTheLensKeyLine", "FrontEnd", "                    Lens: LENS", 1},
        PlaceCase{"FrontEndBetweenBeamAndLens", "FrontEnd", "               LMAX,LMAY:", 1},
        PlaceCase{"FrontEndAboveTheLensRemarksHeading", "FrontEnd", "!Remarks:", 1},
        PlaceCase{"FrontEndBetweenTheLensDollarLineAndKey", "FrontEnd", kDollarLine.c_str(), 2},
        PlaceCase{"DemoAfterPlotsLastValueLine", "ExamplesDemo", "         File identifier:", 1},
        PlaceCase{"DemoAfterTheQuitLine", "ExamplesDemo", "          End of session: QUIT", 1},
        PlaceCase{"DemoInsideTheLensValues", "ExamplesDemo", "                   NA,FL:", 1},
        PlaceCase{"DemoBetweenBeamAndLens", "ExamplesDemo", "               LMAX,LMAY:", 1},
        PlaceCase{"RecordedAfterTheLastValueLine", "RecordedByTheEngine",
                  "               LMAX,LMAY:", 1},
        PlaceCase{"RecordedAfterTheQuitLine", "RecordedByTheEngine",
                  "          End of session: QUIT", 1},
        PlaceCase{"ReferenceGeopAfterTheQuitLine", "Reference_GEOPgeometricopticalsystem_1",
                  "          End of session: QUIT", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- text typed on a "$" line in the script view ----

struct TypedCase {
  const char* name;
  const char* line;   // the start of the line the caret goes to
  int nth;            // of the lines that start so, from 1
  int column;         // where the caret goes on it; -1 for its value's end
  bool enter;         // Return first: the caret then stands on the line Return opened
  const char* typed;  // what is typed there
  bool remark;        // the line reads as a remark
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedOnADollarLine : public ::testing::TestWithParam<TypedCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(document.Open(FrontEndDemo()));
    view.Bind(*document.document, nullptr);
    document.document->SetModifiedFlag(false);
  }
  int LineOf(const std::string& start, int nth) {
    const std::vector<std::string>& lines = view.Text().Lines();
    for (size_t i = 0, seen = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0 && ++seen == static_cast<size_t>(nth)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  ShippedModelDocument document;
  ScriptViewModel view;
};

TEST_P(TypedOnADollarLine, TheTextStaysAsTypedAndGoesIntoTheFile) {
  const TypedCase& c = GetParam();
  const int line = LineOf(c.line, c.nth);
  ASSERT_GE(line, 0) << c.line;
  ScriptEditor& editor = view.Editor();
  const int column = c.column >= 0 ? c.column : ScriptEditor::kValueColumn + 2;
  editor.MoveCaret({line, column}, false);
  if (c.enter) editor.KeyDown(ScriptKey::kEnter);
  const int typedLine = editor.GetCaret().line;
  for (const char ch : std::string(c.typed)) editor.Char(ch);
  editor.KeyDown(ScriptKey::kDown);

  const std::vector<std::string>& lines = view.Text().Lines();
  const auto kept = std::find_if(lines.begin(), lines.end(), [&](const std::string& each) {
    return each.find(c.typed) != std::string::npos;
  });
  ASSERT_NE(kept, lines.end()) << TextOf(lines);
  EXPECT_EQ(kept - lines.begin(), typedLine);
  EXPECT_EQ((*kept)[0] == '!', c.remark) << *kept;
  // What is no remark is marked where it stands.
  CKeyRegistry& keys = *view.Keys();
  const NumberedLine drawn =
      DrawnLine(view.Text(), typedLine, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  const bool marked = std::find(drawn.classes.begin(), drawn.classes.end(),
                                keys.markedStyleIndex) != drawn.classes.end();
  EXPECT_EQ(marked, !c.remark);
  EXPECT_TRUE(document.document->IsModified());

  view.Deactivate();
  const std::string saved = document.Save();
  EXPECT_EQ(MaskSaveTime(saved), MaskSaveTime(TextOf(view.Text().Lines())));
  EXPECT_NE(saved.find(c.typed), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedOnADollarLine,
    ::testing::Values(
        // The report's steps: Return at the end of PLOT's last value, a remark typed on the line.
        TypedCase{"RemarkAfterPlotsLastValue", "         File identifier:", 1, -1, true,
                  "!   my closing note", true},
        // Words typed on the line Return opened go behind its '!': a remark.
        TypedCase{"WordsAfterPlotsLastValue", "         File identifier:", 1, -1, true,
                  "my closing note", true},
        TypedCase{"RemarkOnTheTrailersDollarLine", kDollarLine.c_str(), 4, 0, false,
                  "!   my closing note", true},
        TypedCase{"WordsOnTheTrailersDollarLine", kDollarLine.c_str(), 4, 1, false,
                  "my closing note", false},
        TypedCase{"WordsBehindTheLensDollar", kDollarLine.c_str(), 2, 1, false, "my lens note",
                  false},
        TypedCase{"RemarkAfterTheQuitLine", "          End of session: QUIT", 1, -1, true,
                  "!   after the end", true},
        TypedCase{"RemarkInsideTheLensValues", "                   NA,FL:", 1, -1, true,
                  "!   a lens note", true},
        TypedCase{"WordsInsideTheLensValues", "                   NA,FL:", 1, -1, true,
                  "a lens note", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- value lines cut from a block ----

// Value lines cut from a block leave the object's values where they were: the lines below the
// cut keep their values, and the lines cut come back with the object's values, not with the
// values of the lines that followed them.
TEST(CutValueLines, NoValueMovesToAnotherPrompt) {
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(FrontEndDemo()));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  const std::vector<std::string> before = view.Text().Lines();
  const auto lineOf = [&](const std::string& start) {
    const auto at = std::find_if(before.begin(), before.end(),
                                 [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return static_cast<int>(at - before.begin());
  };
  const int first = lineOf("                 BCX,BCY:");
  const int last = lineOf("             Aberrations:");
  ASSERT_LT(first, last);
  ScriptEditor& editor = view.Editor();
  editor.MoveCaret({first, 0}, false);
  view.Text().SetSelection(first, 0, last, view.Text().GetLineLength(last) - 1);
  editor.Cut([](const std::string&) { return true; });
  editor.KeyDown(ScriptKey::kDown);
  view.Deactivate();
  EXPECT_EQ(MaskSaveTime(TextOf(view.Text().Lines())), MaskSaveTime(TextOf(before)));
  EXPECT_EQ(MaskSaveTime(document.Save()), MaskSaveTime(TextOf(before)));
}

// ---- value lines pasted into a block ----

struct PastedLineCase {
  const char* name;
  const char* remarkAfter;  // the remark goes after the first line starting so
  const char* copied;       // the first line starting so is copied
  const char* pasteBefore;  // and pasted in front of the first line starting so
};

void PrintTo(const PastedLineCase& c, std::ostream* out) { *out << c.name; }

class PastedValueLine : public ::testing::TestWithParam<PastedLineCase> {};

// Each value line is read by the model line of its prompt: a line pasted into a block gives no
// other line its values. A line the block's model already read, or one it has no prompt for,
// stays as typed and is named on Save; every other line keeps its values, and the remark stays
// below the line it followed.
TEST_P(PastedValueLine, GivesNoOtherLineItsValues) {
  const PastedLineCase& c = GetParam();
  std::vector<std::string> lines = LinesOf(FrontEndDemo());
  ASSERT_GE(InsertAt(lines, c.remarkAfter, 1), 0);
  const std::string file = TextOf(lines);
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(file));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  std::vector<std::string> expected = view.Text().Lines();
  ASSERT_EQ(MaskSaveTime(TextOf(expected)), MaskSaveTime(file));
  const auto lineOf = [&](const std::string& start) {
    const auto at = std::find_if(expected.begin(), expected.end(),
                                 [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return static_cast<int>(at - expected.begin());
  };
  const int copied = lineOf(c.copied);
  const int paste = lineOf(c.pasteBefore);
  ASSERT_LT(copied, static_cast<int>(expected.size()));
  ASSERT_LT(paste, static_cast<int>(expected.size()));
  const std::string line = expected[static_cast<size_t>(copied)];
  expected.insert(expected.begin() + paste, line);
  ScriptEditor& editor = view.Editor();
  editor.MoveCaret({paste, 0}, false);
  editor.Paste(line + "\r\n");
  editor.KeyDown(ScriptKey::kDown);
  view.Deactivate();
  const std::vector<std::string> shown = view.Text().Lines();
  const std::vector<std::string> named = view.DescribeUnsavedLines();
  ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named) << TextOf(shown);
  ASSERT_EQ(shown.size(), expected.size()) << TextOf(shown);
  // The line kept as typed stands in the fixed columns; every other line as it was.
  const size_t kept = static_cast<size_t>(std::stoi(named[0].substr(5)) - 1);
  EXPECT_EQ(shown[kept].substr(0, 25), line.substr(0, 25));
  std::vector<std::string> others = shown;
  others[kept] = expected[kept];
  EXPECT_EQ(MaskSaveTime(TextOf(others)), MaskSaveTime(TextOf(expected)));
  const std::string saved = document.Save();
  EXPECT_EQ(MaskSaveTime(saved), MaskSaveTime(TextOf(shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PastedValueLine,
    ::testing::Values(
        // Read in order, LMAX,LMAY's values went to BCX,BCY, theirs to the radii, and so on down.
        PastedLineCase{"MeshLengthPastedAboveTheBeamCentre", "               NMAX,NMAY:",
                       "               LMAX,LMAY:", "                 BCX,BCY:"},
        PastedLineCase{"BeamCentrePastedBelowTheRadii", "                RA,THETA:",
                       "                 BCX,BCY:", "                RA,THETA:"},
        // The lens's NA,FL in the beam's block, below the line a remark follows.
        PastedLineCase{"LensLineInTheBeam", "             Aberrations:",
                       "                   NA,FL:", "    Polarization RHO,ETA:"},
        PastedLineCase{"PlotLineInTheLens", "                 LCX,LCY:",
                       "               Xmin,Xmax:", "                   NA,FL:"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- edit sequences that once lost typed text ----

// One step of a sequence, as the properties log it (line numbers count from 1).
struct Step {
  // kCut: from the end of `line` to the end of `toLine` by the keys; kCutLines: the lines
  // [line, toLine] selected up to the last line's closing '#', as the core property cuts.
  // kPasteBefore: the clipboard and a line break in front of `line`, as the core property pastes;
  // kSwitch: another view and back; kOtherChange: another view's change shown; kDelete: the
  // Delete key at `column` of `line`.
  enum Kind {
    kCut,
    kCutLines,
    kPasteAtEnd,
    kPasteBefore,
    kTypeAt,
    kSave,
    kReturnAndType,
    kSwitch,
    kOtherChange,
    kUndo,
    kInsertRemark,
    kTypeValue,
    kDelete
  } kind;
  int line;
  int toLine = 0;          // kCut: the last line
  int column = 0;          // kTypeAt, kTypeValue, kDelete
  const char* typed = "";  // kTypeAt, kReturnAndType, kInsertRemark (its words), kTypeValue
};

struct SequenceCase {
  const char* name;
  const char* source;       // "FrontEnd" or the name of a foreign file
  const char* remarkAfter;  // a remark goes after the first line starting so; "" for none
  std::vector<Step> steps;
  // At the end, the last line above the first word typed that is no remark holds this ("" for
  // no check).
  const char* below = "";
  const char* open = "";       // the open fault the row still shows; "" for none
  const char* alsoAfter = "";  // a second remark goes after the first line starting so
  // Remarks of the file, each followed as a typed word: its line (from 1, in the file as opened)
  // and its word, inserted in this order.
  std::vector<std::pair<int, const char*>> fileRemarks = {};
  const char* follow = "";  // the word `below` follows; "" for the first word typed
  // A line broken by the steps (no word typed to follow): at the end the view shows one line
  // starting so, and the file holds it; "" for no check.
  const char* stays = "";
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class EditSequenceTable : public ::testing::TestWithParam<SequenceCase> {};

// The saved file holds the view's text, every line as it stands: the lines Save's question
// names too (kept as typed, the object keeping what it last read for them).
void ExpectFileHoldsTheView(ScriptViewModel& view, const std::string& saved) {
  const std::vector<std::string> shown = LinesOf(MaskSaveTime(TextOf(view.Text().Lines())));
  const std::vector<std::string> written = LinesOf(MaskSaveTime(saved));
  ASSERT_EQ(written.size(), shown.size()) << saved;
  EXPECT_EQ(TextOf(written), TextOf(shown));
}

TEST_P(EditSequenceTable, EveryTypedWordStaysAndTheFileHoldsTheView) {
  if (testing::RowWaits(GetParam().open)) GTEST_SKIP() << "still shows " << GetParam().open;
  std::vector<std::string> lines = LinesOf(SourceText(GetParam().source));
  if (*GetParam().remarkAfter != '\0') {
    ASSERT_GE(InsertAt(lines, GetParam().remarkAfter, 1), 0);
  }
  if (*GetParam().alsoAfter != '\0') {
    ASSERT_GE(InsertAt(lines, GetParam().alsoAfter, 1), 0);
  }
  std::vector<std::string> typed;
  for (const auto& [at, word] : GetParam().fileRemarks) {
    ASSERT_LE(static_cast<size_t>(at - 1), lines.size());
    lines.insert(lines.begin() + (at - 1),
                 RemarkLine(std::string("   ") + word + " stays where it stood"));
    typed.push_back(word);
  }
  const std::string file = TextOf(lines);
  ShippedModelDocument document;
  ASSERT_TRUE(document.Open(file));
  ScriptViewModel view;
  view.Bind(*document.document, nullptr);
  ScriptEditor& editor = view.Editor();
  std::string clipboard;
  std::vector<std::string> clipped;  // typed words on the clipboard
  // A click: a selection left by an Undo goes, so that what is typed lands where the step says.
  const auto click = [&](TextPos position) {
    view.Text().ClearSelection();
    editor.MoveCaret(position, false);
  };
  const auto leave = [&] {
    const TextPos caret = editor.GetCaret();
    editor.KeyDown(caret.line + 1 < view.Text().GetSize() ? ScriptKey::kDown : ScriptKey::kUp);
  };
  if (std::getenv("LUMAVERT_SHOW_STEPS") != nullptr)
    std::cerr << "opened:\n" << TextOf(view.Text().Lines()) << "\n";
  for (const Step& step : GetParam().steps) {
    const int line = step.line - 1;
    const auto headingsBefore =
        std::count_if(view.Text().Lines().begin(), view.Text().Lines().end(),
                      [](const std::string& l) { return l.rfind("!Remarks:", 0) == 0; });
    switch (step.kind) {
      case Step::kCut:
        // As the keys do it: End, Shift+Down to the last line, Shift+End, Ctrl+X.
        click({line, 0});
        editor.KeyDown(ScriptKey::kEnd);
        editor.KeyDown(ScriptKey::kShift);
        for (int i = line; i < step.toLine - 1; ++i) editor.KeyDown(ScriptKey::kDown);
        editor.KeyDown(ScriptKey::kEnd);
        editor.KeyUp(ScriptKey::kShift);
        editor.Cut([&](const std::string& text) {
          clipboard = text;
          return true;
        });
        break;
      case Step::kCutLines: {
        const int last = step.toLine - 1;
        click({line, 0});
        view.Text().SetSelection(line, 0, last, std::max(view.Text().GetLineLength(last) - 1, 0));
        editor.Cut([&](const std::string& text) {
          clipboard = text;
          return true;
        });
        break;
      }
      case Step::kPasteAtEnd:
        click({line, 0});
        editor.KeyDown(ScriptKey::kEnd);
        editor.Paste(clipboard);
        break;
      case Step::kPasteBefore:
        click({line, 0});
        editor.Paste(clipboard + "\r\n");
        break;
      case Step::kSwitch:
        view.Deactivate();
        view.Activate();
        break;
      case Step::kOtherChange:
        document.document->SetModifiedFlag(true);
        view.DocumentChanged();
        break;
      case Step::kUndo:
        view.Undo();
        break;
      case Step::kInsertRemark:
        if (line >= view.Text().GetSize()) {
          // Behind the last line: at its end, a line break and the remark.
          const int last = view.Text().GetSize() - 1;
          click({last, view.Text().GetLineLength(last)});
          editor.Paste("\r\n" + RemarkLine(std::string("   ") + step.typed));
        } else {
          click({line, 0});
          editor.Paste(RemarkLine(std::string("   ") + step.typed) + "\r\n");
        }
        typed.push_back(step.typed);
        break;
      case Step::kTypeValue:
        // A value typed over: no word to follow.
        click({line, step.column});
        for (const char ch : std::string(step.typed)) editor.Char(ch);
        break;
      case Step::kDelete:
        click({line, step.column});
        editor.KeyDown(ScriptKey::kDelete);
        break;
      case Step::kTypeAt:
        click({line, step.column});
        for (const char ch : std::string(step.typed)) editor.Char(ch);
        typed.push_back(step.typed);
        break;
      case Step::kSave: {
        view.Deactivate();
        ExpectFileHoldsTheView(view, document.Save());
        view.Activate();
        break;
      }
      case Step::kReturnAndType:
        click({line, view.Text().GetLineLength(line)});
        editor.KeyDown(ScriptKey::kEnter);
        for (const char ch : std::string(step.typed)) editor.Char(ch);
        typed.push_back(step.typed);
        break;
    }
    // Words cut leave the view with their lines and come back with a paste.
    const auto inClipboard = [&](const std::string& word) {
      return clipboard.find(word) != std::string::npos;
    };
    if (step.kind == Step::kCut || step.kind == Step::kCutLines) {
      clipped.clear();
      std::copy_if(typed.begin(), typed.end(), std::back_inserter(clipped), inClipboard);
      typed.erase(std::remove_if(typed.begin(), typed.end(), inClipboard), typed.end());
    }
    // Each paste brings the clipboard's words back once more.
    if (step.kind == Step::kPasteAtEnd || step.kind == Step::kPasteBefore) {
      typed.insert(typed.end(), clipped.begin(), clipped.end());
    }
    if (step.kind != Step::kSave && step.kind != Step::kSwitch && step.kind != Step::kOtherChange &&
        step.kind != Step::kUndo)
      leave();
    // A typed line, a character deleted, or a switch of views adds no remarks heading.
    const auto headings = [&] {
      return std::count_if(view.Text().Lines().begin(), view.Text().Lines().end(),
                           [](const std::string& l) { return l.rfind("!Remarks:", 0) == 0; });
    };
    if (step.kind == Step::kReturnAndType || step.kind == Step::kTypeAt ||
        step.kind == Step::kDelete || step.kind == Step::kSwitch) {
      EXPECT_EQ(headings(), headingsBefore) << TextOf(view.Text().Lines());
    }
    const std::string text = TextOf(view.Text().Lines());
    // LUMAVERT_SHOW_STEPS=1 prints the text after each step, to follow a row that fails.
    if (std::getenv("LUMAVERT_SHOW_STEPS") != nullptr)
      std::cerr << "after step " << step.kind << " at " << step.line << ":\n"
                << text << ::testing::PrintToString(document.log.Messages()) << "\n";
    for (const std::string& word : typed) {
      // Shown once for each time it was typed or pasted: a typed line is neither lost nor
      // doubled.
      EXPECT_EQ(
          std::count_if(view.Text().Lines().begin(), view.Text().Lines().end(),
                        [&](const std::string& l) { return l.find(word) != std::string::npos; }),
          std::count(typed.begin(), typed.end(), word))
          << "after step to line " << step.line << ", " << word << " is gone:\n"
          << text;
    }
  }
  view.Deactivate();
  const std::string saved = document.Save();
  ExpectFileHoldsTheView(view, saved);
  for (const std::string& word : typed) EXPECT_NE(saved.find(word), std::string::npos) << word;
  if (*GetParam().stays != '\0') {
    const std::vector<std::string>& lines = view.Text().Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.rfind(GetParam().stays, 0) == 0; }),
        1)
        << TextOf(lines);
    EXPECT_NE(saved.find(GetParam().stays), std::string::npos);
  }
  if (*GetParam().below != '\0' && !typed.empty()) {
    const std::vector<std::string>& lines = view.Text().Lines();
    const std::string followed = *GetParam().follow != '\0' ? GetParam().follow : typed.front();
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(followed) != std::string::npos;
    });
    ASSERT_NE(at, lines.end());
    // The last line above it that is no remark (nor empty: a cut may leave an empty line in a
    // block kept as typed, which holds no text to follow).
    auto above = at;
    while (above != lines.begin() && (above == at || above->empty() || (*above)[0] == '!')) --above;
    EXPECT_NE(above->find(GetParam().below), std::string::npos) << TextOf(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, EditSequenceTable,
    ::testing::Values(
        // A block's head and key line cut and pasted back, a word typed on its $-line, Save,
        // Return and a word typed above.
        SequenceCase{"CutIntoBeamPastedBackTypedOnDollarSavedAndReturn",
                     "FrontEnd",
                     "",
                     {{Step::kCut, 26, 29},
                      {Step::kPasteAtEnd, 26},
                      {Step::kTypeAt, 28, 0, 1, "word0d"},
                      {Step::kSave, 0},
                      {Step::kReturnAndType, 26, 0, 0, "word1t"}}},
        // Every block and the trailer cut, a line typed below the header.
        SequenceCase{"EverythingCutAndALineTypedBelowTheHeader",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 21, 33},
                      {Step::kCutLines, 21, 23},
                      {Step::kReturnAndType, 21, 0, 0, "word0t"},
                      {Step::kSave, 0}}},
        // Return at the end of the blank remark that opens a block, its remarks heading below,
        // and a word typed: the block keeps a single heading, below the typed line.
        SequenceCase{"WordTypedAboveARemarksHeading",
                     "Reference_Adefocusscan_1",
                     "    Index of environment:",
                     {{Step::kReturnAndType, 39, 0, 0, "word0t"}, {Step::kSave, 0}}},
        // The QUIT line cut, a word typed on the $-line above it, the QUIT line pasted back at
        // the end of that line, another view and back.
        SequenceCase{"QuitLineCutAndPastedBackBelowATypedWord",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCut, 34, 35},
                      {Step::kTypeAt, 34, 0, 1, "word0d"},
                      {Step::kPasteAtEnd, 34},
                      {Step::kSwitch, 0}}},
        // A block cut, a line typed below the block above, a word typed on its $-line, the
        // block pasted back below it, another view's change.
        SequenceCase{"BlockCutTypedLinesAndPastedBackBeforeAnotherViewsChange",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 21, 33},
                      {Step::kReturnAndType, 21, 0, 0, "word0t"},
                      {Step::kTypeAt, 21, 0, 1, "word1d"},
                      {Step::kPasteBefore, 22},
                      {Step::kOtherChange, 0}}},
        // Four value lines cut, a remark inserted below the block's first of them, the lines
        // pasted back higher up (the block then holds their prompts twice), another view's
        // change: the remark stays below the line it followed.
        SequenceCase{"RemarkBelowAPromptTheBlockHoldsTwice",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 32, 35},
                      {Step::kInsertRemark, 33, 0, 0, "word0r"},
                      {Step::kPasteBefore, 30},
                      {Step::kOtherChange, 0}},
                     "BCX,BCY:"},
        // BEAM's last five value lines and the blank remark below cut, a word typed on the
        // $-line below: no remarks heading comes between the word and the line above it.
        SequenceCase{"WordTypedBelowAShortenedBlock",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 35, 40}, {Step::kTypeAt, 39, 0, 0, "word0d"}},
                     "LMAX,LMAY:"},
        // The first block cut, a value typed, a word typed on a $-line, Save.
        SequenceCase{"FirstBlockCutValueAndWordTypedThenSaved",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 21, 33},
                      {Step::kTypeValue, 35, 0, 26, "7 "},
                      {Step::kTypeAt, 33, 0, 0, "word0d"},
                      {Step::kSave, 0}},
                     ""},
        // A word typed on the last $-line, the first block cut, a value typed, the block pasted
        // back in front of the next one's values, another view's change.
        SequenceCase{"BlockCutAndPastedIntoTheNextThenAnotherViewsChange",
                     "Reference_Aberrations_1",
                     "",
                     {{Step::kTypeAt, 41, 0, 0, "word0d"},
                      {Step::kCutLines, 21, 38},
                      {Step::kTypeValue, 26, 0, 26, "0.5 "},
                      {Step::kPasteBefore, 23},
                      {Step::kOtherChange, 0}},
                     "LMAX,LMAY:"},
        // Two cuts at the first block, the second pasted back, a remark inserted above it, the
        // second cut pasted again lower down.
        SequenceCase{"RemarkAbovePastedLinesPastedAgain",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kCutLines, 21, 33},
                      {Step::kCutLines, 21, 31},
                      {Step::kPasteBefore, 21},
                      {Step::kInsertRemark, 21, 0, 0, "word0r"},
                      {Step::kPasteBefore, 26}}},
        // Return and a word below the first block's key line, the lines around it cut with the
        // keys and pasted back at the end of the line above, Save, Return and a word there.
        SequenceCase{"TypedLineCutPastedBackSavedAndReturnAbove",
                     "Reference_Aberrations_1",
                     "",
                     {{Step::kReturnAndType, 24, 0, 0, "word0t"},
                      {Step::kCut, 23, 25},
                      {Step::kPasteAtEnd, 23},
                      {Step::kSave, 0},
                      {Step::kReturnAndType, 23, 0, 0, "word1t"}}},
        // A remark below the header's separator, four value lines cut and pasted back where
        // they stood, a word typed on a $-line, another view's change.
        SequenceCase{"ValueLinesCutAndPastedBackBelowAHeaderRemark",
                     "FrontEnd",
                     "!!!!!!!!!!",
                     {{Step::kCutLines, 36, 39},
                      {Step::kPasteBefore, 36},
                      {Step::kTypeAt, 46, 0, 0, "word0d"},
                      {Step::kOtherChange, 0}},
                     "LMAX,LMAY:"},
        // A line cut with the keys, a word typed on the $-line it joined, the cut pasted at the
        // end of a line higher up (the widget property's counterexample).
        SequenceCase{
            "LineCutWordTypedAndPastedHigherUp",
            "Reference_GENLgeneralpurposethinlens_1",
            "",
            {{Step::kCut, 36, 37}, {Step::kTypeAt, 36, 0, 1, "word0d"}, {Step::kPasteAtEnd, 24}},
            ""},
        // A remark inserted among BEAM's values, the value line below it cut, Undo (which selects
        // the line again), Return and a word typed at the end of the line above BEAM's head.
        SequenceCase{"ValueLineCutUndoneThenReturnAbove",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 31, 0, 0, "word0r"},
                      {Step::kCutLines, 32, 32},
                      {Step::kUndo, 0},
                      {Step::kReturnAndType, 26, 0, 0, "word1t"}}},
        // Two value lines cut, Return and a word typed in BEAM's head, the lines pasted in
        // front of the head's remarks heading, another view's change.
        SequenceCase{"ValueLinesPastedIntoABlocksHeadThenAnotherViewsChange",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 30, 31},
                      {Step::kReturnAndType, 26, 0, 0, "word0t"},
                      {Step::kPasteBefore, 28},
                      {Step::kOtherChange, 0}}},
        // Return and a word below a value line, a value refused typed higher up, the lines
        // above the word cut, another view's change.
        SequenceCase{"LinesCutAboveAWordInABlockWithARefusedValue",
                     "FrontEnd",
                     "",
                     {{Step::kReturnAndType, 38, 0, 0, "word0t"},
                      {Step::kTypeValue, 30, 0, 26, "1e3 "},
                      {Step::kCutLines, 34, 38},
                      {Step::kOtherChange, 0}},
                     "Rmin,Rmax:"},
        // A key line cut alone, a word typed on PLOT's $-line, BEAM's block cut with the lens's
        // key line and pasted below that key line (the lens's values then stand below BEAM's),
        // another view's change: every line stays, the word below the lens's last value.
        SequenceCase{"BlockPastedBetweenAKeyLineAndItsValues",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 30, 30},
                      {Step::kTypeAt, 52, 0, 0, "word0d"},
                      {Step::kCutLines, 26, 38},
                      {Step::kPasteBefore, 30},
                      {Step::kOtherChange, 0}},
                     "Propagation distance:"},
        // A block cut, a remark inserted in the next block's head, lines cut below it,
        // another view's change.
        SequenceCase{"RemarkInAHeadAboveLinesCutThenAnotherViewsChange",
                     "Reference_Aberrations_1",
                     "!!!!!!!!!!",
                     {{Step::kCutLines, 21, 39},
                      {Step::kInsertRemark, 28, 0, 0, "word0r"},
                      {Step::kCutLines, 29, 31},
                      {Step::kOtherChange, 0}}},
        // A block cut, a word typed on the $-line of the next block's head, the cut pasted
        // in front of that block's key line.
        SequenceCase{"WordOnADollarLineThenABlockPastedBelowIt",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 31, 43},
                      {Step::kTypeAt, 36, 0, 0, "word0d"},
                      {Step::kPasteBefore, 37}}},
        // Remarks below BEAM's last value line and PLOT's Z-component line, Return and a word
        // typed at the end of a line, the line two below it cut, another view's change.
        SequenceCase{"WordTypedAboveALineCutThenAnotherViewsChange",
                     "Reference_GRATsordersandexamples_2",
                     "               LMAX,LMAY",
                     {{Step::kReturnAndType, 33, 0, 0, "word0t"},
                      {Step::kCutLines, 35, 35},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "       Z-component"},
        // The same base: a block's remarks heading and $-line cut, another view's change.
        SequenceCase{"RemarksHeadingAndDollarLineCutThenAnotherViewsChange",
                     "Reference_GRATsordersandexamples_2",
                     "               LMAX,LMAY",
                     {{Step::kInsertRemark, 1, 0, 0, "word0r"},
                      {Step::kCutLines, 36, 38},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "       Z-component"},
        // A word typed on BEAM's $-line, lines cut with the keys from the end of a line lower
        // down, pasted at the end of the word's line (the widget property's counterexample).
        SequenceCase{
            "WordOnADollarLineThenLinesPastedAtItsEnd",
            "FrontEnd",
            "",
            {{Step::kTypeAt, 28, 0, 1, "word0d"}, {Step::kCut, 40, 42}, {Step::kPasteAtEnd, 28}}},
        // A remark inserted between the header's separator and BEAM's head, that block cut and
        // pasted below the next block's key line, another view's change.
        SequenceCase{"RemarkAndBlockPastedBelowTheNextKeyLineThenAnotherViewsChange",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kInsertRemark, 21, 0, 0, "word0r"},
                      {Step::kCutLines, 21, 34},
                      {Step::kPasteBefore, 25},
                      {Step::kOtherChange, 0}},
                     "Lens: LENS"},
        // A line cut, a word typed on a $-line, the line pasted back lower down, lines across
        // two blocks cut with the word and pasted above the first block.
        SequenceCase{"WordOnADollarLineCutAcrossTwoBlocksAndPastedAbove",
                     "Reference_XOBJexternalobject_1",
                     "",
                     {{Step::kCutLines, 25, 25},
                      {Step::kTypeAt, 36, 0, 0, "word0d"},
                      {Step::kPasteBefore, 39},
                      {Step::kCutLines, 34, 49},
                      {Step::kPasteBefore, 21}}},
        // A remark inserted between BEAM's last two value lines, the last one cut: the object's
        // line comes back below the remark, which stays below the line it followed.
        SequenceCase{"RemarkAboveABlocksLastValueLineCut",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kInsertRemark, 32, 0, 0, "word0r"}, {Step::kCutLines, 33, 33}},
                     "NMAX,NMAY:"},
        // READ's value line cut and pasted in front of SAVE's key line, a remark inserted below
        // it, another view's change: the pasted line stays where it stands.
        SequenceCase{"ValueLinePastedAboveAnotherBlocksKeyLineThenAnotherViewsChange",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kCutLines, 42, 42},
                      {Step::kPasteBefore, 36},
                      {Step::kInsertRemark, 37, 0, 0, "word0r"},
                      {Step::kOtherChange, 0}},
                     "File name:"},
        // PLOT cut, a word typed on the lens's $-line, lines from BEAM's values to that word
        // cut and pasted in front of BEAM's head, another view's change.
        SequenceCase{"WordCutWithLinesAcrossTwoBlocksPastedAboveThenAnotherViewsChange",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 50, 61},
                      {Step::kTypeAt, 41, 0, 0, "word0d"},
                      {Step::kCutLines, 34, 50},
                      {Step::kPasteBefore, 26},
                      {Step::kOtherChange, 0}}},
        // A word typed on the lens's $-line, a value line cut and pasted above it, a character
        // deleted in the line below the word (the lens's head, left without its blank remark
        // by the paste, gets it back when the caret leaves the pasted line: the word stands in
        // line 43).
        SequenceCase{"WordOnADollarLineValueLinePastedAboveThenDelete",
                     "FrontEnd",
                     "",
                     {{Step::kTypeAt, 41, 0, 0, "word0d"},
                      {Step::kCutLines, 30, 30},
                      {Step::kPasteBefore, 40},
                      {Step::kDelete, 44}}},
        // The first block cut, the next one's key line cut, Return and a word typed above it, the
        // key line pasted back above the word, another view's change.
        SequenceCase{"KeyLinePastedAboveATypedLineThenAnotherViewsChange",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 21, 33},
                      {Step::kCutLines, 25, 25},
                      {Step::kReturnAndType, 24, 0, 0, "word0t"},
                      {Step::kPasteBefore, 24},
                      {Step::kOtherChange, 0}}},
        // A remark inserted between the header's separator and BEAM's head, a line cut, then
        // lines across two blocks cut and pasted below the remark.
        SequenceCase{"RemarkAboveAHeadingThenLinesPastedBelowIt",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 26, 0, 0, "word0r"},
                      {Step::kCutLines, 44, 44},
                      {Step::kCutLines, 40, 50},
                      {Step::kPasteBefore, 27}},
                     ""},
        // LENS's key line broken by a Delete (its key then names no model), Return and a word
        // typed at the end of BEAM's last value line, another view's change: the block below
        // the broken key line is read into its object under the object's own key line.
        SequenceCase{"KeyLineBrokenByDeleteThenWordTypedAbove",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kDelete, 37, 0, 26},
                      {Step::kReturnAndType, 33, 0, 0, "word0t"},
                      {Step::kOtherChange, 0}}},
        // BEAM's last two value lines cut with LENS's head and key line (the key line cut
        // alone: the lens's values join BEAM's block), pasted below the header's separator,
        // Return and a word typed at the end of the second pasted line.
        SequenceCase{"ValueLinesAndAKeyLineCutPastedIntoTheHeader",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kCutLines, 32, 37},
                      {Step::kPasteBefore, 21},
                      {Step::kReturnAndType, 22, 0, 0, "word0t"}},
                     ""},
        // Return and a word typed below NMAX,NMAY, the value line below the word cut, another
        // view's change (the edit-sequence property's counterexample).
        SequenceCase{"WordTypedAboveACutValueLineThenAnotherViewsChange",
                     "FrontEnd",
                     "   Save data files (Y/N):",
                     {{Step::kReturnAndType, 38, 0, 0, "word0t"},
                      {Step::kCutLines, 40, 40},
                      {Step::kOtherChange, 0}}},
        // BEAM's sub-key line cut and pasted back, its remarks heading and $-line cut, a word
        // typed on LENS's $-line, lines from BEAM's head to LENS's head cut and pasted lower
        // down (the edit-sequence property's counterexample).
        SequenceCase{"HeadCutThenLinesAcrossTwoBlocksPastedBelowATypedWord",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kCutLines, 25, 25},
                      {Step::kPasteBefore, 25},
                      {Step::kCutLines, 22, 23},
                      {Step::kTypeAt, 36, 0, 0, "word0d"},
                      {Step::kCutLines, 21, 33},
                      {Step::kPasteBefore, 26}}},
        // Both key lines cut with the keys (every block's values then stand in the header), a
        // word typed there, another view and back, LENS's key line pasted above BEAM's values
        // (its sub-key then reads as SG: the block stays as typed; the widget property's
        // counterexample).
        SequenceCase{"BothKeyLinesCutThenOnePastedAboveTheOthersValues",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kCut, 21, 24},
                      {Step::kCut, 31, 34},
                      {Step::kReturnAndType, 21, 0, 0, "word0t"},
                      {Step::kSwitch, 0},
                      {Step::kPasteAtEnd, 21}}},
        // The edit-sequence property's counterexample (PSIG example): a value typed over, a
        // Delete in the value column of the line above, a word typed on the $-line above that,
        // another view's change: the word is shown once (the object's own key line, not the
        // word typed above it, stands in for the broken one).
        SequenceCase{"WordOnADollarLineAboveADeleteThenAnotherViewsChange",
                     "Reference_PSIGprocesssignals_1",
                     "",
                     {{Step::kTypeValue, 38, 0, 26, "1e3 "},
                      {Step::kDelete, 37, 0, 26},
                      {Step::kTypeAt, 36, 0, 0, "word0d"},
                      {Step::kOtherChange, 0}}},
        // The same with the block's head cut first and the word typed before the Delete (PFOC
        // example; the edit-sequence property's counterexample).
        SequenceCase{"HeadCutThenWordOnADollarLineAboveADeleteThenAnotherViewsChange",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kInsertRemark, 21, 0, 0, "word0r"},
                      {Step::kCutLines, 21, 25},
                      {Step::kOtherChange, 0},
                      {Step::kTypeValue, 36, 0, 26, "x "},
                      {Step::kTypeAt, 34, 0, 0, "word1d"},
                      {Step::kDelete, 35, 0, 26},
                      {Step::kOtherChange, 0}}},
        // The edit-sequence property's counterexample (POLARIZATION example 2): a value typed
        // over, value lines cut, a remark inserted above them, the lines below it cut, another
        // view's change: the remark is shown once.
        SequenceCase{"RemarkAboveCutValueLinesThenAnotherViewsChange",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kTypeValue, 26, 0, 26, "x "},
                      {Step::kCutLines, 22, 23},
                      {Step::kInsertRemark, 21, 0, 0, "word0r"},
                      {Step::kCutLines, 24, 25},
                      {Step::kOtherChange, 0}}},
        // PLOT's last value line cut, Undo, a word typed on BEAM's $-line, another view's change
        // (the edit-sequence property's counterexample): the word stays in BEAM's head. The
        // Undo leaves the cut line selected; the click on the $-line clears that, so the word
        // does not replace the selected line.
        SequenceCase{"LineCutUndoneThenWordOnADollarLineAbove",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 61, 61},
                      {Step::kUndo, 0},
                      {Step::kTypeAt, 28, 0, 0, "word0d"},
                      {Step::kOtherChange, 0}},
                     "$TAGS"},
        // FMAN's key line cut alone with the keys, pasted at the end of a remark below the
        // header's separator, Return and a word, Save, a word typed on the line below.
        SequenceCase{"KeyLineCutPastedBelowTheHeaderThenSaved",
                     "Reference_FMANfilemanagementoftheTEMParray_1",
                     "!!!!!!!!!!",
                     {{Step::kCut, 60, 61},
                      {Step::kPasteAtEnd, 21},
                      {Step::kReturnAndType, 21, 0, 0, "word0t"},
                      {Step::kSave, 0},
                      {Step::kTypeAt, 25, 0, 1, "word1d"}}},
        // The edit-sequence property's counterexample: Return and a word below a value line,
        // a Delete in column 25 of BEAM's key line (its colon: the line is then read by nobody,
        // no key line, and stays as typed).
        // A word typed in BEAM's head, a value typed, BEAM's head lines pasted twice, lines
        // from BEAM's values to its key line cut and pasted twice, the first letter of a key
        // line's heading deleted, another view's change (the edit-sequence property's
        // counterexample): the word shows on a third line.
        SequenceCase{"BlockLinesPastedTwiceHeadingBrokenThenAnotherViewsChange",
                     "Reference_PROPpropagateintheenvironment_1",
                     "",
                     {{Step::kReturnAndType, 24, 0, 0, "word0t"},
                      {Step::kTypeValue, 27, 0, 26, "7 "},
                      {Step::kCutLines, 21, 23},
                      {Step::kPasteBefore, 23},
                      {Step::kPasteBefore, 28},
                      {Step::kCutLines, 23, 27},
                      {Step::kPasteBefore, 21},
                      {Step::kPasteBefore, 28},
                      {Step::kDelete, 27, 0, 4},
                      {Step::kOtherChange, 0}}},
        // MIRR with a remark below PROP's distance: BEAM's last two lines cut and pasted three
        // times below the header's separator, BEAM's key typed over by a Delete, Return and a
        // word on the first pasted $-line, Save (the edit-sequence property's counterexample).
        SequenceCase{"LinesPastedThriceKeyBrokenThenWordTypedAndSaved",
                     "Reference_MIRRflatmirror_1",
                     "    Propagation distance: 0",
                     {{Step::kCutLines, 36, 37},
                      {Step::kPasteBefore, 21},
                      {Step::kPasteBefore, 21},
                      {Step::kDelete, 44, 0, 26},
                      {Step::kPasteBefore, 21},
                      {Step::kReturnAndType, 21, 0, 0, "word0t"},
                      {Step::kSave, 0}},
                     ""},
        // POLARIZATION example 2 with remarks below the header's separator and behind the QUIT
        // line: the Q of QUIT deleted, Save (the edit-sequence property's counterexample): the
        // last block was taken for the trailer, its object removed and the file held 24 lines
        // of the 44 shown.
        SequenceCase{"QuitKeyTypedOverThenSaved",
                     "Reference_Polarization_2",
                     "          End of session: QUIT",
                     {{Step::kDelete, 42, 0, 26}, {Step::kSave, 0}},
                     "",
                     "",
                     "!!!!!!!!!!"},
        SequenceCase{"WordTypedBelowALineBrokenByDelete",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kReturnAndType, 26, 0, 0, "word0t"}, {Step::kDelete, 24, 0, 24}},
                     "Index of environment"},
        // The widget property's counterexample: a line cut with the keys, pasted at the end of
        // the line above BEAM's head, a word typed on a $-line, Save, Return and a word.
        SequenceCase{"LinePastedAboveBeamsHeadWordsTypedAndSaved",
                     "FrontEnd",
                     "",
                     {{Step::kCut, 41, 42},
                      {Step::kPasteAtEnd, 26},
                      {Step::kTypeAt, 29, 0, 1, "word0d"},
                      {Step::kSave, 0},
                      {Step::kReturnAndType, 26, 0, 0, "word1t"}}},
        // LENS's key line cut alone (its values join BEAM's block), Return and a word below
        // NA,FL, another view's change, Save.
        SequenceCase{"KeyLineCutAloneThenWordTypedAndSaved",
                     "FrontEnd",
                     "                   NA,FL:",
                     {{Step::kCutLines, 42, 42},
                      {Step::kReturnAndType, 45, 0, 0, "word0t"},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}}},
        // The same, the key line then pasted above BEAM's sub-key line.
        SequenceCase{"KeyLineCutAlonePastedAboveAnotherBlocksSubkey",
                     "FrontEnd",
                     "                   NA,FL:",
                     {{Step::kCutLines, 42, 42},
                      {Step::kReturnAndType, 45, 0, 0, "word0t"},
                      {Step::kPasteBefore, 30},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}}},
        // Lines cut with the keys twice and pasted at the ends of lines higher up, a word typed
        // between (the widget property's counterexamples).
        SequenceCase{"LinesCutPastedHigherUpAroundATypedWord",
                     "FrontEnd",
                     "",
                     {{Step::kCut, 42, 44},
                      {Step::kReturnAndType, 38, 0, 0, "word0t"},
                      {Step::kPasteAtEnd, 26},
                      {Step::kCut, 45, 46},
                      {Step::kPasteAtEnd, 32}},
                     ""},
        // The QUIT line cut and pasted above the first lens (the lenses then stand behind it),
        // its key typed over by a Delete, a remark inserted in BEAM's head, another view's
        // change (the edit-sequence property's counterexample): the remark stays.
        SequenceCase{"LinePastedHigherUpDeleteBelowThenRemarkAndAnotherViewsChange",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 54, 54},
                      {Step::kPasteBefore, 36},
                      {Step::kDelete, 37, 0, 26},
                      {Step::kInsertRemark, 21, 0, 0, "word0r"},
                      {Step::kOtherChange, 0}}},
        // Remarks below the header's first line and below the lens's NA,FL (two there), then
        // lines cut and pasted back and forth (BEAM's object becomes a lens on the way, and a
        // paste later puts BEAM's block, a remark in its head, where that object's block
        // stands), another view's change (the edit-sequence property's counterexample): every
        // remark stays.
        SequenceCase{"RemarksCarriedByCutsAndPastesThenAnotherViewsChange",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 45, 48},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kCutLines, 21, 27},
                      {Step::kPasteBefore, 39},
                      {Step::kCutLines, 36, 43},
                      {Step::kPasteBefore, 33},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{26, "note0x"}, {2, "note1x"}, {28, "note2x"}}},
        // GENL example: a value typed over, words typed on two $-lines, the line above the
        // second word cut, a Delete in the first column of the line below the header's
        // separator (the edit-sequence property's counterexample).
        SequenceCase{"WordsOnDollarLinesLineCutAboveOneThenDeleteBelowTheHeader",
                     "Reference_GENLgeneralpurposethinlens_1",
                     "",
                     {{Step::kTypeValue, 25, 0, 26, "-3 "},
                      {Step::kTypeAt, 23, 0, 0, "word0d"},
                      {Step::kTypeAt, 36, 0, 0, "word1d"},
                      {Step::kCutLines, 35, 35},
                      {Step::kDelete, 21, 0, 0}}},
        // The QUIT line cut and pasted above the first lens's Type line, a remark inserted
        // between them, another view's change (the edit-sequence property's counterexample):
        // the remark stays below the Type line.
        SequenceCase{"QuitLinePastedIntoALensThenRemarkAndAnotherViewsChange",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 54, 54},
                      {Step::kPasteBefore, 39},
                      {Step::kInsertRemark, 39, 0, 0, "word0r"},
                      {Step::kOtherChange, 0}},
                     "Type:"},
        // GRAT example with a remark below the grating's key line: words and a remark typed,
        // lines cut in three places, the last cut pasted higher up, a Delete in a value, Save
        // (the edit-sequence property's counterexample).
        SequenceCase{"RemarkInsertedThenCutsPasteAndDeleteThenSaved",
                     "Reference_GRATsordersandexamples_2",
                     "",
                     {{Step::kTypeAt, 59, 0, 0, "word0d"},
                      {Step::kInsertRemark, 41, 0, 0, "word1r"},
                      {Step::kCutLines, 25, 27},
                      {Step::kReturnAndType, 38, 0, 0, "word2t"},
                      {Step::kCutLines, 55, 61},
                      {Step::kCutLines, 41, 45},
                      {Step::kPasteBefore, 24},
                      {Step::kDelete, 43, 0, 26},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{17, "note0x"}}},
        // A word typed on BEAM's $-line, a Delete in the value of its sub-key line, Save (the
        // edit-sequence property's counterexample).
        SequenceCase{
            "WordOnADollarLineThenSubkeyValueBrokenAndSaved",
            "Reference_Polarization_2",
            "",
            {{Step::kTypeAt, 23, 0, 0, "word0d"}, {Step::kDelete, 25, 0, 26}, {Step::kSave, 0}},
            ""},
        // Defocus scan with remarks below the lens's distance and below PSIG's print line:
        // Return and a word below the distance, the distance's colon deleted, Save.
        SequenceCase{"ColonOfAValueLineDeletedBelowAWordThenSaved",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kReturnAndType, 48, 0, 0, "word0t"},
                      {Step::kDelete, 48, 0, 24},
                      {Step::kSave, 0},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{25, "note0x"}, {35, "note1x"}}},
        // A remark inserted behind the closing line, then Save (the edit-sequence property's
        // draw of a remark past the last line, which it once pasted nowhere).
        SequenceCase{"RemarkInsertedPastTheLastLine",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 66, 0, 0, "word0r"}, {Step::kSave, 0}}},
        // COLL example with a remark below the lens's NA,FL: a value typed over the lens's type,
        // two lines cut and pasted above BEAM's head, BEAM's key broken by a Delete, the lines
        // pasted again, Save (the edit-sequence property's counterexample).
        SequenceCase{"LinesPastedAroundABrokenKeyThenSaved",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kTypeValue, 48, 0, 26, "0.5 "},
                      {Step::kCutLines, 25, 26},
                      {Step::kPasteBefore, 23},
                      {Step::kDelete, 28, 0, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{26, "note0x"}}},
        // PFOC example with four remarks below BEAM's last value line: a line cut and pasted
        // among them, another line cut lower down (the edit-sequence property's counterexample).
        SequenceCase{
            "LinePastedAmongRemarksThenAnotherCut",
            "Reference_PFOCperfectfocusinglens_1",
            "",
            {{Step::kCutLines, 38, 38}, {Step::kPasteBefore, 22}, {Step::kCutLines, 45, 45}},
            "",
            "",
            "",
            {{20, "note0x"}, {21, "note1x"}, {22, "note2x"}, {23, "note3x"}}},
        // MLYR example 2: the last three lines cut and pasted into the head of the first block
        // behind the header, lines cut across that head three times, Save (the edit-sequence
        // property's counterexample): the file held other lines than the view.
        SequenceCase{"LastLinesPastedIntoAHeadThenCutsAcrossItAndSaved",
                     "Reference_MLYRmultilayerstack_2",
                     "",
                     {{Step::kCutLines, 75, 77},
                      {Step::kPasteBefore, 28},
                      {Step::kCutLines, 24, 28},
                      {Step::kCutLines, 74, 76},
                      {Step::kCutLines, 24, 25},
                      {Step::kSave, 0}}},
        // PFOC example: BEAM's key broken by a Delete, the lens's head and key line cut, Save
        // (the edit-sequence property's counterexample).
        SequenceCase{"KeyBrokenThenNextKeyLineCutAndSaved",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kDelete, 24, 0, 26}, {Step::kCutLines, 33, 37}, {Step::kSave, 0}}},
        // POLARIZATION example 1: lines cut and pasted below the header, a line cut, Return and
        // a word, the pasted lines cut again, another view's change (the edit-sequence
        // property's counterexample).
        SequenceCase{"PastedLinesCutAgainBelowATypedWordThenAnotherViewsChange",
                     "Reference_Polarization_1",
                     "",
                     {{Step::kCutLines, 33, 35},
                      {Step::kPasteBefore, 21},
                      {Step::kCutLines, 24, 24},
                      {Step::kReturnAndType, 28, 0, 0, "word0t"},
                      {Step::kCutLines, 21, 23},
                      {Step::kOtherChange, 0}}},
        // POLARIZATION example 1 with two remarks below the header's first line: BEAM's key
        // word broken by a Delete, another view and back, another view's change, Save (a remark
        // was lost: the explore's counterexample of the last round).
        SequenceCase{"KeyWordBrokenThenViewsSwitchedAndChanged",
                     "Reference_Polarization_1",
                     "",
                     {{Step::kDelete, 26, 0, 26},
                      {Step::kSwitch, 0},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{2, "note0x"}, {2, "note1x"}}},
        // GRAT example with two remarks in PLOT's values: GRAT's last three lines cut and pasted
        // among its values, BEAM's key broken by a Delete, the lines pasted again, Return at the
        // end of GRAT's $-line and a word typed (the edit-sequence property's counterexample).
        // Leaving the $-line wrote GRAT's block again with its missing lines at its end, below
        // the new line; the caret went down by their number and the word went into the front
        // of GRAT's parameters line.
        SequenceCase{"WordOnALineReturnOpenedInAHeadWhoseBlockGetsItsLinesBack",
                     "Reference_GRATsordersandexamples_2",
                     "",
                     {{Step::kCutLines, 56, 59},
                      {Step::kPasteBefore, 42},
                      {Step::kDelete, 27, 0, 26},
                      {Step::kPasteBefore, 53},
                      {Step::kReturnAndType, 39, 0, 0, "word0t"}},
                     "$",
                     "",
                     "",
                     {{40, "note0x"}, {41, "note1x"}},
                     "word0t"},
        // PSIG example with a remark among PSIG's actions: BEAM's head and key line cut, Return
        // and a word typed below the second detector's LX,LY,GW, PSIG's $-line cut and pasted
        // between the word and the detector's last value line, another view's change (the
        // edit-sequence property's counterexample). The $-line opened PSIG's head there, taking
        // the word and the value line, while the detector's object still wrote them: the
        // rebuilt view showed the word twice.
        SequenceCase{"DollarLinePastedBelowATypedWordAmongValuesThenAnotherViewsChange",
                     "Reference_PSIGprocesssignals_1",
                     "",
                     {{Step::kCutLines, 21, 28},
                      {Step::kReturnAndType, 42, 0, 0, "word0t"},
                      {Step::kCutLines, 47, 47},
                      {Step::kPasteBefore, 44},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{35, "note0x"}}},
        // POLE example with a remark in the element's head: the colon of its key line deleted
        // (its block then stands as typed, named in Save's question), Save (a remark was lost).
        SequenceCase{"ColonOfAKeyLineDeletedThenSaved",
                     "Reference_POLEpolarizationelement_1",
                     "",
                     {{Step::kDelete, 37, 0, 24}, {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{30, "note0x"}}},
        // PSIG example: QUIT typed over by a Delete, a word typed on the trailer's $-line, Save
        // (the edit-sequence property's counterexample: the word was not saved).
        SequenceCase{
            "QuitTypedOverThenWordOnTheTrailersDollarLineAndSaved",
            "Reference_PSIGprocesssignals_1",
            "",
            {{Step::kDelete, 65, 0, 26}, {Step::kTypeAt, 64, 0, 0, "word0d"}, {Step::kSave, 0}}},
        // POLARIZATION example 2: two lines cut and pasted above, BEAM's key broken by a Delete,
        // the lines pasted again, a remark inserted, another view's change (the edit-sequence
        // property's counterexample).
        SequenceCase{"LinesPastedAroundABrokenKeyThenRemarkAndAnotherViewsChange",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kCutLines, 23, 24},
                      {Step::kPasteBefore, 22},
                      {Step::kDelete, 25, 0, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kInsertRemark, 26, 0, 0, "word0r"},
                      {Step::kOtherChange, 0}}},
        // GENL example with a remark among the lens's values: every block cut in four cuts,
        // QUIT typed over by a Delete, Save (the edit-sequence property's counterexample).
        SequenceCase{"EveryBlockCutThenQuitTypedOverAndSaved",
                     "Reference_GENLgeneralpurposethinlens_1",
                     "",
                     {{Step::kCutLines, 21, 26},
                      {Step::kCutLines, 21, 28},
                      {Step::kCutLines, 21, 24},
                      {Step::kCutLines, 21, 27},
                      {Step::kDelete, 24, 0, 26},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{19, "note0x"}}},
        // READ example with a remark in the header: nine lines cut and pasted higher up (the
        // edit-sequence property's counterexample: the remark was lost).
        SequenceCase{"NineLinesCutAndPastedHigherUp",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kCutLines, 37, 45}, {Step::kPasteBefore, 25}},
                     "",
                     "",
                     "",
                     {{16, "note0x"}}},
        // TRNG with a remark below FRNHF: a remark inserted below BEAM's key line, BEAM's head
        // cut, a Delete that breaks the lens's key word, the head pasted back, another view's
        // change (the edit-sequence property's counterexample).
        SequenceCase{"BeamsHeadCutLensKeyBrokenPastedBackThenAnotherViewsChange",
                     "Reference_TRNGtoricringlens_1",
                     "",
                     {{Step::kInsertRemark, 25, 0, 0, "word0r"},
                      {Step::kCutLines, 21, 24},
                      {Step::kDelete, 35, 0, 26},
                      {Step::kPasteBefore, 21},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{22, "note0x"}}},
        // POLARIZATION-2 with remarks below BEAM's key line and below RHO,ETA: three words typed
        // below the key line, the key line cut alone and pasted above the block's remarks
        // heading (the edit-sequence property's counterexample): the $-line now below the key
        // line stays there, above the remarks, which kept the heading of another $-line.
        SequenceCase{"KeyLineCutAlonePastedAboveItsBlocksHead",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kReturnAndType, 24, 0, 0, "word0t"},
                      {Step::kReturnAndType, 24, 0, 0, "word1t"},
                      {Step::kReturnAndType, 24, 0, 0, "word2t"},
                      {Step::kCutLines, 24, 24},
                      {Step::kPasteBefore, 21}},
                     "$",
                     "",
                     "",
                     {{4, "note0x"}, {18, "note1x"}}},
        // A word typed on BEAM's $-line, that line cut and pasted below the key line (the
        // edit-sequence property's counterexample): it stays there, not in front of the key
        // line.
        SequenceCase{"WordOnADollarLineCutAndPastedBelowTheKeyLine",
                     "Reference_Aberrations_1",
                     "",
                     {{Step::kTypeAt, 23, 0, 1, "word0d"},
                      {Step::kCutLines, 23, 23},
                      {Step::kPasteBefore, 25}},
                     "Initial distribution:"},
        // The engine's recorded file with remarks below the header and below the trailer's
        // $-line: the ':' of LMAX,LMAY deleted, a remark inserted in BEAM's head (the
        // edit-sequence property's counterexample). The broken line joins the trailer's head;
        // BEAM's own LMAX,LMAY line comes back at the Delete, not at the next edit in BEAM.
        SequenceCase{"MeshLengthColonDeletedThenRemarkInTheHead",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kDelete, 34, 0, 24}, {Step::kInsertRemark, 21, 0, 0, "word0r"}},
                     "",
                     "",
                     "",
                     {{19, "note0x"}, {32, "note1x"}}},
        // The engine's recorded file: BEAM's key line cut, a remark inserted where it stood,
        // the key line pasted above BEAM's remarks heading: the remark stays below the $-line it
        // followed, which stays below the key line.
        SequenceCase{"KeyLineCutRemarkInsertedThenPastedAboveTheHead",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 24, 24},
                      {Step::kInsertRemark, 24, 0, 0, "word0r"},
                      {Step::kPasteBefore, 21}},
                     "$"},
        // The defocus scan with a remark below the header: a word typed on the measurement's
        // $-line, BEAM's first line below its key line pasted above it, between the lens's tail
        // and the measurement's head (the edit-sequence property's counterexample): the
        // measurement's head gets its remarks heading back when the caret leaves the pasted line,
        // not at a later switch of views.
        SequenceCase{"LineOfBeamPastedAboveAWordInTheNextHeadThenSwitch",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kTypeAt, 52, 0, 0, "word0d"},
                      {Step::kCutLines, 30, 30},
                      {Step::kPasteBefore, 52},
                      {Step::kSwitch, 0}},
                     "",
                     "",
                     "",
                     {{4, "note0x"}}},
        // The spatial filter example: a word typed on a $-line, cuts and pastes that put BEAM's
        // lines and the closing line between the blocks, a line cut from the second filter's
        // tail (the edit-sequence property's counterexample): the filter's head, left with the
        // word and no remark, gets its remarks heading below the word, not above it.
        SequenceCase{"FilterTailCutBelowAHeadWithAWordAndNoRemark",
                     "Reference_FLTRspatialfilter_1",
                     "",
                     {{Step::kTypeAt, 35, 0, 0, "word0d"},
                      {Step::kCutLines, 21, 22},
                      {Step::kPasteBefore, 33},
                      {Step::kCutLines, 45, 47},
                      {Step::kReturnAndType, 32, 0, 0, "word1t"},
                      {Step::kCutLines, 38, 47},
                      {Step::kPasteBefore, 26},
                      {Step::kReturnAndType, 49, 0, 0, "word2t"},
                      {Step::kPasteBefore, 49},
                      {Step::kCutLines, 59, 59}}},
        // The engine's recorded file: a value typed, a remark inserted below the header, the
        // remarks heading below it and the blank remark above it cut, another view's change (the
        // edit-sequence property's counterexample): the remark, now the header's, is shown once.
        SequenceCase{"RemarkLeftInTheHeaderByCutsThenAnotherViewsChange",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kTypeValue, 25, 0, 26, "1e3 "},
                      {Step::kInsertRemark, 22, 0, 0, "word0r"},
                      {Step::kCutLines, 23, 23},
                      {Step::kCutLines, 21, 21},
                      {Step::kOtherChange, 0}}},
        // The thin-lens file: a word typed on a $-line, a value typed, cuts and pastes that leave
        // BEAM's key line and its type line above the word's $-line (which ends the block) and
        // BEAM's index line below it, another view and back (the edit-sequence property's
        // counterexample): BEAM gets its missing value lines at its end, above the word, and the
        // word and the index line below it stay as typed, in their order.
        SequenceCase{"WordOnADollarLineBetweenTwoValueLinesThenSwitch",
                     "Reference_GENLgeneralpurposethinlens_1",
                     "",
                     {{Step::kReturnAndType, 23, 0, 0, "word000t"},
                      {Step::kTypeValue, 27, 0, 26, "0.5 "},
                      {Step::kCutLines, 21, 27},
                      {Step::kTypeValue, 33, 0, 26, "x "},
                      {Step::kPasteBefore, 31},
                      {Step::kCutLines, 21, 25},
                      {Step::kCutLines, 30, 30},
                      {Step::kPasteBefore, 33},
                      {Step::kSwitch, 0}},
                     "LMAX,LMAY"},
        // The collimator with remarks below the lens's Aberrations and Scalar/Quasi-vector lines:
        // cuts and remarks that leave the lens's Aberrations line twice, then the first one cut
        // (the edit-sequence property's counterexample): the lens's Multiply curvature line,
        // left out since the first cut, comes back behind the remark below Scalar/Quasi-vector,
        // which stays below the line it followed.
        SequenceCase{"RemarkBelowALensTailWhoseMissingLastLineComesBack",
                     "Reference_COLLcollimator_1",
                     "",
                     {{Step::kCutLines, 21, 28},
                      {Step::kInsertRemark, 35, 0, 0, "word000r"},
                      {Step::kInsertRemark, 45, 0, 0, "word001r"},
                      {Step::kReturnAndType, 44, 0, 0, "word002t"},
                      {Step::kCutLines, 35, 44},
                      {Step::kCutLines, 34, 34}},
                     "Scalar/Quasi-vector",
                     "",
                     "",
                     {{28, "note0x"}, {27, "note1x"}, {28, "note2x"}}},
        SequenceCase{"WordTypedInABlocksHeadThenLinesCutAndPastedTwice",
                     "FrontEnd",
                     "",
                     {{Step::kReturnAndType, 26, 0, 0, "word0t"},
                      {Step::kCut, 42, 44},
                      {Step::kPasteAtEnd, 44},
                      {Step::kCut, 46, 48},
                      {Step::kPasteAtEnd, 27}},
                     ""},
        // READ: a word typed on READ's $-line, the READ block and the QUIT line cut with the
        // last line of SAVE and pasted into BEAM's block (the edit-sequence
        // property's counterexample): the READ block pasted pairs with SAVE's object, whose
        // prompts it shows, and was written anew from READ's defaults without the word.
        SequenceCase{"WordOnADollarLineCutWithTheReadBlockAndPastedIntoTheBeam",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kTypeAt, 40, 0, 1, "word000d"},
                      {Step::kCutLines, 37, 44},
                      {Step::kPasteBefore, 25}}},
        // READ: a word typed below the header, BEAM's $-line and key line cut, SAVE's file name,
        // the READ block and the QUIT line cut and pasted below the word (the edit-sequence
        // property's counterexample): the word was gone after the paste.
        SequenceCase{"WordBelowTheHeaderThenTheReadBlockPastedAboveIt",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kReturnAndType, 21, 0, 0, "word000t"},
                      {Step::kCutLines, 24, 25},
                      {Step::kCutLines, 38, 44},
                      {Step::kPasteBefore, 23}}},
        // READ with a remark in its head: the READ block and the QUIT line cut, a character of
        // the header deleted, the lines pasted into BEAM's block (the edit-sequence property's
        // counterexample): the pasted remark left the view.
        SequenceCase{
            "ReadBlockCutHeaderCharacterDeletedThenPastedIntoTheBeam",
            "Reference_READretrieveastoreddistribution_1",
            "",
            {{Step::kCutLines, 41, 45}, {Step::kDelete, 21, 0, 0}, {Step::kPasteBefore, 25}},
            "",
            "",
            "",
            {{16, "note0x"}}},
        // READ: a word typed into READ's file name, the READ block and the QUIT line cut and
        // pasted into BEAM's block: the block shows SAVE's prompts but not SAVE's value, so it is
        // read as pasted, not taken for SAVE's key typed over (READ's default file name).
        SequenceCase{"ValueTypedInTheReadBlockThenCutAndPastedIntoTheBeam",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kTypeAt, 42, 0, 26, "word0v"},
                      {Step::kCutLines, 37, 44},
                      {Step::kPasteBefore, 25}}},
        // The engine's recorded file with a remark below NMAX,NMAY: a remark inserted in BEAM's
        // head, Return and a word behind the key line, BEAM's key word broken by a Delete, a line
        // of the closing lines cut, Save (the edit-sequence property's counterexample: the file
        // held the block twice).
        SequenceCase{"RecordedKeyWordBrokenThenClosingLineCutAndSaved",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kInsertRemark, 25, 0, 0, "word000r"},
                      {Step::kReturnAndType, 24, 0, 0, "word001t"},
                      {Step::kDelete, 24, 0, 26},
                      {Step::kCutLines, 38, 38},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{29, "note0x"}}},
        // POLARIZATION example 1 with a remark in the header: a character of a value line
        // deleted, a remark inserted, lines cut above BEAM, BEAM's key word broken by a Delete,
        // its head and key line cut and pasted back, Save (the edit-sequence property's
        // counterexample: the file held other lines than the view).
        SequenceCase{"KeyWordBrokenThenHeadCutAndPastedBackAndSaved",
                     "Reference_Polarization_1",
                     "",
                     {{Step::kDelete, 25, 0, 1},
                      {Step::kInsertRemark, 25, 0, 0, "word000r"},
                      {Step::kCutLines, 21, 22},
                      {Step::kDelete, 23, 0, 26},
                      {Step::kCutLines, 21, 23},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{11, "note0x"}}},
        // POLARIZATION example 1 with two remarks below the header's first line: BEAM's key word
        // broken by a Delete, the lines above it and the key line cut and pasted higher up, Save
        // (the edit-sequence property's counterexample: the file held other lines than the
        // view).
        SequenceCase{"KeyWordBrokenThenKeyLineCutAndPastedHigherAndSaved",
                     "Reference_Polarization_1",
                     "",
                     {{Step::kDelete, 26, 0, 26},
                      {Step::kCutLines, 22, 26},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{2, "note0x"}, {2, "note1x"}}},
        // The demo: the lens's key word broken by a Delete, the beam's last lines and the lens's
        // key line cut and pasted into the beam's block, another view's change, Save (the
        // edit-sequence property's counterexample: the file held the lens's block, which the
        // view no longer showed).
        SequenceCase{"KeyWordBrokenThenKeyLineCutIntoTheBlockAboveAndAnotherViewsChange",
                     "FrontEnd",
                     "",
                     {{Step::kDelete, 42, 0, 26},
                      {Step::kCutLines, 36, 42},
                      {Step::kPasteBefore, 38},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}}},
        // The spatial filter with a remark in the header: lines cut and pasted three times, two
        // cuts, the filter's key word broken by a Delete, a paste below it, another view's
        // change, Save (the edit-sequence property's counterexample of the same fault).
        SequenceCase{"FilterKeyWordBrokenAmongPastesThenAnotherViewsChangeAndSaved",
                     "Reference_FLTRspatialfilter_1",
                     "",
                     {{Step::kCutLines, 33, 36},
                      {Step::kPasteBefore, 38},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 53},
                      {Step::kCutLines, 38, 44},
                      {Step::kCutLines, 26, 36},
                      {Step::kDelete, 36, 0, 26},
                      {Step::kPasteBefore, 37},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{17, "note0x"}}},
        // The PROP example with a remark in the header: PROP's lines cut, BEAM's key word broken
        // by a Delete, the lines pasted twice (once between the key line and its values), a
        // value typed in front of the broken key word, Save (the edit-sequence property's
        // counterexample).
        SequenceCase{"ValueTypedOnABrokenKeyLineAmongPastedLinesThenSaved",
                     "Reference_PROPpropagateintheenvironment_1",
                     "",
                     {{Step::kCutLines, 34, 37},
                      {Step::kDelete, 24, 0, 26},
                      {Step::kPasteBefore, 37},
                      {Step::kPasteBefore, 25},
                      {Step::kTypeValue, 24, 0, 26, "0.5 "},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{15, "note0x"}}},
        // The demo with BEAM's first lines cut: a remark inserted between PLOT's last two value
        // lines, then the ':' of the last one deleted (the edit-sequence property's
        // counterexample): the last line, written anew behind the broken one, comes back below
        // the remark, which stays below "Save data files".
        SequenceCase{"RemarkAboveALastValueLineWhoseColonIsDeleted",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 26, 30},
                      {Step::kInsertRemark, 57, 0, 0, "word000r"},
                      {Step::kDelete, 58, 0, 24}},
                     "Save data files"},
        // The defocus scan: BEAM's key line cut, a word typed on the labelled $-line it left in
        // the header's tail, the key line pasted above BEAM's remarks heading (the edit-sequence
        // property's counterexample): the $TAGS line, the heading and the word stay below the
        // key line where they stood, the control line kept as typed and marked (the engine
        // would take it for BEAM's first value line), not moved in front of the key line.
        SequenceCase{"KeyLinePastedAboveAHeadWithAControlLineAndAWord",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kCutLines, 28, 28},
                      {Step::kTypeAt, 27, 0, 1, "word000d"},
                      {Step::kPasteBefore, 24}},
                     "$TAGS"},
        // The aberrations example with remarks in PROP's block: the QUIT line cut and pasted below
        // PROP's key line, another view's change (the edit-sequence property's counterexample):
        // PROP's lines below the pasted QUIT line, which the trailer holds, are shown once, not
        // again from PROP's object.
        SequenceCase{"QuitLinePastedBelowTheLastKeyLineThenAnotherViewsChange",
                     "Reference_Aberrations_1",
                     "",
                     {{Step::kCutLines, 53, 53}, {Step::kPasteBefore, 44}, {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{2, "note0x"}, {21, "note1x"}, {26, "note2x"}}},
        // The demo with a remark below the header: BEAM's sub-key prompt broken, its head cut and
        // pasted between NMAX,NMAY and a remark above LMAX,LMAY (LMAX,LMAY then reads as a
        // scan's counter line in the lens's head), a word typed on the pasted $-line, another
        // view's change (the edit-sequence property's counterexample): the lines below the word,
        // BEAM's again once the $-line is typed over, leave the lens's head and are shown once.
        SequenceCase{"WordOnADollarLineAboveACounterLikeLineThenAnotherViewsChange",
                     "ExamplesDemo",
                     "",
                     {{Step::kDelete, 31, 0, 1},
                      {Step::kCutLines, 27, 29},
                      {Step::kInsertRemark, 37, 0, 0, "word000r"},
                      {Step::kPasteBefore, 37},
                      {Step::kTypeAt, 39, 0, 0, "word001d"},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{11, "note0x"}}},
        // The astigmatic-lens example with a remark below BEAM's index line: BEAM's key line cut
        // and pasted back, a value typed, the key line pasted a second time below that remark
        // (the edit-sequence property's counterexample): the new block takes the lines below
        // it, and BEAM's lines missing now come back behind the remark, which stays below the
        // index line.
        SequenceCase{"KeyLinePastedASecondTimeBelowARemarkInItsBlock",
                     "Reference_ASTGastigmaticlens_1",
                     "",
                     {{Step::kCutLines, 27, 27},
                      {Step::kPasteBefore, 29},
                      {Step::kTypeValue, 36, 0, 26, "7 "},
                      {Step::kPasteBefore, 36}},
                     "Index of environment",
                     "",
                     "",
                     {{8, "note1x"}, {21, "note0x"}, {22, "note2x"}}},
        // Replays of the edit-sequence property's counterexamples found on the three branches
        // merged here (each on a tree without the others' changes).
        // The demo: cuts and pastes leave BEAM with its key and type lines and the lens's key word
        // broken, a word typed on the lens head's $-line, a character deleted in the header:
        // BEAM's missing lines come back at its end, above the lens's head, so the word (still
        // in that head) ends below LMAX,LMAY.
        SequenceCase{"WordOnADollarLineAmongPastesThenDeleteInTheHeadAbove",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 48, 48},
                      {Step::kPasteBefore, 43},
                      {Step::kDelete, 42, 0, 26},
                      {Step::kCutLines, 39, 42},
                      {Step::kPasteBefore, 31},
                      {Step::kCutLines, 47, 54},
                      {Step::kTypeAt, 33, 0, 0, "word000d"},
                      {Step::kDelete, 26, 0, 0}},
                     "LMAX,LMAY"},
        // The mirror example with two remarks in MIRR's block: Return and a word below NMAX,NMAY,
        // then the ':' of LMAX,LMAY deleted: the word stays below NMAX,NMAY, above the broken
        // line and the line written anew behind it.
        SequenceCase{"MirrorWordBelowMeshPointsThenMeshLengthColonDeleted",
                     "Reference_MIRRflatmirror_1",
                     "",
                     {{Step::kReturnAndType, 32, 0, 0, "word000t"}, {Step::kDelete, 34, 0, 24}},
                     "NMAX,NMAY",
                     "",
                     "",
                     {{19, "note0x"}, {20, "note1x"}},
                     "word000t"},
        // The recorded file with a remark in BEAM's block: cuts and pastes around BEAM's key word
        // broken by a Delete, Save: the file holds the view (it held other lines).
        SequenceCase{"RecordedCutsAndPastesAroundABrokenKeyWordThenSaved",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 25, 25},
                      {Step::kPasteBefore, 25},
                      {Step::kCutLines, 21, 26},
                      {Step::kPasteBefore, 27},
                      {Step::kDelete, 30, 0, 26},
                      {Step::kCutLines, 24, 30},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{30, "note0x"}}},
        // The toric-lens example with a remark in the header: the same class, Save.
        SequenceCase{"ToricCutsAroundABrokenKeyWordPastedHigherAndSaved",
                     "Reference_TRNGtoricringlens_1",
                     "",
                     {{Step::kCutLines, 21, 24},
                      {Step::kCutLines, 21, 27},
                      {Step::kDelete, 29, 0, 26},
                      {Step::kCutLines, 24, 29},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{4, "note0x"}}},
        // PLOT: a line cut, a remark below NMAX,NMAY, a character deleted, the line pasted twice:
        // the remark stays below NMAX,NMAY (it ended below LMAX,LMAY).
        SequenceCase{"PlotRemarkBelowMeshPointsThenPastesAboveAndBelow",
                     "Reference_PLOTplotthedistribution_1",
                     "",
                     {{Step::kCutLines, 23, 23},
                      {Step::kInsertRemark, 33, 0, 0, "word000r"},
                      {Step::kDelete, 22, 0, 0},
                      {Step::kPasteBefore, 36},
                      {Step::kPasteBefore, 21}},
                     "NMAX,NMAY"},
        // The defocus scan with remarks: a lens cut and pasted twice, a word typed below the
        // measurement's key line, a character of that line deleted: the word stays below it.
        SequenceCase{"DefocusScanPastedTwiceThenWordAndDeleteBelow",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kCutLines, 41, 47},
                      {Step::kPasteBefore, 41},
                      {Step::kPasteBefore, 54},
                      {Step::kReturnAndType, 53, 0, 0, "word000t"},
                      {Step::kDelete, 53, 0, 0}},
                     "Peak and FWHM",
                     "",
                     "",
                     {{18, "note0x"}, {36, "note1x"}, {37, "note2x"}, {38, "note3x"}},
                     "word000t"},
        // A grating example: remarks and a word in BEAM's block, cuts, pastes and Deletes: BEAM's
        // missing last lines come back behind the remark below Aberrations.
        SequenceCase{"GratingRemarksWordCutsPastesAndDeletes",
                     "Reference_GRATsordersandexamples_1",
                     "",
                     {{Step::kInsertRemark, 26, 0, 0, "word000r"},
                      {Step::kReturnAndType, 25, 0, 0, "word001t"},
                      {Step::kInsertRemark, 33, 0, 0, "word002r"},
                      {Step::kCutLines, 37, 40},
                      {Step::kDelete, 25, 0, 1},
                      {Step::kPasteBefore, 34},
                      {Step::kPasteBefore, 21},
                      {Step::kCutLines, 55, 57},
                      {Step::kDelete, 42, 0, 0}},
                     "Aberrations",
                     "",
                     "",
                     {},
                     "word002r"},
        // Polarization 2 with a remark in BEAM's block: a word below the type line, lines cut,
        // BEAM's key line broken by a Delete in column 1: the word stays below the type line.
        SequenceCase{"PolarizationWordTypedThenLinesCutAndDeleteAbove",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kReturnAndType, 26, 0, 0, "word000t"},
                      {Step::kCutLines, 41, 42},
                      {Step::kDelete, 24, 0, 0}},
                     "Type: UB/SG/GG/LG/HG/LD",
                     "",
                     "",
                     {{4, "note0x"}},
                     "word000t"},
        // Polarization 2: BEAM's key word broken, its head (or its key line alone, below) cut and
        // pasted higher, Save: the file holds the view while the key line names no model.
        SequenceCase{"PolarizationKeyWordBrokenHeadCutAndPastedBackAndSaved",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kDelete, 24, 0, 26},
                      {Step::kCutLines, 21, 24},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}}},
        SequenceCase{"PolarizationKeyWordBrokenKeyLineCutAndPastedHigherAndSaved",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kDelete, 24, 0, 26},
                      {Step::kCutLines, 23, 24},
                      {Step::kPasteBefore, 21},
                      {Step::kSave, 0}}},
        // PROP 2 with three remarks: a key word broken among cuts and a paste, another view's
        // change, Save: the file holds the view and every remark.
        SequenceCase{"PropKeyWordBrokenLinesPastedHigherThenAnotherViewsChangeAndSaved",
                     "Reference_PROPpropagateintheenvironment_2",
                     "",
                     {{Step::kCutLines, 36, 39},
                      {Step::kDelete, 46, 0, 26},
                      {Step::kCutLines, 39, 46},
                      {Step::kPasteBefore, 28},
                      {Step::kOtherChange, 0},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{30, "note0x"}, {31, "note1x"}, {32, "note2x"}}},
        // The split lens with three remarks: a remark, a word on a $-line, cuts, a key word broken,
        // Save: the file holds the view.
        SequenceCase{"SplitLensWordAndRemarkThenKeyWordBrokenAmongCutsAndSaved",
                     "Reference_SPLNsplitlens_1",
                     "",
                     {{Step::kInsertRemark, 40, 0, 0, "word000r"},
                      {Step::kTypeAt, 24, 0, 0, "word001d"},
                      {Step::kCutLines, 26, 26},
                      {Step::kCutLines, 43, 47},
                      {Step::kDelete, 40, 0, 26},
                      {Step::kCutLines, 41, 45},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{17, "note0x"}, {2, "note1x"}, {5, "note2x"}}},
        // READ with three remarks: SAVE's last lines, READ and QUIT cut and pasted into BEAM's
        // block: no remark leaves the view.
        SequenceCase{"ReadWithRemarksLinesCutAndPastedIntoTheBeam",
                     "Reference_READretrieveastoreddistribution_1",
                     "",
                     {{Step::kCutLines, 40, 47}, {Step::kPasteBefore, 26}},
                     "",
                     "",
                     "",
                     {{2, "note0x"}, {17, "note1x"}, {18, "note2x"}}},
        // The demo: two remarks in BEAM's head cut with its key line, the lens's key word broken,
        // the lines pasted twice, another view and back.
        SequenceCase{"DemoRemarksBeamCutLensKeyBrokenPastedTwiceThenSwitch",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 26, 0, 0, "word000r"},
                      {Step::kInsertRemark, 26, 0, 0, "word001r"},
                      {Step::kCutLines, 26, 31},
                      {Step::kDelete, 39, 0, 27},
                      {Step::kPasteBefore, 43},
                      {Step::kPasteBefore, 50},
                      {Step::kSwitch, 0}}},
        // POLARIZATION example 2: BEAM's key line cut with the lines around it, a word typed in
        // front of the '$' line above QUIT, then QUIT's ':' deleted (the edit-sequence property's
        // counterexample): with no key line left, the trailer comes back behind the broken QUIT
        // line, without the typed line it held, which the view shows once, where it was typed.
        SequenceCase{"WordAboveQuitThenQuitsColonDeletedWithNoKeyLineLeft",
                     "Reference_Polarization_2",
                     "",
                     {{Step::kCutLines, 22, 24},
                      {Step::kTypeAt, 38, 0, 0, "word000d"},
                      {Step::kDelete, 40, 0, 24}}},
        // Polarization 1 with remarks: BEAM's head and key line cut with the header's remarks,
        // then the QUIT line (the trailer comes back below), and a word typed at column 1 of
        // the line that was the $-line above it, which the trailer written anew has made its
        // QUIT line: the word stays as typed, in the view and in the file.
        SequenceCase{"WordTypedOnTheDollarLineAboveQuitAfterTheBlocksAreCut",
                     "Reference_Polarization_1",
                     "",
                     {{Step::kCutLines, 21, 30},
                      {Step::kCutLines, 29, 29},
                      {Step::kTypeAt, 32, 0, 0, "word000d"},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{11, "note0x"}, {16, "note1x"}, {2, "note2x"}, {2, "note3x"}}},
        // The demo: a word typed in front of the QUIT line (its ':' no longer in column 25, a
        // line the engine passes over) stays as typed, the trailer's QUIT line behind it.
        SequenceCase{"WordTypedInFrontOfTheQuitLine",
                     "FrontEnd",
                     "",
                     {{Step::kTypeAt, 63, 0, 0, "word000d"}, {Step::kSave, 0}}},
        SequenceCase{"WordTypedIntoTheQuitLinesPrompt",
                     "FrontEnd",
                     "",
                     {{Step::kTypeAt, 63, 0, 5, "word000d"}, {Step::kSave, 0}}},
        SequenceCase{
            "EveryBlockCutThenWordTypedInFrontOfTheQuitLine",
            "FrontEnd",
            "",
            {{Step::kCutLines, 26, 62}, {Step::kTypeAt, 27, 0, 0, "word000d"}, {Step::kSave, 0}}},
        // The recorded file with a remark below NMAX,NMAY: a value line pasted into the header,
        // the last lines with the QUIT line cut, a remark inserted above BEAM's head, the cut
        // lines pasted above it (BEAM's block behind that QUIT line then, its object gone), that
        // QUIT line cut again, another view's change: BEAM's block gets its object back, and
        // the remark stays with it.
        SequenceCase{"RecordedBlockBehindAPastedQuitLineThenItsQuitCutAndAnotherViewsChange",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 25, 25},
                      {Step::kPasteBefore, 21},
                      {Step::kCutLines, 30, 37},
                      {Step::kInsertRemark, 22, 0, 0, "word000r"},
                      {Step::kPasteBefore, 21},
                      {Step::kCutLines, 28, 28},
                      {Step::kOtherChange, 0}},
                     "",
                     "",
                     "",
                     {{29, "note0x"}}},
        // The demo: the same with three blocks behind the pasted QUIT line, a remark in BEAM's.
        SequenceCase{"DemoBlocksBehindAPastedQuitLineCutAgainThenAnotherViewsChange",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 35, 0, 0, "word000r"},
                      {Step::kCutLines, 31, 31},
                      {Step::kPasteBefore, 26},
                      {Step::kCutLines, 64, 65},
                      {Step::kPasteBefore, 26},
                      {Step::kCutLines, 27, 27},
                      {Step::kOtherChange, 0}}},
        // XOBJ with a remark above the trailer: the QUIT line's first heading letter deleted
        // (its ':' a column off, which the key search still reads as the QUIT line), Save: the
        // line is the QUIT line laid out anew, and the remark above it stays.
        SequenceCase{"QuitLinesFirstHeadingLetterDeletedThenSaved",
                     "Reference_XOBJexternalobject_1",
                     "",
                     {{Step::kDelete, 71, 0, 10}, {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {{2, "note0x"}, {42, "note1x"}}},
        // The defocus scan: a word typed into the tags of a $TAGS control line, in front of its
        // ':': the line is written again in its fixed form, without the word.
        SequenceCase{"WordTypedIntoTheTagsOfAControlLine",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kTypeAt, 26, 0, 24, "word000d"}, {Step::kSave, 0}}},
        // Words typed into the trailer's control lines: into the JUMP's head, behind the
        // INCREMENT's value.
        SequenceCase{"WordsTypedIntoTheTrailersControlLines",
                     "Reference_Adefocusscan_1",
                     "",
                     {{Step::kTypeAt, 64, 0, 8, "word000d"},
                      {Step::kTypeAt, 63, 0, 29, " word001d"},
                      {Step::kSwitch, 0},
                      {Step::kSave, 0}}},
        // QUIT typed on the trailer's $-line: a $-line kept as typed, not the QUIT line.
        SequenceCase{
            "QuitTypedOnTheTrailersControlLine",
            "FrontEnd",
            "",
            {{Step::kTypeAt, 62, 0, 1, "QUITword0d"}, {Step::kSwitch, 0}, {Step::kSave, 0}}},
        // The demo: a word typed behind QUIT (its key typed over), a line typed in the lens's
        // block, BEAM's head and key line cut, another view and back, the lines pasted into the
        // lens's block, another view's change: the typed line is shown once.
        SequenceCase{"QuitKeyTypedOverThenBeamHeadPastedIntoTheLensAndAnotherViewsChange",
                     "FrontEnd",
                     "",
                     {{Step::kTypeAt, 63, 0, 30, "word000d"},
                      {Step::kReturnAndType, 47, 0, 0, "word001t"},
                      {Step::kCutLines, 26, 29},
                      {Step::kSwitch, 0},
                      {Step::kPasteBefore, 40},
                      {Step::kOtherChange, 0}}},
        // PFOC: QUIT's key word broken, BEAM's last value lines and the lens's head cut, a word
        // typed on BEAM's $-line and the lines pasted below it, another view's change: the word,
        // now the header's, is shown once (BEAM's head held it too).
        SequenceCase{"QuitKeyWordBrokenWordOnTheHeadersDollarLineLinesPastedBelowItOtherChange",
                     "Reference_PFOCperfectfocusinglens_1",
                     "",
                     {{Step::kDelete, 46, 0, 26},
                      {Step::kCutLines, 27, 36},
                      {Step::kTypeAt, 23, 0, 0, "word000d"},
                      {Step::kPasteBefore, 24},
                      {Step::kOtherChange, 0}}},
        // The demo: the $ of BEAM's head deleted, QUIT's key word broken, a word typed below
        // BEAM's Type line, the header's last lines and the broken head cut, another view's
        // change: the word is shown once.
        SequenceCase{"QuitKeyWordBrokenWordInTheBeamThenTheHeadersEndCutOtherChange",
                     "FrontEnd",
                     "",
                     {{Step::kDelete, 29, 0, 0},
                      {Step::kDelete, 63, 0, 26},
                      {Step::kReturnAndType, 31, 0, 0, "word000t"},
                      {Step::kCutLines, 26, 29},
                      {Step::kOtherChange, 0}}},
        // Aberrations with three remarks: a word typed below QUIT, PROP's key word broken, its
        // key line cut with BEAM's last lines and pasted below QUIT, a blank deleted from the QUIT
        // line (laid out again as the caret leaves it): the lines below QUIT are shown once.
        SequenceCase{"PropKeyLinePastedBelowQuitThenTheQuitLineEdited",
                     "Reference_Aberrations_1",
                     "",
                     {{Step::kReturnAndType, 52, 0, 0, "word000t"},
                      {Step::kDelete, 43, 0, 26},
                      {Step::kCutLines, 38, 43},
                      {Step::kPasteBefore, 48},
                      {Step::kDelete, 47, 0, 0}},
                     "",
                     "",
                     "",
                     {{24, "note0x"}, {7, "note1x"}, {30, "note2x"}}},
        // GENL: the lens's last lines and QUIT cut and pasted into BEAM twice, a blank deleted in
        // front of the second QUIT line, a word typed above it, the first QUIT line cut: the
        // second, its colon moved, opens no block of key QUIT (whose object cannot be made, and
        // whose lines, the word among them, were dropped).
        SequenceCase{"QuitPastedTwiceIntoTheBeamTheSecondsColonMovedThenTheFirstCut",
                     "Reference_GENLgeneralpurposethinlens_1",
                     "",
                     {{Step::kCutLines, 40, 45},
                      {Step::kPasteBefore, 25},
                      {Step::kPasteBefore, 25},
                      {Step::kDelete, 36, 0, 0},
                      {Step::kReturnAndType, 34, 0, 0, "word000t"},
                      {Step::kCutLines, 28, 30}}},
        // The demo: a remark below the header, QUIT's key word broken, BEAM's last lines and the
        // lens's head and key line cut and pasted below the remark, another view's change: the
        // lens's block is paired as with QUIT intact, and the remark is shown once.
        SequenceCase{"QuitKeyWordBrokenLensKeyLinePastedBelowARemarkOfTheHeaderOtherChange",
                     "FrontEnd",
                     "",
                     {{Step::kInsertRemark, 26, 0, 0, "word000r"},
                      {Step::kDelete, 64, 0, 26},
                      {Step::kCutLines, 36, 43},
                      {Step::kPasteBefore, 27},
                      {Step::kOtherChange, 0}}},
        // PSIG: lines of the first detector's block cut and pasted below the header, QUIT's key
        // word broken, a remark inserted above them, the lines pasted again, another view's
        // change: the remark stays.
        SequenceCase{"QuitKeyWordBrokenDetectorLinesPastedTwiceAroundARemarkOtherChange",
                     "Reference_PSIGprocesssignals_1",
                     "",
                     {{Step::kCutLines, 30, 37},
                      {Step::kPasteBefore, 25},
                      {Step::kDelete, 71, 0, 26},
                      {Step::kInsertRemark, 25, 0, 0, "word000r"},
                      {Step::kPasteBefore, 25},
                      {Step::kOtherChange, 0}}},
        // FLTR: BEAM's last lines and FLTR's head and key line cut, QUIT's key word broken, the
        // lines pasted back into BEAM, Save: FLTR's block gets its object back (the QUIT line
        // typed over ends it as QUIT would) and the file holds the view.
        SequenceCase{"QuitKeyWordBrokenFilterKeyLinePastedIntoTheBeamThenSaved",
                     "Reference_FLTRspatialfilter_1",
                     "",
                     {{Step::kCutLines, 25, 26},
                      {Step::kPasteBefore, 25},
                      {Step::kCutLines, 30, 38},
                      {Step::kDelete, 38, 0, 26},
                      {Step::kPasteBefore, 25},
                      {Step::kSave, 0}}},
        // SPLN: BEAM's Type line broken by a Delete, a word typed below it, BEAM's key line cut
        // and pasted back above its head: the block read again mends the broken line, and the
        // word still follows it.
        SequenceCase{"WordBelowABrokenTypeLineThenBeamKeyLineCutAndPastedBack",
                     "Reference_SPLNsplitlens_1",
                     "",
                     {{Step::kDelete, 26, 0, 1},
                      {Step::kCutLines, 28, 28},
                      {Step::kReturnAndType, 26, 0, 0, "word000t"},
                      {Step::kPasteBefore, 29},
                      {Step::kCutLines, 24, 24},
                      {Step::kPasteBefore, 21}},
                     " Type: UB/SG/GG/LG/HG/LD: SG",
                     "",
                     "",
                     {{15, "note0x"}, {4, "note1x"}, {22, "note2x"}, {21, "note3x"}},
                     "word000t"},
        // The recorded file: QUIT lines cut and pasted among each other's, a word typed, one
        // QUIT line broken by a Delete: the QUIT line below it, and the remark and the word
        // below that, stay where they stood.
        SequenceCase{"QuitLinesPastedAmongEachOtherThenOneBrokenAboveARemark",
                     "RecordedByTheEngine",
                     "",
                     {{Step::kCutLines, 26, 27},
                      {Step::kCutLines, 33, 38},
                      {Step::kPasteBefore, 22},
                      {Step::kPasteBefore, 28},
                      {Step::kCutLines, 27, 29},
                      {Step::kPasteBefore, 30},
                      {Step::kCutLines, 21, 22},
                      {Step::kReturnAndType, 24, 0, 0, "word000t"},
                      {Step::kCutLines, 27, 30},
                      {Step::kPasteBefore, 24},
                      {Step::kPasteBefore, 21},
                      {Step::kDelete, 28, 0, 0}},
                     "          End of session: QUIT",
                     "",
                     "",
                     {{22, "note0x"}, {21, "note1x"}, {34, "note2x"}},
                     "word000t"},
        // The split lens: a value typed on BEAM's sub-key line, lines cut across the lens's key
        // line and pasted twice, a remark inserted in the lens block's head and the $-line below
        // it typed over, another view's change: the remark is shown once, below the line it
        // followed.
        SequenceCase{"RemarkInAHeadTheBlockAboveTookThenAnotherViewsChange",
                     "Reference_SPLNsplitlens_1",
                     "",
                     {{Step::kTypeValue, 27, 0, 26, "0.5 "},
                      {Step::kCutLines, 35, 39},
                      {Step::kPasteBefore, 33},
                      {Step::kPasteBefore, 37},
                      {Step::kInsertRemark, 34, 0, 0, "word000r"},
                      {Step::kTypeAt, 37, 0, 0, "word001d"},
                      {Step::kOtherChange, 0}},
                     "               LMAX,LMAY:  2560.0000  2560.0000",
                     "",
                     "",
                     {{2, "note0x"}, {16, "note1x"}, {2, "note2x"}},
                     "word000r"},
        // PROP example 3: BEAM's "Index of environment" line cut and pasted below the header,
        // BEAM's sub-key line cut, a word typed below LMAX,LMAY, the sub-key line pasted between
        // them (BEAM's block held as typed: it reads "Index of environment" twice), the same
        // line pasted below the header: the header takes both pasted lines, BEAM's block reads
        // cleanly and is written anew, and the word goes with the sub-key line it followed,
        // back below the key line.
        SequenceCase{"WordBelowASubkeyLinePastedLowThenTheHeaderTakesTheFirstLines",
                     "Reference_PROPpropagateintheenvironment_3",
                     "",
                     {{Step::kCutLines, 26, 26},
                      {Step::kPasteBefore, 21},
                      {Step::kCutLines, 26, 26},
                      {Step::kReturnAndType, 34, 0, 0, "word000t"},
                      {Step::kPasteBefore, 35},
                      {Step::kPasteBefore, 21}},
                     " Type: UB/SG/GG/LG/HG/LD: SG"},
        // The demo: a word typed below PLOT's "Color or Gray-scale" line, PLOT's block cut with
        // it (its $-line to the word) and pasted with the caret below the last line of the text
        // (where a character typed opens a line): the lines go behind the text, the word with
        // them, and the file holds them.
        SequenceCase{"PlotBlockWithAWordCutAndPastedBehindTheLastLine",
                     "FrontEnd",
                     "",
                     {{Step::kReturnAndType, 58, 0, 0, "word000t"},
                      {Step::kCutLines, 52, 59},
                      {Step::kPasteBefore, 59}}},
        // The demo's three blocks, a remark among them, cut and pasted back eleven times: the
        // blocks beyond the front end's 30 objects stay in the view and go into the file.
        SequenceCase{"DemoBlocksPastedElevenTimesPastTheObjectLimit",
                     "FrontEnd",
                     "",
                     {{Step::kCutLines, 26, 63},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26},
                      {Step::kPasteBefore, 26}},
                     "",
                     "",
                     "",
                     {{40, "limit00r"}}},
        // The QUIT line's ':' deleted, or moved by a blank deleted in front of it, in the demo
        // as the front end opens it and as it saves it: the line is laid out anew as the QUIT
        // line, and no second trailer comes behind it.
        SequenceCase{"QuitColonDeletedInTheDemoThenSaved",
                     "ExamplesDemo",
                     "",
                     {{Step::kDelete, 63, 0, 24}, {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {},
                     "",
                     "          End of session: QUIT"},
        SequenceCase{"QuitColonDeletedThenAnotherViewAndSaved",
                     "FrontEnd",
                     "",
                     {{Step::kDelete, 63, 0, 24}, {Step::kSwitch, 0}, {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {},
                     "",
                     "          End of session: QUIT"},
        SequenceCase{"QuitColonMovedInTheDemoThenAnotherViewsChange",
                     "ExamplesDemo",
                     "",
                     {{Step::kDelete, 63, 0, 23}, {Step::kOtherChange, 0}, {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {},
                     "",
                     "          End of session: QUIT"},
        // A value line's ':' deleted, then another line of its block edited, another view and
        // Save: the broken line stays as typed.
        SequenceCase{"LensValueColonDeletedThenTheBlockEditedAgain",
                     "FrontEnd",
                     "",
                     {{Step::kDelete, 45, 0, 24},
                      {Step::kDelete, 44, 0, 27},
                      {Step::kSwitch, 0},
                      {Step::kSave, 0}},
                     "",
                     "",
                     "",
                     {},
                     "",
                     "                   NA,FL  0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
