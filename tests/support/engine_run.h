// Runs the real engine binary in a working directory, the way end-to-end tests need it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumavert::testing {

struct EngineRun {
  int exitStatus = -1;
  std::string out;   // the dialogue window (stdout)
  std::string err;   // guidance and diagnostics (stderr)
  long peakKiB = 0;  // the largest resident size the engine reached
};

// Starts LUMAVERT with `args` in `directory`, feeding `input` on stdin (closed after),
// with LUMAVERT_NOWAIT=1, the offscreen Qt platform, the terminal console and
// LUMAVERT_FFTW_WISDOM=off (no run reads or writes the user's cache unless its options' environment
// says otherwise). A run still going after four minutes is killed; its status is then 137 and `err`
// ends with "[engine killed after 240 s]".
EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input = "");

// What a run may change in the engine's surroundings.
struct EngineRunOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // set in the engine only
  long long fileSizeLimit = 0;   // bytes any file may grow to (RLIMIT_FSIZE); 0: no limit
  bool discardDialogue = false;  // stdout to /dev/null (a dialogue that would outgrow the limit)
  // When set, stdin is a pipe that stays open until the run ends (a keyboard read waits as at a
  // terminal), and `stopSignal` is sent once the dialogue (stdout) holds `stopWhen`.
  int stopSignal = 0;
  std::string stopWhen;
  // When 0 or more, `stopSignal` is sent a second time this many microseconds after the first.
  int repeatStopAfterMicroseconds = -1;
  // When set, stdin is a pipe as for `stopSignal`; once the dialogue holds `stopWhen` this is
  // called (while the run waits at the keyboard, say), and then stdin is closed: the run goes on
  // to the end of its input. It may start another run in the same directory.
  std::function<void()> whileWaiting;
  // When the tests run as root, the engine runs as the unprivileged user 65534, so that file
  // permissions hold for it as for a user (the directory must let that user in).
  bool withoutRoot = false;
  std::filesystem::path binary;  // the engine program to start; empty: the one of this build
};
EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input,
                          const EngineRunOptions& options);

// The arguments of a ZOOM run of `folder` on a mesh of `ndim` points, 101 points a plot, no rays.
inline std::vector<std::string> ZoomArgs(const std::string& ndim,
                                         const std::string& folder = "W1") {
  return {folder, "ZOOM", ndim, "101", "NoRays"};
}

// The lines the engine writes on stderr about itself (those that start "LUMAVERT: "), without the
// guidance texts and boxes that go there at the terminal.
std::vector<std::string> EngineLines(const std::string& err);

// Replaces dates, times and the given directory in a log text by fixed markers, so that
// SESSION.DAT or COMMAND.DAT text can be compared across runs.
std::string MaskVolatile(std::string text, const std::filesystem::path& directory);

}  // namespace lumavert::testing
