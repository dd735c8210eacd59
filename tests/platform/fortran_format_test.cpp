#include "engine/platform/fortran_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/case_names.h"
#include "tests/support/read_back.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// One line of the table that gfortran wrote (see make_table.f90 beside it).
struct TableLine {
  int number = 0;
  std::vector<FortranValue> values;
  std::vector<std::string> records;
  bool keepOpen = false;
};

// The lines of one format: a test case each, so a failure names its format.
struct TableCase {
  int index = 0;
  std::string format;
  std::vector<TableLine> lines;
};

template <typename T>
T ParseNumber(const std::string& text) {
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw std::runtime_error("unreadable number in table: " + text);
  }
  return value;
}

FortranValue ParseValue(const std::string& field) {
  const size_t colon = field.find(':');
  const std::string kind = field.substr(0, colon);
  const std::string text = field.substr(colon + 1);
  if (kind == "I") return ParseNumber<long long>(text);
  if (kind == "R8") return ParseNumber<double>(text);
  if (kind == "R4") return ParseNumber<float>(text);
  if (kind == "L") return text == "T";
  if (kind == "A") return text;
  throw std::runtime_error("unknown value kind in table: " + field);
}

// "[rec1][rec2]" with a final "$" when the last record stays open.
void ParseOutput(std::string text, TableLine& line) {
  if (!text.empty() && text.back() == '$') {
    line.keepOpen = true;
    text.pop_back();
  }
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    throw std::runtime_error("unreadable output in table line " + std::to_string(line.number));
  }
  text = text.substr(1, text.size() - 2);
  for (size_t start = 0;;) {
    const size_t end = text.find("][", start);
    line.records.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::vector<TableCase> LoadTable() {
  std::ifstream in(LUMAVERT_FIXTURES_DIR "/fortran_format/table.txt");
  std::vector<TableCase> cases;
  std::map<std::string, size_t> byFormat;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::vector<std::string> fields = SplitTabs(text);
    TableLine line;
    line.number = number;
    for (size_t i = 1; i + 1 < fields.size(); ++i) line.values.push_back(ParseValue(fields[i]));
    ParseOutput(fields.back(), line);
    auto [it, added] = byFormat.emplace(fields.front(), cases.size());
    if (added) cases.push_back({static_cast<int>(cases.size()), fields.front(), {}});
    cases[it->second].lines.push_back(std::move(line));
  }
  return cases;
}

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.format; }

class GfortranTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(GfortranTable, MatchesGfortran) {
  const TableCase& c = GetParam();
  const FortranFormat format(c.format);
  for (const TableLine& line : c.lines) {
    const FormattedOutput out = format.Format(line.values);
    EXPECT_EQ(out.records, line.records) << c.format << ", table line " << line.number;
    EXPECT_EQ(out.keepOpen, line.keepOpen) << c.format << ", table line " << line.number;
    // Record text departs from Fortran only where a number overflows its field, and writes
    // that number so that it reads back.
    const FormattedOutput text = format.Format(line.values, FieldOverflow::kExponentForm);
    if (out.overflowed.empty()) {
      EXPECT_EQ(text.records, line.records) << c.format << ", table line " << line.number;
      continue;
    }
    ASSERT_EQ(text.overflowed.size(), out.overflowed.size()) << c.format;
    for (const OverflowedField& field : text.overflowed) {
      const FortranValue& v = line.values[field.value];
      const double value =
          v.kind() == FortranValue::Kind::kInteger ? static_cast<double>(v.integer()) : v.real();
      if (!std::isfinite(value)) continue;
      const std::string written = text.records[field.record].substr(field.column, field.width);
      EXPECT_TRUE(testing::ReadsBackAs(written, value))
          << c.format << ", table line " << line.number << ": " << written;
    }
  }
}

// Test names from the formats: "(1PE14.6)" becomes "f7_1PE14_6".
std::string CaseName(const ::testing::TestParamInfo<TableCase>& info) {
  std::string name = "f" + std::to_string(info.param.index) + "_";
  for (char c : info.param.format) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c));
    if (plain) name += c;
    if (!plain && name.back() != '_') name += '_';
    if (name.size() >= 32) break;
  }
  if (name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, GfortranTable, ::testing::ValuesIn(LoadTable()), CaseName);

TEST(FortranFormat, TableIsLargeEnoughToMeanSomething) {
  size_t lines = 0;
  for (const TableCase& c : LoadTable()) lines += c.lines.size();
  EXPECT_GT(lines, 500u);
}

TEST(FortranFormat, LayoutsWithoutParenthesesAsTheyAreWritten) {
  EXPECT_EQ(FormatRecord(R"(19X, "$$ Date: ", I2.2, "/", I2.2, "/", I4.4, 5X, "Time: ", I2.2)",
                         {3, 7, 2026, 9}),
            "                   $$ Date: 03/07/2026     Time: 09");
  EXPECT_EQ(FormatRecord(R"(20X, "Smax: ", 1P G16.8, T75, "#")", {0.5}),
            "                    Smax:   0.50000000                                    #");
}

// gfortran misplaces the next field after a run of tabs (T5,TR3,T5,TL2 puts I2 in column 6);
// we keep the plain column rules: each tab moves from where the previous one left off.
TEST(FortranFormat, RunsOfTabsMoveFromColumnToColumn) {
  EXPECT_EQ(FormatRecord("T5, TR3, T5, TL2, I2", {11}), "  11");
  EXPECT_EQ(FormatRecord("F5.1, 3(TL2), F7.2", {14.0, 2.04}), "   2.04");
  EXPECT_EQ(FormatRecord("2I2, TL2, T5, TR3, I3", {12, 34, 723}), "1234   723");
}

TEST(FortranFormat, ReversionStartsNewRecordsAtTheLastGroup) {
  const std::vector<FortranValue> values = {1, 2, 3, 4, 5, 6, 7};
  const FormattedOutput out = FormatRecords("I3, (I2, I1)", values);
  EXPECT_EQ(out.records, (std::vector<std::string>{"  1 23", " 45", " 67"}));
  EXPECT_FALSE(out.keepOpen);
}

TEST(FortranFormat, DollarLeavesTheLastRecordOpen) {
  const FormattedOutput out = FormatRecords(R"(/, 5X, "Enter desired option: ", $)", {});
  EXPECT_EQ(out.records, (std::vector<std::string>{"", "     Enter desired option: "}));
  EXPECT_TRUE(out.keepOpen);
}

// The numbers written as asterisks are named, with where they stand, so that a caller can tell
// which value its layout could not show; a text of asterisks is no overflow.
TEST(FortranFormat, OverflowedNumbersAreNamed) {
  const FormattedOutput out = FormatFortranRecords(R"(5X, "RA=", F9.1, /, A, 1X, I2, 1X, F6.2)",
                                                   {1e30f, std::string("**"), 123, 1.5});
  EXPECT_EQ(out.records, (std::vector<std::string>{"     RA=*********", "** **   1.50"}));
  ASSERT_EQ(out.overflowed.size(), 2u);
  EXPECT_EQ(out.overflowed[0].value, 0u);
  EXPECT_EQ(out.overflowed[0].record, 0u);
  EXPECT_EQ(out.overflowed[0].column, 8u);
  EXPECT_EQ(out.overflowed[0].width, 9u);
  EXPECT_EQ(out.overflowed[1].value, 2u);
  EXPECT_EQ(out.overflowed[1].record, 1u);
  EXPECT_EQ(out.overflowed[1].column, 3u);
  EXPECT_TRUE(FormatRecords("F6.2", {1.5f}).overflowed.empty());
}

// Record text (FormatRecords) writes an overflowed number in its E form and names it the same
// way, with the width of the text written.
TEST(FortranFormat, RecordTextNamesTheNumbersItWroteInEForm) {
  const FormattedOutput out = FormatRecords(R"(5X, "RA=", F9.1, /, A, 1X, I2, 1X, F6.2)",
                                            {1e30f, std::string("**"), 123, 1.5});
  EXPECT_EQ(out.records, (std::vector<std::string>{"     RA=1.000E+30", "** 123   1.50"}));
  ASSERT_EQ(out.overflowed.size(), 2u);
  EXPECT_EQ(out.overflowed[0].column, 8u);
  EXPECT_EQ(out.overflowed[0].width, 9u);
  EXPECT_EQ(out.overflowed[1].record, 1u);
  EXPECT_EQ(out.overflowed[1].column, 3u);
  EXPECT_EQ(out.overflowed[1].width, 3u);
}

// A number that overflows its field in record text, at the widths the engine's layouts use:
// the 1P E form with the most digits after the point that fit the width (the number's own
// precision at most: 9 digits for a REAL(4)), right-justified; the compact form (no "+", no
// leading zero in the exponent) only where not even "d.E+xx" fits; one blank kept before it
// where the column before ends a number; wider than the field only where nothing that fits
// reads back, then in the shortest text that reads back exactly (an integer in its own digits,
// never rounded).
struct OverflowCase {
  std::string name;
  std::string format;
  std::vector<FortranValue> values;
  std::string expected;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class RecordTextOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(RecordTextOverflow, WritesTheWidestEFormThatFitsAndReadsBack) {
  const OverflowCase& c = GetParam();
  const FortranFormat format(c.format);
  const FormattedOutput fortran = format.Format(c.values);
  ASSERT_EQ(fortran.overflowed.size(), c.values.size()) << "every case overflows in Fortran";
  const FormattedOutput out = format.Format(c.values, FieldOverflow::kExponentForm);
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0], c.expected);
  ASSERT_EQ(out.overflowed.size(), c.values.size());
  for (size_t i = 0; i < c.values.size(); ++i) {
    const OverflowedField& field = out.overflowed[i];
    const OverflowedField& asked = fortran.overflowed[i];
    const std::string text = out.records[0].substr(field.column, field.width);
    const FortranValue& v = c.values[i];
    const double value =
        v.kind() == FortranValue::Kind::kInteger ? static_cast<double>(v.integer()) : v.real();
    EXPECT_TRUE(testing::ReadsBackAs(text, value)) << text;
    if (v.kind() == FortranValue::Kind::kInteger) {
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << "a count is never rounded";
    }
    if (field.width != asked.width) continue;  // nothing fits: no digit to add
    // The widest: one more digit after the point would not fit, unless the number has no more.
    const std::string trimmed(TrimSpaces(text));
    const size_t marker = trimmed.find('E');
    const size_t digits = marker - (trimmed[0] == '-' ? 1 : 0) - 1;
    const bool allHeld = v.kind() == FortranValue::Kind::kReal4 && digits >= 9;
    // A blank before it only to keep it apart from a number before it.
    if (!allHeld && v.kind() != FortranValue::Kind::kInteger) {
      EXPECT_LE(asked.width - trimmed.size(), 1u) << text << ": a digit more would fit";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, RecordTextOverflow,
    ::testing::Values(
        OverflowCase{"RhoF8_4_1000", R"("Rho=", F8.4)", {1000.0f}, "Rho=1.00E+03"},
        OverflowCase{"ThetaF6_2_minus100", R"("THETA=", F6.2)", {-100.0f}, "THETA=-1.0E2"},
        OverflowCase{"F6_2_1000", "F6.2", {1000.0f}, "1.E+03"},
        OverflowCase{"F6_2_minus1e9", "F6.2", {-1e9f}, "-1.0E9"},
        OverflowCase{"F7_4_1e9", "F7.4", {1e9f}, "1.0E+09"},
        OverflowCase{"F8_3_minus1e19", "F8.3", {-1e19f}, "-1.0E+19"},
        OverflowCase{"F9_1_1e30", R"("RA=", F9.1)", {1e30f}, "RA=1.000E+30"},
        OverflowCase{"F10_2_minus1e9", "F10.2", {-1e9f}, "-1.000E+09"},
        OverflowCase{"F12_2_1e19", "F12.2", {1e19f}, "1.000000E+19"},
        OverflowCase{"F14_2_minus1e30", "F14.2", {-1e30f}, "-1.0000000E+30"},
        OverflowCase{"F14_2_1e30HoldsNineDigits", "F14.2", {1e30f}, "1.00000002E+30"},
        OverflowCase{"F16_2_1e30NoMoreThanItHolds", "F16.2", {1e30f}, "  1.00000002E+30"},
        OverflowCase{"F10_2_Real8_1e300", "F10.2", {1e300}, "1.000E+300"},
        OverflowCase{"F6_1_RoundsUpADecade", "F6.1", {9.99e9f}, "1.E+10"},
        // Every form that fits rounds up past the largest double: the shortest exact text.
        OverflowCase{"F10_2_LargestDouble",
                     "F10.2",
                     {std::numeric_limits<double>::max()},
                     "1.7976931348623157E308"},
        OverflowCase{"F3_1_NothingFits", "F3.1", {-1e9f}, "-1E9"},
        OverflowCase{"TwoFieldsSideBySide", "2F8.2", {1e9f, -1e9f}, "1.00E+09 -1.E+09"},
        OverflowCase{"AfterANumber", "F3.0, F8.2", {1e9f, 1e9f}, "1E9 1.0E+09"},
        OverflowCase{"I6_1e9", R"("NGUIDE=", I6)", {1000000000}, "NGUIDE=1.E+09"},
        OverflowCase{"I6_KeepsACountExact", "I6", {1234567890}, "1234567890"},
        OverflowCase{"I2_999", R"("Order ", I2)", {999}, "Order 999"},
        OverflowCase{"I2_minus10", "I2", {-10}, "-10"}),
    [](const auto& info) { return info.param.name; });

TEST(FortranFormat, CompiledFormatIsReusable) {
  const FortranFormat format("(I3, F6.2)");
  const FortranFormat copy = format;
  EXPECT_EQ(format.Format({1, 2.5}).records.front(), "  1  2.50");
  EXPECT_EQ(copy.Format({2, -0.125f}).records.front(), "  2 -0.12");
  EXPECT_EQ(copy.text(), "(I3, F6.2)");
}

TEST(FortranFormat, ValuesOfEveryHostType) {
  const std::size_t count = 12;
  EXPECT_EQ(FormatRecord("I3, I3, A, A, A, L2",
                         {count, 5L, 'y', std::string("es"), std::string_view("!"), false}),
            " 12  5yes! F");
  EXPECT_THROW(FortranValue(~0ULL), FortranFormatError);
}

struct BadFormat {
  const char* format;
  size_t position;
};

void PrintTo(const BadFormat& bad, std::ostream* os) { *os << bad.format; }

class MalformedFormat : public ::testing::TestWithParam<BadFormat> {};

TEST_P(MalformedFormat, IsRejectedWithFormatAndPosition) {
  const BadFormat& bad = GetParam();
  try {
    const FortranFormat parsed(bad.format);
    FAIL() << "accepted " << parsed.text();
  } catch (const FortranFormatError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(std::string("\"") + bad.format + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("position " + std::to_string(bad.position) + ":"), std::string::npos)
        << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFormat,
    ::testing::Values(BadFormat{"(I5", 4}, BadFormat{"Q3", 1}, BadFormat{"I5)", 3},
                      BadFormat{"(I5,,I3)", 5}, BadFormat{"(I5,)", 5}, BadFormat{"(F8)", 2},
                      BadFormat{"(E10)", 2}, BadFormat{"('abc)", 2}, BadFormat{"(0I5)", 2},
                      BadFormat{"(-2X)", 2}, BadFormat{"(A0)", 2}, BadFormat{"(I3.5)", 2},
                      BadFormat{"(T0)", 2}, BadFormat{"(3'ab')", 2}, BadFormat{"(E10.3E0)", 2},
                      BadFormat{"(P5)", 2}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.param.format, "at", info.param.position);
    });

struct WrongValue {
  const char* format;
  FortranValue value;
  size_t position;
};

void PrintTo(const WrongValue& bad, std::ostream* os) { *os << bad.format; }

class RejectedWhileWriting : public ::testing::TestWithParam<WrongValue> {};

TEST_P(RejectedWhileWriting, NamesTheDescriptor) {
  const WrongValue& bad = GetParam();
  try {
    FormatRecords(bad.format, {bad.value});
    FAIL() << "accepted " << bad.format;
  } catch (const FortranFormatError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("position " + std::to_string(bad.position) + ":"), std::string::npos)
        << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedWhileWriting,
    ::testing::Values(WrongValue{"(I5)", "text", 2}, WrongValue{"(1X, F8.3)", 3, 6},
                      WrongValue{"(E12.4)", true, 2}, WrongValue{"(A)", 1.5, 2},
                      WrongValue{"(L2)", 1, 2}, WrongValue{"(-4PE12.3)", 1.0, 5},
                      WrongValue{"(\"x\")", 1, 5}, WrongValue{"(G10.0)", 2.5, 2},
                      WrongValue{"(20(100000X),'x')", 1, 14}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, info.param.format, "at",
                                           info.param.position);
    });

TEST(FortranFormat, RunawayFormatFailsInsteadOfHanging) {
  EXPECT_THROW(FormatRecords("(100000(100000(1X)))", {}), FortranFormatError);
  EXPECT_THROW(FormatRecords("(100000(100000/))", {}), FortranFormatError);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
