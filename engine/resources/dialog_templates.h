// The engine's dialog templates, as data: controls with their ids, kinds, captions, list entries
// and geometry in dialog units. The logic of each dialog lives with its option.
#pragma once

#include "engine/platform/dialog.h"

namespace lumavert {

// Template ids.
inline constexpr int kInitialSettingsDialog = 101;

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

// The template of an id; null when the engine has none of that id.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace lumavert
