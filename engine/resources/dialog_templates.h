// The engine's dialog templates, as data: controls with their ids, kinds, captions, list entries
// and geometry in dialog units. The logic of each dialog lives with its option.
#pragma once

#include "engine/platform/dialog.h"

namespace lumavert {

// Template ids.
inline constexpr int kInitialSettingsDialog = 101;
inline constexpr int kPlotSettingsDialog = 103;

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

// The template of an id; null when the engine has none of that id.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace lumavert
