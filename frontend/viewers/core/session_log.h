// The engine's session record SESSION.DAT as the session list shows it: read in pieces while the
// engine appends to it, and coloured so that the blocks of one option and the error lines stand
// out. No Qt here; the list view only draws what these classes hold.
//
// Lines are kept as the file's bytes (the engine writes Latin-1 text); a trailing CR is dropped.
// Colour codes: 0 plain, 1 red (a message line and the line above it), 2 green (a block between
// separator lines).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumavert::fe {

inline constexpr int kSessionPlain = 0;
inline constexpr int kSessionRed = 1;
inline constexpr int kSessionGreen = 2;

// The name the engine gives its session record.
inline constexpr const char* kSessionFileName = "SESSION.DAT";

// The session record in `folder`: SESSION.DAT spelt exactly, else the first entry (in byte order)
// whose name matches it ignoring case, else the exact name (to be found once the engine makes it).
// Empty for an empty folder (a document never saved has no folder, hence no record).
std::string FindSessionFile(const std::string& folder);
// Whether the file of `path` is named as a session record (SESSION.DAT, whatever its case).
bool IsSessionFileName(const std::string& path);
// The question before another file (a command file, say) replaces the list's session record.
std::string NotASessionFileQuestion(const std::string& path);

// What the session list reads on each pass: whether the list must start again from the top (first
// reading, a file that became shorter or another file under the same name) and the complete lines
// read since the last pass.
struct SessionLogChunk {
  bool restart = false;
  std::vector<std::string> lines;
};

// Reads what a growing text file gained since the last reading. Only complete lines are taken: a
// line the engine is still writing stays in the file until its line end arrives, so it shows once
// and whole. A replaced file is noticed by its length going down, by its identity (device and
// inode) and by its first line changing (a file rewritten in place under the same inode).
class SessionLogReader {
 public:
  // The lines appended to `path` since the last call. A file that cannot be opened gives nothing
  // and changes nothing, so the next call tries again.
  SessionLogChunk ReadNew(const std::string& path);
  // The next reading starts from the top (another file was chosen).
  void Restart();

 private:
  bool started_ = false;
  std::uint64_t position_ = 0;  // byte after the last complete line taken
  std::uint64_t size_ = 0;      // file length at the last reading
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::string head_;  // the file's first line as read (or its first bytes), to notice rewrites
};

// The colour state of the session list, fed one line at a time. A separator line (seven
// underscores, not at the very start) opens a green block that lasts up to and including the next
// separator line, or up to an empty line or a message line; a message line (seven asterisks, not at
// the very start) is red together with the line above it.
class SessionLineColourer {
 public:
  struct Result {
    std::string shown;  // the line as listed: underscores of a separator line become '-'
    int code = kSessionPlain;
    bool colourPrevious = false;  // the line above takes code kSessionRed
  };

  Result Colour(std::string line);
  void Reset() { state_ = 0; }

 private:
  int state_ = 0;
};

struct SessionLine {
  std::string text;
  int code = kSessionPlain;
};

// The list's items and the colour state that runs through them.
class SessionLines {
 public:
  void Clear();
  // Adds `line` at the end; true when the item above it was recoloured.
  bool Add(std::string line);

  const std::vector<SessionLine>& Items() const { return items_; }
  std::size_t Size() const { return items_.size(); }
  // The index of the longest item (by bytes; the list uses a fixed-pitch font); 0 when empty.
  std::size_t Longest() const { return longest_; }

 private:
  std::vector<SessionLine> items_;
  SessionLineColourer colourer_;
  std::size_t longest_ = 0;
};

// The frame title of a session list: "(" + file + ") Session of " + the document's path or title.
std::string SessionListTitle(const std::string& file, const std::string& documentPathOrTitle);

// Page layout of a printed session list, from the printable area in device units and millimetres.
struct SessionPrintMargins {
  int left = 100, top = 50, right = 50, bottom = 50;  // tenths of a millimetre
};
struct SessionPrintLayout {
  int left = 0, top = 0, right = 0, bottom = 0;  // the print area in device units
  int linesPerPage = 1;
  int pages = 0;
};
SessionPrintLayout ComputeSessionPrintLayout(int widthUnits, int heightUnits, int widthMm,
                                             int heightMm, int lineHeight, std::size_t itemCount,
                                             const SessionPrintMargins& margins = {});

}  // namespace lumavert::fe
