// The desktop backend of the console: the engine's three windows in a frame, message boxes and
// dialogs as Qt windows. The engine runs in a thread of its own and the windows in the GUI
// thread; every call of the console is handed over to the GUI thread, and a call that waits for
// the user (a keyboard line, a box, a dialog, a pause) waits in the engine thread, so the windows
// repaint and answer while the engine computes.
//
// The graphics raster is drawn by the engine thread; at each console call after a drawing a
// copy of it is handed to the "Graphics Window".
//
// Closing the frame while a run is under way ends the run as the end of keyboard input would:
// the next console call throws EndOfInput, which the main program turns into EndSession (files
// closed, the end block written, exit status 1); later calls act as at the end of input. Waits
// are wall-clock sleeps, cut short by the closing, and skipped with LUMAVERT_NOWAIT=1.
#pragma once

#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/console.h"

class QDialog;

namespace lumavert {

class DesktopFrame;

struct DesktopSettings {
  std::optional<FrameSize> frame;  // the frame's size for the engine; empty: the window's own
  bool noWait = false;             // skip timed waits
};

// LUMAVERT_FRAME and LUMAVERT_NOWAIT.
DesktopSettings DesktopSettingsFromEnvironment();

class DesktopConsole : public Console {
 public:
  // Made in the GUI thread, where it shows the frame maximized. The console's calls are then
  // made from one other thread, the engine's.
  explicit DesktopConsole(DesktopSettings settings = DesktopSettingsFromEnvironment());
  ~DesktopConsole() override;

  void Write(Window window, std::string_view text) override;
  std::string ReadKeyboard() override;
  std::optional<std::string> TryReadKeyboard() override;
  BoxAnswer ShowBox(const MessageBoxRequest& box) override;
  void Tone() override;
  void WaitForReturn() override;
  void Sleep(std::chrono::milliseconds duration) override;
  int RunDialog(Dialog& dialog, DialogShowing showing) override;
  void Clear(Window window) override;
  void SetTitle(Window window, std::string_view title) override;
  void Focus(Window window) override;
  void PlaceWindow(Window window, int column, int row, int rows, int columns) override;
  bool ShowPicture(Window window, const std::string& path, int x, int y) override;
  void SetAboutText(std::string_view text) override;
  FrameSize Frame() const override { return frame_; }
  GraphicsCanvas& Graphics() override;

  // For the GUI thread.
  DesktopFrame& Windows() { return *windows_; }
  // Whether the engine waits for a keyboard line (a prompt or a pause), and how many lines typed
  // ahead it has not read yet.
  bool WaitsForLine();
  std::size_t LinesTypedAhead();

  // Ends every wait of the engine thread as closing the windows does, without touching a window:
  // for a stop signal, or for a display that is gone. Any thread.
  void StopWaiting();

 private:
  // Runs `work` in the GUI thread, after the work handed over before it.
  void Post(std::function<void()> work);
  // Hands `open` a function that answers; waits until it is called or the windows close.
  std::optional<int> Ask(std::function<void(std::function<void(int)>)> open);
  // Opens a modal window whose finishing answers `answer`.
  void OpenModal(QDialog* window, std::function<int(int)> result,
                 const std::function<void(int)>& answer);
  // The next keyboard line; empty when the windows were closed.
  std::optional<std::string> NextLine();
  // True when the windows have been closed; the first call after the closing throws EndOfInput.
  bool Ended();
  void PublishCanvas();
  void OnWindowsClosed();

  std::unique_ptr<DesktopFrame> windows_;
  FrameSize frame_;
  bool noWait_ = false;
  std::unique_ptr<GraphicsCanvas> canvas_;
  std::uint64_t publishedRevision_ = 0;  // of the raster as the window last received it

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  bool closed_ = false;
  bool endThrown_ = false;  // engine thread only
  bool waitsForLine_ = false;
  QPointer<QDialog> modal_;  // GUI thread only
};

// Runs `run` with a desktop console: makes the Qt application when there is none, runs `run`
// in the engine thread and the windows' event loop in this one until `run` returns, then closes
// the windows without asking. Returns what `run` returned.
int RunOnDesktop(const std::function<int(Console&)>& run);

}  // namespace lumavert
