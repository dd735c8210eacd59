// EditParametersModel: the rules of the parameter editor dialog without its widgets. The dialog
// edits a working copy of one object's model - its remarks, the unit in which lengths are shown
// and every value through the parameter grid - and the caller takes the copy over only after OK.
// This class picks the unit entry the dialog opens with, keeps the wavelength text and the
// grid's display factor in step with the unit list, makes the title, and turns the remarks text
// back into the model's remark list.
#pragma once

#include <string>
#include <vector>

#include "frontend/scene/core/param_grid_model.h"

namespace lumavert::fe {

class CModel3D;

class EditParametersModel {
 public:
  // The entries of the unit list, in order.
  static const std::vector<std::string>& Units();
  // Metres per unit of the entry at `position`; 0 for a position outside the list.
  static double UnitFactorAt(int position, double wavelengthMm);
  static constexpr size_t kMaxRemarkLength = 199;

  // Opens the working copy `model` of `objectName` with the wavelength in millimetres: selects
  // the unit entry that begins with the model's unit ("lambda" when it has none), sets the grid's
  // model and display factor and fills it. An unknown unit is logged.
  void Open(CModel3D* model, const std::string& objectName, double wavelengthMm,
            ParamGridModel& grid);
  // A new entry of the unit list: the model and the grid take its unit and the wavelength text
  // follows. Positions outside the list change nothing; false then.
  bool SelectUnit(int position, ParamGridModel& grid);

  // " Edit LUMAVERT parameters for <object> (KEY[,SUBKEY]) <heading>"
  std::string Title() const;
  // "Free space wavelength: %G %s" in the display unit (no unit name for wavelengths).
  std::string WavelengthText() const;
  // The model's remarks, one per line, joined by "\n": the user's own lines, without the blank
  // line and the "Remarks:" heading that writing the block puts before them (OK puts them back),
  // so that they are not shown, and stored again, as remarks of the user's.
  std::string RemarksText() const;
  // OK: the remarks become the lines of `text` (each cut to 199 characters, without CR, LF and
  // tabs), normalised; the rebuild flag is taken from the grid.
  void Accept(const std::string& remarksText, const ParamGridModel& grid);

  int unitPosition = -1;         // the selected entry, -1 for none
  std::string unit;              // the display unit; empty for wavelengths
  double wavelength = 1.0;       // millimetres
  double shownWavelength = 1.0;  // in the display unit
  int rebuildFlag = 0;

 private:
  CModel3D* model_ = nullptr;
  std::string objectName_;
};

}  // namespace lumavert::fe
