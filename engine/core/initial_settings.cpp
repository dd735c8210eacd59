/*
 * Runs the start-up form and writes its answers into context.sizes and context.modes.
 * ShowInitialSettingsDialog builds a new dialog for each round, Preset fills it and attaches
 * OnInitialSettingsChange, and TakeSize checks the two sizes once the form is confirmed. Rounds
 * repeat until both sizes pass.
 */
#include "engine/core/initial_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/resources/dialog_templates.h"

namespace lumavert {
namespace c = initial_settings;
namespace {

enum ModeEntry { kInteractive = 1, kStep = 2, kZoom = 3 };

// Right-justified in six columns, so 512 gets three leading blanks. The preset NDIM text and the
// list choices share this form.
std::string I6(int value) { return FormatRecord("I6", {value}); }

void Preset(Dialog& dialog, const EngineContext& context, const std::string& ndimText,
            const std::string& ndspText) {
  const EngineSizes& sizes = context.sizes;
  const MODES& modes = context.modes;
  dialog.SetEntries(c::kNdimList, NdimChoices(sizes.NDIM0));
  dialog.SetText(c::kNdimList, ndimText);
  dialog.SetText(c::kNdspField, ndspText);
  dialog.SetRange(c::kNdspSpin, 1, sizes.NDSP0);
  // The inner max keeps the upper bound at 1 or more, since std::clamp requires bounds in order.
  dialog.SetInteger(c::kNdspSpin, std::clamp(sizes.NDSP, 1, std::max(1, sizes.NDSP0)));
  dialog.SetEnabled(c::kEnableRayTracing, true);
  dialog.SetLogical(c::kEnableRayTracing, sizes.RAYTRACE);
  dialog.SetInteger(c::kModeList, modes.INTERACTIVE ? kInteractive : modes.STEP ? kStep : kZoom);
  dialog.SetEnabled(c::kCreateCommandFile, modes.RECORDING);
  dialog.SetLogical(c::kCreateCommandFile, modes.RECORDING);
  for (int control : {c::kNdimList, c::kNdspField, c::kNdspSpin, c::kEnableRayTracing,
                      c::kCreateCommandFile, c::kModeList}) {
    dialog.SetCallback(control, OnInitialSettingsChange);
  }
}

// A size field: its value when it reads as a whole number within 2..upper, else the message.
bool TakeSize(EngineContext& context, const std::string& text, int upper, int message,
              int& target) {
  // The target is written only on success; a refused text leaves the earlier size in place.
  const std::optional<int> value = ReadWholeNumber(text);
  if (value && *value >= 2 && *value <= upper) {
    target = *value;
    return true;
  }
  ShowMessage(context, message);
  return false;
}

}  // namespace

std::vector<std::string> NdimChoices(int ndim0) {
  std::vector<std::string> choices;
  if (ndim0 < 1) return choices;
  // Rounding guards against a quotient just below a whole number, and the next line corrects a
  // result that came out too high. For 1000 the logarithm 9.97 rounds to 10, 1024 is too large, so
  // k is 9 and the choices are 128, 256 and 512. Below 128 the list is empty. The 64-bit shift
  // avoids overflow at k = 31.
  int k = static_cast<int>(std::lround(std::log(static_cast<double>(ndim0)) / std::log(2.0)));
  if ((1LL << k) > ndim0) --k;
  for (int power = 7; power <= k; ++power) choices.push_back(I6(1 << power));
  return choices;
}

void OnInitialSettingsChange(Dialog& dialog, int control, ChangeReason) {
  switch (control) {
    case c::kNdspField:
      // Text that is not a whole number leaves the spin control as it was.
      if (const std::optional<int> value = ReadWholeNumber(dialog.GetText(c::kNdspField))) {
        dialog.SetInteger(c::kNdspSpin, *value);
      }
      break;
    case c::kNdspSpin:
      dialog.SetText(c::kNdspField, std::to_string(dialog.GetInteger(c::kNdspSpin).value_or(0)));
      break;
    case c::kModeList: {
      const bool interactive = dialog.GetInteger(c::kModeList).value_or(0) == kInteractive;
      dialog.SetEnabled(c::kCreateCommandFile, interactive);
      // Each mode change resets the tick, replacing an earlier choice by the user.
      dialog.SetLogical(c::kCreateCommandFile, interactive);
      break;
    }
    default:
      break;
  }
}

void ShowInitialSettingsDialog(EngineContext& context) {
  EngineSizes& sizes = context.sizes;
  MODES& modes = context.modes;
  // Kept outside the loop so that a refused entry reappears as typed.
  std::string ndimText = I6(sizes.NDIM);
  std::string ndspText = I6(sizes.NDSP);
  // Confirming unanswered would start a session, in Interactive mode one recording over the
  // folder's COMMAND.DAT: the end of input cancels. A form the command line preset to Step (the
  // front end's Step launch, which has nobody at the keyboard) only confirms what was asked for.
  DialogShowing showing = modes.STEP ? DialogShowing::kFirst : DialogShowing::kCancelAtEnd;
  for (;;) {
    Dialog dialog(InitialSettingsTemplate());
    Preset(dialog, context, ndimText, ndspText);
    if (context.io.console->RunDialog(dialog, showing) == c::kCancel) {
      EndSession(context, kExitCancelled);
    }
    ndimText = dialog.GetText(c::kNdimList);
    ndspText = dialog.GetText(c::kNdspField);
    // Both checks run before either result is tested, so two bad sizes give both messages in one
    // round.
    const bool ndimValid = TakeSize(context, ndimText, sizes.NDIM0, 36, sizes.NDIM);
    const bool ndspValid = TakeSize(context, ndspText, sizes.NDSP0, 38, sizes.NDSP);
    sizes.RAYTRACE = dialog.GetLogical(c::kEnableRayTracing);
    const int mode = dialog.GetInteger(c::kModeList).value_or(kInteractive);
    modes.INTERACTIVE = mode == kInteractive;
    modes.ATTENDED = mode != kZoom;
    modes.STEP = mode == kStep;
    modes.RECORDING = dialog.GetLogical(c::kCreateCommandFile);
    if (ndimValid && ndspValid) return;
    showing = DialogShowing::kAgain;
  }
}

}  // namespace lumavert
