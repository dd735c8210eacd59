// $-lines of COMMAND.DAT: control lines that change, copy or test the values of labelled
// parameter lines while the engine runs the file (INCREMENT, MULTIPLY, MAKE, JUMP, TAGS).
//
// A $-line is 75 columns: '$' in column 1, the kind with its labels and items in columns 2 to 24
// at the columns the engine reads, ':' in column 25, the value from column 26, '#' in column 75,
// and the line's own label in columns 76 and 77. A label outside 10..99 is written "??" and an
// item outside 1..3 "?", so the line keeps its columns; parsing reads "??" behind a '#' and "?"
// behind "ITEM" back as unset (-1), so such a line survives a read and a write unchanged and the
// checker can find it. Any other '?' is no field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavert::fe {

enum DollarType {
  kDollarNone = 1,
  kDollarIncrement = 2,
  kDollarMultiply = 3,
  kDollarJump = 4,
  kDollarTags = 5,
  kDollarMake = 6,
};

enum DollarRelation {
  kRelationNone = 0,
  kRelationEq = 1,
  kRelationGt = 2,
  kRelationLt = 3,
  kRelationGe = 4,
  kRelationLe = 5,
};

// What Format writes.
enum DollarFormat {
  kDollarCommandFile = 0,  // the whole line, value in wavelengths
  kDollarHead = 1,         // columns 1 to 25 only
  kDollarValue = 2,        // the value alone in the record's unit; empty for a kind without value
  kDollarDisplay = 4,      // the whole line, value in the record's unit (any other mode too)
};

class DollarCommand {
 public:
  // The default record: type none, labels and items 0.
  DollarCommand() = default;
  // Parses a $-line; blanks and case do not matter. Never fails: what cannot be read stays unset.
  explicit DollarCommand(std::string_view text, double wavelength = 1.0);

  // Sets the value from a value text; a number followed by mm, um or nm is converted into
  // wavelengths, any other number is taken as it stands.
  void ParseValue(std::string_view text);
  std::string Format(int mode) const;
  void SetUnit(std::string unitText) { unit = std::move(unitText); }

  bool IsValued() const;
  bool IsJumpTagsOrMake() const;
  bool IsTagsOrMake() const;

  static std::string FormatLabel(int label);
  static std::string FormatItem(int item);
  static std::string FormatRelation(int relation);

  int type = kDollarNone;
  int ownLabel = 0;
  int firstLabel = 0;
  int secondLabel = 0;
  int firstItem = 0;
  int secondItem = 0;
  int relation = kRelationNone;
  double value = 0.0;       // wavelengths when given with a length unit
  std::string unit;         // display unit: "mm", "um", "nm", "lambda" or empty
  double wavelength = 1.0;  // millimetres
  char makeOperator = '~';  // one of "+-/*=ELSCT", or '~' for none
  // The line as typed when it is neither blank nor one of the five kinds spelt out (a remark
  // typed behind the '$', a misspelt kind): it is written so, never in the fixed form.
  std::string typed;

 private:
  void ParseFields(const std::string& copy);
  std::string FormatHead() const;
};

class DollarCommandArray {
 public:
  // Parses a $-line with wavelength 1 and appends it; the reference stays valid until the array
  // changes size.
  DollarCommand& AddFromText(std::string_view text);
  DollarCommand* GetAt(int i);
  // "#" and the own labels from 10 to 99 joined by ','; empty when there is none.
  std::string ListTags() const;

  int GetSize() const { return static_cast<int>(commands_.size()); }
  void RemoveAll() { commands_.clear(); }
  std::vector<DollarCommand>& Commands() { return commands_; }
  const std::vector<DollarCommand>& Commands() const { return commands_; }

 private:
  std::vector<DollarCommand> commands_;
};

}  // namespace lumavert::fe
