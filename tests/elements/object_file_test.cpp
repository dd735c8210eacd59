// Object files: what is written is read back in both encodings, files of gfortran are read and
// ours are read by gfortran, and damaged or strange files are refused naming what is wrong,
// without a crash, whatever their bytes.
#include "engine/elements/object_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/gfortran_runner.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Applied to NX and NY separately, not to their product: the 64 by 64 case, with 4096 samples,
// must be read, while 65 by 1 is refused.
constexpr int kLimit = 64;

// Returns NX*NY samples row by row with the column index running fastest, the order in which
// ReadRows hands them back, so both vectors compare directly.
std::vector<Complex> Samples(int nx, int ny) {
  std::vector<Complex> rows;
  for (int j = 1; j <= ny; ++j) {
    // The remainder keeps the sign of i - j, so the powers of ten run from -6 to 6: i=1, j=9 gives
    // -8 % 7 = -1 and an imaginary part of 0.1/7.
    for (int i = 1; i <= nx; ++i) {
      // Values with all the digits a single-precision number holds, and tiny and large ones.
      rows.emplace_back(std::sin(1.3f * i + 0.7f * j) / 3.0f, std::pow(10.0f, (i - j) % 7) / 7.0f);
    }
  }
  return rows;
}

struct RoundTripCase {
  const char* name;
  ObjectEncoding encoding;
  ObjectHeader header;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class ObjectFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ObjectFileRoundTrip, ReadsBackWhatWasWritten) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  const std::vector<Complex> rows = Samples(c.header.NX, c.header.NY);
  WriteObjectFile(dir / "OBJ.DAT", c.encoding, c.header, std::span<const Complex>(rows));
  // The file was written as OBJ.DAT, so the test passes only if a path that differs in case leads
  // to the same file. The constructor already reads the header; the samples wait for ReadRows.
  ObjectFileReader reader(dir / "obj.dat");
  EXPECT_EQ(reader.Encoding(), c.encoding);
  EXPECT_EQ(reader.Header().NX, c.header.NX);
  EXPECT_EQ(reader.Header().NY, c.header.NY);
  EXPECT_EQ(reader.Header().LX, c.header.LX);
  EXPECT_EQ(reader.Header().LY, c.header.LY);
  // Exact equality, not a tolerance: the ASCII encoding must write enough digits (nine are enough
  // for a float) for values such as 1/3 to come back bit for bit.
  EXPECT_EQ(reader.Header().FRQMAX, c.header.FRQMAX);
  EXPECT_EQ(reader.ReadRows(kLimit), rows);
}

// The header values stand in the order NX, NY, LX, LY, FRQMAX. The one-sample cases take the
// smallest counts allowed, and AsciiTall carries a negative FRQMAX, which has to pass: of the
// header's reals, only the lengths must be positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectFileRoundTrip,
    ::testing::Values(RoundTripCase{"BinaryOneSample", ObjectEncoding::kBinary, {1, 1, 2, 2, 0}},
                      RoundTripCase{"AsciiOneSample", ObjectEncoding::kAscii, {1, 1, 2, 2, 0}},
                      RoundTripCase{"BinaryWide", ObjectEncoding::kBinary, {7, 3, 133, 1e-3f, .5f}},
                      RoundTripCase{"AsciiWide", ObjectEncoding::kAscii, {7, 3, 133, 1e-3f, .5f}},
                      RoundTripCase{
                          "AsciiTall", ObjectEncoding::kAscii, {2, 9, 1 / 3.0f, 7e8f, -1.5f}},
                      RoundTripCase{"BinaryFull", ObjectEncoding::kBinary, {64, 64, 50, 50, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ASCII files written by hand or by other programs: blanks or commas, rows continued over lines,
// repeat counts, CR-LF and CR line ends, blanks inside a pair.
struct AsciiCase {
  const char* name;
  const char* text;
};

void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.name; }

class ObjectFileAscii : public ::testing::TestWithParam<AsciiCase> {};

// Each text spells the same object of 3 by 2 samples, so one set of expectations serves them all.
// A new case must keep these values and change only the layout.
TEST_P(ObjectFileAscii, ReadsTheSameObject) {
  TempDir dir;
  dir.Write("A.DAT", GetParam().text);
  ObjectFileReader reader(dir / "A.DAT");
  EXPECT_EQ(reader.Encoding(), ObjectEncoding::kAscii);
  EXPECT_EQ(reader.Header().NX, 3);
  EXPECT_EQ(reader.Header().NY, 2);
  EXPECT_FLOAT_EQ(reader.Header().LX, 4.5f);
  EXPECT_FLOAT_EQ(reader.Header().LY, 2);
  EXPECT_FLOAT_EQ(reader.Header().FRQMAX, 0.25f);
  // The first three samples are row 1 and the last three row 2. The equal pair at the start lets a
  // text write it with a repeat count.
  const std::vector<Complex> expected = {{1, 0}, {1, 0}, {0.5f, -2}, {0, 1}, {-1, 0}, {3, 4}};
  EXPECT_EQ(reader.ReadRows(kLimit), expected);
}

// The layouts follow Fortran's list-directed input. An item list runs on over line ends until it
// is filled, so the header may take three lines and an empty line between samples counts for
// nothing. 2*(1.0, 0.0) stands for two samples. Once a list is filled, the rest of its line is
// dropped and the next list starts on a new line: that is why "comment", "more" and "extra" do no
// harm. In CarriageReturns, CR-LF ends the first two lines and a lone CR the rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectFileAscii,
    ::testing::Values(
        AsciiCase{"OneRecordPerLine",
                  "3 2 4.5 2.0\n0.25\n(1,0) (1,0) (0.5,-2)\n(0,1) (-1,0) (3,4)\n"},
        AsciiCase{"RowsContinuedOverLines",
                  "3 2\n 4.5\n 2\n.25\n(1,0)\n(1,0),\n(0.5,-2)\n(0,1) (-1,0)\n\n(3,4)\n"},
        AsciiCase{"CommasRepeatsAndBlanksInPairs",
                  "3,2,4.5,2.0\n2.5E-1\n2*(1.0, 0.0),( 0.5 , -2 )\n(0.,1.), (-1e0,0),(3,4)"},
        AsciiCase{"CarriageReturns",
                  "3 2 4.5 2.0\r\n0.25\r\n(1,0) (1,0) (0.5,-2)\r(0,1) (-1,0) (3,4)\r"},
        AsciiCase{"RestOfARecordIsSkipped",
                  "3 2 4.5 2.0 comment\n0.25 more\n(1,0) (1,0) (0.5,-2) extra\n(0,1) (-1,0) "
                  "(3,4)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shifts place the lowest byte first whatever the byte order of the host: 24 becomes 18 00 00 00
// in hexadecimal.
std::string Marker(std::uint32_t length) {
  std::string bytes(4, '\0');
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((length >> (8 * k)) & 0xff);
  return bytes;
}

// The framing of gfortran's unformatted sequential files: the payload's length in bytes stands
// both before and after it, so a record takes 8 bytes more than its payload.
std::string Record(const std::string& bytes) {
  return Marker(static_cast<std::uint32_t>(bytes.size())) + bytes +
         Marker(static_cast<std::uint32_t>(bytes.size()));
}

// The conversion to unsigned is modulo 2^32, so a negative value keeps its two's complement bits:
// -2 gives fe ff ff ff.
std::string Int32(std::int32_t v) { return Marker(static_cast<std::uint32_t>(v)); }
// Copies the bits instead of converting the value, so NaN and infinity reach the file unchanged;
// 1.0f gives 00 00 80 3f.
std::string Real(float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return Marker(bits);
}

// Two records, of 16 and 4 payload bytes. The rows therefore start at record 3, the number the
// messages about row 1 name.
std::string BinaryHeader(int nx, int ny, float lx, float ly, float frq) {
  return Record(Int32(nx) + Int32(ny) + Real(lx) + Real(ly)) + Record(Real(frq));
}

// Each sample is the complex number (1,0) in 8 bytes, so a row for NX=2 has a payload of 16 bytes
// and takes 24 with its markers.
std::string BinaryRow(int nx) {
  std::string row;
  for (int i = 0; i < nx; ++i) row += Real(1) + Real(0);
  return Record(row);
}

// Where a damaged file is refused: at its header (the constructor) or at its rows, and what the
// message must name.
enum class RefusedAt { kHeader, kRows };

// The field says holds only a part of the message, so the wording around it may change without
// breaking a case.
struct DamagedCase {
  const char* name;
  std::string bytes;
  RefusedAt at;
  const char* says;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class ObjectFileDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ObjectFileDamaged, IsRefusedNamingTheFault) {
  const DamagedCase& c = GetParam();
  TempDir dir;
  dir.Write("BAD.DAT", c.bytes);
  try {
    ObjectFileReader reader(dir / "BAD.DAT");
    // Reached only when the constructor took the header. For a kHeader case the assertion fails
    // and leaves the test body before the rows are read.
    ASSERT_EQ(c.at, RefusedAt::kRows) << "the header was taken";
    reader.ReadRows(kLimit);
    FAIL() << "the rows were taken";
  } catch (const ObjectFileError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // Each refusal must also name the file, whichever check raised it. An exception of another
    // type passes the handler and fails the test.
    EXPECT_NE(message.find("BAD.DAT"), std::string::npos) << message;
  }
}

// A name that leads to a directory is refused, not thrown past the reader as a stream failure.
TEST(ObjectFile, DirectoryIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir / "BAD.DAT");
  try {
    ObjectFileReader reader(dir / "BAD.DAT");
    FAIL() << "the header was taken";
  } catch (const ObjectFileError& error) {
    EXPECT_NE(std::string(error.what()).find("is a directory"), std::string::npos) << error.what();
  }
}

// BinaryRow(3) holds 3*8 = 24 bytes where NX=2 needs 16. In TruncatedBinaryRow, 13 bytes of the
// second row leave its marker and 9 of 16 payload bytes, in record 4. In
// BinaryHeaderWithoutFrequency, "0.5" and its line feed read as a length of 171257392, far beyond
// the file, and the start is no ASCII header either. In TextThatLooksBinary, three blanks and e9
// read as e9202020, whose top bit makes the length negative. TooLarge has a sound header, so its
// refusal comes from ReadRows, which alone is given the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectFileDamaged,
    ::testing::Values(
        DamagedCase{"RowOfTheWrongLength", BinaryHeader(2, 1, 1, 1, 0) + BinaryRow(3),
                    RefusedAt::kRows,
                    "(Binary): record 3 (row 1 of 1) holds 24 bytes where 16 are expected"},
        DamagedCase{"TruncatedBinaryRow",
                    BinaryHeader(2, 2, 1, 1, 0) + BinaryRow(2) + BinaryRow(2).substr(0, 13),
                    RefusedAt::kRows, "Record 4 of"},
        DamagedCase{"MissingBinaryRow", BinaryHeader(2, 2, 1, 1, 0) + BinaryRow(2),
                    RefusedAt::kRows, "ends before record 4 (row 2 of 2)"},
        DamagedCase{"TruncatedAsciiRow", "2 2 1 1\n0\n(1,0) (1,0)\n(1,0)\n", RefusedAt::kRows,
                    "(ASCII): ends in row 2 of 2"},
        DamagedCase{"AsciiRowOfReals", "2 1 1 1\n0\n1.0 0.0 1.0 0.0\n", RefusedAt::kRows,
                    "line 3 (row 1 of 1), column 1: item 1: \"1.0\" is not a complex number"},
        DamagedCase{"NoSamples", BinaryHeader(0, 4, 1, 1, 0), RefusedAt::kHeader,
                    "(Binary): NX=0, NY=4: the numbers of samples must be at least 1"},
        DamagedCase{"NegativeCount", "3 -2 1 1\n0\n", RefusedAt::kHeader, "NX=3, NY=-2"},
        DamagedCase{"ZeroLength", "3 2 0 1\n0\n", RefusedAt::kHeader,
                    "(ASCII): LX=0, LY=1: the lengths must be positive"},
        DamagedCase{"NotANumberLength", BinaryHeader(1, 1, std::nanf(""), 1, 0), RefusedAt::kHeader,
                    "LX=nan"},
        DamagedCase{"InfiniteFrequency", BinaryHeader(1, 1, 1, 1, INFINITY), RefusedAt::kHeader,
                    "FRQMAX=inf is not a number"},
        DamagedCase{"TooLarge", BinaryHeader(65, 1, 1, 1, 0) + BinaryRow(65), RefusedAt::kRows,
                    "NX=65, NY=1: the object exceeds 64 samples"},
        // Binary framing that breaks after the first record: neither encoding.
        DamagedCase{"BinaryHeaderWithoutFrequency",
                    Record(Int32(1) + Int32(1) + Real(1) + Real(1)) + "0.5\n", RefusedAt::kHeader,
                    "neither as Binary nor as ASCII"},
        // Text whose first bytes read as a negative record length (a split gfortran record).
        DamagedCase{"TextThatLooksBinary", "   \xe9 2 1 1\n0\n(1,0) (1,0)\n", RefusedAt::kHeader,
                    "negative length marker"},
        DamagedCase{"EmptyFile", "", RefusedAt::kHeader, "ends before the header"},
        DamagedCase{"HeaderOfReals", "2.5 2 1 1\n0\n", RefusedAt::kHeader,
                    "item 1: \"2.5\" is not an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectFileTest, TextThatLooksBinaryButIsAnObjectIsReadAsAscii) {
  // The first four bytes read as a length beyond the file: not Binary.
  TempDir dir;
  // The characters "1 1 " are the bytes 31 20 31 20, which make a length of 540090417.
  dir.Write("T.DAT", "1 1 2 2\n0.5\n(0.5,0.5)\n");
  ObjectFileReader reader(dir / "T.DAT");
  EXPECT_EQ(reader.Encoding(), ObjectEncoding::kAscii);
  EXPECT_EQ(reader.ReadRows(kLimit), std::vector<Complex>{Complex(0.5f, 0.5f)});
}

TEST(ObjectFileTest, AFailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::vector<Complex> rows = Samples(2, 2);
  WriteObjectFile(dir / "OLD.DAT", ObjectEncoding::kAscii, {2, 2, 1, 1, 0},
                  std::span<const Complex>(rows));
  const std::string before = dir.Read("OLD.DAT");
  // The header asks for 2*2 = 4 samples and the span gives 3. The write must throw and leave the
  // earlier file byte for byte as it was, although the encoding asked for is another one.
  EXPECT_THROW(WriteObjectFile(dir / "OLD.DAT", ObjectEncoding::kBinary, {2, 2, 1, 1, 0},
                               std::span<const Complex>(rows.data(), 3)),
               FileError);
  EXPECT_EQ(dir.Read("OLD.DAT"), before);
  EXPECT_THROW(WriteObjectFile(dir / "NO/SUCH/DIR/NEW.DAT", ObjectEncoding::kAscii, {2, 2, 1, 1, 0},
                               std::span<const Complex>(rows)),
               FileError);
}

TEST(ObjectFileTest, GfortranReadsOurFilesAndWeReadItsOwn) {
  if (!GfortranAvailable()) {
    GTEST_SKIP() << "gfortran is not installed: the exchange with gfortran is not checked";
  }
  TempDir dir;
  std::vector<Complex> rows;
  for (int j = 1; j <= 3; ++j) {
    // Most of these products have no exact decimal form of few digits, and the rows are compared
    // exactly below, so the files from gfortran must hold these very floats.
    for (int i = 1; i <= 5; ++i) rows.emplace_back(0.1f * i, -0.01f * j);
  }
  const ObjectHeader header{5, 3, 2.5f, 1.5f, 0.3f};
  WriteObjectFile(dir / "CPB.DAT", ObjectEncoding::kBinary, header, std::span<const Complex>(rows));
  WriteObjectFile(dir / "CPA.DAT", ObjectEncoding::kAscii, header, std::span<const Complex>(rows));
  // Has to run after both writes and before the loop: the Fortran program needs our two files, and
  // the loop opens GFB.DAT and GFA.DAT, which this test does not write itself.
  ASSERT_EQ(CompileAndRunFortran(dir.path(), "objects/exchange_objects.f90", "result.txt"), 0);
  EXPECT_EQ(dir.Read("result.txt"), "PASS\n");
  for (const auto& [name, encoding] : {std::pair{"GFB.DAT", ObjectEncoding::kBinary},
                                       std::pair{"GFA.DAT", ObjectEncoding::kAscii}}) {
    ObjectFileReader reader(dir / name);
    EXPECT_EQ(reader.Encoding(), encoding) << name;
    EXPECT_EQ(reader.Header().NX, 5);
    EXPECT_EQ(reader.Header().LX, 2.5f);
    EXPECT_EQ(reader.Header().FRQMAX, 0.3f);
    EXPECT_EQ(reader.ReadRows(kLimit), rows) << name;
  }
  // Only the binary files are compared byte for byte, since their layout is fixed by the framing;
  // ASCII files may differ in blanks and digits and still hold the same object.
  EXPECT_EQ(dir.Read("GFB.DAT"), dir.Read("CPB.DAT"));
}

// Valid files of both encodings with bytes changed, cut or repeated at random: every one is read
// or refused with an ObjectFileError; none crashes, hangs or reads outside its buffers (the test
// build runs with the address and undefined-behaviour sanitizers).
TEST(ObjectFileTest, RandomlyDamagedFilesAreReadOrRefused) {
  TempDir dir;
  const std::vector<Complex> rows = Samples(4, 3);
  WriteObjectFile(dir / "B.DAT", ObjectEncoding::kBinary, {4, 3, 2, 2, 0.5f},
                  std::span<const Complex>(rows));
  WriteObjectFile(dir / "A.DAT", ObjectEncoding::kAscii, {4, 3, 2, 2, 0.5f},
                  std::span<const Complex>(rows));
  const std::vector<std::string> seeds = {dir.Read("B.DAT"), dir.Read("A.DAT"),
                                          "3 2 4.5 2\n.25\n2*(1,0) (0.5,-2)\n(0,1),(-1,0) (3,4)\n"};
  // Separators, a repeat sign and the slash that ends list-directed input, numbers at the edge of
  // a float or beyond 32 bits, and bytes that upset length markers: ff ff ff 7f is the largest
  // positive 32-bit length. The NUL bytes need the explicit count, as a plain literal would end at
  // the first of them.
  const std::string pieces[] = {"(",
                                ")",
                                ",",
                                " ",
                                "\n",
                                "\r",
                                "*",
                                "/",
                                "-",
                                "1e38",
                                "9999999999",
                                "0",
                                "(1,",
                                std::string("\0\0\0", 3),
                                "\xff\xff\xff\x7f",
                                "\x10"};
  // The fixed seed makes every run repeat the same damage. The standard fixes the output of
  // mt19937 but not that of its distributions, so the remainders below keep the sequence equal
  // across libraries.
  std::mt19937 random(20261214);
  int read = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut at position 0 empties the text; the loop must then stop, because the next remainder
    // would divide by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          bytes.resize(at);
          break;
        case 2:
          bytes.insert(at, pieces[random() % std::size(pieces)]);
          break;
        default:
          // Removes 1 to 8 bytes; erase stops at the end of the string when fewer are left.
          bytes.erase(at, 1 + random() % 8);
          break;
      }
    }
    dir.Write("F.DAT", bytes);
    try {
      ObjectFileReader reader(dir / "F.DAT");
      const std::vector<Complex> taken = reader.ReadRows(kLimit);
      // Compared with the header as read, not with the seed's, since an edit may have changed NX
      // or NY. The cast makes the product a size_t.
      ASSERT_EQ(taken.size(), static_cast<std::size_t>(reader.Header().NX) * reader.Header().NY);
      ++read;
    } catch (const ObjectFileError&) {
      ++refused;
    }
  }
  // Both outcomes must occur, or the rounds would prove nothing: a reader that refused every file,
  // or took every one, would otherwise pass.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
