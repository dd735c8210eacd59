// An owned POSIX file descriptor with the few operations the file writers
// share: writing everything (retrying short writes and interrupts), syncing
// and closing with errors reported as FileError naming the file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace lumavert {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  FileDescriptor(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // open(2) with the given flags; throws FileError naming `what` on failure.
  static FileDescriptor Open(const std::filesystem::path& path, int flags, const char* what);

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }

  void WriteAll(std::string_view bytes);
  void Sync();
  // Cuts the file to `size` bytes and puts the write position there.
  void Truncate(off_t size);
  off_t Size() const;
  // Closes, reporting a failure (after which the descriptor is closed anyway).
  void Close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace lumavert
