/*
 * Reads Fortran list-directed input, converting values split by blanks, commas and slashes into
 * the caller's variables one at a time. A Read passes its conversion to ReadItem, which gets the
 * next value from NextValue; that in turn leaves the cutting out of value texts to ScanValue. The
 * position, the item count, a pending repeat and a slash already met carry over between calls, so
 * items must be read in list order. The first failure sticks and later Reads return it without
 * consuming input. Only an end of record can be lifted, by Continue with further text.
 */
#include "engine/platform/list_directed.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace lumavert {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Outcome of converting one value text.
enum class Conversion { kOk, kNotANumber, kOutOfRange };

// Returns the index of the first non-digit at or after i. Callers compare it with their start to
// see whether there was a digit at all.
size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Rewrites a Fortran real text into the form std::from_chars accepts
// ("-1.5e3"), or nothing when it is not a real. Sets `negativeExponent` when the
// exponent is negative, to tell an underflow from an overflow later.
std::optional<std::string> NormalizeReal(std::string_view text, bool& negativeExponent) {
  // std::from_chars takes no leading plus and no exponent letter D or Q, so "+1.5D+03" becomes
  // "1.5e03".
  size_t i = 0;
  std::string out;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  const size_t intStart = i;
  i = SkipDigits(text, i);
  size_t digits = i - intStart;
  out.append(text.substr(intStart, i - intStart));
  if (i < text.size() && text[i] == '.') {
    const size_t fracStart = ++i;
    i = SkipDigits(text, i);
    digits += i - fracStart;
    out += '.';
    out.append(text.substr(fracStart, i - fracStart));
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" do not. This also turns away "inf" and "nan", which std::from_chars would accept.
  if (digits == 0) return std::nullopt;
  negativeExponent = false;
  if (i == text.size()) return out;
  const char letter = text[i];
  // Fortran lets a sign alone start the exponent, so "1.5-3" becomes "1.5e-3". In that case the
  // sign is left in place for the step below.
  if (std::string_view("EeDdQq").find(letter) != std::string_view::npos)
    ++i;
  else if (letter != '+' && letter != '-')
    return std::nullopt;
  out += 'e';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negativeExponent = text[i] == '-';
    if (negativeExponent) out += '-';
    ++i;
  }
  const size_t expStart = i;
  i = SkipDigits(text, i);
  // An exponent without digits ("1e") or with something after it ("1e5x") makes the whole text not
  // a real.
  if (i == expStart || i != text.size()) return std::nullopt;
  out.append(text.substr(expStart));
  return out;
}

// Writes `value` only when it returns kOk, so a refused text leaves the caller's variable as it
// was.
template <typename T>
Conversion ConvertReal(const std::string& text, T& value) {
  bool negativeExponent = false;
  const auto normal = NormalizeReal(text, negativeExponent);
  if (!normal) return Conversion::kNotANumber;
  const char* first = normal->data();
  const char* last = first + normal->size();
  T parsed{};
  auto [end, error] = std::from_chars(first, last, parsed);
  if (error == std::errc() && end == last) {
    value = parsed;
    return Conversion::kOk;
  }
  if (error != std::errc::result_out_of_range) return Conversion::kNotANumber;
  // Out of range for T: an underflow reads as the nearest small value, an
  // overflow is refused. A wider type tells the two apart.
  long double wide = 0;
  auto [wideEnd, wideError] = std::from_chars(first, last, wide);
  if (wideError == std::errc()) {
    // For a float, "1e39" is above the maximum and refused, while "1e-50" fits the wider type and
    // is stored as zero by the cast.
    if (std::fabs(wide) > std::numeric_limits<T>::max()) return Conversion::kOutOfRange;
    value = static_cast<T>(wide);
    return Conversion::kOk;
  }
  // Here even long double cannot hold the number, so the exponent's sign decides: "1e9999" is
  // refused, "-1e-9999" reads as negative zero.
  if (!negativeExponent) return Conversion::kOutOfRange;
  value = normal->front() == '-' ? -T(0) : T(0);
  return Conversion::kOk;
}

Conversion ConvertInteger(const std::string& text, int& value) {
  size_t start = (!text.empty() && text[0] == '+') ? 1 : 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // The plus was skipped by hand because std::from_chars rejects it; without the second test "+-5"
  // would read as -5.
  if (first == last || (*first == '-' && start == 1)) return Conversion::kNotANumber;
  int parsed = 0;
  auto [end, error] = std::from_chars(first, last, parsed);
  // Tested before the range, so "99999999999x" is reported as not a number, not as too large.
  // "3.5" stops at the point and is refused here as well.
  if (end != last) return Conversion::kNotANumber;
  if (error == std::errc::result_out_of_range) return Conversion::kOutOfRange;
  if (error != std::errc()) return Conversion::kNotANumber;
  value = parsed;
  return Conversion::kOk;
}

}  // namespace

void ListDirectedReader::SkipBlanks() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
}

// Leaves result_.filled alone, so it still tells how many items were converted before the fault.
void ListDirectedReader::Fail(ListDirectedStatus status, const std::string& message, int column) {
  result_.status = status;
  result_.message = message;
  result_.column = column;
}

// One value text starting at position_: a quoted string or everything up to
// the next separator. Consumes the blanks and the one comma that follow it.
ListDirectedReader::Value ListDirectedReader::ScanValue() {
  Value value;
  value.column = static_cast<int>(position_) + 1;
  if (position_ < text_.size() && IsQuote(text_[position_])) {
    const char quote = text_[position_++];
    value.quoted = true;
    for (;;) {
      if (position_ >= text_.size()) {
        value.kind = Value::Kind::kError;
        // position_ has run to the end of the text by now, so the message text is taken again from
        // the opening quote, at the 1-based column less one.
        value.text = std::string(text_.substr(value.column - 1));
        value.problem = " has no closing quote";
        return value;
      }
      const char c = text_[position_++];
      if (c != quote) {
        value.text += c;
      } else if (position_ < text_.size() && text_[position_] == quote) {
        // A doubled quote stands for one and the value goes on: 'it''s' reads as it's. A quote
        // followed by anything else closes the value.
        value.text += quote;
        ++position_;
      } else {
        break;
      }
    }
  } else if (position_ < text_.size() && text_[position_] == '(') {
    // A complex value holds a comma and may hold blanks: it runs to its closing parenthesis.
    const size_t close = text_.find(')', position_);
    if (close == std::string_view::npos) {
      value.kind = Value::Kind::kError;
      value.text = std::string(text_.substr(position_));
      value.problem = " has no closing parenthesis";
      position_ = text_.size();
      return value;
    }
    value.text = std::string(text_.substr(position_, close + 1 - position_));
    position_ = close + 1;
  } else {
    const size_t start = position_;
    while (position_ < text_.size() && !IsSeparator(text_[position_])) ++position_;
    value.text = std::string(text_.substr(start, position_ - start));
  }
  SkipBlanks();
  // Takes one comma at most. In "1,,3" the second comma is left for NextValue, which reads it as a
  // null value.
  if (position_ < text_.size() && text_[position_] == ',') ++position_;
  return value;
}

ListDirectedReader::Value ListDirectedReader::NextValue() {
  // Pending repeats are served before the slash and the end are looked at, so "3*5/" gives three
  // fives before the slash takes effect.
  if (repeatsLeft_ > 0) {
    --repeatsLeft_;
    return repeated_;
  }
  // Once a slash is met, later items get kSlash too and their variables keep their values.
  if (slashSeen_) return Mark(Value::Kind::kSlash);
  SkipBlanks();
  const int column = static_cast<int>(position_) + 1;
  // Tested after the blanks are skipped, so the text "1," holds one value and then the end of the
  // record, not a null value.
  if (position_ >= text_.size()) return Mark(Value::Kind::kEnd, column);
  if (text_[position_] == ',') {
    ++position_;
    return Mark(Value::Kind::kNull, column);
  }
  if (text_[position_] == '/') {
    slashSeen_ = true;
    return Mark(Value::Kind::kSlash);
  }
  // A repeat count is digits directly followed by "*".
  const size_t digitsEnd = SkipDigits(text_, position_);
  // The star must touch the digits, so "12" falls through to ScanValue as an ordinary value.
  if (digitsEnd > position_ && digitsEnd < text_.size() && text_[digitsEnd] == '*') {
    const std::string count(text_.substr(position_, digitsEnd - position_));
    int repeats = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), repeats);
    // Besides zero, this catches a count too large for int, which std::from_chars reports as an
    // error.
    if (error != std::errc() || repeats == 0) {
      position_ = digitsEnd + 1;
      Value bad = Mark(Value::Kind::kError, column);
      bad.text = count + "*";
      bad.problem = " has a zero or too large repeat count";
      return bad;
    }
    position_ = digitsEnd + 1;
    // A count with no value after it stands for that many nulls. The comma that ends it is
    // consumed here, so "2*,7" gives two nulls and then 7.
    if (position_ >= text_.size() || IsSeparator(text_[position_])) {
      SkipBlanks();
      if (position_ < text_.size() && text_[position_] == ',') ++position_;
      repeated_ = Mark(Value::Kind::kNull, column);
    } else {
      repeated_ = ScanValue();
      // Errors point at the repeat count, where the item begins, not at the value after the star.
      repeated_.column = column;
    }
    // This call already delivers the first copy.
    repeatsLeft_ = repeats - 1;
    return repeated_;
  }
  return ScanValue();
}

// Shared path of the Read overloads. `convert` stores into `target` and returns an empty string,
// or returns the end of an error message.
template <typename T, typename Convert>
ListDirectedStatus ListDirectedReader::ReadItem(T& target, Convert convert) {
  if (result_.status != ListDirectedStatus::kOk) return result_.status;
  // Null values count as well, so the number in a message is the item's place in the list.
  ++item_;
  const std::string item = "item " + std::to_string(item_) + ": ";
  const Value value = NextValue();
  switch (value.kind) {
    case Value::Kind::kNull:
    case Value::Kind::kSlash:
      // The variable keeps its value and the status stays kOk, but result_.filled does not grow;
      // comparing it with the items read shows that some were left out.
      return result_.status;
    case Value::Kind::kEnd:
      Fail(ListDirectedStatus::kEndOfRecord, item + "no value left (end of record)", value.column);
      return result_.status;
    case Value::Kind::kError:
      Fail(ListDirectedStatus::kBadValue, item + Quoted(value.text) + value.problem, value.column);
      return result_.status;
    case Value::Kind::kValue:
      break;
  }
  const std::string problem = convert(value, target);
  if (!problem.empty()) {
    // For "7 abc" read as two integers the message is: item 2: "abc" is not an integer, with
    // column 3.
    Fail(ListDirectedStatus::kBadValue, item + Quoted(value.text) + problem, value.column);
  } else {
    ++result_.filled;
  }
  return result_.status;
}

namespace {

// Converts a value for a numeric item; returns what is wrong with it, if anything.
template <typename T, typename Parse>
std::string ConvertNumber(const std::string& text, bool quoted, T& target, const char* kind,
                          Parse parse) {
  // Quotes mark text, so "5" in quotes is refused for a numeric item even though its digits would
  // convert.
  if (quoted) return std::string(" is not ") + kind;
  switch (parse(text, target)) {
    case Conversion::kOk:
      return {};
    case Conversion::kOutOfRange:
      return std::string(" is out of range for ") + kind;
    case Conversion::kNotANumber:
      break;
  }
  return std::string(" is not ") + kind;
}

}  // namespace

ListDirectedStatus ListDirectedReader::Read(int& value) {
  return ReadItem(value, [](const Value& v, int& target) {
    return ConvertNumber(v.text, v.quoted, target, "an integer", ConvertInteger);
  });
}

ListDirectedStatus ListDirectedReader::Read(float& value) {
  return ReadItem(value, [](const Value& v, float& target) {
    return ConvertNumber(v.text, v.quoted, target, "a real number", ConvertReal<float>);
  });
}

ListDirectedStatus ListDirectedReader::Read(double& value) {
  return ReadItem(value, [](const Value& v, double& target) {
    return ConvertNumber(v.text, v.quoted, target, "a real number", ConvertReal<double>);
  });
}

ListDirectedStatus ListDirectedReader::Read(std::complex<float>& value) {
  return ReadItem(value, [](const Value& v, std::complex<float>& target) {
    const std::string notComplex = " is not a complex number (re,im)";
    const std::string& text = v.text;
    if (v.quoted || text.size() < 2 || text.front() != '(' || text.back() != ')') {
      return notComplex;
    }
    const std::string_view inside = std::string_view(text).substr(1, text.size() - 2);
    // The first comma splits the parts. A second one stays in the imaginary part, which then fails
    // to convert, as does an empty part in "(1,)".
    const size_t comma = inside.find(',');
    if (comma == std::string_view::npos) return notComplex;
    const auto trimmed = [](std::string_view part) {
      while (!part.empty() && IsBlank(part.front())) part.remove_prefix(1);
      while (!part.empty() && IsBlank(part.back())) part.remove_suffix(1);
      return std::string(part);
    };
    // Converted into locals first, so a bad imaginary part does not leave `target` half changed.
    float parts[2] = {0, 0};
    const std::string texts[2] = {trimmed(inside.substr(0, comma)),
                                  trimmed(inside.substr(comma + 1))};
    for (int k = 0; k < 2; ++k) {
      switch (ConvertReal<float>(texts[k], parts[k])) {
        case Conversion::kOk:
          break;
        case Conversion::kOutOfRange:
          return std::string(" has a part out of range for a real number");
        case Conversion::kNotANumber:
          return notComplex;
      }
    }
    target = {parts[0], parts[1]};
    return std::string();
  });
}

// Does nothing unless the last Read ran out of text. Afterwards the caller repeats that Read,
// since its item was not filled.
void ListDirectedReader::Continue(std::string_view text) {
  if (result_.status != ListDirectedStatus::kEndOfRecord) return;
  text_ = text;
  // No repeat or slash can be pending here, because NextValue serves both before it reports the
  // end, so the position is all that needs resetting in the scan.
  position_ = 0;
  // The repeated Read counts its item again; without this step later messages would be numbered
  // one too high.
  --item_;
  result_.status = ListDirectedStatus::kOk;
  result_.message.clear();
  result_.column = 0;
}

ListDirectedStatus ListDirectedReader::Read(std::string& value) {
  return ReadItem(value, [](const Value& v, std::string& target) {
    // Text is taken as it stands, quoted or not, so this conversion cannot fail: an unquoted 5
    // gives "5", and a value in parentheses keeps them.
    target = v.text;
    return std::string();
  });
}

}  // namespace lumavert
