#include "frontend/document/core/script_sync.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/document/core/key_registry.h"
#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptDocument;

// The fixture document with a script view's core bound to it.
class SyncTest : public ::testing::Test {
 protected:
  explicit SyncTest(const std::vector<std::string>& models = {"Beam", "Lens", "Plot"},
                    const std::string& modelDirectory = std::string(LUMAVERT_FIXTURES_DIR) +
                                                        "/models/document")
      : fixture(models, modelDirectory) {
    view.Bind(*fixture.document, nullptr);
  }

  CScriptText& Text() { return view.Text(); }
  ScriptEditor& Editor() { return view.Editor(); }
  int LineOf(const std::string& text, int n = 1) { return ScriptDocument::LineOf(Text(), text, n); }

  void Type(const std::string& characters) {
    for (const char c : characters) Editor().Char(c);
  }

  // The text of a model's block as the object at `index` writes it.
  std::vector<std::string> BlockOf(int index) {
    std::vector<std::string> lines;
    CMesh* object = fixture.Objects().GetAt(index);
    object->model->WriteGroups("lambda", lines, 0, "", object->objectName);
    return lines;
  }

  bool Logged(const std::string& text) {
    for (const std::string& line : fixture.log.Messages()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The script as the objects write it now.
  std::vector<std::string> Regenerated() {
    CScriptText fresh;
    fixture.document->GetCommandFile().BuildLines(fixture.Objects(), "lambda", &fresh);
    return fresh.Lines();
  }

  static CScriptText CScriptTextOf(const std::vector<std::string>& lines) {
    CScriptText text;
    text.Lines() = lines;
    return text;
  }

  ScriptDocument fixture;
  ScriptViewModel view;
};

TEST_F(SyncTest, AValueReachesTheObjectWhenTheCaretLeavesTheLineNotBefore) {
  const int line = LineOf("Focal length:");
  const std::uint64_t revision = fixture.document->GetRevision();
  Editor().MoveCaret({line, 0}, false);
  Editor().KeyDown(ScriptKey::kTab);
  Editor().KeyDown(ScriptKey::kTab);
  ASSERT_EQ(Text().GetSelectedText(), "50000.000 ");
  Type("20000 ");
  Editor().KeyDown(ScriptKey::kEnd);
  CModel3D& lens = *fixture.Objects().GetAt(1)->model;
  EXPECT_DOUBLE_EQ(lens.GetParameterDouble("FL"), 50.0);
  EXPECT_EQ(Text().GetLine(line).find("Focal length:  20000 "), 12u);
  EXPECT_EQ(fixture.document->GetRevision(), revision);

  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_DOUBLE_EQ(lens.GetParameterDouble("FL"), 20.0);
  // The block is written again in the fixed layout.
  EXPECT_EQ(Text().GetLine(line).find("Focal length:  20000.000 "), 12u);
  EXPECT_EQ(Text().GetLine(line).size(), 75u);
  EXPECT_EQ(Text().GetLine(line)[74], '#');
  EXPECT_NE(fixture.document->GetRevision(), revision);
  EXPECT_TRUE(fixture.document->IsModified());
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
  EXPECT_EQ(view.CurrentObjectName(), "Lens_1");
}

TEST_F(SyncTest, MovingBetweenLinesOfAnUneditedTextChangesNothing) {
  const std::vector<std::string> before = Text().Lines();
  const std::uint64_t revision = fixture.document->GetRevision();
  Editor().MoveCaret({LineOf("Focal length:"), 30}, false);
  for (int i = 0; i < 12; ++i) Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(Text().Lines(), before);
  EXPECT_EQ(Text().rewritten, 0);
  EXPECT_EQ(fixture.document->GetRevision(), revision);
  EXPECT_EQ(view.CurrentObjectName(), " ");
}

TEST_F(SyncTest, ANewKeySwapsTheModelAndShowsItsDefaults) {
  const int keyLine = LineOf("Beam source: BEAM");
  Editor().MoveCaret({keyLine, 26}, false);
  Editor().KeyUp(ScriptKey::kInsert);  // overwrite
  Type("PLOT");
  Editor().KeyDown(ScriptKey::kDown);
  CMesh* object = fixture.Objects().GetAt(0);
  EXPECT_EQ(object->objectName, "Beam_1");
  EXPECT_EQ(object->model->GetName(), "Plot");
  EXPECT_EQ(fixture.Objects().GetCount(), 3);
  EXPECT_TRUE(Logged("StageTwo change mesh Beam_1 to Plot"));
  // The block is the plot model's, with its default title.
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_GE(LineOf("Title, file number: intensity 1"), 0);
  EXPECT_EQ(LineOf("Waist, shape:"), -1);
}

TEST_F(SyncTest, AKeyAndSubkeyWithoutModelLeaveTheObjectAndItsTypedBlock) {
  const int keyLine = LineOf("Beam source: BEAM");
  Editor().MoveCaret({keyLine, 26}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type("LENS");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.Objects().GetAt(0)->model->GetName(), "Beam");
  EXPECT_TRUE(Logged("StageTwo pmodel==NULL (key=LENS subkey=1000.0000)"));
  EXPECT_EQ(Text().GetLine(keyLine).find("Beam source: LENS "), 13u);
}

// A block pasted whole at column 0 of a block's first line gives one object at its place.
struct PasteCase {
  const char* name;
  const char* below;  // the paste goes in front of the line above the n-th line holding this
  int n;
  int index;  // the new object's index
  const char* logged;
};

class PasteBlockTable : public SyncTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteBlockTable, InsertsOneObjectAtThePastedBlocksPlace) {
  std::string clipboard;
  for (const std::string& line : BlockOf(1)) clipboard += line + "\r\n";
  const int line = LineOf(GetParam().below, GetParam().n) - 1;
  ASSERT_GE(line, 0);
  Editor().MoveCaret({line, 0}, false);
  Editor().Paste(clipboard);
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  CMesh* inserted = fixture.Objects().GetAt(GetParam().index);
  EXPECT_EQ(inserted->objectName, "Lens_2");
  EXPECT_DOUBLE_EQ(inserted->model->GetParameterDouble("FL"), 50.0);
  EXPECT_EQ(fixture.document->currentObject, inserted);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_TRUE(Logged("1 mesh must be inserted."));
  EXPECT_TRUE(Logged(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(
    Places, PasteBlockTable,
    ::testing::Values(PasteCase{"BeforeTheFirstBlock", "!Remarks:", 1, 0,
                                "Inserting Lens_2 (LENS PFOC) as the first object"},
                      PasteCase{"BeforeTheLastBlock", "!Remarks:", 3, 2,
                                "Inserting Lens_2 (LENS PFOC) after Lens_1 (LENS PFOC)"},
                      PasteCase{"BeforeTheTrailer", "End of session: QUIT", 1, 3,
                                "Inserting Lens_2 (LENS PFOC) after Plot_1 (PLOT )"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks cut and pasted elsewhere stay the objects they are: the objects follow the blocks' new
// order and every value, lengths among them, stays as the text shows it. The document holds the
// shipped BEAM, LENS, PROP and PLOT models, each with lengths of its own (not the defaults).
struct MoveCase {
  const char* name;
  int first;  // the blocks first .. first + count - 1 are cut
  int count;
  int before;  // and pasted in front of this block of the text after the cut (its
               // object count for the trailer)
  // The cut starts at the end of the first block's first line (its blank remark) instead of the
  // line above; that line stays behind. Cut up to the trailer, it joins the trailer, which the
  // caret then stands in, so no object is removed before the paste.
  bool fromFirstLine;
  std::vector<int> order;  // the objects' former indices in their new order
};

void PrintTo(const MoveCase& move, std::ostream* out) { *out << move.name; }

class ShippedModelsSync : public SyncTest {
 protected:
  ShippedModelsSync()
      : SyncTest({"Beam", "PerfectLens", "Propagate", "Plot"},
                 std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models") {
    fixture.document->SetWavelength(0.0005);
    CObjectList& objects = fixture.Objects();
    ScriptDocument::SetValue(*objects.GetAt(0), "Rmin", "0.3");
    ScriptDocument::SetValue(*objects.GetAt(0), "Rmax", "0.3");
    ScriptDocument::SetValue(*objects.GetAt(0), "LMAX", "2.56");
    ScriptDocument::SetValue(*objects.GetAt(1), "FL", "3");
    ScriptDocument::SetValue(*objects.GetAt(1), "Z", "3");
    ScriptDocument::SetValue(*objects.GetAt(2), "Z", "7");
    ScriptDocument::SetValue(*objects.GetAt(3), "Xmin", "-0.1");
    ScriptDocument::SetValue(*objects.GetAt(3), "Xmax", "0.1");
    view.Rebuild("lambda");
  }

  // The lines of object block `n` (from its first remark line to the next block's); the count
  // of blocks gives the trailer's first line.
  std::pair<int, int> BlockLines(int n) {
    std::vector<int> keyLines;
    for (int i = 0; i < Text().GetSize(); ++i) {
      if (view.Keys()->MatchKeyAt(Text(), i, CScriptText::kFirstValueColumn) >= 0) {
        keyLines.push_back(i);
      }
    }
    const auto start = [&](size_t k) { return Text().FindBlockStart(keyLines[k]); };
    const size_t k = static_cast<size_t>(n);
    return {start(k), k + 1 < keyLines.size() ? start(k + 1) : Text().GetSize()};
  }
};

class MoveBlocksTable : public ShippedModelsSync, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveBlocksTable, TheObjectsFollowTheBlocksWithEveryValueAsTyped) {
  const MoveCase& move = GetParam();
  const std::vector<std::string> before = Text().Lines();
  std::vector<std::vector<std::string>> blocks;
  std::vector<double> values;  // one length of each object, in millimetres
  const std::vector<std::string> lengths = {"Rmin", "FL", "Z", "Xmin"};
  for (int n = 0; n < 4; ++n) {
    const auto [start, end] = BlockLines(n);
    blocks.emplace_back(before.begin() + start, before.begin() + end);
    values.push_back(fixture.Objects().GetAt(n)->model->GetParameterDouble(lengths[n]));
  }
  // Cut from the end of the line above the first block (or of its first line) to the end of the
  // last one's last line.
  const int from = BlockLines(move.first).first - (move.fromFirstLine ? 0 : 1);
  const int to = BlockLines(move.first + move.count - 1).second - 1;
  Editor().MoveCaret({from, Text().GetLineLength(from)}, false);
  Text().SetSelection(from, Text().GetLineLength(from), to, Text().GetLineLength(to));
  std::string clipboard;
  ASSERT_TRUE(Editor().Cut([&](const std::string& text) {
    clipboard = text;
    return true;
  }));
  // Paste at the end of the line above the target block and walk the caret through the text.
  const int at = BlockLines(move.before).first - 1;
  Editor().MoveCaret({at, Text().GetLineLength(at)}, false);
  Editor().Paste(clipboard);
  Editor().MoveCaret({0, 0}, false);
  for (int i = 0; i < Text().GetSize() + 2; ++i) Editor().KeyDown(ScriptKey::kDown);

  std::vector<std::string> expected(before.begin(), before.begin() + BlockLines(0).first);
  for (const int n : move.order) {
    expected.insert(expected.end(), blocks[n].begin(), blocks[n].end());
  }
  // The blank remark line left behind by a cut from its end stays where it was left, in front
  // of the trailer's $-line: a remark line is never dropped.
  if (move.fromFirstLine) expected.push_back(before[static_cast<size_t>(BlockLines(0).first)]);
  expected.insert(expected.end(), before.begin() + BlockLines(4).first, before.end());
  EXPECT_EQ(Text().Lines(), expected);
  EXPECT_EQ(Regenerated(), expected);
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  for (size_t i = 0; i < move.order.size(); ++i) {
    const int n = move.order[i];
    const CModel3D& model = *fixture.Objects().GetAt(static_cast<int>(i))->model;
    EXPECT_EQ(model.GetKey(), std::vector<std::string>({"BEAM", "LENS", "PROP", "PLOT"})[n]);
    EXPECT_DOUBLE_EQ(model.GetParameterDouble(lengths[n]), values[n]) << lengths[n];
  }
  EXPECT_FALSE(Logged("change mesh"));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveBlocksTable,
    ::testing::Values(MoveCase{"LastTwoBeforeTheFirst", 2, 2, 0, true, {2, 3, 0, 1}},
                      MoveCase{"LastTwoBeforeTheFirstObjectsRemoved", 2, 2, 0, false, {2, 3, 0, 1}},
                      MoveCase{"MiddleTwoBeforeTheFirst", 1, 2, 0, false, {1, 2, 0, 3}},
                      MoveCase{"LastBeforeTheFirst", 3, 1, 0, true, {3, 0, 1, 2}},
                      MoveCase{"LastBeforeTheFirstObjectRemoved", 3, 1, 0, false, {3, 0, 1, 2}},
                      MoveCase{"LastToTheMiddle", 3, 1, 1, true, {0, 3, 1, 2}},
                      MoveCase{"LastTwoToTheMiddle", 2, 2, 1, true, {0, 2, 3, 1}},
                      MoveCase{"FirstToTheMiddle", 0, 1, 1, false, {1, 0, 2, 3}},
                      MoveCase{"FirstToTheEnd", 0, 1, 3, false, {1, 2, 3, 0}},
                      MoveCase{"MiddleToTheEnd", 1, 1, 3, false, {0, 2, 3, 1}},
                      MoveCase{"MiddleBackInItsPlace", 2, 1, 2, false, {0, 1, 2, 3}},
                      MoveCase{"LastBackInItsPlace", 3, 1, 3, true, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The PLOT block cut (the caret then stands in the trailer, so its object stays) and a copy of
// the LENS block pasted in its place: the plot object becomes a lens with the pasted block's
// values, not the lens model's defaults.
TEST_F(ShippedModelsSync, ABlockPastedWhereAnotherWasCutKeepsItsValues) {
  const auto [lensStart, lensEnd] = BlockLines(1);
  std::string clipboard;
  for (int i = lensStart; i < lensEnd; ++i) clipboard += "\r\n" + Text().GetLine(i);
  const auto [plotStart, plotEnd] = BlockLines(3);
  Editor().MoveCaret({plotStart, Text().GetLineLength(plotStart)}, false);
  Text().SetSelection(plotStart, Text().GetLineLength(plotStart), plotEnd - 1,
                      Text().GetLineLength(plotEnd - 1));
  ASSERT_TRUE(Editor().DeleteSelection());
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  const int at = BlockLines(2).second - 1;
  Editor().MoveCaret({at, Text().GetLineLength(at)}, false);
  Editor().Paste(clipboard);
  Editor().MoveCaret({0, 0}, false);
  for (int i = 0; i < Text().GetSize() + 2; ++i) Editor().KeyDown(ScriptKey::kDown);
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  const CModel3D& pasted = *fixture.Objects().GetAt(3)->model;
  EXPECT_EQ(pasted.GetKey(), "LENS");
  EXPECT_DOUBLE_EQ(pasted.GetParameterDouble("FL"), 3.0);
  EXPECT_DOUBLE_EQ(pasted.GetParameterDouble("Z"), 3.0);
  EXPECT_EQ(LineOf("NA,FL:  0.10000000  6000.0000", 2), BlockLines(3).first + 6);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_TRUE(Logged("StageTwo change mesh Plot_1 to PerfectLens"));
}

// The pasted lines are the user's text: they stay as typed, the sub-key line marked and named in
// Save's question, and the file holds them as the view shows them.
TEST_F(SyncTest, APastedBlockOfAnUnknownSubkeyStaysAsTypedAndIsNamedOnSave) {
  std::vector<std::string> lens = BlockOf(1);
  for (std::string& line : lens) {
    const size_t at = line.find("PFOC");
    if (at != std::string::npos) line.replace(at, 4, "XXXX");
  }
  std::string clipboard;
  for (const std::string& line : lens) clipboard += line + "\r\n";
  std::vector<std::string> expected = Text().Lines();
  const int at = LineOf("!Remarks:", 3) - 1;
  expected.insert(expected.begin() + at, lens.begin(), lens.end());
  Editor().MoveCaret({at, 0}, false);
  Editor().Paste(clipboard);
  EXPECT_TRUE(Logged("Insert:LENS XXXX unknown key or subkey."));
  EXPECT_EQ(Text().Lines(), expected);
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  const std::vector<std::string> named = view.DescribeUnsavedLines();
  ASSERT_EQ(named.size(), 1u);
  const int subkeyLine = LineOf("XXXX", 1);
  EXPECT_EQ(named[0].rfind("line " + std::to_string(subkeyLine + 1) + ":", 0), 0u) << named[0];
  EXPECT_NE(named[0].find("XXXX"), std::string::npos) << named[0];
  EXPECT_EQ(Regenerated(), expected);
  view.Deactivate();
  CScriptText saved;
  fixture.document->GetCommandFile().BuildLines(fixture.Objects(), "lambda", &saved);
  EXPECT_EQ(saved.Lines(), Text().Lines());
}

// Five objects; the blocks of objects 1 and 2 are deleted in one selection that starts at the key
// line of block 1 (so its remark lines stay and join the block after the deleted ones).
class DeleteBlocksTest : public SyncTest {
 protected:
  DeleteBlocksTest() : SyncTest({"Beam", "Lens", "Plot", "Lens", "Plot"}) {
    // Objects 3 and 4 carry values of their own, so their text tells them from 1 and 2.
    ScriptDocument::SetValue(*fixture.Objects().GetAt(3), "FL", "70");
    ScriptDocument::SetValue(*fixture.Objects().GetAt(4), "TITLE", "far");
    view.Rebuild("lambda");
  }
};

TEST_F(DeleteBlocksTest, RemovesExactlyTheirObjectsAndKeepsTheTextOfTheOthers) {
  const int first = LineOf("Lens: LENS", 1);
  const int last = LineOf("Title, file number: focus");
  ASSERT_LT(first, last);
  Editor().MoveCaret({first, 0}, false);
  Text().SetSelection(first, 0, last, Text().GetLineLength(last) - 1);
  EXPECT_TRUE(Editor().DeleteSelection());
  EXPECT_EQ(fixture.ObjectNames(), (std::vector<std::string>{"Beam_1", "Lens_2", "Plot_2"}));
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 70.0);
  EXPECT_GE(LineOf("Focal length:  70000.000"), 0);
  EXPECT_GE(LineOf("Title, file number: far 1"), 0);
  EXPECT_EQ(LineOf("Focal length:  50000.000"), -1);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_TRUE(Logged("StageTwo: 2 meshes must be deleted."));
  EXPECT_TRUE(Logged("Deleting Lens_1 Lens LENS PFOC"));
  EXPECT_TRUE(Logged("Deleting Plot_1 Plot PLOT "));
}

TEST_F(DeleteBlocksTest, AKeyWithoutModelKeepsItsBlockAndItsObject) {
  // "LENS" of object 3 becomes "LENZ": its lines now stand inside the block before it.
  const int keyLine = LineOf("Lens: LENS", 2);
  const std::vector<std::string> before = Text().Lines();
  const std::vector<std::string> names = fixture.ObjectNames();
  Editor().MoveCaret({keyLine, 29}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type("Z");
  Editor().KeyDown(ScriptKey::kUp);
  EXPECT_EQ(fixture.ObjectNames(), names);
  std::vector<std::string> typed = before;
  typed[static_cast<size_t>(keyLine)][29] = 'Z';
  EXPECT_EQ(Text().Lines(), typed);
  const std::string report =
      "no model for the block of key LENZ in line " + std::to_string(keyLine + 1);
  EXPECT_TRUE(Logged(report));
  // The file that Save writes holds the block as the view shows it, its key line as typed; the
  // object keeps the lens's values.
  EXPECT_EQ(Regenerated(), typed);

  // The block in front of it still takes its edits, up to the unknown key's block.
  const int title = LineOf("Title, file number: focus", 1);
  ASSERT_LT(title, keyLine);
  Editor().MoveCaret({title, 26}, false);
  Type("x");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.Objects().GetAt(2)->model->GetParameterString("TITLE"), "xocus");
  EXPECT_EQ(fixture.ObjectNames(), names);
  EXPECT_EQ(LineOf("Lens: LENZ"), keyLine);
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(3)->model->GetParameterDouble("FL"), 70.0);
  // Reported once while it stands, not at every move.
  int reports = 0;
  for (const std::string& line : fixture.log.Messages()) {
    reports += line.find(report) != std::string::npos;
  }
  EXPECT_EQ(reports, 1);
}

TEST_F(DeleteBlocksTest, UndoTakesTheUnknownKeyBack) {
  const int keyLine = LineOf("Lens: LENS", 2);
  const std::vector<std::string> before = Text().Lines();
  EXPECT_FALSE(view.CanUndo());
  Editor().MoveCaret({keyLine, 29}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type("Z");
  Editor().KeyDown(ScriptKey::kUp);
  ASSERT_TRUE(view.CanUndo());
  EXPECT_TRUE(view.Undo());
  EXPECT_EQ(Text().Lines(), before);
  EXPECT_EQ(Editor().GetCaret(), (TextPos{keyLine, 29}));
  EXPECT_FALSE(view.CanUndo());
  // Moving on carries nothing wrong back: the text agrees with the objects.
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_EQ(fixture.Objects().GetCount(), 5);
}

TEST_F(DeleteBlocksTest, UndoBringsBackTheObjectsOfDeletedBlocks) {
  const std::vector<std::string> before = Text().Lines();
  const int first = LineOf("Lens: LENS", 1);
  const int last = LineOf("Title, file number: focus");
  CMesh* beam = fixture.Objects().GetAt(0);
  Editor().MoveCaret({first, 0}, false);
  Text().SetSelection(first, 0, last, Text().GetLineLength(last) - 1);
  Editor().KeyDown(ScriptKey::kDelete);
  ASSERT_EQ(fixture.Objects().GetCount(), 3);
  const std::uint64_t revision = fixture.document->GetRevision();
  EXPECT_TRUE(view.Undo());
  EXPECT_EQ(fixture.ObjectNames(),
            (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1", "Lens_2", "Plot_2"}));
  EXPECT_EQ(fixture.Objects().GetAt(0), beam);
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 50.0);
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(3)->model->GetParameterDouble("FL"), 70.0);
  EXPECT_EQ(Text().Lines(), before);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_NE(fixture.document->GetRevision(), revision);
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
}

TEST_F(SyncTest, TypingOnOneLineIsOneEditForUndo) {
  const std::vector<std::string> before = Text().Lines();
  const int line = LineOf("Focal length:");
  Editor().MoveCaret({line, 0}, false);
  Editor().KeyDown(ScriptKey::kTab);
  Editor().KeyDown(ScriptKey::kTab);
  Type("20000 ");
  Editor().KeyDown(ScriptKey::kBackspace);
  Editor().KeyDown(ScriptKey::kDown);
  CModel3D& lens = *fixture.Objects().GetAt(1)->model;
  ASSERT_DOUBLE_EQ(lens.GetParameterDouble("FL"), 20.0);
  EXPECT_TRUE(view.Undo());
  EXPECT_EQ(lens.GetParameterDouble("FL"), 50.0);
  EXPECT_EQ(Text().Lines(), before);
  EXPECT_FALSE(view.Undo());
}

// Lengths are shown in wavelengths with eight digits; a value the user did not change keeps the
// length it stood for.
TEST_F(SyncTest, ChangingOneValueKeepsTheOthersExact) {
  fixture.document->SetWavelength(0.0006328);
  CModel3D& lens = *fixture.Objects().GetAt(1)->model;
  ScriptDocument::SetValue(*fixture.Objects().GetAt(1), "FL", "4");
  view.Rebuild("lambda");
  const int line = LineOf("Aperture:");
  ASSERT_EQ(LineOf("Focal length:  6321.1125 "), line - 1);
  Editor().MoveCaret({line, 0}, false);
  Editor().KeyDown(ScriptKey::kTab);
  Editor().KeyDown(ScriptKey::kTab);
  Type("0.1 ");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_DOUBLE_EQ(lens.GetParameterDouble("NA"), 0.1);
  EXPECT_EQ(lens.GetParameterDouble("FL"), 4.0);
  // A length typed anew is read from its text.
  Editor().MoveCaret({line - 1, 0}, false);
  Editor().KeyDown(ScriptKey::kTab);
  Editor().KeyDown(ScriptKey::kTab);
  Type("6321.1124 ");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_DOUBLE_EQ(lens.GetParameterDouble("FL"), 6321.1124 * 0.0006328);
}

// Any key line typed over with a key that no model registers keeps its block and its object.
struct UnknownKeyCase {
  const char* name;
  const char* keyLine;  // the n-th line holding this text
  int n;
  int column;
  const char* typed;     // typed over the key in overwrite mode
  const char* reported;  // the key the log names
};

void PrintTo(const UnknownKeyCase& c, std::ostream* os) { *os << c.name; }

class UnknownKeyTable : public DeleteBlocksTest,
                        public ::testing::WithParamInterface<UnknownKeyCase> {};

TEST_P(UnknownKeyTable, KeepsTheBlockAndTheObjectAndReportsTheLine) {
  const UnknownKeyCase& c = GetParam();
  const int keyLine = LineOf(c.keyLine, c.n);
  ASSERT_GE(keyLine, 0);
  const std::vector<std::string> before = Text().Lines();
  const std::vector<std::string> names = fixture.ObjectNames();
  Editor().MoveCaret({keyLine, c.column}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type(c.typed);
  Editor().KeyDown(ScriptKey::kDown);
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.ObjectNames(), names);
  std::vector<std::string> typed = before;
  typed[static_cast<size_t>(keyLine)].replace(static_cast<size_t>(c.column),
                                              std::string(c.typed).size(), c.typed);
  EXPECT_EQ(Text().Lines(), typed);
  EXPECT_TRUE(Logged(std::string("no model for the block of key ") + c.reported + " in line " +
                     std::to_string(keyLine + 1)));
  EXPECT_TRUE(view.Undo());
  EXPECT_EQ(Text().Lines(), before);
}

INSTANTIATE_TEST_SUITE_P(
    KeyLines, UnknownKeyTable,
    ::testing::Values(UnknownKeyCase{"FirstBlock", "Beam source: BEAM", 1, 29, "X", "BEAX"},
                      UnknownKeyCase{"MiddleBlock", "Lens: LENS", 2, 29, "Z", "LENZ"},
                      UnknownKeyCase{"LastBlock", "Plot: PLOT", 2, 29, "Z", "PLOZ"},
                      UnknownKeyCase{"LowerCase", "Lens: LENS", 1, 26, "lens", "lens"},
                      UnknownKeyCase{"Blanked", "Lens: LENS", 2, 26, "    ", "?"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key line whose key names no model, left a column short or long, goes back into the fixed
// columns with its key as typed when the caret leaves it, as every other line of a block does.
struct LayOutCase {
  const char* name;
  const char* keyLine;
  int column;
  int shiftLefts;  // characters selected to the left of the caret
  int backspaces;
  const char* typed;  // in insert mode
  std::string laidOut;
};

void PrintTo(const LayOutCase& c, std::ostream* os) { *os << c.name; }

class LayOutTable : public SyncTest, public ::testing::WithParamInterface<LayOutCase> {};

TEST_P(LayOutTable, TheKeyStaysAsTypedInTheFixedColumns) {
  const LayOutCase& c = GetParam();
  const int keyLine = LineOf(c.keyLine);
  ASSERT_GE(keyLine, 0);
  const int size = Text().GetSize();
  const std::vector<std::string> names = fixture.ObjectNames();
  Editor().MoveCaret({keyLine, c.column}, false);
  Editor().KeyDown(ScriptKey::kShift);
  for (int i = 0; i < c.shiftLefts; ++i) Editor().KeyDown(ScriptKey::kLeft);
  Editor().KeyUp(ScriptKey::kShift);
  for (int i = 0; i < c.backspaces; ++i) Editor().KeyDown(ScriptKey::kBackspace);
  Type(c.typed);
  ASSERT_NE(Text().GetLineLength(keyLine), 75);
  Editor().KeyDown(ScriptKey::kUp);
  EXPECT_EQ(Text().GetLine(keyLine), c.laidOut);
  EXPECT_EQ(Text().GetSize(), size);
  EXPECT_EQ(fixture.ObjectNames(), names);
  const std::string key(TrimSpaces(std::string_view(c.laidOut).substr(26, 22)));
  EXPECT_TRUE(
      Logged("no model for the block of key " + key + " in line " + std::to_string(keyLine + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    KeyLines, LayOutTable,
    ::testing::Values(LayOutCase{"BackspaceAfterTheKey", "Lens: LENS", 30, 0, 1, "",
                                 FormatKeyLine("Lens", "LEN", "mm")},
                      LayOutCase{"ALetterAddedToTheKey", "Plot: PLOT", 30, 0, 0, "Z",
                                 FormatKeyLine("Plot", "PLOTZ", "mm")},
                      LayOutCase{"TheKeyAndTheBlankBeforeItTypedOver", "Lens: LENS", 30, 5, 0,
                                 "LENZ", FormatKeyLine("Lens", "LENZ", "mm")},
                      LayOutCase{"TheQuitKeyBackspaced", "End of session: QUIT", 30, 0, 1, "",
                                 FormatSubkeyLine("End of session", "QUI")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignSequences, MatchesAsManyAsPossibleAndLeavesTheRestNearThePreferredPlace) {
  const std::vector<char> blocks{'B', 'L', 'P'};
  const std::vector<char> objects{'B', 'L', 'P', 'L', 'P'};
  const auto matches = [&](int b, int o) {
    return blocks[static_cast<size_t>(b)] == objects[static_cast<size_t>(o)];
  };
  EXPECT_EQ(AlignSequences(3, 5, matches, 1), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(AlignSequences(3, 5, matches, 3), (std::vector<int>{0, 1, 2}));
  // Without an equally good map at the preferred place, matches win.
  const std::vector<char> kept{'B', 'P', 'L'};
  const auto matchesKept = [&](int b, int o) {
    return kept[static_cast<size_t>(b)] == objects[static_cast<size_t>(o)];
  };
  EXPECT_EQ(AlignSequences(3, 5, matchesKept, 0), (std::vector<int>{0, 2, 3}));
}

TEST_F(SyncTest, AnEditedHeaderIsWrittenAgainWithTheCurrentDate) {
  fixture.document->GetCommandFile().clock = [] { return ScriptDocument::kFixedTime + 86400; };
  const int dateLine = LineOf("@@ Date:");
  const std::string before = Text().GetLine(dateLine);
  Editor().MoveCaret({dateLine, 30}, false);
  Type("xyz");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(Text().GetLine(dateLine).find("xyz"), std::string::npos);
  EXPECT_NE(Text().GetLine(dateLine), before);
  EXPECT_EQ(Text().Lines(), Regenerated());
}

TEST_F(SyncTest, ARemarkTypedInTheHeaderStaysWhenTheHeaderIsWrittenAgain) {
  const int blank = LineOf("Syntax of $ commands:") - 1;
  const std::uint64_t revision = fixture.document->GetRevision();
  Editor().MoveCaret({blank, 3}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type("Run of the week");
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.document->GetCommandFile().headerRemarks,
            std::vector<std::string>{"  Run of the week"});
  EXPECT_EQ(LineOf("!  Run of the week "), blank + 1);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_NE(fixture.document->GetRevision(), revision);
  EXPECT_TRUE(view.Undo());
  EXPECT_TRUE(fixture.document->GetCommandFile().headerRemarks.empty());
  EXPECT_EQ(LineOf("Run of the week"), -1);
}

TEST_F(SyncTest, TrailerDollarLinesBecomeTheDocumentsGlobalLines) {
  const int dollar = LineOf("End of session: QUIT") - 1;
  Editor().MoveCaret({dollar, 0}, false);
  Editor().Paste("$INCREMENT#10,ITEM1...BY: 2\n");
  const std::uint64_t revision = fixture.document->GetRevision();
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.Objects().globalDollarLines.GetSize(), 2);
  EXPECT_NE(fixture.document->GetRevision(), revision);
  EXPECT_EQ(Text().Lines(), Regenerated());
}

TEST_F(SyncTest, AMissingQuitGetsATrailerBehindTheLastBlock) {
  const int trailer = LineOf("End of session: QUIT") - 1;
  Text().Lines().erase(Text().Lines().begin() + trailer, Text().Lines().end());
  const int title = LineOf("Title, file number:");
  Editor().MoveCaret({title, 0}, false);
  Text().edited = 1;
  Editor().KeyDown(ScriptKey::kUp);
  EXPECT_EQ(fixture.Objects().GetCount(), 3);
  EXPECT_EQ(fixture.Objects().GetAt(2)->model->GetName(), "Plot");
  EXPECT_EQ(Text().Lines(), Regenerated());
}

TEST_F(SyncTest, StagesRunOnlyInOrder) {
  CScriptSync& sync = view.Sync();
  sync.stage = 0;
  EXPECT_FALSE(sync.StageThree());
  sync.stage = 5;
  EXPECT_TRUE(sync.StageThree());
  EXPECT_TRUE(sync.StageSix());
  EXPECT_EQ(sync.stage, 6);
  sync.Reset();
  EXPECT_EQ(sync.stage, 0);
}

TEST_F(SyncTest, TheFourthStageListsTheObjectsParameters) {
  const int line = LineOf("Aperture:");
  Editor().MoveCaret({line, 0}, false);
  Text().edited = 1;
  CScriptSync& sync = view.Sync();
  ASSERT_TRUE(sync.StageOne(Text(), line, 0));
  ASSERT_TRUE(sync.StageTwo(Text()));
  ASSERT_TRUE(sync.StageThree());
  ASSERT_TRUE(sync.StageFour());
  EXPECT_EQ(sync.GetObjectIndex(), 1);
  EXPECT_EQ(sync.GetLastKeyIndex(), 3);
  EXPECT_EQ(sync.GetKey(), "LENS");
  EXPECT_EQ(sync.GetTable(0).GetRowCount(), 2);
  EXPECT_EQ(sync.GetTable(1).GetRowCount(), 2);
  sync.Reset();
  EXPECT_EQ(sync.GetTable(0).GetRowCount(), 0);
}

// The first lens's key typed over, then the beam's block deleted: the block of no model shows
// the first lens's lines, so it stays that lens's, and the beam's object goes with its block
// (paired by order it was the beam's object that kept the lens's lines).
TEST_F(DeleteBlocksTest, ABlockOfNoModelStaysWithTheObjectWhoseLinesItShows) {
  const int keyLine = LineOf("Lens: LENS", 1);
  Editor().MoveCaret({keyLine, 29}, false);
  Editor().KeyUp(ScriptKey::kInsert);
  Type("Z");
  Editor().KeyDown(ScriptKey::kUp);
  const int first = Text().FindBlockStart(LineOf("Beam source: BEAM"));
  const int last = Text().FindBlockStart(keyLine) - 1;
  ASSERT_LT(first, last);
  Editor().MoveCaret({first, 0}, false);
  Text().SetSelection(first, 0, last, Text().GetLineLength(last) - 1);
  EXPECT_TRUE(Editor().DeleteSelection());
  Editor().KeyDown(ScriptKey::kDown);
  EXPECT_EQ(fixture.ObjectNames(),
            (std::vector<std::string>{"Lens_1", "Plot_1", "Lens_2", "Plot_2"}));
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(0)->model->GetParameterDouble("FL"), 50.0);
  EXPECT_EQ(fixture.Objects().GetAt(0)->model->GetKey(), "LENS");
  EXPECT_GE(LineOf("Lens: LENZ"), 0);
  EXPECT_EQ(Text().Lines(), Regenerated());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
