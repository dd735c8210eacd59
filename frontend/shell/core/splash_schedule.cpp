#include "frontend/shell/core/splash_schedule.h"

namespace lumavert::fe {

bool SplashSchedule::Tick() {
  ++ticks_;
  if (level_ > 245) {
    level_ = 0;
    return false;
  }
  step_ += 8;
  level_ += step_ / 100;
  // Held at full opacity: wrapping to 0 would blank the picture on the last tick.
  alpha_ = level_ + 10 > 255 ? 255 : level_ + 10;
  return true;
}

}  // namespace lumavert::fe
