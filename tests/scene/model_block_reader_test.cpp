/*
 * Feeds script blocks to a model through SetLumavertPars and looks at the values, return code and
 * log messages that come back. Each test builds its model from a short text or a fixture, sets the
 * wavelength where bare lengths must be converted, and hands over lines put together with the same
 * formatting helpers. The reader walks the model's active lines in order and matches each with a
 * script line, so the order of lines matters and an early value can change how later ones are
 * read. Several tests join reader and writer in a cycle, where what was written must read back to
 * the same values and the same text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/script_text.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::LogCapture;
using testing::ModelFixturePath;
using testing::ParseModelText;

// A parameter line as the engine reads it: prompt, ':', the values, '#' in column 75.
std::string ParameterLine(const std::string& prompt, const std::string& values, int label = -1) {
  return FinishParameterLine(FormatPromptField(prompt) + " " + values, label);
}

int Read(CModel3D& model, const std::vector<std::string>& lines) {
  const CScriptText script(lines);
  return model.SetLumavertPars(script, 0, script.GetSize());
}

// LOCLAMBDA stands on the first line because its value has to be known before the lengths after it
// are converted. The length named distance is kept apart, since the local factor leaves it alone.
constexpr const char* kLengths =
    "mm Lengths \"l\"\nlk TEST\ndouble LOCLAMBDA 1\nleng L 1\nleng distance 1\ndgrp 1 G\n"
    "dlin A \"Local\" LOCLAMBDA\ndlin B \"Length\" L\ndlin C \"Distance\" distance\n";

// The three texts go into the block as typed, with or without a unit; the two numbers are the
// millimetres expected for L and distance. LOCLAMBDA itself is not compared.
struct LengthCase {
  const char* name;
  const char* local;
  const char* length;
  const char* distance;
  double lengthMm;
  double distanceMm;
};

class LengthReadTable : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthReadTable, ConvertsIntoMillimetres) {
  const LengthCase& c = GetParam();
  CModel3D model = ParseModelText(kLengths);
  // A length without a unit counts wavelengths, so this has to be set before the read: 2381 *
  // 0.00063 gives 1.50003 mm.
  model.wavelength = 0.00063;
  ASSERT_EQ(Read(model, {FormatKeyLine("Lengths", "TEST", "mm"), ParameterLine("Local", c.local),
                         ParameterLine("Length", c.length), ParameterLine("Distance", c.distance)}),
            0);
  EXPECT_NEAR(model.FindParameter("L")->doubleValue, c.lengthMm, 1e-5 * c.lengthMm);
  EXPECT_NEAR(model.FindParameter("distance")->doubleValue, c.distanceMm, 1e-9 * c.distanceMm);
}

// With a local wavelength of 1.5, a bare 3 for L becomes 3 * 0.00063 / 1.5 = 0.00126 mm, while
// distance stays at 3 * 0.00063 = 0.00189 mm. A length with its own unit skips both factors, so
// 1500um is 1.5 mm in either case.
INSTANTIATE_TEST_SUITE_P(
    Units, LengthReadTable,
    ::testing::Values(LengthCase{"Wavelengths", "1", "2381", "1", 1.50003, 0.00063},
                      LengthCase{"Millimetres", "1", "1.5mm", "1mm", 1.5, 1.0},
                      LengthCase{"Micrometres", "1", "1500um", "2um", 1.5, 0.002},
                      LengthCase{"Nanometres", "1", "1500000nm", "630nm", 1.5, 0.00063},
                      LengthCase{"LocalWavelengths", "1.5", "3", "3", 0.00126, 0.00189},
                      // A length given in a unit is no number of local wavelengths.
                      LengthCase{"LocalAndUnits", "1.5", "1.5mm", "1500um", 1.5, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// One parameter of each scalar kind, two to a line, so that the reader must also split the value
// field correctly between kinds, such as a length followed by a bool or an enum code followed by a
// vertex.
constexpr const char* kKinds =
    "mm Kinds \"k\"\nlk TEST\nlc \"All kinds\"\nint N 1\ndouble D 1\nleng L 1\nbool B 0\n"
    "string S abc\nfile F a.dat\nenum E Thin,Thick T,K\nvertex V Vertex(0,0,1)\n"
    "dgrp 1 G\ndlin N \"Count, value\" N D\ndlin L \"Length, on\" L B\ndlin S \"Texts\" S F\n"
    "dlin E \"Kind, direction\" E V\n";

class RoundTripTable : public ::testing::TestWithParam<const char*> {};

// The table's parameter is the unit asked of the writer. It is separate from the model's unit,
// which travels in the key line: the source has "um", the target starts with "mm" from its text
// and must end with "um".
TEST_P(RoundTripTable, WrittenValuesReadBackUnchanged) {
  CModel3D source = ParseModelText(kKinds);
  source.wavelength = 0.00063;
  source.unit = "um";
  const std::vector<std::pair<std::string, std::string>> values = {
      {"N", "5"},    {"D", "-2.5"},     {"L", "12.345678"}, {"B", "1"},
      {"S", "word"}, {"F", "beam.dst"}, {"E", "Thick"},     {"V", "Vertex(1,2,3)"}};
  for (const auto& [name, text] : values) source.SetParameter(name, text);
  // SetParameter only stored texts; without this check the writer would still work from the values
  // of the declarations.
  ASSERT_EQ(source.CheckParameters(""), 0);
  std::vector<std::string> lines;
  source.WriteGroups(GetParam(), lines, 0, "");

  CModel3D target = ParseModelText(kKinds);
  target.wavelength = 0.00063;
  ASSERT_EQ(Read(target, lines), 0);
  EXPECT_EQ(target.unit, "um");
  EXPECT_EQ(target.FindParameter("N")->intValue, 5);
  EXPECT_EQ(target.FindParameter("D")->doubleValue, -2.5);
  // Only the length gets a tolerance, because it may be divided by the wavelength and rounded to
  // eight digits on its way through the text. The other kinds must come back exactly.
  EXPECT_NEAR(target.FindParameter("L")->doubleValue, 12.345678, 1e-7 * 12.345678);
  EXPECT_TRUE(target.FindParameter("B")->boolValue);
  EXPECT_EQ(target.GetParameterString("S"), "word");
  EXPECT_EQ(target.GetParameterString("F"), "beam.dst");
  EXPECT_EQ(target.GetParameterString("E"), "Thick");
  EXPECT_EQ(target.FindParameter("V")->vertexValue.y, 2.0);

  // A second cycle writes the same block again.
  std::vector<std::string> again;
  target.WriteGroups(GetParam(), again, 0, "");
  // This guards against drift: rounding on the first read must not change a digit of the next
  // write.
  EXPECT_EQ(again, lines);
}

INSTANTIATE_TEST_SUITE_P(Units, RoundTripTable,
                         ::testing::Values("", "lambda", "mm", "um", "nm", "local"),
                         [](const auto& info) {
                           // A test name may not be empty, so the empty unit gets a word of its
                           // own.
                           return std::string(*info.param ? info.param : "empty");
                         });

TEST(BlockReader, LengthTextKeepsEnoughDigitsForManyCycles) {
  CModel3D model = ParseModelText(kLengths);
  model.wavelength = 0.00063;
  model.SetParameter("L", "12.345678");
  model.CheckParameters("");
  // One model reads back its own output five times, so a small loss in each cycle would add up. In
  // millimetres 12.345678 just fits the eight digits written, and the parameter's text must not
  // change either.
  for (int cycle = 0; cycle < 5; ++cycle) {
    std::vector<std::string> lines;
    model.WriteGroups("mm", lines, 0, "");
    ASSERT_EQ(Read(model, lines), 0);
  }
  EXPECT_NEAR(model.FindParameter("L")->doubleValue, 12.345678, 1e-7);
  EXPECT_EQ(model.GetParameterString("L"), "12.345678");
}

// Written in wavelengths with eight digits, a length reads back a little off its value; a number
// the model itself would write for its value was not changed, and the value stays exact.
TEST(BlockReader, NumbersAsTheModelWritesThemKeepTheirExactValues) {
  // The numbers show why this matters: 4 / 0.0006328 is written as 6321.1125, and multiplying that
  // back gives about 3.99999999. The reader therefore has to compare the number with what the
  // model would write for its present value before it converts anything.
  CModel3D model = ParseModelText(kLengths);
  model.wavelength = 0.0006328;
  model.SetParameter("L", "4");
  model.SetParameter("distance", "4");
  ASSERT_EQ(model.CheckParameters(""), 0);
  std::vector<std::string> lines;
  model.WriteGroups("lambda", lines, 0, "");
  // Confirms that the written text really is the rounded one, as otherwise the exact comparisons
  // below would prove nothing. The last line belongs to distance.
  ASSERT_NE(lines.back().find(" 6321.1125 "), std::string::npos);
  ASSERT_EQ(Read(model, lines), 0);
  EXPECT_EQ(model.FindParameter("L")->doubleValue, 4.0);
  EXPECT_EQ(model.FindParameter("distance")->doubleValue, 4.0);
  // Only the changed number is read.
  lines.back().replace(lines.back().find("6321.1125"), 9, "6321.1124");
  ASSERT_EQ(Read(model, lines), 0);
  EXPECT_EQ(model.FindParameter("L")->doubleValue, 4.0);
  // One changed digit makes the number a new value, which is converted in the ordinary way, while
  // the untouched L keeps its exact 4.
  EXPECT_DOUBLE_EQ(model.FindParameter("distance")->doubleValue, 6321.1124 * 0.0006328);
}

struct UnitCase {
  const char* name;
  const char* keyUnit;
  const char* unit;
};

class KeyLineUnitTable : public ::testing::TestWithParam<UnitCase> {};

TEST_P(KeyLineUnitTable, SetsTheModelUnit) {
  CModel3D model = ParseModelText(kLengths);
  // Starts from a unit that differs from the one in the model text, so that the unknown word
  // "inch" can be seen to leave the unit as it was.
  model.unit = "nm";
  // The block has no parameter lines and the return code is of no interest here: the unit is taken
  // from the key line even though the values are missing.
  Read(model, {FormatKeyLine("Lengths", "TEST", GetParam().keyUnit)});
  EXPECT_EQ(model.unit, GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Units, KeyLineUnitTable,
                         ::testing::Values(UnitCase{"Um", "um", "um"},
                                           UnitCase{"Lambda", "lambda", "lambda"},
                                           UnitCase{"Unknown", "inch", "nm"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The script ends before the Distance line. The message gives the range searched, 1-3, instead of
// a single line, and a second message lists the parameters that were present.
TEST(BlockReader, OneLineShortReturnsTwoWithBothMessages) {
  LogCapture log;
  CModel3D model = ParseModelText(kLengths);
  EXPECT_EQ(Read(model, {FormatKeyLine("Lengths", "TEST", "mm"), ParameterLine("Local", "1"),
                         ParameterLine("Length", "3")}),
            2);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(
                "ERROR Distance number of pars do not match. no line left in lines 1-3 Expected: "
                "1 Present: 0"),
            std::string::npos);
  EXPECT_NE(messages[1].find("ERROR Present parameters: "), std::string::npos);
}

// A block further down a script: the message names the line as the script numbers it.
TEST(BlockReader, AShortLineIsNamedByItsLineInTheScript) {
  LogCapture log;
  CModel3D model = ParseModelText(kLengths);
  const CScriptText script(std::vector<std::string>{
      "!", "!", FormatKeyLine("Lengths", "TEST", "mm"), ParameterLine("Local", "1"),
      ParameterLine("Length", ""), ParameterLine("Distance", "3")});
  EXPECT_EQ(model.SetLumavertPars(script, 2, script.GetSize()), 2);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("ERROR Length number of pars do not match. line: 5 Expected: 1 "
                             "Present: 0"),
            std::string::npos)
      << messages[0];
}

TEST(BlockReader, MoreValuesThanNamesWarnAndTheFirstAreUsed) {
  LogCapture log;
  CModel3D model = ParseModelText("mm M \"m\"\nlk TEST\nint N 1\ndgrp 1 G\ndlin N \"Count\" N\n");
  // Too many values are no failure: the surplus 5 is dropped, the code stays 0 and only a warning
  // is logged. Too few values give 2 instead.
  EXPECT_EQ(Read(model, {ParameterLine("Count", "4 5")}), 0);
  EXPECT_EQ(model.FindParameter("N")->intValue, 4);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("WARNING Count number of pars do not match. line: 1 Expected: 1 "
                             "Present: 2"),
            std::string::npos);
}

TEST(BlockReader, MissingParameterReturnsThree) {
  LogCapture log;
  // The log is captured before parsing, so it holds the parser's message as well as the reader's.
  // Parsing goes on after an unknown name, which is how the model gets as far as the read.
  CModel3D model =
      ParseModelText("mm M \"m\"\nlk TEST\nint N 1\ndgrp 1 G\ndlin N \"Count\" NOPE\n");
  EXPECT_EQ(Read(model, {ParameterLine("Count", "4")}), 3);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Reading the model file already named the line that writes an undeclared parameter.
  EXPECT_NE(messages[0].find("ERROR (dlin) unknown parameter NOPE line: 5 model:M"),
            std::string::npos);
  EXPECT_NE(messages[1].find("ERROR Cant find parameter: NOPE"), std::string::npos);
}

TEST(BlockReader, RejectedValueRestoresTheOldTextAndReturnsTwo) {
  CModel3D model = ParseModelText(
      "mm M \"m\"\nlk TEST\nenum E Thin,Thick T,K\nint N 1\ndgrp 1 G\ndlin E \"Kind\" E\n"
      "dlin N \"Count\" N\n");
  model.SetParameter("E", "Thick");
  model.CheckParameters("");
  // Q is not among the codes T and K. The old text has to come back, or the parameter would be
  // left with a text that cannot be checked. The valid 7 on the line after it is not taken over,
  // so N stays at 1.
  EXPECT_EQ(Read(model, {ParameterLine("Kind", "Q"), ParameterLine("Count", "7")}), 2);
  EXPECT_EQ(model.GetParameterString("E"), "Thick");
  EXPECT_EQ(model.FindParameter("N")->intValue, 1);
}

TEST(BlockReader, RemarksDollarLinesAndLabelsAreTakenBack) {
  CModel3D model = ParseModelText("mm M \"m\"\nlk TEST\nint N 1\ndgrp 1 G\ndlin N \"Count\" N\n");
  // Lines starting with '!' become remarks without the '!' and the closing '#', and the blank line
  // and the heading count too, which makes three. Digits behind the '#' are the label, for $-lines
  // as for parameter lines.
  EXPECT_EQ(Read(model, {"!" + std::string(73, ' ') + "#", "!Remarks:", "!first remark#",
                         "$" + std::string(73, ' ') + "#12", FormatKeyLine("M", "TEST", "mm"),
                         ParameterLine("Count", "4", 15)}),
            0);
  ASSERT_EQ(model.Remarks().GetSize(), 3);
  EXPECT_EQ(model.Remarks().GetAt(2), "first remark");
  ASSERT_EQ(model.DollarLines().GetSize(), 1);
  EXPECT_EQ(model.DollarLines().GetAt(0)->ownLabel, 12);
  EXPECT_EQ(model.FindGroup("G")->FindLine("N")->label, 15);
  // The list starts with a single '#' and names the $-lines' labels before those of the parameter
  // lines.
  EXPECT_EQ(model.ListLabels(), "#12,15");

  // Without $-lines the model keeps one empty $-line.
  EXPECT_EQ(Read(model, {ParameterLine("Count", "4")}), 0);
  ASSERT_EQ(model.DollarLines().GetSize(), 1);
  EXPECT_EQ(model.DollarLines().GetAt(0)->Format(0), "$" + std::string(73, ' ') + "#");
  EXPECT_EQ(model.ListLabels(), "");
}

TEST(BlockReader, ListsAndFindsLabels) {
  CModel3D model = ParseModelText(
      "mm M \"m\"\nlk TEST\nleng L 1\nint N 1\ndgrp 1 G\ndlin L \"Length\" L\ndlin N \"Count\" N\n"
      "dgrp 0 OFF\ndlin M \"Off\" N\n");
  EXPECT_EQ(model.ListLabels(), "");
  model.FindGroup("G")->FindLine("N")->label = 15;
  EXPECT_EQ(model.ListLabels(), "#15");
  model.FindGroup("G")->FindLine("L")->label = 15;
  // The condition of group OFF is 0, so its label 16 appears neither in the list nor in a search.
  model.FindGroup("OFF")->FindLine("M")->label = 16;
  EXPECT_EQ(model.ListLabels(), "#15,15");
  // The output vector is filled beforehand to show that a search clears it even when it finds
  // nothing.
  std::vector<std::string> lines = {"stale"};
  EXPECT_EQ(model.FindParameterLinesByLabel(9, lines), nullptr);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(model.FindParameterLinesByLabel(100, lines), nullptr);
  EXPECT_EQ(model.FindParameterLinesByLabel(16, lines), nullptr);
  // Two lines share label 15. Both are written to the vector, in model order, while the returned
  // pointer is the first of them.
  const LumaLine* found = model.FindParameterLinesByLabel(15, lines);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->key, "L");
  ASSERT_EQ(lines.size(), 2u);
  // Lengths carry the model's own unit.
  EXPECT_EQ(lines[0], ParameterLine("Length", " 1.0000000mm", 15));

  // A $-line's label is found by its own search, which likewise returns null and empties the
  // vector when nothing matches.
  model.DollarLines().AddFromText("$#").ownLabel = 42;
  std::vector<std::string> dollar;
  ASSERT_NE(model.FindDollarLinesByLabel(42, dollar), nullptr);
  ASSERT_EQ(dollar.size(), 1u);
  EXPECT_EQ(model.FindDollarLinesByLabel(41, dollar), nullptr);
  EXPECT_TRUE(dollar.empty());
}

TEST(BlockReader, CountChangeInTheFileGrowsTheGroupsDuringTheRead) {
  CModel3D model = LoadModelFixture("blocks/system.m3d");
  model.wavelength = 0.001;
  // The 2 on the first line has to take effect before the second line is matched, because it
  // creates the group that the third line belongs to. Reading all lines first and applying the
  // values afterwards would leave Surface 02 without a place to go.
  EXPECT_EQ(Read(model, {ParameterLine("Number of surfaces", "2"),
                         ParameterLine("Surface 01 radius, kind", "1mm P"),
                         ParameterLine("Surface 02 radius, kind", "2mm S")}),
            0);
  ASSERT_EQ(model.Groups().GetSize(), 4);
  const LumaLine& first = model.Groups().GetAt(1).GetAt(0);
  const LumaLine& second = model.Groups().GetAt(2).GetAt(0);
  // The values are looked up through the names held by each group's line, since every surface has
  // parameters of its own. At a wavelength of 0.001, values mixed up between the surfaces or read
  // without their unit would show.
  EXPECT_EQ(model.FindParameter(first.GetParameterName(0))->doubleValue, 1.0);
  EXPECT_EQ(model.GetParameterString(first.GetParameterName(1)), "Plane");
  EXPECT_EQ(model.FindParameter(second.GetParameterName(0))->doubleValue, 2.0);
  EXPECT_EQ(model.GetParameterString(second.GetParameterName(1)), "Sphere");
}

TEST(BlockReader, PlotTitleHoldingTheKeyIsNoKeyLine) {
  CModel3D model = LoadModelFixture("blocks/plot.m3d");
  model.wavelength = 0.001;
  // The title's value is the same word as the model's key. It must be read as a value, or the
  // reader would take the line for another key line and lose the title and all that follows.
  EXPECT_EQ(Read(model, {FormatKeyLine("Plot", "PLOT", "mm"), ParameterLine("Title", "PLOT"),
                         ParameterLine("File number, size", "9 3mm")}),
            0);
  EXPECT_EQ(model.GetParameterString("TITLE"), "PLOT");
  EXPECT_EQ(model.FindParameter("FILEID")->intValue, 9);
  EXPECT_EQ(model.FindParameter("SIZE")->doubleValue, 3.0);
}

TEST(BlockReader, GratingWithoutFilenameLineEmptiesTheName) {
  LogCapture log;
  CModel3D model = ParseModelText(
      "mm Grating \"g\"\nlk GRAT\nfile NAME grating.dat\nint N 1\ndgrp 1 G\n"
      "dlin F \"Filename\" NAME\ndlin N \"Orders\" N\n");
  // The Filename line is missing from the block. The reader warns, quoting the 25 columns it found
  // instead, empties the name rather than keeping grating.dat, and matches the same script line
  // with Orders, so 3 still arrives in N.
  EXPECT_EQ(Read(model, {ParameterLine("Orders", "3")}), 0);
  EXPECT_EQ(model.GetParameterString("NAME"), "");
  EXPECT_EQ(model.FindParameter("N")->intValue, 3);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("WARNING Filename expected but '" +
                             ParameterLine("Orders", "3").substr(0, 25) + "' found!"),
            std::string::npos);
}

TEST(BlockReader, ModelWithoutGroupsWarnsAndReturnsOne) {
  LogCapture log;
  CModel3D model = ParseModelText("mm M \"m\"\nlk TEST\n");
  // There is nothing to fill, so the read ends with a warning and the code 1, not with one of the
  // error codes.
  EXPECT_EQ(Read(model, {"!remark"}), 1);
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("WARNING SetLumavertPars end. model has no lumavert parameters"),
            std::string::npos);
}

TEST(BlockReader, RebuildFlagFollowsChangedValuesOfRebuildParameters) {
  CModel3D model = ParseModelText(
      "mm M \"m\"\nlk TEST\nint N 1\nint K 1\nroc N\ndgrp 1 G\ndlin N \"Count, other\" N K\n");
  // Only N is named by roc. Here K changes from 1 to 5 and N keeps its 1, so no rebuild is
  // reported; in the next read N becomes 2 and the code is 1.
  EXPECT_EQ(Read(model, {ParameterLine("Count, other", "1 5")}), 0);
  EXPECT_EQ(Read(model, {ParameterLine("Count, other", "2 5")}), 1);
}

TEST(BlockReader, PrintParametersFillsRowsOfActiveLines) {
  CModel3D model = ParseModelText(
      "int N 3\ndouble D 0.5\nenum E Thin,Thick T,K\nstring S abc\ndgrp 1 G\n"
      "dlin A \"a\" N D\ndlin B \"b\" E S\ndgrp 0 OFF\ndlin C \"c\" N\n");
  CStringTable table;
  EXPECT_EQ(model.PrintParameters(&table, nullptr), 0);
  ASSERT_EQ(table.GetRowCount(), 2);
  // A row holds the group, the line's key, the values as the writer formats them and an empty last
  // cell. The enum appears as its code T, not as Thick.
  EXPECT_EQ(table.GetRow(0), (std::vector<std::string>{"G", "A", " 3", "  0.50000000", ""}));
  EXPECT_EQ(table.GetRow(1), (std::vector<std::string>{"G", "B", " T", "abc", ""}));
}

// The key line of the first block with this option word.
int FindKeyLine(const CScriptText& script, const std::string& key) {
  std::vector<std::string> values;
  std::vector<int> positions;
  for (int i = 0; i < script.GetSize(); ++i) {
    // Index 24 is column 25, where the prompt field ends. The field count is tested before
    // values[0] is read, because a line may have no values at all.
    if (script.GetCharAt(i, 24) == ':' && script.ParseFields(i, values, positions) > 0 &&
        values[0] == key) {
      return i;
    }
  }
  return -1;
}

TEST(BlockReader, FixtureBlocksReadIntoModelsAreWrittenByteForByte) {
  CScriptText script;
  ASSERT_TRUE(ReadTextLines(ModelFixturePath("blocks/COMMAND.DAT"), script.Lines()));
  const std::vector<std::pair<std::string, std::string>> blocks = {
      {"blocks/focus_lens.m3d", "LENS"},
      {"blocks/plot.m3d", "PLOT"},
      {"blocks/system.m3d", "GEOP"}};
  std::vector<int> starts;
  for (const auto& [file, key] : blocks) {
    const int keyLine = FindKeyLine(script, key);
    ASSERT_GE(keyLine, 0) << key;
    // A block begins above its key line, with its remarks and $-lines, so the start is searched
    // backwards from there.
    starts.push_back(script.FindBlockStart(keyLine));
  }
  EXPECT_EQ(starts, (std::vector<int>{0, 12, 18}));
  // The script's size closes the last block, so that each block b runs from starts[b] up to
  // starts[b + 1].
  starts.push_back(script.GetSize());

  std::vector<std::string> written;
  for (size_t b = 0; b < blocks.size(); ++b) {
    CModel3D model = LoadModelFixture(blocks[b].first);
    model.wavelength = 0.00063;
    // A code of 1 is accepted because it only reports a rebuild; 2 and 3 would mean that values
    // were not read.
    ASSERT_LE(model.SetLumavertPars(script, starts[b], starts[b + 1]), 1) << blocks[b].second;
    // The writer appends, so the three blocks line up in one vector that can be compared with the
    // whole script.
    model.WriteGroups("", written, 0, "");
  }
  EXPECT_EQ(written, script.Lines());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
