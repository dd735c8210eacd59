// FMAN, "File management/Graphics": the TEMP array as a work area for data files and pictures.
// The user loads a data file of the plot-data layout into TEMP (L), adds others to it with a
// weight (A), takes the decimal logarithm of its normalised values (C), displays it as a plot
// panel (D), saves it as a data file (F) or an 8-bit TIFF picture (T), saves the graphics window
// as a bitmap (B) or opens a command shell in the working directory (S), until Q clears TEMP
// and returns to the main menu.
//
// What TEMP holds (rows, columns, extremes) is known only within one call; every refused load
// leaves TEMP and that knowledge as they were. In Step and Zoom mode each action reads exactly
// the lines it recorded, and an action that ends in an ABORT message (a file that cannot be
// loaded, a logarithm of negative data, saving an empty TEMP) ends the run naming the line, since
// the files the command file goes on to use would not be what it describes. So does an action
// line that holds anything but one of the letters alone, and a blank name or letter line: a line
// dropped, doubled or left blank would otherwise shift every later line into another's place (a
// name read as an action, the next action read as a name). A recorded S replays as nothing in a
// Zoom run, which says so. At the keyboard the menu comes back after the message, and a letter
// FMAN does not know shows the menu again.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// The FMAN option; always 1 (back to the menu, the beam unchanged).
int ManageTempArray(EngineContext& context);

}  // namespace lumavert
