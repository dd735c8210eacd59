// Unformatted sequential files in gfortran's record framing, for stored beams
// (.DST), binary grating and object files and the FDTD exchange files.
//
// Each record is its bytes framed by their count as a 4-byte little-endian
// signed integer, before and after. Values are little-endian: INTEGER(4) and
// REAL(4) in 4 bytes, REAL(8) in 8, LOGICAL(4) as the integer 1 or 0 (any
// nonzero reads as true), COMPLEX(4) as two REAL(4), the real part first,
// characters one byte each. gfortran splits records over 2 GiB into
// subrecords with negative markers; those are refused, not read.
//
// Files are written whole: UnformattedWriter fills a temporary file and
// Commit() puts it in place (see AtomicFile). Every reading error - a
// truncated file, markers that disagree, a negative length, a record shorter
// than the values taken from it - is a FileError naming file and record.
#pragma once

#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/atomic_file.h"

namespace lumavert {

// Packs the values of one record. The bytes are kept in a std::string.
class UnformattedRecord {
 public:
  UnformattedRecord& AddInt32(std::int32_t value);
  UnformattedRecord& AddReal(float value);
  UnformattedRecord& AddDouble(double value);
  UnformattedRecord& AddLogical(bool value);
  UnformattedRecord& AddComplex(std::complex<float> value);
  UnformattedRecord& AddText(std::string_view text);

  UnformattedRecord& AddInt32s(std::span<const std::int32_t> values);
  UnformattedRecord& AddReals(std::span<const float> values);
  UnformattedRecord& AddDoubles(std::span<const double> values);
  UnformattedRecord& AddLogicals(std::span<const bool> values);
  UnformattedRecord& AddComplexes(std::span<const std::complex<float>> values);

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Takes the values of one record in order, checking that they are there.
class UnformattedRecordView {
 public:
  // `where` names the record in messages ("record 3 of BEAM.DST").
  UnformattedRecordView(std::string bytes, std::string where)
      : bytes_(std::move(bytes)), where_(std::move(where)) {}

  std::int32_t TakeInt32();
  float TakeReal();
  double TakeDouble();
  bool TakeLogical();
  std::complex<float> TakeComplex();
  std::string TakeText(size_t length);

  void TakeInt32s(std::span<std::int32_t> values);
  void TakeReals(std::span<float> values);
  void TakeDoubles(std::span<double> values);
  void TakeComplexes(std::span<std::complex<float>> values);

  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - taken_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  // Throws unless `count` more bytes are left.
  void Require(size_t count) const;
  template <typename T>
  T Take();

  std::string bytes_;
  std::string where_;
  size_t taken_ = 0;
};

class UnformattedWriter {
 public:
  // Prepares to replace `name` (see AtomicFile); nothing appears before Commit().
  explicit UnformattedWriter(const std::filesystem::path& name) : file_(name) {}

  // Records of 2 GiB and more are refused with a FileError.
  void WriteRecord(std::string_view bytes);
  void WriteRecord(const UnformattedRecord& record) { WriteRecord(record.Bytes()); }
  void WriteRecord(std::span<const std::int32_t> values);
  void WriteRecord(std::span<const float> values);
  void WriteRecord(std::span<const double> values);
  void WriteRecord(std::span<const bool> values);  // LOGICAL(4)
  void WriteRecord(std::span<const std::complex<float>> values);

  // A record written in pieces, for arrays too large to be copied into one record first:
  // BeginRecord(bytes) writes the leading marker, WriteComplexes adds values straight from the
  // caller's memory, EndRecord checks that exactly `bytes` were added and closes the record.
  // The file's bytes are those of WriteRecord with the same values.
  void BeginRecord(std::size_t bytes);
  void WriteComplexes(std::span<const std::complex<float>> values);
  void EndRecord();

  void Commit() { file_.Commit(); }
  int RecordsWritten() const { return records_; }

 private:
  void WriteMarker(std::size_t bytes);

  AtomicFile file_;
  int records_ = 0;
  std::optional<std::size_t> open_;  // bytes still due in the record being written
  std::size_t recordLength_ = 0;
};

class UnformattedReader {
 public:
  // Opens an existing file, matched ignoring case; FileError when it cannot.
  explicit UnformattedReader(const std::filesystem::path& name);

  // The next record, or nothing at the end of the file. After an error the
  // position is undefined; Rewind() to read again.
  std::optional<UnformattedRecordView> ReadRecord();
  void Rewind();

  // The next record read in pieces, for arrays that go straight into the caller's memory: its
  // length, or nothing at the end of the file. ReadComplexes takes values from it; EndRecord
  // checks that every byte was taken and the closing marker.
  std::optional<std::size_t> BeginRecord();
  void ReadComplexes(std::span<std::complex<float>> values);
  void EndRecord();
  // Steps over the next record, checking both its markers: its length, or nothing at the end.
  std::optional<std::size_t> SkipRecord();

  // 1-based number of the record last read (0 at the start).
  int RecordNumber() const { return record_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(const std::string& problem) const;

  std::filesystem::path path_;
  std::ifstream in_;
  std::uintmax_t size_ = 0;
  std::uintmax_t offset_ = 0;
  int record_ = 0;
  std::size_t length_ = 0;  // of the record begun last
  std::size_t left_ = 0;    // its bytes not yet taken
};

}  // namespace lumavert
