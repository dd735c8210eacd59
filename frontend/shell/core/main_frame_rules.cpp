/*
 * Answers the main frame's questions from plain values passed in. A fixed table ties command ids
 * to views, and the status pane's text and tooltip test the same condition, so the word and its
 * explanation appear together.
 */
#include "frontend/shell/core/main_frame_rules.h"

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {

const std::vector<ViewCommand>& ViewCommands() {
  // Built once and never changed, so the pointers FindViewCommand hands out stay valid while the
  // program runs.
  static const std::vector<ViewCommand> commands = {
      {kIdView3D, kKindView3D, "CView3D", false, false},
      {kIdGeoSys, kKindGeoSys, "CGeoSysView", true, true},
      {kIdScript, kKindScript, "CScriptView", false, true},
      {kIdErrorLogger, kKindLog, "CLogView", true, true},
      {kIdBitmap, kKindBitmap, "CBitmapView", true, true},
      {kIdRelief, kKindRelief, "CReliefView", true, true},
      {kIdSignal, kKindSignal, "CSignalView", true, true},
      {kIdSession, kKindSession, "CSessionListView", true, true},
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

int ChooseSystemView(const std::vector<const void*>& shownSystems, const void* currentSystem) {
  if (currentSystem == nullptr) return shownSystems.empty() ? -1 : 0;
  // The current system is not null here, so null entries, the stand-alone views, never match. With
  // systems {null, A, B} and B current the answer is 2.
  for (std::size_t i = 0; i < shownSystems.size(); ++i) {
    if (shownSystems[i] == currentSystem) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace lumavert::fe
