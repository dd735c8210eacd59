// The whole application on the offscreen platform, started on a profile in a temporary folder
// whose model folder a test gives: its main frame, new documents, and the prompts and boxes that
// answer in place of a user. Every test of the whole application starts from this fixture.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {

class MainFrameFixture : public ::testing::Test {
 protected:
  MainFrameFixture() { testing::EnsureApplication(); }

  // Starts the application on a profile below `dir` whose model folder is `modelDirectory`.
  void Start(const std::string& modelDirectory) {
    Start(testing::TestStartOptions(dir, modelDirectory));
  }

  // Starts it with `options`, its boxes captured, and the quiet hooks (or `documentHooks`) and
  // the scripted prompts answering in place of a user.
  void Start(const StartOptions& options, DocumentHooks* documentHooks = nullptr) {
    ASSERT_TRUE(app.InitInstance(options));
    boxes.emplace();
    app.SetDocumentHooks(documentHooks != nullptr ? documentHooks : &hooks);
    app.SetPrompts(&prompts);
  }

  void TearDown() override {
    boxes.reset();
    app.ExitInstance(0);
    GetErrorLogger().StartNewLogFile("", "");
  }

  CMainFrame& Frame() { return *dynamic_cast<CMainFrame*>(app.GetMainFrame()); }
  CLumavertGUIDoc* NewDocument() { return dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew()); }

  testing::TempDir dir;
  CLumavertGUIApp app;
  testing::QuietHooks hooks;
  testing::ScriptedPrompts prompts;
  std::optional<testing::BoxCapture> boxes;
};

}  // namespace lumavert::fe
