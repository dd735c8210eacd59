/*
 * Turns mouse points into section coordinates, then keeps the last point tracked without Ctrl as
 * the start for measuring.
 */
#include "frontend/workbench/core/zy_measurement.h"

#include <cmath>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {

// Scale must be non-zero; origin (100,200), scroll (10,20), mouse (150,130), scale 2 give Z 30, Y
// 25.
ZYPoint ZYPointAt(ScreenPoint mouse, ScreenPoint scroll, ScreenPoint origin, double distanceScale) {
  return {(mouse.x - origin.x + scroll.x) / distanceScale,
          (origin.y - mouse.y - scroll.y) / distanceScale};
}

std::string ZYMeasurement::Track(ScreenPoint mouse, ZYPoint at, bool ctrlHeld) {
  if (!ctrlHeld) {
    lineStart = lineEnd = mouse;
    start = end = at;
    return FormatC(" %g,%g ", at.z, at.y);
  }
  // The start stays put, so Ctrl on the very first call measures from (0,0).
  end = at;
  lineEnd = mouse;
  return FormatC("-> %g <-", std::sqrt((start.y - at.y) * (start.y - at.y) +
                                       (start.z - at.z) * (start.z - at.z)));
}

}  // namespace lumavert::fe
