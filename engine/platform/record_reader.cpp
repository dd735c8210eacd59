/*
 * Holds a text as fixed-width records in memory and moves a cursor over them. Open and FromText
 * both feed SplitLines into the private constructor, which pads or cuts the lines, so that Next
 * has only to copy one. position_ counts the records before the cursor and so is also the 1-based
 * number of the record last read. The end of the file is a separate flag, atEnd_, which Next sets
 * without moving position_.
 */
#include "engine/platform/record_reader.h"

#include <stdexcept>
#include <utility>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/whole_file.h"

namespace lumavert {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A text that ends in a line end leaves start at its size, so "a\n" gives one line and not a
  // second, empty one.
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR-LF is skipped as one end, while other neighbouring ends enclose an empty line: "a\r\n\nb"
    // gives "a", "" and "b".
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    start = end + (crLf ? 2 : 1);
  }
  return lines;
}

std::string_view Columns(std::string_view record, int first, int last) {
  if (first < 1) first = 1;
  if (last > static_cast<int>(record.size())) last = static_cast<int>(record.size());
  if (first > last) return {};
  // Columns 2 to 4 of "ABCDE" become substr(1, 3), "BCD". The result is a view, so the record's
  // text must outlive it.
  return record.substr(first - 1, last - first + 1);
}

char Column(std::string_view record, int column) {
  const std::string_view cell = Columns(record, column, column);
  return cell.empty() ? ' ' : cell.front();
}

RecordReader::RecordReader(std::vector<std::string> records, int width, std::filesystem::path path)
    : records_(std::move(records)), current_(width, ' '), path_(std::move(path)), width_(width) {
  for (std::string& record : records_) record.resize(width_, ' ');
}

RecordReader RecordReader::FromText(std::string_view text, int width) {
  if (width < 1) throw std::invalid_argument("record width must be at least 1");
  return RecordReader(SplitLines(text), width, {});
}

RecordReader RecordReader::Open(const std::filesystem::path& name, int width) {
  if (width < 1) throw std::invalid_argument("record width must be at least 1");
  const auto found = FindExistingPath(name);
  if (!found) throw FileError("File " + name.string() + " does not exist");
  return RecordReader(SplitLines(ReadTextFile(*found)), width, *found);
}

bool RecordReader::Next() {
  if (position_ >= RecordCount()) {
    atEnd_ = true;
    current_.assign(width_, ' ');
    return false;
  }
  current_ = records_[position_++];
  return true;
}

std::string RecordReader::PreviousRecord() const {
  if (atEnd_) return std::string(static_cast<std::size_t>(width_), ' ');
  // After the third record is read position_ is 3, so this gives record 2; at the start it asks
  // for -1, which RecordAt answers with blanks.
  return RecordAt(position_ - 1);
}

std::string RecordReader::RecordAt(int number) const {
  if (number < 1 || number > RecordCount())
    return std::string(static_cast<std::size_t>(width_), ' ');
  return records_[static_cast<std::size_t>(number - 1)];
}

bool RecordReader::Backspace() {
  if (atEnd_) {
    atEnd_ = false;
    return true;
  }
  if (position_ == 0) return false;
  // current_ is left alone: Record() keeps the text last read until the next Next().
  --position_;
  return true;
}

void RecordReader::Rewind() {
  position_ = 0;
  atEnd_ = false;
  current_.assign(width_, ' ');
}

}  // namespace lumavert
