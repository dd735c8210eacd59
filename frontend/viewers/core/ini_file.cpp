/*
 * Keeps a profile file as a list of text lines and works on those lines directly: reads search for
 * the section and key each time, and writes replace or insert one line, so comments and unknown
 * lines stay in place. Typed reads and writes convert to and from text around GetString and
 * WriteString. Both share the current section, which a call given a section changes for later
 * calls too. Constructing the object only chooses a path; SetFileName is what loads a file, and
 * edits reach the disk only through Save.
 */
#include "frontend/viewers/core/ini_file.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/text_file.h"

namespace lumavert::fe {

namespace {

constexpr const char* kApplicationName = "LumavertGUI";

// The name of a "[name]" line; none for any other line.
std::optional<std::string> SectionName(const std::string& line) {
  // Text after the closing bracket is ignored: "[ View ] old" gives "View", and "[]" gives an
  // empty name rather than none.
  const std::string text(TrimBlanksAndTabs(line));
  if (text.size() < 2 || text.front() != '[') return std::nullopt;
  const auto close = text.find(']');
  if (close == std::string::npos) return std::nullopt;
  return std::string(TrimBlanksAndTabs(text.substr(1, close - 1)));
}

// Splits a "key=value" line; false for a line without '='.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  const auto equals = line.find('=');
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c". A header such as
  // "[a=b]" contains '=' too and must not count as a key.
  if (equals == std::string::npos || SectionName(line)) return false;
  key = TrimBlanksAndTabs(line.substr(0, equals));
  value = TrimBlanksAndTabs(line.substr(equals + 1));
  return true;
}

// [begin, end) of the lines of `section` after its header; begin = end = npos when missing.
std::pair<std::size_t, std::size_t> SectionLines(const std::vector<std::string>& lines,
                                                 const std::string& section) {
  // The first section of that name wins; a later one with the same name is not reached. An empty
  // section gives begin = end, which callers tell from a missing one by npos.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name || !EqualIgnoringCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end])) ++end;
    return {i + 1, end};
  }
  return {std::string::npos, std::string::npos};
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : exe.parent_path().string();
}

CIniFile::CIniFile() : folder_(ProgramFolder()), section_(kApplicationName) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The extension is appended to the whole file name: "/opt/view" gives "/opt/view.ini". If the
  // link cannot be read, the path is relative to the working directory.
  path_ = error ? std::string(kApplicationName) + ".ini"
                : (exe.parent_path() / (exe.filename().string() + ".ini")).string();
}

void CIniFile::SetFileName(const std::string& name) {
  const std::filesystem::path given(name);
  // A name with any folder part, even a relative one like "sub/a.ini", is used as given and not
  // placed under folder_.
  path_ = given.has_parent_path() || given.is_absolute()
              ? name
              : (std::filesystem::path(folder_) / name).string();
  // Unsaved edits of the previous file are dropped here.
  lines_.clear();
  ReadTextLines(path_, lines_);
}

bool CIniFile::Find(const std::string& key, std::string& value) const {
  const auto [begin, end] = SectionLines(lines_, section_);
  if (begin == std::string::npos) return false;
  for (std::size_t i = begin; i < end; ++i) {
    std::string k;
    // KeyValue fills `value` for non-matching keys as well, so its content means something only
    // when Find returns true.
    if (KeyValue(lines_[i], k, value) && EqualIgnoringCase(k, key)) {
      // Trimming has already happened, so quotes preserve outer blanks: " x " in quotes keeps
      // them. The size test leaves a lone quote character as it is.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return true;
    }
  }
  return false;
}

std::string CIniFile::GetString(const std::string& key, const std::string& fallback,
                                const char* section) {
  if (section != nullptr) section_ = section;
  std::string value;
  return Find(key, value) ? value : fallback;
}

double CIniFile::GetDouble(const std::string& key, double fallback, const char* section) {
  // The fallback serves only a missing key; a key with an empty value is parsed as it stands.
  return ParseLeadingDouble(GetString(key, FormatC("%g", fallback), section));
}

int CIniFile::GetInt(const std::string& key, int fallback, const char* section) {
  return ParseLeadingInt(GetString(key, FormatC("%d", fallback), section));
}

bool CIniFile::GetBool(const std::string& key, bool fallback, const char* section) {
  return GetInt(key, fallback ? 1 : 0, section) != 0;
}

Rgb CIniFile::GetColour(const std::string& key, Rgb fallback) {
  const std::string text = GetString(
      key, FormatC("RGB(%d,%d,%d)", fallback.red, fallback.green, fallback.blue), nullptr);
  int rgb[3] = {fallback.red, fallback.green, fallback.blue};
  // The scan stops at the first mismatch and leaves the remaining presets alone: "RGB(10,20" gives
  // red 10, green 20 and the fallback's blue.
  std::sscanf(text.c_str(), "RGB(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]);
  // In C++ the remainder keeps the sign, hence the second step: -1 becomes 255, and 300 becomes
  // 44.
  const auto component = [](int v) { return static_cast<std::uint8_t>(((v % 256) + 256) % 256); };
  return {component(rgb[0]), component(rgb[1]), component(rgb[2])};
}

void CIniFile::WriteString(const std::string& key, const std::string& value, const char* section) {
  if (section != nullptr) section_ = section;
  const std::string line = key + "=" + value;
  auto [begin, end] = SectionLines(lines_, section_);
  if (begin == std::string::npos) {
    lines_.push_back("[" + section_ + "]");
    lines_.push_back(line);
    return;
  }
  for (std::size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (KeyValue(lines_[i], k, v) && EqualIgnoringCase(k, key)) {
      // The first match is replaced, the same one Find returns. The whole line changes, so the key
      // takes the caller's spelling.
      lines_[i] = line;
      return;
    }
  }
  // After the section's last key, before any blank lines that close it.
  while (end > begin && TrimBlanksAndTabs(lines_[end - 1]).empty()) --end;
  // If the section holds nothing but blank lines, `end` has moved back to `begin` and the key
  // lands right below the header.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
}

void CIniFile::WriteDouble(const std::string& key, double value, const char* section) {
  // Six significant digits are kept: 1234567 is stored as 1.23457e+06.
  WriteString(key, FormatC("%g", value), section);
}

void CIniFile::WriteInt(const std::string& key, int value, const char* section) {
  WriteString(key, FormatC("%d", value), section);
}

void CIniFile::WriteBool(const std::string& key, bool value, const char* section) {
  WriteInt(key, value ? 1 : 0, section);
}

void CIniFile::WriteColour(const std::string& key, Rgb value, const char* section) {
  WriteString(key, FormatC("RGB(%d,%d,%d)", value.red, value.green, value.blue), section);
}

bool CIniFile::Save() const { return WriteTextLinesAtomically(path_, lines_); }

std::string CIniFile::GetText() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

}  // namespace lumavert::fe
