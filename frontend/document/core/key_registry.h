// The option keys of the loaded models (BEAM, LENS, PLOT ...) and "QUIT": with them the front end
// recognises the key lines of a command-file text, divides the text into key blocks (one per
// object, then the QUIT block), finds the block around a caret position, and gives the script
// view the styles in which it draws keys, prompts and line numbers.
//
// A key line holds a registered key followed by a blank at index 25 or later (behind the ':' of
// column 25). Keys are visited in a fixed order, so that the first match is always the same: 17
// buckets in ascending order (bucket = hash % 17, hash = h * 33 + character over the key, 32-bit),
// the most recently added key first within a bucket; a key registered again keeps its place.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/base/core/rgb.h"
#include "frontend/base/core/script_text.h"

namespace lumavert::fe {

// Font flags of a style as the script view applies them.
enum KeyStyleFlag : std::uint16_t {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleStrikeOut = 8,
};

struct CKeyStyle {
  // Black on white: the core's stand-in for the system's window colours, which the ui passes in.
  Rgb text{0, 0, 0};
  Rgb background{255, 255, 255};
  std::uint16_t flags = 0;

  bool operator==(const CKeyStyle&) const = default;
};

class CKeyRegistry {
 public:
  static constexpr int kBuckets = 17;

  // The style table: entry 0 `defaultStyle` (the system's window colours), then the prompt,
  // line-number, marked, key and second key styles. No keys.
  explicit CKeyRegistry(const CKeyStyle& defaultStyle = CKeyStyle());

  // The index of the first equal style, or of a new entry; a non-empty name is registered as a
  // key of that style.
  int AddStyle(const std::string& name, Rgb text, Rgb background, std::uint16_t flags);
  // Registers `key` with `style` (0 <= style < style count, key not empty) and, when `alias` is
  // not empty, the alias text that a key line must also hold (at a position above 0). Returns
  // the style, or 0 when nothing was registered.
  int SetKey(const std::string& key, int style, const std::string& alias);
  // Forgets every key, alias and heading; the styles stay.
  void RemoveAllKeys();
  // The key's style, 0 for an unknown key.
  int LookupStyleIndex(const std::string& key) const;
  // A copy of entry `index`, or of entry 0 outside the table.
  CKeyStyle GetStyle(int index) const;
  int GetStyleCount() const { return static_cast<int>(styles_.size()); }

  // The position of the first key (in visiting order) that `line` holds followed by a blank,
  // searched from `from`; -1 when none (or for a line shorter than 26 characters). The key found
  // becomes the current key.
  int MatchKey(const std::string& line, int from);
  // MatchKey on line `line` of `text`, for a key that reads as a key where it stands. A value
  // that reads like a key (a system named LENS, a plot titled PLOT) opens no block: a key with
  // headings registered (AddHeading) is taken only on a line in a key line's place - right after
  // a $-line, with the units field, under one of the key's headings, or as the QUIT line - and
  // -1 is returned elsewhere. A remark ('!' in column 1) holds no key, whatever it ends with.
  int MatchKeyAt(const CScriptText& text, int line, int from);
  // A prompt under which `key` opens its block (the models' key comments); with `asEnding`, any
  // prompt that ends in the heading after a blank (the system's numbered type lines).
  void AddHeading(const std::string& key, const std::string& heading, bool asEnding = false);
  // A prompt of a value line (the models' line comments): a line under it that no key's
  // heading also names is a value line, whatever word its value is.
  void AddValueHeading(const std::string& heading);
  bool IsValueHeading(const std::string& prompt) const;

  // Counting key lines from `fromLine` from 0: the block of key line n up to the block start of
  // key line n + count. False when there is no such block.
  bool FindKeyLine(const CScriptText& text, int n, int& blockStart, int& keyLine, int& blockEnd,
                   int fromLine, int count);
  // The number of key lines minus 1; `blockIndex` (when given) receives the index of the key
  // whose block holds `line` (-1 above the first block; left as it was in the last block).
  int CountKeyLinesBefore(const CScriptText& text, int line, int* blockIndex);
  // The n-th key line (from 1) between the bounds, and the position of its key; (-1, -1) when
  // there is none.
  TextPos FindNthKeyForward(const CScriptText& text, int n, const TextPos* start,
                            const TextPos* end);
  TextPos FindNthKeyBackward(const CScriptText& text, int n, const TextPos* upper,
                             const TextPos* lower);
  // The key of the block around `position` with the block's start, key line and end; "YYYY" in
  // the header (block start 0, key line -1); "!" + key for a last block that QUIT does not
  // close. That is also shown in a message box (unless `warn` is false), once until
  // ResetLastKeyWarning is called, so a caret moving through the block does not raise it again
  // and again.
  std::string GetLastKey(const CScriptText& text, TextPos position, int& blockStart, int& keyLine,
                         int& blockEnd, bool warn = true);
  void ResetLastKeyWarning() { lastKeyWarned_ = false; }

  const std::string& GetCurrentKey() const { return currentKey_; }
  const std::string& GetCurrentSubkey() const { return currentSubkey_; }
  // The bucket of a key in the visiting order.
  static int BucketOf(const std::string& key);

  int keyStyleIndex = 0;
  int secondKeyStyleIndex = 0;
  int markedStyleIndex = 0;
  int promptStyleIndex = 0;
  int lineNumberStyleIndex = 0;

 private:
  void AddKey(const std::string& key, int style);

  std::unordered_map<std::string, int> styleOfKey_;
  std::unordered_map<std::string, std::string> aliasOfKey_;
  struct Heading {
    std::string prompt;
    bool asEnding = false;
    bool operator==(const Heading&) const = default;
  };
  std::unordered_map<std::string, std::vector<Heading>> headingsOfKey_;
  std::unordered_set<std::string> valueHeadings_;
  std::vector<std::string> buckets_[kBuckets];  // newest first
  std::string currentKey_;
  std::string currentSubkey_;
  std::vector<CKeyStyle> styles_;
  bool lastKeyWarned_ = false;
};

}  // namespace lumavert::fe
