// The text of a message box laid out in lines, so that a box breaks a long folder path between
// its folders and never in the middle of a name (a box left to itself breaks a word that does not
// fit anywhere). Standard library only.
#pragma once

#include <cstddef>
#include <string>

namespace lumavert::fe {

// The columns a message box's line keeps to, so that the box lays it out as given.
inline constexpr std::size_t kBoxColumns = 56;

// The text of a message box laid out in lines of at most `columns` characters, so that the box
// breaks a folder path between its folders and never in the middle of a name: a line longer than
// that is broken at its last blank (which the break replaces) or after its last '/' that keeps
// it within the columns. A word longer than a line stands alone on its line. Line ends of the
// text are kept.
std::string WrapForBox(const std::string& text, std::size_t columns = kBoxColumns);

}  // namespace lumavert::fe
