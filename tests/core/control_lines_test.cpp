// Control lines: their fields, the pre-scan that checks them before anything runs, the $MAKE
// operations and $JUMP relations, and what each line writes.
#include "engine/core/control_lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/command_readers.h"
#include "tests/support/case_names.h"
#include "tests/support/command_file_context.h"
#include "tests/support/command_lines.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A control line: its text (columns 1-24), ":" in column 25, the value, "#" in column 75.
std::string Control(const std::string& head, const std::string& value = "",
                    const std::string& label = "") {
  return ControlRecord(head, value, label);
}

// A record as read (padded to 80 columns) against a line as written.
std::string AsWritten(std::string record) {
  // A record of blanks only becomes an empty line: find_last_not_of then returns npos, and npos +
  // 1 wraps to 0, so erase removes everything.
  record.erase(record.find_last_not_of(' ') + 1);
  return record + "\n";
}

const std::string kSeparator = std::string(74, '!') + "#\n";
// The recorded header shows the syntax with "??" fields; the pre-scan must not take it as body.
const std::string kHeader = Control("$INCREMENT#??,ITEM?...BY", "??") +
                            Control("$JUMP#??_IF#??,ITEM?.GT.", "??") + kSeparator;

// --- fields ---

struct FieldCase {
  std::string name;
  std::string line;
  // Matched as a part of the message, so a case may quote just the columns and the text found
  // there.
  std::string fault;  // empty: a good line
};

class ControlFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ControlFields, AreCheckedColumnByColumn) {
  // The result is one of three alternatives: a ControlLine when the fields are good, a string with
  // the fault, or std::monostate when the text is no control line at all.
  const ParsedControl parsed = ParseControlLine(GetParam().line);
  if (GetParam().fault.empty()) {
    EXPECT_TRUE(std::holds_alternative<ControlLine>(parsed));
    return;
  }
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_NE(std::get<std::string>(parsed).find(GetParam().fault), std::string::npos)
      << std::get<std::string>(parsed);
}

// The columns in the messages follow from the length of the command word. "$INCREMENT#" fills
// columns 1-11, so its label stands in 12-13 and its item in 19; "$MULTIPLY#" is one shorter,
// which gives 11-12. In "$JUMP#20_IF#12,ITEM1.LE." the target is in 7-8 and the relation in 22-23.
// An unknown operator or relation passes here, while a known relation in small letters is refused.
// The NoColon line ends after column 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFields,
    ::testing::Values(
        FieldCase{"Increment", Control("$INCREMENT#12,ITEM2...BY", "0.5"), ""},
        FieldCase{"Multiply", Control("$MULTIPLY#12,ITEM3....BY", "2"), ""},
        FieldCase{"Make", Control("$MAKE#12,ITEM1/#13,ITEM2"), ""},
        FieldCase{"Jump", Control("$JUMP#20_IF#12,ITEM1.LE.", "5"), ""},
        FieldCase{"Tags", Control("$TAGS#12,ITEM1_#13,ITEM3"), ""},
        FieldCase{"UnsetLabel", Control("$INCREMENT#??,ITEM2...BY", "1"),
                  "the label in columns 12-13 is \"??\""},
        FieldCase{"LabelBelowTen", Control("$MULTIPLY#05,ITEM1....BY", "1"),
                  "the label in columns 11-12 is \"05\""},
        FieldCase{"ItemFour", Control("$INCREMENT#12,ITEM4...BY", "1"),
                  "the item in column 19 is \"4\""},
        FieldCase{"UnsetOperator", Control("$MAKE#12,ITEM1~#13,ITEM2"), ""},
        FieldCase{"OtherRelation", Control("$JUMP#20_IF#12,ITEM1.XX.", "5"), ""},
        FieldCase{"SmallLetterRelation", Control("$JUMP#20_IF#12,ITEM1.gt.", "5"),
                  "the relation in columns 22-23 is \"gt\"; write it in capitals, GT"},
        FieldCase{"MixedCaseRelation", Control("$JUMP#20_IF#12,ITEM1.Ne.", "5"),
                  "the relation in columns 22-23 is \"Ne\"; write it in capitals, NE"},
        FieldCase{"UnsetJumpTarget", Control("$JUMP#??_IF#12,ITEM1.GT.", "5"),
                  "the label in columns 7-8"},
        FieldCase{"NoColon", "$TAGS#12,ITEM1_#13,ITEM3\n", "no \":\" in column 25"}),
    [](const auto& info) { return info.param.name; });

// Neither a "$" at the start nor a well-formed key line is enough to make a control line; both
// give monostate, which is different from a fault.
TEST(ControlFieldsTest, OtherLinesAreNoControlLines) {
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseControlLine(Control("$QUIT", "1"))));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseControlLine(KeyLine("Z", "1"))));
}

// --- operations ---

struct MakeCase {
  char operation;
  // t is the target's value before the operation and s the source's. Functions such as 'S' or 'E'
  // use s alone, and t is what remains when they have no value.
  float t, s, expected;
};

class MakeOperations : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeOperations, GiveTheirValueOrLeaveTheTarget) {
  const MakeCase& c = GetParam();
  // The tolerance is relative, so it is zero where 0 is expected: the sine of 180, the cosine of
  // 90, the tangent of 180 and the logarithm of 1 must come out as exactly 0.
  EXPECT_NEAR(ApplyMakeOperation(c.operation, c.t, c.s), c.expected, 1e-6f * std::abs(c.expected))
      << c.operation << " t=" << c.t << " s=" << c.s;
}

// Angles are in degrees, and letters work in both cases. The target 7 marks the cases without a
// value: 7/0, the logarithm of 0 or -1, the tangent at 90 and -270 and the unknown "~" all give 7
// back. Whole turns drop out: the cosine of 540 equals that of 180, which is -1.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeOperations,
    ::testing::Values(MakeCase{'+', 2, 3, 5}, MakeCase{'-', 2, 3, -1}, MakeCase{'*', 2, 3, 6},
                      MakeCase{'/', 3, 2, 1.5f}, MakeCase{'/', 7, 0, 7}, MakeCase{'=', 7, 3, 3},
                      MakeCase{'E', 7, 1, 2.7182817f}, MakeCase{'l', 7, 1, 0},
                      MakeCase{'L', 7, -1, 7}, MakeCase{'L', 7, 0, 7}, MakeCase{'S', 7, 90, 1},
                      MakeCase{'s', 7, 180, 0}, MakeCase{'S', 7, -90, -1},
                      MakeCase{'S', 7, 30, 0.5f}, MakeCase{'C', 7, 90, 0},
                      MakeCase{'c', 7, 540, -1}, MakeCase{'C', 7, 60, 0.5f},
                      MakeCase{'T', 7, 45, 1}, MakeCase{'T', 7, 180, 0}, MakeCase{'t', 7, 90, 7},
                      MakeCase{'T', 7, -270, 7}, MakeCase{'~', 7, 3, 7}),
    [](const auto& info) {
      // GoogleTest needs a distinct name for each case of a suite. The operator alone repeats, so
      // both operands go into the name too.
      return ::lumavert::testing::CaseName(info.param.t, info.param.operation, info.param.s);
    });

TEST(MakeOperationsTest, SineAndCosineAreExactAtTheQuarterTurns) {
  // A plain conversion to radians would leave a small remainder, for instance in the sine of 180,
  // because pi has no exact floating-point value. The target 9 is neither 0 nor 1 nor -1, so a
  // result that merely kept the target would fail as well.
  for (const float s : {0.0f, 90.0f, 180.0f, 270.0f, 360.0f, -180.0f}) {
    const float sine = ApplyMakeOperation('S', 9, s);
    const float cosine = ApplyMakeOperation('C', 9, s);
    EXPECT_TRUE(sine == 0 || sine == 1 || sine == -1) << s;
    EXPECT_TRUE(cosine == 0 || cosine == 1 || cosine == -1) << s;
  }
}

struct RelationCase {
  std::string relation;
  // p stands to the left of the relation and q to the right: LT with 2 and 3 asks whether 2 < 3.
  float p, q;
  bool jumps;
};

class JumpRelations : public ::testing::TestWithParam<RelationCase> {};

TEST_P(JumpRelations, DecideTheJump) {
  const RelationCase& c = GetParam();
  EXPECT_EQ(JumpCriterion(c.relation, c.p, c.q), c.jumps)
      << c.relation << " p=" << c.p << " q=" << c.q;
}

// EQ and NE compare with a tolerance: a difference of 0.000005 counts as equal and 0.0001 does
// not. NE gives the opposite answer, and the case of -0.000005 shows that the size of the
// difference counts, not its sign. GT and GE differ only at equality, as 3 against 3 shows.
INSTANTIATE_TEST_SUITE_P(
    Table, JumpRelations,
    ::testing::Values(RelationCase{"GT", 3, 3, false}, RelationCase{"GE", 3, 3, true},
                      RelationCase{"LT", 2, 3, true}, RelationCase{"LE", 4, 3, false},
                      RelationCase{"EQ", 0.000005f, 0, true}, RelationCase{"EQ", 0.0001f, 0, false},
                      RelationCase{"EQ", 1.000001f, 1, true}, RelationCase{"NE", 1.001f, 1, true},
                      RelationCase{"NE", -0.000005f, 0, false}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.param.p, info.param.relation, info.param.q);
    });

// --- the pre-scan ---

TEST(PreScan, FlagsReferredItemsLoadsTheirValuesAndStartsAfterTheSeparator) {
  const std::string body = KeyLine("A,B,C", "1 2 3", "12") + KeyLine("Other", "4 5 6", "13") +
                           Control("$INCREMENT#12,ITEM2...BY", "0.5") +
                           Control("$MAKE#12,ITEM3*#14,ITEM1") + KeyLine("Y", "7", "14") +
                           Control("$TAGS#12,ITEM2_#14,ITEM1");
  CommandFileContext t(kHeader + body);
  ScanCommandControls(t.context);
  const CMDTAB& table = t.context.cmdtab;
  EXPECT_FALSE(table.LINEFLAG(12, 1));
  EXPECT_TRUE(table.LINEFLAG(12, 2));
  EXPECT_TRUE(table.LINEFLAG(12, 3));
  EXPECT_EQ(table.LINEVAL(12, 2), 2.0f);
  EXPECT_EQ(table.LINEVAL(12, 3), 3.0f);
  EXPECT_EQ(table.LINEVAL(14, 1), 7.0f) << "a line after the control lines that act on it";
  EXPECT_FALSE(table.LINEFLAG(13, 1)) << "a label no control line names keeps its values";
  // The $TAGS line names label 12 and item 1, yet the tags hold 99 and 3 here: the scan does not
  // apply the line. ApplyTagsCommand sets the tags when the line is run.
  EXPECT_EQ(t.context.sigtab.TAG1.label, 99);
  EXPECT_EQ(t.context.sigtab.TAG2.item, 3);
  // Every item gets a table value that differs from the file's, so that each read tells which
  // source it came from: the flagged items 2 and 3 from the table, the unflagged item 1 from the
  // file.
  t.context.cmdtab.LINEVAL(12, 1) = 5.0f;
  t.context.cmdtab.LINEVAL(12, 2) = 9.0f;
  t.context.cmdtab.LINEVAL(12, 3) = 8.0f;
  EXPECT_EQ(ReadCommandValueTriple(t.context), (std::array<float, 3>{1, 9, 8}))
      << "the first line after the separator, its flagged items from the table";
  // Values from the table replace only the numbers returned; the record itself keeps the file's
  // text.
  EXPECT_EQ(AsWritten(t.files.commands->Record()), KeyLine("A,B,C", "1 2 3", "12"));
}

TEST(PreScan, FileWithoutSeparatorIsReadFromItsFirstLine) {
  const std::string first = KeyLine("A", "1", "12");
  CommandFileContext t(first + Control("$INCREMENT#12,ITEM1...BY", "1"));
  ScanCommandControls(t.context);
  ASSERT_TRUE(t.files.commands->Next());
  EXPECT_EQ(AsWritten(t.files.commands->Record()), first);
  EXPECT_TRUE(t.context.cmdtab.LINEFLAG(12, 1));
}

struct ScanRefusal {
  std::string name;
  std::string body;
  // A part of the logged ABORT message. Most cases stop at "of", before the name of the file.
  std::string text;
};

class PreScanRefusals : public ::testing::TestWithParam<ScanRefusal> {};

TEST_P(PreScanRefusals, EndTheRunNamingTheLine) {
  CommandFileContext t(kHeader + GetParam().body);
  // EndStatusOf gives the status with which the call ended the run, or nullopt if the call
  // returned. A refusal must end the run with 1.
  EXPECT_EQ(t.EndStatusOf([&] { ScanCommandControls(t.context); }), 1);
  EXPECT_NE(t.Log().find(GetParam().text), std::string::npos) << t.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreScanRefusals,
    ::testing::Values(
        ScanRefusal{"UnsetLabel",
                    KeyLine("A", "1", "12") + Control("$INCREMENT#??,ITEM1...BY", "1"),
                    "ABORT: Bad control line, the label in columns 12-13 is \"??\", not a number "
                    "from 10 to 99, in line 5 of"},
        ScanRefusal{"JumpToAMissingLabel",
                    KeyLine("A", "1", "12") + Control("$JUMP#30_IF#12,ITEM1.LT.", "5"),
                    "ABORT: No line carries the label 30 to jump to, in line 5 of"},
        ScanRefusal{"FlaggedItemWithoutItsValue",
                    KeyLine("A", "1", "12") + Control("$INCREMENT#12,ITEM2...BY", "1"),
                    "ABORT: Item 2 of label 12 is read by a control line, but line 4 of the file "
                    "being read holds 1 number, in line 5 of"},
        ScanRefusal{"LabelThatIsNotANumber", KeyLine("A", "1", "1x"),
                    "ABORT: The label is not a number in line 4 of"},
        // One set of values per label: a control line would give both lines the same values.
        ScanRefusal{"LabelOnTwoValueLines",
                    KeyLine("A", "1", "12") + KeyLine("B", "2", "12") +
                        Control("$INCREMENT#12,ITEM1...BY", "1"),
                    "ABORT: The label 12 of line 4 stands on a second value line, in line 5 of"},
        ScanRefusal{"LabelOnAControlLineAndAValueLine",
                    KeyLine("A", "1", "12") + Control("$INCREMENT#12,ITEM1...BY", "1", "12"),
                    "ABORT: The label 12 of line 4 stands on a second value line, in line 5 of"},
        // A label no value line carries holds the table's 0, which a scan never moves.
        ScanRefusal{"IncrementOfALabelNoValueLineCarries",
                    KeyLine("A", "1", "12") + Control("$INCREMENT#21,ITEM1...BY", "1"),
                    "ABORT: No value line carries the label 21 that this control line changes, "
                    "in line 5 of"},
        ScanRefusal{"MultiplyOfALabelOnlyABlockStartCarries",
                    "$" + std::string(73, ' ') + "#21\n" + KeyLine("A", "1", "12") +
                        Control("$MULTIPLY#21,ITEM1....BY", "2"),
                    "ABORT: No value line carries the label 21 that this control line changes, "
                    "in line 6 of"},
        ScanRefusal{"MakeFromALabelNoValueLineCarries",
                    KeyLine("A", "1", "12") + Control("$MAKE#12,ITEM1=#21,ITEM1"),
                    "ABORT: No value line carries the label 21 that this control line reads, in "
                    "line 5 of"},
        ScanRefusal{"TagOfALabelNoValueLineCarries",
                    KeyLine("A", "1", "12") + Control("$TAGS#12,ITEM1_#21,ITEM1"),
                    "ABORT: No value line carries the label 21 that this control line reads, in "
                    "line 5 of"},
        ScanRefusal{"TabBeforeTheColon",
                    KeyLine("A", "1", "12") + "$INCREMENT#12,ITEM1\t...BY: 1\n",
                    "ABORT: Bad control line, a tab stands in column 20, before the value field, "
                    "in line 5 of"}),
    [](const auto& info) { return info.param.name; });

// An operator or relation outside the tables acts by the catch-all rule (target unchanged, jump
// always); the pre-scan says so in SESSION.DAT, naming the line, and the run goes on.
struct ScanNote {
  std::string name;
  std::string control;
  std::string note;  // empty: none
};

class PreScanNotes : public ::testing::TestWithParam<ScanNote> {};

TEST_P(PreScanNotes, TellTheCatchAllRuleNamingTheLine) {
  CommandFileContext t(kHeader + KeyLine("A,B", "1 2", "12") + GetParam().control);
  EXPECT_EQ(t.EndStatusOf([&] { ScanCommandControls(t.context); }), std::nullopt) << t.Log();
  if (GetParam().note.empty()) {
    EXPECT_EQ(t.Log().find("Note:"), std::string::npos) << t.Log();
    return;
  }
  // The whole log is compared, so a second note or any other record would fail the test.
  EXPECT_EQ(t.Log(), "     Note: Line 5 of COMMAND.DAT, " + GetParam().note + "\n");
}

// The small "s" gets no note because it is a known operator; a small-letter relation, by contrast,
// is refused as a bad field. The jumps go to label 12, which the key line carries, so the check
// for a missing label does not end the run first.
INSTANTIATE_TEST_SUITE_P(
    Table, PreScanNotes,
    ::testing::Values(ScanNote{"UnsetOperator", Control("$MAKE#12,ITEM1~#12,ITEM2"),
                               "operator \"~\" leaves the target unchanged"},
                      ScanNote{"SmallLetterOperator", Control("$MAKE#12,ITEM1s#12,ITEM2"), ""},
                      ScanNote{"JumpWithoutRelation", Control("$JUMP#12_IF#12,ITEM1.XX.", "5"),
                               "relation \"XX\" jumps always"},
                      ScanNote{"BlankRelation", Control("$JUMP#12_IF#12,ITEM1.  .", "5"),
                               "relation \"  \" jumps always"},
                      ScanNote{"Relation", Control("$JUMP#12_IF#12,ITEM1.GE.", "5"), ""}),
    [](const auto& info) { return info.param.name; });

// --- execution, as the menu does it: read the control line, then run it ---

class ControlRun {
 public:
  ControlRun(const std::string& body, RunMode mode = RunMode::kZoom) : t(kHeader + body, mode) {
    if (mode != RunMode::kInteractive) ScanCommandControls(t.context);
  }
  // Reads the next record like the menu and runs `execute` on it.
  int Execute(int (*execute)(EngineContext&, std::string_view)) {
    RecordReader& file = *t.files.commands;
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros can be used only in functions
    // that return void.
    EXPECT_TRUE(file.Next());
    // The record is stored first because `execute` gets a view of CMDREC, not of the reader's
    // record, which a jump may change while the function runs.
    t.context.main.CMDREC = file.Record();
    return execute(t.context, t.context.main.CMDREC);
  }
  CommandFileContext t;
};

TEST(Execution, IncrementThreeTimesAddsToTheItemThatLaterReadsReturn) {
  const std::string increment = Control("$INCREMENT#12,ITEM2...BY", "0.5");
  // The labelled line comes last, so the three steps work on the 2 that the scan loaded ahead: 2 +
  // 3 * 0.5 = 3.5. Item 1 is named by no control line and comes from the file as 1.
  ControlRun run(increment + increment + increment + KeyLine("A,B", "1 2", "12"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.Execute(ExecuteIncrement), 1);
  EXPECT_EQ(ReadCommandValuePair(run.t.context), (std::array<float, 2>{1.0f, 3.5f}));
  const std::string line = "\n     Line#12_Item#2 is incremented by  0.50000E+00\n";
  EXPECT_EQ(run.t.Dialogue(), line + line + line);
}

// A step single precision cannot take (20 added to -1e19) or a factor applied to 0 leaves the
// item as it was, and a scan would repeat the same pass until the jump bound: the first such pass
// of each line is noted, naming the line.
struct UnchangedCase {
  std::string name;
  std::string lines;  // the labelled line and the control line after it
  int (*execute)(EngineContext&, std::string_view);
  std::string note;  // empty: none
};

class UnchangedItems : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedItems, AreNotedOnceALine) {
  ControlRun run(GetParam().lines);
  run.t.files.commands->Next();
  for (int pass = 0; pass < 3; ++pass) {
    run.Execute(GetParam().execute);
    // Steps back over the control line, so that the next pass reads the same record again, as a
    // scan's loop would.
    run.t.files.commands->Backspace();
  }
  if (GetParam().note.empty()) {
    EXPECT_EQ(run.t.Log().find("Note:"), std::string::npos) << run.t.Log();
    return;
  }
  // Three passes must leave exactly one note, as the whole log is compared.
  EXPECT_EQ(run.t.Log(), "     Note: Line 5 of COMMAND.DAT, " + GetParam().note + "\n");
}

// Near 1e19 neighbouring floats lie about 1.1e12 apart, so adding 20 changes nothing; near 1e6
// they lie 0.0625 apart and the step counts. A step of 0 leaves the item unchanged too but gets no
// note.
INSTANTIATE_TEST_SUITE_P(
    Table, UnchangedItems,
    ::testing::Values(
        UnchangedCase{"StepBelowThePrecision",
                      KeyLine("A", "-1e19", "12") + Control("$INCREMENT#12,ITEM1...BY", "20"),
                      ExecuteIncrement,
                      "adding 0.20000E+02 leaves Line#12_Item#1 at -0.10000E+20, unchanged in "
                      "single precision"},
        UnchangedCase{"FactorOfZero",
                      KeyLine("A", "0", "12") + Control("$MULTIPLY#12,ITEM1....BY", "2"),
                      ExecuteMultiply,
                      "multiplying by 0.20000E+01 leaves Line#12_Item#1 at 0.00000E+00, unchanged "
                      "in single precision"},
        UnchangedCase{"StepOfZero",
                      KeyLine("A", "5", "12") + Control("$INCREMENT#12,ITEM1...BY", "0"),
                      ExecuteIncrement, ""},
        UnchangedCase{"StepThatMoves",
                      KeyLine("A", "-1e6", "12") + Control("$INCREMENT#12,ITEM1...BY", "20"),
                      ExecuteIncrement, ""}),
    [](const auto& info) { return info.param.name; });

TEST(Execution, AmountFromAFlaggedLabelOnTheControlLineItself) {
  // Label 13 stands on the $MULTIPLY line, so its factor 2 is item 1 of label 13 in the table.
  // $MULTIPLY runs first and makes 1 * 2 = 2 of label 12; $INCREMENT then raises the factor to 3.
  ControlRun run(KeyLine("A", "1", "12") + Control("$MULTIPLY#12,ITEM1....BY", "2", "13") +
                 Control("$INCREMENT#13,ITEM1...BY", "1"));
  run.t.files.commands->Next();
  run.Execute(ExecuteMultiply);
  run.Execute(ExecuteIncrement);
  EXPECT_EQ(run.t.context.cmdtab.LINEVAL(13, 1), 3.0f);
  EXPECT_EQ(run.t.context.cmdtab.LINEVAL(12, 1), 2.0f);
}

TEST(Execution, MakeWithAnUndefinedOperationStillWritesItsLine) {
  // 6/0 has no value, so the target keeps its 6, and the dialogue reports that 6 as the value set.
  ControlRun run(KeyLine("A,B", "6 0", "12") + Control("$MAKE#12,ITEM1/#12,ITEM2"));
  run.t.files.commands->Next();
  run.Execute(ExecuteMake);
  EXPECT_EQ(run.t.context.cmdtab.LINEVAL(12, 1), 6.0f);
  EXPECT_EQ(run.t.Dialogue(), "\n     Line#12_Item#1 is set to  0.60000E+01\n");
}

TEST(Execution, MakeThatOverflowsEndsTheRun) {
  // The exponential of 1000 is far beyond the largest float, about 3.4e38. Unlike a division by
  // zero, which keeps the target, an overflow ends the run.
  ControlRun run(KeyLine("A,B", "6 1000", "12") + Control("$MAKE#12,ITEM1E#12,ITEM2"));
  run.t.files.commands->Next();
  EXPECT_EQ(run.t.EndStatusOf([&] { run.Execute(ExecuteMake); }), 1);
  EXPECT_NE(run.t.Log().find("ABORT: Line#12_Item#1 would overflow, in line 5 of"),
            std::string::npos)
      << run.t.Log();
}

TEST(Execution, TagsNameTheScanVariables) {
  ControlRun run(KeyLine("A,B", "6 1", "12") + Control("$TAGS#12,ITEM1_#12,ITEM2"));
  run.t.files.commands->Next();
  run.Execute(ApplyTagsCommand);
  EXPECT_EQ(run.t.context.sigtab.TAG1.label, 12);
  EXPECT_EQ(run.t.context.sigtab.TAG2.item, 2);
  EXPECT_EQ(run.t.Dialogue(), "\n     TAG1: Line#12_Item#1\n     TAG2: Line#12_Item#2\n");
}

class JumpModes : public ::testing::TestWithParam<RunMode> {};

TEST_P(JumpModes, JumpGoesToTheLabelledLineAndCountsInZoomOnly) {
  const std::string target = "$" + std::string(73, ' ') + "#20\n";
  ControlRun run(target + KeyLine("A", "2", "12") + Control("$JUMP#20_IF#12,ITEM1.LT.", "5") +
                     KeyLine("After", "9"),
                 GetParam());
  run.t.files.commands->Next();
  run.t.files.commands->Next();
  run.Execute(ExecuteJump);
  // The counter rises in both modes; only the line that shows the count is limited to zoom.
  EXPECT_EQ(run.t.context.main.JUMPCOUNT, 1);
  // The jump leaves the reader before the labelled line, not after it, so the next read returns
  // that line itself.
  ASSERT_TRUE(run.t.files.commands->Next());
  EXPECT_EQ(AsWritten(run.t.files.commands->Record()), target) << "the labelled line is read next";
  EXPECT_EQ(run.t.Dialogue(), "\n     JUMP criterion is satisfied. Jumping to Line#20\n");
  const std::string count =
      "     Count=00001    Control parameter=0.2000000E+01    Limit=0.5000000E+01\n";
  EXPECT_EQ(run.t.terminal.Guidance(), GetParam() == RunMode::kZoom ? count : "");
}

INSTANTIATE_TEST_SUITE_P(Modes, JumpModes, ::testing::Values(RunMode::kStep, RunMode::kZoom));

TEST(Execution, NoJumpReadsOnAfterTheJumpLine) {
  // 7 is not less than 5, so the jump is not taken: the count stays 0, nothing is shown, and the
  // next value read is the 9 of the line below.
  ControlRun run("$" + std::string(73, ' ') + "#20\n" + KeyLine("A", "7", "12") +
                 Control("$JUMP#20_IF#12,ITEM1.LT.", "5") + KeyLine("After", "9"));
  run.t.files.commands->Next();
  run.t.files.commands->Next();
  run.Execute(ExecuteJump);
  EXPECT_EQ(run.t.context.main.JUMPCOUNT, 0);
  EXPECT_EQ(ReadCommandValue(run.t.context), 9.0f);
  EXPECT_EQ(run.t.Dialogue(), "");
}

TEST(Execution, RefusedInInteractiveModeWithANote) {
  ControlRun run("", RunMode::kInteractive);
  // The record is passed directly, since there is no body to read it from. The refusal still
  // returns 1, as a successful step does, and the table keeps its 0.
  EXPECT_EQ(ExecuteIncrement(run.t.context, Control("$INCREMENT#12,ITEM1...BY", "1")), 1);
  EXPECT_NE(run.t.terminal.Screen().find("INCR is not allowed in the interactive mode"),
            std::string::npos)
      << run.t.terminal.Screen();
  EXPECT_EQ(run.t.context.cmdtab.LINEVAL(12, 1), 0.0f);
}

TEST(Execution, MakeWithAnUnsetOperatorLeavesTheTarget) {
  ControlRun run(KeyLine("A,B", "6 2", "12") + Control("$MAKE#12,ITEM1~#12,ITEM2"));
  run.t.files.commands->Next();
  // An unknown operator is no error at this point: the call returns 1 and the run can go on.
  EXPECT_EQ(run.Execute(ExecuteMake), 1);
  EXPECT_EQ(run.t.context.cmdtab.LINEVAL(12, 1), 6.0f);
}

TEST(Execution, JumpWithoutRelationJumpsAlways) {
  ControlRun run(KeyLine("A", "1", "12") + Control("$JUMP#12_IF#12,ITEM1.XX.", "5"));
  run.t.files.commands->Next();
  EXPECT_EQ(run.Execute(ExecuteJump), 1);
  EXPECT_EQ(run.t.context.main.JUMPCOUNT, 1);
  ASSERT_TRUE(run.t.files.commands->Next());
  EXPECT_EQ(AsWritten(run.t.files.commands->Record()), KeyLine("A", "1", "12"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
