/*
 * Checks that the Qt validator passes on the verdict of the text rules for its edit mode: a case
 * builds a validator for one mode, hands it a complete text and compares the returned state.
 */
#include "frontend/base/ui/num_edit.h"

#include <gtest/gtest.h>

#include <QString>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ValidateCase {
  int mode;
  QString text;
  QValidator::State state;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidateCase.
void PrintTo(const ValidateCase& c, std::ostream* out) {
  *out << "mode " << c.mode << " \"" << c.text.toStdString() << "\"";
}

class NumEditValidatorTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(NumEditValidatorTest, JudgesLikeTheCore) {
  const CNumEditValidator validator(GetParam().mode);
  // validate() takes text and position by non-const reference, so it needs local variables in
  // place of the const parameter.
  QString text = GetParam().text;
  int pos = static_cast<int>(text.size());
  EXPECT_EQ(validator.validate(text, pos), GetParam().state);
}

// No case expects Intermediate: as an index, "1" is Invalid outright, although one more digit
// would make it 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumEditValidatorTest,
    ::testing::Values(ValidateCase{kNumEditReal, "0.6328", QValidator::Acceptable},
                      ValidateCase{kNumEditReal, "0,6328", QValidator::Invalid},
                      ValidateCase{kNumEditTwoDigitIndex, "15", QValidator::Acceptable},
                      ValidateCase{kNumEditTwoDigitIndex, "1", QValidator::Invalid},
                      ValidateCase{kNumEditRealEntry, "633nm", QValidator::Acceptable},
                      ValidateCase{kNumEditRealEntry, QString::fromUtf8("633\u00b5m"),
                                   QValidator::Invalid},
                      ValidateCase{kNumEditAny, "any text", QValidator::Acceptable}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "mode", info.param.mode,
                                           info.param.text.toStdString());
    });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
