// The ZY section's readout and distance measurement. A point of the view stands for the system
// coordinates Z = (px − ox + sx) / distance scale and Y = (oy − py − sy) / distance scale, with
// (ox, oy) the section origin (the axes object's reference point on the screen), (sx, sy) the
// scroll position and Y counted upwards. Moving the mouse shows (Z, Y); moving it with Ctrl held
// measures from the point where Ctrl was last not held and shows the distance, while a line from
// that point to the mouse is drawn over the view. GUI-free: the view draws the line.
#pragma once

#include <string>

#include "frontend/scene/core/canvas.h"

namespace lumavert::fe {

struct ZYPoint {
  double z = 0.0;
  double y = 0.0;
};

// The system coordinates of `mouse` (a point of the view).
ZYPoint ZYPointAt(ScreenPoint mouse, ScreenPoint scroll, ScreenPoint origin, double distanceScale);

class ZYMeasurement {
 public:
  // Takes the mouse at `mouse`, standing for `at`, and returns the readout: " %g,%g " of Z and Y
  // without Ctrl (the line shrinks to the mouse point and the measurement starts there), else
  // "-> %g <-" of the distance from the measurement's start (the line runs from its start to the
  // mouse point).
  std::string Track(ScreenPoint mouse, ZYPoint at, bool ctrlHeld);
  // Whether the line has length, i.e. is drawn.
  bool HasLine() const { return !(lineStart == lineEnd); }

  ZYPoint start;
  ZYPoint end;
  ScreenPoint lineStart;
  ScreenPoint lineEnd;
};

}  // namespace lumavert::fe
