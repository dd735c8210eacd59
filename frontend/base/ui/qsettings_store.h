// The profile settings in an INI file through QSettings: groups are INI sections, values texts.
// The default file is <config>/ZEB_GUI/LumavertGUI.ini under the user's config folder
// (XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <QSettings>
#include <QString>

#include "frontend/base/core/settings_store.h"

namespace lumavert::fe {

class QSettingsStore : public SettingsStore {
 public:
  explicit QSettingsStore(const QString& iniPath);

  // The default file of the current user.
  static QString DefaultPath();

  std::optional<std::string> Read(const std::string& group, const std::string& key) const override;
  void Write(const std::string& group, const std::string& key, const std::string& value) override;
  void Flush() override { settings_.sync(); }

 private:
  mutable QSettings settings_;
};

}  // namespace lumavert::fe
