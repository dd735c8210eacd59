// The "Initial Settings" dialog: array sizes, ray tracing and the mode of the run, asked at
// start-up when the command line did not settle them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

class Dialog;
enum class ChangeReason;

// The NDIM choices: powers of two from 128 up to the largest not above NDIM0, each written I6.
std::vector<std::string> NdimChoices(int ndim0);

// Runs the dialog until it is confirmed with valid sizes; sets NDIM, NDSP, RAYTRACE and the
// mode flags. Cancel ends the program (SessionEnded with the cancelled status).
void ShowInitialSettingsDialog(EngineContext& context);

// The change callback: keeps the NDSP field and its spin in step and enables "Create
// COMMAND.DAT" only for the Interactive mode.
void OnInitialSettingsChange(Dialog& dialog, int control, ChangeReason reason);

}  // namespace lumavert
