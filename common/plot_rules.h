// The rules of a plot's values (PLOT): one definition, which the engine applies as it reads a
// PLOT block and the front end applies to the block where it is typed.
#pragma once

#include <string_view>

namespace lumavert::plot_rules {

// The file identifier that names the plot's data files (IX01.DAT): 0 to 99. It is read only when
// the files are saved: after N on the save line the engine reads past it.
inline bool FileIdentifierAccepted(int identifier) { return identifier >= 0 && identifier <= 99; }
// Whether the data files are saved: from a command file anything but N is yes.
inline bool FilesSaved(char answer) { return answer != 'N'; }

}  // namespace lumavert::plot_rules
