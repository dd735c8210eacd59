// The files of the TEMP array: data files in the plot-data layout (read and written) and 8-bit
// TIFF pictures (written).
//
// A data file holds rows of values in fields of 14 characters (E14.6 when the engine writes
// them); line r is row r and field c of it column c. Its column count is the position of the
// last non-blank character of the first line, divided by 14. A field is read as a Fortran Ew.d
// input field: blanks are ignored, an empty field is zero, and a field without a decimal point
// has its last six digits after the point. Anything else in a field is refused with the line and
// the field named; a load never takes part of a file.
//
// The TIFF picture is little-endian, uncompressed, one byte per pixel (black is zero), made of a
// fixed 149-byte header and the pixels, rows from the last to the first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_arrays.h"

namespace lumavert {

inline constexpr int kDataFieldWidth = 14;
inline constexpr int kTiffHeaderBytes = 149;
// The Make entry of the picture names the program that made it, in 15 characters.
inline constexpr std::string_view kTiffMake = "LUMAVERT engine";
inline constexpr std::string_view kTiffModel = "Created by LUMAVERT 7.7.";

// What a load must match: the columns and rows of the data already in TEMP.
struct TempDataShape {
  int columns = 0;
  int rows = 0;
};

struct TempDataLoad {
  int columns = 0;  // fields per line
  int rows = 0;     // lines read
  // Why the file cannot be taken (empty when it was loaded): what is wrong, naming the line and
  // the value where there is one.
  std::string fault;
  bool ok() const { return fault.empty(); }
};

// The value of one Ew.d input field; nothing when it is not a finite number of float range.
std::optional<float> ReadEditField(std::string_view field, int decimals);

// Reads up to maxRows lines of an existing file (matched ignoring case) into
// buffer(1..columns, 1..rows). A file that does not fit is refused, naming its first line that
// does not: a line beyond maxRows, wider than maxRows fields, or with more or fewer values than
// the first line (its last value missing); a wholly blank line is a row of zeros, and blank lines
// beyond maxRows are passed over. With `required`, a column count or a row count that differs is
// refused (the columns before any line is read). The buffer must be at least maxRows by maxRows;
// on a refusal it may hold part of the file.
TempDataLoad ReadTempDataFile(const std::filesystem::path& path, int maxRows, RealArray& buffer,
                              const std::optional<TempDataShape>& required = std::nullopt);

// The picture of values(1..columns, 1..rows): header, then the pixels
// NINT(255 (v - vmin) / (vmax - vmin)), or 0 everywhere when vmax <= vmin.
std::string TiffPictureBytes(const RealArray& values, int columns, int rows, float vmin,
                             float vmax);

}  // namespace lumavert
