// The engine's dialog templates, as data: controls with their ids, kinds, captions, list entries
// and geometry in dialog units. The logic of each dialog lives with its option.
#pragma once

#include <array>
#include <string_view>

#include "engine/platform/dialog.h"

namespace lumavert {

// Template ids.
inline constexpr int kInitialSettingsDialog = 101;
inline constexpr int kPlotSettingsDialog = 103;
inline constexpr int kZernikeDialog = 104;
inline constexpr int kSeidelDialog = 105;
inline constexpr int kMeshParametersDialog = 106;
inline constexpr int kPolarizationElementDialog = 108;

// Control ids of the "Initial Settings" dialog.
namespace initial_settings {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kNdimList = 1000;
inline constexpr int kNdspField = 1001;
inline constexpr int kNdspLabel = 1002;
inline constexpr int kEnableRayTracing = 1004;
inline constexpr int kModeGroup = 1005;
inline constexpr int kModeList = 1006;
inline constexpr int kCreateCommandFile = 1007;
inline constexpr int kNdspSpin = 1090;
}  // namespace initial_settings

const DialogTemplate& InitialSettingsTemplate();

// Control ids of the "Plotting Routine" dialog.
namespace plot_settings {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYmax = 1012;
inline constexpr int kYmin = 1013;
inline constexpr int kXmin = 1014;
inline constexpr int kXmax = 1015;
inline constexpr int kPlotZ = 1016;
inline constexpr int kTypeList = 1017;
inline constexpr int kColorList = 1018;
inline constexpr int kPlotArea = 1020;
inline constexpr int kYmaxLabel = 1021;
inline constexpr int kYminLabel = 1022;
inline constexpr int kXmaxLabel = 1023;
inline constexpr int kXminLabel = 1024;
inline constexpr int kScaleField = 1080;
inline constexpr int kScaleLabel = 1084;
inline constexpr int kScaleSpin = 1092;
}  // namespace plot_settings

const DialogTemplate& PlotSettingsTemplate();

// Control ids of the "Mesh Parameters" dialog.
namespace mesh_parameters {
inline constexpr int kOk = 1;
inline constexpr int kNmax = 1086;
inline constexpr int kNmay = 1087;
inline constexpr int kLmax = 1088;
inline constexpr int kLmay = 1089;
}  // namespace mesh_parameters

const DialogTemplate& MeshParametersTemplate();

// Control ids of the "Primary (Seidel) Aberration Coefficients" dialog.
namespace seidel_coefficients {
inline constexpr int kOk = 1;
inline constexpr int kC40 = 1071;
inline constexpr int kC31 = 1072;
inline constexpr int kPhi31 = 1073;
inline constexpr int kC22 = 1074;
inline constexpr int kPhi22 = 1075;
inline constexpr int kC20 = 1076;
inline constexpr int kC11 = 1077;
inline constexpr int kPhi11 = 1078;
}  // namespace seidel_coefficients

const DialogTemplate& SeidelCoefficientsTemplate();

// Control ids of the "Zernike's Aberration Coefficients" dialog: one edit field per coefficient,
// labelled with its name, both in the order of the 44 coefficients of the aberration record.
namespace zernike_coefficients {
inline constexpr int kOk = 1;
inline constexpr std::array<int, 44> kFields = {
    1028, 1026, 1027, 1039, 1040, 1041, 1042, 1043, 1044, 1029, 1030, 1031, 1034, 1035, 1036,
    1037, 1038, 1032, 1033, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1060, 1061, 1058,
    1059, 1056, 1057, 1054, 1055, 1070, 1068, 1069, 1066, 1067, 1062, 1063, 1064, 1065};
inline constexpr std::array<std::string_view, 44> kNames = {
    "C11",   "Phi11", "C20",   "C22", "Phi22", "C31", "Phi31", "C33", "Phi33", "C40", "C42",
    "Phi42", "C44",   "Phi44", "C51", "Phi51", "C53", "Phi53", "C55", "Phi55", "C60", "C62",
    "Phi62", "C64",   "Phi64", "C66", "Phi66", "C71", "Phi71", "C73", "Phi73", "C75", "Phi75",
    "C77",   "Phi77", "C80",   "C82", "Phi82", "C84", "Phi84", "C86", "Phi86", "C88", "Phi88"};
}  // namespace zernike_coefficients

const DialogTemplate& ZernikeCoefficientsTemplate();

// Control ids of the "Polarization Element" dialog.
namespace polarization_element {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAcx = 1093;
inline constexpr int kAcy = 1094;
inline constexpr int kRa = 1095;
inline constexpr int kTheta = 1099;
inline constexpr int kAlpha = 1100;
inline constexpr int kPhiA = 1101;
inline constexpr int kBeta = 1102;
inline constexpr int kPhiB = 1103;
}  // namespace polarization_element

const DialogTemplate& PolarizationElementTemplate();

// The template of an id; null when the engine has none of that id.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace lumavert
