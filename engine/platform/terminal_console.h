// The terminal backend of the console. The dialogue window is the dialogue stream verbatim
// (stdout); guidance goes to its own stream (stderr, or as LUMAVERT_GUIDANCE says: "stdout",
// "off" or a file name); boxes, dialog forms and the tone go to the screen stream (stderr). Boxes
// and dialogs read keyboard lines, an empty line pressing the default button. The graphics
// window is an off-screen raster of the frame size (LUMAVERT_FRAME=WxH, default 1024x768).
//
// Waits sleep in wall-clock time, and only when somebody watches: they are skipped when the
// keyboard is not a terminal or LUMAVERT_NOWAIT=1. The tone is a BEL, sent only to a terminal.
// A keyboard line read from a non-terminal is echoed into the dialogue window, as a window
// shows what is typed into it, so that a scripted run reads like the interactive one.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/console.h"

namespace lumavert {

struct TerminalStreams {
  std::istream* keyboard = nullptr;
  std::ostream* dialogue = nullptr;
  std::ostream* guidance = nullptr;  // null: guidance is dropped
  std::ostream* screen = nullptr;    // boxes, dialog forms and the tone
  bool keyboardIsTerminal = false;
  bool dialogueIsTerminal = false;
  bool screenIsTerminal = false;
  bool noWait = true;
  FrameSize frame;
};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(TerminalStreams streams);
  ~TerminalConsole() override;

  // The console of the engine program: stdin, stdout and stderr, set up from the environment.
  static std::unique_ptr<TerminalConsole> FromEnvironment();

  void Write(Window window, std::string_view text) override;
  // The record and its line end in one write.
  void WriteRecord(Window window, std::string_view record) override;
  std::string ReadKeyboard() override;
  std::optional<std::string> TryReadKeyboard() override;
  BoxAnswer ShowBox(const MessageBoxRequest& box) override;
  void TellFatalEndsOnOneLine() override { fatalEndsOnOneLine_ = true; }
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
  FrameSize Frame() const override { return streams_.frame; }
  bool CanCorrectForms() const override { return streams_.keyboardIsTerminal; }
  bool ShowsGuidance() const override { return streams_.guidance != nullptr; }
  GraphicsCanvas& Graphics() override;

  std::string Title(Window window) const;
  bool EndOfInputReached() const { return endOfInput_; }

 private:
  std::optional<std::string> ReadLine();
  // A line for a box or a dialog form; echoed to the screen when not typed at a terminal.
  std::optional<std::string> ReadScreenAnswer();
  // True when the keyboard has nothing more to give (waits for it when it is not at its end).
  bool KeyboardAtEnd();
  std::ostream* StreamOf(Window window) const;

  TerminalStreams streams_;
  bool fatalEndsOnOneLine_ = false;
  std::unique_ptr<std::ostream> guidanceFile_;
  std::unique_ptr<GraphicsCanvas> canvas_;
  std::map<Window, std::string> titles_;
  bool endOfInput_ = false;
};

// "WxH" with both numbers in a usable range; empty otherwise.
std::optional<FrameSize> ParseFrameSize(std::string_view text);

}  // namespace lumavert
