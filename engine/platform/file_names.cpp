#include "engine/platform/file_names.h"

#include <algorithm>
#include <cctype>

namespace lumavert {
namespace {

constexpr std::size_t kNameWidth = 4;

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string FileStem(std::string_view name, std::string_view extension) {
  std::string_view stem = name.substr(0, kNameWidth);
  const std::size_t first = stem.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  stem = stem.substr(first, stem.find_last_not_of(' ') - first + 1);
  if (const std::size_t point = stem.find('.'); point != std::string_view::npos) {
    const std::string_view ending = stem.substr(point);
    if (ending.size() <= extension.size() &&
        SameLetters(ending, extension.substr(0, ending.size())))
      stem = stem.substr(0, point);
  }
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::string(stem);
}

std::string ShortFileName(std::string_view name, std::string_view extension) {
  std::string stem = FileStem(name, extension);
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return stem + std::string(extension);
}

std::optional<std::string> FileNameFault(std::string_view file, std::string_view extension) {
  const std::string_view stem =
      file.ends_with(extension) ? file.substr(0, file.size() - extension.size()) : file;
  if (stem.find_first_not_of(' ') == std::string_view::npos) return "the name is empty";
  if (stem.front() == '.') return "a name must not begin with a point";
  for (const char c : stem) {
    if (c == '/' || c == '\\') return "a name must not hold \"/\" or \"\\\"";
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "a name must not hold control characters";
  }
  return std::nullopt;
}

}  // namespace lumavert
