// Judging number texts while they are typed: a text that may still grow into a valid number
// passes. The numeric edit fields of the parameter grid use these through the modes of
// NumEditMode.
#pragma once

#include <string>

namespace lumavert::fe {

// Empty, or a digit or sign followed by digits.
bool IsIntegerText(const std::string& text);
// An integer text with a value from 9 to 99; the empty text is not valid.
bool IsTwoDigitIndex(const std::string& text);
// Empty, or a decimal number in the making: a digit, sign or '.' first, then digits, at most one
// '.' before any exponent letter, at most one 'E' or 'e', a sign only right behind it.
bool IsRealNumberText(const std::string& text);
// As IsRealNumberText, and the unit letters 'u', 'n' and 'm' are allowed in the last two positions
// after the first character ("12um", "5nm").
bool IsRealNumberTextEntry(const std::string& text);
// A short file-name stem: at most 8 characters, at most 4 before a single '.', at most 3 after it,
// at most 4 without '.'.
bool IsShortDecimalText(const std::string& text);

// What a numeric edit field accepts.
enum NumEditMode {
  kNumEditInteger = 0,
  kNumEditReal = 1,  // the default
  kNumEditAny = 2,
  kNumEditShortName = 3,
  kNumEditTwoDigitIndex = 4,
  kNumEditRealEntry = 5,
};

// Whether a typed character gets into the field at all. Control characters and the blank always
// pass; the text is judged afterwards by NumEditAcceptsText.
bool NumEditAcceptsChar(int mode, char c);
// Whether the whole new text of the field stands; a rejected change is taken back.
bool NumEditAcceptsText(int mode, const std::string& text);

}  // namespace lumavert::fe
