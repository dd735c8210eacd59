#include "engine/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/platform/file_error.h"

namespace lumavert {
namespace {

// A holder removes the file before it lets go, so a file locked a moment after it was opened may
// already be gone from the folder (or replaced by a newer one): locking it would hold nothing.
bool StillInFolder(const FileDescriptor& file) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(file.Get(), &opened) != 0) throw FileError::FromErrno("Cannot inquire", file.Path());
  if (::stat(file.Path().c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

pid_t WrittenHolder(const FileDescriptor& file) {
  char text[32] = {};
  const ssize_t read = ::pread(file.Get(), text, sizeof text - 1, 0);
  if (read <= 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::move(other.file_);
  }
  return *this;
}

std::optional<FolderLock> FolderLock::TryTake(const std::filesystem::path& directory,
                                              pid_t& holder) {
  holder = 0;
  const std::filesystem::path path = directory / kFolderLockName;
  for (;;) {
    FileDescriptor file = FileDescriptor::Open(path, O_RDWR | O_CREAT, "Cannot make the lock file");
    int locked;
    do {
      locked = ::flock(file.Get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (errno != EWOULDBLOCK) throw FileError::FromErrno("Cannot lock", path);
      holder = WrittenHolder(file);
      return std::nullopt;
    }
    if (!StillInFolder(file)) continue;  // its holder let go meanwhile: try the file now there
    file.Truncate(0);
    file.WriteAll(std::to_string(::getpid()) + "\n");
    return FolderLock(std::move(file));
  }
}

std::optional<pid_t> FolderLock::Holder(const std::filesystem::path& directory) {
  const std::filesystem::path path = directory / kFolderLockName;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // no lock file: nobody holds the folder
  const FileDescriptor file(fd, path);
  int locked;
  do {
    // Shared: a probe never takes the place of a holder, and a holder's exclusive lock refuses it.
    locked = ::flock(file.Get(), LOCK_SH | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return std::nullopt;  // a killed run's file, or one let go just now
  if (errno != EWOULDBLOCK) return std::nullopt;
  return WrittenHolder(file);
}

void FolderLock::Release() {
  if (!file_.IsOpen()) return;
  // Removed while still locked, so no one can lock this file and find it gone afterwards.
  ::unlink(file_.Path().c_str());
  file_ = FileDescriptor();
}

}  // namespace lumavert
