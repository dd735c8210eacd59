// The console: everything through which the engine meets its user. The dialogue window (unit
// 6), the "Guiding Information" window (unit 7) and the "Graphics Window" (unit 8), keyboard
// reads (unit 5), message boxes, the warning tone, waits, pauses and modal dialogs. Options and
// the message catalogue reach the user only through this interface, so a backend (the terminal
// one now, a desktop one later) can be swapped without touching them.
//
// End of input. A backend whose keyboard has run dry never blocks and never loops: boxes take
// their default button (or Cancel, when they ask so), pauses go on, a first showing of a dialog
// presses OK and a showing that repeats an invalid confirmation presses Cancel. A real prompt
// cannot be answered, so ReadKeyboard throws EndOfInput; the main program catches it and ends the
// run through EndSession (a fatal input error).
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/dialog.h"
#include "engine/platform/message_box.h"

namespace lumavert {

class GraphicsCanvas;

// The windows by their unit numbers.
enum class Window : int { kDialogue = 6, kGuidance = 7, kGraphics = 8 };

// Thrown by ReadKeyboard when the keyboard has no more input.
class EndOfInput : public std::runtime_error {
 public:
  EndOfInput() : std::runtime_error("End of keyboard input while an answer was expected") {}
  // The keyboard ended for another reason, e.g. its windows were closed.
  explicit EndOfInput(const std::string& why) : std::runtime_error(why) {}
};

// Whether a dialog is shown for the first time, or again because its last confirmation was
// refused. At end of input the first is confirmed and the second cancelled, so that an option
// that re-shows its dialog until the values are valid cannot loop. kCancelAtEnd: a first showing
// whose confirmation would start what nobody asked for, cancelled at end of input too.
enum class DialogShowing { kFirst, kAgain, kCancelAtEnd };

struct FrameSize {
  int width = 1024;
  int height = 768;
};

// The smallest frame a run accepts: below it the plot panels get too small for their axis
// limits, which are written at fixed offsets from the panel corners, to stay readable.
constexpr FrameSize kSmallestFrame{800, 600};

class Console {
 public:
  virtual ~Console() = default;

  // Text output. The text is written as given: records end with '\n', a prompt leaves the line
  // open for the answer.
  virtual void Write(Window window, std::string_view text) = 0;
  virtual void WriteRecord(Window window, std::string_view record);  // the text and a line end

  // One line from the keyboard without its line end (CR-LF and CR are taken as line ends).
  // Throws EndOfInput when none is left.
  virtual std::string ReadKeyboard() = 0;
  // One line, or nothing at end of input (for reads that have a default of their own).
  virtual std::optional<std::string> TryReadKeyboard() = 0;

  // Shows a box and waits for a button; returns the button's answer code.
  virtual BoxAnswer ShowBox(const MessageBoxRequest& box) = 0;
  // From now on a fatal end writes its reason on one stderr line with the folder and the line (a
  // command-file session is under way): a backend that draws boxes on stderr may then leave out
  // an error box nobody can answer, whose text that line carries.
  virtual void TellFatalEndsOnOneLine() {}
  // The warning tone, 700 Hz for 200 ms.
  virtual void Tone() = 0;
  // The pause that waits for RETURN: one record is read and discarded; at end of input it goes on.
  virtual void WaitForReturn() = 0;
  // A wait of the given wall-clock time; skipped when nobody watches (batch runs).
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  // Runs a dialog modally; returns the id of the button that closed it (2 for Cancel).
  virtual int RunDialog(Dialog& dialog, DialogShowing showing = DialogShowing::kFirst) = 0;
  // Whether somebody can correct a form: false when the keyboard is a file or a pipe, whose
  // lines were written before the run and cannot answer a form shown for a wrong argument.
  virtual bool CanCorrectForms() const { return true; }
  // Whether guidance texts reach the user; false when they are turned off.
  virtual bool ShowsGuidance() const { return true; }

  // Window management.
  virtual void Clear(Window window) = 0;
  virtual void SetTitle(Window window, std::string_view title) = 0;
  virtual void Focus(Window window) = 0;
  // Places and sizes a window in text columns and rows of the frame.
  virtual void PlaceWindow(Window window, int column, int row, int rows, int columns) = 0;
  // Draws a picture file into a window with its upper-left corner at the pixel given; false
  // when the picture is missing, unreadable or the window cannot show pictures.
  virtual bool ShowPicture(Window window, const std::string& path, int x, int y) = 0;
  virtual void SetAboutText(std::string_view text) = 0;

  // The frame's size in pixels and the raster of the "Graphics Window".
  virtual FrameSize Frame() const = 0;
  virtual GraphicsCanvas& Graphics() = 0;
};

}  // namespace lumavert
