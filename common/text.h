// Text primitives shared by the engine and the front end: trimming, case conversion and comparison
// without regard to case. They work on ASCII letters only, whatever the C locale, so that the
// engine's words and the front end's files compare alike (both programs run in the C locale, where
// the C library's toupper and tolower change these letters and nothing else).
//
// Three ideas of a blank, each named for what it removes:
//   Spaces      - the space character only (fixed-column records, where a tab is data);
//   BlanksAndTabs - spaces and horizontal tabs (settings and ini lines);
//   WhiteSpace  - every white-space character: space, \t, \n, \v, \f, \r.
// The trimmed text is a view into the argument: keep the argument alive while the view is used.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lumavert {

namespace text_detail {
inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kBlanksAndTabs = " \t";
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

constexpr std::string_view TrimLeading(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}
constexpr std::string_view TrimTrailing(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}
}  // namespace text_detail

constexpr std::string_view TrimLeadingSpaces(std::string_view text) {
  return text_detail::TrimLeading(text, text_detail::kSpaces);
}
constexpr std::string_view TrimTrailingSpaces(std::string_view text) {
  return text_detail::TrimTrailing(text, text_detail::kSpaces);
}
constexpr std::string_view TrimSpaces(std::string_view text) {
  return TrimTrailingSpaces(TrimLeadingSpaces(text));
}

constexpr std::string_view TrimBlanksAndTabs(std::string_view text) {
  return text_detail::TrimTrailing(text_detail::TrimLeading(text, text_detail::kBlanksAndTabs),
                                   text_detail::kBlanksAndTabs);
}

constexpr std::string_view TrimLeadingWhiteSpace(std::string_view text) {
  return text_detail::TrimLeading(text, text_detail::kWhiteSpace);
}
constexpr std::string_view TrimTrailingWhiteSpace(std::string_view text) {
  return text_detail::TrimTrailing(text, text_detail::kWhiteSpace);
}
constexpr std::string_view TrimWhiteSpace(std::string_view text) {
  return TrimTrailingWhiteSpace(TrimLeadingWhiteSpace(text));
}

// Whether text is empty or holds nothing but spaces (a blank fixed-column field or answer).
// The UTF-8 byte-order mark some editors put in front of a text file. It is no part of the first
// line: left there, it would shift every column of that line by three.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without a byte-order mark at its start (one elsewhere is text).
constexpr std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

constexpr bool OnlySpaces(std::string_view text) { return TrimLeadingSpaces(text).empty(); }

// The text trimmed, with each run of spaces inside cut to one ("  1.5      2" -> "1.5 2"): values
// as a prompt shows them, quoted in a message.
inline std::string CollapseSpaces(std::string_view text) {
  std::string collapsed;
  for (const char c : TrimSpaces(text)) {
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed.push_back(c);
  }
  return collapsed;
}

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII letters in upper case.
inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// The text with its ASCII letters in lower case.
inline std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// Whether a and b are equal with ASCII letters compared without regard to case.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// Whether text begins with prefix, ASCII letters compared without regard to case.
constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Whether text ends with suffix, ASCII letters compared without regard to case.
constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace lumavert
