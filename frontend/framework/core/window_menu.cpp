/*
 * Turns window titles into numbered menu texts, marking the active one by its position in the
 * list.
 */
#include "frontend/framework/core/window_menu.h"

namespace lumavert::fe {
namespace {

constexpr int kMnemonicWindows = 9;

std::string EscapeMnemonics(const std::string& title) {
  std::string text;
  for (const char c : title) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

}  // namespace

std::vector<WindowMenuEntry> WindowMenuEntries(const std::vector<std::string>& titles, int active) {
  std::vector<WindowMenuEntry> entries;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string prefix = number <= kMnemonicWindows ? "&" : "";
    // The marker is added outside the escaped title and so stays single: "R&D" at index 0 gives
    // "&1 R&&D", at index 9 "10 R&&D".
    entries.push_back({prefix + std::to_string(number) + " " + EscapeMnemonics(titles[i]),
                       static_cast<int>(i) == active});
  }
  return entries;
}

}  // namespace lumavert::fe
