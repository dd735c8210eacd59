// Keeping older copies of the session's files: an existing SESSION.DAT,
// SIGNALS.DAT or recorded COMMAND.DAT is renamed to the first free name of
// SESSION.000, SESSION.001, ..., SESSION.999 before a new one is written.
//
// The numbered name is the file name with its last three characters
// replaced by the number (trailing blanks of a Fortran-style name are
// ignored). Names count as taken whatever their case on disk, so
// session.000 keeps SESSION.000 from being used.
//
// Nothing is overwritten or deleted here: the rename refuses to replace a
// file that appeared meanwhile (it then takes the next number), and when all
// 1000 names are taken the file stays where it is and BackupNamesExhausted
// says so; the caller may then drop the oldest copy (DropOldestBackup) and
// try again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/platform/file_error.h"

namespace lumavert {

inline constexpr int kBackupNumbers = 1000;

// Every numbered name of a file is taken.
class BackupNamesExhausted : public FileError {
 public:
  using FileError::FileError;
};

// Renames `from` to `to` unless `to` exists; returns 0 or an errno value
// (EEXIST when `to` exists).
using RenameWithoutReplacing =
    std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The system's rename that never replaces an existing file.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// `name` with the last three characters of its file name replaced by
// `number` in three digits (0 to 999). Throws std::invalid_argument for a
// file name shorter than three characters or a number outside 0..999.
std::filesystem::path NumberedBackupName(const std::filesystem::path& name, int number);

// Renames the existing file `name` (matched ignoring case) to its first free
// numbered name and returns that name; returns nothing when there is no such
// file. Throws FileError when every number is taken or the rename fails.
std::optional<std::filesystem::path> BackupExistingFile(
    const std::filesystem::path& name, const RenameWithoutReplacing& rename = RenameNoReplace);

// Deletes the copy numbered 000 of `name` (matched ignoring case), which frees its name for
// BackupExistingFile; returns the path deleted. Throws FileError when it cannot be deleted.
std::filesystem::path DropOldestBackup(const std::filesystem::path& name);

}  // namespace lumavert
