#include "engine/platform/desktop/desktop_console.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <span>
#include <thread>

#include "engine/platform/desktop/desktop_frame.h"
#include "engine/platform/desktop/modal_windows.h"
#include "engine/platform/dialog_form.h"
#include "engine/platform/graphics_canvas.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/terminal_console.h"

namespace lumavert {
namespace {

constexpr char kClosedMessage[] = "The windows were closed while the run was under way";
constexpr int kLargestFrameSide = 8192;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The raster as an 8-bit indexed image with its palette.
QImage RasterImage(const GraphicsCanvas& canvas) {
  QImage image(canvas.width(), canvas.height(), QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) {
    const std::int32_t entry = canvas.PaletteEntry(i);
    table.push_back(qRgb(entry & 0xFF, (entry >> 8) & 0xFF, (entry >> 16) & 0xFF));
  }
  image.setColorTable(table);
  const std::span<const std::uint8_t> pixels = canvas.Pixels();
  for (int y = 0; y < image.height(); ++y) {
    std::copy_n(pixels.data() + static_cast<std::size_t>(y) * image.width(), image.width(),
                image.scanLine(y));
  }
  return image;
}

FrameSize Bounded(QSize size) {
  return {std::clamp(size.width(), kSmallestFrame.width, kLargestFrameSide),
          std::clamp(size.height(), kSmallestFrame.height, kLargestFrameSide)};
}

}  // namespace

DesktopSettings DesktopSettingsFromEnvironment() {
  DesktopSettings settings;
  if (const char* frame = std::getenv("LUMAVERT_FRAME")) settings.frame = ParseFrameSize(frame);
  const char* noWait = std::getenv("LUMAVERT_NOWAIT");
  settings.noWait = noWait != nullptr && std::string_view(noWait) == "1";
  return settings;
}

DesktopConsole::DesktopConsole(DesktopSettings settings)
    : windows_(std::make_unique<DesktopFrame>()), noWait_(settings.noWait) {
  windows_->onClose = [this] { OnWindowsClosed(); };
  windows_->Dialogue().onLine = [this](const std::string& line) {
    {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    changed_.notify_all();
  };
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    windows_->setGeometry(screen->availableGeometry());
  }
  windows_->showMaximized();
  QCoreApplication::processEvents();
  frame_ = settings.frame ? *settings.frame : Bounded(windows_->AreaSize());
}

DesktopConsole::~DesktopConsole() {
  delete modal_.data();
  windows_->onClose = nullptr;
}

void DesktopConsole::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(windows_.get(), std::move(work), Qt::QueuedConnection);
}

bool DesktopConsole::Ended() {
  {
    const std::lock_guard lock(mutex_);
    if (!closed_) return false;
  }
  if (!endThrown_) {
    endThrown_ = true;
    throw EndOfInput(kClosedMessage);
  }
  return true;
}

void DesktopConsole::OnWindowsClosed() {
  // A box or dialog still open goes first, so that nothing touches the engine's Dialog after
  // the engine thread has been let go.
  delete modal_.data();
  windows_->hide();
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void DesktopConsole::StopWaiting() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void DesktopConsole::PublishCanvas() {
  if (!canvas_ || canvas_->Revision() == publishedRevision_) return;
  publishedRevision_ = canvas_->Revision();
  // A copy made in the engine thread, between drawings: the window's picture never changes
  // under it.
  Post([this, image = RasterImage(*canvas_)] { windows_->Graphics().SetImage(image); });
}

std::optional<int> DesktopConsole::Ask(std::function<void(std::function<void(int)>)> open) {
  PublishCanvas();
  auto reply = std::make_shared<std::optional<int>>();
  Post([this, open = std::move(open), reply] {
    open([this, reply](int value) {
      {
        const std::lock_guard lock(mutex_);
        *reply = value;
      }
      changed_.notify_all();
    });
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return reply->has_value() || closed_; });
  return *reply;
}

void DesktopConsole::OpenModal(QDialog* window, std::function<int(int)> result,
                               const std::function<void(int)>& answer) {
  window->setWindowModality(Qt::ApplicationModal);
  QObject::connect(window, &QDialog::finished, window,
                   [window, result = std::move(result), answer](int code) {
                     answer(result(code));
                     window->deleteLater();
                   });
  modal_ = window;
  window->show();
  window->raise();
  window->activateWindow();
}

std::optional<std::string> DesktopConsole::NextLine() {
  // The window in front stays there (a plot during its pause): keys typed into the other
  // windows reach the dialogue.
  PublishCanvas();
  std::unique_lock lock(mutex_);
  waitsForLine_ = true;
  changed_.wait(lock, [this] { return !lines_.empty() || closed_; });
  waitsForLine_ = false;
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

bool DesktopConsole::WaitsForLine() {
  const std::lock_guard lock(mutex_);
  return waitsForLine_;
}

std::size_t DesktopConsole::LinesTypedAhead() {
  const std::lock_guard lock(mutex_);
  return lines_.size();
}

void DesktopConsole::Write(Window window, std::string_view text) {
  if (Ended()) return;
  PublishCanvas();
  Post([this, window, text = Text(text)] {
    // Text for the graphics window has no place on the raster; it is read with the guidance.
    if (window == Window::kDialogue) {
      windows_->Dialogue().Write(text);
    } else {
      windows_->Guidance().Write(text);
    }
  });
}

std::optional<std::string> DesktopConsole::TryReadKeyboard() {
  if (Ended()) return std::nullopt;
  std::optional<std::string> line = NextLine();
  if (!line) Ended();
  return line;
}

std::string DesktopConsole::ReadKeyboard() {
  std::optional<std::string> line = TryReadKeyboard();
  if (!line) throw EndOfInput(kClosedMessage);
  return std::move(*line);
}

BoxAnswer DesktopConsole::ShowBox(const MessageBoxRequest& box) {
  if (Ended()) return EndOfInputAnswer(box);
  const std::optional<int> answer = Ask([this, box](const std::function<void(int)>& answer) {
    QMessageBox* messageBox = MakeMessageBox(box, windows_.get());
    OpenModal(
        messageBox, [messageBox, box](int) { return static_cast<int>(AnswerOf(*messageBox, box)); },
        answer);
  });
  if (!answer) {
    Ended();
    return EndOfInputAnswer(box);
  }
  return static_cast<BoxAnswer>(*answer);
}

void DesktopConsole::Tone() {
  if (Ended()) return;
  Post([] { QApplication::beep(); });
}

void DesktopConsole::WaitForReturn() { TryReadKeyboard(); }

void DesktopConsole::Sleep(std::chrono::milliseconds duration) {
  if (Ended() || noWait_) return;
  PublishCanvas();
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [this] { return closed_; });
}

int DesktopConsole::RunDialog(Dialog& dialog, DialogShowing showing) {
  const int atEnd = showing == DialogShowing::kFirst ? DefaultButtonId(dialog.dialogTemplate())
                                                     : static_cast<int>(kBoxCancel);
  if (Ended()) return atEnd;
  const std::optional<int> id = Ask([this, &dialog](const std::function<void(int)>& answer) {
    OpenModal(
        new DialogWindow(dialog, windows_.get()), [](int code) { return code; }, answer);
  });
  if (!id) {
    Ended();
    return atEnd;
  }
  return *id;
}

void DesktopConsole::Clear(Window window) {
  if (Ended()) return;
  if (window == Window::kGraphics) {
    Graphics().Clear();
    PublishCanvas();
    return;
  }
  Post([this, window] {
    if (window == Window::kDialogue) {
      windows_->Dialogue().ClearText();
    } else {
      windows_->Guidance().clear();
    }
  });
}

void DesktopConsole::SetTitle(Window window, std::string_view title) {
  if (Ended()) return;
  Post([this, window, title = Text(title)] { windows_->SetTitle(window, title); });
}

void DesktopConsole::Focus(Window window) {
  if (Ended()) return;
  PublishCanvas();
  Post([this, window] { windows_->FocusWindow(window); });
}

void DesktopConsole::PlaceWindow(Window window, int column, int row, int rows, int columns) {
  if (Ended()) return;
  Post([=, this] { windows_->Place(window, column, row, rows, columns); });
}

bool DesktopConsole::ShowPicture(Window window, const std::string& path, int x, int y) {
  if (Ended() || window != Window::kDialogue) return false;
  QImage picture;
  if (!picture.load(Text(path))) return false;
  Post([this, picture, x, y] {
    // The dialogue window takes the whole frame for the picture, until it is placed again.
    windows_->SubWindow(Window::kDialogue)->setGeometry(QRect(QPoint(0, 0), windows_->AreaSize()));
    windows_->FocusWindow(Window::kDialogue);
    windows_->Dialogue().ClearText();
    windows_->Dialogue().ShowPicture(picture, QPoint(x, y));
  });
  return true;
}

void DesktopConsole::SetAboutText(std::string_view text) {
  if (Ended()) return;
  Post([this, text = Text(text)] { windows_->SetAboutText(text); });
}

GraphicsCanvas& DesktopConsole::Graphics() {
  if (!canvas_) canvas_ = std::make_unique<GraphicsCanvas>(frame_.width, frame_.height);
  return *canvas_;
}

namespace {

// The console of the run under way and whether its engine thread has returned, for the message
// handler below; process-wide, as the window system's exit is.
std::atomic<DesktopConsole*> gRunningConsole = nullptr;
std::atomic<bool> gEngineDone = true;
QtMessageHandler gPreviousHandler = nullptr;

// The window system warns "The X11 connection broke ..." (or the Wayland one) when its display
// goes away and then ends the process with exit(1), while the engine thread still runs. Before
// that exit, the engine is asked to stop and given a few seconds to close its files and write
// the end block.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
  DesktopConsole* console = gRunningConsole.load();
  if (console == nullptr || gEngineDone || !message.contains("connection broke")) return;
  RequestStop(kDisplayLost);
  console->StopWaiting();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gEngineDone && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int RunOnDesktop(const std::function<int(Console&)>& run) {
  static int argc = 1;
  static char name[] = "LUMAVERT";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> made;
  if (QCoreApplication::instance() == nullptr) {
    made = std::make_unique<QApplication>(argc, argv);
    // Qt adopts the user's locale for the whole process; numbers stay in the C locale.
    std::setlocale(LC_ALL, "C");
  }
  QApplication::setQuitOnLastWindowClosed(false);
  int status = 0;
  {
    DesktopConsole console;
    std::atomic<bool> done = false;
    // A stop signal ends the waits of the engine thread; the run then ends as for a closed
    // window, with the signal's reason.
    std::unique_ptr<QSocketNotifier> stop;
    if (StopNotifierDescriptor() >= 0) {
      stop = std::make_unique<QSocketNotifier>(StopNotifierDescriptor(), QSocketNotifier::Read);
      QObject::connect(stop.get(), &QSocketNotifier::activated, [&console, notifier = stop.get()] {
        notifier->setEnabled(false);
        console.StopWaiting();
      });
    }
    static const QtMessageHandler previous = qInstallMessageHandler(OnQtMessage);
    gPreviousHandler = previous;
    gEngineDone = false;
    gRunningConsole = &console;
    std::thread engine([&] {
      status = run(console);
      gEngineDone = true;
      done = true;
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    if (!done) QApplication::exec();
    engine.join();
    gRunningConsole = nullptr;
  }
  return status;
}

}  // namespace lumavert
