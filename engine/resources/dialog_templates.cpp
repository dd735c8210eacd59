/*
 * Builds six dialog layouts as constant data and finds them by id. Place fills in one control
 * record, and each template function strings such records together in a function-local static,
 * built on the first call and handed out by reference from then on. Four of them are plain lists.
 * The plot template also sets a spin range after its list is made, and the Zernike template
 * computes its positions from the name and id tables in the header. FindDialogTemplate goes
 * through the same functions, so a lookup builds no template other than the one asked for.
 */
#include "engine/resources/dialog_templates.h"

#include <utility>

namespace lumavert {
namespace {

// The id -1 is shared by captions and frames that no code addresses, so it cannot single out one
// control. Place sets no spin range: a control that needs one gets it afterwards, as in
// PlotSettingsTemplate.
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

// The spin starts where its field ends (x 73 + width 35 = 108) with the same y and height, so the
// two look like one control. The OK button ends 7 units short of both edges: 234 + 38 = 272 of 279
// and 136 + 14 = 150 of 157.
const DialogTemplate& InitialSettingsTemplate() {
  using K = ControlKind;
  namespace c = initial_settings;
  // The language runs this initializer once, even when first calls coincide, so the reference
  // returned stays valid until the program ends.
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

// The frame covers x 83 to 213 and y 20 to 124. The X edits therefore hang from its lower edge at
// y 124, and the Y edits end at its left edge (35 + 48 = 83 for Ymax). Moving the frame means
// moving these edits with it.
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
    // The spin is found by its id rather than its place in the list, so the list can be reordered
    // freely. This has to happen inside the lambda, since the finished template is const.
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

// Captions start 3 units below the top of their edit fields (24 against 21), which lines up the
// text of the two. The captions have id -1, so values are reached through the four edit ids alone.
const DialogTemplate& MeshParametersTemplate() {
  using K = ControlKind;
  namespace c = mesh_parameters;
  static const DialogTemplate dialog{
      kMeshParametersDialog,
      "Mesh Parameters",
      249,
      126,
      "Arial 10",
      {
          Place(-1, K::kGroupBox, "", 7, 7, 172, 112),
          Place(-1, K::kStatic, "Nmax", 17, 24, 24, 9),
          Place(c::kNmax, K::kEdit, "", 45, 21, 50, 14),
          Place(-1, K::kStatic, "Nmay", 17, 46, 24, 9),
          Place(c::kNmay, K::kEdit, "", 45, 43, 50, 14),
          Place(-1, K::kStatic, "Lmax", 17, 72, 24, 9),
          Place(c::kLmax, K::kEdit, "", 45, 69, 90, 14),
          Place(-1, K::kStatic, "Lmay", 17, 94, 24, 9),
          Place(c::kLmay, K::kEdit, "", 45, 91, 90, 14),
          Place(c::kOk, K::kDefaultPushButton, "OK", 192, 105, 50, 14),
      }};
  return dialog;
}

// Rows are 20 units apart, with edits at y 7, 27, 47, 67 and 87. C40 and C20 have no angle field
// because those terms are rotationally symmetric. The runs of spaces inside the captions are part
// of the text and set the coefficient name apart from the term's name.
const DialogTemplate& SeidelCoefficientsTemplate() {
  using K = ControlKind;
  namespace c = seidel_coefficients;
  static const DialogTemplate dialog{
      kSeidelDialog,
      "Primary (Seidel) Aberration Coefficients",
      260,
      128,
      "Arial 10",
      {
          Place(-1, K::kStatic, "Spherical:         C40", 7, 10, 80, 9),
          Place(c::kC40, K::kEdit, "", 90, 7, 55, 14),
          Place(-1, K::kStatic, "Coma:              C31", 7, 30, 80, 9),
          Place(c::kC31, K::kEdit, "", 90, 27, 55, 14),
          Place(-1, K::kStatic, "Phi31", 155, 30, 22, 9),
          Place(c::kPhi31, K::kEdit, "", 180, 27, 40, 14),
          Place(-1, K::kStatic, "Astigmatism:    C22", 7, 50, 80, 9),
          Place(c::kC22, K::kEdit, "", 90, 47, 55, 14),
          Place(-1, K::kStatic, "Phi22", 155, 50, 22, 9),
          Place(c::kPhi22, K::kEdit, "", 180, 47, 40, 14),
          Place(-1, K::kStatic, "Curvature:         C20", 7, 70, 80, 9),
          Place(c::kC20, K::kEdit, "", 90, 67, 55, 14),
          Place(-1, K::kStatic, "Distortion:         C11", 7, 90, 80, 9),
          Place(c::kC11, K::kEdit, "", 90, 87, 55, 14),
          Place(-1, K::kStatic, "Phi11", 155, 90, 22, 9),
          Place(c::kPhi11, K::kEdit, "", 180, 87, 40, 14),
          Place(c::kOk, K::kDefaultPushButton, "OK", 203, 107, 50, 14),
      }};
  return dialog;
}

const DialogTemplate& ZernikeCoefficientsTemplate() {
  using K = ControlKind;
  namespace c = zernike_coefficients;
  // One frame per radial order, orders 1 to 5 down the left and 6 to 8 down the right; each
  // term is a row of its magnitude and, for m > 0, its angle.
  static const DialogTemplate dialog = [] {
    // The size is fixed although the rows are computed. The left column's last frame ends at y 268
    // and the right one's at 264, which leaves room for the OK button at 280; more terms or taller
    // rows would need these numbers worked out again.
    DialogTemplate d{kZernikeDialog, "Zernike's Aberration Coefficients", 330, 300, "Arial 10", {}};
    constexpr int kRow = 16, kFrameTop = 10, kFrameBottom = 6;
    // Here y is the top of the next free row, frameTop the top of the frame still open, and order
    // the digit of the radial order that frame holds.
    int column = 7, y = 4, frameTop = 4;
    char order = '1';
    // Captures by reference, so it draws the frame from the values at the moment of the call. For
    // order 1, y has gone from 4 to 14 and then 30, giving a height of 30 - 4 + 6 = 32; y then
    // moves to 38, 2 units below the frame's end at 36.
    const auto closeFrame = [&] {
      d.controls.push_back(
          Place(-1, K::kGroupBox, "", column, frameTop, 158, y - frameTop + kFrameBottom));
      y += kFrameBottom + 2;
    };
    // kFields and kNames are read in step, so entry i of both must belong to the same coefficient,
    // and an angle must directly follow its magnitude.
    for (std::size_t i = 0; i < c::kFields.size(); ++i) {
      const std::string name(c::kNames[i]);
      const bool angle = name.starts_with("Phi");
      if (!angle) {
        // The character after the C is the radial order, which works while orders have a single
        // digit.
        const char termOrder = name[1];
        if (termOrder != order) {
          // The old frame is closed before column, y and frameTop change, or it would be drawn in
          // the new order's place.
          closeFrame();
          order = termOrder;
          if (order == '6') {
            column = 168;
            y = 4;
          }
          frameTop = y;
        }
        // True for a frame's first row alone, as y grows with each row; it leaves space for the
        // frame's upper edge.
        if (y == frameTop) y += kFrameTop;
        d.controls.push_back(Place(-1, K::kStatic, name, column + 6, y + 3, 18, 9));
        d.controls.push_back(Place(c::kFields[i], K::kEdit, "", column + 26, y, 50, 14));
        y += kRow;
        continue;
      }
      // The magnitude has already advanced y, so one row is taken off to put the angle beside it.
      const int rowY = y - kRow;
      d.controls.push_back(Place(-1, K::kStatic, name, column + 82, rowY + 3, 24, 9));
      d.controls.push_back(Place(c::kFields[i], K::kEdit, "", column + 108, rowY, 44, 14));
    }
    // The loop closes a frame when the next order begins, so the last order's frame is closed
    // here.
    closeFrame();
    d.controls.push_back(Place(c::kOk, K::kDefaultPushButton, "OK", 273, 280, 50, 14));
    return d;
  }();
  return dialog;
}

const DialogTemplate& PolarizationElementTemplate() {
  using K = ControlKind;
  namespace c = polarization_element;
  static const DialogTemplate dialog{
      kPolarizationElementDialog,
      "Polarization Element",
      301,
      165,
      "Arial 10",
      {
          Place(-1, K::kGroupBox, "Aperture Center Coordinates", 7, 7, 130, 56),
          Place(-1, K::kStatic, "ACX", 17, 24, 22, 9),
          Place(c::kAcx, K::kEdit, "", 42, 21, 80, 14),
          Place(-1, K::kStatic, "ACY", 17, 43, 22, 9),
          Place(c::kAcy, K::kEdit, "", 42, 40, 80, 14),
          Place(-1, K::kStatic, "Radius of Aperture", 150, 4, 80, 9),
          Place(-1, K::kStatic, "RA", 160, 24, 23, 9),
          Place(c::kRa, K::kEdit, "", 185, 21, 80, 14),
          Place(-1, K::kStatic, "Orientation Angle", 150, 43, 80, 9),
          Place(-1, K::kStatic, "Theta", 160, 62, 23, 9),
          Place(c::kTheta, K::kEdit, "", 185, 59, 60, 14),
          Place(-1, K::kGroupBox, "Transmission Coefficients", 7, 82, 230, 76),
          Place(-1, K::kStatic, "Axis A:", 14, 113, 30, 9),
          Place(-1, K::kStatic, "Alpha", 50, 113, 22, 9),
          Place(c::kAlpha, K::kEdit, "", 74, 110, 50, 14),
          Place(-1, K::kStatic, "PhiA", 134, 113, 20, 9),
          Place(c::kPhiA, K::kEdit, "", 156, 110, 50, 14),
          Place(-1, K::kStatic, "Axis B:", 14, 135, 30, 9),
          Place(-1, K::kStatic, "Beta", 50, 135, 22, 9),
          Place(c::kBeta, K::kEdit, "", 74, 132, 50, 14),
          Place(-1, K::kStatic, "PhiB", 134, 135, 20, 9),
          Place(c::kPhiB, K::kEdit, "", 156, 132, 50, 14),
          Place(c::kOk, K::kDefaultPushButton, "OK", 250, 120, 44, 14),
          Place(c::kCancel, K::kPushButton, "Cancel", 250, 140, 44, 14),
      }};
  return dialog;
}

// The pointer refers to a static template, so the caller must not delete it. An id that matches
// none of the six, such as 102, falls through to null.
const DialogTemplate* FindDialogTemplate(int id) {
  if (id == kInitialSettingsDialog) return &InitialSettingsTemplate();
  if (id == kPlotSettingsDialog) return &PlotSettingsTemplate();
  if (id == kZernikeDialog) return &ZernikeCoefficientsTemplate();
  if (id == kSeidelDialog) return &SeidelCoefficientsTemplate();
  if (id == kMeshParametersDialog) return &MeshParametersTemplate();
  if (id == kPolarizationElementDialog) return &PolarizationElementTemplate();
  return nullptr;
}

}  // namespace lumavert
