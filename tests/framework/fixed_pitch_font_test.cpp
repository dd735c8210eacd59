// The choice of a fixed-pitch family among the installed ones, on made-up lists of families so
// that the rule does not depend on the fonts of the machine, and the font it gives on this one.
#include "frontend/framework/ui/fixed_pitch_font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <string>
#include <vector>

#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ChoiceCase {
  const char* name;
  std::vector<FontFamily> installed;
  std::string chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class FixedPitchChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FixedPitchChoice, TakesThePreferredFixedFamilyElseAnyFixedOne) {
  const std::vector<std::string> candidates =
      FixedPitchCandidates(GetParam().installed, PreferredFixedPitchFamilies());
  EXPECT_EQ(candidates.empty() ? std::string() : candidates.front(), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, FixedPitchChoice,
    ::testing::Values(
        ChoiceCase{"CourierNewFirst",
                   {{"DejaVu Sans Mono", true}, {"Courier New", true}, {"Arial", false}},
                   "Courier New"},
        ChoiceCase{"DejaVuWithoutCourierNew",
                   {{"Liberation Mono", true}, {"DejaVu Sans", false}, {"DejaVu Sans Mono", true}},
                   "DejaVu Sans Mono"},
        // A monospaced face whose spacing the database does not know is passed over.
        ChoiceCase{"UndeclaredSpacingIsNotTaken",
                   {{"Noto Sans Mono", false}, {"Nimbus Mono PS", true}},
                   "Nimbus Mono PS"},
        ChoiceCase{"AnyOtherFixedFamily",
                   {{"Sans", false}, {"Terminus", true}, {"Fixed", true}},
                   "Terminus"},
        ChoiceCase{"NoneFixed", {{"DejaVu Sans", false}, {"Courier New", false}}, ""},
        ChoiceCase{"NothingInstalled", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedPitchChoice, PreferredFamiliesComeFirstInTheirOrderAndTheOthersKeepTheirs) {
  EXPECT_EQ(FixedPitchCandidates({{"Zeta", true},
                                  {"Liberation Mono", true},
                                  {"Sans", false},
                                  {"Alpha", true},
                                  {"DejaVu Sans Mono", true}},
                                 PreferredFixedPitchFamilies()),
            (std::vector<std::string>{"DejaVu Sans Mono", "Liberation Mono", "Zeta", "Alpha"}));
}

// On any machine: none when no installed family is fixed-pitch; a font that is fixed-pitch, its
// wide and narrow letters taking the same room, wherever one is given.
TEST(FixedPitchFont, IsFixedPitchWhereTheMachineHasSuchAFamily) {
  testing::EnsureApplication();
  const bool available = !FixedPitchCandidates(InstalledFontFamilies(), {}).empty();
  const std::optional<QFont> font = FixedPitchFont(10);
  if (!available) {
    EXPECT_FALSE(font.has_value());
  }
  if (!font) return;
  EXPECT_TRUE(QFontInfo(*font).fixedPitch());
  EXPECT_EQ(QFontInfo(*font).pointSize(), 10);
  const QFontMetrics metrics(*font);
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
