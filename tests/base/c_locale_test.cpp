/*
 * Checks that number formatting and parsing keep the decimal point whatever locale the process
 * runs in, and that the leading-number readers stop at the first character that does not fit.
 * CommaLocale changes process-wide state for the length of one test and puts it back in its
 * destructor.
 */
#include "frontend/base/core/c_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Switches the process to a comma-decimal locale for one test, when one is installed.
class CommaLocale {
 public:
  // A null name queries the locale without changing it. The result is copied into a string because
  // a later setlocale call may overwrite the buffer it points to.
  CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                             "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active_ = true;
        return;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

TEST(FormatC, WritesAPointUnderACommaLocale) {
  const CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale installed";
  // Guards the test itself: without a comma in force, the checks below would prove nothing.
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(FormatC("%G", 0.6328), "0.6328");
  // The '#' flag keeps the trailing zeros and the blank flag reserves the sign's place, so 1.0
  // fills eight significant digits behind one blank.
  EXPECT_EQ(FormatC("%# 8.8G", 1.0), " 1.0000000");
  EXPECT_DOUBLE_EQ(ParseLeadingDouble("0.6328"), 0.6328);
}

TEST(FormatC, FormatsLikePrintf) {
  EXPECT_EQ(FormatC("%3.3d %s", 2, "ERROR x"), "002 ERROR x");
  EXPECT_EQ(FormatC("%24.24s:", "Wavelength"), "              Wavelength:");
  EXPECT_EQ(FormatC("%G", 1e-7), "1E-07");
  EXPECT_EQ(FormatC("%s", ""), "");
}

struct LeadingCase {
  std::string text;
  double number;
  int integer;
};

class LeadingNumberTest : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(ParseLeadingDouble(GetParam().text), GetParam().number);
  EXPECT_EQ(ParseLeadingInt(GetParam().text), GetParam().integer);
}

// The readers differ on "-2e2": the double takes the exponent and gives -200, the int stops at 'e'
// and gives -2. An int out of range is clamped to INT_MAX.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumberTest,
                         ::testing::Values(LeadingCase{"  12.5abc", 12.5, 12},
                                           LeadingCase{"+3", 3, 3}, LeadingCase{"-2e2", -200, -2},
                                           LeadingCase{".5", 0.5, 0}, LeadingCase{"+-1", 0, 0},
                                           LeadingCase{"x1", 0, 0}, LeadingCase{"", 0, 0},
                                           LeadingCase{"99999999999", 99999999999.0, INT_MAX}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.index, info.param.text);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
