// The whole application on the offscreen platform, started on a profile in a temporary folder
// whose model folder a test gives: its main frame, new documents, and the prompts and boxes that
// answer in place of a user.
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
  MainFrameFixture() { testing_support::EnsureApplication(); }

  void Start(const std::string& modelDirectory) {
    ASSERT_TRUE(app.InitInstance(TestStartOptions(dir, modelDirectory)));
    boxes.emplace();
    app.SetDocumentHooks(&hooks);
    app.SetPrompts(&prompts);
  }

  void TearDown() override {
    boxes.reset();
    app.ExitInstance(0);
    GetErrorLogger().StartNewLogFile("", "");
  }

  CMainFrame& Frame() { return *dynamic_cast<CMainFrame*>(app.GetMainFrame()); }
  CLumavertGUIDoc* NewDocument() { return dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew()); }

  lumavert::testing::TempDir dir;
  CLumavertGUIApp app;
  QuietHooks hooks;
  ScriptedPrompts prompts;
  std::optional<BoxCapture> boxes;
};

}  // namespace lumavert::fe
