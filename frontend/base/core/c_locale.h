// Numbers in command files, logs and edit fields are always written and read in the C locale:
// a user whose locale writes "0,6328" must still produce files that the engine can read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumavert::fe {

// printf-style formatting in the C locale, whatever the process or thread locale is.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The leading decimal number of a text, as strtod reads it in the C locale (leading blanks, a
// sign, a decimal point and an exponent are taken); 0 when no number leads.
double ParseLeadingDouble(std::string_view text);

// The text as one finite decimal number in the C locale, blanks around it and a leading plus sign
// allowed; none when anything else stands in it (an edit field's value as the user typed it).
std::optional<double> ParseWholeDouble(std::string_view text);

// The leading integer of a text, as atoi reads it (leading blanks and a sign are taken); 0 when no
// number leads. Values beyond the int range are clamped instead of overflowing.
int ParseLeadingInt(std::string_view text);

}  // namespace lumavert::fe
