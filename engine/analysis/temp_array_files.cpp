/*
 * Turns text files into values of the TEMP array and values into the bytes of a picture.
 * ReadTempDataFile takes lines from LineSource, cuts them into fixed fields, converts each with
 * ReadEditField and lets LineMisfit judge the length of the line. The first line fixes the column
 * count for the whole file. The first fault found stops the load and is returned as text, so the
 * caller must test ok() before using the buffer. TiffPictureBytes works separately and only builds
 * a string.
 */
#include "engine/analysis/temp_array_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#include "common/text.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/printable_text.h"
#include "engine/platform/whole_file.h"

namespace lumavert {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads lines of at most `width` characters, the rest of a longer line dropped but the position
// of its last non-blank character kept; LF, CR-LF and CR end a line.
class LineSource {
 public:
  LineSource(std::ifstream& in, std::size_t width) : in_(in), width_(width) {}

  // Returns false only when no character is left, so a last line without a line end still counts
  // and a closing line end adds no extra line. The number goes up even then, so Number() is
  // meaningful only after a true result.
  bool Next(std::string& line) {
    line.clear();
    ++number_;
    length_ = 0;
    std::size_t position = 0;
    int c = in_.get();
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n' && c != '\r') {
      ++position;
      // Only the space counts as blank. The position runs on past the width, which lets LineMisfit
      // notice text that was not kept.
      if (c != ' ') length_ = position;
      if (line.size() < width_) line += static_cast<char>(c);
      c = in_.get();
    }
    // The LF of a CR-LF pair is taken here, otherwise it would count as an empty line of its own.
    if (c == '\r' && in_.peek() == '\n') in_.get();
    return true;
  }
  // Tells a read error from the ordinary end of the file, since Next returns false for both.
  bool Failed() const { return in_.bad(); }
  // The number of the line last read, from 1, and the position of its last non-blank character
  // (0 for a blank line), counted over the whole line.
  int Number() const { return number_; }
  std::size_t Length() const { return length_; }

 private:
  std::ifstream& in_;
  std::size_t width_;
  int number_ = 0;
  std::size_t length_ = 0;
};

// Why the line just read does not fit a TEMP of `maxRows` by `maxRows` values holding `columns`
// columns; empty when it does. A wholly blank line is a row of zeros.
std::string LineMisfit(const LineSource& lines, int columns, int maxRows) {
  const std::size_t length = lines.Length();
  if (length == 0) return "";
  const std::string line = "line " + std::to_string(lines.Number());
  const auto field = static_cast<std::size_t>(kDataFieldWidth);
  if (lines.Number() > maxRows) {
    return line + " lies beyond the " + std::to_string(maxRows) + " rows TEMP holds";
  }
  if (length > field * maxRows) {
    return line + " is wider than the " + std::to_string(maxRows) + " columns TEMP holds";
  }
  // With 3 columns a line must end in positions 29 to 42: 43 is too long here, 28 too short below.
  // The last field may therefore be partly filled but not left out.
  if (length > field * columns) {
    return line + " holds more than " + std::to_string(columns) + " values of 14 characters";
  }
  if (length <= field * (columns - 1)) {
    return line + " holds fewer than " + std::to_string(columns) + " values of 14 characters";
  }
  return "";
}

// The field without its outer blanks, in quotes, fit for a log record.
std::string Quoted(std::string_view text) { return "\"" + PrintableText(TrimSpaces(text)) + "\""; }

// Must be called right after the failing operation, before another call can change errno.
std::string Reason() { return std::strerror(errno); }

// Appends the lowest byte first: 300 in two bytes becomes 2C 01 in hexadecimal.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Appends one directory entry of 12 bytes; the offsets of the texts below rest on that size.
void PutEntry(std::string& bytes, int tag, int type, std::uint32_t count, std::uint32_t value) {
  PutLittleEndian(bytes, static_cast<std::uint32_t>(tag), 2);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(type), 2);
  PutLittleEndian(bytes, count, 4);
  PutLittleEndian(bytes, value, 4);  // a SHORT value fills the first two bytes
}

constexpr int kShort = 3;
constexpr int kAscii = 2;
constexpr int kLong = 4;
// The texts follow the 8-byte header, the 2-byte entry count, 8 entries of 12 bytes and 4 closing
// bytes: 8 + 2 + 96 + 4 = 110. The 15 characters of the make put the model at 125, and its 24
// characters bring the pixels to 149. Changing a text or adding an entry shifts these numbers.
constexpr std::uint32_t kMakeOffset = 110;
constexpr std::uint32_t kModelOffset = 125;

}  // namespace

// Removes the blanks, rebuilds the field as digits with an explicit exponent and converts that.
// With 6 decimals "1234567" becomes 1234567e-6, which is 1.234567.
std::optional<float> ReadEditField(std::string_view field, int decimals) {
  std::string text;
  for (const char c : field) {
    if (c != ' ') text += c;
  }
  if (text.empty()) return 0.0f;
  std::size_t i = 0;
  std::string number;
  if (text[i] == '+' || text[i] == '-') number += text[i++];
  std::string digits;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (text[i] == '.' && !point) {
      // A second point ends the digits and is then refused, as it cannot begin an exponent.
      point = true;
      digits += '.';
    } else {
      break;
    }
  }
  if (digits.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  long exponent = 0;
  if (i < text.size()) {
    const char c = UpperAscii(text[i]);
    // The exponent letter may be left out when a sign follows the digits: "1.5+3" is 1500.
    if (c == 'E' || c == 'D' || c == 'Q')
      ++i;
    else if (text[i] != '+' && text[i] != '-')
      return std::nullopt;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      // Further digits are dropped once the exponent reaches 100000, which keeps it from
      // overflowing.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // The implied decimals add to a written exponent: "15E2" with 6 decimals is 15e-4, or 0.0015.
  if (!point) exponent -= decimals;
  number += digits + "e" + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (end != number.data() + number.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    if (exponent < 0) return 0.0f;  // below the smallest float: zero, as Fortran reads it
    return std::nullopt;
  }
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  // A number such as 1e39 fits a double but not a float; it is refused before the conversion,
  // which would be undefined.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

TempDataLoad ReadTempDataFile(const std::filesystem::path& path, int maxRows, RealArray& buffer,
                              const std::optional<TempDataShape>& required) {
  TempDataLoad load;
  const std::optional<std::filesystem::path> found = FindExistingPath(path);
  if (!found) {
    load.fault = "it does not exist";
    return load;
  }
  std::error_code code;
  if (std::filesystem::is_directory(*found, code)) {
    load.fault = "it is a directory";
    return load;
  }
  // Binary mode leaves CR and LF as they are, since LineSource handles the line ends itself.
  std::ifstream in(*found, std::ios::binary);
  if (!in) {
    load.fault = "it cannot be opened: " + Reason();
    return load;
  }
  // A byte order mark left in place would shift all fields of the first line.
  SkipByteOrderMark(in);
  const std::size_t width = static_cast<std::size_t>(kDataFieldWidth) * maxRows;
  LineSource lines(in, width);
  std::string line;
  if (!lines.Next(line)) {
    load.fault = lines.Failed() ? "it cannot be read: " + Reason() : "it is empty";
    return load;
  }
  const std::size_t length = TrimTrailingSpaces(line).size();
  if (length == 0) {
    load.fault = "its first line is empty";
    return load;
  }
  // The division drops a remainder, but LineMisfit then refuses the line: 50 characters give 3
  // columns and exceed 42. A first line must therefore end exactly at a field's edge.
  load.columns = static_cast<int>(length / kDataFieldWidth);
  if (load.columns == 0) {
    load.fault = "its first line is shorter than one field of 14 characters";
    return load;
  }
  if (required && required->columns != load.columns) {
    load.fault = "it has " + std::to_string(load.columns) + " columns, TEMP has " +
                 std::to_string(required->columns);
    return load;
  }
  // The first line was already read to find the columns, so the test comes last and that line is
  // converted like the others.
  do {
    if (load.rows < maxRows) {
      const int row = ++load.rows;
      // Padding to the full width keeps each field inside the line; what a short line lacks reads
      // as zero until LineMisfit judges it.
      line.resize(width, ' ');
      for (int column = 1; column <= load.columns; ++column) {
        const std::string_view field = std::string_view(line).substr(
            static_cast<std::size_t>(column - 1) * kDataFieldWidth, kDataFieldWidth);
        const std::optional<float> value = ReadEditField(field, 6);
        if (!value) {
          load.fault = "line " + std::to_string(row) + ", value " + std::to_string(column) + ": " +
                       Quoted(field) + " is not a number";
          return load;
        }
        buffer(column, row) = *value;
      }
    }
    // Every line must fit, those beyond the rows TEMP holds as well: no value is cut or made up
    // without a word.
    if (std::string misfit = LineMisfit(lines, load.columns, maxRows); !misfit.empty()) {
      load.fault = std::move(misfit);
      return load;
    }
  } while (lines.Next(line));
  if (lines.Failed()) {
    load.fault = "it cannot be read after line " + std::to_string(load.rows) + ": " + Reason();
    return load;
  }
  // Blank lines within maxRows count as rows here, also at the end of the file.
  if (required && required->rows != load.rows) {
    load.fault = "it has " + std::to_string(load.rows) + " lines, TEMP has " +
                 std::to_string(required->rows) + " rows";
  }
  return load;
}

// Builds the whole file in memory, and the entries stand in ascending tag order as TIFF requires.
std::string TiffPictureBytes(const RealArray& values, int columns, int rows, float vmin,
                             float vmax) {
  std::string bytes = "II";
  PutLittleEndian(bytes, 42, 2);
  PutLittleEndian(bytes, 8, 4);
  PutLittleEndian(bytes, 8, 2);
  PutEntry(bytes, 255, kShort, 1, 1);
  PutEntry(bytes, 256, kShort, 1, static_cast<std::uint32_t>(columns));
  PutEntry(bytes, 257, kShort, 1, static_cast<std::uint32_t>(rows));
  PutEntry(bytes, 258, kShort, 1, 8);
  PutEntry(bytes, 262, kShort, 1, 1);
  PutEntry(bytes, 271, kAscii, static_cast<std::uint32_t>(kTiffMake.size()), kMakeOffset);
  PutEntry(bytes, 272, kAscii, static_cast<std::uint32_t>(kTiffModel.size()), kModelOffset);
  // The pixels form one block that starts directly after the header.
  PutEntry(bytes, 273, kLong, 1, kTiffHeaderBytes);
  PutLittleEndian(bytes, 0, 4);
  bytes += kTiffMake;
  bytes += kTiffModel;
  bytes.reserve(bytes.size() + static_cast<std::size_t>(columns) * rows);
  const bool range = vmax > vmin;
  // Taken in double, so that the difference of two large floats cannot overflow.
  const double span = static_cast<double>(vmax) - vmin;
  // A TIFF picture starts with its top row, so row 1 of the array ends up at the bottom.
  for (int r = rows; r >= 1; --r) {
    for (int c = 1; c <= columns; ++c) {
      long pixel = 0;
      if (range) {
        const double t = 255.0 * (static_cast<double>(values(c, r)) - vmin) / span;
        // Values outside the range become 0 or 255, and one that is not finite becomes 0. With
        // limits 0 and 2 a value of 1 gives 127.5, rounded to 128.
        if (std::isfinite(t)) pixel = std::lround(std::clamp(t, 0.0, 255.0));
      }
      bytes += static_cast<char>(static_cast<unsigned char>(pixel));
    }
  }
  return bytes;
}

}  // namespace lumavert
