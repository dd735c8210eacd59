// The FDTD exchange files on their own: import files in both forms read whole or refused with the
// item named, binary taken only when framed as such, and the export writer's two forms.
#include "engine/analysis/fdtd_exchange_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/unformatted_file.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::TempDir;

// Checks the reader and writer of the FDTD exchange files directly, with no engine run around
// them. Import files are made in a temporary directory, as text or as framed binary records, then
// read with ReadFdtdImport under a size limit of 8; a test compares the fields it gets, or the
// kind and message of the FdtdImportError. Export files go through FdtdExportWriter, appear on
// Commit and are read back as raw text or through UnformattedReader. The small 3 by 2 field built
// here feeds both the exact read-back and the random-damage test.
FdtdImport SmallImport() {
  FdtdImport data;
  data.NVIRON = 1.5f;
  data.NMAX = 3;
  data.NMAY = 2;
  data.LMAX = 6;
  data.LMAY = 4.5f;
  // Six values per component because NMAX * NMAY = 3 * 2; the count has to follow the sizes.
  // Values such as -1/3 and 1e-20 have no short exact decimal, so the text form gives them back
  // only when it carries enough digits for a float.
  for (int n = 0; n < 6; ++n) {
    data.ex.emplace_back(0.1f * static_cast<float>(n), -1.0f / 3.0f);
    data.ey.emplace_back(1e-20f, 3e7f * static_cast<float>(n));
  }
  return data;
}

class ImportFormTest : public ::testing::TestWithParam<FdtdFileForm> {};

TEST_P(ImportFormTest, ReadsBackExactlyWhatAnOutsideWriterWrote) {
  TempDir dir;
  const FdtdImport data = SmallImport();
  // Written in upper case and asked for in lower case below, so on a case-sensitive file system
  // the test passes only when the lookup ignores case.
  dir.Write("IMPO.DAT", FdtdImportText(data, GetParam()));
  const FdtdImport read = ReadFdtdImport(dir / "impo.dat", 8);
  EXPECT_EQ(read.form, GetParam());
  EXPECT_EQ(read.NVIRON, data.NVIRON);
  EXPECT_EQ(read.NMAX, 3);
  EXPECT_EQ(read.NMAY, 2);
  EXPECT_EQ(read.LMAX, data.LMAX);
  EXPECT_EQ(read.LMAY, data.LMAY);
  // Compared with no tolerance: both forms must give back the very same floats.
  EXPECT_EQ(read.ex, data.ex);
  EXPECT_EQ(read.ey, data.ey);
}

INSTANTIATE_TEST_SUITE_P(Forms, ImportFormTest,
                         ::testing::Values(FdtdFileForm::kAscii, FdtdFileForm::kBinary),
                         [](const ::testing::TestParamInfo<FdtdFileForm>& info) {
                           return info.param == FdtdFileForm::kAscii ? "Ascii" : "Binary";
                         });

TEST(FdtdImportFile, TextWithLineBreaksAnywhereAndCommasIsRead) {
  TempDir dir;
  // Sizes 2,1 make two values per component, so the first two pairs are Ex and the last two Ey.
  // The pairs hold a blank after the comma in one case and a line break in another, so a value
  // cannot be found by splitting at white space.
  dir.Write("IMPO.DAT", "  1.0\r\n2,1\n 2.0 1.0\n(1.0, 2.0)\n(3,\n4) (5,6),(7,8)\n");
  const FdtdImport read = ReadFdtdImport(dir / "IMPO.DAT", 8);
  EXPECT_EQ(read.ex, (std::vector<Complex>{{1, 2}, {3, 4}}));
  EXPECT_EQ(read.ey, (std::vector<Complex>{{5, 6}, {7, 8}}));
}

// An editor's byte-order mark is no part of the text: the file reads as it does without one.
TEST(FdtdImportFile, TextAfterAByteOrderMarkIsReadAsWithout) {
  TempDir dir;
  // The mark is the UTF-8 one, bytes EF BB BF. The blank after \xBF also ends the escape: a digit
  // directly behind it would be taken as part of the hexadecimal number.
  dir.Write("IMPO.DAT", "\xEF\xBB\xBF  1.0\n2 1\n2.0 1.0\n(1.0, 2.0) (3,4) (5,6) (7,8)\n");
  const FdtdImport read = ReadFdtdImport(dir / "IMPO.DAT", 8);
  EXPECT_EQ(read.NVIRON, 1.0f);
  EXPECT_EQ(read.NMAX, 2);
  EXPECT_EQ(read.ex, (std::vector<Complex>{{1, 2}, {3, 4}}));
  EXPECT_EQ(read.ey, (std::vector<Complex>{{5, 6}, {7, 8}}));
}

// One refused file: text is its whole content, binary bytes included, and what is the complete
// error message, compared for equality and not as a substring.
struct BadImport {
  std::string name;
  std::string text;
  FdtdImportError::Kind kind;
  std::string what;
};

// GoogleTest finds this overload by the argument's namespace and shows the case name instead of
// dumping the file's bytes.
void PrintTo(const BadImport& c, std::ostream* out) { *out << c.name; }

// Puts the body's length before and after it as four bytes, lowest first, the framing of an
// unformatted sequential record. A body of 300 bytes (0x12C) gets the marker 2C 01 00 00 on both
// sides.
std::string Framed(const std::string& body) {
  std::string marker(4, '\0');
  for (int i = 0; i < 4; ++i)
    marker[static_cast<std::size_t>(i)] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  return marker + body + marker;
}

// The two header records of a binary import: the index alone, then both sizes and both lengths in
// one record. The lengths are fixed at 2, so a case built on this can fail by index, size or what
// it appends.
std::string BinaryHead(float nviron, int nmax, int nmay) {
  return Framed(UnformattedRecord().AddReal(nviron).Bytes()) +
         Framed(UnformattedRecord().AddInt32(nmax).AddInt32(nmay).AddReal(2).AddReal(2).Bytes());
}

class BadImportTest : public ::testing::TestWithParam<BadImport> {};

TEST_P(BadImportTest, IsRefusedNamingTheItem) {
  TempDir dir;
  dir.Write("BAD.DAT", GetParam().text);
  try {
    ReadFdtdImport(dir / "BAD.DAT", 8);
    // Reached only when no exception came; without it an accepted bad file would pass the test
    // silently.
    ADD_FAILURE() << "accepted";
  } catch (const FdtdImportError& error) {
    EXPECT_EQ(error.kind(), GetParam().kind);
    EXPECT_EQ(std::string(error.what()), GetParam().what);
  }
}

using K = FdtdImportError::Kind;
const std::string kOneByOne = "1 1 1.0 1.0\n";

// Each file is sound up to the item its message names, so the cases also fix the order of the
// checks. Truncated declares 2 by 1 and thus needs four pairs but holds three: Ex is complete and
// Ey value 2 is missing. BinaryWrongRecord declares the same size, which takes 2 * 8 = 16 bytes,
// but its Ex record holds one value of 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, BadImportTest,
    ::testing::Values(
        BadImport{"Empty", "", K::kUnreadable, "the file ends before NVIRON"},
        BadImport{"ZeroIndex", "0\n" + kOneByOne + "(1,0) (1,0)", K::kUnreadable,
                  "NVIRON = 0 is not a positive index"},
        BadImport{"ZeroSize", "1\n0 4 1.0 1.0\n", K::kUnreadable,
                  "NMAX, NMAY = 0, 4 are not positive sizes"},
        BadImport{"NegativeLength", "1\n4 4 -1.0 1.0\n", K::kUnreadable,
                  "LMAX, LMAY = -1, 1 are not positive lengths"},
        BadImport{"BeyondNdim", "1\n9 4 1.0 1.0\n", K::kTooLarge,
                  "NMAX, NMAY = 9, 4 exceed NDIM = 8"},
        BadImport{"RealSize", "1\n4.5 4 1.0 1.0\n", K::kUnreadable,
                  "NMAX in line 2: \"4.5\" is not a whole number"},
        BadImport{"WordValue", "1\n" + kOneByOne + "(1,0)\n(one,0)\n", K::kUnreadable,
                  "Ey value 1 in line 4: \"(one,0)\" is not a complex number (re,im)"},
        BadImport{"RealNotComplex", "1\n" + kOneByOne + "1.0 2.0\n", K::kUnreadable,
                  "Ex value 1 in line 3: \"1.0\" is not a complex number (re,im)"},
        BadImport{"InfinityText", "1\n" + kOneByOne + "(Inf,0) (1,0)\n", K::kUnreadable,
                  "Ex value 1 in line 3: \"(Inf,0)\" is not a complex number (re,im)"},
        BadImport{"Truncated", "1\n2 1 1.0 1.0\n(1,0) (1,0) (1,0)\n", K::kUnreadable,
                  "the file ends before Ey value 2 of 2"},
        BadImport{"BinaryTruncated",
                  BinaryHead(1, 1, 1) + Framed(UnformattedRecord().AddComplex({1, 0}).Bytes()),
                  K::kUnreadable, "the file ends before the record of Ey"},
        BadImport{"BinaryWrongRecord",
                  BinaryHead(1, 2, 1) + Framed(UnformattedRecord().AddComplex({1, 0}).Bytes()),
                  K::kUnreadable,
                  "the record of Ex holds 8 bytes, not the 16 of NMAX*NMAY complex values"},
        BadImport{"BinaryNotFinite",
                  BinaryHead(1, 1, 1) +
                      Framed(UnformattedRecord()
                                 .AddComplex({std::numeric_limits<float>::quiet_NaN(), 0})
                                 .Bytes()) +
                      Framed(UnformattedRecord().AddComplex({1, 0}).Bytes()),
                  K::kUnreadable, "Ex value 1 is not a finite number"},
        BadImport{"BinaryZeroIndex", BinaryHead(0, 1, 1), K::kUnreadable,
                  "NVIRON = 0 is not a positive index"}),
    [](const ::testing::TestParamInfo<BadImport>& info) { return info.param.name; });

TEST(FdtdImportFile, TextThatLooksLikeNoRecordsIsNeverTakenForBinary) {
  TempDir dir;
  // 36 bytes of text whose first word happens to be small: not framed as the header records.
  std::string text = "1.0\n1 1 1.0 1.0\n(2,3)\n(4,5)\n";
  // Padded with blanks to 40 bytes, more than the 4 + 4 + 4 and 4 + 16 + 4 bytes of two framed
  // header records, so shortness alone cannot rule out the binary form.
  text.resize(40, ' ');
  dir.Write("TEXT.DAT", text);
  const FdtdImport read = ReadFdtdImport(dir / "TEXT.DAT", 8);
  EXPECT_EQ(read.form, FdtdFileForm::kAscii);
  EXPECT_EQ(read.ex[0], Complex(2, 3));
}

TEST(FdtdImportFile, MissingFileAndDirectoryCannotBeOpened) {
  TempDir dir;
  // A directory does exist under its name, so a mere existence check would let it through.
  std::filesystem::create_directory(dir / "SUBD.DAT");
  for (const char* name : {"NONE.DAT", "SUBD.DAT"}) {
    try {
      ReadFdtdImport(dir / name, 8);
      ADD_FAILURE() << name;
    } catch (const FdtdImportError& error) {
      EXPECT_EQ(error.kind(), K::kUnopenable) << name;
    }
  }
}

// Damaged files: a valid file of either form cut short or with bytes overwritten at random is
// read or refused, never more (the sanitizers watch every access).
TEST(FdtdImportFile, DamagedFilesAreReadOrRefusedNeverMore) {
  TempDir dir;
  // The fixed seed makes a failing trial repeatable, as the standard defines this generator's
  // number sequence.
  std::mt19937 random(20261214);
  const FdtdImport data = SmallImport();
  for (const FdtdFileForm form : {FdtdFileForm::kAscii, FdtdFileForm::kBinary}) {
    const std::string whole = FdtdImportText(data, form);
    for (int trial = 0; trial < 150; ++trial) {
      // The + 1 makes the full length a possible cut, so some trials may keep the whole file; a
      // cut at 0 gives an empty one.
      std::string bytes = whole.substr(0, random() % (whole.size() + 1));
      // Zero to three bytes are overwritten; an empty string is left out because the index below
      // is a remainder by its size.
      for (int flips = static_cast<int>(random() % 4); flips > 0 && !bytes.empty(); --flips) {
        bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
      }
      dir.Write("DAMAGED.DAT", bytes);
      try {
        const FdtdImport read = ReadFdtdImport(dir / "DAMAGED.DAT", 8);
        // A damaged file may still be read, with changed values, but the arrays must then match
        // the sizes it declares.
        EXPECT_EQ(read.ex.size(), static_cast<std::size_t>(read.NMAX) * read.NMAY);
        EXPECT_EQ(read.ey.size(), read.ex.size());
        EXPECT_GT(read.NVIRON, 0);
      } catch (const FdtdImportError& error) {
        EXPECT_NE(std::string(error.what()), "");
      }
    }
  }
}

TEST(FdtdExportFile, AsciiAndBinaryHoldTheSameValuesInTheSameOrder) {
  TempDir dir;
  const std::vector<Complex> samples = {{1.0f / 3, -2e-30f}, {4e30f, 0.5f}, {0, -1}};
  for (const auto& [name, form] :
       {std::pair{"A.DAT", FdtdFileForm::kAscii}, std::pair{"B.DAT", FdtdFileForm::kBinary}}) {
    FdtdExportWriter writer(dir / name, form);
    writer.WriteReal(1.25f);
    writer.WriteGrid(3, 1, 0.1f, 7);
    writer.WriteSamples(samples);
    writer.WriteReal(-0.3f);
    writer.Commit();
  }
  // Numbers appear with the fewest digits that give the same float back, such as 0.33333334 for
  // 1/3, and a whole value such as 7 has no decimal point.
  EXPECT_EQ(dir.Read("A.DAT"), "1.25\n3 1 0.1 7\n(0.33333334,-2e-30) (4e+30,0.5) (0,-1)\n-0.3\n");
  UnformattedReader reader(dir / "B.DAT");
  EXPECT_EQ(reader.ReadRecord()->TakeReal(), 1.25f);
  UnformattedRecordView grid = *reader.ReadRecord();
  EXPECT_EQ(grid.TakeInt32(), 3);
  EXPECT_EQ(grid.TakeInt32(), 1);
  EXPECT_EQ(grid.TakeReal(), 0.1f);
  EXPECT_EQ(grid.TakeReal(), 7.0f);
  // Sized beforehand, since the vector's length tells TakeComplexes how many values to take.
  std::vector<Complex> read(3);
  reader.ReadRecord()->TakeComplexes(read);
  EXPECT_EQ(read, samples);
  EXPECT_EQ(reader.ReadRecord()->TakeReal(), -0.3f);
  EXPECT_FALSE(reader.ReadRecord().has_value());
}

TEST(FdtdExportFile, NothingAppearsWithoutCommit) {
  TempDir dir;
  dir.Write("OLD.DAT", "old");
  {
    // The inner block destroys the writer before the file is read, so the old content must survive
    // the destructor as well as the write.
    FdtdExportWriter writer(dir / "OLD.DAT", FdtdFileForm::kAscii);
    writer.WriteReal(1);
  }
  EXPECT_EQ(dir.Read("OLD.DAT"), "old");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
