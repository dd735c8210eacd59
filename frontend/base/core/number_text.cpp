/*
 * Judges field text in two stages: NumEditAcceptsChar filters characters by mode, then
 * NumEditAcceptsText repeats that filter over the whole text and applies the mode's own rule. The
 * integer and real rules accept unfinished numbers such as "-" or "1e", since more may still be
 * typed. An unknown mode accepts everything in both stages.
 */
#include "frontend/base/core/number_text.h"

#include <algorithm>
#include <string_view>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsUnitLetter(char c) { return c == 'u' || c == 'n' || c == 'm'; }

// The rule of IsRealNumberText; with `unitLetters` the last two positions after the first may
// also hold unit letters.
bool IsRealText(const std::string& text, bool unitLetters) {
  if (text.empty()) return true;
  const char first = text.front();
  if (!IsDigit(first) && first != '+' && first != '-' && first != '.') return false;
  bool seenPoint = first == '.';
  bool seenExponent = false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    const char before = text[i - 1];
    if (IsDigit(c)) continue;
    // In "12um" the 'u' at index 2 and the 'm' at index 3 pass; in "1um5" the 'u' at index 1 has
    // two characters after it and fails.
    if (unitLetters && i + 2 >= text.size() && IsUnitLetter(c)) continue;
    if (c == '.' && !seenPoint && !seenExponent) {
      seenPoint = true;
    } else if ((c == 'e' || c == 'E') && !seenExponent) {
      seenExponent = true;
    } else if ((c == '+' || c == '-') && (before == 'e' || before == 'E')) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

constexpr std::string_view CharacterSet(int mode) {
  switch (mode) {
    case kNumEditInteger:
      return "0123456789+-";
    case kNumEditReal:
      return "0123456789+-eE.";
    case kNumEditTwoDigitIndex:
      return "0123456789";
    case kNumEditRealEntry:
      return "0123456789+-eE.unm";
    // kNumEditShortName lands here too, so its text is limited by length and point position alone.
    default:
      return {};  // any character
  }
}

}  // namespace

bool IsIntegerText(const std::string& text) {
  if (text.empty()) return true;
  if (!IsDigit(text.front()) && text.front() != '+' && text.front() != '-') return false;
  // A lone sign passes, as the range after it is empty; the empty-text check above keeps begin() +
  // 1 valid.
  return std::all_of(text.begin() + 1, text.end(), IsDigit);
}

bool IsTwoDigitIndex(const std::string& text) {
  if (text.empty() || !IsIntegerText(text)) return false;
  const int value = ParseLeadingInt(text);
  return value >= 9 && value <= 99;
}

bool IsRealNumberText(const std::string& text) { return IsRealText(text, false); }

bool IsRealNumberTextEntry(const std::string& text) { return IsRealText(text, true); }

bool IsShortDecimalText(const std::string& text) {
  // Eight is four characters, the point and three more: "1234.567" just fits.
  if (text.size() > 8) return false;
  const size_t point = text.find('.');
  if (point == std::string::npos) return text.size() <= 4;
  return point <= 4 && text.size() - point - 1 <= 3 &&
         text.find('.', point + 1) == std::string::npos;
}

bool NumEditAcceptsChar(int mode, char c) {
  // Without the cast, a byte above 127 would be negative where char is signed and would pass as a
  // control character.
  if (static_cast<unsigned char>(c) <= 32) return true;
  const std::string_view set = CharacterSet(mode);
  return set.empty() || set.find(c) != std::string_view::npos;
}

bool NumEditAcceptsText(int mode, const std::string& text) {
  if (!std::all_of(text.begin(), text.end(),
                   [mode](char c) { return NumEditAcceptsChar(mode, c); }))
    return false;
  switch (mode) {
    case kNumEditInteger:
      return IsIntegerText(text);
    case kNumEditReal:
      return IsRealNumberText(text);
    case kNumEditShortName:
      return IsShortDecimalText(text);
    case kNumEditTwoDigitIndex:
      return IsTwoDigitIndex(text);
    case kNumEditRealEntry:
      return IsRealNumberTextEntry(text);
    default:
      return true;
  }
}

}  // namespace lumavert::fe
