// Length units of the front end. Lengths are kept in millimetres and shown in "mm", "um", "nm" or
// "lambda" (multiples of the free-space wavelength).
#pragma once

#include <optional>
#include <string_view>

namespace lumavert::fe {

// The number of units in one millimetre for "mm", "um" and "nm"; none for any other text.
std::optional<double> MetricUnitsPerMillimetre(std::string_view unit);

// The number of units in one millimetre: "mm" 1, "um" 1000, "nm" 1000000, "lambda"
// 1 / wavelength (a wavelength that is not positive is logged as an error and gives 1). Any other
// unit (names are case-sensitive) is logged as an error and gives 1.
double GetUnitScale(std::string_view unit, double wavelengthMm);

}  // namespace lumavert::fe

namespace lumavert::fe {

// The number of units in one wavelength of `wavelengthMm` millimetres for "mm", "um" and "nm";
// 1 for any other unit, whose values are taken as wavelengths as they stand.
double UnitsPerWavelength(std::string_view unit, double wavelengthMm);

}  // namespace lumavert::fe
