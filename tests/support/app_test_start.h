// What the tests of the whole application share: document hooks that accept every question (the
// wavelength 0.5 mm) and start options with a profile in a temporary folder whose model folder is
// given.
#pragma once

#include <string>
#include <vector>

#include "frontend/document/core/document_hooks.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

class QuietHooks : public fe::DocumentHooks {
 public:
  bool AskWavelength(fe::WavelengthModel& model, const std::string&) override {
    return model.Accept(0.5);
  }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return true;
  }
  void CopyToClipboard(const std::string&) override {}
  void SetStatusText(const std::string&, int) override {}
  std::vector<std::string> questions;  // every Yes/No question, each answered Yes
};

// Writes the profile below `dir` and returns the options that start the application on it, with
// the data and program folders below `dir` too and no splash screen.
inline fe::StartOptions TestStartOptions(const TempDir& dir, const std::string& modelDirectory) {
  dir.Write("config/LumavertGUI.ini", "[SETTINGS79]\nMODELDIR=" + modelDirectory + "\n");
  fe::StartOptions options;
  options.noSplash = true;
  options.settingsFile = QString::fromStdString((dir / "config" / "LumavertGUI.ini").string());
  options.folders = fe::SettingsFolders{(dir / "data").string(), (dir / "bin").string()};
  return options;
}

}  // namespace lumavert::testing
