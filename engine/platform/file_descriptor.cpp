/*
 * Wraps one POSIX descriptor together with its path, which is kept to name the file in errors. A
 * negative descriptor means nothing is owned, and moving or closing leaves that state behind, so
 * each descriptor is closed once.
 */
#include "engine/platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/platform/file_error.h"

namespace lumavert {

// A close error is dropped here; a writer that must know its data went out calls Close first.
FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileDescriptor FileDescriptor::Open(const std::filesystem::path& path, int flags,
                                    const char* what) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError::FromErrno(what, path);
  return FileDescriptor(fd, path);
}

void FileDescriptor::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      throw FileError::FromErrno("Cannot write", path_);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void FileDescriptor::Sync() {
  if (::fsync(fd_) != 0) throw FileError::FromErrno("Cannot sync", path_);
}

void FileDescriptor::Truncate(off_t size) {
  // ftruncate leaves the write position alone; without the seek, a later write could leave a gap
  // of zeros.
  if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0) {
    throw FileError::FromErrno("Cannot truncate", path_);
  }
}

off_t FileDescriptor::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throw FileError::FromErrno("Cannot inquire", path_);
  return info.st_size;
}

void FileDescriptor::Close() {
  if (fd_ < 0) return;
  // Cleared before closing, so after a failure the destructor cannot close a number that may have
  // been reused.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw FileError::FromErrno("Cannot close", path_);
}

}  // namespace lumavert
