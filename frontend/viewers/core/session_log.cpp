/*
 * Feeds a list view from a text file that the engine is still writing. SessionLogReader remembers
 * a byte position and a sample of the file between calls and hands out only complete new lines,
 * with a flag when the list must start over. SessionLines needs its lines one at a time in file
 * order, since SessionLineColourer decides each colour from the state that earlier lines left.
 * Free functions find the file in a folder, word its titles and work out the printed pages.
 */
#include "frontend/viewers/core/session_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/text.h"

namespace lumavert::fe {

namespace {

// ReadNew compares just this many leading bytes between passes, so the check stays one small read
// however long the record grows.
constexpr std::size_t kHeadBytes = 256;
constexpr std::size_t kReadBlock = 1 << 16;

// Closes the descriptor on every way out.
class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

  // Bytes from `offset` up to `limit` bytes or the end of the file, whichever comes first.
  std::string ReadFrom(std::uint64_t offset, std::uint64_t limit = UINT64_MAX) const {
    std::string data;
    std::string block(kReadBlock, '\0');
    while (data.size() < limit) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, limit - data.size()));
      const ssize_t got =
          ::pread(fd_, block.data(), want, static_cast<off_t>(offset + data.size()));
      // End of file and a read error both end the loop; the caller gets what was read so far.
      // pread takes its own offset, so the head and tail reads do not disturb each other.
      if (got <= 0) break;
      data.append(block.data(), static_cast<std::size_t>(got));
    }
    return data;
  }

 private:
  int fd_;
};

bool ContainsFrom(std::string_view line, std::string_view run, std::size_t from) {
  const std::size_t at = line.find(run, from);
  return at != std::string_view::npos;
}

}  // namespace

bool IsSessionFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string expected = kSessionFileName;
  // The size test must come first, because std::equal reads as many characters of `expected` as
  // `name` has.
  return name.size() == expected.size() &&
         std::equal(name.begin(), name.end(), expected.begin(), [](char a, char b) {
           // Only the path's character is raised, as the expected name is all capitals already.
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

std::string NotASessionFileQuestion(const std::string& path) {
  return path + " is not a session record (" + kSessionFileName +
         ").\nShow it in the session list all the same?";
}

std::string FindSessionFile(const std::string& folder) {
  if (folder.empty()) return {};
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  const std::string exact = prefix + kSessionFileName;
  struct stat info {};
  if (::stat(exact.c_str(), &info) == 0) return exact;
  std::string match;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // readdir gives entries in no fixed order, so the smallest name is kept to make the choice
      // repeatable: "Session.dat" wins over "session.dat" because 'S' sorts before 's'.
      if (EqualIgnoringCase(name, kSessionFileName) && (match.empty() || name < match)) {
        match = name;
      }
    }
    ::closedir(dir);
  }
  return prefix + (match.empty() ? std::string(kSessionFileName) : match);
}

SessionLogChunk SessionLogReader::ReadNew(const std::string& path) {
  SessionLogChunk chunk;
  if (path.empty()) return chunk;
  const FileHandle file(path);
  struct stat info {};
  // Returns before any member is touched. fstat asks the open descriptor, so size, identity and
  // contents belong to one file even if the path is renamed meanwhile.
  if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0) return chunk;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const auto device = static_cast<std::uint64_t>(info.st_dev);
  const auto inode = static_cast<std::uint64_t>(info.st_ino);
  const std::string head = file.ReadFrom(0, kHeadBytes);

  // A file that only grew still begins with what it began with before.
  const bool replaced = !started_ || size < size_ || device != device_ || inode != inode_ ||
                        head.compare(0, head_.size(), head_) != 0;
  if (replaced) {
    chunk.restart = true;
    started_ = true;
    position_ = 0;
    size_ = 0;
    device_ = device;
    inode_ = inode;
  }
  // Stored on every pass, so the sample of a file still shorter than kHeadBytes grows with it; the
  // comparison covers only as many bytes as the older sample held.
  head_ = head;
  if (!replaced && size == size_) return chunk;

  const std::string data = file.ReadFrom(position_);
  // Counts the bytes really read, not the size from fstat, because the engine may append between
  // the two calls.
  size_ = position_ + data.size();
  const std::size_t lastEnd = data.rfind('\n');
  // position_ stays put, so the unfinished line is read again from its first byte next time.
  if (lastEnd == std::string::npos) return chunk;
  std::size_t start = 0;
  while (start <= lastEnd) {
    const std::size_t end = data.find('\n', start);
    std::size_t length = end - start;
    // The length test keeps data[end - 1] inside this line when the line is empty.
    if (length > 0 && data[end - 1] == '\r') --length;
    chunk.lines.emplace_back(data, start, length);
    start = end + 1;
  }
  // With "ab\r\ncd" read from 0, lastEnd is 3: "ab" is handed out, position_ becomes 4 and size_
  // 6, and "cd" waits for its line end.
  position_ += lastEnd + 1;
  return chunk;
}

void SessionLogReader::Restart() {
  // Clearing started_ alone forces a restart, so device_ and inode_ can keep their old values
  // until ReadNew overwrites them.
  started_ = false;
  position_ = 0;
  size_ = 0;
  head_.clear();
}

// On entry state_ is 0 or kSessionGreen. The search from index 1 leaves a line of exactly seven
// marks unrecognised, while eight match.
SessionLineColourer::Result SessionLineColourer::Colour(std::string line) {
  Result result;
  // Neither run is recognised at the very start of a line.
  if (ContainsFrom(line, "_______", 1)) {
    std::replace(line.begin(), line.end(), '_', '-');
    // The negative value marks a closing separator: abs still yields green for this line, then the
    // last test resets the state. Separator, text, separator gives codes 2, 2, 2, and the next
    // ordinary line gets 0.
    state_ = state_ != 0 ? -kSessionGreen : kSessionGreen;
  } else if (ContainsFrom(line, "*******", 1)) {
    state_ = kSessionRed;
  } else if (line.empty()) {
    state_ = 0;
  }
  result.shown = std::move(line);
  result.code = std::abs(state_);
  result.colourPrevious = state_ == kSessionRed;
  if (state_ != kSessionGreen) state_ = 0;
  return result;
}

void SessionLines::Clear() {
  items_.clear();
  colourer_.Reset();
  longest_ = 0;
}

bool SessionLines::Add(std::string line) {
  SessionLineColourer::Result result = colourer_.Colour(std::move(line));
  const bool recolour = result.colourPrevious && !items_.empty();
  // Overwrites whatever code the item had, green included.
  if (recolour) items_.back().code = kSessionRed;
  items_.push_back({std::move(result.shown), result.code});
  // Runs after the push, so items_[longest_] exists even for the first line. On a tie the earlier
  // item stays the longest.
  if (items_.back().text.size() > items_[longest_].text.size()) longest_ = items_.size() - 1;
  return recolour;
}

std::string SessionListTitle(const std::string& file, const std::string& documentPathOrTitle) {
  return "(" + file + ") Session of " + documentPathOrTitle;
}

SessionPrintLayout ComputeSessionPrintLayout(int widthUnits, int heightUnits, int widthMm,
                                             int heightMm, int lineHeight, std::size_t itemCount,
                                             const SessionPrintMargins& margins) {
  SessionPrintLayout layout;
  // Margins are tenths of a millimetre, hence the factor 10; the lower bound of 1 prevents a
  // division by zero. A width of 4200 units over 210 mm turns a left margin of 100 into 100 * 4200
  // / 2100 = 200 units.
  const int perTenthX = std::max(widthMm, 1) * 10;
  const int perTenthY = std::max(heightMm, 1) * 10;
  layout.left = margins.left * widthUnits / perTenthX;
  layout.right = widthUnits - margins.right * widthUnits / perTenthX;
  layout.top = margins.top * heightUnits / perTenthY;
  layout.bottom = heightUnits - margins.bottom * heightUnits / perTenthY;
  // A page too small for a header and a footer still carries one line.
  layout.linesPerPage = std::max((layout.bottom - layout.top) / std::max(lineHeight, 1) - 2, 1);
  const auto count = static_cast<long long>(itemCount);
  // Rounds up: 101 items at 50 lines a page need 3 pages, and an empty list needs 0.
  layout.pages =
      static_cast<int>(count / layout.linesPerPage + (count % layout.linesPerPage != 0 ? 1 : 0));
  return layout;
}

}  // namespace lumavert::fe
