/*
 * Checks the reading of Fortran list-directed text into C++ variables. Tables of texts go through
 * ReadListDirected in one call, while the tests of reading step by step use a ListDirectedReader,
 * which keeps its place and its failure between calls. Items start at a marker value where it
 * matters, so that an item left alone by a null value, a slash or a failure can be told from one
 * that was read. At the end a shared list of texts is read both here and by a Fortran program
 * built with gfortran, and the outcomes are compared.
 */
#include "engine/platform/list_directed.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <complex>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gfortran_runner.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using Status = ListDirectedStatus;

// A text read into three doubles. As no text here holds the value -1, a -1 in expected means that
// the item was left untouched, and filled counts only the items that received a value.
struct RealCase {
  const char* name;
  const char* text;
  std::array<double, 3> expected;  // items start at -1
  Status status;
  int filled;
};

class ListDirectedRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ListDirectedRealTest, ReadsThreeDoubles) {
  const RealCase& c = GetParam();
  std::array<double, 3> v{-1, -1, -1};
  const ListDirectedResult result = ReadListDirected(c.text, v[0], v[1], v[2]);
  EXPECT_EQ(result.status, c.status) << result.message;
  EXPECT_EQ(result.filled, c.filled);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(v[i], c.expected[i]) << "item " << i + 1;
}

// A null value passes over an item without filling it: in "2*,7" the first two items keep -1, the
// third becomes 7 and filled is 1. A slash ends the read with kOk although items remain, while
// running out of text gives kEndOfRecord; a comma at the very end does not add a null. An exponent
// needs no letter, so "1.5+3" is 1500 and "1-2" is 0.01. Underflow reads as zero and is no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDirectedRealTest,
    ::testing::Values(RealCase{"Blanks", "  1 2   3  ", {1, 2, 3}, Status::kOk, 3},
                      RealCase{"OneCommaWithBlanks", "1,2 , 3", {1, 2, 3}, Status::kOk, 3},
                      RealCase{"Tabs", "1\t2\t3", {1, 2, 3}, Status::kOk, 3},
                      RealCase{"TwoCommasLeaveANull", "1,,3", {1, -1, 3}, Status::kOk, 2},
                      RealCase{"LeadingCommaIsANull", ",2,3", {-1, 2, 3}, Status::kOk, 2},
                      RealCase{"RepeatedValue", "3*1.5", {1.5, 1.5, 1.5}, Status::kOk, 3},
                      RealCase{"RepeatThenMore", "2*4 5", {4, 4, 5}, Status::kOk, 3},
                      RealCase{"RepeatedNullThenComma", "2*,7", {-1, -1, 7}, Status::kOk, 1},
                      RealCase{"RepeatedNullThenBlank", "2* 7", {-1, -1, 7}, Status::kOk, 1},
                      RealCase{"SlashEndsTheRead", "1 / 5 6", {1, -1, -1}, Status::kOk, 1},
                      RealCase{"SlashAfterComma", "1,/", {1, -1, -1}, Status::kOk, 1},
                      RealCase{"DExponents", "1.5D3 2d-1 +4", {1500, 0.2, 4}, Status::kOk, 3},
                      RealCase{
                          "OtherExponentForms", "1.5+3 1-2 5.e1", {1500, 0.01, 50}, Status::kOk, 3},
                      RealCase{"PointForms", ".5 -5. +0.25", {0.5, -5, 0.25}, Status::kOk, 3},
                      RealCase{"UnderflowReadsAsZero", "1e-5000 1q0 2", {0, 1, 2}, Status::kOk, 3},
                      RealCase{"TooFewValues", "1 2", {1, 2, -1}, Status::kEndOfRecord, 2},
                      RealCase{"TrailingCommaThenEnd", "1,", {1, -1, -1}, Status::kEndOfRecord, 1},
                      RealCase{"EmptyText", "", {-1, -1, -1}, Status::kEndOfRecord, 0},
                      RealCase{"StopsAtBadValue", "1 x 3", {1, -1, -1}, Status::kBadValue, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each bad text is read into the kind of item named; the message must name
// the offending text and its item.
struct BadCase {
  const char* name;
  const char* text;
  char kind;  // 'i' int, 'f' float, 'd' double, 's' string
  // Compared as a whole, so wording, quotes and the item number, counted from 1, are all fixed by
  // the test.
  const char* message;
  // Where the offending text starts, counted from 1: in "1 2147483648" the second value starts at
  // column 3.
  int column;
};

class ListDirectedBadValueTest : public ::testing::TestWithParam<BadCase> {};

// Reads two items of one type, so that the message has to tell the first from the second. The
// values are dropped, as only the result matters to the callers.
template <typename T>
ListDirectedResult ReadTwoAs(const char* text) {
  T a{}, b{};
  return ReadListDirected(text, a, b);
}

ListDirectedResult ReadTwo(const BadCase& c) {
  switch (c.kind) {
    case 'i':
      return ReadTwoAs<int>(c.text);
    case 'f':
      return ReadTwoAs<float>(c.text);
    case 's':
      return ReadTwoAs<std::string>(c.text);
    // Stands for 'd', but any letter not listed above also reads doubles.
    default:
      return ReadTwoAs<double>(c.text);
  }
}

TEST_P(ListDirectedBadValueTest, NamesTheOffendingText) {
  const ListDirectedResult result = ReadTwo(GetParam());
  EXPECT_EQ(result.status, Status::kBadValue);
  EXPECT_EQ(result.message, GetParam().message);
  EXPECT_EQ(result.column, GetParam().column);
}

// The limits are chosen closely: 2147483648 is one more than the largest int, and 1e39 is beyond
// the largest float, about 3.4e38, though a double would hold it. A semicolon does not separate
// values, so "1;2" is reported as one text. A quoted number is no number, and its message shows it
// without the quotes. In "x 'ab" the word x is a good string, so the failure belongs to item 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDirectedBadValueTest,
    ::testing::Values(
        BadCase{"RealForInteger", "1.5 2", 'i', "item 1: \"1.5\" is not an integer", 1},
        BadCase{"IntegerOverflow", "1 2147483648", 'i',
                "item 2: \"2147483648\" is out of range for an integer", 3},
        BadCase{"SignOnly", "+ 1", 'i', "item 1: \"+\" is not an integer", 1},
        BadCase{"Word", "abc 1", 'd', "item 1: \"abc\" is not a real number", 1},
        BadCase{"ExponentWithoutDigits", "1 1.5e", 'd', "item 2: \"1.5e\" is not a real number", 3},
        BadCase{"Infinity", "inf 1", 'd', "item 1: \"inf\" is not a real number", 1},
        BadCase{"NotANumber", "1 NaN", 'f', "item 2: \"NaN\" is not a real number", 3},
        BadCase{"LonePoint", ". 1", 'd', "item 1: \".\" is not a real number", 1},
        BadCase{"FloatOverflow", "1e39 1", 'f',
                "item 1: \"1e39\" is out of range for a real number", 1},
        BadCase{"QuotedForNumber", "'1' 2", 'd', "item 1: \"1\" is not a real number", 1},
        BadCase{"Semicolon", "1;2 3", 'i', "item 1: \"1;2\" is not an integer", 1},
        BadCase{"ZeroRepeat", "0*5", 'd', "item 1: \"0*\" has a zero or too large repeat count", 1},
        BadCase{"UnclosedQuote", "x 'ab", 's', "item 2: \"'ab\" has no closing quote", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListDirectedTest, IntegersTakeSignsAndRepeats) {
  int a = 0, b = 0, c = 0, d = 0;
  // Comma and blank both separate, and 2*9 fills the last two items.
  const auto result = ReadListDirected("+7,-3 2*9", a, b, c, d);
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_EQ((std::array{a, b, c, d}), (std::array{7, -3, 9, 9}));
}

TEST(ListDirectedTest, FloatsRoundDirectlyAndUnderflowToZero) {
  float a = -1, b = -1;
  // 1e-50 is below the smallest float, yet it gives zero and an ok result, unlike 1e39, which is
  // refused as out of range.
  EXPECT_TRUE(ReadListDirected("0.1 1e-50", a, b).ok());
  EXPECT_EQ(a, 0.1f);
  EXPECT_EQ(b, 0.0f);
}

TEST(ListDirectedTest, StringsQuotedOrNot) {
  std::string a, b, c, d = "kept";
  // A doubled quote inside quotes stands for one quote, and an unquoted word ends at a blank. The
  // slash leaves d with its old value and the read still counts as ok.
  const auto result = ReadListDirected("'it''s', CONV \"q r\" /", a, b, c, d);
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(a, "it's");
  EXPECT_EQ(b, "CONV");
  EXPECT_EQ(c, "q r");
  EXPECT_EQ(d, "kept");
}

TEST(ListDirectedTest, MixedItemsShareARepeat) {
  int n = 0;
  double x = 0;
  std::string s;
  // The repeated text is converted anew for the type of each item, so the same "2" becomes an int,
  // a double and a string.
  EXPECT_TRUE(ReadListDirected("3*2", n, x, s).ok());
  EXPECT_EQ(n, 2);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(s, "2");
}

TEST(ListDirectedTest, ReaderKeepsGoingAcrossCallsAndStopsAfterAFailure) {
  ListDirectedReader reader("4 x 6");
  int n = 0;
  EXPECT_EQ(reader.Read(n), Status::kOk);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(reader.Read(n), Status::kBadValue);
  // The reader stays at its failure: it does not go on to the 6, n keeps the 4 of the first read,
  // and filled remains 1.
  EXPECT_EQ(reader.Read(n), Status::kBadValue);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(reader.Result().filled, 1);
}

struct ComplexCase {
  const char* name;
  const char* text;
  std::complex<float> expected;  // the second item, which starts at (-1,-1)
  Status status;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// namespace of ComplexCase. Failure reports then show the case name.
void PrintTo(const ComplexCase& c, std::ostream* os) { *os << c.name; }

class ListDirectedComplexTest : public ::testing::TestWithParam<ComplexCase> {};

TEST_P(ListDirectedComplexTest, ReadsTheSecondOfTwoComplexValues) {
  const ComplexCase& c = GetParam();
  // Only the second value is compared. The first has to be read properly for the second to be
  // reached at all.
  std::complex<float> first{-1, -1}, second{-1, -1};
  const ListDirectedResult result = ReadListDirected(c.text, first, second);
  EXPECT_EQ(result.status, c.status) << result.message;
  EXPECT_EQ(second, c.expected);
}

// In "(1,2),," the first comma ends the first value and the second makes the next item null, so
// the status is kOk; "(1,2)" alone runs out of text instead. A bad value is never stored in part:
// "(1e39,0)" overflows in its real part, and the item keeps (-1,-1) whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDirectedComplexTest,
    ::testing::Values(ComplexCase{"Blanks", "(1,2) (3,4)", {3, 4}, Status::kOk},
                      ComplexCase{
                          "BlanksInside", "( 1 , 2 ),( 3.5 ,-4E-1 )", {3.5f, -0.4f}, Status::kOk},
                      ComplexCase{"Repeated", "2*(0.5,-0.25)", {0.5f, -0.25f}, Status::kOk},
                      ComplexCase{"NullSecond", "(1,2),,", {-1, -1}, Status::kOk},
                      ComplexCase{"EndOfRecord", "(1,2)", {-1, -1}, Status::kEndOfRecord},
                      ComplexCase{"RealIsNotComplex", "(1,2) 3", {-1, -1}, Status::kBadValue},
                      ComplexCase{"ThreeParts", "(1,2) (1,2,3)", {-1, -1}, Status::kBadValue},
                      ComplexCase{"Unclosed", "(1,2) (3,4", {-1, -1}, Status::kBadValue},
                      ComplexCase{"Overflow", "(1,2) (1e39,0)", {-1, -1}, Status::kBadValue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListDirectedTest, ReadContinuesOverRecords) {
  const std::string first = "1 (2,3)";
  const std::string second = "  4.5";
  ListDirectedReader reader(first);
  int n = 0;
  std::complex<float> z;
  float x = 0;
  EXPECT_EQ(reader.Read(n), Status::kOk);
  EXPECT_EQ(reader.Read(z), Status::kOk);
  // The first record is used up, so x has to be read again after Continue has supplied the next
  // one.
  EXPECT_EQ(reader.Read(x), Status::kEndOfRecord);
  reader.Continue(second);
  EXPECT_EQ(reader.Read(x), Status::kOk);
  EXPECT_EQ(x, 4.5f);
  EXPECT_EQ(z, std::complex<float>(2, 3));
  // The count runs on over both records, and a complex value counts as one item: n, z and x.
  EXPECT_EQ(reader.Result().filled, 3);
  // A failure other than the end of a record stays.
  ListDirectedReader bad("x");
  EXPECT_EQ(bad.Read(n), Status::kBadValue);
  // The new record holds a good number, but Continue lifts only the end-of-record state, so the
  // next read still fails.
  bad.Continue(second);
  EXPECT_EQ(bad.Read(x), Status::kBadValue);
}

// Texts on which this reader and gfortran must agree. Refused here on
// purpose, and so left out: gfortran's Infinity for an overflow, its Inf and
// NaN texts, and the semicolon it (12.2) takes as a separator although the
// language makes it one only with DECIMAL="COMMA".
// clang-format off
const char* const kTextsSharedWithGfortran[] = {
    "  1 2   3  ", "1,2 , 3", "\t1\t2\t3", "1,,3", ",2,3", "3*1.5", "2*4 5", "2*,7", "2* 7",
    "1 / 5 6", "1,/", "1.5D3 2d-1 +4", "1.5+3 1-2 5.e1", ".5 -5. +0.25", "1q0 2 3", "1 2", "1,",
    "", "1 x 3", "1.5 2 3", "1 2147483648 1", "+ 1 2", "abc", "1 1.5e", ". 1", "0*5", "+7,-3 9",
    "3*2", "1e-5000 0.1 7", "'1' 2 3", " 5 , , 6", "4*"};
// clang-format on

int OutcomeCode(ListDirectedStatus status) {
  // Zero for success, negative for the end and positive for an error, as Fortran's iostat is
  // signed. The codes are compared for equality, so an error has to be written as exactly 1 in the
  // results file too.
  switch (status) {
    case ListDirectedStatus::kOk:
      return 0;
    case ListDirectedStatus::kEndOfRecord:
      return -1;
    case ListDirectedStatus::kBadValue:
      break;
  }
  return 1;
}

// Does not depend on the locale. from_chars knows no D exponents, so the results file has to write
// its reals with E or without an exponent. Text that is no number gives 0.
double ParseDouble(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

TEST(ListDirectedTest, AgreesWithGfortran) {
  if (!lumavert::testing::GfortranAvailable()) {
    GTEST_SKIP() << "gfortran is not installed: the comparison with gfortran is not made";
  }
  lumavert::testing::TempDir dir;
  std::string cases;
  // One text a line, the empty one as a blank line. Results are matched by position alone, so the
  // order of the list must be the same here and in the loop below.
  for (const char* text : kTextsSharedWithGfortran) cases += std::string(text) + "\n";
  dir.Write("cases.txt", cases);
  ASSERT_EQ(lumavert::testing::CompileAndRunFortran(dir.path(), "list_directed/read_cases.f90",
                                                    "results.txt"),
            0);
  std::istringstream results(dir.Read("results.txt"));
  for (const char* text : kTextsSharedWithGfortran) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    std::string line;
    ASSERT_TRUE(std::getline(results, line));
    std::istringstream fields(line);
    // Splits at white space into eight fields: the status and three values of the real read, then
    // the status and three values of the integer read. The size check below must stay fatal, as
    // the fields are indexed without further checks.
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    ASSERT_EQ(f.size(), 8u) << line;
    std::array<double, 3> reals{-1, -1, -1};
    const auto realResult = ReadListDirected(text, reals[0], reals[1], reals[2]);
    EXPECT_EQ(OutcomeCode(realResult.status), std::stoi(f[0])) << realResult.message;
    // After a bad value only the status has to agree. After an early end the items are compared
    // too, so those not reached must still be -1 on both sides.
    if (realResult.status != ListDirectedStatus::kBadValue) {
      EXPECT_EQ(reals, (std::array{ParseDouble(f[1]), ParseDouble(f[2]), ParseDouble(f[3])}));
    }
    std::array<int, 3> ints{-1, -1, -1};
    // The same text is read a second time as integers, which can end differently: "1.5 2 3" is
    // good for reals and a bad value here.
    const auto intResult = ReadListDirected(text, ints[0], ints[1], ints[2]);
    EXPECT_EQ(OutcomeCode(intResult.status), std::stoi(f[4])) << intResult.message;
    if (intResult.status != ListDirectedStatus::kBadValue) {
      EXPECT_EQ(ints, (std::array{std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7])}));
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
