/*
 * Reads text files into lines, writes files by way of a temporary file, and words the reason when
 * a write fails. Reading loads the whole file and hands it to SplitTextLines; writing joins the
 * lines and hands the bytes to WriteFileAtomically. That function records the failed step and its
 * error number in a FileWriteFailure, which the caller can pass on to WriteFailureReason.
 * WriteFailureReason looks at the disk again when it is called, so it should run soon after the
 * failure.
 */
#include "frontend/base/core/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "common/text.h"

namespace lumavert::fe {

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  // A directory opens like a file on Linux and reads as nothing; it is no text file.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  // Binary mode passes the bytes on unchanged; the line ends are sorted out in SplitTextLines.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Editors that save UTF-8 may put a byte-order mark in front; it would glue itself to the first
  // keyword of line 1.
  text.erase(0, text.size() - WithoutByteOrderMark(text).size());
  SplitTextLines(text, lines);
  return true;
}

// Appends without emptying `lines`. "a\r\n\nb" gives "a", "" and "b": the CR-LF counts as one end,
// the LF after it as an empty line. A final line end leaves start at the size, so no empty last
// line follows.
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

bool WriteTextLinesAtomically(const std::string& path, const std::vector<std::string>& lines,
                              FileWriteFailure* failure) {
  // The original line ends are not kept: a file read with CR-LF is written back with LF.
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return WriteFileAtomically(path, text, failure) == FileWriteResult::kWritten;
}

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    FileWriteFailure* failure) {
  // `failure` is set only when something fails; after a success it still holds whatever the caller
  // had in it.
  const auto fail = [failure](FileWriteFailure::Step step, int error) {
    if (failure != nullptr) *failure = {step, error};
  };
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  // A bare file name has an empty parent path. The temporary file must lie in the target's own
  // folder, because rename cannot move a file across file systems.
  if (folder.empty()) folder = ".";
  // mkstemp needs the six X at the very end and overwrites them in place, so `temporary` then
  // holds the real name for the later calls. For "out/a.txt" the pattern is "out/.a.txt.XXXXXX".
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    fail(FileWriteFailure::Step::kCreate, errno);
    return FileWriteResult::kCannotCreate;
  }
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    // errno is saved before close and remove can change it. No stream took over the descriptor, so
    // it is closed here by hand.
    fail(FileWriteFailure::Step::kCreate, errno);
    close(descriptor);
    std::remove(temporary.c_str());
    return FileWriteResult::kCannotCreate;
  }
  // The first error of the writing steps is the one the user is told.
  int writeError = 0;
  // The argument is evaluated before the call, so each step runs even after an earlier one failed;
  // fclose must run in any case to release the descriptor. EIO stands in when errno is 0, so that
  // a failure never looks like success.
  const auto step = [&writeError](bool done) {
    if (!done && writeError == 0) writeError = errno != 0 ? errno : EIO;
  };
  errno = 0;
  step(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  // fwrite may only fill the buffer, so a full disk can show up first in the flush or the close;
  // all three results count.
  step(std::fflush(file) == 0);
  step(std::fclose(file) == 0);
  // mkstemp makes the file private; a file the user saves is as readable as any other.
  std::error_code error;
  std::filesystem::permissions(
      temporary,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
          std::filesystem::perms::group_read | std::filesystem::perms::others_read,
      error);
  // From here on `error` speaks for the rename alone; a refused permission change does not fail
  // the write.
  error.clear();
  if (writeError != 0) {
    fail(FileWriteFailure::Step::kWrite, writeError);
  } else {
    // Rename puts the complete file in place of an old one in a single step, so the target is
    // never seen half written.
    std::filesystem::rename(temporary, target, error);
    if (error) fail(FileWriteFailure::Step::kReplace, error.value());
  }
  if (writeError != 0 || error) {
    std::remove(temporary.c_str());
    return FileWriteResult::kWriteFailed;
  }
  return FileWriteResult::kWritten;
}

namespace {

// The system's own text for an error number ("Permission denied").
std::string SystemText(int error) { return std::generic_category().message(error); }

// Errors that mean the same at whatever step come first. The others depend on the step: EACCES
// while creating concerns the folder, while replacing it is told as protection of the file itself.
std::string ReasonOfStep(const std::string& path, const std::string& folder,
                         const FileWriteFailure& failure) {
  using Step = FileWriteFailure::Step;
  const int e = failure.error;
  if (e == EROFS) return "The folder " + folder + " is on a read-only file system.";
  if (e == ENOSPC) return "There is no space left on the disk that holds " + folder + ".";
  if (e == EDQUOT) return "Your disk quota is used up on the disk that holds " + folder + ".";
  switch (failure.step) {
    case Step::kCreate:
      if (e == EACCES || e == EPERM) {
        return "The folder " + folder + " takes no new files (no permission to write there).";
      }
      return "The folder " + folder + " takes no new files: " + SystemText(e) + ".";
    case Step::kWrite:
      return "Writing into the folder " + folder + " failed: " + SystemText(e) + ".";
    case Step::kReplace:
      if (e == EACCES || e == EPERM) {
        return path + " is protected and cannot be replaced: " + SystemText(e) + ".";
      }
      if (e == EBUSY) return path + " is in use and cannot be replaced: " + SystemText(e) + ".";
      return path + " cannot be replaced: " + SystemText(e) + ".";
    case Step::kNone:
      break;
  }
  return {};
}

}  // namespace

// Checks the folder and the path on disk first, then the recorded step, and last the folder's
// rights, for callers that pass no failure. Making a file in a folder takes both the write and the
// search right, hence the two flags for access.
std::string WriteFailureReason(const std::string& path, const FileWriteFailure& failure) {
  std::filesystem::path folderPath = std::filesystem::path(path).parent_path();
  if (folderPath.empty()) folderPath = ".";
  const std::string folder = folderPath.string();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folderPath, error);
  // Decided by the file type, since status() may set `error` as well for a missing folder.
  if (status.type() == std::filesystem::file_type::not_found) {
    return "The folder " + folder + " does not exist.";
  }
  // With an error the type is unknown, for instance when a parent folder may not be searched, so
  // nothing is claimed about it.
  if (!error && status.type() != std::filesystem::file_type::directory) {
    return folder + " is not a folder.";
  }
  if (std::filesystem::is_directory(path, error)) return path + " is a folder.";
  if (failure.step != FileWriteFailure::Step::kNone && failure.error != 0) {
    return ReasonOfStep(path, folder, failure);
  }
  // No error from the system: what the folder's rights tell.
  if (access(folderPath.c_str(), W_OK | X_OK) != 0) {
    return "The folder " + folder + " takes no new files (no permission to write there).";
  }
  return {};
}

}  // namespace lumavert::fe
