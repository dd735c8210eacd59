/*
 * Checks the bytes of a BMP file built in memory and the routine that puts them on disk. Small
 * pictures filled with counting bytes go through the encoder, and little-endian readers pick the
 * header fields out of the result at fixed offsets. An empty vector is the encoder's way to refuse
 * a picture. The writer tests work in a temporary folder and capture message boxes, to see that a
 * write either replaces its target whole or leaves nothing new behind.
 */
#include "frontend/viewers/core/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/box_capture.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::TempDir;

// The top byte is widened to unsigned before its shift: as a promoted int, a byte of 128 or more
// shifted by 24 would run into the sign bit. Nothing checks the range, so at + 3 must lie inside
// b.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

BitmapPicture Picture(int width, int height, int bitCount) {
  BitmapPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = bitCount;
  // Rows are packed here without padding, so 3 x 2 at 8 bits gives 6 bytes; the padding is left to
  // the encoder.
  picture.bits.resize(static_cast<std::size_t>(width * height * bitCount / 8));
  // Counting bytes (modulo 256) show which source byte landed where in the file.
  for (std::size_t i = 0; i < picture.bits.size(); ++i)
    picture.bits[i] = static_cast<std::uint8_t>(i);
  return picture;
}

struct DepthCase {
  const char* name;
  int bitCount;
  std::uint32_t size;
  std::uint32_t offset;
};

class BitmapDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BitmapDepthTest, SizeAndPixelOffset) {
  const std::vector<std::uint8_t> bytes = EncodeBitmapFile(Picture(4, 4, GetParam().bitCount));
  // An ASSERT, so that a result too short for the reads below ends the test first.
  ASSERT_EQ(bytes.size(), GetParam().size);
  EXPECT_EQ(Read32(bytes, 2), GetParam().size);
  EXPECT_EQ(Read32(bytes, 10), GetParam().offset);
}

// The offset is 14 bytes of file header, 40 of info header and what follows them: 1024 bytes of
// palette give 1078, three masks of 4 bytes give 66, and 24 bits need neither, hence 54. Rows of 4
// pixels need no padding at these depths.
INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepthTest,
                         ::testing::Values(DepthCase{"Bits8", 8, 14 + 40 + 1024 + 16, 1078},
                                           DepthCase{"Bits24", 24, 54 + 48, 54},
                                           DepthCase{"Bits32", 32, 66 + 64, 66}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeBitmapFile, HeaderFieldByField) {
  BitmapPicture picture = Picture(3, 2, 8);
  picture.palette = {{10, 20, 30}, {40, 50, 60}};
  const std::vector<std::uint8_t> b = EncodeBitmapFile(picture);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Read32(b, 2), 14u + 40 + 1024 + 8);  // rows of 3 bytes padded to 4
  EXPECT_EQ(Read16(b, 6), 0);
  EXPECT_EQ(Read16(b, 8), 0);
  EXPECT_EQ(Read32(b, 10), 1078u);
  EXPECT_EQ(Read32(b, 14), 40u);
  EXPECT_EQ(Read32(b, 18), 3u);
  EXPECT_EQ(Read32(b, 22), 2u);
  EXPECT_EQ(Read16(b, 26), 1);
  EXPECT_EQ(Read16(b, 28), 8);
  EXPECT_EQ(Read32(b, 30), 0u);  // BI_RGB
  EXPECT_EQ(Read32(b, 34), 8u);
  // All 256 entries are declared though the picture gives two, in step with the 1024 palette bytes
  // in the size.
  EXPECT_EQ(Read32(b, 46), 256u);
  // Palette entries as blue, green, red, 0; entries beyond the given ones are black.
  EXPECT_EQ(std::vector<int>(b.begin() + 54, b.begin() + 62),
            (std::vector<int>{30, 20, 10, 0, 60, 50, 40, 0}));
  EXPECT_EQ(Read32(b, 62), 0u);
  // Bottom-up rows: the picture's second row (3, 4, 5) comes first, then a pad byte.
  EXPECT_EQ(std::vector<int>(b.begin() + 1078, b.end()),
            (std::vector<int>{3, 4, 5, 0, 0, 1, 2, 0}));
}

TEST(EncodeBitmapFile, ThirtyTwoBitsCarryTheColourMasks) {
  const std::vector<std::uint8_t> b = EncodeBitmapFile(Picture(1, 1, 32));
  EXPECT_EQ(Read32(b, 30), 3u);  // BI_BITFIELDS
  // The masks start right after the headers, at 14 + 40 = 54, in the order red, green, blue.
  EXPECT_EQ(Read32(b, 54), 0x00FF0000u);
  EXPECT_EQ(Read32(b, 58), 0x0000FF00u);
  EXPECT_EQ(Read32(b, 62), 0x000000FFu);
}

TEST(EncodeBitmapFile, RefusesPicturesItCannotWrite) {
  EXPECT_TRUE(EncodeBitmapFile(Picture(0, 4, 8)).empty());
  EXPECT_TRUE(EncodeBitmapFile(Picture(4, 4, 16)).empty());
  BitmapPicture shortBits = Picture(4, 4, 24);
  // 4 x 4 at 24 bits needs 48 bytes; 47 must be refused, not read past their end.
  shortBits.bits.pop_back();
  EXPECT_TRUE(EncodeBitmapFile(shortBits).empty());
}

TEST(WriteBitmapFile, ReplacesTheFileWhole) {
  TempDir dir;
  dir.Write("p.bmp", "old");
  ASSERT_TRUE(WriteBitmapFile(Picture(4, 4, 8), (dir / "p.bmp").string()));
  // 1078 bytes before the pixels plus 16 pixels; the three old bytes are gone.
  EXPECT_EQ(std::filesystem::file_size(dir / "p.bmp"), 1094u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left
}

TEST(WriteBitmapFile, AMissingFolderSaysSoAndWritesNothing) {
  TempDir dir;
  BoxCapture boxes;
  EXPECT_FALSE(WriteBitmapFile(Picture(4, 4, 8), (dir / "none/p.bmp").string()));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"File open failed!"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

// A rename that fails (the name is taken by a folder) leaves no temporary file behind.
TEST(WriteBitmapFile, AFailedRenameRemovesTheTemporaryFileAndSaysSo) {
  TempDir dir;
  // A folder that itself holds a folder takes the target name, so no file can be renamed over it.
  std::filesystem::create_directories(dir / "p.bmp/inner");
  BoxCapture boxes;
  EXPECT_FALSE(WriteBitmapFile(Picture(4, 4, 8), (dir / "p.bmp").string()));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"File write failed!"}));
  // The one entry left is the folder p.bmp itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
