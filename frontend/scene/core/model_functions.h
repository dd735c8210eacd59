// The verbs of the model language: the functions that a model file calls by their short alias
// and that building an object performs on its mesh or its model. Ids are stored in models and
// never change; there is no function 0.
#pragma once

#include <string>

namespace lumavert::fe {

enum ModelFunctionId : int {
  kAddVertex = 1,
  kCreateMesh = 2,
  kComputeCentre = 3,
  kPlaceMesh = 4,
  kSetColorFlag = 5,
  kResetOrthoFlag = 22,
  kBeginLoop = 23,
  kEndLoop = 24,
  kCentre = 25,
  kDepthSort = 26,
  kIncidentVector = 27,
  kEmergentVector = 28,
  kRotateMesh = 29,
  kTranslateMesh = 30,
  kPolarizator = 31,
  kConvexLens = 32,
  kConcavLens = 33,
  kGeneralLens = 34,
  kCylindricalLens = 35,
  kAstigmaticLens = 36,
  kToricLens = 37,
  kSplitLens = 38,
  kPlaneMesh = 39,
  kSphereMesh = 40,
  kPolyPrismMesh = 41,
  kArrowMesh = 42,
  kFillMesh = 43,
  kEnableFacettes = 44,
  kFillRotationMesh = 45,
  kResetWorkbench = 46,
  kSetWorkbench = 47,
  kSetRGB = 48,
  kSetVertex = 49,
  kFillLinearRow = 50,
  kFillLinearCol = 51,
  kFillBandMesh = 52,
  kAssignValue = 53,
  kIconRotation = 54,
  kIconTranslation = 55,
  kLumaKey = 56,
  kLumaComment = 57,
};

inline constexpr int kModelFunctionCount = 57;

// The function's name (`shortForm` 0) or its alias (non-zero). For an id outside 1 to 57 the name
// is "Unknown Function: <id>" and the alias "!?!".
std::string GetModelFunctionName(int id, int shortForm);

// The smallest and largest number of arguments a call may have; 0 and 0 outside 1 to 57.
void GetModelFunctionArity(int id, int& minimum, int& maximum);

}  // namespace lumavert::fe
