/*
 * Turns a surface's model into CR-LF text and pasted text back into surfaces; SurfacePasteLines
 * does all the checking, and BuildPastedSurfaces builds from whatever lines it is handed.
 */
#include "frontend/workbench/core/system_clipboard.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/script_text.h"
#include "frontend/base/core/text_split.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/workbench/core/geo_system_sync.h"

namespace lumavert::fe {
namespace {

// Closes the pasted blocks.
const char* const kQuitLine = "                             QUIT  ";

}  // namespace

std::string SurfaceClipboardText(CMesh& object) {
  std::vector<std::string> lines;
  object.GetModel().WriteGroups("lambda", lines, 0, "", object.objectName);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> SurfacePasteLines(const std::string& text) {
  std::vector<std::string> lines = SplitClipboardLines(text);
  // The size test comes first so that lines[0] exists, and the empty test keeps lines[0][0] from
  // reading a missing character. An empty result can only mean refusal, since an accepted text
  // gives at least four lines with the QUIT line.
  if (lines.size() < 3 || lines[0].empty()) return {};
  if (lines[0][0] != '$' && lines[0][0] != '!') return {};
  lines.emplace_back(kQuitLine);
  return lines;
}

std::vector<std::string> BuildPastedSurfaces(GeoSystemSync& sync, std::vector<std::string> lines,
                                             CMesh* behind) {
  // The lines are moved into the script, so `lines` must not be read below.
  CScriptText script(std::move(lines));
  std::vector<std::string> names;
  const int built =
      sync.commandFile.BuildObjectsFromLines(sync.library, sync.objects, &script, behind, &names);
  LogGeometryMessage(kLogInfo, FormatC(" %d new object(s) inserted from clipboard.", built));
  return names;
}

}  // namespace lumavert::fe
