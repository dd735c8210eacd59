// A plain RGB colour, the front end's colour record in every GUI-free core; the ui turns it into
// the toolkit's colour.
#pragma once

#include <cstdint>

namespace lumavert::fe {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

}  // namespace lumavert::fe
