// Reading a text file record by record, the way the engine reads COMMAND.DAT,
// SETTINGS.LOG and the system and stack files.
//
// Every record has exactly the reader's width: shorter lines are padded with
// blanks, longer ones are cut, so column tests never run off a line. LF,
// CR-LF and lone CR all end a line; a last line without an ending still
// counts, and an empty file has no records. The files are small, so the
// whole file is read at open and positioning is exact.
//
// Position follows sequential-file rules: Next() reads the record after the
// current position; Backspace() steps back over the record last read (at the
// start it does nothing); after Next() has met the end of the file, one
// Backspace() only clears the end-of-file state, so the next Next() meets the
// end again, and a second one steps back over the last record.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumavert {

inline constexpr int kCommandRecordWidth = 80;
inline constexpr int kSettingsRecordWidth = 75;

class RecordReader {
 public:
  // Opens an existing file, matched ignoring case. Throws FileError when it
  // does not exist or cannot be read; std::invalid_argument for width < 1.
  static RecordReader Open(const std::filesystem::path& name, int width = kCommandRecordWidth);
  // Records from text already in memory (a Fortran internal file).
  static RecordReader FromText(std::string_view text, int width = kCommandRecordWidth);

  // Reads the next record into Record(); false at the end of the file.
  bool Next();
  // Steps back one record; false when already at the start.
  bool Backspace();
  void Rewind();

  // The record last read by Next() (blank before the first read and after the end).
  const std::string& Record() const { return current_; }
  // The record just before the current position's last record, that is before the record last
  // read by Next(); blank when there is none (at the start, or before the first record).
  std::string PreviousRecord() const;
  // Record `number` (1-based) of the file, wherever the position is; blank outside the file.
  std::string RecordAt(int number) const;
  // True when the last Next() met the end of the file.
  bool AtEnd() const { return atEnd_; }
  // 1-based number of the record last read, i.e. the records before the
  // current position (0 at the start; the number of records at the end).
  int RecordNumber() const { return position_; }
  int RecordCount() const { return static_cast<int>(records_.size()); }
  int Width() const { return width_; }
  // The file actually opened (empty for FromText).
  const std::filesystem::path& Path() const { return path_; }

 private:
  RecordReader(std::vector<std::string> records, int width, std::filesystem::path path);

  std::vector<std::string> records_;
  std::string current_;
  std::filesystem::path path_;
  int width_;
  int position_ = 0;
  bool atEnd_ = false;
};

// Splits text into lines at LF, CR-LF or CR, without the line ends.
std::vector<std::string> SplitLines(std::string_view text);

// Columns first to last (1-based, inclusive) of a record, as Fortran's
// record(first:last); the part outside the record is left off, so a range
// beyond the end gives a shorter or empty text, never an access outside.
std::string_view Columns(std::string_view record, int first, int last);
// Column `column` (1-based) of a record, blank when outside it.
char Column(std::string_view record, int column);

}  // namespace lumavert
