/*
 * Reads files into memory in binary mode, turning a directory, a failed open or a failed read into
 * a FileError, and deals with byte-order marks at a text's start. ReadTextFile builds on
 * ReadWholeFile, while SkipByteOrderMark does the same job on a stream that is already open.
 */
#include "engine/platform/whole_file.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "engine/platform/file_error.h"

namespace lumavert {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw FileError(path.string() + " is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError::FromErrno("Cannot open", path);
  // istream::read catches the buffer's exception and sets badbit, where the errno of the failed
  // read still stands.
  std::string text;
  // Not cleared first: only what a read filled is used.
  std::array<char, 1 << 16> chunk;
  // The last chunk is usually short: read then reports failure although gcount is above zero, so
  // those bytes must still be appended. The next read gives a count of zero and ends the loop.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw FileError::FromErrno("Cannot read", path);
  return text;
}

std::string ReadTextFile(const std::filesystem::path& path) {
  std::string text = ReadWholeFile(path);
  text.erase(0, text.size() - WithoutByteOrderMark(text).size());
  return text;
}

void SkipByteOrderMark(std::istream& in) {
  const std::istream::pos_type start = in.tellg();
  std::array<char, kUtf8ByteOrderMark.size()> head{};
  in.read(head.data(), head.size());
  if (in.gcount() == static_cast<std::streamsize>(head.size()) &&
      std::string_view(head.data(), head.size()) == kUtf8ByteOrderMark) {
    return;
  }
  // A start shorter than the mark sets failbit, and seekg does nothing until that is cleared.
  in.clear();
  in.seekg(start);
}

bool SavedAsUtf16(std::string_view firstLine) {
  return firstLine.starts_with("\xFF\xFE") || firstLine.starts_with("\xFE\xFF") ||
         firstLine.find('\0') != std::string_view::npos;
}

}  // namespace lumavert
