// Writing .bmp files of our own bytes: the bitmap view's plot pictures (8 bits with the plot's
// palette) and the relief view's renderings (24 or 32 bits). The file is a 14-byte file header,
// the 40-byte BITMAPINFOHEADER, the colour table (1024 bytes for 8 bits, the three colour masks
// for 32 bits, nothing for 24 bits) and the pixel rows bottom-up, each padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/base/core/rgb.h"

namespace lumavert::fe {

struct BitmapPicture {
  int width = 0;
  int height = 0;
  int bitCount = 8;  // 8, 24 or 32
  // Top row first, width × bytes per pixel a row, unpadded: palette indices for 8 bits, blue,
  // green, red for 24 bits, blue, green, red and an unused byte for 32 bits.
  std::vector<std::uint8_t> bits;
  std::vector<Rgb> palette;  // 8 bits: up to 256 entries, the rest written black
};

// The bit count of a picture made for a screen of `screenDepth` bits: 32 for a 32-bit screen,
// 24 for any other (a 16-bit screen's pictures are kept at 24 bits, as the writer has no 16).
int ScreenPictureBitCount(int screenDepth);

// The picture with `bitCount` (8, 24 or 32) bits a pixel: an 8-bit picture's indices become the
// colours of its palette; a picture at that count already, or a count of 8, is returned as it is.
BitmapPicture ConvertPicture(const BitmapPicture& picture, int bitCount);

// The bytes of the whole file; empty for a picture that cannot be written (no pixels, a depth
// other than 8, 24 or 32, or bits of the wrong size).
std::vector<std::uint8_t> EncodeBitmapFile(const BitmapPicture& picture);

// Writes the picture to `path` through a temporary name renamed into place, so that an existing
// file is replaced only by a complete one. A file that cannot be created shows "File open
// failed!"; a failure while writing removes the temporary file and shows "File write failed!".
// True when the file is in place.
bool WriteBitmapFile(const BitmapPicture& picture, const std::string& path);

}  // namespace lumavert::fe
