// Writing a whole file so that it appears complete or not at all.
//
// The contents go to a temporary file in the target's directory; Commit()
// syncs it and renames it over the target. Until then, and whenever anything
// fails, the old file stays as it was and the temporary file is removed.
// Plot data, stored beams, stack, system and model files are written so.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_descriptor.h"

namespace lumavert {

class AtomicFile {
 public:
  // Prepares to replace `name` (an existing match of another case is the one
  // replaced, see ResolvePathForWriting). Throws FileError when the
  // temporary file cannot be created.
  explicit AtomicFile(const std::filesystem::path& name);
  // Without Commit(), removes the temporary file and leaves the target alone.
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;

  void Write(std::string_view bytes);
  // Syncs and renames into place. Throws FileError on failure (the old file
  // is then untouched). Writing after Commit() is a std::logic_error.
  void Commit();

  const std::filesystem::path& Target() const { return target_; }
  // Empty once committed or discarded.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  void Discard() noexcept;

  std::filesystem::path target_;
  FileDescriptor file_;
  std::filesystem::path temporary_;  // removed unless renamed into place
  bool committed_ = false;
};

// Replaces the file `name` with `contents` through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& name, std::string_view contents);

// Removes the temporary files of AtomicFile that a run killed outright (SIGKILL, a power cut)
// left in `directory`: hidden regular files named after a file the engine writes whole and six
// letters or digits (".IX01.DAT.a1B2c3"), for the extensions DAT, DST, STK, SYS, TIF and BMP in
// capitals. COMMAND.DAT is the front end's and is left alone, as is anything else. Returns the
// names removed, in byte order.
std::vector<std::string> RemoveLeftTemporaries(const std::filesystem::path& directory);

}  // namespace lumavert
