/*
 * Holds the table that gives each model function its long name, its short alias and the number of
 * arguments it accepts, and answers lookups by function id. Both public lookups go through
 * FindRow, which turns an id into a row or null, so ids outside the table get fallback answers
 * instead of a bad access. The table is constant, so lookups need no set-up and share no changing
 * state.
 */
#include "frontend/scene/core/model_functions.h"

#include <array>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

// Rows are found by position alone, so inserting or moving one renumbers the functions after it
// and must go together with the id constants. A count larger than the rows listed would leave null
// names at the end.
struct ModelFunctionRow {
  const char* name;
  const char* alias;
  // Both limits are inclusive: RotateMesh with 1 and 3 takes one, two or three arguments.
  int minimum;
  int maximum;
};

// Row i describes function id i + 1.
constexpr std::array<ModelFunctionRow, kModelFunctionCount> kRows = {{
    {"AddVertex", "av", 2, 2},
    {"CreateMesh", "cm", 3, 3},
    {"ComputeCentre", "cc", 0, 0},
    {"PlaceMesh", "pm", 2, 3},
    {"SetColorFlag", "scf", 0, 0},
    {"ResetColorFlag", "rcf", 0, 0},
    {"SetShadowFlag", "ssf", 0, 0},
    {"ResetShadowFlag", "rsf", 0, 0},
    {"SetWireFlag", "swf", 0, 0},
    {"ResetWireFlag", "rwf", 0, 0},
    {"SetTransparentFlag", "stf", 0, 0},
    {"ResetTransparentFlag", "rtf", 0, 0},
    {"SetHideFlag", "shf", 0, 0},
    {"ResetHideFlag", "rhf", 0, 0},
    {"SetConvexFlag", "sxf", 0, 0},
    {"ResetConvexFlag", "rxf", 0, 0},
    {"SetZFlag", "szf", 0, 0},
    {"ResetZFlag", "rzf", 0, 0},
    {"SetABCDFlag", "saf", 0, 0},
    {"ResetABCDFlag", "raf", 0, 0},
    {"SetOrthoFlag", "sof", 0, 0},
    {"ResetOrthoFlag", "rof", 0, 0},
    {"BeginLoop", "loop", 3, 3},
    {"EndLoop", "next", 2, 2},
    {"Centre", "cen", 1, 1},
    {"DepthSort", "ds", 0, 0},
    {"IncidentVector", "iv", 1, 1},
    {"EmergentVector", "ev", 1, 2},
    {"RotateMesh", "rm", 1, 3},
    {"TranslateMesh", "tm", 1, 1},
    {"Polarizator", "pol", 4, 4},
    {"ConvexLens", "xlens", 2, 2},
    {"ConcavLens", "vlens", 2, 2},
    {"GeneralLens", "gel", 4, 9},
    {"CylindricalLens", "clens", 2, 2},
    {"AstigmaticLens", "alens", 3, 3},
    {"ToricLens", "tlens", 3, 3},
    {"SplitLens", "slens", 4, 4},
    {"PlaneMesh", "plane", 2, 2},
    {"SphereMesh", "sphere", 3, 3},
    {"PolyPrismMesh", "prism", 4, 8},
    {"ArrowMesh", "arrow", 5, 6},
    {"FillMesh", "fill", 1, 1},
    {"EnableFacettes", "ef", 5, 5},
    {"FillRotationMesh", "rob", 1, 1},
    {"ResetWorkbench", "rw", 0, 0},
    {"SetWorkbench", "sw", 4, 4},
    {"SetRGB", "sr", 3, 3},
    {"SetVertex", "sv", 1, 4},
    {"FillLinearRow", "fr", 5, 5},
    {"FillLinearCol", "fc", 5, 5},
    {"FillBandMesh", "band", 2, 2},
    {"AssignValue", "val", 2, 2},
    {"IconRotation", "ir", 3, 3},
    {"IconTranslation", "it", 3, 3},
    {"LumaKey", "lk", 1, 1},
    {"LumaComment", "lc", 1, 1},
}};

// Ids count from 1, so id 1 is row 0; zero, negative and too large ids give null.
const ModelFunctionRow* FindRow(int id) {
  if (id < 1 || id > kModelFunctionCount) return nullptr;
  return &kRows[static_cast<size_t>(id - 1)];
}

}  // namespace

// Any non-zero shortForm selects the alias: id 2 gives "cm", or "CreateMesh" with 0. Unknown ids
// still give a printable text, so callers can put the result straight into a message.
std::string GetModelFunctionName(int id, int shortForm) {
  const ModelFunctionRow* row = FindRow(id);
  if (row == nullptr) return shortForm != 0 ? "!?!" : FormatC("Unknown Function: %i", id);
  return shortForm != 0 ? row->alias : row->name;
}

// An unknown id yields 0 and 0, the same as a function without arguments such as ComputeCentre, so
// a caller that must tell them apart has to check the id itself.
void GetModelFunctionArity(int id, int& minimum, int& maximum) {
  const ModelFunctionRow* row = FindRow(id);
  minimum = row ? row->minimum : 0;
  maximum = row ? row->maximum : 0;
}

}  // namespace lumavert::fe
