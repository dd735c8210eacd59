// Outside readers of the pictures the engine writes: Pillow (python3-pil) and libtiff's
// tiffinfo (libtiff-tools). A check whose reader is missing is skipped with a message naming the
// package, and fails under CI=true, so that a build machine cannot pass it unread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumavert::testing {

// The pixels of an 8-bit grey picture as Pillow reads them, row by row from the top; nothing
// (after a skip or a failure recorded) when Pillow is missing or refuses the file.
std::optional<std::vector<int>> PillowGreyPixels(const std::filesystem::path& file);

// An 8-bit palette picture (the engine's screen dumps) as Pillow reads it.
struct PalettePicture {
  int width = 0;
  int height = 0;
  std::vector<int> indices;  // row by row from the top
  std::vector<int> palette;  // red, green, blue of each entry in turn
  int Index(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
  int Red(int entry) const { return palette[3 * entry]; }
  int Green(int entry) const { return palette[3 * entry + 1]; }
  int Blue(int entry) const { return palette[3 * entry + 2]; }
  int Entries() const { return static_cast<int>(palette.size() / 3); }
};
// Nothing, as above, when Pillow is missing or does not read the file as a palette picture.
std::optional<PalettePicture> PillowPalettePicture(const std::filesystem::path& file);

// The bytes of the first strip as libtiff reads them (tiffinfo -d); nothing as above.
std::optional<std::vector<int>> LibtiffStripBytes(const std::filesystem::path& file);

}  // namespace lumavert::testing
