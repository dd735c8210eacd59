// A handle on a profile (INI) file with typed reads and writes, as the signal view's display
// configurations use them: "[Section]" lines followed by "key=value" lines. Sections and keys
// match ignoring case; values are read whole, trimmed, with one pair of surrounding quotes
// removed. Writes change the file's text in memory, keeping the order of the keys as written
// (a new key goes to the end of its section, a new section to the end of the file); Save writes
// the whole file under a temporary name and renames it into place.
#pragma once

#include <string>
#include <vector>

#include "frontend/base/core/rgb.h"

namespace lumavert::fe {

class CIniFile {
 public:
  // The file beside the running program with its name and the extension ".ini"; the section is
  // the application's name.
  CIniFile();

  // The folder that a file name without one is placed in.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  // Makes `name` (in the folder unless it has one) the file, and reads it; a missing or
  // unreadable file reads as empty.
  void SetFileName(const std::string& name);
  const std::string& GetFileName() const { return path_; }
  // Forgets what the file holds: the next Save writes only what is written from now on.
  void Clear() { lines_.clear(); }
  void SetSection(const std::string& section) { section_ = section; }
  const std::string& GetSection() const { return section_; }

  // Each read and write given a section makes it the current one first.
  std::string GetString(const std::string& key, const std::string& fallback,
                        const char* section = nullptr);
  // The fallback passes through "%g" (so it is rounded to six digits) like a stored value.
  double GetDouble(const std::string& key, double fallback, const char* section = nullptr);
  int GetInt(const std::string& key, int fallback, const char* section = nullptr);
  bool GetBool(const std::string& key, bool fallback, const char* section = nullptr);
  // "RGB(r,g,b)": components the text does not reach keep the fallback's; each is taken
  // modulo 256.
  Rgb GetColour(const std::string& key, Rgb fallback);

  void WriteString(const std::string& key, const std::string& value, const char* section = nullptr);
  void WriteDouble(const std::string& key, double value, const char* section = nullptr);
  void WriteInt(const std::string& key, int value, const char* section = nullptr);
  void WriteBool(const std::string& key, bool value, const char* section = nullptr);
  void WriteColour(const std::string& key, Rgb value, const char* section = nullptr);

  // Writes the file whole; false when it cannot be created or written (the old file then stays).
  bool Save() const;
  // The file's text as Save writes it.
  std::string GetText() const;

 private:
  // The value text of `key` in the current section; false when it is missing.
  bool Find(const std::string& key, std::string& value) const;
  std::string folder_;
  std::string path_;
  std::string section_;
  std::vector<std::string> lines_;
};

// The folder of the running program.
std::string ProgramFolder();

}  // namespace lumavert::fe
