/*
 * Writes LF-ended records through a file descriptor and remembers the offset at which each began,
 * so that StepBack can remove records by truncating the file. Both write methods go through
 * Append, which alone adds bytes and moves end_; a complete record then turns lineStart_ into an
 * entry of recordStarts_. A failed append fills failure_, which the other methods test before they
 * touch the file.
 */
#include "engine/platform/record_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

// One stored offset has to stand for one line of the file, or stepping back by records would not
// match its lines.
void RefuseLineEnds(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("a record cannot contain a line end");
  }
}

}  // namespace

RecordWriter::RecordWriter(const std::filesystem::path& name, Mode mode)
    : file_(FileDescriptor::Open(ResolvePathForWriting(name),
                                 O_RDWR | O_CREAT | (mode == Mode::kAppend ? 0 : O_TRUNC),
                                 "Cannot open")) {
  end_ = file_.Size();
  file_.Truncate(end_);  // puts the write position at the end
  // Appended records start on a line of their own, even after a last line without its end.
  char last = '\n';
  if (end_ > 0 && ::pread(file_.Get(), &last, 1, end_ - 1) == 1 && last != '\n') Append("\n");
  // Set after the added line end, which thus belongs to the old contents: for a file holding "ab",
  // end_ and lineStart_ are both 3 and StepBack cannot reach below that.
  lineStart_ = end_;
}

RecordWriter::~RecordWriter() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers who care call Close() themselves.
  }
}

void RecordWriter::Append(std::string_view text) {
  try {
    file_.WriteAll(text);
  } catch (const FileError& error) {
    failure_ = error.what();
    throw;
  }
  end_ += static_cast<off_t>(text.size());
}

void RecordWriter::Write(std::string_view text) {
  RefuseLineEnds(text);
  if (Broken()) return;
  Append(std::string(text) + '\n');
  recordStarts_.push_back(lineStart_);
  lineStart_ = end_;
  lineOpen_ = false;
}

void RecordWriter::WritePartial(std::string_view text) {
  RefuseLineEnds(text);
  if (Broken()) return;
  Append(text);
  lineOpen_ = true;
}

void RecordWriter::StepBack(int records) {
  if (records < 0 || records > RecordsWritten()) {
    throw std::out_of_range("cannot step back over " + std::to_string(records) + " records of " +
                            Path().string() + ": " + std::to_string(RecordsWritten()) + " written");
  }
  if (Broken()) return;
  // After records "ab" and "cd" and a partial "x", the starts are 0 and 3 and lineStart_ is 6.
  // StepBack(1) cuts the file to 3 bytes, StepBack(0) to 6, dropping only the "x".
  const off_t target = records == 0
                           ? lineStart_
                           : recordStarts_[recordStarts_.size() - static_cast<size_t>(records)];
  file_.Truncate(target);
  recordStarts_.resize(recordStarts_.size() - static_cast<size_t>(records));
  end_ = lineStart_ = target;
  lineOpen_ = false;
}

void RecordWriter::Close() {
  if (!file_.IsOpen()) return;
  if (Broken()) {
    // What reached the disk stays; the reason was reported at the failed write.
    try {
      file_.Close();
    } catch (const FileError&) {
    }
    return;
  }
  // If this write fails, failure_ is set before the exception leaves, so a second Close, such as
  // the destructor's, takes the branch above.
  if (lineOpen_) Write("");
  file_.Sync();
  file_.Close();
}

void RecordWriter::Discard() {
  if (!file_.IsOpen()) return;
  const std::filesystem::path path = file_.Path();
  try {
    file_.Close();
  } catch (const FileError&) {
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace lumavert
