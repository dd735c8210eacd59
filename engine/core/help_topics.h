// HELP: a small browser over the guidance texts of the message catalogue. The user types a
// four-letter topic keyword and sees its guidance text(s) in the "Guiding Information" window,
// followed by a list of related topics; BACK returns to the topic shown before, an empty answer
// goes back to the topic list, and an empty answer there leaves HELP.
//
// HELP reads the keyboard in every mode (it has no lines in COMMAND.DAT). At end of input it
// returns to the menu at once, so a batch run never waits on it. It changes nothing but the
// browsing state it keeps for the whole run (EngineContext::help).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

struct HelpTopic {
  std::string_view keyword;
  std::vector<int> messages;              // guidance messages, shown in this order
  std::vector<std::string_view> related;  // records of the related-topic list (may be empty)
};

// The topics that HELP knows.
std::span<const HelpTopic> HelpTopics();

// The entries of the topic list, in the order shown: a name and its keyword.
struct HelpListEntry {
  std::string_view name;
  std::string_view keyword;
};
std::span<const HelpListEntry> HelpTopicList();

// The HELP option. Always 1: back to the menu, nothing to recompute.
int ProvideGuidance(EngineContext& context);

}  // namespace lumavert
