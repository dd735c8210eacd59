// Saving while the script view shows a key line whose key names no model: the user is asked
// first, with every such line named, and after the save the view shows what the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/base/core/text_file.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/script_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptDocument;

using testing::ScriptViewAdapter;

enum class Where { kFirst, kMiddle, kLast, kQuit, kPasted };
enum class Fault { kMisspelt, kLowerCase, kBlank };

struct SaveCase {
  Where where;
  Fault fault;
};

std::string CaseName(const SaveCase& c) {
  static const char* const kWhere[] = {"First", "Middle", "Last", "Quit", "Pasted"};
  static const char* const kFault[] = {"Misspelt", "LowerCase", "Blank"};
  return std::string(kWhere[static_cast<int>(c.where)]) + kFault[static_cast<int>(c.fault)];
}

void PrintTo(const SaveCase& c, std::ostream* os) { *os << CaseName(c); }

constexpr int kKeyColumn = 26;

// The key as the user leaves it, typed over `key`.
std::string Typed(const std::string& key, Fault fault) {
  switch (fault) {
    case Fault::kMisspelt:
      return key.substr(0, 3) + "Z";
    case Fault::kLowerCase: {
      std::string lower = key;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](char c) { return static_cast<char>(c - 'A' + 'a'); });
      return lower;
    }
    case Fault::kBlank:
      break;
  }
  return "    ";
}

// The fixture document with a script view's core bound to it, as the view widget binds it.
class ScriptSaveBase : public ::testing::Test {
 protected:
  ScriptSaveBase() : adapter(view) {
    view.Bind(*fixture.document, &adapter);
    fixture.document->AddView(&adapter);
  }
  ~ScriptSaveBase() override { fixture.document->RemoveView(&adapter); }

  CScriptText& Text() { return view.Text(); }
  ScriptEditor& Editor() { return view.Editor(); }
  int LineOf(const std::string& text, int n = 1) { return ScriptDocument::LineOf(Text(), text, n); }
  int ErrorCount() const {
    const std::vector<std::string> messages = fixture.log.Messages();
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.find(" ERROR ") != std::string::npos; }));
  }
  bool Logged(const std::string& text) const {
    const std::vector<std::string> messages = fixture.log.Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }

  // Types the faulty key over the key of `keyLine` and moves the caret to another block, `times`
  // times over.
  void TypeOverKey(int keyLine, Fault fault, int times) {
    const std::string typed = Typed(Text().GetLine(keyLine).substr(kKeyColumn, 4), fault);
    for (int i = 0; i < times; ++i) {
      Editor().MoveCaret({keyLine, kKeyColumn}, false);
      Editor().KeyUp(ScriptKey::kInsert);
      for (const char c : typed) Editor().Char(c);
      Editor().KeyUp(ScriptKey::kInsert);
      Editor().MoveCaret({LineOf(keyLine == LineOf("Beam source:") ? "Plot:" : "Beam source:"), 0},
                         false);
    }
  }

  // Copies the lens's block with its "$" line, each line through `edit`, and pastes it at the
  // start of the trailer's "$" line; then moves the caret away. Returns the pasted key line.
  int PasteLensBlock(const std::function<void(int line, std::string& text)>& edit) {
    const int keyLine = LineOf("Lens: LENS");
    const int start = Text().FindBlockStart(keyLine);
    const int end = Text().FindBlockStart(LineOf("Plot: PLOT"));
    std::string clipboard;
    for (int i = start; i < end; ++i) {
      std::string line = Text().GetLine(i);
      edit(i - keyLine, line);
      clipboard += line + "\r\n";
    }
    const int quit = LineOf("QUIT");
    const int trailer = Text().FindBlockStart(quit);
    Editor().MoveCaret({trailer, 0}, false);
    Editor().Paste(clipboard);
    Editor().MoveCaret({LineOf("Beam source:"), 0}, false);
    return trailer + (keyLine - start);
  }
  // The lens's block pasted with the faulty key in it.
  int PasteFaultyBlock(Fault fault) {
    return PasteLensBlock([fault](int offset, std::string& line) {
      if (offset == 0) line.replace(kKeyColumn, 4, Typed("LENS", fault));
    });
  }

  // Saves the document to COMMAND.DAT in the test's folder, Save asking once and naming
  // `described` among the lines it writes as they stand; the lines the file then holds.
  void SaveNaming(const std::string& described, std::vector<std::string>& saved) {
    const std::string path = (dir / "COMMAND.DAT").string();
    ASSERT_TRUE(fixture.document->DoSave(path));
    ASSERT_EQ(fixture.hooks.questions.size(), 1u);
    EXPECT_NE(fixture.hooks.questions[0].find("  " + described + "\n"), std::string::npos)
        << fixture.hooks.questions[0];
    ASSERT_TRUE(ReadTextLines(path, saved));
  }

  ScriptDocument fixture;
  ScriptViewModel view;
  ScriptViewAdapter adapter;
  lumavert::testing::TempDir dir;
};

class ScriptSaveTable : public ScriptSaveBase, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ScriptSaveTable, TheLineIsNamedMarkedAskedAboutAndTheFileHoldsWhatTheViewShows) {
  const SaveCase& c = GetParam();
  const std::vector<std::string> names = fixture.ObjectNames();
  const int size = Text().GetSize();
  int keyLine = -1;
  if (c.where == Where::kPasted) {
    keyLine = PasteFaultyBlock(c.fault);
  } else {
    const char* const kKeys[] = {"Beam source: BEAM", "Lens: LENS", "Plot: PLOT",
                                 "End of session: QUIT"};
    keyLine = LineOf(kKeys[static_cast<int>(c.where)]);
    // Typed over twice: the line stays as typed, and no line comes or goes.
    TypeOverKey(keyLine, c.fault, 2);
    EXPECT_EQ(Text().GetSize(), size);
  }
  ASSERT_GE(keyLine, 0);
  const std::string typedKey = Text().GetLine(keyLine).substr(kKeyColumn, 4);
  EXPECT_EQ(fixture.ObjectNames(), names);
  EXPECT_EQ(ErrorCount(), 1) << ::testing::PrintToString(fixture.log.Messages());
  const std::string named = c.fault == Fault::kBlank ? "?" : typedKey;
  EXPECT_TRUE(
      Logged("no model for the block of key " + named + " in line " + std::to_string(keyLine + 1)));
  CKeyRegistry& keys = *view.Keys();
  const NumberedLine drawn =
      DrawnLine(Text(), keyLine, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  EXPECT_NE(std::find(drawn.classes.begin(), drawn.classes.end(), keys.markedStyleIndex),
            drawn.classes.end());

  const std::vector<std::string> shownBefore = Text().Lines();
  const std::string described = "line " + std::to_string(keyLine + 1) + ": " +
                                (c.fault == Fault::kBlank ? "no key" : typedKey);
  // The file holds every line the view showed, the key line as typed; the view still shows it,
  // marked and named.
  std::vector<std::string> saved;
  SaveNaming(described, saved);
  if (HasFatalFailure()) return;
  EXPECT_EQ(shownBefore, saved);
  EXPECT_EQ(Text().Lines(), saved);
  EXPECT_EQ(fixture.ObjectNames(), names);
  EXPECT_EQ(view.DescribeUnsavedLines(), std::vector<std::string>{described});
}

std::vector<SaveCase> AllCases() {
  std::vector<SaveCase> cases;
  for (const Where where :
       {Where::kFirst, Where::kMiddle, Where::kLast, Where::kQuit, Where::kPasted}) {
    for (const Fault fault : {Fault::kMisspelt, Fault::kLowerCase, Fault::kBlank}) {
      cases.push_back({where, fault});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, ScriptSaveTable, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The ':' of a key line deleted: the line and its block stand as typed, and Save's question names
// the line (the engine reads no block there); Yes writes every line as the view shows it.
TEST_F(ScriptSaveTable, AKeyLineWithoutItsColonIsNamedAndSavedAsItStands) {
  const int keyLine = LineOf("Lens: LENS");
  Editor().MoveCaret({keyLine, 24}, false);
  Editor().KeyDown(ScriptKey::kDelete);
  Editor().MoveCaret({LineOf("Beam source:"), 0}, false);
  ASSERT_EQ(ValueLineText(Text().GetLine(keyLine)).substr(0, 10), "Lens LENS ");
  const std::string described =
      "line " + std::to_string(keyLine + 1) +
      ": Lens LENS (a key line without its ':' in column 25: the engine reads no block there)";
  const std::vector<std::string> named = view.DescribeUnsavedLines();
  EXPECT_NE(std::find(named.begin(), named.end(), described), named.end())
      << ::testing::PrintToString(named);
  const std::vector<std::string> shown = Text().Lines();
  std::vector<std::string> saved;
  SaveNaming(described, saved);
  if (HasFatalFailure()) return;
  EXPECT_EQ(saved, shown);
  EXPECT_EQ(Text().Lines(), saved);
}

// No to the question saves nothing: the file keeps what it held and the view what was typed.
TEST_F(ScriptSaveTable, NoSavesNothingAndKeepsTheLinesAsTyped) {
  const std::string path = (dir / "COMMAND.DAT").string();
  dir.Write("COMMAND.DAT", "as it was\n");
  TypeOverKey(LineOf("Lens: LENS"), Fault::kMisspelt, 1);
  const std::vector<std::string> typed = Text().Lines();
  fixture.hooks.answer = false;
  EXPECT_FALSE(fixture.document->DoSave(path));
  EXPECT_EQ(dir.Read("COMMAND.DAT"), "as it was\n");
  EXPECT_EQ(Text().Lines(), typed);
  EXPECT_EQ(view.DescribeUnsavedLines(),
            std::vector<std::string>{"line " + std::to_string(LineOf("LENZ") + 1) + ": LENZ"});
}

// A save with nothing flagged asks nothing and keeps the view's Undo.
TEST_F(ScriptSaveTable, ASaveWithoutFlaggedLinesAsksNothingAndKeepsUndo) {
  const int line = LineOf("Focal length:");
  Editor().MoveCaret({line, 27}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Editor().Char('7');
  const std::string path = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(fixture.document->DoSave(path));
  EXPECT_TRUE(fixture.hooks.questions.empty());
  std::vector<std::string> saved;
  ASSERT_TRUE(ReadTextLines(path, saved));
  EXPECT_EQ(Text().Lines(), saved);
  EXPECT_TRUE(view.CanUndo());
}

// ---- Value lines typed with values the line does not take ----

struct ValueCase {
  const char* name;
  const char* prompt;  // the line's prompt
  const char* typed;   // the values typed over the line's values
  const char* why;     // what the log and the question say of it
  const char* object;  // the object that keeps what it last read
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueLineTable : public ScriptSaveBase {
 protected:
  // Types `values` over the values of `line` (in overwrite mode, up to the closing '#') and
  // moves the caret to a line of another block.
  void TypeValues(int line, const std::string& values) {
    std::string typed = values;
    typed.resize(48, ' ');
    Editor().MoveCaret({line, 26}, false);
    Editor().KeyUp(ScriptKey::kInsert);
    for (const char c : typed) Editor().Char(c);
    Editor().KeyUp(ScriptKey::kInsert);
    Editor().MoveCaret({LineOf(line < LineOf("Lens: LENS") ? "Plot:" : "Beam source:"), 0}, false);
  }
  std::vector<std::string> BlockOf(const std::string& name) {
    std::vector<std::string> lines;
    for (int i = 0; i < fixture.Objects().GetCount(); ++i) {
      fe::CMesh* object = fixture.Objects().GetAt(i);
      if (object->objectName == name) object->model->WriteOwnGroups("lambda", lines, 0, "", name);
    }
    return lines;
  }
};

class ValueLineKept : public ValueLineTable, public ::testing::WithParamInterface<ValueCase> {};

// The line stays as typed when the caret leaves it, marked; its object keeps what it last read;
// the log, the Save question and DescribeUnsavedLines name it; Yes writes the block as the view
// shows it, the line still marked and named.
TEST_P(ValueLineKept, StaysAsTypedMarkedAndNamedOnSave) {
  const ValueCase& c = GetParam();
  const int line = LineOf(c.prompt);
  ASSERT_GE(line, 0);
  const std::vector<std::string> before = BlockOf(c.object);
  const int size = Text().GetSize();
  TypeValues(line, c.typed);
  // Left twice: the block is read again when the caret passes through it.
  Editor().MoveCaret({line - 1, 0}, false);
  Editor().MoveCaret({LineOf("QUIT"), 0}, false);
  EXPECT_EQ(Text().GetSize(), size);
  const std::string shown = std::string(c.prompt) + (*c.typed != '\0' ? " " : "") + c.typed;
  EXPECT_EQ(ValueLineText(Text().GetLine(line)), shown);
  EXPECT_EQ(BlockOf(c.object), before) << "the object keeps what it last read";
  EXPECT_TRUE(Logged("Script: line " + std::to_string(line + 1) + " kept as typed, " + c.why))
      << ::testing::PrintToString(fixture.log.Messages());
  const std::vector<KeptValueLine> kept = view.KeptValueLines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].line, line);
  CKeyRegistry& keys = *view.Keys();
  const NumberedLine drawn =
      DrawnLine(Text(), line, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex, true);
  EXPECT_EQ(drawn.classes[kNumberWidth + 26], keys.markedStyleIndex);
  const std::string described =
      "line " + std::to_string(line + 1) + ": " + shown + " (" + c.why + ")";
  EXPECT_EQ(view.DescribeUnsavedLines(), std::vector<std::string>{described});

  std::vector<std::string> saved;
  SaveNaming(described, saved);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Text().Lines(), saved);
  EXPECT_EQ(ValueLineText(saved[static_cast<size_t>(line)]), shown);
  EXPECT_EQ(BlockOf(c.object), before);
  EXPECT_EQ(view.DescribeUnsavedLines(), std::vector<std::string>{described});
  EXPECT_EQ(view.KeptValueLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ValueLineKept,
    ::testing::Values(ValueCase{"TooFewFirstBlock", "Waist, shape:", "2",
                                "2 values expected, 1 typed", "Beam_1"},
                      ValueCase{"TooManyNumbers", "Focal length:", "50 60",
                                "1 value expected, 2 typed", "Lens_1"},
                      ValueCase{"NoneLeft", "Aperture:", "", "1 value expected, 0 typed", "Lens_1"},
                      ValueCase{"Refused", "Aperture:", "0.3*", "\"0.3*\" refused", "Lens_1"},
                      ValueCase{"TooFewLastBlock", "Title, file number:", "focus",
                                "2 values expected, 1 typed", "Plot_1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mended before a save: the line is read, rewritten in its columns, no longer marked, and the
// save asks nothing.
TEST_F(ValueLineTable, AMendedLineIsReadAndNoLongerMarked) {
  const int line = LineOf("Focal length:");
  TypeValues(line, "50 60");
  ASSERT_EQ(view.KeptValueLines().size(), 1u);
  TypeValues(line, "70");
  EXPECT_TRUE(view.KeptValueLines().empty());
  EXPECT_TRUE(view.DescribeUnsavedLines().empty());
  fe::CMesh* lens = fixture.Objects().GetAt(1);
  EXPECT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 70 * 0.001);
  EXPECT_EQ(Text().GetLine(line).size(), 75u);
  ASSERT_TRUE(fixture.document->DoSave((dir / "COMMAND.DAT").string()));
  EXPECT_TRUE(fixture.hooks.questions.empty());
}

// Text typed on the "!" line above a block's "!Remarks:" heading is a remark of that block: it
// stays where it was typed, the block keeps one heading, and the file holds it once.
TEST_F(ValueLineTable, TextTypedAboveTheRemarksHeadingStaysWhereItWasTyped) {
  const auto count = [](const std::vector<std::string>& lines, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  const long headings = count(Text().Lines(), "!Remarks:");
  const int lensStart = Text().FindBlockStart(LineOf("Lens: LENS"));
  ASSERT_EQ(Text().GetLine(lensStart + 1).substr(0, 9), "!Remarks:");
  Editor().MoveCaret({lensStart, 1}, false);
  for (const char c : std::string("focus at 50")) Editor().Char(c);
  Editor().MoveCaret({LineOf("Beam source:"), 0}, false);
  EXPECT_EQ(count(Text().Lines(), "!Remarks:"), headings);
  EXPECT_EQ(Text().GetLine(lensStart).substr(0, 12), "!focus at 50");
  EXPECT_EQ(Text().GetLine(lensStart + 1).substr(0, 9), "!Remarks:");
  const std::string path = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(fixture.document->DoSave(path));
  std::vector<std::string> saved;
  ASSERT_TRUE(ReadTextLines(path, saved));
  EXPECT_EQ(count(saved, "focus at 50"), 1);
  EXPECT_EQ(count(saved, "!Remarks:"), headings);
  EXPECT_EQ(Text().Lines(), saved);
}

// A value that reads like an option key - a plot titled with a key - is a value, not a key line:
// the block stays one block, the plot takes the title, nothing is logged as an error, and the
// saved file reads back into the same three objects with that title.
class KeyAsValue : public ValueLineTable, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyAsValue, StaysAValueOfItsBlock) {
  const std::string key = GetParam();
  const int line = LineOf("Title, file number:");
  ASSERT_GE(line, 0);
  const std::vector<std::string> names = fixture.ObjectNames();
  TypeValues(line, key + " 1");
  Editor().MoveCaret({line - 1, 0}, false);
  Editor().MoveCaret({LineOf("Beam source:"), 0}, false);
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(fixture.log.Messages());
  EXPECT_EQ(fixture.ObjectNames(), names);
  EXPECT_EQ(fixture.Objects().GetAt(2)->model->GetParameterString("TITLE"), key);
  EXPECT_EQ(ValueLineText(Text().GetLine(line)).substr(0, 24), "Title, file number: " + key);
  EXPECT_TRUE(view.DescribeUnsavedLines().empty());

  const std::string path = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(fixture.document->DoSave(path));
  EXPECT_TRUE(fixture.hooks.questions.empty());
  ScriptDocument reread(std::vector<std::string>{});
  std::vector<std::string> skipped;
  ASSERT_TRUE(reread.document->GetCommandFile().ReadFile(path, reread.document->GetLibrary(),
                                                         reread.Objects(), &skipped));
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(reread.ObjectNames(), names);
  ASSERT_EQ(reread.Objects().GetCount(), 3);
  EXPECT_EQ(reread.Objects().GetAt(2)->model->GetParameterString("TITLE"), key);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAsValue, ::testing::Values("LENS", "BEAM", "PLOT", "QUIT"),
                         [](const auto& info) { return std::string(info.param); });

// Another view changes the document while a line is kept as typed: the text is built again from
// the objects, with the kept line still as typed and marked, and the other change shown.
TEST_F(ValueLineTable, AKeptLineOutlivesAChangeMadeInAnotherView) {
  const int line = LineOf("Focal length:");
  TypeValues(line, "50 60");
  ASSERT_EQ(view.KeptValueLines().size(), 1u);
  const std::string typed = Text().GetLine(line);
  fe::CMesh* plot = fixture.Objects().GetAt(2);
  ScriptDocument::SetValue(*plot, "TITLE", "waist");
  fixture.document->SetModifiedFlag(true);
  ASSERT_TRUE(view.DocumentChanged());
  EXPECT_EQ(Text().GetLine(line), typed);
  const std::vector<KeptValueLine> kept = view.KeptValueLines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].line, line);
  EXPECT_EQ(LineOf("waist"), LineOf("Title, file number:")) << "the other view's change shows";
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 50);
}

// A pasted block with a line its new object cannot read as typed: the object is made, the line
// stays as typed and marked, and the Save question names it.
TEST_F(ValueLineTable, APastedBlockKeepsItsUnreadLine) {
  PasteLensBlock([](int, std::string& line) {
    if (line.find("Focal length:") == std::string::npos) return;
    line = line.substr(0, 26) + "50 60";
    line.resize(74, ' ');
    line += "#";
  });
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  const int pasted = LineOf("Focal length:", 2);
  ASSERT_GE(pasted, 0);
  EXPECT_EQ(ValueLineText(Text().GetLine(pasted)), "Focal length: 50 60");
  const std::vector<KeptValueLine> kept = view.KeptValueLines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].line, pasted);
  EXPECT_EQ(view.DescribeUnsavedLines(),
            std::vector<std::string>{"line " + std::to_string(pasted + 1) +
                                     ": Focal length: 50 60 (1 value expected, 2 typed)"});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
