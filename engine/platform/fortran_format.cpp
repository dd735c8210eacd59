// Fortran formatted output. The number editing follows gfortran's runtime step by step where
// the standard leaves a choice: digits come from a correctly rounded conversion of the exact
// binary value (ties to even), the optional leading zero is written only when the field has
// room, a negative value that rounds to zero keeps its minus sign, and G chooses between the F
// and E forms with comparisons made in the value's own precision (so a REAL(4) value near a
// decade boundary takes the same form as in a Fortran program).
#include "engine/platform/fortran_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "common/text.h"

namespace lumavert {
namespace {

constexpr int kAbsent = -1;

enum class Op {
  kGroup,
  kLiteral,
  kSkip,      // nX
  kTabTo,     // Tn
  kTabLeft,   // TLn
  kTabRight,  // TRn
  kSlash,
  kDollar,
  kColon,
  kScale,  // kP
  kInteger,
  kFixed,
  kExponent,  // E and D
  kGeneral,
  kText,
  kLogical,
};

bool IsData(Op op) { return op >= Op::kInteger; }

struct Item {
  Op op = Op::kLiteral;
  int repeat = 1;
  int w = kAbsent;
  int d = kAbsent;
  int m = kAbsent;  // minimum digits of Iw.m
  int e = kAbsent;  // exponent digits of Ew.dEe and Gw.dEe
  char letter = 'E';
  std::string literal;
  std::vector<Item> items;  // of a group
  bool hasData = false;     // a group holding a data descriptor at any depth
  size_t position = 0;      // 1-based column in the format, for messages
};

std::string ErrorPrefix(std::string_view format, size_t position) {
  return "Fortran format \"" + std::string(format) + "\", position " + std::to_string(position) +
         ": ";
}

[[noreturn]] void Fail(std::string_view format, size_t position, std::string_view what) {
  throw FortranFormatError(ErrorPrefix(format, position) + std::string(what));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks are not significant in a format outside its literals ("1P G16.8", "E12 . 4").
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<Item> ParseFormat() {
    SkipBlanks();
    const bool opensWithParenthesis = !AtEnd() && text_[pos_] == '(';
    std::vector<Item> items = ParseList(false);
    // Enclosing parentheses belong to the format itself, not to a group of it: reversion must
    // restart at the last group inside them.
    if (opensWithParenthesis && items.size() == 1 && items[0].op == Op::kGroup) {
      return std::move(items[0].items);
    }
    return items;
  }

 private:
  std::vector<Item> ParseList(bool nested) {
    std::vector<Item> items;
    bool needItem = false;  // just after a comma
    for (;;) {
      SkipBlanks();
      if (AtEnd()) {
        if (nested) Fail(text_, pos_ + 1, "missing \")\"");
        if (needItem) Fail(text_, pos_ + 1, "a comma ends the format");
        break;
      }
      const char c = text_[pos_];
      if (c == ')') {
        if (!nested) Fail(text_, pos_ + 1, "\")\" without \"(\"");
        if (needItem) Fail(text_, pos_ + 1, "a comma before \")\"");
        ++pos_;
        break;
      }
      if (c == ',') {
        if (needItem || items.empty()) Fail(text_, pos_ + 1, "empty item before \",\"");
        needItem = true;
        ++pos_;
        continue;
      }
      items.push_back(ParseItem());
      needItem = false;
    }
    return items;
  }

  Item ParseItem() {
    Item item;
    item.position = pos_ + 1;
    int sign = 0;
    if (text_[pos_] == '+' || text_[pos_] == '-') {
      sign = text_[pos_] == '-' ? -1 : 1;
      ++pos_;
      SkipBlanks();
      if (AtEnd() || !IsDigit(text_[pos_]))
        Fail(text_, item.position, "a sign belongs only to a scale factor kP");
    }
    const int count = ReadNumber();
    SkipBlanks();
    if (AtEnd()) Fail(text_, pos_ + 1, "edit descriptor missing after a number");
    const size_t letterPos = pos_ + 1;
    const char c = UpperAscii(text_[pos_++]);
    if (sign != 0 && c != 'P')
      Fail(text_, item.position, "a sign belongs only to a scale factor kP");
    if (c == 'P') {
      if (count == kAbsent) Fail(text_, letterPos, "P needs a scale factor before it");
      item.op = Op::kScale;
      item.w = sign < 0 ? -count : count;
      return item;
    }
    if (c == 'X') {
      item.op = Op::kSkip;
      item.w = count == kAbsent ? 1 : count;
      return item;
    }
    if (c == '"' || c == '\'') {
      if (count != kAbsent) Fail(text_, item.position, "a repeat count before a literal");
      item.op = Op::kLiteral;
      item.literal = ReadLiteral(c, letterPos);
      return item;
    }
    if (c == 'T') return ParseTab(item, count);
    if (count == 0) Fail(text_, item.position, "a repeat count must be positive");
    item.repeat = count == kAbsent ? 1 : count;
    switch (c) {
      case '(':
        item.op = Op::kGroup;
        item.items = ParseList(true);
        item.hasData = std::any_of(item.items.begin(), item.items.end(),
                                   [](const Item& it) { return IsData(it.op) || it.hasData; });
        return item;
      case '/':
        item.op = Op::kSlash;
        return item;
      case '$':
      case ':':
        if (count != kAbsent) Fail(text_, item.position, "a repeat count before $ or :");
        item.op = c == '$' ? Op::kDollar : Op::kColon;
        return item;
      case 'I':
        item.op = Op::kInteger;
        item.w = RequireNumber(letterPos, "I needs a width");
        if (Accept('.')) item.m = RequireNumber(letterPos, "I needs digits after \".\"");
        if (item.w > 0 && item.m > item.w) Fail(text_, letterPos, "Iw.m needs m <= w");
        return item;
      case 'F':
        item.op = Op::kFixed;
        ParseWidthAndDigits(item, letterPos, 0);
        return item;
      case 'E':
      case 'D':
      case 'G':
        item.op = c == 'G' ? Op::kGeneral : Op::kExponent;
        item.letter = c == 'G' ? 'E' : c;
        ParseWidthAndDigits(item, letterPos, 1);
        if (c != 'D' && Accept('E')) {
          item.e = RequireNumber(letterPos, "Ee needs a number of exponent digits");
          if (item.e == 0) Fail(text_, letterPos, "Ee needs at least one exponent digit");
        }
        return item;
      case 'A':
        item.op = Op::kText;
        item.w = ReadNumber();
        if (item.w == 0) Fail(text_, letterPos, "A needs a positive width");
        return item;
      case 'L':
        item.op = Op::kLogical;
        item.w = RequireNumber(letterPos, "L needs a width");
        if (item.w == 0) Fail(text_, letterPos, "L needs a positive width");
        return item;
      default:
        Fail(text_, letterPos, std::string("unknown edit descriptor \"") + text_[pos_ - 1] + "\"");
    }
  }

  Item ParseTab(Item& item, int count) {
    if (count != kAbsent) Fail(text_, item.position, "a repeat count before T");
    SkipBlanks();
    item.op = Op::kTabTo;
    if (Accept('L')) {
      item.op = Op::kTabLeft;
    } else if (Accept('R')) {
      item.op = Op::kTabRight;
    }
    item.w = RequireNumber(item.position, "T, TL and TR need a column count");
    if (item.op == Op::kTabTo && item.w == 0) Fail(text_, item.position, "T needs column >= 1");
    return item;
  }

  // w.d with w at least minWidth (F0.d writes the shortest field; E and G need a real width).
  void ParseWidthAndDigits(Item& item, size_t letterPos, int minWidth) {
    const char name = UpperAscii(text_[letterPos - 1]);
    item.w = RequireNumber(letterPos, std::string(1, name) + " needs a width");
    if (item.w < minWidth) Fail(text_, letterPos, std::string(1, name) + " needs a positive width");
    if (!Accept('.')) Fail(text_, letterPos, std::string(1, name) + " needs w.d");
    item.d = RequireNumber(letterPos, std::string(1, name) + " needs digits after \".\"");
  }

  std::string ReadLiteral(char quote, size_t start) {
    std::string literal;
    for (;;) {
      if (AtEnd()) Fail(text_, start, "literal without its closing quote");
      const char c = text_[pos_++];
      if (c != quote) {
        literal += c;
        continue;
      }
      if (!AtEnd() && text_[pos_] == quote) {  // a doubled quote stands for one
        literal += quote;
        ++pos_;
        continue;
      }
      return literal;
    }
  }

  bool Accept(char upper) {
    SkipBlanks();
    if (AtEnd() || UpperAscii(text_[pos_]) != upper) return false;
    ++pos_;
    return true;
  }

  // An unsigned number, blanks allowed between its digits; kAbsent when none is there.
  int ReadNumber() {
    SkipBlanks();
    if (AtEnd() || !IsDigit(text_[pos_])) return kAbsent;
    const size_t start = pos_ + 1;
    long long value = 0;
    while (!AtEnd() && (IsDigit(text_[pos_]) || text_[pos_] == ' ')) {
      if (text_[pos_] != ' ') {
        value = value * 10 + (text_[pos_] - '0');
        if (value > 100000) Fail(text_, start, "number too large");
      }
      ++pos_;
    }
    return static_cast<int>(value);
  }

  int RequireNumber(size_t position, const std::string& what) {
    const int n = ReadNumber();
    if (n == kAbsent) Fail(text_, position, what);
    return n;
  }

  void SkipBlanks() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

  std::string_view text_;
  size_t pos_ = 0;
};

// ---- Number editing -------------------------------------------------------------------------

std::string Stars(int w) { return std::string(static_cast<size_t>(std::max(w, 0)), '*'); }

std::string RightJustify(const std::string& text, int w) {
  if (w <= 0 || static_cast<int>(text.size()) >= w) return text;
  return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

// Infinity and NaN as gfortran writes them in a field of width w (0: the shortest form).
std::string InfinityOrNan(bool isNan, bool negative, int w) {
  if (w == 0) w = isNan ? 3 : (negative ? 4 : 3);
  if (w < 3) return Stars(w);
  std::string text;
  if (isNan) {
    text = "NaN";
  } else if (negative) {
    if (w == 3) return Stars(w);
    text = w > 8 ? "-Infinity" : "-Inf";
  } else {
    text = w > 7 ? "Infinity" : "Inf";
  }
  return RightJustify(text, w);
}

// Correctly rounded decimal text of a finite magnitude: ties to even on the exact binary value,
// as printf rounds in the C locale, whatever the process locale is.
std::string DecimalText(double magnitude, std::chars_format form, int precision) {
  // Room for the 309 integer digits of the largest double, an exponent and the precision asked.
  std::string text(static_cast<size_t>(precision) + 330, '\0');
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, form, precision);
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  return text;
}

// The digits of |v| rounded to `fraction` digits after the point, without the point:
// v ~ digits * 10^-fraction.
std::string FixedDigits(double magnitude, int fraction) {
  std::string digits = DecimalText(magnitude, std::chars_format::fixed, fraction);
  std::erase(digits, '.');
  return digits;
}

// |v| rounded to `significant` digits: v ~ 0.digits * 10^exponent. Zero has exponent 0.
struct Significand {
  std::string digits;
  int exponent = 0;
};

Significand SignificantDigits(double magnitude, int significant) {
  const std::string text = DecimalText(magnitude, std::chars_format::scientific, significant - 1);
  const size_t marker = text.find('e');
  Significand out;
  for (char c : text.substr(0, marker)) {
    if (c != '.') out.digits += c;
  }
  int exponent = 0;
  std::from_chars(text.data() + marker + 1 + (text[marker + 1] == '+'), text.data() + text.size(),
                  exponent);
  out.exponent = magnitude == 0.0 ? 0 : exponent + 1;
  return out;
}

// Rounds a digit string to its first `keep` digits, ties to even.
std::string RoundDigitsHalfEven(std::string digits, size_t keep) {
  if (keep >= digits.size()) return digits;
  const std::string_view rest = std::string_view(digits).substr(keep + 1);
  const bool beyondHalf = rest.find_first_not_of('0') != std::string_view::npos;
  const bool odd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
  const bool up = digits[keep] > '5' || (digits[keep] == '5' && (beyondHalf || odd));
  digits.resize(keep);
  for (size_t i = keep; up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  if (up) digits.insert(digits.begin(), '1');
  return digits;
}

// Lays out sign, integer digits, point, fraction and exponent in a field of width w (0: no
// padding), with the optional leading zero only where it fits; asterisks when nothing fits.
std::string LayOutNumber(bool negative, const std::string& integerDigits,
                         const std::string& fraction, const std::string& exponent, int w) {
  const int sign = negative ? 1 : 0;
  const int needed =
      sign + static_cast<int>(integerDigits.size() + 1 + fraction.size() + exponent.size());
  int blanks = w - needed;
  if (w > 0 && (blanks < 0 || w == 1 || (w == 2 && negative))) return Stars(w);
  if (w == 0) blanks = 0;
  // The shortest field (w = 0) still needs one digit: "0." and "-0." for F0.0.
  const bool leadingZero =
      integerDigits.empty() && (blanks > 0 || (w == 0 && fraction.empty() && exponent.empty()));
  if (leadingZero && blanks > 0) --blanks;
  std::string out(static_cast<size_t>(blanks), ' ');
  if (negative) out += '-';
  if (leadingZero) out += '0';
  out += integerDigits;
  out += '.';
  out += fraction;
  out += exponent;
  return out;
}

// The digits of round(|v| * 10^fraction), ties to even. A negative `fraction` (a scale factor
// that takes more digits than F keeps) rounds the integer part itself, from digits exact well
// past the point.
std::string ScaledDigits(double magnitude, int fraction) {
  if (fraction >= 0) return FixedDigits(magnitude, fraction);
  constexpr int kGuard = 20;
  std::string digits = FixedDigits(magnitude, kGuard);
  const size_t dropped = static_cast<size_t>(kGuard - fraction);
  if (digits.size() <= dropped) digits.insert(0, dropped + 1 - digits.size(), '0');
  const size_t keep = digits.size() - dropped;
  return RoundDigitsHalfEven(std::move(digits), keep);
}

// Fw.d under scale factor k: the value times 10^k with d digits after the point.
std::string EditFixed(double magnitude, bool negative, int w, int d, int k) {
  std::string digits = ScaledDigits(magnitude, d + k);
  if (digits.size() < static_cast<size_t>(d) + 1) {
    digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
  }
  std::string integerDigits = digits.substr(0, digits.size() - static_cast<size_t>(d));
  const std::string fraction = digits.substr(digits.size() - static_cast<size_t>(d));
  integerDigits.erase(0, integerDigits.find_first_not_of('0'));
  return LayOutNumber(negative, integerDigits, fraction, "", w);
}

// The exponent part of Ew.d[Ee]: E+dd, or +ddd when a two-digit exponent does not fit and no
// width was given; empty when it cannot be written at all.
std::string ExponentField(int exponent, int e, char letter) {
  const int magnitude = std::abs(exponent);
  const char sign = exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(magnitude);
  if (e == kAbsent) {
    if (magnitude > 999) return "";
    if (magnitude > 99) return sign + digits;
    e = 2;
  }
  if (static_cast<int>(digits.size()) > e) return "";
  return std::string(1, letter) + sign + std::string(static_cast<size_t>(e) - digits.size(), '0') +
         digits;
}

std::string EditExponent(double magnitude, bool negative, int w, int d, int e, int k, char letter,
                         std::string_view format, size_t position) {
  if (k <= -d || k > d + 1) {
    Fail(
        format, position,
        "scale factor " + std::to_string(k) + "P does not suit E or D with d=" + std::to_string(d));
  }
  const int significant = k > 0 ? d + 1 : d + k;
  const Significand value = SignificantDigits(magnitude, significant);
  const std::string exponent = ExponentField(magnitude == 0.0 ? 0 : value.exponent - k, e, letter);
  if (exponent.empty()) return Stars(w);
  if (k > 0) {
    return LayOutNumber(negative, value.digits.substr(0, static_cast<size_t>(k)),
                        value.digits.substr(static_cast<size_t>(k)), exponent, w);
  }
  return LayOutNumber(negative, "", std::string(static_cast<size_t>(-k), '0') + value.digits,
                      exponent, w);
}

// 10^n built by repeated multiplication in T, as the runtime does.
template <typename T>
T PowerOfTen(int n) {
  T r = 1;
  for (int i = 0; i < std::abs(n); ++i) r *= 10;
  return n >= 0 ? r : T(1) / r;
}

// Gw.d[Ee]: the F form Fw'.d' followed by blanks when the value suits it, else the E form. The
// bounds are computed in T (float for REAL(4)) exactly as the runtime computes them, because a
// value next to a bound takes the form the runtime gives it.
template <typename T>
std::string EditGeneral(T magnitude, bool negative, int w, int d, int e, int k,
                        std::string_view format, size_t position) {
  const T r = 0.5;
  const T expD = PowerOfTen<T>(d);
  const T rScaled = 1 - r / expD;
  volatile T bound = static_cast<T>(0.1 * rScaled);
  if ((magnitude > 0 && (magnitude < bound || r >= expD - magnitude)) || d == 0) {
    return EditExponent(magnitude, negative, w, d, e, k, 'E', format, position);
  }
  // Smallest mid in [0, d+1] with magnitude < 10^(mid-1) * rScaled, found the runtime's way.
  int mid = 0;
  int low = 0;
  int high = d + 1;
  int lowerBound = 0;
  int upperBound = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    bound = PowerOfTen<T>(mid - 1) * rScaled;
    if (magnitude < bound) {
      upperBound = mid;
      if (upperBound == lowerBound + 1) break;
      high = mid - 1;
    } else if (magnitude > bound) {
      lowerBound = mid;
      if (upperBound == lowerBound + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  int pad = e <= 0 ? 4 : e + 2;
  if (pad >= w) pad = w - 1;
  const int fraction = magnitude == 0 ? d - 1 : d + 1 - mid;
  const std::string fixed = EditFixed(magnitude, negative, w - pad, fraction, 0);
  if (fixed.find('*') != std::string::npos) return Stars(w);
  return fixed + std::string(static_cast<size_t>(pad), ' ');
}

// The exponent of a 1P E form: "E+09", "E-12", "E+308"; or, compact, "E9", "E-12".
std::string ExponentText(int exponent, bool compact) {
  const std::string digits = std::to_string(std::abs(exponent));
  if (compact) return (exponent < 0 ? "E-" : "E") + digits;
  return std::string(exponent < 0 ? "E-" : "E+") + (digits.size() < 2 ? "0" : "") + digits;
}

// A number's digits rounded to `significant` digits: for a real from its exact binary value, for
// an integer from its own digits (a long long is not exact as a double).
Significand RoundedDigits(const FortranValue& value, int significant) {
  if (value.kind() != FortranValue::Kind::kInteger) {
    return SignificantDigits(std::fabs(value.real()), significant);
  }
  const long long v = value.integer();
  const std::string digits = std::to_string(v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v);
  Significand out;
  out.digits = RoundDigitsHalfEven(digits, static_cast<size_t>(significant));
  out.exponent = static_cast<int>(digits.size());
  if (out.digits.size() > static_cast<size_t>(significant)) {  // 999 rounded to 1000
    out.digits.pop_back();
    ++out.exponent;
  }
  out.digits.resize(static_cast<size_t>(significant), '0');
  return out;
}

// The digits a number holds: 9 for a REAL(4), 17 for a REAL(8), an integer's own (trailing
// zeros aside, which an E form keeps exactly).
int HeldDigits(const FortranValue& value) {
  if (value.kind() == FortranValue::Kind::kReal4) return 9;
  if (value.kind() == FortranValue::Kind::kReal8) return 17;
  const Significand all = RoundedDigits(value, 20);
  const size_t last = all.digits.find_last_not_of('0');
  return last == std::string::npos ? 1 : static_cast<int>(last) + 1;
}

// A number in the E form "-d.dddE+xx" of `significant` digits, or compact: "-d.ddE9", "1E9".
std::string ExponentForm(const FortranValue& value, int significant, bool compact) {
  const Significand v = RoundedDigits(value, significant);
  const bool negative = value.kind() == FortranValue::Kind::kInteger ? value.integer() < 0
                                                                     : std::signbit(value.real());
  const bool zero = v.digits.find_first_not_of('0') == std::string::npos;
  std::string text = negative ? "-" : "";
  text += v.digits[0];
  if (!compact || v.digits.size() > 1) text += '.';
  text += v.digits.substr(1);
  return text + ExponentText(zero ? 0 : v.exponent - 1, compact);
}

// Whether a text reads back as a finite number: one rounded up past the largest double does not.
bool ReadsAsFinite(const std::string& text) {
  double read = 0;
  return std::from_chars(text.data(), text.data() + text.size(), read).ec == std::errc();
}

// The shortest text that reads back as the number exactly: an integer's digits, a real's
// compact E form with the fewest digits that give it back in its own precision ("-1E9",
// "1.7976931348623157E308").
std::string ShortestText(const FortranValue& value) {
  if (value.kind() == FortranValue::Kind::kInteger) return std::to_string(value.integer());
  const bool single = value.kind() == FortranValue::Kind::kReal4;
  const int held = HeldDigits(value);
  for (int significant = 1;; ++significant) {
    const std::string text = ExponentForm(value, significant, true);
    double read = 0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    const bool exact = single ? static_cast<float>(read) == static_cast<float>(value.real())
                              : read == value.real();
    if (exact || significant >= held) return text;
  }
}

// A number that overflowed its field of width w, written so that it still reads back: the 1P E
// form with the most digits that fit (no more than the number holds), else the compact form
// with the most digits that fit. One blank stays before it when `separate` (the column before
// is part of a number), so that two numbers never run together. When nothing fits, the
// shortest text that reads back exactly takes the columns it needs: so does an integer when no
// form that fits keeps it exact (a count is never written rounded).
std::string ReadableOverflow(const FortranValue& value, int w, bool separate) {
  const bool real = value.kind() != FortranValue::Kind::kInteger;
  if (real && !std::isfinite(value.real())) {
    return RightJustify(InfinityOrNan(std::isnan(value.real()), std::signbit(value.real()), 0), w);
  }
  const int room = w - (separate ? 1 : 0);
  const int held = HeldDigits(value);
  for (const bool compact : {false, true}) {
    for (int significant = held; significant >= (real ? 1 : held); --significant) {
      const std::string text = ExponentForm(value, significant, compact);
      if (static_cast<int>(text.size()) <= room && ReadsAsFinite(text)) {
        return RightJustify(text, w);
      }
    }
  }
  return (separate ? " " : "") + ShortestText(value);
}

std::string EditInteger(long long value, int w, int m) {
  if (m == 0 && value == 0) return std::string(static_cast<size_t>(std::max(w, 1)), ' ');
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  std::string digits = std::to_string(magnitude);
  if (m > static_cast<int>(digits.size())) digits.insert(0, m - digits.size(), '0');
  if (value < 0) digits.insert(0, 1, '-');
  if (w > 0 && static_cast<int>(digits.size()) > w) return Stars(w);
  return RightJustify(digits, w);
}

std::string EditText(const std::string& text, int w) {
  if (w == kAbsent) return text;
  if (static_cast<int>(text.size()) >= w) return text.substr(0, static_cast<size_t>(w));
  return RightJustify(text, w);
}

std::string EditLogical(bool value, int w) { return RightJustify(value ? "T" : "F", w); }

const char* KindName(FortranValue::Kind kind) {
  switch (kind) {
    case FortranValue::Kind::kInteger:
      return "an integer";
    case FortranValue::Kind::kReal4:
    case FortranValue::Kind::kReal8:
      return "a real";
    case FortranValue::Kind::kLogical:
      return "a logical";
    case FortranValue::Kind::kText:
      break;
  }
  return "a text";
}

bool IsReal(const FortranValue& value) {
  return value.kind() == FortranValue::Kind::kReal4 || value.kind() == FortranValue::Kind::kReal8;
}

bool IsNumber(const FortranValue& value) {
  return IsReal(value) || value.kind() == FortranValue::Kind::kInteger;
}

// ---- Running a format -----------------------------------------------------------------------

// Bounds that keep a runaway format (a huge repeat count of a group without data, a tab far
// out) from hanging or exhausting memory: it fails with a message instead.
constexpr size_t kMaxRecordLength = size_t{1} << 20;
constexpr size_t kBaseStepBudget = 1'000'000;
constexpr size_t kStepsPerValue = 1000;

class Writer {
 public:
  Writer(std::string_view format, std::span<const FortranValue> values, FieldOverflow overflow)
      : format_(format),
        values_(values),
        overflow_(overflow),
        stepsLeft_(kBaseStepBudget + kStepsPerValue * values.size()) {}

  // Returns false when a data descriptor found no value left: output stops there.
  bool Run(const std::vector<Item>& items, size_t from) {
    for (size_t i = from; i < items.size(); ++i) {
      if (!Do(items[i])) return false;
    }
    return true;
  }

  bool ValuesLeft() const { return next_ < values_.size(); }

  void EndRecord() {
    output_.records.push_back(std::move(record_));
    record_.clear();
    column_ = 0;
  }

  FormattedOutput Finish() {
    EndRecord();
    return std::move(output_);
  }

 private:
  bool Do(const Item& item) {
    Step(item);
    switch (item.op) {
      case Op::kGroup:
        for (int r = 0; r < item.repeat; ++r) {
          Step(item);
          if (!Run(item.items, 0)) return false;
        }
        return true;
      case Op::kLiteral:
        Put(item.literal, item);
        return true;
      case Op::kSkip:
      case Op::kTabRight:
        column_ += static_cast<size_t>(item.w);
        return true;
      case Op::kTabTo:
        column_ = static_cast<size_t>(item.w) - 1;
        return true;
      case Op::kTabLeft:
        column_ -= std::min(column_, static_cast<size_t>(item.w));
        return true;
      case Op::kSlash:
        for (int r = 0; r < item.repeat; ++r) {
          Step(item);
          EndRecord();
        }
        return true;
      case Op::kDollar:
        output_.keepOpen = true;
        return true;
      case Op::kColon:
        return ValuesLeft();
      case Op::kScale:
        scale_ = item.w;
        return true;
      default:
        for (int r = 0; r < item.repeat; ++r) {
          if (!ValuesLeft()) return false;
          const size_t index = next_++;
          const FortranValue& value = values_[index];
          std::string field = Edit(item, value);
          if (IsNumber(value) && !field.empty() &&
              field.find_first_not_of('*') == std::string::npos) {
            if (overflow_ == FieldOverflow::kExponentForm) {
              field = ReadableOverflow(value, static_cast<int>(field.size()), FollowsANumber());
            }
            output_.overflowed.push_back({index, output_.records.size(), column_, field.size()});
          }
          Put(field, item);
        }
        return true;
    }
  }

  std::string Edit(const Item& item, const FortranValue& value) {
    switch (item.op) {
      case Op::kInteger:
        Expect(item, value, value.kind() == FortranValue::Kind::kInteger, "I");
        return EditInteger(value.integer(), item.w, item.m);
      case Op::kText:
        Expect(item, value, value.kind() == FortranValue::Kind::kText, "A");
        return EditText(value.text(), item.w);
      case Op::kLogical:
        Expect(item, value, value.kind() == FortranValue::Kind::kLogical, "L");
        return EditLogical(value.logical(), item.w);
      case Op::kGeneral:
        // G writes integers, logicals and texts as Iw, Lw and Aw.
        if (value.kind() == FortranValue::Kind::kInteger) {
          return EditInteger(value.integer(), item.w, kAbsent);
        }
        if (value.kind() == FortranValue::Kind::kLogical)
          return EditLogical(value.logical(), item.w);
        if (value.kind() == FortranValue::Kind::kText) return EditText(value.text(), item.w);
        return EditReal(item, value);
      default:
        Expect(item, value, IsReal(value), item.op == Op::kFixed ? "F" : "E and D");
        return EditReal(item, value);
    }
  }

  std::string EditReal(const Item& item, const FortranValue& value) {
    const double v = value.real();
    const bool negative = std::signbit(v);
    if (!std::isfinite(v)) return InfinityOrNan(std::isnan(v), negative, item.w);
    const double magnitude = std::fabs(v);
    switch (item.op) {
      case Op::kFixed:
        return EditFixed(magnitude, negative, item.w, item.d, scale_);
      case Op::kExponent:
        return EditExponent(magnitude, negative, item.w, item.d, item.e, scale_, item.letter,
                            format_, item.position);
      default:
        if (value.kind() == FortranValue::Kind::kReal4) {
          return EditGeneral(static_cast<float>(magnitude), negative, item.w, item.d, item.e,
                             scale_, format_, item.position);
        }
        return EditGeneral(magnitude, negative, item.w, item.d, item.e, scale_, format_,
                           item.position);
    }
  }

  void Expect(const Item& item, const FortranValue& value, bool suits, const char* descriptor) {
    if (suits) return;
    Fail(format_, item.position,
         std::string(descriptor) + " cannot write " + KindName(value.kind()) + " (value " +
             std::to_string(next_) + ")");
  }

  void Step(const Item& item) {
    if (stepsLeft_-- == 0) Fail(format_, item.position, "the format runs away (too many steps)");
  }

  // Whether the column before the current one holds part of a number (a digit or a point).
  bool FollowsANumber() const {
    if (column_ == 0 || column_ > record_.size()) return false;
    const char before = record_[column_ - 1];
    return IsDigit(before) || before == '.';
  }

  // Writes at the current column, over what a tab went back over, blank-filling any gap.
  void Put(const std::string& text, const Item& item) {
    if (column_ + text.size() > kMaxRecordLength) {
      Fail(format_, item.position,
           "record longer than " + std::to_string(kMaxRecordLength) + " characters");
    }
    if (column_ > record_.size()) record_.append(column_ - record_.size(), ' ');
    record_.replace(column_, std::min(text.size(), record_.size() - column_), text);
    column_ += text.size();
  }

  std::string_view format_;
  std::span<const FortranValue> values_;
  FieldOverflow overflow_;
  size_t next_ = 0;
  size_t stepsLeft_;
  int scale_ = 0;
  std::string record_;
  size_t column_ = 0;
  FormattedOutput output_;
};

}  // namespace

struct FortranFormat::Program {
  std::string text;
  std::vector<Item> items;
  size_t reversionStart = 0;  // the last top-level group, where reversion restarts
  bool reversionHasData = false;
};

FortranFormat::FortranFormat(std::string_view format) {
  auto program = std::make_shared<Program>();
  program->text = std::string(format);
  program->items = Parser(program->text).ParseFormat();
  const auto& items = program->items;
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i].op == Op::kGroup) {
      program->reversionStart = i;
      break;
    }
  }
  program->reversionHasData =
      std::any_of(items.begin() + static_cast<std::ptrdiff_t>(program->reversionStart), items.end(),
                  [](const Item& item) { return IsData(item.op) || item.hasData; });
  program_ = std::move(program);
}

const std::string& FortranFormat::text() const { return program_->text; }

FormattedOutput FortranFormat::Format(std::span<const FortranValue> values,
                                      FieldOverflow overflow) const {
  const Program& program = *program_;
  Writer writer(program.text, values, overflow);
  if (writer.Run(program.items, 0)) {
    // Values left over: each pass over the tail of the list starts a new record.
    while (writer.ValuesLeft()) {
      if (!program.reversionHasData) {
        Fail(program.text, program.text.size(),
             "no data edit descriptor for the values left (" + std::to_string(values.size()) +
                 " given)");
      }
      writer.EndRecord();
      if (!writer.Run(program.items, program.reversionStart)) break;
    }
  }
  return writer.Finish();
}

namespace {

// Formats built once and kept: most callers pass the same literal formats again and again.
FortranFormat CachedFormat(std::string_view format) {
  constexpr size_t kMaxCached = 512;
  static std::mutex mutex;
  static std::unordered_map<std::string, FortranFormat> cache;
  const std::string key(format);
  {
    std::lock_guard lock(mutex);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
  }
  FortranFormat parsed(format);
  std::lock_guard lock(mutex);
  if (cache.size() >= kMaxCached) cache.clear();
  cache.emplace(key, parsed);
  return parsed;
}

std::string JoinRecords(const FormattedOutput& output) {
  std::string joined;
  for (size_t i = 0; i < output.records.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += output.records[i];
  }
  return joined;
}

}  // namespace

FortranValue::FortranValue(unsigned long v) : FortranValue(static_cast<unsigned long long>(v)) {}

FortranValue::FortranValue(unsigned long long v) : kind_(Kind::kInteger) {
  if (v > static_cast<unsigned long long>(LLONG_MAX)) {
    throw FortranFormatError("integer " + std::to_string(v) + " too large for formatted output");
  }
  integer_ = static_cast<long long>(v);
}

FormattedOutput FormatRecords(std::string_view format, std::span<const FortranValue> values) {
  return CachedFormat(format).Format(values, FieldOverflow::kExponentForm);
}

FormattedOutput FormatFortranRecords(std::string_view format,
                                     std::span<const FortranValue> values) {
  return CachedFormat(format).Format(values, FieldOverflow::kAsterisks);
}

FormattedOutput FormatFortranRecords(std::string_view format,
                                     std::initializer_list<FortranValue> values) {
  return FormatFortranRecords(format, std::span<const FortranValue>(values.begin(), values.size()));
}

FormattedOutput FormatRecords(std::string_view format, std::initializer_list<FortranValue> values) {
  return FormatRecords(format, std::span<const FortranValue>(values.begin(), values.size()));
}

std::string FormatRecord(std::string_view format, std::initializer_list<FortranValue> values) {
  return JoinRecords(FormatRecords(format, values));
}

std::string FormatRecord(std::string_view format, std::span<const FortranValue> values) {
  return JoinRecords(FormatRecords(format, values));
}

}  // namespace lumavert
