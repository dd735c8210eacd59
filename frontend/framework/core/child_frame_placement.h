// Where a new child window of the MDI area goes: two thirds of the area, cascaded by the area's
// own placement, but never reaching past the area's right or bottom edge, so that no part of a new
// window opens hidden outside the main window.
#pragma once

namespace lumavert::fe {

struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const FrameRect&) const = default;
};

// The size of a new child window in an area of `areaWidth` × `areaHeight`: two thirds of it, at
// least 400 × 300 where the area has room for that, never more than the area.
FrameRect ChildFrameSize(int areaWidth, int areaHeight);

// `placed` moved and, where it is larger than the area, cut so that it lies inside the area: its
// top left corner never above or left of the area's, its bottom right never beyond.
FrameRect FitChildFrame(FrameRect placed, int areaWidth, int areaHeight);

}  // namespace lumavert::fe
