#include "engine/platform/fortran_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace lumavert {
namespace {

// One line of the table that gfortran wrote (see make_table.f90 beside it).
struct TableCase {
  int line = 0;
  std::string format;
  std::vector<FortranValue> values;
  std::vector<std::string> records;
  bool keepOpen = false;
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
void ParseOutput(std::string text, TableCase& c) {
  if (!text.empty() && text.back() == '$') {
    c.keepOpen = true;
    text.pop_back();
  }
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    throw std::runtime_error("unreadable output in table line " + std::to_string(c.line));
  }
  text = text.substr(1, text.size() - 2);
  for (size_t start = 0;;) {
    const size_t end = text.find("][", start);
    c.records.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

std::vector<TableCase> LoadTable() {
  std::ifstream in(LUMAVERT_FIXTURES_DIR "/fortran_format/table.txt");
  std::vector<TableCase> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    TableCase c;
    c.line = number;
    c.format = fields.front();
    for (size_t i = 1; i + 1 < fields.size(); ++i) c.values.push_back(ParseValue(fields[i]));
    ParseOutput(fields.back(), c);
    cases.push_back(std::move(c));
  }
  return cases;
}

void PrintTo(const TableCase& c, std::ostream* os) { *os << "line " << c.line << ": " << c.format; }

class GfortranTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(GfortranTable, MatchesGfortran) {
  const TableCase& c = GetParam();
  const FormattedOutput out = FormatRecords(c.format, c.values);
  EXPECT_EQ(out.records, c.records) << "format " << c.format << ", table line " << c.line;
  EXPECT_EQ(out.keepOpen, c.keepOpen) << "format " << c.format << ", table line " << c.line;
}

INSTANTIATE_TEST_SUITE_P(Table, GfortranTable, ::testing::ValuesIn(LoadTable()),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           return "line" + std::to_string(info.param.line);
                         });

TEST(FortranFormat, TableIsLargeEnoughToMeanSomething) { EXPECT_GT(LoadTable().size(), 500u); }

TEST(FortranFormat, LayoutsWithoutParenthesesAsTheyAreWritten) {
  EXPECT_EQ(FormatRecord(R"(19X, "$$ Date: ", I2.2, "/", I2.2, "/", I4.4, 5X, "Time: ", I2.2)",
                         {3, 7, 2026, 9}),
            "                   $$ Date: 03/07/2026     Time: 09");
  EXPECT_EQ(FormatRecord(R"(20X, "Smax: ", 1P G16.8, T75, "#")", {0.5}),
            "                    Smax:   0.50000000                                    #");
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
    FormatRecords(bad.format, {1});
    FAIL() << "accepted " << bad.format;
  } catch (const FortranFormatError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(std::string("\"") + bad.format + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("position " + std::to_string(bad.position) + ":"), std::string::npos)
        << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedFormat,
                         ::testing::Values(BadFormat{"(I5", 4}, BadFormat{"Q3", 1},
                                           BadFormat{"I5)", 3}, BadFormat{"(I5,,I3)", 5},
                                           BadFormat{"(I5,)", 5}, BadFormat{"(F8)", 2},
                                           BadFormat{"(E10)", 2}, BadFormat{"('abc)", 2},
                                           BadFormat{"(0I5)", 2}, BadFormat{"(-2X)", 2},
                                           BadFormat{"(A0)", 2}, BadFormat{"(I3.5)", 2},
                                           BadFormat{"(T0)", 2}, BadFormat{"(3'ab')", 2},
                                           BadFormat{"(E10.3E0)", 2}, BadFormat{"(2P)", 4}));

struct WrongValue {
  const char* format;
  FortranValue value;
  size_t position;
};

void PrintTo(const WrongValue& bad, std::ostream* os) { *os << bad.format; }

class WrongValueKind : public ::testing::TestWithParam<WrongValue> {};

TEST_P(WrongValueKind, IsRejectedAtItsDescriptor) {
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

INSTANTIATE_TEST_SUITE_P(Cases, WrongValueKind,
                         ::testing::Values(WrongValue{"(I5)", "text", 2},
                                           WrongValue{"(1X, F8.3)", 3, 6},
                                           WrongValue{"(E12.4)", true, 2},
                                           WrongValue{"(A)", 1.5, 2}, WrongValue{"(L2)", 1, 2},
                                           WrongValue{"(-4PE12.3)", 1.0, 5},
                                           WrongValue{"(\"x\")", 1, 5}));

}  // namespace
}  // namespace lumavert
