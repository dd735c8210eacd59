// The messages that belong to single options: their headings, guidance texts, progress notes,
// refusals and aborts. Written with the steps and layout rules of message_layout.h.
#include "engine/core/message_layout.h"

namespace lumavert {

std::span<const MessageEntry> OptionMessageEntries() {
  static const std::vector<MessageEntry> entries = {};
  return entries;
}

}  // namespace lumavert
