// Where the front end keeps its profile settings: texts under a group and a key. The application
// reads and writes through this interface; the GUI backs it with an INI file under the user's
// config folder (QSettings), tests with MemorySettingsStore.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace lumavert::fe {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, none when the key is missing.
  virtual std::optional<std::string> Read(const std::string& group,
                                          const std::string& key) const = 0;
  virtual void Write(const std::string& group, const std::string& key,
                     const std::string& value) = 0;
  // Makes written values permanent (the INI file is written); nothing for a store in memory.
  virtual void Flush() {}
};

class MemorySettingsStore : public SettingsStore {
 public:
  std::optional<std::string> Read(const std::string& group, const std::string& key) const override {
    const auto found = values.find({group, key});
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void Write(const std::string& group, const std::string& key, const std::string& value) override {
    values[{group, key}] = value;
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
};

}  // namespace lumavert::fe
