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

const DialogTemplate& PlotSettingsTemplate() {
  using K = ControlKind;
  namespace c = plot_settings;
  // The window edits sit round the frame as the plot window sits round the plot.
  static const DialogTemplate dialog = [] {
    DialogTemplate d{
        kPlotSettingsDialog,
        "Plotting Routine",
        323,
        164,
        "Arial 10",
        {
            Place(c::kTypeList, K::kDropList, "", 114, 35, 75, 77,
                  {"Intensity", "Log(intensity)", "Phase", "Polarization"}),
            Place(c::kScaleField, K::kEdit, "", 125, 90, 40, 13),
            Place(c::kScaleSpin, K::kSpin, "", 165, 89, 10, 14),
            Place(c::kScaleLabel, K::kStatic, "Scale", 138, 105, 20, 8),
            Place(c::kXmin, K::kEdit, "", 83, 124, 49, 16),
            Place(c::kXmax, K::kEdit, "", 163, 124, 51, 16),
            Place(c::kYmin, K::kEdit, "", 32, 106, 50, 17),
            Place(c::kYmax, K::kEdit, "", 35, 24, 48, 17),
            Place(c::kXminLabel, K::kStatic, "Xmin", 98, 141, 20, 8),
            Place(c::kXmaxLabel, K::kStatic, "Xmax", 180, 141, 20, 8),
            Place(c::kYminLabel, K::kStatic, "Ymin", 13, 110, 20, 8),
            Place(c::kYmaxLabel, K::kStatic, "Ymax", 13, 27, 20, 8),
            Place(c::kPlotArea, K::kGroupBox, "", 83, 20, 130, 104),
            Place(c::kPlotZ, K::kCheckBox, "Plot Z-component", 246, 7, 70, 15),
            Place(c::kColorList, K::kDropList, "", 247, 25, 61, 34, {"Color", "Gray-scale"}),
            Place(c::kOk, K::kDefaultPushButton, "OK", 277, 142, 39, 14),
            Place(c::kCancel, K::kPushButton, "Cancel", 278, 123, 38, 14),
        }};
    for (ControlTemplate& control : d.controls) {
      if (control.id == c::kScaleSpin) {
        control.rangeLow = 1;
        control.rangeHigh = 10;
      }
    }
    return d;
  }();
  return dialog;
}

const DialogTemplate* FindDialogTemplate(int id) {
  if (id == kInitialSettingsDialog) return &InitialSettingsTemplate();
  if (id == kPlotSettingsDialog) return &PlotSettingsTemplate();
  return nullptr;
}

}  // namespace lumavert
