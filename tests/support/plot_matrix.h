// Reading a plot data file back in tests: NDSP lines of NDSP numbers, line j the row at y_j
// from YMIN upwards. Header only.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumavert::testing {

// The rows of the file, each with its values along x; empty when the file cannot be read.
inline std::vector<std::vector<double>> ReadPlotMatrix(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    rows.emplace_back();
    for (double v; fields >> v;) rows.back().push_back(v);
  }
  return rows;
}

// How far to the right of sample `centre` the profile `row` first drops from at least `level` to
// below it, in samples, interpolated linearly between the two samples; 0 when it never does.
inline double DropBelow(const std::vector<double>& row, std::size_t centre, double level) {
  for (std::size_t i = centre; i + 1 < row.size(); ++i) {
    if (row[i] >= level && row[i + 1] < level) {
      return static_cast<double>(i - centre) + (row[i] - level) / (row[i] - row[i + 1]);
    }
  }
  return 0;
}

}  // namespace lumavert::testing
