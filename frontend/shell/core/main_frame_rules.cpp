#include "frontend/shell/core/main_frame_rules.h"

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {

const std::vector<ViewCommand>& ViewCommands() {
  static const std::vector<ViewCommand> commands = {
      {32771, "View3D", "CView3D", false, false},
      {32772, "GeoSys", "CGeoSysView", true, true},
      {32773, "Script", "CScriptView", false, true},
      {32774, "Log", "CLogView", true, true},
      {32851, "Bitmap", "CBitmapView", true, true},
      {32852, "Relief", "CReliefView", true, true},
      {32888, "Signal", "CSignalView", true, true},
      {32911, "Session", "CSessionListView", true, true},
  };
  return commands;
}

const ViewCommand* FindViewCommand(int id) {
  for (const ViewCommand& command : ViewCommands()) {
    if (command.id == id) return &command;
  }
  return nullptr;
}

std::string StatusPaneText(const std::string& text, int pane, int errorCount) {
  return pane == kStatusPaneErrors && errorCount > 0 ? "ERRORS!" : text;
}

std::string StatusPaneToolTip(int pane, int errorCount) {
  if (pane != kStatusPaneErrors || errorCount <= 0) return {};
  return FormatC(
      "%d error(s) logged for this document since its log was last shown "
      "(View > Error Logger). Mended errors stay counted until then.",
      errorCount);
}

}  // namespace lumavert::fe
