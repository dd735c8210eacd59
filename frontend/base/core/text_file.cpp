#include "frontend/base/core/text_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace lumavert::fe {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  // A directory opens like a file on Linux and reads as nothing; it is no text file.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Editors that save UTF-8 may put a byte-order mark in front; it would glue itself to the first
  // keyword of line 1.
  if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
  SplitTextLines(text, lines);
  return true;
}

void SplitTextLines(const std::string& text, std::vector<std::string>& lines) {
  std::string::size_type start = 0;
  while (start < text.size()) {
    const std::string::size_type end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

bool WriteTextLinesAtomically(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return WriteFileAtomically(path, text) == FileWriteResult::kWritten;
}

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return FileWriteResult::kCannotCreate;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    std::remove(temporary.c_str());
    return FileWriteResult::kCannotCreate;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  // mkstemp makes the file private; a file the user saves is as readable as any other.
  std::error_code error;
  std::filesystem::permissions(
      temporary,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
          std::filesystem::perms::group_read | std::filesystem::perms::others_read,
      error);
  if (written) std::filesystem::rename(temporary, target, error);
  if (!written || error) {
    std::remove(temporary.c_str());
    return FileWriteResult::kWriteFailed;
  }
  return FileWriteResult::kWritten;
}

std::string WriteFailureReason(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return "The folder " + folder.string() + " does not exist.";
  }
  if (!error && status.type() != std::filesystem::file_type::directory) {
    return folder.string() + " is not a folder.";
  }
  if (!error && access(folder.c_str(), W_OK | X_OK) != 0) {
    return "The folder " + folder.string() + " takes no new files (no permission to write there).";
  }
  if (std::filesystem::is_directory(path, error)) return path + " is a folder.";
  return {};
}

}  // namespace lumavert::fe
