// The command-file readers: value lines, texts, labels and control-line substitution, and the
// clear end of a run on every kind of bad line.
#include "engine/core/command_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "common/text.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::string kSeparator = "!!!!!\n";
const std::string kRemark = "! a remark line is never read\n";

std::string Join(std::initializer_list<float> values) {
  std::ostringstream text;
  for (const float v : values) text << v << ' ';
  return text.str();
}

// Flags items 1 and 3 of every label with the values 100+label and 300+label.
void FlagItemsOneAndThree(EngineContext& context) {
  for (int label = CMDTAB::kFirstLabel; label <= CMDTAB::kLastLabel; ++label) {
    context.cmdtab.LINEFLAG(label, 1) = true;
    context.cmdtab.LINEFLAG(label, 3) = true;
    context.cmdtab.LINEVAL(label, 1) = 100.0f + static_cast<float>(label);
    context.cmdtab.LINEVAL(label, 3) = 300.0f + static_cast<float>(label);
  }
}

struct ReaderCase {
  std::string name;
  std::string file;
  std::function<std::string(EngineContext&)> read;
  std::string expected;  // what the read returns, or a text of the ABORT when it ends the run
  bool ends = false;
};

std::string Triple(EngineContext& c) {
  const auto v = ReadCommandValueTriple(c);
  return Join({v[0], v[1], v[2]});
}
std::string Pair(EngineContext& c) {
  const auto v = ReadCommandValuePair(c);
  return Join({v[0], v[1]});
}
std::string Single(EngineContext& c) { return Join({ReadCommandValue(c)}); }
std::string Text4(EngineContext& c) { return "[" + ReadCommandText(c, 4) + "]"; }

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ReadsOrEndsTheRunNamingTheLine) {
  const ReaderCase& rc = GetParam();
  CommandFileContext t(rc.file);
  FlagItemsOneAndThree(t.context);
  std::string result;
  const auto status = t.EndStatusOf([&] { result = rc.read(t.context); });
  if (!rc.ends) {
    ASSERT_FALSE(status) << t.Dialogue();
    EXPECT_EQ(result, rc.expected);
    return;
  }
  ASSERT_EQ(status, 1);
  EXPECT_NE(t.Dialogue().find(rc.expected), std::string::npos) << t.Dialogue();
  EXPECT_NE(t.Log().find(rc.expected), std::string::npos) << t.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTable,
    ::testing::Values(
        ReaderCase{"FlaggedLabelledTripleTakesTableValues",
                   kRemark + KeyLine("Xc,Yc,Zc", "1.0 2.0 3.0", "12"), Triple, "112 2 312 "},
        ReaderCase{"LabelFiveNeverSubstitutes", KeyLine("Xc,Yc,Zc", "1 2 3", " 5"), Triple,
                   "1 2 3 "},
        ReaderCase{"LabelZeroNeverSubstitutes", KeyLine("Xc,Yc,Zc", "1 2 3", "00"), Triple,
                   "1 2 3 "},
        ReaderCase{"BlankLabelNeverSubstitutes", KeyLine("Xc,Yc,Zc", "1 2 3"), Triple, "1 2 3 "},
        ReaderCase{"ValuesSeparatedByCommas", KeyLine("Z", "1.5,-2E1"), Pair, "1.5 -20 "},
        ReaderCase{"LinesWithoutColonAreSkipped", "$ block start\n" + KeyLine("Z", "4"), Single,
                   "4 "},
        ReaderCase{"TextKeepsFourCharacters", KeyLine("Type", "CONVEX"), Text4, "[CONV]"},
        ReaderCase{"TextIsUpperCasedAndPadded", KeyLine("Type", "ab"), Text4, "[AB  ]"},
        // Passing over it would take the next line's word for this question's answer.
        ReaderCase{"BlankValueFieldEndsTheRun", KeyLine("Type", "") + KeyLine("Type", "  conv"),
                   Text4, "ABORT: Blank value where a word is read, in line 1 of", true},
        ReaderCase{"TabBeforeTheValueField", "\t" + KeyLine("Z", "4").substr(8), Single,
                   "ABORT: A tab stands in column 1, before the value field", true},
        ReaderCase{"TabsBetweenNumbers", KeyLine("Z", "4\t5"), Pair, "4 5 "},
        ReaderCase{"TextStopsBeforeColumn75", KeyLine("Type", std::string(46, ' ') + "AB"), Text4,
                   "[AB  ]"},
        ReaderCase{"TooFewNumbers", kSeparator + KeyLine("Xc,Yc,Zc", "1.0 2.0"), Triple,
                   "ABORT: 3 numbers expected in line 2 of", true},
        ReaderCase{"LabelIsNotReadAsAValue", KeyLine("Z", "1.0", "12"), Pair,
                   "ABORT: 2 numbers expected in line 1 of", true},
        ReaderCase{"NotANumber", KeyLine("Z", "1.0 abc"), Pair, "abc", true},
        ReaderCase{"NullValueIsTooFew", KeyLine("Z", "1.0,,3.0"), Triple, "3 numbers expected",
                   true},
        ReaderCase{"EndOfFileWhileLookingForAValue", kSeparator + kRemark, Single,
                   "ended after line 2 while a parameter line was expected", true},
        ReaderCase{"LabelThatIsNotDigits", KeyLine("Z", "1.0", "x1"), Single,
                   "ABORT: The label is not a number in line 1 of", true},
        // A value too long for its field pushes the "#" out of column 75.
        ReaderCase{"HashOutOfColumn75",
                   std::string(23, ' ') + "Z: 1.0" + std::string(46, ' ') + "#\n", Single,
                   "ABORT: The \"#\" belongs in column 75, after a value field of columns "
                   "26 to 74, in line 1 of",
                   true},
        ReaderCase{"SlashEndsTheNumbers", KeyLine("Z", "4 / 5 6"), Single, "4 "},
        ReaderCase{"TrailingCommaIsNoNumber", KeyLine("Z", "4,"), Single, "4 "},
        ReaderCase{"RepeatCountFillsThePair", KeyLine("Z", "2*4"), Pair, "4 4 "},
        ReaderCase{"OneNumberMore", KeyLine("Z", "1 2 3"), Pair,
                   "ABORT: 3 numbers where this line takes 2, in line 1 of", true},
        ReaderCase{"RepeatCountBeyondThePair", KeyLine("Z", "3*4"), Pair,
                   "ABORT: 3 numbers where this line takes 2, in line 1 of", true},
        ReaderCase{"DecimalComma", KeyLine("N", "1,5"), Single,
                   "ABORT: 2 numbers where this line takes 1 (a comma separates numbers: 1.5, "
                   "not 1,5), in line 1 of",
                   true},
        ReaderCase{"WordAfterTheNumbers", kRemark + KeyLine("L", "2560 2560 um"), Pair,
                   "ABORT: \"um\" stands after the 2 numbers this line takes, in line 2 of", true},
        // A value written one column too far left takes the "#" into the value field.
        ReaderCase{"HashPushedIntoTheValueField",
                   std::string(23, ' ') + "Z: 1.0" + std::string(44, ' ') + "#\n", Single,
                   "ABORT: The \"#\" belongs in column 75", true},
        ReaderCase{"ControlLineWhereANumberIsExpected",
                   kSeparator + ControlRecord("$INCREMENT#12,ITEM1...BY", "20") + KeyLine("Z", "4"),
                   Single,
                   "ABORT: A control line stands inside the block where a value is expected, in "
                   "line 2 of",
                   true},
        ReaderCase{"ControlLineWhereATextIsExpected",
                   ControlRecord("$JUMP#10_IF#12,ITEM1.LT.", "3") + KeyLine("Action", "E"), Text4,
                   "ABORT: A control line stands inside the block where a value is expected, in "
                   "line 1 of",
                   true},
        ReaderCase{"TextWithUnknownCharacter", kRemark + KeyLine("Type", "AB%"), Text4,
                   "Encountered unknown character(s) within COMMAND.DAT", true},
        ReaderCase{"TextWithUnknownCharacterNamesItsLine", kRemark + KeyLine("Type", "AB%"), Text4,
                   "In line 2 of", true}),
    [](const auto& info) { return info.param.name; });

// A control line's own value (its amount, factor or limit) is read from the "$" line itself.
TEST(ControlLineValue, IsReadFromTheControlLine) {
  CommandFileContext t(kSeparator + ControlRecord("$INCREMENT#12,ITEM1...BY", "2.5"));
  t.context.io.files->commands->Next();
  EXPECT_EQ(ReadControlLineValue(t.context), 2.5f);
}

TEST(ControlLineValue, HoldsOneNumber) {
  CommandFileContext t(ControlRecord("$MULTIPLY#12,ITEM1....BY", "2 3"));
  EXPECT_EQ(t.EndStatusOf([&] { ReadControlLineValue(t.context); }), 1);
  EXPECT_NE(t.Log().find("ABORT: 2 numbers where this line takes 1, in line 1 of"),
            std::string::npos)
      << t.Log();
}

// The numbers read lately are kept with their line, newest first, for the session log's check.
TEST(FileNumbers, AreTracedToTheirLine) {
  CommandFileContext t(KeyLine("RA,THETA", "1e30 -7") + KeyLine("Z", "7"));
  ReadCommandValuePair(t.context);
  ReadCommandValue(t.context);
  const std::optional<std::string> huge = LineOfFileNumber(t.context, -1e30);
  ASSERT_TRUE(huge);
  EXPECT_NE(huge->find("line 1 of"), std::string::npos) << *huge;
  EXPECT_NE(huge->find("RA,THETA: 1e30 -7"), std::string::npos) << *huge;
  // The magnitude counts: the log of -7 as |k| is traced to the 7 read last.
  EXPECT_NE(LineOfFileNumber(t.context, -7)->find("line 2 of"), std::string::npos);
  EXPECT_FALSE(LineOfFileNumber(t.context, 8));
}

// A refusal may name the line that holds its value, before the one being read: any line of the
// file counts as named, a line number alone or another file's line does not.
TEST(FileNumbers, ATextNamesALineOfTheFileByNumberAndName) {
  CommandFileContext t(KeyLine("NA,FL", "0.1 1e19") + KeyLine("Z", "4000"));
  ReadCommandValuePair(t.context);
  ReadCommandValue(t.context);
  const RecordReader& file = *t.context.io.files->commands;
  const std::string line2 = LineName(file);  // "line 2 of " and the file's name
  const std::string name = line2.substr(line2.find(" of ") + 4);
  EXPECT_TRUE(NamesLineOf(file, "FL=1e19 is refused, in line 1 of " + name + ": NA,FL"));
  EXPECT_TRUE(NamesLineOf(file, "in line 2 of " + name));
  EXPECT_FALSE(NamesLineOf(file, "line 2 is left over after the block of line 1"));
  EXPECT_FALSE(NamesLineOf(file, "in line 3 of STACK.STK"));
  EXPECT_FALSE(NamesLineOf(file, "the line of " + name));
  // The line just read, with its text, for a refusal that comes after later lines.
  EXPECT_EQ(CommandLineJustRead(t.context),
            "line 2 of " + name + ": " + std::string(TrimTrailingSpaces(file.Record())));
}

TEST(KeyReaders, ReadImportedFileWithoutLabelsOrSubstitution) {
  CommandFileContext t("");
  FlagItemsOneAndThree(t.context);
  RecordReader stack = RecordReader::FromText("header line\n" + KeyLine("Layers", "glass", "12") +
                                              KeyLine("N", "1.5 0.0 7", "12"));
  EXPECT_EQ(ReadKeyString(t.context, stack, 5), "GLASS");
  EXPECT_EQ(ReadKeyRealTriple(t.context, stack), (std::array<float, 3>{1.5f, 0.0f, 7.0f}));
}

// A system or stack file keeps alternatives as remarks too: a "!" line is passed over whatever
// stands in its column 25 and its label columns.
TEST(KeyReaders, PassOverRemarksWithAColonInColumn25) {
  CommandFileContext t("");
  RecordReader stack = RecordReader::FromText(
      "!" + KeyLine("Layers", "metal", "xy").substr(1) + KeyLine("Layers", "glass") + "!" +
      KeyLine("N", "9 9 9").substr(1) + KeyLine("N", "1.5 0.0 7"));
  EXPECT_EQ(ReadKeyString(t.context, stack, 5), "GLASS");
  EXPECT_EQ(ReadKeyRealTriple(t.context, stack), (std::array<float, 3>{1.5f, 0.0f, 7.0f}));
  EXPECT_EQ(stack.RecordNumber(), 4);
}

TEST(KeyReaders, UnknownCharacterInImportedFileEndsTheRunNamingTheLine) {
  CommandFileContext t("");
  RecordReader stack = RecordReader::FromText(KeyLine("Name", "a&b"));
  EXPECT_EQ(t.EndStatusOf([&] { ReadKeyString(t.context, stack, 4); }), 1);
  EXPECT_NE(t.Dialogue().find("ABORT: Unknown character(s) in line 1"), std::string::npos)
      << t.Dialogue();
}

TEST(IntegerParameters, TruncateTowardZero) {
  CommandFileContext t(KeyLine("NMAX,NMAY", "2.9 -2.9"));
  const auto v = ReadCommandValuePair(t.context);
  EXPECT_EQ(TruncateToInteger(t.context, v[0]), 2);
  EXPECT_EQ(TruncateToInteger(t.context, v[1]), -2);
}

struct UnwholeCase {
  const char* name;
  const char* value;
  const char* says;
};

class IntegerParameterRefused : public ::testing::TestWithParam<UnwholeCase> {};

// Beyond the int range there is no int; a fraction with no whole part would be cut to the 0
// that means none (no layers, the identifier 00).
TEST_P(IntegerParameterRefused, EndsTheRunNamingTheLine) {
  CommandFileContext t(kRemark + KeyLine("NMAX", GetParam().value));
  const float v = ReadCommandValue(t.context);
  EXPECT_EQ(t.EndStatusOf([&] { TruncateToInteger(t.context, v); }), 1);
  EXPECT_NE(t.Dialogue().find(GetParam().says), std::string::npos) << t.Dialogue();
}

INSTANTIATE_TEST_SUITE_P(
    Values, IntegerParameterRefused,
    ::testing::Values(
        UnwholeCase{"BeyondTheIntRange", "3E9", "too large for a whole number in line 2"},
        UnwholeCase{"Tiny", "1e-30",
                    "The value 1.0000000E-30 has no whole part, where a whole number is asked, "
                    "in line 2"},
        UnwholeCase{"NegativeHalf", "-0.5",
                    "The value -5.0000000E-01 has no whole part, where a whole number is asked, "
                    "in line 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Labels, BlankDigitsOrNothing) {
  const auto label = [](const std::string& columns76) {
    return LabelOf(std::string(75, ' ') + columns76);
  };
  EXPECT_EQ(label(""), 0);
  EXPECT_EQ(label("42"), 42);
  EXPECT_EQ(label(" 7"), 7);
  EXPECT_EQ(label("??"), std::nullopt);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
