/*
 * Converts a wavelength between mm, um and nm by way of the metres in each unit, and checks the
 * number on acceptance. Open sets unit, factor and both values; SelectUnit then changes the shown
 * value and its unit but leaves value and millimetres alone, and Accept sets those from the number
 * it is given.
 */
#include "frontend/document/core/wavelength_model.h"

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_helpers.h"

namespace lumavert::fe {

bool GetWavelengthUnitFactor(int index, double& factor) {
  switch (index) {
    case 0:
      factor = 0.001;
      return true;
    case 1:
      factor = 1e-6;
      return true;
    case 2:
      factor = 1e-9;
      return true;
    default:
      return false;
  }
}

const std::vector<std::string>& WavelengthModel::Units() {
  static const std::vector<std::string> units = {"mm", "um", "nm"};
  return units;
}

void WavelengthModel::Open(double initial, const std::string& unitText) {
  unitIndex = -1;
  for (size_t i = 0; i < Units().size(); ++i) {
    if (StartsWithIgnoringCase(Units()[i], unitText)) {
      unitIndex = static_cast<int>(i);
      break;
    }
  }
  if (unitIndex < 0) {
    LogMessage(kLogError, "Unknown unit: " + unitText);
    unitIndex = 0;
  }
  unit = Units()[unitIndex];
  GetWavelengthUnitFactor(unitIndex, factor);
  shownValue = initial;
  value = initial;
}

void WavelengthModel::SelectUnit(int index) {
  double newFactor = factor;
  if (!GetWavelengthUnitFactor(index, newFactor)) return;
  // factor must still be the old unit's here: 1.55 um to nm gives 1.55 * 1e-6 / 1e-9 = 1550.
  shownValue = shownValue * factor / newFactor;
  factor = newFactor;
  unitIndex = index;
  unit = Units()[index];
}

bool WavelengthModel::Accept(double shown) {
  // The negated test also refuses NaN, which fails both comparisons.
  if (!(shown >= kMinimum && shown <= kMaximum)) return false;
  shownValue = shown;
  value = shown;
  // Millimetres are taken over without arithmetic, so no rounding creeps in; 1550 nm gives 1550 *
  // 1e-9 * 1000 = 0.00155.
  millimetres = factor == 0.001 ? shown : shown * factor * 1000.0;
  return true;
}

std::string WavelengthModel::RangeMessage() { return "Enter a number between 1e-10 and 1e+10."; }

}  // namespace lumavert::fe
