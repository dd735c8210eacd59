// Stopping a run from outside: SIGINT (Ctrl+C), SIGTERM, SIGHUP (the terminal went away) and the
// loss of the desktop's display.
//
// The signal handler does only what is safe in a handler: it records the first signal, writes a
// byte to a pipe (which an event loop can watch) and points the keyboard (descriptor 0) at
// /dev/null, so that a read already waiting returns (the handler is installed without
// SA_RESTART) and any later read sees the end of input at once. The engine notices the stop at
// its next safe point - the keyboard, the next COMMAND.DAT line, the main menu - through
// ThrowIfStopRequested, and unwinds as for a fatal end: files being written to a temporary name
// are removed, SESSION.DAT gets its end block with the reason, and the process exits with
// 128 + the signal's number, as a shell reports a process the signal killed. The same signal
// again within a second of the first is the same request (coreutils `timeout` signals the
// engine and then its process group); a later one, or another signal, kills the run at once.
#pragma once

#include <stdexcept>
#include <string>

namespace lumavert {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP. Called once by the program's main.
void InstallStopHandlers();

// Asks the run to stop as if `signal` had arrived (the desktop backend when its display is
// lost uses SIGHUP). Not for signal handlers.
void RequestStop(int signal);

// The read end of the pipe that becomes readable once a stop is asked; -1 before
// InstallStopHandlers.
int StopNotifierDescriptor();

// What the safe points throw: the run is to end because of `signal`.
class RunStopped : public std::runtime_error {
 public:
  explicit RunStopped(int signal);
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Throws RunStopped when a stop was asked and has not been thrown yet. Every later call does
// nothing, so that the files can be closed in order.
void ThrowIfStopRequested();

// Marks a stop as taken care of (a run ending for another reason meanwhile) and returns its
// signal, or 0 when none was asked.
int TakeStopSignal();

// "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
std::string SignalName(int signal);

// Not a signal: the desktop backend lost its display (the window system ends the process with
// status 1 once the run has closed its files).
inline constexpr int kDisplayLost = -1;

// The exit status of a run stopped by `signal`: 128 + its number; 1 for a lost display.
inline int StoppedExitStatus(int signal) { return signal == kDisplayLost ? 1 : 128 + signal; }

}  // namespace lumavert
