// The one error type of the file kit: every failure to find, read, write or
// rename a file is thrown as a FileError whose text names the file, so that a
// caller can show it to the user as it stands.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace lumavert {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // "<what> <file>: <system reason>" for a failed system call (reads errno).
  static FileError FromErrno(const std::string& what, const std::filesystem::path& file) {
    const int code = errno;
    return FileError(what + " " + file.string() + ": " + std::strerror(code));
  }
};

}  // namespace lumavert
