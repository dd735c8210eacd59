// WavelengthModel: what the wavelength dialog does with its value and unit. The dialog shows a
// value in "mm", "um" or "nm"; picking another unit converts the shown value so that the physical
// wavelength stays the same; OK accepts values from 1e-10 to 1e10 and gives the value in its unit
// and in millimetres. New and Open of a document ask the wavelength through it.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

// Metres per unit of the dialog's unit list: 0.001 for index 0 (mm), 1e-6 for 1 (um), 1e-9 for 2
// (nm); false and `factor` unchanged for any other index.
bool GetWavelengthUnitFactor(int index, double& factor);

class WavelengthModel {
 public:
  static constexpr double kMinimum = 1e-10;
  static constexpr double kMaximum = 1e10;

  // The units of the list, in order.
  static const std::vector<std::string>& Units();

  // Starts with `value` in `unitText`. The unit selected is the first of the list that begins
  // with the text, ignoring case; when none does, "Unknown unit: <text>" is logged as an error and
  // "mm" is selected. The shown value is `value`.
  void Open(double value, const std::string& unitText);
  // Picks unit `index` of the list: the shown value is converted; another index does nothing.
  void SelectUnit(int index);
  // OK with `shown` in the field: false (and nothing changed) outside kMinimum to kMaximum;
  // otherwise value and millimetres are set.
  bool Accept(double shown);

  // The message shown when Accept refuses a value.
  static std::string RangeMessage();

  double shownValue = 1.0;
  int unitIndex = 0;
  std::string unit = "mm";
  double factor = 0.001;     // metres per unit
  double value = 1.0;        // after Accept: the wavelength in `unit`
  double millimetres = 1.0;  // after Accept: the wavelength in millimetres
};

}  // namespace lumavert::fe
