#include "engine/resources/dialog_templates.h"

#include <utility>

namespace lumavert {
namespace {

ControlTemplate Place(int id, ControlKind kind, std::string label, int x, int y, int width,
                      int height, std::vector<std::string> entries = {}) {
  ControlTemplate control;
  control.id = id;
  control.kind = kind;
  control.label = std::move(label);
  control.x = x;
  control.y = y;
  control.width = width;
  control.height = height;
  control.entries = std::move(entries);
  return control;
}

}  // namespace

const DialogTemplate& InitialSettingsTemplate() {
  using K = ControlKind;
  namespace c = initial_settings;
  static const DialogTemplate dialog{
      kInitialSettingsDialog,
      "Initial Settings",
      279,
      157,
      "Arial 10",
      {
          Place(-1, K::kStatic, "NDIM", 20, 7, 20, 9),
          Place(c::kNdimList, K::kComboEdit, "", 7, 17, 47, 106),
          Place(c::kNdspLabel, K::kStatic, "NDSP", 81, 7, 21, 9),
          Place(c::kNdspField, K::kEdit, "", 73, 17, 35, 14),
          Place(c::kNdspSpin, K::kSpin, "", 108, 17, 9, 14),
          Place(c::kEnableRayTracing, K::kCheckBox, "Enable Ray Tracing", 193, 18, 79, 10),
          Place(c::kModeGroup, K::kGroupBox, "Mode of Operation", 7, 91, 224, 59),
          Place(c::kModeList, K::kDropList, "", 13, 105, 117, 45,
                {"Interactive", "Step through COMMAND.DAT", "Zoom through COMMAND.DAT"}),
          Place(c::kCreateCommandFile, K::kCheckBox, "Create COMMAND.DAT", 138, 132, 90, 12),
          Place(c::kCancel, K::kPushButton, "Cancel", 234, 118, 38, 14),
          Place(c::kOk, K::kDefaultPushButton, "OK", 234, 136, 38, 14),
      }};
  return dialog;
}

const DialogTemplate* FindDialogTemplate(int id) {
  if (id == kInitialSettingsDialog) return &InitialSettingsTemplate();
  return nullptr;
}

}  // namespace lumavert
