// The rule of a command file's control lines ("$" in column 1): one definition, which the engine
// applies as it reads the file and the front end applies to the lines a save writes. A "$" line
// with ":" in column 25 names a control word in columns 2 to 5; one with a blank word there is a
// jump's landing line; any other word ends the run.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace lumavert::control_rules {

// The control words, in capitals.
inline constexpr std::array<std::string_view, 5> kControlWords = {"INCR", "MULT", "MAKE", "JUMP",
                                                                  "TAGS"};

inline bool IsControlWord(std::string_view word) {
  return std::find(kControlWords.begin(), kControlWords.end(), word) != kControlWords.end();
}

// The word of a "$" line: columns 2 to 5.
inline std::string_view ControlWordOf(std::string_view line) {
  return line.size() > 1 ? line.substr(1, 4) : std::string_view();
}

// Whether a line is a "$" line with ":" in column 25 whose word is neither blank nor a control
// word: the engine refuses it.
inline bool UnknownControlWord(std::string_view line) {
  if (line.size() < 25 || line[0] != '$' || line[24] != ':') return false;
  const std::string_view word = ControlWordOf(line);
  if (word.find_first_not_of(' ') == std::string_view::npos) return false;
  return !IsControlWord(word);
}

}  // namespace lumavert::control_rules
