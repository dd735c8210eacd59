// Grating coefficient files written by tests: the same records in list-directed text and in
// gfortran's unformatted framing (a 4-byte little-endian length before and after each record),
// and the file of a grating whose coefficients are a trapezoidal groove's scalar orders.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lumavert::testing {

class GratingFileRecords {
 public:
  GratingFileRecords& Letter(char type) { return Add({Kind::kLetter, std::string(1, type)}); }
  // Nsub, Ninc, PERX, PERY, STEPA, STEPB.
  GratingFileRecords& Header(std::array<float, 6> values) {
    Record r{Kind::kReals};
    r.reals.assign(values.begin(), values.end());
    return Add(r);
  }
  GratingFileRecords& Range(int first, int last) {
    Record r{Kind::kIntegers};
    r.integers = {first, last};
    return Add(r);
  }
  GratingFileRecords& Coefficients(std::array<std::complex<float>, 4> c) {
    Record r{Kind::kComplexes};
    r.complexes.assign(c.begin(), c.end());
    return Add(r);
  }

  std::string Ascii() const {
    std::string text;
    char buffer[64];
    for (const Record& r : records_) {
      switch (r.kind) {
        case Kind::kLetter:
          text += r.letter;
          break;
        case Kind::kReals:
          for (float v : r.reals) {
            std::snprintf(buffer, sizeof buffer, " %.9g", v);
            text += buffer;
          }
          break;
        case Kind::kIntegers:
          text += std::to_string(r.integers[0]) + ", " + std::to_string(r.integers[1]);
          break;
        case Kind::kComplexes:
          for (const std::complex<float>& c : r.complexes) {
            std::snprintf(buffer, sizeof buffer, " (%.9g,%.9g)", c.real(), c.imag());
            text += buffer;
          }
          break;
      }
      text += "\n";
    }
    return text;
  }

  std::string Binary() const {
    std::string bytes;
    for (const Record& r : records_) {
      std::string data;
      switch (r.kind) {
        case Kind::kLetter:
          data = r.letter;
          break;
        case Kind::kReals:
          for (float v : r.reals) Append(data, v);
          break;
        case Kind::kIntegers:
          for (std::int32_t v : r.integers) Append(data, v);
          break;
        case Kind::kComplexes:
          for (const std::complex<float>& c : r.complexes) {
            Append(data, c.real());
            Append(data, c.imag());
          }
          break;
      }
      const auto length = static_cast<std::int32_t>(data.size());
      Append(bytes, length);
      bytes += data;
      Append(bytes, length);
    }
    return bytes;
  }

 private:
  enum class Kind { kLetter, kReals, kIntegers, kComplexes };
  struct Record {
    Kind kind;
    std::string letter;
    std::vector<float> reals;
    std::vector<std::int32_t> integers;
    std::vector<std::complex<float>> complexes;
  };

  GratingFileRecords& Add(Record r) {
    records_.push_back(std::move(r));
    return *this;
  }

  // The machines we build on are little-endian, like the files.
  template <typename T>
  static void Append(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
  }

  std::vector<Record> records_;
};

// The orders of a rectangular phase grating of duty 0.5 whose groove adds exp(-i 2 pi zeta) on
// the first half of the period: (1 + e)/2 at m = 0, (e - 1)(1 - (-1)^m)/(i 2 pi m) elsewhere.
inline std::complex<float> RectangularOrder(int m, double zeta) {
  const std::complex<double> e = std::polar(1.0, -2 * M_PI * zeta);
  if (m == 0) return std::complex<float>((1.0 + e) / 2.0);
  const double odd = m % 2 == 0 ? 0.0 : 2.0;
  return std::complex<float>((e - 1.0) * odd / std::complex<double>(0, 2 * M_PI * m));
}

inline int Nint(double x) { return static_cast<int>(std::round(x)); }

// A transmission grating in vacuum (Nsub = Ninc = 1), periodic along Y' only with period
// `period`, sampled every `step` in both direction cosines over every incidence, each admissible
// order k up to |k| = 2 period holding C1 = C4 = RectangularOrder(k, zeta), C2 = C3 = 0.
inline GratingFileRecords RectangularGratingFile(float period, float step, double zeta) {
  GratingFileRecords f;
  f.Letter('T').Header({1, 1, 0, period, step, step});
  const int m1 = Nint(1 / step);
  const int n = Nint(2 * period);
  f.Range(-m1, m1);
  for (int i = -m1; i <= m1; ++i) {
    const float alpha = static_cast<float>(i) * step;
    const float s = std::sqrt(std::max(0.0f, 1 - alpha * alpha));
    const int jmax = Nint(s / step);
    f.Range(-jmax, jmax);
    for (int j = -jmax; j <= jmax; ++j) {
      const float beta = static_cast<float>(j) * step;
      // The admissible range of a transmission grating with F = 1, kept within the table.
      int k1 = Nint(-(s + beta) * period), k2 = Nint((s - beta) * period);
      k1 = std::max(k1, -n);
      k2 = std::min(k2, n);
      f.Range(k1, k2);
      for (int k = k1; k <= k2; ++k) {
        const std::complex<float> c = RectangularOrder(k, zeta);
        f.Coefficients({c, 0, 0, c});
      }
    }
  }
  return f;
}

}  // namespace lumavert::testing
