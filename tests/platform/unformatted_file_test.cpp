/*
 * Checks a writer and a reader for the sequential unformatted files of gfortran, in which each
 * record stands between two length markers. One set of eight records is written and read back
 * here, and is also exchanged with a Fortran program in both directions. Byte strings pin down the
 * framing and the messages for damaged files. Records pass through whole, as a view from which
 * values are taken in order, or in pieces between a begin and an end call; a written file appears
 * only once it is committed.
 */
#include "engine/platform/unformatted_file.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/file_error.h"
#include "tests/support/gfortran_runner.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using Complex = std::complex<float>;

// The records that tests/fixtures/unformatted/exchange_records.f90 expects and writes.
std::vector<float> Ramp() {
  std::vector<float> ramp(1000);
  // The Fortran index starts at 1, so ramp[0] is 0.5 and ramp[999] is 500. Multiples of one half
  // in this range are exact in a float, which allows comparison with plain equality.
  for (int k = 1; k <= 1000; ++k) ramp[k - 1] = 0.5f * static_cast<float>(k);
  return ramp;
}

// The order and types of these records are repeated in CheckExchangeRecords and in the Fortran
// program, so a change here has to be made in all three.
void WriteExchangeRecords(const std::filesystem::path& file) {
  UnformattedWriter writer(file);
  writer.WriteRecord(std::vector<std::int32_t>{1, -2, std::numeric_limits<std::int32_t>::max()});
  writer.WriteRecord(std::vector<float>{1.5f, -0.25f, std::numeric_limits<float>::max()});
  writer.WriteRecord(std::vector<double>{1.0 / 3.0, -1e300});
  writer.WriteRecord(std::array<bool, 3>{true, false, true});
  writer.WriteRecord(std::vector<Complex>{{1, 2}, {-3.5f, 0.125f}});
  writer.WriteRecord(
      UnformattedRecord().AddInt32(7).AddReal(2.5f).AddText("A").AddComplex({1, -1}));
  // A record without data is still a record and counts towards the eight.
  writer.WriteRecord(std::string_view());
  writer.WriteRecord(Ramp());
  EXPECT_EQ(writer.RecordsWritten(), 8);
  writer.Commit();
}

// Turns the end of the file into an exception, so that a lost record ends the test with a message
// instead of reading from an empty optional.
UnformattedRecordView Next(UnformattedReader& reader) {
  auto record = reader.ReadRecord();
  if (!record) throw FileError("missing record");
  return std::move(*record);
}

void CheckExchangeRecords(const std::filesystem::path& file) {
  UnformattedReader reader(file);
  // The size of the array passed in decides how many values are taken from the record.
  std::array<std::int32_t, 3> ints{};
  Next(reader).TakeInt32s(ints);
  EXPECT_EQ(ints, (std::array<std::int32_t, 3>{1, -2, std::numeric_limits<std::int32_t>::max()}));
  std::array<float, 3> reals{};
  Next(reader).TakeReals(reals);
  EXPECT_EQ(reals, (std::array<float, 3>{1.5f, -0.25f, std::numeric_limits<float>::max()}));
  std::array<double, 2> doubles{};
  Next(reader).TakeDoubles(doubles);
  EXPECT_EQ(doubles, (std::array<double, 2>{1.0 / 3.0, -1e300}));
  auto flags = Next(reader);
  // Each logical takes four bytes, so three of them make 12.
  EXPECT_EQ(flags.Size(), 12u);
  EXPECT_TRUE(flags.TakeLogical());
  EXPECT_FALSE(flags.TakeLogical());
  EXPECT_TRUE(flags.TakeLogical());
  std::array<Complex, 2> pairs{};
  Next(reader).TakeComplexes(pairs);
  EXPECT_EQ(pairs, (std::array<Complex, 2>{Complex(1, 2), Complex(-3.5f, 0.125f)}));
  auto mixed = Next(reader);
  // The fields follow each other without padding: 4 for the integer, 4 for the real, 1 for the
  // character and 8 for the complex value.
  EXPECT_EQ(mixed.Size(), 17u);
  EXPECT_EQ(mixed.TakeInt32(), 7);
  EXPECT_EQ(mixed.TakeReal(), 2.5f);
  EXPECT_EQ(mixed.TakeText(1), "A");
  EXPECT_EQ(mixed.TakeComplex(), Complex(1, -1));
  EXPECT_EQ(mixed.Remaining(), 0u);
  // An empty record comes back as a view of size 0. The end of the file, checked below, comes back
  // as no view at all, and it does not raise the record number.
  EXPECT_EQ(Next(reader).Size(), 0u);
  std::vector<float> ramp(1000);
  Next(reader).TakeReals(ramp);
  EXPECT_EQ(ramp, Ramp());
  EXPECT_FALSE(reader.ReadRecord());
  EXPECT_EQ(reader.RecordNumber(), 8);
}

TEST(UnformattedFileTest, RecordsRoundTripAndRewind) {
  TempDir dir;
  WriteExchangeRecords(dir / "BEAM.DST");
  // The file was written as BEAM.DST: the reader finds it whatever the case of the name.
  CheckExchangeRecords(dir / "beam.dst");
  UnformattedReader reader(dir / "BEAM.DST");
  // Reading to the end first makes Rewind start from the end-of-file state, not merely from the
  // middle of the file.
  while (reader.ReadRecord()) {
  }
  reader.Rewind();
  EXPECT_EQ(reader.RecordNumber(), 0);
  EXPECT_EQ(Next(reader).TakeInt32(), 1);
}

TEST(UnformattedFileTest, FramingIsFourByteLittleEndianLengthsAroundTheData) {
  TempDir dir;
  UnformattedWriter writer(dir / "A.DAT");
  writer.WriteRecord(std::vector<std::int32_t>{0x01020304});
  writer.WriteRecord(std::array<bool, 1>{true});
  writer.Commit();
  // Each record is 4 + 4 + 4 bytes, 24 for the two. The length has to be given, because a string
  // built from the literal alone would stop at its first zero byte. The integer 0x01020304 is
  // stored lowest byte first, as 4, 3, 2, 1.
  EXPECT_EQ(dir.Read("A.DAT"), std::string("\4\0\0\0\4\3\2\1\4\0\0\0"
                                           "\4\0\0\0\1\0\0\0\4\0\0\0",
                                           24));
}

TEST(UnformattedFileTest, NothingAppearsWithoutCommit) {
  TempDir dir;
  {
    UnformattedWriter writer(dir / "A.DAT");
    writer.WriteRecord(std::vector<float>{1});
  }
  EXPECT_FALSE(dir.Exists("A.DAT"));
}

TEST(UnformattedFileTest, GfortranReadsOurRecordsAndWeReadItsOwn) {
  if (!lumavert::testing::GfortranAvailable()) {
    GTEST_SKIP() << "gfortran is not installed: the exchange with gfortran is not checked";
  }
  TempDir dir;
  WriteExchangeRecords(dir / "CPP.BIN");
  ASSERT_EQ(lumavert::testing::CompileAndRunFortran(dir.path(), "unformatted/exchange_records.f90",
                                                    "result.txt"),
            0);
  EXPECT_EQ(dir.Read("result.txt"), "PASS\n");
  CheckExchangeRecords(dir / "F.BIN");
  // Equal bytes show that the framing agrees as well as the values.
  EXPECT_EQ(dir.Read("F.BIN"), dir.Read("CPP.BIN"));
}

struct BadFileCase {
  const char* name;
  // A std::string, because the bytes contain zeros that would cut a C string short.
  std::string bytes;
  const char* message;  // the FileError text after the file name
};

class UnformattedBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(UnformattedBadFileTest, ReportsTheFault) {
  TempDir dir;
  // A good first record, then the faulty one.
  dir.Write("BAD.DAT", std::string("\4\0\0\0\1\0\0\0\4\0\0\0", 12) + GetParam().bytes);
  UnformattedReader reader(dir / "BAD.DAT");
  // The fault must be reported for record 2, so the good record has to be read first.
  ASSERT_TRUE(reader.ReadRecord());
  try {
    reader.ReadRecord();
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Record 2 of " + (dir / "BAD.DAT").string() + ": " + GetParam().message);
  }
}

// The escapes are octal and the markers start with the lowest byte: \10 is 8, \374\377\377\377 is
// -4 and \377\377\377\177 is 2147483647. The bytes needed are the length plus 4 for the closing
// marker, so 8 needs 12. For the largest length the sum is 2147483651, which no longer fits in a
// signed 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnformattedBadFileTest,
    ::testing::Values(
        BadFileCase{"IncompleteMarker", std::string("\4\0", 2),
                    "truncated file (incomplete length marker)"},
        BadFileCase{"ShortData", std::string("\10\0\0\0\1\2\3\4", 8),
                    "truncated file (a record of 8 bytes and its closing marker need 12 bytes, 4 "
                    "follow)"},
        BadFileCase{"MissingClosingMarker", std::string("\4\0\0\0\1\2\3\4", 8),
                    "truncated file (a record of 4 bytes and its closing marker need 8 bytes, 4 "
                    "follow)"},
        BadFileCase{"MarkersDiffer", std::string("\4\0\0\0\1\2\3\4\5\0\0\0", 12),
                    "length markers differ (4 before, 5 after)"},
        BadFileCase{"NegativeLength", std::string("\374\377\377\377\1\2\3\4\374\377\377\377", 12),
                    "negative length marker -4 (a record over 2 GiB split by gfortran, which is "
                    "not supported, or not an unformatted file)"},
        BadFileCase{"HugeLength", std::string("\377\377\377\177\0\0\0\0", 8),
                    "truncated file (a record of 2147483647 bytes and its closing marker need "
                    "2147483651 bytes, 4 follow)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnformattedFileTest, TakingMoreThanTheRecordHoldsIsAnError) {
  // A view can be built without a reader, from the bytes and the text that its messages begin
  // with.
  UnformattedRecordView record(UnformattedRecord().AddInt32(3).Bytes(), "Record 1 of X.DAT");
  EXPECT_THROW(record.TakeDouble(), FileError);
  std::array<float, 2> two{};
  try {
    record.TakeReals(two);
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Record 1 of X.DAT holds 4 bytes; 8 are needed");
  }
  EXPECT_EQ(record.TakeInt32(), 3);  // a refused take consumes nothing
  EXPECT_THROW(record.TakeText(1), FileError);
}

TEST(UnformattedFileTest, EmptyFileHasNoRecordsAndMissingFileIsAnError) {
  TempDir dir;
  dir.Write("EMPTY.DAT", "");
  UnformattedReader reader(dir / "EMPTY.DAT");
  EXPECT_FALSE(reader.ReadRecord());
  EXPECT_THROW(UnformattedReader(dir / "NONE.DAT"), FileError);
}

// Arrays too large to copy go to and from the file in pieces, with the framing of a whole
// record: the same bytes, and the same checks on reading.
TEST(UnformattedFileTest, RecordInPiecesIsTheWholeRecordAndReadsBackInPieces) {
  TempDir dir;
  const std::vector<Complex> values = {{1, 2}, {-3.5f, 0.125f}, {7, -8}, {0.5f, 0}};
  {
    UnformattedWriter whole(dir / "WHOLE.DST");
    whole.WriteRecord(values);
    whole.WriteRecord(UnformattedRecord().AddInt32(5));
    whole.Commit();
  }
  UnformattedWriter pieces(dir / "PIECES.DST");
  // The length, here 4 values of 8 bytes, is announced first because its marker stands in front of
  // the data.
  pieces.BeginRecord(values.size() * sizeof(Complex));
  pieces.WriteComplexes(std::span(values).first(1));
  pieces.WriteComplexes(std::span(values).subspan(1));
  pieces.EndRecord();
  pieces.WriteRecord(UnformattedRecord().AddInt32(5));
  pieces.Commit();
  EXPECT_EQ(dir.Read("PIECES.DST"), dir.Read("WHOLE.DST"));

  UnformattedReader reader(dir / "PIECES.DST");
  EXPECT_EQ(reader.BeginRecord(), values.size() * sizeof(Complex));
  std::vector<Complex> back(values.size());
  // Read as three values and one, though written as one and three: the pieces leave no trace in
  // the file.
  reader.ReadComplexes(std::span(back).first(3));
  EXPECT_THROW(reader.EndRecord(), FileError);  // one value is still there
  // The refused EndRecord has left the record open, so the last value can still be read.
  reader.ReadComplexes(std::span(back).subspan(3));
  reader.EndRecord();
  EXPECT_EQ(back, values);
  // Gives the length of the data passed over, here one integer.
  EXPECT_EQ(reader.SkipRecord(), 4u);
  EXPECT_EQ(reader.SkipRecord(), std::nullopt);

  UnformattedWriter unfinished(dir / "SHORT.DST");
  // Only 8 of the 16 announced bytes are supplied, so the record cannot be closed, and the 32
  // bytes of the next call exceed what is left. Both are mistakes of the caller and therefore
  // logic errors, not file errors.
  unfinished.BeginRecord(16);
  unfinished.WriteComplexes(std::span(values).first(1));
  EXPECT_THROW(unfinished.EndRecord(), std::logic_error);
  EXPECT_THROW(unfinished.WriteComplexes(values), std::logic_error);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
