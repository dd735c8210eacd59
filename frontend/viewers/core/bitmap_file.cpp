/*
 * Builds a complete .bmp file in memory and then saves it in one step. EncodeBitmapFile checks the
 * picture first and answers with an empty vector if it does not fit, which WriteBitmapFile takes
 * as failure before it touches the disk. ConvertPicture can expand palette indices to colours
 * beforehand, in the same byte order that the encoder copies out.
 */
#include "frontend/viewers/core/bitmap_file.h"

#include <string_view>

#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"

namespace lumavert::fe {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Writes the low byte first, whatever the byte order of the machine; bits above the sixteenth are
// dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first: 0x00FF0000 becomes the bytes 00 00 FF 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Must equal the number of bytes EncodeBitmapFile writes between header and pixels, since the
// pixel offset is computed from it. With 8 bits, 4 << 8 gives 1024, four bytes for each of 256
// entries.
std::uint32_t ColourTableSize(int bitCount) {
  if (bitCount == 32) return 12;
  if (bitCount == 24) return 0;
  return 4u << bitCount;
}

}  // namespace

int ScreenPictureBitCount(int screenDepth) { return screenDepth >= 32 ? 32 : 24; }

BitmapPicture ConvertPicture(const BitmapPicture& picture, int bitCount) {
  // Only 8-bit pictures are expanded. A 24-bit picture asked for 32 bits also comes back
  // unchanged, so read the depth from the result.
  if (picture.bitCount == bitCount || picture.bitCount != 8 || (bitCount != 24 && bitCount != 32)) {
    return picture;
  }
  BitmapPicture converted;
  converted.width = picture.width;
  converted.height = picture.height;
  converted.bitCount = bitCount;
  converted.bits.reserve(picture.bits.size() * static_cast<std::size_t>(bitCount / 8));
  for (const std::uint8_t index : picture.bits) {
    // An index beyond the palette takes the default colour, just as EncodeBitmapFile fills missing
    // table entries.
    const Rgb colour = index < picture.palette.size() ? picture.palette[index] : Rgb{};
    converted.bits.insert(converted.bits.end(), {colour.blue, colour.green, colour.red});
    if (bitCount == 32) converted.bits.push_back(0);
  }
  return converted;
}

std::vector<std::uint8_t> EncodeBitmapFile(const BitmapPicture& picture) {
  const int bytesPerPixel = picture.bitCount / 8;
  // Sizes are tested before the casts below, where a negative width would turn into a huge
  // unsigned number.
  if (picture.width <= 0 || picture.height <= 0) return {};
  if (picture.bitCount != 8 && picture.bitCount != 24 && picture.bitCount != 32) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * bytesPerPixel;
  // The exact size is what keeps the row copies at the end within `bits`.
  if (picture.bits.size() != rowBytes * static_cast<std::size_t>(picture.height)) return {};
  // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes and get a stride of 16, while
  // 16 stays 16.
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  const auto imageSize = static_cast<std::uint32_t>(stride * picture.height);
  const std::uint32_t tableSize = ColourTableSize(picture.bitCount);
  // Pixels start at byte 1078 for 8 bits, 54 for 24 and 66 for 32.
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + tableSize;

  std::vector<std::uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, offset);

  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(picture.bitCount));
  Put32(out, picture.bitCount == 32 ? kBiBitfields : kBiRgb);
  Put32(out, imageSize);
  Put32(out, 0);                                // pixels per metre, x
  Put32(out, 0);                                // pixels per metre, y
  // Stays 256 for a shorter palette too, because the table below is filled up to that count.
  Put32(out, picture.bitCount == 8 ? 256 : 0);  // colours used
  Put32(out, 0);                                // colours important: all

  if (picture.bitCount == 8) {
    for (std::size_t k = 0; k < 256; ++k) {
      const Rgb entry = k < picture.palette.size() ? picture.palette[k] : Rgb{};
      out.insert(out.end(), {entry.blue, entry.green, entry.red, 0});
    }
  } else if (picture.bitCount == 32) {
    // Masks for red, green and blue: the stored bytes blue, green, red, unused read as one
    // little-endian number with red in bits 16 to 23.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
  }

  for (int row = picture.height - 1; row >= 0; --row) {
    const auto first = picture.bits.begin() + static_cast<std::ptrdiff_t>(rowBytes * row);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(rowBytes));
    out.resize(out.size() + (stride - rowBytes), 0);
  }
  return out;
}

bool WriteBitmapFile(const BitmapPicture& picture, const std::string& path) {
  const std::vector<std::uint8_t> bytes = EncodeBitmapFile(picture);
  // A picture that can't be encoded fails without a message; only file errors show one.
  if (bytes.empty()) return false;
  // Borrows `bytes` without copying. The explicit length matters, as the data contains zero bytes.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const FileWriteResult result = WriteFileAtomically(path, text);
  if (result == FileWriteResult::kCannotCreate) ShowMessageBox("File open failed!");
  if (result == FileWriteResult::kWriteFailed) ShowMessageBox("File write failed!");
  return result == FileWriteResult::kWritten;
}

}  // namespace lumavert::fe
