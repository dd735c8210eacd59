/*
 * Carries numbers between dialog fields and the floats bound to them: the text written at preset
 * is remembered, and on take-back only a field whose text differs from it is parsed.
 */
#include "engine/waveoptics/dialog_fields.h"

#include "engine/platform/list_directed.h"

namespace lumavert {
namespace {

template <typename T>
bool ReadOne(const std::string& text, T& value) {
  ListDirectedReader reader(text);
  // Parsed into a local, so a refused text leaves the caller's value as it was.
  T read{};
  reader.Read(read);
  if (!reader.Result().ok() || reader.Result().filled != 1) return false;
  value = read;
  return true;
}

}  // namespace

std::string FieldText(std::string_view layout, const FortranValue& value) {
  return std::string(TrimSpaces(FormatRecord(layout, {value})));
}

bool ReadFieldNumber(const std::string& text, float& value) { return ReadOne(text, value); }
bool ReadFieldCount(const std::string& text, int& value) { return ReadOne(text, value); }

void PresetFields(Dialog& dialog, std::vector<DialogField>& fields) {
  for (DialogField& field : fields) {
    // The value pointer must be set by now, as its default is null.
    field.shown = FieldText(field.layout, *field.value);
    dialog.SetText(field.control, field.shown);
  }
}

void TakeBackFields(const Dialog& dialog, const std::vector<DialogField>& fields) {
  for (const DialogField& field : fields) {
    const std::string text = dialog.GetText(field.control);
    // With F10.6, 0.12345678 shows as 0.123457, and parsing that back would change the value.
    if (text == field.shown) continue;
    float value = 0;
    *field.value = ReadFieldNumber(text, value) ? value : 0.0f;
  }
}

}  // namespace lumavert
