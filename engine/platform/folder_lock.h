// One engine per working folder: a session holds an exclusive flock(2) on a small hidden file in
// its folder for as long as it writes there. The kernel drops the lock when the process ends,
// however it ends, so a killed run never leaves a folder locked. The file holds the process id
// of the holder, so that a refused run can name it; the holder removes the file when it lets go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/file_descriptor.h"

namespace lumavert {

// The lock file's name in a working folder. Hidden, and of no form the engine's own
// temporaries take, so the clean-up of a killed run's leftovers never touches it.
inline constexpr const char* kFolderLockName = ".LUMAVERT.LCK";

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept = default;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes `directory`'s lock without waiting. Returns nothing when another process (or another
  // engine in this one) holds it; then `holder` is the process id it wrote, or 0 when unknown.
  // Throws FileError when the lock file cannot be made or locked for another reason.
  static std::optional<FolderLock> TryTake(const std::filesystem::path& directory, pid_t& holder);
  // Whether another process (or another engine in this one) holds `directory`'s lock now,
  // without taking it: the process id it wrote (0 when unknown), or nothing when the folder is
  // free or has no lock file. Only a folder with a lock file in it is probed, for a moment, so
  // that a run starting there at the same instant is not turned away for nothing.
  static std::optional<pid_t> Holder(const std::filesystem::path& directory);

  bool Held() const { return file_.IsOpen(); }
  // Removes the lock file and lets go of the lock (also done on destruction).
  void Release();

 private:
  explicit FolderLock(FileDescriptor file) : file_(std::move(file)) {}
  FileDescriptor file_;
};

}  // namespace lumavert
