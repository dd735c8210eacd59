// The splash screen's fade: every timer tick the step grows by 8 and the fade level by step / 100;
// the picture is blended with alpha level + 10. The fade ends on the first tick that finds the
// level above 245, so the alpha stays 10 for the first 12 ticks and the 85th tick ends it.
#pragma once

namespace lumavert::fe {

class SplashSchedule {
 public:
  // One timer tick. False when this tick ends the fade (the splash then closes); otherwise the
  // new alpha is in Alpha().
  bool Tick();
  // The blend's constant alpha, 0 to 255.
  int Alpha() const { return alpha_; }
  int Ticks() const { return ticks_; }

 private:
  int step_ = 0;
  int level_ = 0;
  int alpha_ = 0;
  int ticks_ = 0;
};

}  // namespace lumavert::fe
