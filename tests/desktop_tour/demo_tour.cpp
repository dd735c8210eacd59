// A program that opens the shipped demo's command file in the whole application, shows its
// workbench beside its script view and grabs the main window, for the README's picture of the
// front end (scripts/readme-pictures runs it):
//
//   build/test/bin/demo_tour OUT.png [opened]
//
// With "opened" the picture shows the main window as the document opens, before anything else.
// It works on a copy of examples/DEMO in a temporary folder, with a fresh profile whose model
// folder is the shipped one.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <string>

#include "frontend/base/core/message_box.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/main_frame.h"
#include "tests/support/app_test_start.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace lumavert::fe;
using lumavert::testing::QuietHooks;
using lumavert::testing::ScriptedPrompts;
using lumavert::testing::TestStartOptions;

const std::string kSource = LUMAVERT_SOURCE_DIR;

// Answers the wavelength question with a helium-neon laser's 0.6328 um.
class DemoHooks : public QuietHooks {
 public:
  bool AskWavelength(WavelengthModel& model, const std::string&) override {
    model.SelectUnit(1);
    return model.Accept(0.6328);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: demo_tour OUT.png [opened]\n";
    return 2;
  }
  // "opened": the main window as the demo opens, its workbench alone.
  const bool opened = argc > 2 && std::string(argv[2]) == "opened";
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "C");
  lumavert::testing::TempDir dir;
  std::filesystem::copy(kSource + "/examples/DEMO", dir / "DEMO");
  CLumavertGUIApp app;
  if (!app.InitInstance(TestStartOptions(dir, kSource + "/frontend/resources/models"))) return 1;
  DemoHooks hooks;
  ScriptedPrompts prompts;
  app.SetDocumentHooks(&hooks);
  app.SetPrompts(&prompts);
  // The script view's first-use note would wait for a click: the picture shows the views alone.
  SetTitledMessageBoxHandler([](const std::string&, const std::string&) {});
  auto& frame = *dynamic_cast<CMainFrame*>(app.GetMainFrame());
  frame.resize(1280, 860);
  frame.show();
  if (app.GetDocManager().OpenDocumentFile((dir / "DEMO" / "COMMAND.DAT").string()) == nullptr) {
    std::cerr << "demo_tour: the demo's COMMAND.DAT did not open\n";
    return 1;
  }
  if (!opened) {
    frame.ExecuteCommand(kIdScript);
    frame.ExecuteCommand(kIdWindowTile);
    QTest::qWait(300);
    // The workbench fitted to its half of the window, which tiling made smaller.
    for (QMdiSubWindow* window : frame.GetMdiArea()->subWindowList()) {
      if (!window->windowTitle().startsWith(QStringLiteral("View3D"))) continue;
      frame.GetMdiArea()->setActiveSubWindow(window);
      QTest::qWait(100);
      frame.ExecuteCommand(kIdFitToScreen);
    }
  }
  QTest::qWait(500);
  const bool saved = frame.grab().save(QString::fromLocal8Bit(argv[1]));
  app.ExitInstance(0);
  return saved ? 0 : 1;
}
