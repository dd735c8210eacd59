// Reading the front end's plain text files (model files and the like) line by line. Lines may end
// in LF, CR-LF or a lone CR, so files written on any system read alike; the line ends are not
// part of the lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavert::fe {

// Appends the lines of the file at `path` to `lines`; false when it cannot be opened or is a
// directory. A UTF-8 byte-order mark at the start is skipped. A last line without a line end
// counts; an empty file gives no line.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// The same cut into lines of a text already in memory.
void SplitTextLines(const std::string& text, std::vector<std::string>& lines);

// What went wrong when a file could not be written: the step that failed and the system's error
// number for it (0 when the system gave none).
struct FileWriteFailure {
  enum class Step { kNone, kCreate, kWrite, kReplace };
  Step step = Step::kNone;
  int error = 0;
};

// Writes `lines`, each followed by LF, to a temporary file in the folder of `path` and renames it
// over `path` once every write and the close succeeded. On any failure the temporary file is
// removed, the file at `path` stays as it was, `failure` (when given) says why and the result is
// false.
bool WriteTextLinesAtomically(const std::string& path, const std::vector<std::string>& lines,
                              FileWriteFailure* failure = nullptr);

enum class FileWriteResult { kWritten, kCannotCreate, kWriteFailed };

// Writes `bytes` the same way: a temporary file in the folder of `path`, renamed over it once
// complete. kCannotCreate when the temporary file cannot be made (no such folder, no right to
// write there), kWriteFailed when writing, closing or renaming failed (the temporary file is
// removed); the file at `path` is untouched in both cases, and `failure` (when given) holds the
// failed step and the system's error.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    FileWriteFailure* failure = nullptr);

// Why a file could not be written at `path`, for the line after "Can't write file <path>", in
// the user's words and with the system's reason: the folder is missing, is no folder or is a
// folder where the file should be (found on the disk, whatever step failed); else by the failed
// step and its error: no permission, a read-only file system, a full disk or quota, a file that
// is protected or in use and cannot be replaced, or the system's own text for any other error.
// Empty when nothing explains it.
std::string WriteFailureReason(const std::string& path, const FileWriteFailure& failure = {});

}  // namespace lumavert::fe
