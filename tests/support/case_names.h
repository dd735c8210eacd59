// Readable names for the cases of TEST_P tables, so that a failure names the case that broke
// instead of printing its bytes.
#pragma once

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumavert::testing {

// A text as part of a test name: letters and digits kept, the usual operators spelled out
// ("a+b" gives "a_plus_b", "-1.5" gives "minus1p5"), everything else one '_' between words.
inline std::string CaseNamePart(std::string_view text) {
  std::string name;
  const auto word = [&name](std::string_view w, bool spaced) {
    if (spaced && !name.empty() && name.back() != '_') name += '_';
    name += w;
    if (spaced) name += '_';
  };
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      name += c;
      continue;
    }
    switch (c) {
      case '.':
        name += 'p';
        break;
      case '-':
        word("minus", !name.empty());
        break;
      case '+':
        word("plus", !name.empty());
        break;
      case '*':
        word("times", true);
        break;
      case '/':
        word("over", true);
        break;
      case '^':
        word("pow", true);
        break;
      case '=':
        word("eq", true);
        break;
      case '<':
        word("lt", true);
        break;
      case '>':
        word("gt", true);
        break;
      case '!':
        word("not", true);
        break;
      case '&':
        word("and", true);
        break;
      case '|':
        word("or", true);
        break;
      case '%':
        word("mod", true);
        break;
      case '#':
        word("hash", true);
        break;
      case '$':
        word("dollar", true);
        break;
      case '@':
        word("at", true);
        break;
      default:
        if (!name.empty() && name.back() != '_') name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  std::size_t first = 0;
  while (first < name.size() && name[first] == '_') ++first;
  name.erase(0, first);
  return name.empty() ? "blank" : name;
}

inline std::string CaseNamePart(const char* text) {
  return CaseNamePart(std::string_view(text == nullptr ? "" : text));
}
inline std::string CaseNamePart(const std::string& text) {
  return CaseNamePart(std::string_view(text));
}
inline std::string CaseNamePart(char c) { return CaseNamePart(std::string_view(&c, 1)); }
inline std::string CaseNamePart(bool b) { return b ? "yes" : "no"; }

template <typename T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) std::string CaseNamePart(T value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  if constexpr (std::is_enum_v<T>) {
    text << static_cast<long long>(value);
  } else {
    text << value;
  }
  return CaseNamePart(std::string_view(text.str()));
}

// The parts joined by '_'.
template <typename... T>
std::string CaseName(const T&... parts) {
  std::string name;
  ((name += (name.empty() ? "" : "_") + CaseNamePart(parts)), ...);
  return name;
}

// The name generator of a table whose cases carry a `name`.
struct CaseNameField {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace lumavert::testing
