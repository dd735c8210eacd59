// Reading a file whole, for the readers that parse its text in memory.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

namespace lumavert {

// Every byte of the file at `path` (taken as given, no case matching). A directory, a file that
// cannot be opened and a read that fails part way are thrown as a FileError naming the file and
// the reason. A file stream's buffer throws std::ios_base::failure on a failed read (a directory
// opens without complaint and fails at its first read), which an istreambuf_iterator or a bare
// sbumpc would carry out of the reader; every whole-file read goes through here instead.
std::string ReadWholeFile(const std::filesystem::path& path);

// The text of a text file the engine reads (a command, settings, system, stack, coefficient or
// object file): every byte but a leading byte-order mark, which an editor may have saved.
std::string ReadTextFile(const std::filesystem::path& path);

// The same for a text file read as a stream from its start (a TEMP data file of FMAN, an FDTD
// text file): a leading byte-order mark is read past, any other start is left to be read.
void SkipByteOrderMark(std::istream& in);

// Whether a text file whose first line is `firstLine` was saved as UTF-16 (an editor's "Unicode"):
// it starts with a UTF-16 byte-order mark, or holds a zero byte, which every character of plain
// text in UTF-16 brings. No line of such a file reads as it was written.
bool SavedAsUtf16(std::string_view firstLine);

}  // namespace lumavert
