/*
 * Formats and parses numbers independently of the user's locale. Formatting switches the calling
 * thread to the C locale for the length of one call, while parsing uses from_chars, which ignores
 * locales and so needs no switch. The parsers share SkipBlanksAndPlus and differ in how they treat
 * trailing text and values out of range.
 */
#include "frontend/base/core/c_locale.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/text.h"

namespace lumavert::fe {
namespace {

// The C locale as a locale object, made once; uselocale switches only the calling thread.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Restores the thread's previous locale on every way out of the scope, including an exception from
// an allocation in FormatC.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

std::string_view SkipBlanksAndPlus(std::string_view text) {
  text = TrimLeadingWhiteSpace(text);
  // from_chars takes a minus but not a plus; "+-1" must stay unreadable, as it is for strtod.
  if (text.size() >= 2 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::string FormatC(const char* format, ...) {
  const ScopedCLocale cLocale;
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and the second pass reads the
  // original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  // A negative length reports a formatting error, which gives an empty text.
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}

double ParseLeadingDouble(std::string_view text) {
  text = SkipBlanksAndPlus(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range (1E999) is no usable value either.
  return error == std::errc() ? value : 0.0;
}

std::optional<double> ParseWholeDouble(std::string_view text) {
  text = SkipBlanksAndPlus(TrimTrailingSpaces(text));
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text is refused here, so "5 mm" gives none although ParseLeadingDouble reads it as 5.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

int ParseLeadingInt(std::string_view text) {
  text = SkipBlanksAndPlus(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // On overflow from_chars leaves value at 0, so the sign has to come from the text.
    return text.starts_with('-') ? INT_MIN : INT_MAX;
  }
  if (error != std::errc()) return 0;
  // 3000000000 fits a long long and becomes INT_MAX here.
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace lumavert::fe
