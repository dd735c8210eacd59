// A temporary directory that removes itself with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace lumavert::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes a whole text file below the directory, creating folders as needed.
  void Write(const std::string& name, const std::string& text) const;
  // Reads a whole file below the directory; empty when it does not exist.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace lumavert::testing
