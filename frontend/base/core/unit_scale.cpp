/*
 * Turns a unit name into a factor for lengths held in millimetres; GetUnitScale and
 * UnitsPerWavelength both try the metric names first and differ in how they treat the rest.
 */
#include "frontend/base/core/unit_scale.h"

#include <cmath>
#include <string>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"

namespace lumavert::fe {

std::optional<double> MetricUnitsPerMillimetre(std::string_view unit) {
  if (unit == "mm") return 1.0;
  if (unit == "um") return 1000.0;
  if (unit == "nm") return 1000000.0;
  return std::nullopt;
}

double GetUnitScale(std::string_view unit, double wavelengthMm) {
  if (const std::optional<double> scale = MetricUnitsPerMillimetre(unit)) return *scale;
  if (unit == "lambda") {
    // A zero or negative wavelength would put INF or a negative length into the command file.
    if (wavelengthMm > 0.0 && std::isfinite(wavelengthMm)) return 1.0 / wavelengthMm;
    LogMessage(kLogError, FormatC("Invalid wavelength: %G", wavelengthMm));
    // A factor of 1 leaves the caller's lengths finite, as plain millimetres.
    return 1.0;
  }
  LogMessage(kLogError, "Unknown unit: " + std::string(unit));
  return 1.0;
}

}  // namespace lumavert::fe

namespace lumavert::fe {

double UnitsPerWavelength(std::string_view unit, double wavelengthMm) {
  const std::optional<double> scale = MetricUnitsPerMillimetre(unit);
  // For "um" and a wavelength of 0.00155 mm this gives 1.55; "lambda" has no metric scale and
  // gives 1.
  return scale ? wavelengthMm * *scale : 1.0;
}

}  // namespace lumavert::fe
