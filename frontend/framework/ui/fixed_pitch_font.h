// A font whose characters all take the same width, for the views that show engine output column
// by column (the session list). The family is picked among the installed ones, since the
// platform's own "fixed" font is not always fixed-pitch (fontconfig may resolve "monospace" to a
// family that does not declare its spacing).
#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <vector>

namespace lumavert::fe {

struct FontFamily {
  std::string name;
  bool fixedPitch = false;
};

// The families tried first, in order: the face the session list was designed for, then the
// fixed-pitch faces of common font packages.
const std::vector<std::string>& PreferredFixedPitchFamilies();

// The fixed-pitch families of `installed` in the order they are tried: those of `preferred` in its
// order, then the others in the order of `installed`.
std::vector<std::string> FixedPitchCandidates(const std::vector<FontFamily>& installed,
                                              const std::vector<std::string>& preferred);

// The installed families with their pitch, as the font database knows them.
std::vector<FontFamily> InstalledFontFamilies();

// A fixed-pitch font of `points` points: the first candidate among the installed families whose
// face really resolves fixed-pitch; none when there is no such family.
std::optional<QFont> FixedPitchFont(int points);

}  // namespace lumavert::fe
