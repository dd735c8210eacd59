// Names the user gives that become files of the working subdirectory (stored beams, object,
// coefficient, stack, system, TEMP and FDTD files).
//
// A name is four characters of an answer or a COMMAND.DAT line. It is cut to the file's stem:
// the blanks around it go (they pad the field), an ending that spells the file's own extension
// goes (a recorded "QVA.DST" reads back as "QVA."), and the engine's names are in capitals. The
// stem must then stay a plain name inside the working subdirectory: not empty, no leading point
// (it would hide the file, and ".AAA" and ".BBB" would both end up as ".DST"), no "/" or "\"
// (which would reach another folder) and no control character. Two different stems always give
// two different files, since nothing but the padding and an ending of the extension is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumavert {

// The stem of `name` with its blanks cut off and, when what follows the first point spells the
// start of `extension` ("." or ".D" of ".DAT"), from that point on.
std::string FileStem(std::string_view name, std::string_view extension);

// The engine's file for a four-character name: its stem in capitals followed by `extension`.
// ShortFileName("ix01", ".DAT") is "IX01.DAT", ShortFileName("QVA ", ".TIF") "QVA.TIF",
// ShortFileName("AB.D", ".DST") "AB.DST".
std::string ShortFileName(std::string_view name, std::string_view extension);

// Why `file` (a stem and its extension) cannot be a file of the working subdirectory, or
// nothing when it can: an empty stem, a leading point, a "/" or "\", a control character.
std::optional<std::string> FileNameFault(std::string_view file, std::string_view extension);

}  // namespace lumavert
