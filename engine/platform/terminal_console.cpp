/*
 * Presents the engine's windows, message boxes and dialogs as text on a set of streams.
 * FromEnvironment builds the console from the standard streams and the LUMAVERT_ variables. Lines
 * are read by ReadLine, which checks for a stop request first and keeps the end of input in
 * endOfInput_, so that later calls do not read again. Boxes and dialogs repeat drawing and reading
 * until an answer is accepted; at the end of input they choose an answer themselves. Input that
 * does not come from a terminal is echoed, so the output still shows the answers.
 */
#include "engine/platform/terminal_console.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "common/text.h"
#include "engine/platform/dialog_form.h"
#include "engine/platform/graphics_canvas.h"
#include "engine/platform/stop_signals.h"

namespace lumavert {
namespace {

// The largest width or height ParseFrameSize accepts; Graphics takes the size of its canvas from
// that result.
constexpr int kMaxFrameSide = 8192;

const char* IconMark(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kInformation:
      return " (i)";
    case BoxIcon::kWarning:
      return " (!)";
    case BoxIcon::kStop:
      return " (X)";
    case BoxIcon::kQuestion:
      return " (?)";
    case BoxIcon::kNone:
      break;
  }
  return "";
}

// Writes one line of a box's text, broken at blanks as a box would wrap it.
void WrapLine(std::string_view line, std::ostream& out) {
  constexpr std::size_t kBoxWidth = 72;
  while (line.size() > kBoxWidth) {
    // The search includes index 72, so a piece of exactly 72 characters followed by a blank is
    // kept whole. A blank found only at the front counts as none, since cutting there would print
    // an empty row; the text is then cut hard at 72.
    std::size_t cut = line.rfind(' ', kBoxWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kBoxWidth;
    out << "  | " << line.substr(0, cut) << "\n";
    line.remove_prefix(cut);
    // Only the blank at the break is dropped; further blanks stay as indentation of the next row.
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  out << "  | " << line << "\n";
}

void RenderBox(const MessageBoxRequest& box, std::ostream& out) {
  out << "\n  +--[ " << box.title << " ]" << IconMark(box.icon) << "\n";
  std::string_view text = box.text;
  // Each piece between line feeds is wrapped on its own. An empty text still gives one empty row,
  // and so does a line feed at the very end.
  while (true) {
    const std::size_t end = text.find('\n');
    WrapLine(text.substr(0, end), out);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  const BoxAnswer defaultAnswer = DefaultAnswer(box);
  out << "  +--";
  for (const BoxButton& button : ButtonsOf(box.buttons)) {
    out << (button.answer == defaultAnswer ? " <" : "  ") << button.label
        << (button.answer == defaultAnswer ? ">" : " ");
  }
  out << ": " << std::flush;
}

// A button by its label's first letter or its whole label, in any case.
std::optional<BoxAnswer> ButtonFromAnswer(const MessageBoxRequest& box, std::string_view line) {
  line = TrimSpaces(line);
  // Just pressing Return takes the button that RenderBox marks with angle brackets.
  if (line.empty()) return DefaultAnswer(box);
  for (const BoxButton& button : ButtonsOf(box.buttons)) {
    if (StartsWithIgnoringCase(button.label, line)) return button.answer;
  }
  return std::nullopt;
}

const char* LabelOf(const MessageBoxRequest& box, BoxAnswer answer) {
  for (const BoxButton& button : ButtonsOf(box.buttons)) {
    if (button.answer == answer) return button.label;
  }
  // The box has no button for this answer; ShowBox then prints "Cancel" in place of the empty
  // label.
  return "";
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool NoWaitRequested() {
  const char* value = std::getenv("LUMAVERT_NOWAIT");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

std::optional<FrameSize> ParseFrameSize(std::string_view text) {
  const std::size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return std::nullopt;
  const auto read = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole part must be used up: "1024x768" splits into 1024 and 768, but "1024x768x2" is
    // refused because "768x2" leaves "x2" unread. A number too large for int sets error and is
    // refused too.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return std::nullopt;
    }
    return value;
  };
  const std::optional<int> width = read(text.substr(0, cross));
  const std::optional<int> height = read(text.substr(cross + 1));
  if (!width || !height || *width < kSmallestFrame.width || *height < kSmallestFrame.height ||
      *width > kMaxFrameSide || *height > kMaxFrameSide) {
    return std::nullopt;
  }
  return FrameSize{*width, *height};
}

TerminalConsole::TerminalConsole(TerminalStreams streams) : streams_(streams) {}
TerminalConsole::~TerminalConsole() = default;

std::unique_ptr<TerminalConsole> TerminalConsole::FromEnvironment() {
  TerminalStreams streams;
  streams.keyboard = &std::cin;
  streams.dialogue = &std::cout;
  streams.guidance = &std::cerr;
  streams.screen = &std::cerr;
  streams.keyboardIsTerminal = IsTerminal(STDIN_FILENO);
  streams.dialogueIsTerminal = IsTerminal(STDOUT_FILENO);
  streams.screenIsTerminal = IsTerminal(STDERR_FILENO);
  streams.noWait = NoWaitRequested();
  if (const char* frame = std::getenv("LUMAVERT_FRAME")) {
    // A value that cannot be parsed is passed over without a message, and the frame keeps the
    // default of TerminalStreams.
    if (const std::optional<FrameSize> size = ParseFrameSize(frame)) streams.frame = *size;
  }

  // Owns the guidance file until the console exists, while streams holds only a plain pointer to
  // it. Moving the unique_ptr does not move the stream itself, so that pointer stays good once
  // guidanceFile_ has taken over.
  std::unique_ptr<std::ostream> guidanceFile;
  // An empty variable counts as unset and leaves the guidance on stderr.
  if (const char* guidance = std::getenv("LUMAVERT_GUIDANCE"); guidance && *guidance) {
    const std::string_view choice = guidance;
    if (choice == "stdout") {
      streams.guidance = &std::cout;
    } else if (choice == "off") {
      streams.guidance = nullptr;
    } else {
      auto file = std::make_unique<std::ofstream>(std::string(choice), std::ios::trunc);
      if (*file) {
        streams.guidance = file.get();
        guidanceFile = std::move(file);
      } else {
        std::cerr << "LUMAVERT_GUIDANCE: cannot write " << choice << "; guidance goes to stderr\n";
      }
    }
  }
  auto console = std::make_unique<TerminalConsole>(streams);
  console->guidanceFile_ = std::move(guidanceFile);
  return console;
}

std::ostream* TerminalConsole::StreamOf(Window window) const {
  // The graphics window's text has no raster font position here; it is read with the guidance.
  return window == Window::kDialogue ? streams_.dialogue : streams_.guidance;
}

void TerminalConsole::Write(Window window, std::string_view text) {
  std::ostream* out = StreamOf(window);
  // The stream is null when guidance is switched off, and the text is dropped.
  if (out == nullptr) return;
  out->write(text.data(), static_cast<std::streamsize>(text.size()));
  // Prompts often have no line end, so without the flush one could still sit in the buffer while
  // the program waits for its answer.
  out->flush();
}

void TerminalConsole::WriteRecord(Window window, std::string_view record) {
  std::string line;
  line.reserve(record.size() + 1);
  line.append(record);
  line.push_back('\n');
  // The record and its line end go out in one Write, with one flush instead of two.
  Write(window, line);
}

std::optional<std::string> TerminalConsole::ReadLine() {
  // Comes before the test of endOfInput_, so that a stop is still reported after the input has run
  // out.
  ThrowIfStopRequested();
  if (endOfInput_) return std::nullopt;
  std::istream& in = *streams_.keyboard;
  std::string line;
  // The first character is read apart because only an end met here means that no line is left. An
  // end after some characters still returns them: input "ab" without a line end gives "ab", and
  // the next call gives nothing.
  std::istream::int_type c = in.get();
  if (c == std::istream::traits_type::eof()) {
    // A stop signal ends a read that was waiting: that is no end of the input.
    ThrowIfStopRequested();
    endOfInput_ = true;
    return std::nullopt;
  }
  while (c != std::istream::traits_type::eof() && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = in.get();
  }
  // Takes CR-LF as one line end; a line feed left behind would be read as an empty answer by the
  // next call.
  if (c == '\r' && in.peek() == '\n') in.get();
  return line;
}

std::optional<std::string> TerminalConsole::TryReadKeyboard() {
  std::optional<std::string> line = ReadLine();
  // No terminal has echoed a line that came from a file or pipe, so it is written here after its
  // prompt.
  if (line && !streams_.keyboardIsTerminal) WriteRecord(Window::kDialogue, *line);
  return line;
}

std::string TerminalConsole::ReadKeyboard() {
  std::optional<std::string> line = TryReadKeyboard();
  // For callers that cannot go on without a line; those that can handle the end use
  // TryReadKeyboard and get an empty optional.
  if (!line) throw EndOfInput();
  return std::move(*line);
}

std::optional<std::string> TerminalConsole::ReadScreenAnswer() {
  std::optional<std::string> line = ReadLine();
  // Echoes to the screen stream, where the box or form was drawn, and not to the dialogue as
  // TryReadKeyboard does.
  if (line && !streams_.keyboardIsTerminal) *streams_.screen << *line << "\n";
  return line;
}

bool TerminalConsole::KeyboardAtEnd() {
  if (endOfInput_) return true;
  // peek takes nothing away, so a waiting line is still there for ReadLine. It can block, though,
  // while an open pipe or terminal has nothing to offer yet.
  if (streams_.keyboard->peek() != std::istream::traits_type::eof()) return false;
  // An interrupted wait looks like the end of input, so the stop has to be thrown before
  // endOfInput_ is set for good.
  ThrowIfStopRequested();
  endOfInput_ = true;
  return true;
}

namespace {

// An error box with nothing to choose: the message a command-file run ends on.
bool EndsTheRun(const MessageBoxRequest& box) {
  return box.buttons == BoxButtons::kOk &&
         (box.title == "Error" || box.title == "Abort" || box.icon == BoxIcon::kStop);
}

}  // namespace

BoxAnswer TerminalConsole::ShowBox(const MessageBoxRequest& box) {
  std::ostream& out = *streams_.screen;
  // Nobody can read an error box in a batch run (stdin not a terminal and at its end): the run's
  // one stderr line carries its text, with the folder and the line, and SESSION.DAT keeps it.
  if (fatalEndsOnOneLine_ && !streams_.keyboardIsTerminal && EndsTheRun(box) && KeyboardAtEnd()) {
    // KeyboardAtEnd stands last in the condition because it may wait for input; the cheaper tests
    // keep interactive runs and boxes with a choice from reaching it.
    return EndOfInputAnswer(box);
  }
  while (true) {
    RenderBox(box, out);
    const std::optional<std::string> line = ReadScreenAnswer();
    if (!line) {
      // The end of input has its own answer, separate from the default that an empty line takes.
      // It is printed so that the output shows how the box was closed.
      const BoxAnswer answer = EndOfInputAnswer(box);
      const std::string_view label = LabelOf(box, answer);
      out << (label.empty() ? "Cancel" : label) << " (end of input)\n" << std::flush;
      return answer;
    }
    if (const std::optional<BoxAnswer> answer = ButtonFromAnswer(box, *line)) return *answer;
    out << "  Please answer with one of the buttons.\n";
  }
}

void TerminalConsole::Tone() {
  // The bell character is sent only to a terminal, which keeps it out of redirected output.
  if (streams_.screenIsTerminal) *streams_.screen << '\a' << std::flush;
}

// The line itself is ignored, and the end of input counts as Return; a stop request still leaves
// as an exception.
void TerminalConsole::WaitForReturn() { TryReadKeyboard(); }

void TerminalConsole::Sleep(std::chrono::milliseconds duration) {
  // Pauses serve somebody sitting at the terminal; with piped input, or with LUMAVERT_NOWAIT set
  // to 1, they are skipped.
  if (streams_.noWait || !streams_.keyboardIsTerminal) return;
  std::this_thread::sleep_for(duration);
}

int TerminalConsole::RunDialog(Dialog& dialog, DialogShowing showing) {
  std::ostream& out = *streams_.screen;
  while (true) {
    RenderDialogForm(dialog, out);
    const std::optional<std::string> line = ReadScreenAnswer();
    if (!line) {
      // The first showing accepts the form as it stands. A later one gets Cancel, because a caller
      // that shows the dialog again until its values are accepted would otherwise receive the same
      // default button without end.
      const int id = showing == DialogShowing::kFirst ? DefaultButtonId(dialog.dialogTemplate())
                                                      : static_cast<int>(kBoxCancel);
      out << "(end of input: button " << id << ")\n" << std::flush;
      return id;
    }
    const FormAnswer answer = ApplyFormLine(dialog, *line);
    // A line need not close the dialog: without closedBy the loop draws the form again, after
    // printing the error if there is one.
    if (answer.closedBy) return *answer.closedBy;
    if (!answer.error.empty()) out << "  " << answer.error << "\n";
  }
}

void TerminalConsole::Clear(Window window) {
  if (window == Window::kGraphics) {
    // A raster not made yet is clear already (all background entry 0, as a new one starts), so
    // a run that never draws never makes one.
    if (canvas_) canvas_->Clear();
    return;
  }
  // The dialogue is never wiped: the menu clears it at every turn, which on a terminal would
  // take away a notice ("The XOBJ option is not available") before anybody could read it.
  // The terminal scrolls instead, as a log of the session.
}

void TerminalConsole::SetTitle(Window window, std::string_view title) {
  // The title is only stored for Title() to return; nothing is printed.
  titles_[window] = std::string(title);
}

std::string TerminalConsole::Title(Window window) const {
  const auto found = titles_.find(window);
  return found == titles_.end() ? std::string() : found->second;
}

// A text terminal has no windows to raise or place, so these calls do nothing; ShowPicture returns
// false to tell the caller that no picture was shown.
void TerminalConsole::Focus(Window) {}
void TerminalConsole::PlaceWindow(Window, int, int, int, int) {}
bool TerminalConsole::ShowPicture(Window, const std::string&, int, int) { return false; }
void TerminalConsole::SetAboutText(std::string_view) {}

// The canvas is made on the first call with the frame size held then, and later calls return the
// same one. The console owns it, so the reference must not outlive the console.
GraphicsCanvas& TerminalConsole::Graphics() {
  if (!canvas_)
    canvas_ = std::make_unique<GraphicsCanvas>(streams_.frame.width, streams_.frame.height);
  return *canvas_;
}

}  // namespace lumavert
