// A test-only program that walks through an engine run in the desktop windows and grabs the
// whole screen at every box, dialog and prompt, to look at how they are drawn. Meant for a
// virtual X server:
//
//   xvfb-run -s "-screen 0 1280x1024x24" build/test/bin/screen_tour OUTDIR ARGS... < ANSWERS
//
// It runs the engine in the current directory with ARGS, types the lines of ANSWERS at the
// prompts in turn, and presses the default button of every box and dialog; when the answers are
// spent it closes the frame. The pictures are OUTDIR/NN-WHAT.png.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/run_engine.h"
#include "engine/option_table.h"
#include "engine/platform/desktop/desktop_console.h"
#include "engine/platform/desktop/desktop_frame.h"
#include "engine/platform/desktop/modal_windows.h"
#include "engine/platform/dialog_form.h"

namespace {

constexpr int kSettleMs = 700;  // long enough for the windows to repaint

QString FileWord(QString text) {
  text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
  return text.left(40);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: screen_tour OUTDIR ENGINE-ARGS... < ANSWERS\n";
    return 2;
  }
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "C");
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const std::vector<std::string> args(argv + 2, argv + argc);
  std::deque<std::string> answers;
  for (std::string line; std::getline(std::cin, line);) answers.push_back(line);

  lumavert::DesktopConsole console;
  std::atomic<int> status = -1;
  std::atomic<bool> done = false;
  const std::filesystem::path start = std::filesystem::current_path();
  std::thread engine([&] {
    status = lumavert::RunEngine(args, console, lumavert::EngineProgramServices(), start);
    done = true;
  });

  int shot = 0;
  const auto grab = [&](const QString& what) {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString name =
        QStringLiteral("%1-%2.png").arg(++shot, 2, 10, QChar('0')).arg(FileWord(what));
    screen.save(out.filePath(name));
    std::cout << name.toStdString() << "\n";
  };

  QElapsedTimer steady;
  steady.start();
  QPointer<QWidget> lastModal;
  bool waited = false;
  qint64 lastPlot = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done) {
      QApplication::quit();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    const bool waits = console.WaitsForLine() && modal == nullptr;
    if (modal != lastModal.data() || waits != waited) {
      lastModal = modal;
      waited = waits;
      steady.restart();
      return;
    }
    if (steady.elapsed() < kSettleMs) return;
    if (auto* dialog = dynamic_cast<lumavert::DialogWindow*>(modal)) {
      grab(dialog->windowTitle());
      QTest::mouseClick(dialog->ControlWidget(lumavert::DefaultButtonId(dialog->Template())),
                        Qt::LeftButton);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      grab(QStringLiteral("box ") + box->windowTitle());
      QAbstractButton* button = box->defaultButton();
      if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().front();
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (waits) {
      // The graphics window as it is drawn, whether in front or not, once per new picture.
      const QImage& plot = console.Windows().Graphics().Image();
      if (!plot.isNull() && plot.cacheKey() != lastPlot) {
        lastPlot = plot.cacheKey();
        const QString name =
            QStringLiteral("%1-graphics_window.png").arg(++shot, 2, 10, QChar('0'));
        console.Windows().SubWindow(lumavert::Window::kGraphics)->grab().save(out.filePath(name));
        std::cout << name.toStdString() << "\n";
      }
      if (answers.empty()) {
        grab(QStringLiteral("last prompt"));
        console.Windows().close();
      } else {
        const std::string line = answers.front();
        answers.pop_front();
        grab(QStringLiteral("prompt ") + QString::fromStdString(line));
        lumavert::DialogueView& dialogue = console.Windows().Dialogue();
        QTest::keyClicks(&dialogue, QString::fromStdString(line));
        QTest::keyClick(&dialogue, Qt::Key_Return);
      }
    }
    lastModal = nullptr;
    waited = false;
    steady.restart();
  });
  poll.start(50);
  if (!done) QApplication::exec();
  engine.join();
  std::cout << "engine status " << status << "\n";
  return status;
}
