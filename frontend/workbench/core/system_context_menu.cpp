/*
 * Builds the menu as a flat list in which the selection's name alone, without a look at the
 * object, decides how the edit, delete and hits items read.
 */
#include "frontend/workbench/core/system_context_menu.h"

#include "frontend/framework/core/command_ids.h"
#include "frontend/workbench/core/geo_system_sync.h"

namespace lumavert::fe {
std::vector<ContextMenuItem> SystemContextMenu(const std::string& selection, bool rayTracing,
                                               bool zySection) {
  const bool none = selection.empty();
  const bool axes = selection == kAxesObjectName;
  const bool surface = !none && !axes;
  std::vector<ContextMenuItem> items;
  // Edit is disabled only for the axes, while Delete needs a real surface: with nothing selected
  // Edit stays enabled under its general text and Delete is off.
  items.push_back({kIdContextEdit, surface ? "Edit " + selection + " ..." : "Edit ...", !axes});
  items.push_back({kIdContextDelete, surface ? "Delete " + selection : "Delete ", surface});
  items.push_back({});
  items.push_back({kIdTraceRays, "Trace Rays", rayTracing});
  items.push_back({kIdInitialRays, "Initial Rays ...", rayTracing});
  items.push_back({kIdViewHits, surface ? "View Hits on " + selection : "View Hits ...",
                   surface && rayTracing});
  items.push_back({});
  items.push_back({kIdViewZYSection, zySection ? "3D view" : "2D view (ZY section)", true});
  items.push_back({});
  items.push_back({kIdGeoSysOptions, "Options ...", true});
  return items;
}

}  // namespace lumavert::fe
