// Reading a file whole, for the readers that parse its text in memory.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace lumavert
