// Whether a number as a log writes it reads back as a given value, to the precision it is
// written with: half a unit in its last digit ("1.00E+03" holds 1000 to within 5).
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

namespace lumavert::testing {

// `text` is one number, in F or E form (a D exponent reads as E), blanks around it allowed;
// `relative` widens the margin for a value that went through single precision on its way.
inline bool ReadsBackAs(std::string text, double value, double relative = 0) {
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const double read = std::strtod(text.c_str(), nullptr);
  const std::size_t marker = text.find_first_of("Ee");
  const std::size_t end = marker == std::string::npos ? text.find_last_not_of(' ') + 1 : marker;
  const std::size_t point = text.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(end - point - 1);
  const int exponent = marker == std::string::npos ? 0 : std::atoi(text.c_str() + marker + 1);
  return std::fabs(read - value) <=
         0.5 * std::pow(10.0, exponent - decimals) + relative * std::fabs(value);
}

}  // namespace lumavert::testing
