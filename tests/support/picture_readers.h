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

// The bytes of the first strip as libtiff reads them (tiffinfo -d); nothing as above.
std::optional<std::vector<int>> LibtiffStripBytes(const std::filesystem::path& file);

}  // namespace lumavert::testing
