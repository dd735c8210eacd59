// The intensity of a beam a SAVE block stored (X and Y components, as the README lays the file
// out), for end-to-end tests that measure the stored beam itself: its power, centroid and moments.
#pragma once

#include <complex>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/platform/unformatted_file.h"

namespace lumavert::testing {

struct StoredIntensity {
  int nmax = 0, nmay = 0;
  double dx = 0, dy = 0, index = 1;
  std::vector<double> values;                // |AX|^2 + |AY|^2, x fastest
  std::vector<double> xValues;               // |AX|^2 alone
  std::vector<std::complex<double>> ax, ay;  // the samples of each stored component, x fastest

  // The intensity of one component: 'p' (X) or 's' (Y).
  double AtOf(char polarization, int j, int k) const {
    const std::size_t at = static_cast<std::size_t>(k) * nmax + j;
    return polarization == 'p' ? xValues[at] : values[at] - xValues[at];
  }

  // Pixel (j, k), counted from 0, and where it lies.
  double At(int j, int k) const { return values[static_cast<std::size_t>(k) * nmax + j]; }
  double X(int j) const { return (j - nmax / 2) * dx; }
  double Y(int k) const { return (k - nmay / 2) * dy; }
  // The power of the pixels whose x lies in [x0, x1): NVIRON * DX * DY * sum of the intensity.
  double PowerBetween(double x0, double x1) const {
    double sum = 0;
    for (int k = 0; k < nmay; ++k) {
      for (int j = 0; j < nmax; ++j) {
        if (X(j) >= x0 && X(j) < x1) sum += At(j, k);
      }
    }
    return index * sum * dx * dy;
  }
  double Power() const { return PowerBetween(-1e30, 1e30); }
};

inline std::optional<StoredIntensity> ReadStoredIntensity(const std::filesystem::path& path) {
  UnformattedReader reader(path);
  auto presence = reader.ReadRecord();
  auto sizes = reader.ReadRecord();
  auto environment = reader.ReadRecord();
  if (!presence || !sizes || !environment || !reader.ReadRecord()) return std::nullopt;
  const bool ax = presence->TakeLogical(), ay = presence->TakeLogical();
  if (presence->TakeLogical()) reader.ReadRecord();  // AZON: the record of the Z statistics
  StoredIntensity s;
  s.nmax = sizes->TakeInt32();
  s.nmay = sizes->TakeInt32();
  s.dx = sizes->TakeReal() / s.nmax;
  s.dy = sizes->TakeReal() / s.nmay;
  s.index = environment->TakeReal();
  s.values.assign(static_cast<std::size_t>(s.nmax) * s.nmay, 0.0);
  s.xValues = s.values;
  for (const bool isX : {true, false}) {
    if (!(isX ? ax : ay)) continue;
    auto record = reader.ReadRecord();
    if (!record) return std::nullopt;
    std::vector<std::complex<float>> samples(s.values.size());
    record->TakeComplexes(samples);
    (isX ? s.ax : s.ay).assign(samples.begin(), samples.end());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      s.values[i] += std::norm(samples[i]);
      if (isX) s.xValues[i] = std::norm(samples[i]);
    }
  }
  return s;
}

}  // namespace lumavert::testing
