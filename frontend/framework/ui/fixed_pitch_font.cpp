/*
 * Picks a font for column-aligned text by narrowing down the installed families. FixedPitchFont
 * takes the list from the font database, FixedPitchCandidates filters and orders it without
 * touching the database, and the candidates are then tried as real fonts until one resolves to
 * fixed pitch.
 */
#include "frontend/framework/ui/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>

namespace lumavert::fe {

const std::vector<std::string>& PreferredFixedPitchFamilies() {
  static const std::vector<std::string> families = {
      "Courier New", "DejaVu Sans Mono", "Liberation Mono", "Nimbus Mono PS",
      "Noto Mono",   "Courier",          "FreeMono"};
  return families;
}

std::vector<std::string> FixedPitchCandidates(const std::vector<FontFamily>& installed,
                                              const std::vector<std::string>& preferred) {
  std::vector<std::string> fixed;
  for (const FontFamily& family : installed) {
    if (family.fixedPitch) fixed.push_back(family.name);
  }
  // Stable: the preferred families move to the front in their order, the others keep theirs.
  const auto rank = [&](const std::string& name) {
    // A name not in `preferred` ranks past its end, so all such names tie: with the seven built-in
    // families "Courier New" is 0, "Courier" 5 and an unlisted family 7.
    return std::find(preferred.begin(), preferred.end(), name) - preferred.begin();
  };
  std::stable_sort(fixed.begin(), fixed.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  return fixed;
}

std::vector<FontFamily> InstalledFontFamilies() {
  std::vector<FontFamily> families;
  for (const QString& name : QFontDatabase::families()) {
    families.push_back({name.toStdString(), QFontDatabase::isFixedPitch(name)});
  }
  return families;
}

std::optional<QFont> FixedPitchFont(int points) {
  for (const std::string& family :
       FixedPitchCandidates(InstalledFontFamilies(), PreferredFixedPitchFamilies())) {
    QFont font(QString::fromStdString(family), points);
    // The hint only steers the substitution when the family itself cannot be matched.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The database's word is checked against the face the font really resolves to.
    if (QFontInfo(font).fixedPitch()) return font;
  }
  return std::nullopt;
}

}  // namespace lumavert::fe
