// SETTINGS.LOG: the fixed parameters NDIM0, NDSP0, ITEMS and LAYER, written by a separate
// settings program, and JUMPS, the bound on the $JUMP lines of a session. Each setting is a
// 75-column record with its key in columns 60 to 64 and the integer value read list-directed from
// column 67; only values above 0 are taken.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
  // What the run tells about the file at start-up and in every SESSION.DAT: a bound cut down, a
  // key whose value could not be read (its default taken), each a "Note: ..." line.
  std::vector<std::string> notes;
};

// Stack key lines number the layers in two digits, so a stack holds at most 99 layers.
inline constexpr int kMostLayers = 99;
// NDSP is given in at most four digits, and the displays that are NDSP0 points a side (a disk
// surface's view, a data file FMAN loads) take about 12·NDSP0² bytes: a larger NDSP0 would only
// cost memory.
inline constexpr int kLargestNdsp0 = 9999;

// Reads SETTINGS.LOG from `directory` (matched ignoring case). A missing key, an unreadable or
// non-positive value keeps its default; an unreadable one, or a key one column off its place,
// with a note.
FixedParameters ReadSettingsLog(const std::filesystem::path& directory);

}  // namespace lumavert
