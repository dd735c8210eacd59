// The messages that belong to single options: their headings, guidance texts, progress notes,
// refusals and aborts, gathered from the family tables.
#include <algorithm>
#include <string>

#include "engine/core/option_message_tables.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

std::vector<MessageStep> ShownAndLogged(const MessageText& text, bool tone) {
  std::vector<MessageStep> steps;
  if (tone) steps.push_back(Tone());
  steps.push_back(Dialogue(text));
  steps.push_back(Log(text));
  return steps;
}

MessageText UnderlinedLines(std::initializer_list<std::string_view> lines, int indent) {
  MessageText text;
  std::size_t longest = 0;
  for (std::string_view line : lines) {
    text.records.push_back(Run(indent, ' ') + std::string(line));
    longest = std::max(longest, line.size());
  }
  text.records.push_back(Run(indent, ' ') + Run(static_cast<int>(longest), '*'));
  text.records.push_back("");
  return text;
}

MessageText Note(std::string_view text) {
  constexpr int kRecordWidth = 75;
  const int room = kRecordWidth - static_cast<int>(text.size());
  return Records({"", Run(std::clamp(room, 0, kTextIndent), ' ') + std::string(text)});
}

std::string NonStandardUnitsOpening(float lambda) {
  return "LUMAVERT is now entering a non-standard mode in which lengths are no longer normalized "
         "by the wavelength of light within the environment; instead they have specific "
         "dimensions. Since the vacuum wavelength is now specified as LAMBDA=" +
         FormatRecord("E11.6", {lambda});
}

std::span<const MessageEntry> OptionMessageEntries() {
  // Kept to the end of the program: freeing it at exit would only cost time.
  static const std::vector<MessageEntry>& entries = *[] {
    auto* all = new std::vector<MessageEntry>(WaveOpticsMessageEntries());
    // Each family is moved in, not copied (an initializer list would copy every entry).
    for (MessageEntries (*family)() : {&ElementMessageEntries, &RayAndOutputMessageEntries}) {
      MessageEntries more = family();
      all->insert(all->end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    }
    return all;
  }();
  return entries;
}

}  // namespace lumavert
