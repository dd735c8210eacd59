#include "frontend/framework/core/child_frame_placement.h"

#include <algorithm>

namespace lumavert::fe {

namespace {

constexpr int kMinWidth = 400;
constexpr int kMinHeight = 300;

// The length of a side: two thirds of the area, at least `least` where the area allows it.
int SideOf(int area, int least) {
  if (area <= 0) return least;
  return std::min(std::max(least, area * 2 / 3), area);
}

}  // namespace

FrameRect ChildFrameSize(int areaWidth, int areaHeight) {
  return {0, 0, SideOf(areaWidth, kMinWidth), SideOf(areaHeight, kMinHeight)};
}

FrameRect FitChildFrame(FrameRect placed, int areaWidth, int areaHeight) {
  // An area not laid out yet gives no bounds to keep to.
  if (areaWidth <= 0 || areaHeight <= 0) return placed;
  placed.width = std::min(placed.width, areaWidth);
  placed.height = std::min(placed.height, areaHeight);
  placed.x = std::clamp(placed.x, 0, areaWidth - placed.width);
  placed.y = std::clamp(placed.y, 0, areaHeight - placed.height);
  return placed;
}

}  // namespace lumavert::fe
