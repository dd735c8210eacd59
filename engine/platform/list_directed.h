// Reading values from a text the way Fortran list-directed input does: the
// form in which command files, settings and data files give their numbers.
//
// Accepted input:
//  - values separated by blanks (or tabs) and/or one comma;
//  - "r*c" gives the value c to the next r items; "r*" gives them null values;
//  - a null value (two commas, or a comma at the start) leaves its item unchanged;
//  - "/" ends the read: it and all items after it stay unchanged;
//  - integers: optional sign and digits, into int (a real text such as 1.5
//    for an integer item is an error, as gfortran reports it);
//  - reals: optional sign, digits with an optional point, an optional exponent
//    with E, D or Q in either case (1.5D3) or a signed exponent without letter
//    (1.5+3), into float or double; integers are read into reals too;
//  - strings: quoted with ' or " (a doubled quote stands for one) or unquoted
//    up to the next blank, comma or slash;
//  - complex values: a parenthesized pair of reals "(re, im)", blanks allowed
//    inside, on one record.
//
// Unlike gfortran, a real too large for its item is an error instead of
// silently becoming Infinity, and Infinity and NaN texts are refused: a
// command file cannot smuggle a non-finite value into a computation. A real
// too small for its item reads as zero (or the nearest subnormal), as there.
//
// Failures are returned, not thrown: kEndOfRecord when the text ends before
// every item has its value (callers choose whether that is an error),
// kBadValue with a message naming the offending text and its item.
#pragma once

#include <complex>
#include <string>
#include <string_view>

namespace lumavert {

enum class ListDirectedStatus { kOk, kEndOfRecord, kBadValue };

struct ListDirectedResult {
  ListDirectedStatus status = ListDirectedStatus::kOk;
  int filled = 0;       // items that received a value (not a null, not after "/")
  std::string message;  // why the read stopped, when it did not succeed
  int column = 0;       // 1-based column in the text where the failure lies
  bool ok() const { return status == ListDirectedStatus::kOk; }
};

class ListDirectedReader {
 public:
  // The text is not copied: it must outlive the reader.
  explicit ListDirectedReader(std::string_view text) : text_(text) {}

  // Each call deals with the next item. After a failure every later call
  // repeats that failure and changes nothing.
  ListDirectedStatus Read(int& value);
  ListDirectedStatus Read(float& value);
  ListDirectedStatus Read(double& value);
  ListDirectedStatus Read(std::string& value);
  ListDirectedStatus Read(std::complex<float>& value);

  // After kEndOfRecord, goes on in the next record of the same read, as a
  // list-directed READ takes further records until every item has its value;
  // the item that met the end is read again from `text` (which must outlive
  // the reader). Other states are left alone.
  void Continue(std::string_view text);

  const ListDirectedResult& Result() const { return result_; }

 private:
  struct Value {
    enum class Kind { kValue, kNull, kSlash, kEnd, kError } kind = Kind::kValue;
    std::string text;
    bool quoted = false;
    int column = 0;
    std::string problem;  // for kError: what is wrong with `text`
  };
  static Value Mark(Value::Kind kind, int column = 0) {
    Value value;
    value.kind = kind;
    value.column = column;
    return value;
  }

  // Produces the next value for an item, or the reason there is none.
  Value NextValue();
  Value ScanValue();
  void SkipBlanks();
  void Fail(ListDirectedStatus status, const std::string& message, int column);

  template <typename T, typename Convert>
  ListDirectedStatus ReadItem(T& target, Convert convert);

  std::string_view text_;
  size_t position_ = 0;
  int item_ = 0;
  int repeatsLeft_ = 0;
  Value repeated_;
  bool slashSeen_ = false;
  ListDirectedResult result_;
};

// Reads all targets from one text, in order.
template <typename... Targets>
ListDirectedResult ReadListDirected(std::string_view text, Targets&... targets) {
  ListDirectedReader reader(text);
  (reader.Read(targets), ...);
  return reader.Result();
}

}  // namespace lumavert
