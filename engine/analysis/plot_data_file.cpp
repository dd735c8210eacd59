/*
 * Turns a matrix into fixed-width text and writes it to disk. WritePlotDataFile builds the
 * complete text before it opens anything, so a value refused in MatrixDataText leaves the target
 * file untouched.
 */
#include "engine/analysis/plot_data_file.h"

#include <cmath>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_error.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

std::string PlotDataText(const RealArray& values, int ndsp) {
  return MatrixDataText(values, ndsp, ndsp);
}

std::string MatrixDataText(const RealArray& values, int columns, int rows) {
  if (columns < 1 || rows < 1) return {};
  // The repeat count equals the number of columns, so one matrix row fits one record: three
  // columns give 3E14.6, 42 characters, and 44 with the line end.
  const FortranFormat row(std::to_string(columns) + "E14.6");
  std::vector<FortranValue> line;
  line.reserve(static_cast<std::size_t>(columns));
  std::string text;
  text.reserve(static_cast<std::size_t>(rows) * (14 * static_cast<std::size_t>(columns) + 2));
  for (int j = 1; j <= rows; ++j) {
    line.clear();
    for (int i = 1; i <= columns; ++i) {
      if (!std::isfinite(values(i, j))) {
        throw FileError("Data value (" + std::to_string(i) + "," + std::to_string(j) +
                        ") is not a finite number; no data file is written");
      }
      line.emplace_back(values(i, j));
    }
    for (const std::string& record : row.Format(line).records) text += record;
    text += "\r\n";
  }
  return text;
}

void WritePlotDataFile(const std::filesystem::path& path, const RealArray& values, int ndsp) {
  WriteFileAtomically(path, PlotDataText(values, ndsp));
}

std::string PlotFileName(const std::string& prefix, int identifier, const std::string& extension) {
  // I2.2 has room for two digits only, so the identifier must lie in 0 to 99.
  return prefix + FormatFortranRecords("I2.2", {identifier}).records.front() + extension;
}

}  // namespace lumavert
