// Writing text records to a log or a recorded command file.
//
// Every record is handed to the system as soon as it is complete, and every
// partial line as soon as it is written, so a crash of the program loses
// nothing already written (SESSION.DAT, SIGNALS.DAT, a recorded COMMAND.DAT).
// Lines end with LF.
//
// A partial line stays open for the rest of its record: a prompt written
// with WritePartial and the answer written with Write make one record, as
// Fortran's "$" edit descriptor leaves the line open for the typed answer.
//
// StepBack(n) takes back the last n complete records, and any partial line
// after them, so that the file holds exactly what it held before they were
// written: a cancelled option's echo lines disappear from the recording.
//
// A write that fails (a full disk, a file size limit) marks the writer broken:
// that write throws FileError, and every later write, step back and close
// skips the file quietly, so that the program can still close its other files
// and say why it stopped instead of failing again on the same file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_descriptor.h"

namespace lumavert {

class RecordWriter {
 public:
  enum class Mode {
    kReplace,  // a new file, or an existing one emptied
    kAppend,   // records go after the existing contents (on a line of their own), which
               // cannot be stepped back over
  };

  // Opens the file named (an existing match of another case is reused, see
  // ResolvePathForWriting). Throws FileError when it cannot be opened.
  explicit RecordWriter(const std::filesystem::path& name, Mode mode = Mode::kReplace);
  // Closes like Close(), but never throws.
  ~RecordWriter();
  RecordWriter(RecordWriter&&) noexcept = default;
  RecordWriter& operator=(RecordWriter&&) noexcept = default;

  // Ends the current line with `text`: a whole record, or the rest of an open
  // partial line. Records cannot hold line ends (std::invalid_argument).
  void Write(std::string_view text);
  // Writes `text` and leaves the line open.
  void WritePartial(std::string_view text);
  // Takes back the last `records` complete records and any open partial line.
  // Asking for more records than this writer has written is refused with
  // std::out_of_range and changes nothing.
  void StepBack(int records);

  // Complete records written through this writer and not taken back.
  int RecordsWritten() const { return static_cast<int>(recordStarts_.size()); }
  bool LineOpen() const { return lineOpen_; }
  // Whether a write has failed, and its reason (empty while the writer is sound).
  bool Broken() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  const std::filesystem::path& Path() const { return file_.Path(); }

  // Ends an open partial line (it becomes a record), syncs and closes.
  void Close();
  // Closes without syncing and removes the file: for a file the caller does not keep, whose
  // contents need not reach the disk. Never throws; a file already gone is no fault.
  void Discard();

 private:
  void Append(std::string_view text);

  FileDescriptor file_;
  std::vector<off_t> recordStarts_;  // offset of each complete record
  off_t lineStart_ = 0;              // offset where the current line begins
  off_t end_ = 0;
  bool lineOpen_ = false;
  std::string failure_;
};

}  // namespace lumavert
