/*
 * Pins down the fixed columns of the command lines: a heading that ends in a colon at column 25, a
 * value field up to column 74, and '#' at column 75 with an optional two-digit label behind it.
 * The table builds lines with the key, subkey and parameter formatters and compares them whole,
 * then checks the two marker columns. A second table covers which labels are written and which are
 * reported through the log.
 */
#include "frontend/base/core/command_line_format.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/unit_scale.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

std::string Blanks(size_t n) { return std::string(n, ' '); }

struct LineCase {
  std::string name;
  std::string line;
  std::string expected;
};

// GoogleTest calls this overload to print a parameter, so a failure shows the case name instead of
// the raw struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, WritesTheColumns) {
  const std::string& line = GetParam().line;
  EXPECT_EQ(line, GetParam().expected);
  // An ASSERT, because the two index checks below need at least 75 characters.
  ASSERT_GE(line.size(), 75u);
  EXPECT_EQ(line[24], ':') << "column 25";
  EXPECT_EQ(line[74], '#') << "column 75";
}

// Each value field as the block writer makes it, " %# 8.8G" of the number.
std::string Value(double v) { return FormatC(" %# 8.8G", v); }

// Headings are right-aligned in 24 columns and longer ones are cut there. On a key line the units
// text is right-aligned up to column 74: "Lens" takes 24 columns with its blanks, the colon 1, "
// LENS" 5, then 34 blanks and the 10 characters of "(Units=mm)" make 74. A parameter line is
// padded with blanks to the same column.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        LineCase{"KeyLine", FormatKeyLine("Lens", "LENS", "mm"),
                 Blanks(20) + "Lens: LENS" + Blanks(26) + Blanks(8) + "(Units=mm)#"},
        LineCase{"KeyLineCutsLongTexts",
                 FormatKeyLine("A heading longer than twenty-four", "K", "lambda"),
                 "A heading longer than tw: K" + Blanks(29) + Blanks(4) + "(Units=lambda)#"},
        LineCase{"SubkeyLine", FormatSubkeyLine("Perfect focusing lens", "PFOC"),
                 "   Perfect focusing lens: PFOC" + Blanks(44) + "#"},
        LineCase{"ParameterLineWithLabel",
                 FinishParameterLine(FormatPromptField("Surface 03") + Value(1.0), 12),
                 Blanks(14) + "Surface 03:  1.0000000" + Blanks(38) + "#12"},
        LineCase{"ParameterLineWithoutLabel",
                 FinishParameterLine(FormatPromptField("Radius") + Value(-2.5) + Value(1e-7), -1),
                 Blanks(18) + "Radius: -2.5000000  1.0000000E-07" + Blanks(23) + "#"},
        LineCase{"ParameterLineWithUnit",
                 FinishParameterLine(
                     FormatPromptField("Diameter") + Value(1.0) + "mm" + Value(123456789.0), 99),
                 Blanks(16) + "Diameter:  1.0000000mm  1.2345679E+08" + Blanks(21) + "#99"},
        // 1 mm in wavelengths of 0.00063 mm.
        LineCase{"LengthInWavelengths",
                 FinishParameterLine(FormatPromptField("Distance") +
                                         Value(1.0 * GetUnitScale("lambda", 0.00063)),
                                     -1),
                 Blanks(16) + "Distance:  1587.3016" + Blanks(38) + "#"}),
    [](const auto& info) { return info.param.name; });

// Padding can only lengthen a line. 80 characters already pass column 74, so nothing is cut and
// '#' lands in column 81.
TEST(FinishParameterLine, LongTextGetsNoBlanks) {
  const std::string text(80, 'x');
  EXPECT_EQ(FinishParameterLine(text, 20), text + "#20");
}

struct LabelCase {
  int label;
  std::string suffix;
  bool logged;  // above 99: written nowhere, so the log must say so
};

class LabelSuffixTest : public ::testing::TestWithParam<LabelCase> {};

// Labels outside 10..99 are left unwritten: 105 must not become the one-digit "5", nor 123 a
// second label 23 that another line may already carry.
TEST_P(LabelSuffixTest, WritesTwoDigitLabelsOnly) {
  // Must exist before the first formatting call, so that its messages are captured.
  LogCapture log;
  // The suffix alone drops a bad label quietly; the message comes from FinishParameterLine, which
  // has the line text to report with it.
  EXPECT_EQ(FormatLabelSuffix(GetParam().label), GetParam().suffix);
  EXPECT_TRUE(log.Messages().empty()) << "formatting alone logs nothing";
  EXPECT_EQ(FinishParameterLine("Radius: 5", GetParam().label),
            "Radius: 5" + Blanks(65) + "#" + GetParam().suffix);
  // "Radius: 5" appears in the message without its padding and '#'. The leading 000 is the number
  // that the logger uses when there is no document.
  const std::vector<std::string> expected =
      GetParam().logged ? std::vector<std::string>{FormatC("000 ERROR Label %d is above 99 and is "
                                                           "not written: Radius: 5",
                                                           GetParam().label)}
                        : std::vector<std::string>{};
  EXPECT_EQ(log.Messages(), expected);
}

// The values sit on both sides of each limit. Labels below 10, with -1 for no label, are left out
// without a message, and from 100 on they are left out and logged.
INSTANTIATE_TEST_SUITE_P(Cases, LabelSuffixTest,
                         ::testing::Values(LabelCase{10, "10", false}, LabelCase{99, "99", false},
                                           LabelCase{-1, "", false}, LabelCase{9, "", false},
                                           LabelCase{100, "", true}, LabelCase{105, "", true},
                                           LabelCase{123, "", true}),
                         [](const auto& info) {
                           // A test name may not contain a minus sign, so -1 gets a word instead.
                           const int label = info.param.label;
                           return label < 0 ? std::string("None") : "L" + std::to_string(label);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
