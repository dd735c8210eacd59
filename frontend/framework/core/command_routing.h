// Commands of the front end: menu items and toolbar buttons carry a numeric command id. A command
// goes along a chain of targets - the active view, its document, the main frame, the application -
// and the first target with a handler for the id runs it. The enable, check and text state of an
// item is asked along the same chain before a menu opens and while toolbars are shown.
//
// A target registers its handlers in its constructor:
//
//   OnCommand(kIdFileSave, [this] { Save(); });
//   OnUpdateCommand(kIdFileSave, [this](CCmdUI& ui) { ui.enabled = IsModified(); });
//
// An item with a handler somewhere on the chain but no update handler is enabled; an item with
// neither is disabled, so a menu never offers what nothing would do.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumavert::fe {

// The state of one menu item or toolbar button, filled by update handlers.
struct CCmdUI {
  int id = 0;
  bool enabled = true;
  bool checked = false;
  bool hasText = false;  // text replaces the item's own text when set
  std::string text;

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
  void SetText(std::string newText) {
    text = std::move(newText);
    hasText = true;
  }
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Runs this target's handler for `id`; false when it has none.
  virtual bool OnCmdMsg(int id);
  // Lets this target's update handler fill `ui`; false when it has none.
  virtual bool OnUpdateCmdUI(CCmdUI& ui);
  // Whether this target has a command handler for `id`.
  virtual bool HandlesCommand(int id) const;

 protected:
  void OnCommand(int id, std::function<void()> handler);
  // One handler for the ids first to last; it receives the id.
  void OnCommandRange(int first, int last, std::function<void(int)> handler);
  void OnUpdateCommand(int id, std::function<void(CCmdUI&)> handler);
  void OnUpdateCommandRange(int first, int last, std::function<void(CCmdUI&)> handler);

 private:
  struct Range {
    int first;
    int last;
    std::function<void(int)> command;
    std::function<void(CCmdUI&)> update;
  };
  const Range* FindCommand(int id) const;
  const Range* FindUpdate(int id) const;

  std::vector<Range> ranges_;
};

// Runs `id` on the first target of `chain` (nulls are skipped) that handles it; false when none.
bool RouteCommand(const std::vector<CCmdTarget*>& chain, int id);
// The state of item `id`: the first update handler on the chain decides; without one the item is
// enabled when some target handles the command, else disabled.
CCmdUI RouteUpdate(const std::vector<CCmdTarget*>& chain, int id);

}  // namespace lumavert::fe
