/*
 * Shows the mesh fields preset from the current mesh, mirrors X edits into the Y fields while the
 * link holds, and repeats the showing until all four values pass. The link flag lives in the
 * engine context, where both the showing loop and the change callback reach it. Values are
 * gathered in a local record first, so the mesh changes only after a showing without failures.
 */
#include "engine/waveoptics/mesh_parameters_dialog.h"

#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/platform/console.h"
#include "engine/platform/message_box.h"
#include "engine/resources/dialog_templates.h"
#include "engine/waveoptics/dialog_fields.h"

namespace lumavert {
namespace {

namespace c = mesh_parameters;

struct MeshEntries {
  int nmax = 0, nmay = 0;
  float lmax = 0, lmay = 0;
};

// Reads the four fields back and checks them in their order, a box for the first failure of
// each; false when any failed.
bool TakeMeshFields(EngineContext& context, const Dialog& dialog, const MESH& shown,
                    MeshEntries& entries) {
  const int ndim = context.sizes.NDIM;
  bool ok = true;
  const auto count = [&](int control, int presetValue, int& value, int outOfBounds, int aboveNdim) {
    const std::string text = dialog.GetText(control);
    value = presetValue;
    // Text still equal to the preset skips parsing, so display rounding never reaches the mesh: a
    // length of 12.3456 shows as 12.35 and stays 12.3456. Unreadable text becomes 0 and so fails
    // the test for a positive value.
    if (text != FieldText("I4", presetValue) && !ReadFieldCount(text, value)) value = 0;
    if (value <= 0) {
      ShowMessage(context, outOfBounds);
      ok = false;
    } else if (value > ndim) {
      ShowMessage(context, aboveNdim);
      ok = false;
    }
  };
  const auto length = [&](int control, float presetValue, float& value, int outOfBounds) {
    const std::string text = dialog.GetText(control);
    value = presetValue;
    if (text != FieldText("F15.2", presetValue) && !ReadFieldNumber(text, value)) value = 0;
    // Negated so that a NaN fails too.
    if (!(value > 0)) {
      ShowMessage(context, outOfBounds);
      ok = false;
    }
  };
  // Every field is checked even after a failure, so one showing can raise up to four boxes.
  count(c::kNmax, shown.NMAX, entries.nmax, 241, 243);
  count(c::kNmay, shown.NMAY, entries.nmay, 242, 244);
  length(c::kLmax, shown.LMAX, entries.lmax, 245);
  length(c::kLmay, shown.LMAY, entries.lmay, 246);
  return ok;
}

}  // namespace

void OnMeshParametersChange(EngineContext& context, Dialog& dialog, int control) {
  bool& link = context.dialog.DLGLINK;
  const auto copy = [&](int from, int to) { dialog.SetText(to, TrimSpaces(dialog.GetText(from))); };
  if (control == c::kNmax && link) copy(c::kNmax, c::kNmay);
  if (control == c::kLmax && link) copy(c::kLmax, c::kLmay);
  if (control == c::kNmay || control == c::kLmay) link = false;
}

void ShowMeshParametersDialog(EngineContext& context) {
  // Presets come from this copy at every showing, so a rejected entry is dropped rather than
  // offered again.
  const MESH shown = context.mesh;
  Console& console = *context.io.console;
  for (DialogShowing showing = DialogShowing::kFirst;; showing = DialogShowing::kAgain) {
    // Each showing starts with the Y fields back at their presets, so the link is armed anew.
    context.dialog.DLGLINK = true;
    Dialog dialog(MeshParametersTemplate());
    dialog.SetText(c::kNmax, FieldText("I4", shown.NMAX));
    dialog.SetText(c::kNmay, FieldText("I4", shown.NMAY));
    dialog.SetText(c::kLmax, FieldText("F15.2", shown.LMAX));
    dialog.SetText(c::kLmay, FieldText("F15.2", shown.LMAY));
    for (const int id : {c::kNmax, c::kNmay, c::kLmax, c::kLmay}) {
      dialog.SetCallback(id, [&context](Dialog& d, int control, ChangeReason) {
        OnMeshParametersChange(context, d, control);
      });
    }
    // The closing button is not examined, except that a dialog that can no longer be answered
    // (end of input on a second showing) leaves the mesh as it was.
    if (console.RunDialog(dialog, showing) == kBoxCancel && showing == DialogShowing::kAgain) {
      return;
    }
    MeshEntries entries;
    if (!TakeMeshFields(context, dialog, shown, entries)) continue;
    MESH& mesh = context.mesh;
    mesh.NMAX = entries.nmax;
    mesh.NMAY = entries.nmay;
    mesh.LMAX = entries.lmax;
    mesh.LMAY = entries.lmay;
    return;
  }
}

}  // namespace lumavert
