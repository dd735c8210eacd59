// Numeric edit fields of the option dialogs: a value written into its field with the field's
// edit descriptor, and read back list-directed once the dialog closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "engine/platform/dialog.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

// A value as its field shows it: written with `layout`, left-adjusted, trailing blanks removed.
std::string FieldText(std::string_view layout, const FortranValue& value);

// A real read list-directed from a field's text; false when the text holds no number.
bool ReadFieldNumber(const std::string& text, float& value);
// A whole number read list-directed; false when the text holds none.
bool ReadFieldCount(const std::string& text, int& value);

// One edit field bound to a real value, and the text the field was given.
struct DialogField {
  int control = 0;
  float* value = nullptr;
  std::string_view layout = "F10.6";
  std::string shown;
};

// Writes each value into its field.
void PresetFields(Dialog& dialog, std::vector<DialogField>& fields);
// Reads each field back into its value, 0 for a text that is no number. A field whose text is
// still the one shown keeps its exact value, so that a value read from a command file is not
// rounded to the decimals of its field.
void TakeBackFields(const Dialog& dialog, const std::vector<DialogField>& fields);

}  // namespace lumavert
