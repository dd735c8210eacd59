/*
 * Turns values into length-framed records and back. On the way out, UnformattedRecord gathers
 * little-endian bytes and UnformattedWriter puts a marker on each side of them in its AtomicFile.
 * On the way in, UnformattedReader checks each marker against the file size, then hands over an
 * owned UnformattedRecordView or fills the caller's array directly. Writer and reader both count
 * down the bytes still due in the current record, so piecewise work must run BeginRecord, the
 * values, EndRecord, and the whole-record methods go through the same pair.
 */
#include "engine/platform/unformatted_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

constexpr size_t kMarkerSize = 4;
// The largest count a signed 4-byte marker can hold, 2147483647; one byte more would come out
// negative, which the reader refuses.
constexpr std::int64_t kLargestRecord = std::numeric_limits<std::int32_t>::max();

// The little-endian bytes of a 4- or 8-byte arithmetic value.
template <typename T>
void AppendLittleEndian(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
  bytes.append(raw, sizeof(T));
}

// Inverse of AppendLittleEndian. `raw` may be unaligned, since the bytes are copied out, but
// sizeof(T) of them must be readable.
template <typename T>
T FromLittleEndian(const char* raw) {
  char copy[sizeof(T)];
  std::memcpy(copy, raw, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(copy, copy + sizeof(T));
  T value;
  std::memcpy(&value, copy, sizeof(T));
  return value;
}

std::string Marker(std::int32_t length) {
  std::string bytes;
  AppendLittleEndian(bytes, length);
  return bytes;
}

}  // namespace

UnformattedRecord& UnformattedRecord::AddInt32(std::int32_t value) {
  AppendLittleEndian(bytes_, value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddReal(float value) {
  AppendLittleEndian(bytes_, value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddDouble(double value) {
  AppendLittleEndian(bytes_, value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddLogical(bool value) { return AddInt32(value ? 1 : 0); }

UnformattedRecord& UnformattedRecord::AddComplex(std::complex<float> value) {
  return AddReal(value.real()).AddReal(value.imag());
}

// Adds the characters alone, without length or padding, so whoever reads them must already know
// how many to ask TakeText for.
UnformattedRecord& UnformattedRecord::AddText(std::string_view text) {
  bytes_.append(text);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddInt32s(std::span<const std::int32_t> values) {
  for (const std::int32_t value : values) AddInt32(value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddReals(std::span<const float> values) {
  for (const float value : values) AddReal(value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddDoubles(std::span<const double> values) {
  for (const double value : values) AddDouble(value);
  return *this;
}

// Goes element by element because each flag widens to a 4-byte integer: three flags make 12 bytes.
UnformattedRecord& UnformattedRecord::AddLogicals(std::span<const bool> values) {
  for (const bool value : values) AddLogical(value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddComplexes(std::span<const std::complex<float>> values) {
  for (const std::complex<float> value : values) AddComplex(value);
  return *this;
}

void UnformattedRecordView::Require(size_t count) const {
  // Compared with what remains, not as taken_ + count, so that a huge count cannot wrap around and
  // pass. The message counts from the record's start: 4 bytes asked after 8 of 10 are taken reads
  // "holds 10 bytes; 12 are needed".
  if (count <= Remaining()) return;
  throw FileError(where_ + " holds " + std::to_string(bytes_.size()) + " bytes; " +
                  std::to_string(taken_ + count) + " are needed");
}

template <typename T>
T UnformattedRecordView::Take() {
  Require(sizeof(T));
  const T value = FromLittleEndian<T>(bytes_.data() + taken_);
  taken_ += sizeof(T);
  return value;
}

std::int32_t UnformattedRecordView::TakeInt32() { return Take<std::int32_t>(); }
float UnformattedRecordView::TakeReal() { return Take<float>(); }
double UnformattedRecordView::TakeDouble() { return Take<double>(); }
bool UnformattedRecordView::TakeLogical() { return Take<std::int32_t>() != 0; }

std::complex<float> UnformattedRecordView::TakeComplex() {
  // Both parts are required at once, so a record ending between them fails before the real part is
  // consumed.
  Require(2 * sizeof(float));
  const float real = Take<float>();
  return {real, Take<float>()};
}

std::string UnformattedRecordView::TakeText(size_t length) {
  // Needed because substr would quietly return a shorter text near the end of the record.
  Require(length);
  std::string text = bytes_.substr(taken_, length);
  taken_ += length;
  return text;
}

void UnformattedRecordView::TakeInt32s(std::span<std::int32_t> values) {
  // Checks the whole array first, so a short record fails before any of the caller's elements is
  // overwritten; the other array forms do the same.
  Require(values.size_bytes());
  for (std::int32_t& value : values) value = Take<std::int32_t>();
}

void UnformattedRecordView::TakeReals(std::span<float> values) {
  Require(values.size_bytes());
  for (float& value : values) value = Take<float>();
}

void UnformattedRecordView::TakeDoubles(std::span<double> values) {
  Require(values.size_bytes());
  for (double& value : values) value = Take<double>();
}

void UnformattedRecordView::TakeComplexes(std::span<std::complex<float>> values) {
  Require(values.size_bytes());
  for (std::complex<float>& value : values) value = TakeComplex();
}

void UnformattedWriter::WriteMarker(std::size_t bytes) {
  // The narrowing cast below relies on this check. It can only fail for a leading marker, when
  // records_ does not yet count the record, hence the + 1; EndRecord passes a length that was
  // already accepted.
  if (static_cast<std::uint64_t>(bytes) > static_cast<std::uint64_t>(kLargestRecord)) {
    throw FileError("Record " + std::to_string(records_ + 1) + " of " + file_.Target().string() +
                    " has " + std::to_string(bytes) +
                    " bytes: records of 2 GiB and more are not supported");
  }
  file_.Write(Marker(static_cast<std::int32_t>(bytes)));
}

void UnformattedWriter::WriteRecord(std::string_view bytes) {
  BeginRecord(bytes.size());
  file_.Write(bytes);
  // The bytes went to the file without passing through WriteComplexes, so the count is settled by
  // hand; EndRecord would throw otherwise.
  open_ = 0;
  EndRecord();
}

void UnformattedWriter::BeginRecord(std::size_t bytes) {
  // Tests whether a count is present, not its value: an empty or already filled record has 0 bytes
  // due and is still open.
  if (open_) throw std::logic_error("a record begun inside another one");
  // Comes before the state changes, so a refused length leaves no record open and the count as it
  // was.
  WriteMarker(bytes);
  open_ = bytes;
  recordLength_ = bytes;
  ++records_;
}

void UnformattedWriter::WriteComplexes(std::span<const std::complex<float>> values) {
  if (!open_ || values.size_bytes() > *open_) {
    throw std::logic_error("values beyond the record begun in " + file_.Target().string());
  }
  // On a little-endian machine std::complex<float> already has the file's layout, so the values go
  // out uncopied; otherwise a swapped copy is built.
  if constexpr (std::endian::native == std::endian::little) {
    file_.Write(
        std::string_view(reinterpret_cast<const char*>(values.data()), values.size_bytes()));
  } else {
    file_.Write(UnformattedRecord().AddComplexes(values).Bytes());
  }
  *open_ -= values.size_bytes();
}

void UnformattedWriter::EndRecord() {
  if (!open_ || *open_ != 0) {
    throw std::logic_error("a record of " + file_.Target().string() + " closed before it is full");
  }
  open_.reset();
  // open_ has counted down to 0 by now, so the closing marker takes the length kept aside by
  // BeginRecord.
  WriteMarker(recordLength_);
}

void UnformattedWriter::WriteRecord(std::span<const std::int32_t> values) {
  WriteRecord(UnformattedRecord().AddInt32s(values));
}

void UnformattedWriter::WriteRecord(std::span<const float> values) {
  WriteRecord(UnformattedRecord().AddReals(values));
}

void UnformattedWriter::WriteRecord(std::span<const double> values) {
  WriteRecord(UnformattedRecord().AddDoubles(values));
}

void UnformattedWriter::WriteRecord(std::span<const bool> values) {
  WriteRecord(UnformattedRecord().AddLogicals(values));
}

void UnformattedWriter::WriteRecord(std::span<const std::complex<float>> values) {
  WriteRecord(UnformattedRecord().AddComplexes(values));
}

UnformattedReader::UnformattedReader(const std::filesystem::path& name) {
  const auto found = FindExistingPath(name);
  if (!found) throw FileError("File " + name.string() + " does not exist");
  path_ = *found;
  std::error_code error;
  // The size is taken once, here; the end of the file and every truncation check are judged
  // against it.
  size_ = std::filesystem::file_size(path_, error);
  if (error) throw FileError("Cannot inquire " + path_.string() + ": " + error.message());
  in_.open(path_, std::ios::binary);
  if (!in_) throw FileError::FromErrno("Cannot open", path_);
}

void UnformattedReader::Fail(const std::string& problem) const {
  throw FileError("Record " + std::to_string(record_) + " of " + path_.string() + ": " + problem);
}

std::optional<std::size_t> UnformattedReader::BeginRecord() {
  // offset_ is where the current record starts and moves on only in EndRecord, so each record must
  // be ended before the next is begun. Stopping exactly at the size is the normal end; one to
  // three leftover bytes are an error.
  if (offset_ == size_) return std::nullopt;
  ++record_;
  const std::uintmax_t left = size_ - offset_;
  if (left < kMarkerSize) Fail("truncated file (incomplete length marker)");
  char raw[kMarkerSize];
  if (!in_.read(raw, kMarkerSize)) Fail("cannot read the length marker");
  const std::int32_t length = FromLittleEndian<std::int32_t>(raw);
  if (length < 0) {
    Fail("negative length marker " + std::to_string(length) +
         " (a record over 2 GiB split by gfortran, which is not supported, or not an "
         "unformatted file)");
  }
  // With 20 bytes left, a length of 12 just fits (4 + 12 + 4) and 13 is refused. Checking here
  // also keeps a corrupt length from making ReadRecord allocate more than the file holds.
  if (static_cast<std::uintmax_t>(length) + 2 * kMarkerSize > left) {
    Fail("truncated file (a record of " + std::to_string(length) + " bytes and its closing " +
         "marker need " + std::to_string(length + kMarkerSize) + " bytes, " +
         std::to_string(left - kMarkerSize) + " follow)");
  }
  length_ = static_cast<std::size_t>(length);
  left_ = length_;
  return length_;
}

// May be called repeatedly within one record. The error counts from the record's start: 16 bytes
// asked with 8 of 16 left reports 24 needed.
void UnformattedReader::ReadComplexes(std::span<std::complex<float>> values) {
  if (values.size_bytes() > left_) {
    Fail("holds " + std::to_string(length_) + " bytes; " +
         std::to_string(length_ - left_ + values.size_bytes()) + " are needed");
  }
  if (!in_.read(reinterpret_cast<char*>(values.data()),
                static_cast<std::streamsize>(values.size_bytes()))) {
    Fail("cannot read the data");
  }
  if constexpr (std::endian::native == std::endian::big) {
    for (std::complex<float>& value : values) {
      const char* raw = reinterpret_cast<const char*>(&value);
      // Both parts are decoded before the assignment, since `raw` points into the value being
      // replaced.
      value = {FromLittleEndian<float>(raw), FromLittleEndian<float>(raw + sizeof(float))};
    }
  }
  left_ -= values.size_bytes();
}

void UnformattedReader::EndRecord() {
  // With bytes left over, the stream would stand inside the data and the next four bytes would be
  // mistaken for the closing marker.
  if (left_ != 0) {
    Fail("holds " + std::to_string(length_) + " bytes; only " + std::to_string(length_ - left_) +
         " were taken");
  }
  char raw[kMarkerSize];
  if (!in_.read(raw, kMarkerSize)) Fail("cannot read the data");
  const std::int32_t trailing = FromLittleEndian<std::int32_t>(raw);
  if (trailing != static_cast<std::int32_t>(length_)) {
    Fail("length markers differ (" + std::to_string(length_) + " before, " +
         std::to_string(trailing) + " after)");
  }
  // Reached only when the markers agree; a 12-byte record advances the offset by 20.
  offset_ += static_cast<std::uintmax_t>(length_) + 2 * kMarkerSize;
}

std::optional<std::size_t> UnformattedReader::SkipRecord() {
  const std::optional<std::size_t> length = BeginRecord();
  if (!length) return std::nullopt;
  // Seeking past the end need not fail on a file stream; BeginRecord has already made sure that
  // the data and closing marker fit.
  if (!in_.seekg(static_cast<std::streamoff>(*length), std::ios::cur)) Fail("cannot read the data");
  left_ = 0;
  EndRecord();
  return length;
}

// An empty record yields a view of no bytes, distinct from the nothing returned at the end of the
// file. The view owns its bytes, so later reads leave it intact.
std::optional<UnformattedRecordView> UnformattedReader::ReadRecord() {
  const std::optional<std::size_t> length = BeginRecord();
  if (!length) return std::nullopt;
  std::string bytes(*length, '\0');
  if (!in_.read(bytes.data(), static_cast<std::streamsize>(*length))) Fail("cannot read the data");
  // The data was read here directly, so the count is cleared for EndRecord's check.
  left_ = 0;
  EndRecord();
  return UnformattedRecordView(std::move(bytes),
                               "Record " + std::to_string(record_) + " of " + path_.string());
}

void UnformattedReader::Rewind() {
  // Must precede the seek: after a failed read the stream's error state would make seekg fail.
  in_.clear();
  in_.seekg(0);
  offset_ = 0;
  record_ = 0;
  length_ = left_ = 0;
}

}  // namespace lumavert
