// The system view's context menu: its items with the texts and states they take for the
// selection, the ray tracing switch and the ZY section. GUI-free: the view builds the menu from
// these items and sends the chosen command to itself.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

// Command ids of the system view's rays, ZY section and context menu.
inline constexpr int kIdRayTracer = 32870;
inline constexpr int kIdContextEdit = 32896;
inline constexpr int kIdContextDelete = 32897;
inline constexpr int kIdInitialRays = 32899;
inline constexpr int kIdViewHits = 32900;
inline constexpr int kIdViewZYSection = 32903;
inline constexpr int kIdGeoSysOptions = 32901;

struct ContextMenuItem {
  int id = 0;  // 0: a separator
  std::string text;
  bool enabled = true;
};

// The items in menu order. `selection` is the selected object's name (empty: none).
std::vector<ContextMenuItem> SystemContextMenu(const std::string& selection, bool rayTracing,
                                               bool zySection);

}  // namespace lumavert::fe
