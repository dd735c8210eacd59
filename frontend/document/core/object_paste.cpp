/*
 * Screens clipboard text cheaply, then passes it as a script to the document's command-file model,
 * which builds the objects. Selection, layout and views are touched once at least one object
 * exists.
 */
#include "frontend/document/core/object_paste.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/script_text.h"
#include "frontend/document/core/lumavert_gui_doc.h"

namespace lumavert::fe {
namespace {

// The end line that closes the pasted blocks.
const char* const kQuitLine = "                                                QUIT  ";

}  // namespace

int PasteObjects(CLumavertGUIDoc& document, const std::string& text, DocumentView* sender) {
  std::vector<std::string> lines = SplitClipboardLines(text);
  // Counted before the QUIT line is added, so the three lines must come from the clipboard itself.
  if (lines.size() < 3) {
    LogMessage(kLogError, kPasteInvalid);
    return -1;
  }
  if (lines[0].empty() || (lines[0][0] != '$' && lines[0][0] != '!')) {
    LogMessage(kLogError, kPasteNoMarker);
    return -1;
  }
  lines.emplace_back(kQuitLine);
  CScriptText script(std::move(lines));
  std::vector<std::string> names;
  const int built = document.GetCommandFile().BuildObjectsFromLines(
      document.GetLibrary(), document.GetObjects(), &script, document.currentObject, &names);
  LogMessage(kLogInfo, FormatC(" %d new object(s) inserted from clipboard.", built));
  if (built <= 0) return 0;
  // Cleared after the build, which takes it as the insertion place, and before the views update.
  document.currentObject = nullptr;
  document.GetObjects().ArrangeObjects();
  document.UpdateAllViews(sender);
  document.SetModifiedFlag(true);
  return built;
}

}  // namespace lumavert::fe
