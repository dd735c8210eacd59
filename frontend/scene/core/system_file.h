// The system view's system files (*.sys): the parameter lines of a geometric-optical system,
// read back only by the front end (the engine gets its systems inside COMMAND.DAT and keeps its
// own XXXX.SYS files, with header, separator and trailer, which are no files of this kind).
//
// Layout, no header and no closing line: the first two parameter lines that the system model
// writes for its groups, then for each surface (objects 1 and on of the view's list) a surface
// line "**** Surface #NN:   Type: X…#" followed by the parameter lines its model writes. Lengths
// are written in wavelengths ("lambda"). NN is the surface's position in the list plus one; X is
// the type letter of its model key. The type letter stands at index 26, in the value field that
// the block reader takes from index 25 on, so the surface line takes the place of the system
// model's type line for that surface.
//
// Files are read with any line end and written whole with LF, to a temporary name renamed into
// place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumavert::fe {

class CModel3D;
class CObjectList;

// "**** Surface #%.2d:   Type: %-48.48s#" of the number and the type letter.
std::string FormatSurfaceLine(int number, const std::string& typeLetter);
// Whether `line` is a surface line: it starts with "**** Surface #" and has a parameter line's
// layout.
bool IsSurfaceLine(const std::string& line);

// "D", "A", "M" and "G" for the surface keys "Destination", "Aperture", "Mirror" and "Glass";
// empty for any other key.
std::string SurfaceTypeLetter(const std::string& key);

// Appends for each surface (objects 1 and on) its type line, made by `typeLine` from the
// surface's number (its position in the list plus one), key and type letter, and the lines its
// model writes in wavelengths. A surface whose key has no type letter repeats the type line
// before it (an empty line when no typed surface came before).
using SurfaceTypeLineFormat =
    std::function<std::string(int number, const std::string& key, const std::string& letter)>;
void AppendSurfaceBlocks(const CObjectList& objects, std::vector<std::string>& lines,
                         const SurfaceTypeLineFormat& typeLine);

// The lines of the file. A surface whose key has no type letter repeats the surface line before
// it (an empty line when no typed surface came before).
std::vector<std::string> FormatSystemFile(CModel3D& systemModel, const CObjectList& objects);

enum class SystemFileWrite { kWritten, kNoSystemModel, kCannotCreate };

// Writes the file whole. Without a system model nothing is touched (the caller logs why); a file
// that cannot be written is reported in the message box "Can't create file " with the path and
// an existing file stays as it was.
SystemFileWrite WriteSystemFile(const std::string& path, CModel3D* systemModel,
                                const CObjectList& objects);

// The index of the first line that does not fit the layout, or -1 when all fit. The first two
// lines must be parameter lines (':' in column 25, '#' from column 75 on, no '!' or '$' in column
// 1) and not surface lines; every later line a parameter line, a surface line or empty. An empty
// file has no first line: 0.
int FindLineOutOfLayout(const std::vector<std::string>& lines);

// Reads the lines of the file at `path` for the system model's read-back (SetLumavertPars).
// False, with a message box and `lines` left empty, when the file cannot be opened ("Can't open
// file " with the path) or does not have the layout (the path, the line number and the line), so
// that nothing is changed by a foreign file.
bool ReadSystemFile(const std::string& path, std::vector<std::string>& lines);

}  // namespace lumavert::fe
