// The TEMP array's files read and written on their own: Ew.d input fields, data files with their
// faults named, and the bytes of the 8-bit TIFF picture.
#include "engine/analysis/temp_array_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::TempDir;

// One input field with its expected outcome. The value is compared only when readable is true, so
// the zeros in the refused cases have no meaning.
struct FieldCase {
  std::string name;
  std::string field;
  bool readable;
  float value;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class EditFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EditFieldTest, ReadsAsAnEditDescriptorField) {
  const FieldCase& c = GetParam();
  // The 6 is the number of decimals assumed when the field has no point, so 1234567 reads as
  // 1.234567. A point in the field overrides it, as in 12.5.
  const std::optional<float> value = ReadEditField(c.field, 6);
  ASSERT_EQ(value.has_value(), c.readable) << c.field;
  if (c.readable) {
    EXPECT_FLOAT_EQ(*value, c.value) << c.field;
  }
}

// The two ends of the range are treated differently: 1.0E-300 is too small for a float and becomes
// 0, while 1.0E+39 is too large and is refused. Blanks count as nothing, so an empty field is 0
// and "1. 5E 0" is 1.5. An exponent may lack its letter, and 1.5+3 is then 1500, but a letter
// without digits is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, EditFieldTest,
    ::testing::Values(FieldCase{"Written", "  0.196350E-02", true, 0.196350e-2f},
                      FieldCase{"Negative", " -0.300000E+01", true, -3.0f},
                      FieldCase{"Blank", "              ", true, 0.0f},
                      FieldCase{"PlainDecimal", "     12.5     ", true, 12.5f},
                      FieldCase{"NoPointHasSixDecimals", "       1234567", true, 1.234567f},
                      FieldCase{"ExponentWithoutLetter", "    1.5+3     ", true, 1500.0f},
                      FieldCase{"DExponent", "      2.0d-1  ", true, 0.2f},
                      FieldCase{"EmbeddedBlanksIgnored", "  1. 5E 0     ", true, 1.5f},
                      FieldCase{"BelowFloatIsZero", "   1.0E-300   ", true, 0.0f},
                      FieldCase{"Word", "   abc        ", false, 0},
                      FieldCase{"Infinity", "   Infinity   ", false, 0},
                      FieldCase{"NaN", "   NaN        ", false, 0},
                      FieldCase{"BeyondFloat", "    1.0E+39   ", false, 0},
                      FieldCase{"ExponentAlone", "    1.0E      ", false, 0},
                      FieldCase{"TwoPoints", "    1.0.5     ", false, 0},
                      FieldCase{"SignAlone", "      -       ", false, 0}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// Writes a value the way the data files hold it, right-aligned in 14 characters: 1 becomes two
// blanks and 1.000000E+00. The longest float in this format takes 13 characters, so neighbouring
// fields never run together or shift.
std::string Field(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%14.6E", static_cast<double>(value));
  return text;
}

// Each test gets an empty directory and an 8 by 8 buffer. The expected fault texts quote that
// size, so a change to it means changing them too.
struct FileFixture : ::testing::Test {
  TempDir dir;
  RealArray buffer;
  void SetUp() override { ASSERT_TRUE(buffer.Allocate(8, 8)); }
  TempDataLoad Load(const std::string& text,
                    const std::optional<TempDataShape>& required = std::nullopt) {
    dir.Write("DATA.DAT", text);
    // The file is written as DATA.DAT and opened as data.dat, so these tests also depend on the
    // name being found whatever its case.
    return ReadTempDataFile(dir / "data.dat", 8, buffer, required);
  }
};

TEST_F(FileFixture, ColumnsComeFromTheFirstLineAndRowsFromTheLines) {
  const TempDataLoad load =
      Load(Field(1) + Field(2) + Field(3) + "\r\n" + Field(4) + Field(5) + Field(6) + "\r\n");
  ASSERT_TRUE(load.ok()) << load.fault;
  EXPECT_EQ(load.columns, 3);
  EXPECT_EQ(load.rows, 2);
  EXPECT_EQ(buffer(3, 1), 3.0f);
  EXPECT_EQ(buffer(1, 2), 4.0f);
}

// A file that does not fit the buffer is refused whole, naming its first line that does not:
// no value is cut or padded without a word. Blank lines are rows of zeros, or passed over beyond
// the rows the buffer holds.
TEST_F(FileFixture, LinesThatDoNotFitAreRefusedAndBlankLinesTaken) {
  std::string text = Field(1) + Field(2) + "\n" + Field(7) + "\n";
  for (int r = 3; r <= 10; ++r) text += Field(1) + Field(1) + "\n";
  EXPECT_EQ(Load(text).fault, "line 2 holds fewer than 2 values of 14 characters");
  std::string tall;
  for (int r = 1; r <= 10; ++r) tall += Field(1) + Field(static_cast<float>(r)) + "\n";
  EXPECT_EQ(Load(tall).fault, "line 9 lies beyond the 8 rows TEMP holds");
  std::string wide;
  for (int c = 1; c <= 9; ++c) wide += Field(static_cast<float>(c));
  EXPECT_EQ(Load(wide + "\n").fault, "line 1 is wider than the 8 columns TEMP holds");
  std::string padded = Field(1) + Field(2) + "\n      \n";
  for (int r = 3; r <= 8; ++r) padded += Field(3) + Field(static_cast<float>(r)) + "\n";
  const TempDataLoad load = Load(padded + "\n   \n");
  ASSERT_TRUE(load.ok()) << load.fault;
  EXPECT_EQ(load.rows, 8);
  // The same buffer has served the earlier loads of this test, so the zero has to be written by
  // this one and cannot be assumed from the allocation.
  EXPECT_EQ(buffer(2, 2), 0.0f);
  EXPECT_EQ(buffer(2, 8), 8.0f);
}

struct FaultCase {
  std::string name;
  std::string text;
  std::string fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class DataFileFaultTest : public FileFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DataFileFaultTest, IsRefusedWithItsReason) {
  // A shape of two by two is required here, which makes the wrong column and row counts into
  // faults; without it a file may have its own shape within the buffer.
  const TempDataLoad load = Load(GetParam().text, TempDataShape{2, 2});
  EXPECT_FALSE(load.ok());
  EXPECT_EQ(load.fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DataFileFaultTest,
    ::testing::Values(
        FaultCase{"Empty", "", "it is empty"},
        FaultCase{"BlankFirstLine", "      \n" + Field(1), "its first line is empty"},
        FaultCase{"ShortFirstLine", "1.0\n",
                  "its first line is shorter than one field of 14 characters"},
        FaultCase{"OtherColumnCount", Field(1) + "\n", "it has 1 columns, TEMP has 2"},
        FaultCase{"OtherRowCount", Field(1) + Field(2) + "\n", "it has 1 lines, TEMP has 2 rows"},
        FaultCase{"NotANumber", Field(1) + Field(2) + "\n" + Field(1) + "    abc       \n",
                  "line 2, value 2: \"abc\" is not a number"},
        FaultCase{"BinaryBytes",
                  Field(1) + Field(2) + "\n" + std::string("\x01\x02\x00 5", 5) +
                      std::string(23, ' ') + "\n",
                  "line 2, value 1: \"\\x01\\x02\\x00 5\" is not a number"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(FileFixture, MissingFileAndDirectoryAreNamedAsSuch) {
  EXPECT_EQ(ReadTempDataFile(dir / "NONE.DAT", 8, buffer).fault, "it does not exist");
  std::filesystem::create_directory(dir / "SUBD.DAT");
  EXPECT_EQ(ReadTempDataFile(dir / "SUBD.DAT", 8, buffer).fault, "it is a directory");
}

// Damaged data files: cut short or with bytes overwritten at random, each is loaded whole or
// refused with a reason, and never read beyond its buffer.
TEST_F(FileFixture, DamagedFilesAreLoadedOrRefusedNeverMore) {
  // The seed is fixed and the numbers are taken from the generator directly, without a library
  // distribution, so a failing trial can be repeated.
  std::mt19937 random(1214);
  std::string whole;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) whole += Field(static_cast<float>(r * c) - 3.5f);
    whole += "\r\n";
  }
  for (int trial = 0; trial < 150; ++trial) {
    // The whole file has 8 lines of 8 * 14 + 2 bytes, 912 in all. The + 1 lets a trial keep all of
    // it, and a length of 0 is possible as well.
    std::string bytes = whole.substr(0, random() % (whole.size() + 1));
    // Up to five bytes are overwritten. An empty file is skipped, as the remainder by its size
    // would divide by zero.
    for (int flips = static_cast<int>(random() % 6); flips > 0 && !bytes.empty(); --flips) {
      bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    const TempDataLoad load = Load(bytes);
    if (load.ok()) {
      EXPECT_GE(load.columns, 1);
      EXPECT_LE(load.columns, 8);
      EXPECT_LE(load.rows, 8);
    } else {
      EXPECT_NE(load.fault, "");
    }
  }
}

// Puts together count bytes, lowest first in the file, by starting from the last one. The cast to
// unsigned char matters for bytes from 128 up: the pixel offset 149 is such a byte and would come
// out negative where char is signed. Four bytes are the most the result can hold.
std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value * 256 + static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

TEST(TiffPicture, HeaderFollowsTheFixedLayoutAndRowsRunFromTheLast) {
  RealArray values;
  // Larger than the 3 by 2 picture, so the picture must follow the given counts and not the extent
  // of the array.
  ASSERT_TRUE(values.Allocate(4, 4));
  // 3 columns, 2 rows: row 1 = 0, 1, 2; row 2 = 3, 4, 6.
  const float data[2][3] = {{0, 1, 2}, {3, 4, 6}};
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) values(c, r) = data[r - 1][c - 1];
  const std::string bytes = TiffPictureBytes(values, 3, 2, 0, 6);
  // 149 bytes come before the pixels, then one byte for each of the 3 * 2 values with no padding
  // at the end of a row.
  ASSERT_EQ(bytes.size(), 149u + 6u);
  EXPECT_EQ(bytes.substr(0, 2), "II");
  EXPECT_EQ(Little(bytes, 2, 2), 42u);
  EXPECT_EQ(Little(bytes, 4, 4), 8u);
  EXPECT_EQ(Little(bytes, 8, 2), 8u);
  struct Entry {
    std::uint32_t tag, type, count, value;
  };
  const Entry entries[] = {{255, 3, 1, 1}, {256, 3, 1, 3},    {257, 3, 1, 2},    {258, 3, 1, 8},
                           {262, 3, 1, 1}, {271, 2, 15, 110}, {272, 2, 24, 125}, {273, 4, 1, 149}};
  for (std::size_t e = 0; e < 8; ++e) {
    // Entries of 12 bytes start at 10, after the 8-byte header and the 2-byte count. Eight of them
    // end at 106, where the offset of a next directory is 0 for none. The two texts follow at 110
    // and 125, and the pixels at 125 + 24 = 149, as entries 271, 272 and 273 state.
    const std::size_t at = 10 + 12 * e;
    EXPECT_EQ(Little(bytes, at, 2), entries[e].tag) << e;
    EXPECT_EQ(Little(bytes, at + 2, 2), entries[e].type) << e;
    EXPECT_EQ(Little(bytes, at + 4, 4), entries[e].count) << e;
    EXPECT_EQ(Little(bytes, at + 8, 4), entries[e].value) << e;
  }
  EXPECT_EQ(Little(bytes, 106, 4), 0u);
  EXPECT_EQ(bytes.substr(110, 15), "LUMAVERT engine");
  EXPECT_EQ(bytes.substr(125, 24), "Created by LUMAVERT 7.7.");
  // Row 2 first: NINT(255 v / 6).
  const std::vector<int> pixels = {128, 170, 255, 0, 43, 85};
  for (std::size_t i = 0; i < pixels.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(bytes[149 + i]), pixels[i]) << i;
}

TEST(TiffPicture, UniformDataIsBlack) {
  RealArray values;
  ASSERT_TRUE(values.Allocate(2, 2));
  values(1, 1) = values(2, 1) = values(1, 2) = values(2, 2) = 7;
  // The lower and upper limits are equal, so scaling by their difference would divide by zero; the
  // expected picture is four zero bytes.
  const std::string bytes = TiffPictureBytes(values, 2, 2, 7, 7);
  EXPECT_EQ(bytes.substr(149), std::string(4, '\0'));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
