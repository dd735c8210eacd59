/*
 * Lets a test's own thread play the user of the desktop console while the engine runs in another
 * thread. The waits all go through ServeUntil, which alternates between testing a condition and
 * processing Qt events, so the windows keep responding meanwhile. TypeLine first waits for a
 * prompt, and EngineThread uses the same loop to wait for its work to end.
 */
#include "tests/desktop/desktop_driver.h"

#include <QElapsedTimer>
#include <QTest>
#include <clocale>

#include "engine/platform/desktop/desktop_frame.h"

namespace lumavert::testing {

QApplication& EnsureDesktopApplication() {
  // QApplication holds on to argc and argv for as long as it lives, so they are static rather than
  // locals.
  static int argc = 3;
  static char name[] = "test_desktop";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, platformOption, platform, nullptr};
  static QApplication* application = [] {
    // The offscreen platform tells of every window operation it does not do.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& where, const QString& message) {
          if (message.startsWith(QStringLiteral("This plugin does not support")) ||
              message.startsWith(QStringLiteral("QStandardPaths:"))) {
            return;
          }
          if (previous != nullptr) previous(type, where, message);
        });
    auto* made = new QApplication(argc, argv);
    // Qt adopts the user's locale for the whole process; numbers stay in the C locale.
    std::setlocale(LC_ALL, "C");
    return made;
  }();
  return *application;
}

DesktopSettings TestDesktopSettings() {
  DesktopSettings settings;
  settings.frame = FrameSize{1024, 768};
  settings.noWait = true;
  return settings;
}

bool ServeUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qSleep(2);
  }
  QCoreApplication::processEvents();
  return true;
}

bool WaitForPrompt(DesktopConsole& console) {
  return ServeUntil(
      [&] { return console.WaitsForLine() && QApplication::activeModalWidget() == nullptr; });
}

bool TypeLine(DesktopConsole& console, const std::string& line) {
  if (!WaitForPrompt(console)) return false;
  DialogueView& dialogue = console.Windows().Dialogue();
  QTest::keyClicks(&dialogue, QString::fromStdString(line));
  QTest::keyClick(&dialogue, Qt::Key_Return);
  return ServeUntil([&] { return console.LinesTypedAhead() == 0; });
}

// thread_ is the last member declared, so console_ and done_ are initialised before the work can
// start. done_ is also set after EndOfInput, so Finish counts a closed session as ended.
EngineThread::EngineThread(DesktopConsole& console, std::function<void()> work)
    : console_(console), thread_([this, work = std::move(work)] {
        try {
          work();
        } catch (const EndOfInput&) {
          // The windows were closed under a waiting call.
        }
        done_ = true;
      }) {}

bool EngineThread::Finish(int timeoutMs) {
  return ServeUntil([this] { return Done(); }, timeoutMs);
}

EngineThread::~EngineThread() {
  if (!done_) {
    // Closing the windows makes a waiting engine call throw EndOfInput. Finish comes before the
    // join because join processes no events.
    console_.Windows().close();
    Finish();
  }
  thread_.join();
}

}  // namespace lumavert::testing
