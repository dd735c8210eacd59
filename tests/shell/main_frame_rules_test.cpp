/*
 * Checks decisions of the main frame as plain functions, without opening a window: what a status
 * pane and its tooltip say, which model buttons are visible, and which system view is brought
 * forward. Everything a function needs comes in as an argument, so the cases leave no state behind
 * and can run in any order.
 */
#include "frontend/shell/core/main_frame_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct PaneCase {
  std::string name;
  int pane;
  int errors;
  std::string shown;
};

class StatusPaneTextTest : public ::testing::TestWithParam<PaneCase> {};

TEST_P(StatusPaneTextTest, ShowsErrorsInPaneTwoOnly) {
  // The same text is passed each time, so "ERRORS!" can only come from the pane and the error
  // count.
  EXPECT_EQ(StatusPaneText("X: 1 Y: 2", GetParam().pane, GetParam().errors), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusPaneTextTest,
                         ::testing::Values(PaneCase{"PaneTwoWithErrors", 2, 1, "ERRORS!"},
                                           PaneCase{"PaneTwoWithoutErrors", 2, 0, "X: 1 Y: 2"},
                                           PaneCase{"PaneOneWithErrors", 1, 3, "X: 1 Y: 2"},
                                           PaneCase{"MessagePaneWithErrors", 0, 3, "X: 1 Y: 2"}),
                         [](const auto& info) { return info.param.name; });

// The word alone could be read as "an error stands now"; its tooltip says what it counts.
TEST(StatusPaneToolTipTest, SaysTheErrorsWordCountsLoggedErrorsUntilTheLogIsShown) {
  EXPECT_EQ(StatusPaneToolTip(2, 3),
            "3 error(s) logged for this document since its log was last shown (View > Error "
            "Logger). Mended errors stay counted until then.");
  // The tooltip is empty whenever the pane does not show the errors word: without errors, or on
  // another pane.
  EXPECT_EQ(StatusPaneToolTip(2, 0), "");
  EXPECT_EQ(StatusPaneToolTip(1, 3), "");
}

TEST(CommandButtonVisibleTest, AtMostFiftyFourModelsInLibraryOrder) {
  // Indexes start at 0, so 11 is the last of 12 models. With 60 models the limit of 54 applies,
  // and 53 is the last one shown.
  EXPECT_TRUE(CommandButtonVisible(11, 12));
  EXPECT_FALSE(CommandButtonVisible(12, 12));
  EXPECT_TRUE(CommandButtonVisible(53, 60));
  EXPECT_FALSE(CommandButtonVisible(54, 60));
}

// Two systems of a document, A and B; a stand-alone view shows none.
const int kSystems[2] = {0, 0};
const void* const kA = &kSystems[0];
const void* const kB = &kSystems[1];

struct SystemViewCase {
  std::string name;
  std::vector<const void*> shown;  // what the open system views show, in order
  const void* current;             // the document's current system
  // An index into `shown`, or -1 when a new view has to be opened.
  int chosen;
};

class ChooseSystemViewTest : public ::testing::TestWithParam<SystemViewCase> {};

TEST_P(ChooseSystemViewTest, BringsTheViewOfTheCurrentSystemElseOpensOne) {
  EXPECT_EQ(ChooseSystemView(GetParam().shown, GetParam().current), GetParam().chosen);
}

// Without a current system the first view is taken, whatever it shows. With one, only a view
// showing that very system will do: for B among none, A and B that is index 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseSystemViewTest,
    ::testing::Values(SystemViewCase{"NoViewNoSystem", {}, nullptr, -1},
                      SystemViewCase{"NoViewASystem", {}, kA, -1},
                      SystemViewCase{"NoSystemTheFirstView", {kA, nullptr}, nullptr, 0},
                      SystemViewCase{"TheViewShowingIt", {nullptr, kA, kB}, kB, 2},
                      SystemViewCase{"AStandAloneViewIsLeftAlone", {nullptr}, kA, -1},
                      SystemViewCase{"AnotherSystemsViewIsLeftAlone", {kA}, kB, -1}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
