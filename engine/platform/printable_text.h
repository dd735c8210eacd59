// Text taken from an outside file, made fit to stand in a message or a log record: every byte
// outside printable ASCII is shown as \xNN, so a line end, a zero byte or a terminal control
// sequence in a bad file can neither break a record nor act on the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace lumavert {

inline std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
  }
  return shown;
}

}  // namespace lumavert
