#include "tests/support/qt_application.h"

#include <QDir>
#include <QPixmap>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

// Fontconfig keeps a few allocations of its own for the life of the process; they are not the
// front end's leaks. The hook is read only by LeakSanitizer.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

namespace lumavert::testing {

namespace {

// Qt keeps some state of its dialogs in the user's settings (the colour dialog's custom colours);
// the tests write theirs into a folder of their own, removed when the process ends.
void IsolateUserSettings() {
  static std::string folder =
      (std::filesystem::temp_directory_path() / "lumavert-qt-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

}  // namespace

QApplication& EnsureApplication() {
  // Offscreen unless the environment names a platform, so that screenshots can also be taken
  // under a virtual X server (QT_QPA_PLATFORM=xcb).
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  static int argc = chosen != nullptr && *chosen != '\0' ? 1 : 3;
  static char name[] = "test_shell";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, platformOption, platform, nullptr};
  static QApplication* application = [] {
    IsolateUserSettings();
    auto* made = new QApplication(argc, argv);
    // Qt adopts the user's locale for the whole process; numbers stay in the C locale.
    std::setlocale(LC_ALL, "C");
    return made;
  }();
  return *application;
}

void SaveScreenshot(QWidget& widget, const QString& name) {
  const char* folder = std::getenv("LUMAVERT_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

}  // namespace lumavert::testing
