/*
 * Checks the record behind a $-line in both directions: DollarCommand parses typed or stored text
 * into kind, labels, items, operator and value, and Format writes it again for the command file,
 * for display or in part. The fixed form has a 25-column head, a 49-column value field and '#' at
 * column 75. Text that this form cannot hold comes back as typed, and unset fields keep visible
 * marks. Lengths are held in wavelengths, so parsing a value with a unit depends on the wavelength
 * given beforehand. The last test covers the array that owns the records.
 */
#include "frontend/base/core/dollar_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "tests/support/case_names.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// A full $-line: the 25-column head, the value field padded to 49, '#' and the label.
std::string Line(const std::string& head, const std::string& value, const std::string& label) {
  // The value may have at most 49 characters, since the subtraction is unsigned and would wrap
  // beyond that. A head of 25 and a field of 49 put '#' in column 75.
  return head + value + Blanks(49 - value.size()) + "#" + label;
}

struct RoundTripCase {
  std::string name;
  std::string line;  // as written in mode 0, with its own label
  int type;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class DollarRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Every kind is read back from its own line and written again character for character, also
// with unset fields, which must keep their "??" and "?" for the checker.
TEST_P(DollarRoundTripTest, ReadsAndWritesTheSameLine) {
  const std::string& line = GetParam().line;
  // Stops the test before line[74] could be read from a shorter text.
  ASSERT_GE(line.size(), 75u);
  EXPECT_EQ(line[0], '$');
  EXPECT_EQ(line[74], '#') << "column 75";
  DollarCommand command(line);
  EXPECT_EQ(command.type, GetParam().type);
  EXPECT_EQ(command.ownLabel, -1) << "the readers set the own label, not the parser";
  // A line of 77 characters is 75 fixed columns and a two-digit label, which starts at index 75.
  // Without a label the record keeps -1, and Format then ends the line at '#'.
  command.ownLabel = line.size() == 77 ? std::stoi(line.substr(75)) : -1;
  EXPECT_EQ(command.Format(kDollarCommandFile), line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DollarRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Increment", Line("$INCREMENT#12,ITEM1...BY:", " 0.5", "20"),
                      kDollarIncrement},
        RoundTripCase{"Multiply", Line("$MULTIPLY#15,ITEM3....BY:", " 1.1", ""), kDollarMultiply},
        RoundTripCase{"Jump", Line("$JUMP#10_IF#12,ITEM2.GT.:", " 100", "11"), kDollarJump},
        RoundTripCase{"Tags", "$TAGS#12,ITEM1_#13,ITEM2:" + Blanks(49) + "#", kDollarTags},
        RoundTripCase{"Make", "$MAKE#12,ITEM1*#13,ITEM2:" + Blanks(49) + "#30", kDollarMake},
        RoundTripCase{"None", "$" + Blanks(73) + "#", kDollarNone},
        RoundTripCase{"UnsetIncrement", Line("$INCREMENT#??,ITEM1...BY:", " 0.5", ""),
                      kDollarIncrement},
        RoundTripCase{"UnsetMultiplyItem", Line("$MULTIPLY#15,ITEM?....BY:", " 2", ""),
                      kDollarMultiply},
        RoundTripCase{"UnsetJump", Line("$JUMP#??_IF#12,ITEM?.XX.:", " 0", ""), kDollarJump},
        RoundTripCase{"UnsetTags", "$TAGS#??,ITEM1_#13,ITEM?:" + Blanks(49) + "#", kDollarTags},
        RoundTripCase{"UnsetMake", "$MAKE#12,ITEM?~#??,ITEM2:" + Blanks(49) + "#", kDollarMake},
        RoundTripCase{"ExponentValue", Line("$MULTIPLY#15,ITEM1....BY:", " 1E-07", ""),
                      kDollarMultiply}),
    [](const auto& info) { return info.param.name; });

// The texts are short forms on purpose: the field has to be moved to its fixed column by Format
// and cannot just be copied from where it was typed.
struct ColumnCase {
  std::string text;  // parsed and written again
  int column;        // 1-based, where the engine reads the field
  std::string field;
};

class DollarColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(DollarColumnTest, PutsEachFieldWhereTheEngineReadsIt) {
  const std::string line = DollarCommand(GetParam().text).Format(kDollarCommandFile);
  // The column counts from 1 and substr from 0. In "$I#41,ITEM2:" the word grows to $INCREMENT,
  // which fills 10 columns, and '#' takes column 11, so the label starts at column 12.
  EXPECT_EQ(line.substr(GetParam().column - 1, GetParam().field.size()), GetParam().field) << line;
}

// Shortened kinds, blanks in place of the underscore and items without the word ITEM are all read
// here. "$T#47,1,#48,3" is written with its labels at columns 7 and 17 and its items at 14 and 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, DollarColumnTest,
    ::testing::Values(ColumnCase{"$I#41,ITEM2:", 12, "41"}, ColumnCase{"$I#41,ITEM2:", 19, "2"},
                      ColumnCase{"$MU#42,ITEM3:", 11, "42"}, ColumnCase{"$MU#42,ITEM3:", 18, "3"},
                      ColumnCase{"$MAKE#43,ITEM1-#44,ITEM2:", 7, "43"},
                      ColumnCase{"$MAKE#43,ITEM1-#44,ITEM2:", 14, "1"},
                      ColumnCase{"$MAKE#43,ITEM1-#44,ITEM2:", 15, "-"},
                      ColumnCase{"$MAKE#43,ITEM1-#44,ITEM2:", 17, "44"},
                      ColumnCase{"$MAKE#43,ITEM1-#44,ITEM2:", 24, "2"},
                      ColumnCase{"$J#45 IF#46,ITEM3 .LE.:1", 7, "45"},
                      ColumnCase{"$J#45 IF#46,ITEM3 .LE.:1", 13, "46"},
                      ColumnCase{"$J#45 IF#46,ITEM3 .LE.:1", 20, "3"},
                      ColumnCase{"$J#45 IF#46,ITEM3 .LE.:1", 21, ".LE."},
                      ColumnCase{"$T#47,1,#48,3", 7, "47"}, ColumnCase{"$T#47,1,#48,3", 14, "1"},
                      ColumnCase{"$T#47,1,#48,3", 17, "48"}, ColumnCase{"$T#47,1,#48,3", 24, "3"},
                      ColumnCase{"$I#41,ITEM2:7", 25, ": 7"}),
    [](const auto& info) {
      // Several cases share one text and differ in the column alone, so the column is passed into
      // the test name as well.
      return ::lumavert::testing::CaseName(info.index, info.param.text, "column",
                                           info.param.column);
    });

// Pairs a typed text with the line expected for the command file; the two are equal where the text
// has to survive unchanged.
struct ParseCase {
  std::string name;
  std::string text;
  std::string line;  // Format(0) of the parsed record
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class DollarParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DollarParseTest, WritesTheNormalLine) {
  EXPECT_EQ(DollarCommand(GetParam().text).Format(kDollarCommandFile), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DollarParseTest,
    ::testing::Values(
        ParseCase{"EmptyControlLine", "$#", "$" + Blanks(73) + "#"},
        ParseCase{"BlanksAndCaseDoNotMatter", "$ increment # 12 , item 1 ... by : 0.5",
                  Line("$INCREMENT#12,ITEM1...BY:", " 0.5", "")},
        ParseCase{"BareMultiply", "$M", Line("$MULTIPLY#??,ITEM?....BY:", " 0", "")},
        ParseCase{"UnknownRelation", "$JUMP#10_IF#12,ITEM2.NE.:5",
                  Line("$JUMP#10_IF#12,ITEM2.XX.:", " 5", "")},
        ParseCase{"UnknownMakeOperator",
                  "$MAKE#12,ITEM1%#13,ITEM2:", "$MAKE#12,ITEM1~#13,ITEM2:" + Blanks(49) + "#"},
        // A '?' typed as the operator is no unset field: the labels and items
        // behind it stay where they were.
        ParseCase{"QuestionMarkAsMakeOperator",
                  "$MAKE#12,ITEM1?#13,ITEM2:", "$MAKE#12,ITEM1~#13,ITEM2:" + Blanks(49) + "#"},
        ParseCase{"QuestionMarksAsMakeOperator",
                  "$MAKE#12,ITEM1??#13,ITEM2:", "$MAKE#12,ITEM1~#13,ITEM2:" + Blanks(49) + "#"},
        ParseCase{"SignIsNoDigit", "$INCREMENT#12,ITEM1...BY:-5",
                  Line("$INCREMENT#12,ITEM1...BY:", " -5", "")},
        ParseCase{"LabelOutOfRange", "$INCREMENT#150,ITEM4...BY:1",
                  Line("$INCREMENT#??,ITEM?...BY:", " 1", "")},
        // Once wrapped modulo 65536 into the valid label 10.
        ParseCase{"HugeLabelStaysInvalid", "$INCREMENT#65546,ITEM1...BY:1",
                  Line("$INCREMENT#??,ITEM1...BY:", " 1", "")},
        // A word that is no kind is text the user typed: it stays as typed.
        ParseCase{"UnknownKind", "$QUIT#12", "$QUIT#12"},
        ParseCase{"ValueStopsAtHash", "$INCREMENT#12,ITEM1...BY:2#99",
                  Line("$INCREMENT#12,ITEM1...BY:", " 2", "")},
        // A word or a number typed into a kind's fields, which its fixed form has no place for,
        // stays as typed: written in the fixed form, it would be lost.
        ParseCase{"WordInTheTagsHead",
                  "$TAGS#12,ITEM1_#99,ITEM3word000d:", "$TAGS#12,ITEM1_#99,ITEM3word000d:"},
        ParseCase{"WordInTheTagsValueField", "$TAGS#12,ITEM1_#13,ITEM2: scan of FL",
                  "$TAGS#12,ITEM1_#13,ITEM2: scan of FL"},
        ParseCase{"WordInTheMakeHead",
                  "$MAKE#12,ITEM1*#13,ITEM2 note:", "$MAKE#12,ITEM1*#13,ITEM2 note:"},
        ParseCase{"WordInTheMultiplyHead", "$MULTIPLY#15,ITEM3 twice.BY: 1.1",
                  "$MULTIPLY#15,ITEM3 twice.BY: 1.1"},
        ParseCase{"WordBehindTheIncrementValue", "$INCREMENT#12,ITEM1...BY: 20 steps",
                  "$INCREMENT#12,ITEM1...BY: 20 steps"},
        ParseCase{"NumberTooManyInTheJumpHead", "$JUMP#10_IF#12,ITEM1.LT.7: 4020",
                  "$JUMP#10_IF#12,ITEM1.LT.7: 4020"},
        // What the fixed form writes again is read in any case and with any blanks.
        ParseCase{"JumpInLowerCase", "$jump # 10 _ if # 12 , item 1 .lt. : 4020",
                  Line("$JUMP#10_IF#12,ITEM1.LT.:", " 4020", "")},
        ParseCase{"MakeWithALetterOperator",
                  "$MAKE#12,ITEM1E#13,ITEM2:", "$MAKE#12,ITEM1E#13,ITEM2:" + Blanks(49) + "#"},
        ParseCase{"IncrementInMillimetres", "$INCREMENT#12,ITEM1...BY: 20mm",
                  Line("$INCREMENT#12,ITEM1...BY:", " 20", "")}),
    [](const auto& info) { return info.param.name; });

TEST(DollarCommand, ParsedFieldsByKind) {
  // For a jump, firstLabel is the number after JUMP and secondLabel the one after IF. The item
  // behind the IF label is still firstItem, since a jump has just one.
  const DollarCommand jump("$JUMP#10_IF#12,ITEM2.GE.:3");
  EXPECT_EQ(jump.firstLabel, 10);
  EXPECT_EQ(jump.secondLabel, 12);
  EXPECT_EQ(jump.firstItem, 2);
  EXPECT_EQ(jump.relation, kRelationGe);
  EXPECT_DOUBLE_EQ(jump.value, 3.0);
  const DollarCommand make("$MAKE#12,ITEM1=#13,ITEM2:");
  EXPECT_EQ(make.makeOperator, '=');
  EXPECT_EQ(make.secondLabel, 13);
  EXPECT_EQ(make.secondItem, 2);
  const DollarCommand bare("$M");
  EXPECT_EQ(bare.type, kDollarMultiply);
  EXPECT_EQ(bare.firstLabel, -1);
  EXPECT_EQ(bare.firstItem, -1);
  const DollarCommand defaults;
  EXPECT_EQ(defaults.type, kDollarNone);
  EXPECT_EQ(defaults.firstLabel, 0);
  EXPECT_DOUBLE_EQ(defaults.wavelength, 1.0);
}

TEST(DollarCommand, ValueWithUnitIsHeldInWavelengths) {
  // The second argument is the wavelength in millimetres: 0.5 mm divided by 0.0005 mm gives the
  // 1000 wavelengths held in the record.
  DollarCommand command("$INCREMENT#12,ITEM1...BY: 0.5 mm", 0.0005);
  EXPECT_DOUBLE_EQ(command.value, 1000.0);
  // SetUnit leaves the stored value alone and changes how it is shown. The value and display forms
  // convert it back, here 1000 * 0.0005 = 0.5 mm.
  command.SetUnit("mm");
  EXPECT_EQ(command.Format(kDollarValue), " 0.5 mm");
  EXPECT_EQ(command.Format(kDollarHead), "$INCREMENT#12,ITEM1...BY:");
  EXPECT_EQ(command.Format(kDollarCommandFile), Line("$INCREMENT#12,ITEM1...BY:", " 1000", ""));
  EXPECT_EQ(command.Format(kDollarDisplay), Line("$INCREMENT#12,ITEM1...BY:", " 0.5 mm", ""));
  command.SetUnit("lambda");
  // In wavelengths no unit name is written, but the blank that separates it from the number
  // remains.
  EXPECT_EQ(command.Format(kDollarValue), " 1000 ");
  command.SetUnit("nm");
  // 1000 wavelengths of 0.0005 mm are 0.5 mm, or 500000 nm.
  EXPECT_EQ(command.Format(kDollarValue), " 500000 nm");
}

struct ValueCase {
  std::string text;
  double wavelength, value;
};

class ParseValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ParseValueTest, ConvertsLengthsIntoWavelengths) {
  DollarCommand command;
  // Has to be set before ParseValue, which uses it to convert a length; the value is not
  // recomputed when the wavelength changes afterwards.
  command.wavelength = GetParam().wavelength;
  command.ParseValue(GetParam().text);
  EXPECT_DOUBLE_EQ(command.value, GetParam().value);
}

// Unit names are read in any case: "0.25UM" is 0.00025 mm, and divided by 0.0005 gives 0.5. A bare
// number counts as wavelengths already and is taken unchanged. Text that does not begin with a
// number, such as "mm5", gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseValueTest,
    ::testing::Values(ValueCase{"0.5mm", 0.0005, 1000}, ValueCase{"0.25UM", 0.0005, 0.5},
                      ValueCase{"632.8nm", 0.0006328, 1}, ValueCase{"2.5", 0.0005, 2.5},
                      ValueCase{"-1E-3", 1, -0.001}, ValueCase{"mm5", 0.5, 0}, ValueCase{"", 1, 0}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.text); });

// The three predicates overlap in one kind: a jump has a value and also a second label, while TAGS
// and MAKE have second fields but no value.
TEST(DollarCommand, KindsWithValuesAndSecondFields) {
  struct Kind {
    const char* text;
    bool valued, jumpTagsOrMake, tagsOrMake;
  };
  // "$M" is read as MULTIPLY, so MAKE needs at least "$MA" to be told apart from it.
  for (const Kind& kind : {Kind{"$#", false, false, false}, Kind{"$I", true, false, false},
                           Kind{"$M", true, false, false}, Kind{"$J", true, true, false},
                           Kind{"$T", false, true, true}, Kind{"$MA", false, true, true}}) {
    const DollarCommand command(kind.text);
    EXPECT_EQ(command.IsValued(), kind.valued) << kind.text;
    EXPECT_EQ(command.IsJumpTagsOrMake(), kind.jumpTagsOrMake) << kind.text;
    EXPECT_EQ(command.IsTagsOrMake(), kind.tagsOrMake) << kind.text;
    if (!kind.valued) {
      EXPECT_EQ(command.Format(kDollarValue), "") << kind.text;
    }
  }
}

// An own label outside 10..99 is left unwritten and kept in the record for the checker; it is
// never folded into another label.
// Above 99 the writer logs the label it leaves out, with the line; a display of the line (the
// checker's) logs nothing, since the checker reports the label itself.
TEST(DollarCommand, OwnLabelOutsideRangeIsNotWrittenNorChanged) {
  DollarCommand command("$TAGS#12,ITEM1_#13,ITEM2:");
  for (const int label : {5, 100, 105, 123}) {
    // Created anew for each label, so the messages of one pass are not counted in the next.
    LogCapture log;
    command.ownLabel = label;
    // Both forms leave the label out, yet one message at most is expected below, because the
    // display form adds none of its own.
    EXPECT_EQ(command.Format(kDollarCommandFile), "$TAGS#12,ITEM1_#13,ITEM2:" + Blanks(49) + "#");
    EXPECT_EQ(command.Format(kDollarDisplay), "$TAGS#12,ITEM1_#13,ITEM2:" + Blanks(49) + "#");
    EXPECT_EQ(command.ownLabel, label);
    // The message carries the line without its padding and '#'. Label 5 is also left out, but
    // without a message, as it is not above 99.
    const std::vector<std::string> expected =
        label > 99 ? std::vector<std::string>{FormatC("000 ERROR Label %d is above 99 and is not "
                                                      "written: $TAGS#12,ITEM1_#13,ITEM2:",
                                                      label)}
                   : std::vector<std::string>{};
    EXPECT_EQ(log.Messages(), expected) << label;
  }
}

TEST(DollarCommandArray, AddGetAndListTags) {
  DollarCommandArray commands;
  EXPECT_EQ(commands.ListTags(), "");
  commands.AddFromText("$#");
  EXPECT_EQ(commands.ListTags(), "");
  // AddFromText returns a reference to the new record, which lets the label be set at once. It is
  // used here before the next record is added.
  commands.AddFromText("$INCREMENT#12,ITEM1...BY:1").ownLabel = 20;
  commands.AddFromText("$TAGS#12,ITEM1_#13,ITEM2:").ownLabel = 123;
  commands.AddFromText("$J").ownLabel = 31;
  // Label 123 is skipped because it lies outside 10..99, and the "$#" record has no label of its
  // own. The others are listed in the order they were added.
  EXPECT_EQ(commands.ListTags(), "#20,31");
  // An index below zero or equal to the size gives a null pointer, so callers can test the result
  // instead of the range.
  EXPECT_EQ(commands.GetAt(-1), nullptr);
  EXPECT_EQ(commands.GetAt(commands.GetSize()), nullptr);
  // An ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(commands.GetAt(3), nullptr);
  EXPECT_EQ(commands.GetAt(3)->type, kDollarJump);
  EXPECT_DOUBLE_EQ(commands.GetAt(1)->wavelength, 1.0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
