/*
 * Keeps a model's unit, the grid's display factor and the shown wavelength consistent while a
 * parameter dialog is open. Open must come first: it stores the model pointer, which is not owned
 * here, and sets the factor that SelectUnit later converts from. Accept writes only the remarks
 * and the rebuild flag, because the unit has already gone into the model on selection.
 */
#include "frontend/scene/core/edit_parameters_model.h"

#include <algorithm>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

std::string DisplayUnitOf(const std::string& entry) { return entry == "lambda" ? "" : entry; }

// The heading that normalising a remark list puts after its blank first line.
constexpr const char* kNormalisedHeading = "Remarks:";

}  // namespace

const std::vector<std::string>& EditParametersModel::Units() {
  static const std::vector<std::string> units = {"mm", "um", "nm", "lambda"};
  return units;
}

double EditParametersModel::UnitFactorAt(int position, double wavelengthMm) {
  if (position < 0 || position >= static_cast<int>(Units().size())) return 0.0;
  return ParamGridModel::GetUnitFactor(Units()[static_cast<size_t>(position)], wavelengthMm);
}

void EditParametersModel::Open(CModel3D* model, const std::string& objectName, double wavelengthMm,
                               ParamGridModel& grid) {
  model_ = model;
  objectName_ = objectName;
  wavelength = wavelengthMm;
  shownWavelength = 1.0;
  unit = model != nullptr && !model->unit.empty() ? model->unit : std::string("lambda");
  unitPosition = -1;
  // The first entry that begins with the model's unit wins, so a bare "m" selects "mm".
  for (int i = 0; i < static_cast<int>(Units().size()); ++i) {
    if (!StartsWithIgnoringCase(Units()[static_cast<size_t>(i)], unit)) continue;
    unitPosition = i;
    break;
  }
  unit = DisplayUnitOf(unit);

  grid.SetModel(model, wavelengthMm, nullptr);
  grid.SetDisplayUnit(unit);
  if (unitPosition >= 0) {
    const double factor = UnitFactorAt(unitPosition, wavelength);
    grid.SetDisplayFactor(factor);
    // Millimetres become metres and then display units: 0.00155 mm shown in um is 0.00155 * 0.001
    // / 1e-6 = 1.55.
    shownWavelength = wavelength * 0.001 / factor;
  } else {
    LogMessage(kLogError, "Unknown unit: " + unit);
  }
  grid.Fill();
}

bool EditParametersModel::SelectUnit(int position, ParamGridModel& grid) {
  const double factor = UnitFactorAt(position, wavelength);
  // Zero marks a position outside the list; leaving here also protects the index and the division
  // below.
  if (factor == 0.0) return false;
  const std::string& entry = Units()[static_cast<size_t>(position)];
  if (model_ != nullptr) model_->unit = entry;
  unitPosition = position;
  unit = DisplayUnitOf(entry);
  grid.SetDisplayUnit(unit);
  // The old factor turns the shown value back into metres, so this must run before
  // SetDisplayFactor replaces it. From um to nm, 1e-6 * 1.55 / 1e-9 gives 1550.
  shownWavelength = grid.GetDisplayFactor() * shownWavelength / factor;
  grid.SetDisplayFactor(factor);
  grid.Fill();
  return true;
}

std::string EditParametersModel::Title() const {
  if (model_ == nullptr) return " Edit LUMAVERT parameters for " + objectName_;
  const std::string subkey = model_->GetSubKey();
  return " Edit LUMAVERT parameters for " + objectName_ + " (" + model_->GetKey() +
         (subkey.empty() ? "" : "," + subkey) + ") " + model_->GetKeyComment();
}

std::string EditParametersModel::WavelengthText() const {
  return FormatC("Free space wavelength: %G %s", shownWavelength, unit.c_str());
}

std::string EditParametersModel::RemarksText() const {
  std::string text;
  if (model_ == nullptr) return text;
  const std::vector<std::string>& entries = model_->Remarks().Entries();
  size_t first = 0;
  // A heading of the user's own wording stays: only the one normalising inserts is dropped.
  const bool normalised = entries.size() >= 2 &&
                          entries[0].find_first_not_of(' ') == std::string::npos &&
                          entries[1].find("Remarks") != std::string::npos;
  // With the exact heading both lines are skipped; with another second line containing "Remarks"
  // only the blank line before it is.
  if (normalised) first = entries[1] == kNormalisedHeading ? 2 : 1;
  for (size_t i = first; i < entries.size(); ++i) text += (i > first ? "\n" : "") + entries[i];
  return text;
}

void EditParametersModel::Accept(const std::string& remarksText, const ParamGridModel& grid) {
  rebuildFlag = grid.rebuildFlag;
  if (model_ == nullptr) return;
  CRemarkList& remarks = model_->Remarks();
  remarks.RemoveAll();
  size_t start = 0;
  while (true) {
    const size_t end = remarksText.find('\n', start);
    std::string line = remarksText.substr(start, end == std::string::npos ? end : end - start);
    // Removed before the length check, so that these characters do not use up any of the 199.
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    if (line.size() > kMaxRemarkLength) line.resize(kMaxRemarkLength);
    // Blank lines are added too, and an empty text still adds one empty line before Normalise
    // runs.
    remarks.AddLine(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  remarks.Normalise();
}

}  // namespace lumavert::fe
