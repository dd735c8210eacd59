// Formatted output through Fortran edit-descriptor lists, so that record layouts can be written
// exactly as they are designed: "19X, \"$$ Date: \", I2.2, \"/\", I2.2" and the like.
//
// The output matches gfortran's for the same descriptor and value, character for character:
// rounding of the exact binary value to nearest, overflow asterisks, negative zero, Inf and NaN,
// the F or E choice of G, the scale factor kP. A float is written as gfortran writes a REAL(4),
// a double as a REAL(8). Numbers never depend on the process locale. One deliberate difference:
// after a run of several tabs in a row (T5, TR3, T5, TL2) gfortran loses track of the column;
// here each tab simply moves from where the previous one left off.
//
// The record text the engine writes to SESSION.DAT, its windows and prompts departs from that in
// one way (FormatRecords): SESSION.DAT is the run's record, so a number that overflows its field
// is written in an E form of the same width that reads back, never as asterisks. Files that keep
// Fortran's own output (plot data, SIGNALS.DAT, recorded lines) use FieldOverflow::kAsterisks.
//
// Supported: nX, Tn, TLn, TRn, Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Gw.d, Gw.dEe, kP, A, Aw, Lw, "/",
// "$" (":" too), literals in double or single quotes (a doubled quote is one quote), repeat
// counts on descriptors and on nested groups, and format reversion when values remain.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumavert {

// A malformed format, or a value of the wrong kind for its descriptor. The message names the
// format and the 1-based character position of the fault.
class FortranFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One value of an output list. Implicit on purpose, so a call reads like a WRITE statement:
// FormatRecord("I4, F8.3", {n, x}).
class FortranValue {
 public:
  enum class Kind { kInteger, kReal4, kReal8, kLogical, kText };

  FortranValue(int v) : kind_(Kind::kInteger), integer_(v) {}
  FortranValue(long v) : kind_(Kind::kInteger), integer_(v) {}
  FortranValue(long long v) : kind_(Kind::kInteger), integer_(v) {}
  FortranValue(unsigned v) : kind_(Kind::kInteger), integer_(v) {}
  FortranValue(unsigned long v);       // throws FortranFormatError above the long long range
  FortranValue(unsigned long long v);  // likewise
  FortranValue(float v) : kind_(Kind::kReal4), real_(v) {}
  FortranValue(double v) : kind_(Kind::kReal8), real_(v) {}
  FortranValue(bool v) : kind_(Kind::kLogical), logical_(v) {}
  FortranValue(char v) : kind_(Kind::kText), text_(1, v) {}
  FortranValue(const char* v) : kind_(Kind::kText), text_(v ? v : "") {}
  FortranValue(std::string v) : kind_(Kind::kText), text_(std::move(v)) {}
  FortranValue(std::string_view v) : kind_(Kind::kText), text_(v) {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }  // a kReal4 value converts exactly
  bool logical() const { return logical_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  double real_ = 0.0;
  bool logical_ = false;
  std::string text_;
};

// How a number that does not fit its descriptor is written.
enum class FieldOverflow {
  kAsterisks,  // as Fortran writes it: a field of asterisks
  // In the 1P E form with the most digits that fit the field's width, no more than the number
  // holds ("1.00000E+09", "-1.E+09"); where even one digit does not fit, compact ("1E9",
  // "-1.5E19"); one blank kept before it when the column before ends a number. Where nothing
  // fits, the shortest text that reads back exactly (an integer's own digits) takes the columns
  // it needs.
  kExponentForm,
};

// A number that did not fit its descriptor: written as asterisks, or in its E form.
struct OverflowedField {
  size_t value = 0;   // its index in the value list
  size_t record = 0;  // the record it stands in
  size_t column = 0;  // its first column in that record, 0-based
  size_t width = 0;   // of the text written
};

struct FormattedOutput {
  std::vector<std::string> records;
  bool keepOpen = false;                    // "$" was met: no record end after the last record
  std::vector<OverflowedField> overflowed;  // in the order they were written
};

// A format parsed once, for layouts written in loops. Cheap to copy (the parsed list is shared
// and immutable), safe to use from several threads.
class FortranFormat {
 public:
  explicit FortranFormat(std::string_view format);  // throws FortranFormatError

  FormattedOutput Format(std::span<const FortranValue> values,
                         FieldOverflow overflow = FieldOverflow::kAsterisks) const;
  FormattedOutput Format(std::initializer_list<FortranValue> values,
                         FieldOverflow overflow = FieldOverflow::kAsterisks) const {
    return Format(std::span<const FortranValue>(values.begin(), values.size()), overflow);
  }
  const std::string& text() const;

  struct Program;  // the parsed descriptor list

 private:
  std::shared_ptr<const Program> program_;
};

// Writes the values through the format as record text for SESSION.DAT, the windows and prompts:
// a number that overflows its field takes its E form (FieldOverflow::kExponentForm). Formats are
// parsed once and kept in a small cache, so calling this with a literal format inside a loop does
// not re-parse it.
FormattedOutput FormatRecords(std::string_view format, std::span<const FortranValue> values);
FormattedOutput FormatRecords(std::string_view format, std::initializer_list<FortranValue> values);

// As Fortran writes them, asterisks and all: for files that keep Fortran's own output.
FormattedOutput FormatFortranRecords(std::string_view format, std::span<const FortranValue> values);
FormattedOutput FormatFortranRecords(std::string_view format,
                                     std::initializer_list<FortranValue> values);

// The records joined with '\n', without a final newline. The keepOpen flag is dropped: callers
// that write prompts ending in "$" use FormatRecords.
std::string FormatRecord(std::string_view format, std::initializer_list<FortranValue> values = {});
std::string FormatRecord(std::string_view format, std::span<const FortranValue> values);

}  // namespace lumavert
