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

std::string ChooseFixedPitchFamily(const std::vector<FontFamily>& installed,
                                   const std::vector<std::string>& preferred) {
  const auto fixed = [&](const std::string& name) {
    return std::any_of(installed.begin(), installed.end(), [&](const FontFamily& family) {
      return family.fixedPitch && family.name == name;
    });
  };
  for (const std::string& name : preferred) {
    if (fixed(name)) return name;
  }
  const auto first = std::find_if(installed.begin(), installed.end(),
                                  [](const FontFamily& family) { return family.fixedPitch; });
  return first == installed.end() ? std::string() : first->name;
}

std::vector<FontFamily> InstalledFontFamilies() {
  std::vector<FontFamily> families;
  for (const QString& name : QFontDatabase::families()) {
    families.push_back({name.toStdString(), QFontDatabase::isFixedPitch(name)});
  }
  return families;
}

std::optional<QFont> FixedPitchFont(int points) {
  const std::string family =
      ChooseFixedPitchFamily(InstalledFontFamilies(), PreferredFixedPitchFamilies());
  if (family.empty()) return std::nullopt;
  QFont font(QString::fromStdString(family), points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // The database's word is checked against the face the font really resolves to.
  if (!QFontInfo(font).fixedPitch()) return std::nullopt;
  return font;
}

}  // namespace lumavert::fe
