// Driving the desktop console from a test: the test's thread serves the windows (it is the GUI
// thread) while the console's calls run in an engine thread, as in the engine program.
#pragma once

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/desktop/desktop_console.h"

namespace lumavert::testing {

// The offscreen application of the test program, made before any raster needs one.
QApplication& EnsureDesktopApplication();

// A console of the test frame size that never sleeps.
DesktopSettings TestDesktopSettings();

// Processes window events until `condition` holds; false after `timeoutMs`.
bool ServeUntil(const std::function<bool()>& condition, int timeoutMs = 120000);

// The modal window on top, as `T`; null when there is none of that type.
template <typename T>
T* ActiveModal() {
  return dynamic_cast<T*>(QApplication::activeModalWidget());
}

// Waits for a modal window of type `T`; null after the timeout.
template <typename T>
T* WaitForModal(int timeoutMs = 120000) {
  T* found = nullptr;
  ServeUntil([&] { return (found = ActiveModal<T>()) != nullptr; }, timeoutMs);
  return found;
}

// Types a line into the dialogue window and waits until the engine has read it.
bool TypeLine(DesktopConsole& console, const std::string& line);
// Waits until the engine waits for a keyboard line with no modal window open.
bool WaitForPrompt(DesktopConsole& console);

// Runs `work` in an engine thread. When the test leaves while the engine still waits, the
// windows are closed so that it ends.
class EngineThread {
 public:
  EngineThread(DesktopConsole& console, std::function<void()> work);
  ~EngineThread();
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  bool Done() const { return done_; }
  // Serves the windows until the work is done; false after the timeout.
  bool Finish(int timeoutMs = 120000);

 private:
  DesktopConsole& console_;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

}  // namespace lumavert::testing
