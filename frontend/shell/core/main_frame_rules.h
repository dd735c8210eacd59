// The rules of the main frame that need no window: which view each view command opens and which
// tool panels it hides first, what status pane 2 shows while the active document has logged
// errors, and which command-panel buttons a model library fills.
#pragma once

#include <string>
#include <vector>

#include "frontend/framework/core/command_ids.h"

namespace lumavert::fe {

struct ViewCommand {
  int id;
  const char* kind;       // the view kind of the application (kKindView3D and the others)
  const char* viewClass;  // the class of the view it opens
  bool hidesCommandPanel;
  bool hidesSurfacePanel;
};

// The eight view commands of the View menu and the main toolbar.
const std::vector<ViewCommand>& ViewCommands();
// The view command `id`; none for any other command.
const ViewCommand* FindViewCommand(int id);

inline constexpr int kStatusPaneErrors = 2;
// What status pane `pane` shows for `text`: "ERRORS!" in pane 2 while `errorCount` is above 0.
std::string StatusPaneText(const std::string& text, int pane, int errorCount);
// The tooltip of status pane `pane`: while it shows "ERRORS!", what the word counts (errors
// logged since the document's log was last shown, mended or not); empty otherwise.
std::string StatusPaneToolTip(int pane, int errorCount);

inline constexpr int kCommandPanelButtons = kIdLastModelButton - kIdFirstModelButton + 1;
inline constexpr int kCommandPanelRows = 5;
inline constexpr int kSurfacePanelButtons = kIdLastSurfaceButton - kIdFirstSurfaceButton + 1;
inline constexpr int kSurfacePanelRows = 2;

// What a command panel was built from: the names of the library's models in order. The panel is
// built again when the active document's library differs, so each document shows its own models.
struct CommandPanelSource {
  std::vector<std::string> modelNames;
  bool operator==(const CommandPanelSource&) const = default;
};

// The columns of a panel of `shownButtons` buttons laid out in `rows` rows: the hidden buttons take
// no place, so 37 models fill 5 rows of 8. At least 1.
inline int PanelColumns(int shownButtons, int rows) {
  if (rows < 1) rows = 1;
  return shownButtons > rows ? (shownButtons + rows - 1) / rows : 1;
}

// Whether button `index` (from 0) of the command panel stands for a model of a library of
// `modelCount` models.
inline bool CommandButtonVisible(int index, int modelCount) {
  return index >= 0 && index < kCommandPanelButtons && index < modelCount;
}

// Which open system view the GeoSys command brings forward, given the systems the document's
// system views show in their order (null for a stand-alone view, one of its own or of a .sys
// file) and the document's current system (null when the current object is no system): the
// first view when no system is current, else the view that shows it. None (-1): a new view is
// opened, so that a current system is always shown and a stand-alone view keeps its work.
int ChooseSystemView(const std::vector<const void*>& shownSystems, const void* currentSystem);

// The text of the help commands: no help file comes with the front end.
inline constexpr const char* kHelpNotAvailable = "Help is not available.";

}  // namespace lumavert::fe
