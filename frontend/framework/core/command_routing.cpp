/*
 * Keeps command and update handlers in one list per target and walks a chain of targets to find
 * who answers an id. Each registration appends an entry with just one of the two handlers set, and
 * a single id is stored as a range of length one. Lookups scan in registration order, so where
 * ranges overlap the earlier entry wins.
 */
#include "frontend/framework/core/command_routing.h"

namespace lumavert::fe {

bool CCmdTarget::OnCmdMsg(int id) {
  const Range* range = FindCommand(id);
  if (range == nullptr) return false;
  // The id counts as handled once the handler has run, whatever it did, so RouteCommand stops
  // here.
  range->command(id);
  return true;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui) {
  const Range* range = FindUpdate(ui.id);
  if (range == nullptr) return false;
  range->update(ui);
  return true;
}

bool CCmdTarget::HandlesCommand(int id) const { return FindCommand(id) != nullptr; }

void CCmdTarget::OnCommand(int id, std::function<void()> handler) {
  OnCommandRange(id, id, [handler = std::move(handler)](int) { handler(); });
}

void CCmdTarget::OnCommandRange(int first, int last, std::function<void(int)> handler) {
  ranges_.push_back({first, last, std::move(handler), {}});
}

void CCmdTarget::OnUpdateCommand(int id, std::function<void(CCmdUI&)> handler) {
  OnUpdateCommandRange(id, id, std::move(handler));
}

void CCmdTarget::OnUpdateCommandRange(int first, int last, std::function<void(CCmdUI&)> handler) {
  ranges_.push_back({first, last, {}, std::move(handler)});
}

const CCmdTarget::Range* CCmdTarget::FindCommand(int id) const {
  for (const Range& range : ranges_) {
    // An entry made for updates has an empty command and is passed over, so it cannot hide a
    // command handler registered later for the same id.
    if (range.command && id >= range.first && id <= range.last) return &range;
  }
  return nullptr;
}

const CCmdTarget::Range* CCmdTarget::FindUpdate(int id) const {
  for (const Range& range : ranges_) {
    if (range.update && id >= range.first && id <= range.last) return &range;
  }
  return nullptr;
}

bool RouteCommand(const std::vector<CCmdTarget*>& chain, int id) {
  for (CCmdTarget* target : chain) {
    if (target != nullptr && target->OnCmdMsg(id)) return true;
  }
  return false;
}

CCmdUI RouteUpdate(const std::vector<CCmdTarget*>& chain, int id) {
  CCmdUI ui;
  ui.id = id;
  for (CCmdTarget* target : chain) {
    if (target != nullptr && target->OnUpdateCmdUI(ui)) return ui;
  }
  ui.enabled = false;
  for (CCmdTarget* target : chain) {
    if (target != nullptr && target->HandlesCommand(id)) ui.enabled = true;
  }
  return ui;
}

}  // namespace lumavert::fe
