// Plot data files: the engine's matrix text files of plots and of the TEMP file management.
// NDSP lines, each ending with CR LF, of NDSP values written E14.6 with no other separator; line
// j holds A(1, j) .. A(NDSP, j), the row at y_j from YMIN upwards, values along x from XMIN.
// The file carries neither NDSP nor the window.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/engine_arrays.h"

namespace lumavert {

// The text of the first `ndsp` columns and rows of `values`.
std::string PlotDataText(const RealArray& values, int ndsp);

// The same layout for the first `columns` columns of the first `rows` rows (TEMP's data need not
// be square): line j holds values(1, j) .. values(columns, j). Throws FileError for a value
// that is not a finite number: a plot file holding NaN or Infinity reads back as no matrix at
// all, so the writers report it as a file that cannot be written.
std::string MatrixDataText(const RealArray& values, int columns, int rows);

// Writes the file whole: under a temporary name, renamed into place when complete, so a reader
// never sees half a matrix and a failed write leaves an older file as it was. Throws FileError
// when the file cannot be written.
void WritePlotDataFile(const std::filesystem::path& path, const RealArray& values, int ndsp);

// The file name of a plot file or dump: prefix, the identifier as two digits, and extension
// (".DAT" or ".BMP"); PlotFileName("IX", 7, ".DAT") is "IX07.DAT".
std::string PlotFileName(const std::string& prefix, int identifier, const std::string& extension);

}  // namespace lumavert
