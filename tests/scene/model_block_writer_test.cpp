/*
 * Turns models into script lines and compares them with the text expected, down to single columns.
 * A line has a prompt that ends with ':' in column 25, the values after it, a '#' in column 75
 * when they fit, and then perhaps a two-digit label. The tests go from one value field to whole
 * groups and blocks, and cover the conditions, prompts, labels and messages on the way. Writing is
 * not free of side effects: it can tidy a label, a file name or the local wavelength in the model,
 * so several tests look at the model again afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scene/core/model3d.h"
#include "tests/support/command_lines.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::HashColumnRecord;
using testing::LoadModelFixture;
using testing::LogCapture;
using testing::ParseModelText;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The value field of a written parameter line: from column 26 up to the blanks before the '#'.
std::string ValueField(const std::string& line) {
  // The search runs from the right, so that a '#' within the values is not taken for the closing
  // one.
  const size_t hash = line.rfind('#');
  std::string field = line.substr(25, hash - 25);
  // In a blank field nothing is found and npos + 1 wraps to 0, so the whole field is erased and an
  // empty string returned.
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// Puts a single parameter, which the declaration must name X, on the only line of an active group.
// The wavelength matters just for lengths written without a unit.
std::string WrittenField(const std::string& declaration, const std::string& unit,
                         double wavelength = 0.00063) {
  CModel3D model = ParseModelText(declaration + "\ndgrp 1 G\ndlin L \"Value\" X\n");
  model.wavelength = wavelength;
  return ValueField(model.FormatParameterLine("L", unit, "G", 0, ""));
}

struct FieldCase {
  const char* name;
  const char* declaration;
  const char* unit;
  const char* field;
};

class ValueFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ValueFieldTable, WritesTheFieldOfItsKind) {
  EXPECT_EQ(WrittenField(GetParam().declaration, GetParam().unit), GetParam().field);
}

// Real numbers carry eight significant digits and switch to an exponent when very small or large.
// A length of 1 mm is 1 / 0.00063 = 1587.3016 wavelengths, or 1000.0000um; "local" picks the
// model's own unit, here mm. An enum without codes is written as the first letter of its name, G
// for Gauss.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueFieldTable,
    ::testing::Values(FieldCase{"One", "double X 1.0", "", "  1.0000000"},
                      FieldCase{"MinusTwoAndAHalf", "double X -2.5", "", " -2.5000000"},
                      FieldCase{"Tiny", "double X 1E-7", "", "  1.0000000E-07"},
                      FieldCase{"Large", "double X 123456789", "", "  1.2345679E+08"},
                      FieldCase{"LengthInWavelengths", "leng X 1", "", "  1587.3016"},
                      FieldCase{"LengthNamedLambda", "leng X 1", "lambda", "  1587.3016"},
                      FieldCase{"LengthInMm", "leng X 1", "mm", "  1.0000000mm"},
                      FieldCase{"LengthInUm", "leng X 1", "um", "  1000.0000um"},
                      FieldCase{"LengthInNm", "leng X 0.5", "nm", "  500000.00nm"},
                      FieldCase{"LengthInModelUnit", "leng X 1", "local", "  1.0000000mm"},
                      FieldCase{"Integer", "int X 7", "", " 7"},
                      FieldCase{"Bool", "bool X 1", "", " 1"},
                      FieldCase{"EnumCode", "enum X Thin,Thick T,K", "", " T"},
                      FieldCase{"EnumWithoutCodes", "enum X Gauss,Flat", "", " G"},
                      FieldCase{"Text", "string X abc", "", " abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockWriter, LocalWavelengthScalesLengthsAfterItButNotTheDistance) {
  CModel3D model = ParseModelText(
      "double LOCLAMBDA 1.5\nleng distance 1\nleng L 1\ndgrp 1 G\n"
      "dlin A \"Local\" LOCLAMBDA\ndlin B \"Distance\" distance\ndlin C \"Length\" L\n");
  // Distance is 1 / 0.5 = 2 wavelengths. L is multiplied by the local 1.5 as well, giving 3, which
  // is the reverse of the division done when a block is read.
  model.wavelength = 0.5;
  std::vector<std::string> lines;
  model.WriteGroup("", lines, 0, "");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ValueField(lines[0]), "  1.5000000");
  EXPECT_EQ(ValueField(lines[1]), "  2.0000000");
  EXPECT_EQ(ValueField(lines[2]), "  3.0000000");
  // A length in a unit is a length: the local factor does not touch it.
  lines.clear();
  model.WriteGroup("mm", lines, 0, "");
  EXPECT_EQ(ValueField(lines[2]), "  1.0000000mm");
}

// The factor is what the model keeps for scaling lengths, the field is what the script shows, and
// the text is what the parameter holds afterwards.
struct LocalCase {
  const char* name;
  const char* value;
  double factor;
  const char* field;
  const char* text;
};

class LocalWavelengthTable : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalWavelengthTable, TakesTheMagnitudeOrOne) {
  CModel3D model = ParseModelText(std::string("double LOCLAMBDA ") + GetParam().value +
                                  "\ndgrp 1 G\ndlin L \"Local\" LOCLAMBDA\n");
  // Formatting the line is what sets localWavelength and corrects the parameter, so it has to come
  // before the two checks below. Zero becomes 1, which leaves lengths unscaled, and -2 becomes 2.
  EXPECT_EQ(ValueField(model.FormatParameterLine("L", "", "G", 0, "")), GetParam().field);
  EXPECT_EQ(model.localWavelength, GetParam().factor);
  EXPECT_EQ(model.GetParameterString("LOCLAMBDA"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, LocalWavelengthTable,
                         ::testing::Values(LocalCase{"Zero", "0", 1.0, "  1.0000000", "1"},
                                           LocalCase{"MinusTwo", "-2", 2.0, "  2.0000000", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The prompt field of columns 1 to 25.
std::string Prompt(const std::string& text) { return Blanks(24 - text.size()) + text + ":"; }

TEST(BlockWriter, WritesAFixtureBlockCharacterForCharacter) {
  CModel3D model = LoadModelFixture("blocks/focus_lens.m3d");
  model.wavelength = 0.00063;
  // The number fills the prompt of PAIR's line, which is expected as "Surface 03" near the end of
  // the block.
  model.FindGroup("PAIR")->instanceNumber = 3;
  model.FindGroup("MAIN")->FindLine("FL")->label = 12;
  model.FindGroup("MAIN")->FindLine("NA")->label = 115;  // keeps its last two digits
  std::vector<std::string> lines;
  model.WriteGroups("", lines, 0, "");

  // A block opens with two remark lines and a $-line even though nothing was added to the model.
  // The key and subkey lines follow, then the groups in model order. The focal length of 158730.16
  // wavelengths is 100 mm at 0.00063.
  const std::vector<std::string> expected = {
      "!" + Blanks(73) + "#",
      "!Remarks:" + Blanks(65) + "#",
      "$" + Blanks(73) + "#",
      Prompt("Perfect lens") + " LENS" + Blanks(26) + Blanks(8) + "(Units=mm)#",
      Prompt("Focusing") + " PFOC" + Blanks(44) + "#",
      HashColumnRecord(Prompt("Focal length") + "  158730.16") + "12",
      HashColumnRecord(Prompt("Aperture, count") + "  0.25000000 3") + "15",
      HashColumnRecord(Prompt("Mode") + " T"),
      Prompt("Title") + " abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv#",
      HashColumnRecord(Prompt("Surface 05") + " 3"),
      HashColumnRecord(Prompt("Surface 03") + " 3"),
  };
  EXPECT_EQ(lines, expected);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (i != 5 && i != 6) {
      EXPECT_EQ(lines[i].size(), 75u) << lines[i];
    }
  }
  // Writing cuts 115 down to 15 in the model too, so a later search by label agrees with the
  // script.
  EXPECT_EQ(model.FindGroup("MAIN")->FindLine("NA")->label, 15);
  // The empty $-line stays in the model.
  EXPECT_EQ(model.DollarLines().GetSize(), 1);
}

TEST(BlockWriter, KeyWithoutSubkeyGivesNoSubkeyLine) {
  CModel3D model = LoadModelFixture("blocks/plot.m3d");
  std::vector<std::string> lines;
  model.WriteBlockHead(lines);
  // Two remark lines, the $-line and the key line; a key with a second part would add a fifth
  // line, as PFOC does for the lens.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], Prompt("Plot") + " PLOT" + Blanks(34) + "(Units=mm)#");
}

// The number is stored in the group before formatting, with -1 standing for a group that has none.
struct PromptCase {
  const char* name;
  const char* group;
  int number;
  const char* comment;
  const char* prompt;
};

class PromptTable : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptTable, ExpandsNumbersOfTheGroup) {
  CModel3D model = ParseModelText(std::string("int N 1\ndgrp 1 ") + GetParam().group +
                                  "\ndlin L \"" + GetParam().comment + "\" N\n");
  model.FindGroup(GetParam().group)->instanceNumber = GetParam().number;
  const std::string line = model.FormatParameterLine("L", "", GetParam().group, 0, "");
  EXPECT_EQ(line.substr(0, 25), Prompt(GetParam().prompt));
}

// @@@ takes the group's number in two digits, so 3 gives 03 and a missing number gives -01.
// @NAMEINDEX ignores that number and counts from the name's ending instead: SURF_4 gives 4 + 1 =
// 05, and a name without an ending gives 01.
INSTANTIATE_TEST_SUITE_P(
    Groups, PromptTable,
    ::testing::Values(PromptCase{"Number3", "G", 3, "Surface @@@", "Surface 03"},
                      PromptCase{"NoNumber", "G", -1, "Surface @@@", "Surface -01"},
                      PromptCase{"NameIndex4", "SURF_4", -1, "Surface @NAMEINDEX", "Surface 05"},
                      PromptCase{"NameWithoutIndex", "SURF", -1, "Surface @NAMEINDEX",
                                 "Surface 01"}),
    [](const auto& info) { return std::string(info.param.name); });

// The suffix is the text expected behind the '#', and stored is the label left in the model after
// writing.
struct LabelCase {
  const char* name;
  int label;
  const char* suffix;
  int stored;
  bool logged;
};

class LabelTable : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTable, WritesTwoDigitLabelsOnly) {
  LogCapture log;
  CModel3D model = ParseModelText("int N 1\ndgrp 1 G\ndlin L \"Count\" N\n");
  model.FindGroup("G")->FindLine("L")->label = GetParam().label;
  const std::string line = model.FormatParameterLine("L", "", "G", 0, "");
  // Column 75 is the last of an unlabelled line, so this yields an empty string there; on a
  // shorter line substr would throw.
  EXPECT_EQ(line.substr(75), GetParam().suffix);
  EXPECT_EQ(line[74], '#');
  EXPECT_EQ(model.FindGroup("G")->FindLine("L")->label, GetParam().stored);
  EXPECT_EQ(!log.Messages().empty(), GetParam().logged);
}

// The last two digits count: 112 is written and stored as 12. For 105 and 100 they come to 5 and
// 0, which are no two-digit labels, so nothing is written, the stored number stays and a message
// is logged.
INSTANTIATE_TEST_SUITE_P(Labels, LabelTable,
                         ::testing::Values(LabelCase{"None", -1, "", -1, false},
                                           LabelCase{"Twelve", 12, "12", 12, false},
                                           LabelCase{"OneHundredTwelve", 112, "12", 12, false},
                                           LabelCase{"OneHundredFive", 105, "", 105, true},
                                           LabelCase{"OneHundred", 100, "", 100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockWriter, MissingGroupLineOrParameter) {
  LogCapture log;
  // M exists but stands behind the missing NOPE. Its 2 must not appear, since it would slip into
  // the wrong position of the value field.
  CModel3D model = ParseModelText("int N 1\nint M 2\ndgrp 1 G\ndlin L \"Count\" N NOPE M\n");
  EXPECT_EQ(model.FormatParameterLine("L", "", "NOGROUP", 0, ""), "");
  EXPECT_EQ(model.FormatParameterLine("NOLINE", "", "G", 0, ""), "");
  // The values before the missing one stay; the line is finished.
  EXPECT_EQ(model.FormatParameterLine("L", "", "G", 0, ""),
            HashColumnRecord(Prompt("Count") + " 1"));
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Reading the model file already named the line that writes an undeclared parameter.
  EXPECT_NE(messages[0].find("ERROR (dlin) unknown parameter NOPE line: 4 model:"),
            std::string::npos);
  EXPECT_NE(messages[1].find("ERROR Parameter not found: NOPE"), std::string::npos);
}

TEST(BlockWriter, GroupConditionsDecideWhatIsWritten) {
  // ON is 0, so its group is left out. FOO is not declared, and a condition that cannot be decided
  // counts as true, so that group is written. N>0 holds for 1, and the active group EMPTY has no
  // lines to add.
  CModel3D model = ParseModelText(
      "int N 1\nbool ON 0\ndgrp ON OFFGROUP\ndlin A \"a\" N\ndgrp FOO>2 UNKNOWN\n"
      "dlin B \"b\" N\ndgrp N>0 POSITIVE\ndlin C \"c\" N\ndgrp 1 EMPTY\n");
  std::vector<std::string> lines;
  model.WriteGroup("", lines, 0, "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 25), Prompt("b"));
  EXPECT_EQ(lines[1].substr(0, 25), Prompt("c"));
}

TEST(BlockWriter, GratingFileNameShorterThanThreeIsWrittenEmpty) {
  CModel3D model = ParseModelText(
      "mm Grating \"g\"\nlk GRAT\nfile NAME ab\ndgrp 1 G\ndlin F \"Filename\" NAME\n");
  // The name "ab" has two characters, so the field keeps only its leading blank. The parameter is
  // emptied along with it, which keeps the model in step with the script.
  EXPECT_EQ(model.FormatParameterLine("F", "", "G", 0, ""),
            HashColumnRecord(Prompt("Filename") + " "));
  EXPECT_EQ(model.GetParameterString("NAME"), "");
}

TEST(BlockWriter, FullNameFlagWritesTheOptionTextOfTheSelectedName) {
  CModel3D model = ParseModelText(
      "enum STYPE_1 Sphere,Plane S,P\nenum OTHER Sphere,Plane S,P\n"
      "dgrp 1 G\ndlin L \"Kind\" STYPE_1 OTHER\n");
  // The flag works on names that begin with the given text: STYPE_1 is written in full, without
  // the leading blank, and OTHER keeps its code S. With the flag at 0 the name has no effect and
  // both are codes.
  EXPECT_EQ(ValueField(model.FormatParameterLine("L", "", "G", 1, "STYPE")), "Sphere S");
  EXPECT_EQ(ValueField(model.FormatParameterLine("L", "", "G", 0, "STYPE")), " S S");
}

TEST(BlockWriter, LineBeyondEightyColumnsIsWrittenWithAWarning) {
  LogCapture log;
  CModel3D model = ParseModelText(
      "string T abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij\n"
      "dgrp 1 G\ndlin L \"Title\" T\n");
  std::vector<std::string> lines;
  model.WriteGroups("", lines, 0, "", "Plot_1");
  // The prompt, a blank and the 62 letters of the title make 88 columns. The line is not cut; the
  // warning quotes it in full, together with the name passed as the last argument, so that the
  // block can be found.
  ASSERT_GT(lines.back().size(), 80u);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("WARNING"), std::string::npos);
  EXPECT_NE(messages[0].find("Plot_1"), std::string::npos);
  EXPECT_NE(messages[0].find(lines.back()), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
