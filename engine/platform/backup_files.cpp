/*
 * Moves an existing file aside under a numbered name before a new one is written, without ever
 * replacing another file. BackupExistingFile finds the file, gets the numbers in use from a single
 * directory listing, and tries the free ones in rising order. The listing is only a hint: the
 * rename itself refuses an existing name, and the search then moves on to the next number. When no
 * number is left, a caller can free number 000 with DropOldestBackup and call again.
 */
#include "engine/platform/backup_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

namespace fs = std::filesystem;

// Which of the numbered names of `spelling` (see NumberedBackupName) an entry of its folder takes,
// matched as ExistsIgnoringCase matches them, from one listing of the folder instead of a look-up
// per number; nothing when the folder cannot be listed.
std::optional<std::vector<bool>> TakenNumbers(const fs::path& spelling) {
  // The name must have at least three characters, or the subtraction below wraps;
  // BackupExistingFile makes sure of it beforehand. The stem is a view into this string, which
  // therefore has to stay alive and unchanged.
  const std::string file(TrimTrailingSpaces(spelling.filename().string()));
  const std::string_view stem = std::string_view(file).substr(0, file.size() - 3);
  const fs::path folder = spelling.parent_path();
  std::vector<bool> taken(kBackupNumbers, false);
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    // Equal length and an equal stem leave exactly three characters to examine. For SESSION.DAT
    // the stem is "SESSION.", so session.007 goes on and SESSION.0007 does not.
    if (name.size() != file.size() ||
        !EqualIgnoringCase(std::string_view(name).substr(0, stem.size()), stem)) {
      continue;
    }
    int number = 0;
    bool digits = true;
    for (const char c : std::string_view(name).substr(stem.size())) {
      // Other characters make number meaningless, so it serves as an index only while digits is
      // true; three digits give 999 at most, the last element of taken.
      digits = digits && c >= '0' && c <= '9';
      number = 10 * number + (c - '0');
    }
    std::error_code ignored;
    // exists follows symbolic links, so a dangling one is not marked as taken; the rename then
    // reports EEXIST and the next number is tried.
    if (digits && fs::exists(folder / name, ignored))
      taken[static_cast<std::size_t>(number)] = true;
  }
  // A partial listing would show taken names as free, so it is thrown away and the caller looks up
  // each number instead.
  if (error) return std::nullopt;
  return taken;
}

}  // namespace

int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean the flag is not supported; others, EEXIST among them, go straight
  // to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    // Saved first because the unlink that takes back the new link may change errno. The file then
    // keeps just its old name.
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

// SESSION.DAT with 7 gives SESSION.007. The dot plays no part: AB.C with 0 becomes A000.
fs::path NumberedBackupName(const fs::path& name, int number) {
  const std::string file(TrimTrailingSpaces(name.filename().string()));
  if (file.size() < 3) {
    throw std::invalid_argument("no numbered backup name for the short name \"" + file + "\"");
  }
  // The range also guarantees exactly three digits, which with the terminating zero fill the
  // four-character buffer.
  if (number < 0 || number >= kBackupNumbers) {
    throw std::invalid_argument("backup number " + std::to_string(number) + " is not 0 to 999");
  }
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return name.parent_path() / (file.substr(0, file.size() - 3) + digits);
}

std::optional<fs::path> BackupExistingFile(const fs::path& name,
                                           const RenameWithoutReplacing& rename) {
  const fs::path given =
      name.parent_path() / std::string(TrimTrailingSpaces(name.filename().string()));
  // The file found may differ in case from the name given; its own path is what gets renamed,
  // within its own folder.
  const auto existing = FindExistingPath(given);
  if (!existing) return std::nullopt;
  // Numbered names go beside the file actually found, spelt as the caller spells them.
  const fs::path spelling = existing->parent_path() / given.filename();
  NumberedBackupName(spelling, 0);  // refuses a name too short to number
  const std::optional<std::vector<bool>> taken = TakenNumbers(spelling);
  for (int number = 0; number < kBackupNumbers; ++number) {
    const fs::path candidate = NumberedBackupName(spelling, number);
    // With 000 and 001 taken, the first rename tried is to 002.
    if (taken ? (*taken)[static_cast<std::size_t>(number)] : ExistsIgnoringCase(candidate)) {
      continue;
    }
    const int error = rename(*existing, candidate);
    if (error == 0) return candidate;
    if (error == EEXIST) continue;  // appeared since the check: never replace it
    // Errors other than EEXIST would not be cured by another number, so the search stops here.
    throw FileError("Cannot rename " + existing->string() + " to " + candidate.string() + ": " +
                    std::strerror(error));
  }
  throw BackupNamesExhausted("Cannot keep a copy of " + existing->string() + ": all backup names " +
                             NumberedBackupName(spelling, 0).filename().string() + " to " +
                             NumberedBackupName(spelling, kBackupNumbers - 1).filename().string() +
                             " are taken; the file was left in place");
}

fs::path DropOldestBackup(const fs::path& name) {
  const fs::path given =
      name.parent_path() / std::string(TrimTrailingSpaces(name.filename().string()));
  const fs::path oldest = NumberedBackupName(given, 0);
  // If nothing matches, the plain name is kept so that the error below can say which file was
  // wanted.
  const fs::path found = FindExistingPath(oldest).value_or(oldest);
  std::error_code error;
  // remove returns false without setting an error when the file does not exist, hence both tests
  // and the separate message.
  if (!fs::remove(found, error) || error) {
    throw FileError("Cannot delete " + found.string() + ": " +
                    (error ? error.message() : std::string("no such file")));
  }
  return found;
}

}  // namespace lumavert
