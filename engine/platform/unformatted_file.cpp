#include "engine/platform/unformatted_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

constexpr size_t kMarkerSize = 4;
constexpr std::int64_t kLargestRecord = std::numeric_limits<std::int32_t>::max();

// The little-endian bytes of a 4- or 8-byte arithmetic value.
template <typename T>
void AppendLittleEndian(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
  bytes.append(raw, sizeof(T));
}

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

UnformattedRecord& UnformattedRecord::AddLogicals(std::span<const bool> values) {
  for (const bool value : values) AddLogical(value);
  return *this;
}

UnformattedRecord& UnformattedRecord::AddComplexes(std::span<const std::complex<float>> values) {
  for (const std::complex<float> value : values) AddComplex(value);
  return *this;
}

void UnformattedRecordView::Require(size_t count) const {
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
  Require(2 * sizeof(float));
  const float real = Take<float>();
  return {real, Take<float>()};
}

std::string UnformattedRecordView::TakeText(size_t length) {
  Require(length);
  std::string text = bytes_.substr(taken_, length);
  taken_ += length;
  return text;
}

void UnformattedRecordView::TakeInt32s(std::span<std::int32_t> values) {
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

void UnformattedWriter::WriteRecord(std::string_view bytes) {
  if (static_cast<std::uint64_t>(bytes.size()) > static_cast<std::uint64_t>(kLargestRecord)) {
    throw FileError("Record " + std::to_string(records_ + 1) + " of " + file_.Target().string() +
                    " has " + std::to_string(bytes.size()) +
                    " bytes: records of 2 GiB and more are not supported");
  }
  const std::string marker = Marker(static_cast<std::int32_t>(bytes.size()));
  file_.Write(marker);
  file_.Write(bytes);
  file_.Write(marker);
  ++records_;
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
  size_ = std::filesystem::file_size(path_, error);
  if (error) throw FileError("Cannot inquire " + path_.string() + ": " + error.message());
  in_.open(path_, std::ios::binary);
  if (!in_) throw FileError::FromErrno("Cannot open", path_);
}

void UnformattedReader::Fail(const std::string& problem) const {
  throw FileError("Record " + std::to_string(record_) + " of " + path_.string() + ": " + problem);
}

std::optional<UnformattedRecordView> UnformattedReader::ReadRecord() {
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
  if (static_cast<std::uintmax_t>(length) + 2 * kMarkerSize > left) {
    Fail("truncated file (a record of " + std::to_string(length) + " bytes and its closing " +
         "marker need " + std::to_string(length + kMarkerSize) + " bytes, " +
         std::to_string(left - kMarkerSize) + " follow)");
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!in_.read(bytes.data(), length) || !in_.read(raw, kMarkerSize)) Fail("cannot read the data");
  const std::int32_t trailing = FromLittleEndian<std::int32_t>(raw);
  if (trailing != length) {
    Fail("length markers differ (" + std::to_string(length) + " before, " +
         std::to_string(trailing) + " after)");
  }
  offset_ += static_cast<std::uintmax_t>(length) + 2 * kMarkerSize;
  return UnformattedRecordView(std::move(bytes),
                               "Record " + std::to_string(record_) + " of " + path_.string());
}

void UnformattedReader::Rewind() {
  in_.clear();
  in_.seekg(0);
  offset_ = 0;
  record_ = 0;
}

}  // namespace lumavert
