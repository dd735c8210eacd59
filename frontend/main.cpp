// LumavertGUI: the front end. Options: --no-splash (start without the splash screen). File names
// on the command line open nothing; files dropped on the window open.
#include <QApplication>
#include <clocale>

#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/splash_dlg.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt adopts the user's locale for the process; command files and logs need the C locale's
  // numbers, so it is set back at once.
  std::setlocale(LC_ALL, "C");
  QApplication::setApplicationName(QStringLiteral("LumavertGUI"));
  QApplication::setOrganizationName(QStringLiteral("ZEB_GUI"));

  lumavert::fe::CLumavertGUIApp app;
  app.runSplash = [] {
    lumavert::fe::CSplashDlg splash;
    splash.exec();
  };
  if (!app.InitInstance(lumavert::fe::ParseStartOptions(QApplication::arguments()))) {
    return app.ExitInstance(1);
  }
  return app.ExitInstance(QApplication::exec());
}
