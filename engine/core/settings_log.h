// SETTINGS.LOG: the fixed parameters NDIM0, NDSP0, ITEMS and LAYER, written by a separate
// settings program, and JUMPS, the bound on the $JUMP lines of a session. Each setting is a
// 75-column record with its key in columns 60 to 64 and the integer value read list-directed from
// column 67; only values above 0 are taken.
#pragma once

#include <filesystem>

#include "engine/core/engine_state.h"

namespace lumavert {

struct FixedParameters {
  int NDIM0 = 1024;
  int NDSP0 = 150;
  int ITEMS = 99;
  int LAYER = 50;
  int JUMPS = kDefaultJumpLimit;
  bool fileFound = false;  // false: the defaults stand and the caller may warn (message 14)
  int layersAsked = 0;     // a LAYER above kMostLayers, cut down to it; 0 when none was
};

// Stack key lines number the layers in two digits, so a stack holds at most 99 layers.
inline constexpr int kMostLayers = 99;

// Reads SETTINGS.LOG from `directory` (matched ignoring case). A missing key, an unreadable or
// non-positive value keeps its default.
FixedParameters ReadSettingsLog(const std::filesystem::path& directory);

}  // namespace lumavert
