// A document of three objects (Beam, Lens, Plot) built from the fixture models, with the script
// view's core bound to it: the tests of the synchronisation, the editor and the script view share
// it. The header's clock is fixed, boxes and log lines are captured.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "frontend/base/core/app_settings.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/script_view_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/box_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/script_view_adapter.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

class ScriptHooks : public fe::DocumentHooks {
 public:
  bool AskWavelength(fe::WavelengthModel&, const std::string&) override { return false; }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  void SetStatusText(const std::string&, int) override {}
  std::string clipboard;
  std::vector<std::string> questions;  // every Yes/No question asked
  bool answer = true;                  // the answer to each
};

// Builds the fixture document: objects named Beam_1, Lens_1 and Plot_1 by default, every lens
// with focal length 50 mm and every plot titled "focus", so the blocks differ from the models'
// defaults. Another model folder (the shipped models) gives its models' objects as they are.
class ScriptDocument {
 public:
  static constexpr std::time_t kFixedTime = 1800000000;

  explicit ScriptDocument(const std::vector<std::string>& models = {"Beam", "Lens", "Plot"},
                          const std::string& modelDirectory = std::string(LUMAVERT_FIXTURES_DIR) +
                                                              "/models/document")
      : settings_(store_, {dir_.path().string(), dir_.path().string()}) {
    settings_.ReadAll();
    settings_.modelDirectory = modelDirectory;
    document = std::make_unique<fe::CLumavertGUIDoc>(settings_, hooks);
    document->GetCommandFile().clock = [] { return kFixedTime; };
    document->SetWavelength(0.001);
    for (const std::string& name : models) {
      fe::CMesh* object = document->BuildObjectFromModel(name, 0);
      if (name == "Lens") SetValue(*object, "FL", "50");
      if (name == "Plot") SetValue(*object, "TITLE", "focus");
    }
    document->currentObject = nullptr;
  }

  static void SetValue(fe::CMesh& object, const std::string& name, const std::string& value) {
    object.model->SetParameter(name, value);
    object.model->CheckParameters("");
  }

  fe::CObjectList& Objects() { return document->GetObjects(); }

  std::vector<std::string> ObjectNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Objects().GetCount(); ++i) {
      names.push_back(Objects().GetAt(i)->objectName);
    }
    return names;
  }

  // The line index of the first line holding `text`, -1 when none does.
  static int LineOf(const fe::CScriptText& script, const std::string& text, int n = 1) {
    return script.Find(text, n).line;
  }

  ScriptHooks hooks;
  BoxCapture boxes;
  LogCapture log;
  std::unique_ptr<fe::CLumavertGUIDoc> document;

 private:
  TempDir dir_;
  fe::MemorySettingsStore store_;
  fe::AppSettings settings_;
};

}  // namespace lumavert::testing
