/*
 * Runs the engine as a child process and turns its output into text that tests can compare.
 * RunEngineBinary ties the child's streams to numbered files in the run's directory, polls until
 * the child ends or the limit passes, then reads the files back into an EngineRun and removes
 * them. A watched run takes its input from a pipe instead, and the growing stdout file tells the
 * loop when to act. EngineLines and MaskVolatile work on text alone and can be applied to a
 * finished run's stderr or logs.
 */
#include "tests/support/engine_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace lumavert::testing {
namespace {

// Far beyond any run the tests make, even under the sanitizers, and below ctest's own limit, so
// that a run that never ends fails its test with a message instead of stalling the suite.
constexpr std::chrono::seconds kRunLimit{240};

// A file that cannot be opened reads as empty text, so a run whose stdout was discarded gets an
// empty `out`.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input) {
  return RunEngineBinary(directory, args, input, EngineRunOptions{});
}

EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input,
                          const EngineRunOptions& options) {
  // Numbered, so that a run started while another waits in the same directory has its own.
  static int runs = 0;
  const std::string number = std::to_string(++runs);
  const auto inFile = directory / (".engine-stdin" + number);
  const auto outFile = directory / (".engine-stdout" + number);
  const auto errFile = directory / (".engine-stderr" + number);
  { std::ofstream(inFile, std::ios::binary) << input; }
  // If both are set, whileWaiting takes precedence in the loop below and stopSignal is not sent.
  const bool watched = options.stopSignal != 0 || options.whileWaiting;
  int keyboard[2] = {-1, -1};
  // Close-on-exec keeps the write end out of the engine, which would otherwise hold its own stdin
  // open and never see the end of input.
  if (watched && pipe2(keyboard, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  ChildProgram child;
  child.program = options.binary.empty() ? LUMAVERT_ENGINE_BINARY : options.binary;
  child.args = args;
  child.directory = directory;
  child.environment = {{"LUMAVERT_NOWAIT", "1"},
                       {"QT_QPA_PLATFORM", "offscreen"},
                       {"LUMAVERT_CONSOLE", "terminal"},
                       {"LUMAVERT_FFTW_WISDOM", "off"}};
  child.environment.insert(child.environment.end(), options.environment.begin(),
                           options.environment.end());
  child.stdinFile = inFile;
  child.stdinPipe = keyboard[0];
  if (!options.discardDialogue) child.stdoutFile = outFile;
  child.stderrFile = errFile;
  child.fileSizeLimit = options.fileSizeLimit;
  child.withoutRoot = options.withoutRoot;
  const pid_t pid = StartChild(child);
  bool stopSent = false;
  if (keyboard[0] >= 0) {
    close(keyboard[0]);
    // The input is small; the pipe holds it all, and the write end stays open.
    if (write(keyboard[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("writing the keyboard pipe failed");
    }
  }
  std::optional<ChildEnd> end;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (!(end = WaitForChild(pid, false))) {
    // The dialogue is read afresh on each poll until the text appears. An empty stopWhen matches
    // at once, so the action then comes on the first poll that finds the engine running.
    if (watched && !stopSent && Slurp(outFile).find(options.stopWhen) != std::string::npos) {
      if (options.whileWaiting) {
        // The callback runs inside the polling loop, so its time counts towards the limit, which
        // is not checked until it returns.
        options.whileWaiting();
        close(keyboard[1]);
        // Marks the end as closed, so that the close after the loop cannot hit a descriptor number
        // reused since.
        keyboard[1] = -1;
      } else {
        kill(pid, options.stopSignal);
        if (options.repeatStopAfterMicroseconds >= 0) {
          if (options.repeatStopAfterMicroseconds > 0) usleep(options.repeatStopAfterMicroseconds);
          kill(pid, options.stopSignal);
        }
      }
      stopSent = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so that `end` holds a status and peak size for the result
      // below.
      end = WaitForChild(pid);
      killed = true;
      break;
    }
    usleep(2000);
  }
  if (keyboard[1] >= 0) close(keyboard[1]);
  EngineRun run;
  run.exitStatus = end->status;
  run.peakKiB = end->peakKiB;
  run.out = Slurp(outFile);
  run.err = Slurp(errFile);
  if (killed) {
    run.err += "\n[engine killed after " + std::to_string(kRunLimit.count()) + " s]\n";
  }
  std::filesystem::remove(inFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

// Only lines ended by a newline are considered, and they are returned without it; the prefix
// compared is 10 characters long.
std::vector<std::string> EngineLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    if (err.compare(start, 10, "LUMAVERT: ") == 0) lines.push_back(err.substr(start, end - start));
  }
  return lines;
}

std::string MaskVolatile(std::string text, const std::filesystem::path& directory) {
  const std::string dir = directory.string();
  // The directory goes first: digits in its name could otherwise be masked as a time or date, and
  // the path would no longer be found.
  for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) {
    text.replace(at, dir.size(), "<DIR>");
  }
  // Any digit run written as d[d]:dd[:dd] is a time; d[d]<sep>d[d]<sep>dddd a date.
  std::string masked;
  masked.reserve(text.size());
  // Gives 0 at or past the end of the text, so the lookaheads below need no bounds check of their
  // own.
  auto digitsAt = [&](std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
    return n;
  };
  for (std::size_t i = 0; i < text.size();) {
    // A match may start only at the first digit of a run: "123:45" stays whole instead of becoming
    // "1<TIME>".
    const bool boundary = i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]));
    const std::size_t a = boundary ? digitsAt(i) : 0;
    if (a >= 1 && a <= 2 && i + a < text.size()) {
      const char sep = text[i + a];
      const std::size_t b = digitsAt(i + a + 1);
      if (sep == ':' && b == 2) {
        // For "9:05:07" at i = 0, a is 1 and end is 4; the seconds move it to 7. In "9:05:7" they
        // are not two digits, which leaves "<TIME>:7".
        std::size_t end = i + a + 3;
        if (end < text.size() && text[end] == ':' && digitsAt(end + 1) == 2) end += 3;
        masked += "<TIME>";
        i = end;
        continue;
      }
      // Both separators must be the same: "1.2.3456" is masked and i moves on by 1 + 2 + 1 + 4 =
      // 8, while "1.2-3456" and a plain decimal such as "0.5" stay.
      if ((sep == '-' || sep == '/' || sep == '.') && b >= 1 && b <= 2 &&
          i + a + 1 + b < text.size() && text[i + a + 1 + b] == sep &&
          digitsAt(i + a + 2 + b) == 4) {
        masked += "<DATE>";
        i += a + 2 + b + 4;
        continue;
      }
    }
    masked += text[i++];
  }
  return masked;
}

}  // namespace lumavert::testing
