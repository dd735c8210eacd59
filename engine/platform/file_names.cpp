/*
 * Cuts user-given names to a stem, builds file names from them and checks that the result stays a
 * plain name. Cutting never rejects anything, so FileNameFault is the step that refuses a name.
 */
#include "engine/platform/file_names.h"

#include "common/text.h"

namespace lumavert {
namespace {

constexpr std::size_t kNameWidth = 4;

}  // namespace

std::string FileStem(std::string_view name, std::string_view extension) {
  std::string_view stem = TrimSpaces(name.substr(0, kNameWidth));
  if (const std::size_t point = stem.find('.'); point != std::string_view::npos) {
    const std::string_view ending = stem.substr(point);
    // For ".DST", "AB.D" loses its ending because ".D" begins the extension, while "AB.X" stays
    // whole.
    if (ending.size() <= extension.size() &&
        EqualIgnoringCase(ending, extension.substr(0, ending.size())))
      stem = stem.substr(0, point);
  }
  // Cutting at the point can expose blanks, as in "A .D".
  return std::string(TrimTrailingSpaces(stem));
}

std::string ShortFileName(std::string_view name, std::string_view extension) {
  return UpperCase(FileStem(name, extension)) + std::string(extension);
}

std::optional<std::string> FileNameFault(std::string_view file, std::string_view extension) {
  const std::string_view stem =
      file.ends_with(extension) ? file.substr(0, file.size() - extension.size()) : file;
  if (OnlySpaces(stem)) return "the name is empty";
  if (stem.front() == '.') return "a name must not begin with a point";
  for (const char c : stem) {
    if (c == '/' || c == '\\') return "a name must not hold \"/\" or \"\\\"";
    // Where char is signed, bytes above 0x7f would be negative and wrongly count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "a name must not hold control characters";
  }
  return std::nullopt;
}

}  // namespace lumavert
