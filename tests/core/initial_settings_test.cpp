/*
 * Checks the list of sizes offered for a given bound, and the change callback that ties the
 * controls of a dialog together. The dialog is built from its template and driven through
 * simulated user actions, each starting from the state the previous one left.
 */
#include "engine/core/initial_settings.h"

#include <gtest/gtest.h>

#include "engine/platform/dialog.h"
#include "engine/resources/dialog_templates.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(InitialSettings, NdimChoicesArePowersOfTwoUpToTheBound) {
  using Choices = std::vector<std::string>;
  EXPECT_EQ(NdimChoices(1024), (Choices{"   128", "   256", "   512", "  1024"}));
  // A bound that is not a power of two is not offered itself: 1000 stops at 512, and a bound below
  // 128 gives an empty list.
  EXPECT_EQ(NdimChoices(1000), (Choices{"   128", "   256", "   512"}));
  EXPECT_EQ(NdimChoices(2048).back(), "  2048");
  EXPECT_TRUE(NdimChoices(100).empty());
  EXPECT_TRUE(NdimChoices(0).empty());
}

TEST(InitialSettings, CallbackKeepsSpinAndFieldInStepAndRecordingWithInteractive) {
  namespace c = initial_settings;
  Dialog dialog(InitialSettingsTemplate());
  dialog.SetRange(c::kNdspSpin, 1, 150);
  dialog.SetInteger(c::kModeList, 1);
  for (int id : {c::kNdspField, c::kNdspSpin, c::kModeList}) {
    dialog.SetCallback(id, OnInitialSettingsChange);
  }
  ASSERT_TRUE(dialog.UserEditText(c::kNdspField, "77"));
  EXPECT_EQ(dialog.GetInteger(c::kNdspSpin), 77);
  ASSERT_TRUE(dialog.UserSetPosition(c::kNdspSpin, 42));
  EXPECT_EQ(dialog.GetText(c::kNdspField), "42");
  ASSERT_TRUE(dialog.UserSelect(c::kModeList, 3));
  // Selecting 3 both clears and disables the control; returning to 1 must undo both.
  EXPECT_FALSE(dialog.IsEnabled(c::kCreateCommandFile));
  EXPECT_FALSE(dialog.GetLogical(c::kCreateCommandFile));
  ASSERT_TRUE(dialog.UserSelect(c::kModeList, 1));
  EXPECT_TRUE(dialog.IsEnabled(c::kCreateCommandFile));
  EXPECT_TRUE(dialog.GetLogical(c::kCreateCommandFile));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
