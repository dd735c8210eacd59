/*
 * Keeps each setting as one text entry of an INI file, converting between std::string and QString
 * as UTF-8; Write changes the QSettings object, and Flush syncs it with the file.
 */
#include "frontend/base/ui/qsettings_store.h"

#include <QStandardPaths>

namespace lumavert::fe {
namespace {

// QSettings takes the part before the slash as the section: "View" and "Zoom" name the entry Zoom
// under [View].
QString KeyOf(const std::string& group, const std::string& key) {
  return QString::fromStdString(group) + QLatin1Char('/') + QString::fromStdString(key);
}

}  // namespace

QSettingsStore::QSettingsStore(const QString& iniPath) : settings_(iniPath, QSettings::IniFormat) {}

QString QSettingsStore::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ZEB_GUI/LumavertGUI.ini");
}

std::optional<std::string> QSettingsStore::Read(const std::string& group,
                                                const std::string& key) const {
  const QVariant value = settings_.value(KeyOf(group, key));
  // An absent key gives an invalid QVariant, which keeps it apart from a stored empty text.
  if (!value.isValid()) return std::nullopt;
  // An INI value with commas reads back as a list; the profile holds plain texts.
  if (value.typeId() == QMetaType::QStringList) {
    return value.toStringList().join(QLatin1Char(',')).toStdString();
  }
  return value.toString().toStdString();
}

void QSettingsStore::Write(const std::string& group, const std::string& key,
                           const std::string& value) {
  settings_.setValue(KeyOf(group, key), QString::fromStdString(value));
}

}  // namespace lumavert::fe
