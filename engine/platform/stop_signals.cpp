#include "engine/platform/stop_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace lumavert {
namespace {

// Process-wide by nature: a signal reaches the process, not an engine. Lock-free atomics, so
// that handlers running at once on two threads see each other.
std::atomic<int> gSignal = 0;
std::atomic<long long> gFirstSignalAt = 0;  // when the first signal came; 0 while unknown
std::atomic<bool> gThrown = false;
int gPipe[2] = {-1, -1};
int gNull = -1;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free);

// The same signal again within this time of the first is the same request, not a second one:
// coreutils `timeout` sends its signal to the engine and then to its own process group, which
// holds the engine, so that one request arrives twice within a millisecond.
constexpr long long kSameRequestNanoseconds = 1'000'000'000;

long long MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Notify() {
  if (gPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
  }
  if (gNull >= 0) ::dup2(gNull, STDIN_FILENO);
}

extern "C" void OnStopSignal(int signal) {
  const int savedErrno = errno;
  const long long now = MonotonicNanoseconds();
  int first = 0;
  if (gSignal.compare_exchange_strong(first, signal)) {
    gFirstSignalAt = now;
    Notify();
    errno = savedErrno;
    return;
  }
  const long long firstAt = gFirstSignalAt;
  if (first == signal && (firstAt == 0 || now - firstAt < kSameRequestNanoseconds)) {
    errno = savedErrno;
    return;
  }
  // Asked again: the user does not want to wait for the end block.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  errno = savedErrno;
}

}  // namespace

RunStopped::RunStopped(int signal)
    : std::runtime_error("Stopped by " + SignalName(signal)), signal_(signal) {}

void InstallStopHandlers() {
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  if (gNull < 0) gNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting for the keyboard returns
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void RequestStop(int signal) {
  int first = 0;
  if (!gSignal.compare_exchange_strong(first, signal)) return;
  gFirstSignalAt = MonotonicNanoseconds();
  Notify();
}

int StopNotifierDescriptor() { return gPipe[0]; }

void ThrowIfStopRequested() {
  const int signal = gSignal;
  if (signal == 0 || gThrown.exchange(true)) return;
  throw RunStopped(signal);
}

int TakeStopSignal() {
  gThrown = true;
  return gSignal;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case kDisplayLost:
      return "the loss of the display";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace lumavert
