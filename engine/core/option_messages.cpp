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

std::span<const MessageEntry> OptionMessageFamily(std::size_t family) {
  // Each family is kept to the end of the program once built: freeing it at exit would only cost
  // time.
  switch (family) {
    case 0: {
      static const MessageEntries& entries = *new MessageEntries(WaveOpticsMessageEntries());
      return entries;
    }
    case 1: {
      static const MessageEntries& entries = *new MessageEntries(ElementMessageEntries());
      return entries;
    }
    case 2: {
      static const MessageEntries& entries = *new MessageEntries(RayAndOutputMessageEntries());
      return entries;
    }
    default:
      return {};
  }
}

}  // namespace lumavert
