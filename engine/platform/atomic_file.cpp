/*
 * Replaces files in one step by writing a hidden temporary next to the target and renaming it over
 * the target, and clears away temporaries that an ended run left behind. An AtomicFile is
 * constructed, written to any number of times and committed once; if it is destroyed before that,
 * the temporary is removed. The member temporary_ records whether there is still something to
 * remove, and committed_ blocks further use. The cleanup recognises left-overs purely by the name
 * pattern used at creation, so the two must change together.
 */
#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

namespace fs = std::filesystem;

// For a target IX01.DAT the pattern is ".IX01.DAT.XXXXXX" in the same directory, which keeps the
// later rename within one directory.
FileDescriptor CreateTemporaryBeside(const fs::path& target) {
  // Hidden, and named after the target so a left-over (after a crash) says what it was.
  const fs::path directory = target.parent_path();
  std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkostemp replaces the six X's inside pattern itself, so from here on pattern holds the real
  // file name.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno("Cannot create a temporary file for", target);
  FileDescriptor file(fd, pattern);
  // mkostemp gives 0600; a replaced file keeps its mode, a new one gets the usual 0644.
  struct stat old {};
  // The mask drops the file type bits: a mode of 0100640 becomes 0640. fchmod ignores the umask,
  // so a new file asks for exactly 0644.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  return file;
}

// Makes the rename itself durable; failure here cannot undo the rename, so it is not reported.
void SyncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Members are initialised in the order of their declaration, and each one here uses the one before
// it; reordering them in the class would read an unset member.
AtomicFile::AtomicFile(const fs::path& name)
    : target_(ResolvePathForWriting(name)),
      file_(CreateTemporaryBeside(target_)),
      temporary_(file_.Path()) {}

// The source is left with no temporary name and marked committed, so its destructor unlinks
// nothing and a Write or Commit on it throws.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      file_(std::move(other.file_)),
      temporary_(std::exchange(other.temporary_, {})),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFile::~AtomicFile() { Discard(); }

// Runs from the destructor and from a failed Commit. Clearing the name makes a second call unlink
// nothing, and after a successful Commit the name is already empty.
void AtomicFile::Discard() noexcept {
  try {
    file_.Close();
  } catch (...) {
    // Removing it is all that is left to do.
  }
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void AtomicFile::Write(std::string_view bytes) {
  if (committed_) throw std::logic_error("write after commit to " + target_.string());
  file_.WriteAll(bytes);
}

void AtomicFile::Commit() {
  if (committed_) throw std::logic_error("second commit to " + target_.string());
  // Set before the work starts, so a Commit that fails cannot be retried: the temporary is gone by
  // then, and another call throws std::logic_error.
  committed_ = true;
  try {
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    file_.Sync();
    file_.Close();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      throw FileError::FromErrno("Cannot replace", target_);
    }
  } catch (...) {
    Discard();
    throw;
  }
  // The name no longer belongs to this object; if it stayed, the destructor would try to unlink
  // it.
  temporary_.clear();
  SyncDirectory(target_.parent_path());
}

namespace {

constexpr std::string_view kSuffixCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".NAME.EXT.xxxxxx" as CreateTemporaryBeside names it, for a target the engine writes.
bool IsLeftTemporary(std::string_view name) {
  constexpr std::size_t kSuffix = 7;  // ".xxxxxx"
  // At least 13 characters, so the target part cut out below has five or more and the subtractions
  // cannot wrap.
  if (name.size() < 1 + 5 + kSuffix || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  if (suffix.front() != '.' ||
      suffix.substr(1).find_first_not_of(kSuffixCharacters) != std::string_view::npos) {
    return false;
  }
  // ".IX01.DAT.a1B2c3" has 16 characters; dropping the leading dot and the seven of the suffix
  // leaves the eight of "IX01.DAT".
  const std::string_view target = name.substr(1, name.size() - 1 - kSuffix);
  if (target == "COMMAND.DAT" || target.size() < 5 || target[target.size() - 4] != '.') {
    return false;
  }
  const std::string_view extension = target.substr(target.size() - 3);
  for (const std::string_view kind : {"DAT", "DST", "STK", "SYS", "TIF", "BMP"}) {
    if (extension == kind) return true;
  }
  return false;
}

}  // namespace

// A temporary still being written matches as well, so call this while no AtomicFile is at work in
// the directory. A listing error ends the scan without throwing, and the names removed so far are
// returned.
std::vector<std::string> RemoveLeftTemporaries(const fs::path& directory) {
  std::vector<std::string> removed;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsLeftTemporary(name)) continue;
    std::error_code kind;
    // symlink_status does not follow links, so a symbolic link with a matching name is left alone.
    if (!fs::is_regular_file(it->symlink_status(kind))) continue;
    if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

void WriteFileAtomically(const fs::path& name, std::string_view contents) {
  AtomicFile file(name);
  file.Write(contents);
  file.Commit();
}

}  // namespace lumavert
