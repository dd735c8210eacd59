/*
 * Pins the opacity of a fade that is advanced by calling Tick() until it returns false, with
 * Alpha() read after each successful tick.
 */
#include "frontend/shell/core/splash_schedule.h"

#include <gtest/gtest.h>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(SplashScheduleTest, AlphaStaysTenForTwelveTicksThenRises) {
  SplashSchedule schedule;
  for (int tick = 1; tick <= 12; ++tick) {
    ASSERT_TRUE(schedule.Tick());
    EXPECT_EQ(schedule.Alpha(), 10) << "tick " << tick;
  }
  ASSERT_TRUE(schedule.Tick());
  EXPECT_EQ(schedule.Alpha(), 11);
}

TEST(SplashScheduleTest, FadeEndsOnTheEightyFifthTick) {
  SplashSchedule schedule;
  int previous = 0;
  while (schedule.Tick()) {
    EXPECT_GE(schedule.Alpha(), previous) << "tick " << schedule.Ticks();
    EXPECT_LE(schedule.Alpha(), 255);
    previous = schedule.Alpha();
  }
  // Read after the Tick() that returned false; previous still holds the alpha of the last
  // successful tick.
  EXPECT_EQ(schedule.Ticks(), 85);
  EXPECT_EQ(previous, 255);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
