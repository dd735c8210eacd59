/*
 * Drives a console from scripted input and checks which of its output streams the text lands in:
 * dialogue, guidance or screen. Message boxes and keyboard reads share the scripted input, and the
 * end of that input must lead to a default answer, an exception or a plain return, never to an
 * endless wait. Whether a stream counts as a terminal decides on echo and tone, but not on
 * clearing. The last tests cover the settings taken from environment variables and the parsing of
 * frame sizes.
 */
#include "engine/platform/terminal_console.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptedTerminal;

// One box and the whole input typed at it. The default button is an index from 0 in the order of
// the button set: for kOkCancel, 0 is OK and 1 is Cancel.
struct BoxCase {
  const char* name;
  BoxButtons buttons;
  int defaultButton;
  const char* keys;
  BoxAnswer expected;
};

class BoxAnswerTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxAnswerTest, AnswersWithTheButtonChosen) {
  const BoxCase& c = GetParam();
  ScriptedTerminal terminal(c.keys);
  MessageBoxRequest box{"Warning", "Line one\nLine two", c.buttons, BoxIcon::kWarning,
                        c.defaultButton};
  EXPECT_EQ(terminal.console.ShowBox(box), c.expected);
  // The second line of the text needs a bar of its own, so the text has to be split at its line
  // end before it is framed.
  EXPECT_NE(terminal.Screen().find("| Line two"), std::string::npos);
  EXPECT_EQ(terminal.Dialogue(), "");  // boxes never land in the dialogue window
}

// An empty line presses the default button, and so does the end of the input, whether it comes at
// once ("") or after an answer that matches no button ("what"). An unknown answer with more input
// behind it is dropped and the next line is read: "maybe" and then "no" gives No. Case and
// surrounding blanks do not matter.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxAnswerTest,
    ::testing::Values(
        BoxCase{"EmptyLinePressesCancelPreselected", BoxButtons::kOkCancel, 1, "\n", kBoxCancel},
        BoxCase{"EmptyLinePressesOk", BoxButtons::kOkCancel, 0, "\n", kBoxOk},
        BoxCase{"EndOfInputTakesTheDefault", BoxButtons::kYesNo, 1, "", kBoxNo},
        BoxCase{"FirstLetter", BoxButtons::kYesNo, 0, "n\n", kBoxNo},
        BoxCase{"WholeLabelAnyCase", BoxButtons::kOkCancel, 1, "  ok \n", kBoxOk},
        BoxCase{"RetryCode", BoxButtons::kRetryCancel, 1, "RETRY\n", kBoxRetry},
        BoxCase{"UnknownAnswerAsksAgain", BoxButtons::kYesNo, 0, "maybe\nno\n", kBoxNo},
        BoxCase{"UnknownThenEndTakesDefault", BoxButtons::kOk, 0, "what", kBoxOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalConsoleTest, KeyboardReadAtEndOfInputThrowsEveryTime) {
  // A carriage return with a line feed counts as one line end, otherwise the second read would
  // give an empty line. A carriage return alone also ends a line, and "third" is complete although
  // the input stops right after it.
  ScriptedTerminal terminal("first\r\nsecond\rthird");
  EXPECT_EQ(terminal.console.ReadKeyboard(), "first");
  EXPECT_EQ(terminal.console.ReadKeyboard(), "second");
  EXPECT_EQ(terminal.console.ReadKeyboard(), "third");
  // A caller that loops on a failed read cannot loop for ever: each read throws.
  EXPECT_THROW(terminal.console.ReadKeyboard(), EndOfInput);
  EXPECT_THROW(terminal.console.ReadKeyboard(), EndOfInput);
  // The same state told without an exception: an empty optional.
  EXPECT_FALSE(terminal.console.TryReadKeyboard().has_value());
  EXPECT_TRUE(terminal.console.EndOfInputReached());
}

TEST(TerminalConsoleTest, ScriptedAnswersAreEchoedIntoTheDialogue) {
  ScriptedTerminal terminal("lens\n");
  terminal.console.Write(Window::kDialogue, "     Enter desired option: ");
  EXPECT_EQ(terminal.console.ReadKeyboard(), "lens");
  // No terminal has shown the scripted answer, so the console writes it and its line end behind
  // the prompt. The captured dialogue then reads like a session with typed answers.
  EXPECT_EQ(terminal.Dialogue(), "     Enter desired option: lens\n");
}

TEST(TerminalConsoleTest, TypedAnswersAreNotEchoedAgain) {
  // At a terminal the typed keys are already on the screen, and an echo would show them twice.
  ScriptedTerminal terminal("lens\n", /*atTerminal=*/true);
  terminal.console.ReadKeyboard();
  EXPECT_EQ(terminal.Dialogue(), "");
}

TEST(TerminalConsoleTest, PauseGoesOnAtEndOfInput) {
  ScriptedTerminal terminal("\n");
  terminal.console.WaitForReturn();
  terminal.console.WaitForReturn();  // nothing left: returns instead of blocking
  // Two waits leave a single line end in the dialogue.
  EXPECT_EQ(terminal.Dialogue(), "\n");
}

TEST(TerminalConsoleTest, WindowsGoToTheirStreams) {
  ScriptedTerminal terminal("");
  terminal.console.WriteRecord(Window::kDialogue, "dialogue");
  terminal.console.Write(Window::kGuidance, "guidance\n");
  terminal.console.Clear(Window::kDialogue);  // not a terminal: no control codes in the text
  EXPECT_EQ(terminal.Dialogue(), "dialogue\n");
  EXPECT_EQ(terminal.Guidance(), "guidance\n");
}

// A notice written just before the menu's next turn clears the dialogue stays readable on a
// real terminal too: no screen-clearing codes are sent.
struct ClearCase {
  std::string name;
  bool dialogueIsTerminal;
};

class DialogueClear : public ::testing::TestWithParam<ClearCase> {};

// Streams without guidance; the dialogue may count as a terminal.
struct BareStreams {
  // The streams point at the members declared beside them, so this object has to stay in place and
  // outlive the console that uses it. No guidance stream is assigned, which is the case the
  // guidance test needs.
  explicit BareStreams(bool dialogueIsTerminal = false) {
    streams.keyboard = &keyboard;
    streams.dialogue = &dialogue;
    streams.screen = &screen;
    streams.dialogueIsTerminal = dialogueIsTerminal;
  }
  std::istringstream keyboard;
  std::ostringstream dialogue, screen;
  TerminalStreams streams;
};

TEST_P(DialogueClear, KeepsTheLastNoticeVisible) {
  BareStreams bare(GetParam().dialogueIsTerminal);
  std::ostringstream& dialogue = bare.dialogue;
  TerminalConsole console(bare.streams);
  console.WriteRecord(Window::kDialogue, "     The XOBJ option is not available in this version.");
  console.Clear(Window::kDialogue);
  console.WriteRecord(Window::kDialogue, "");
  // The comparison is exact, so a single control code from Clear would show. The second line end
  // comes from the empty record.
  EXPECT_EQ(dialogue.str(), "     The XOBJ option is not available in this version.\n\n");
}

INSTANTIATE_TEST_SUITE_P(Table, DialogueClear,
                         ::testing::Values(ClearCase{"Terminal", true}, ClearCase{"Pipe", false}),
                         [](const auto& info) { return info.param.name; });

TEST(TerminalConsoleTest, GuidanceCanBeTurnedOff) {
  BareStreams bare;
  TerminalConsole console(bare.streams);
  console.Write(Window::kGuidance, "dropped\n");
  // Joining both streams shows that the text was dropped and not sent to another window instead.
  EXPECT_EQ(bare.dialogue.str() + bare.screen.str(), "");
}

TEST(TerminalConsoleTest, ToneIsBelOnATerminalOnly) {
  ScriptedTerminal batch("");
  batch.console.Tone();
  // Output that does not go to a terminal is kept as text, where a BEL would be a stray character.
  EXPECT_EQ(batch.Screen(), "");
  ScriptedTerminal watched("", /*atTerminal=*/true);
  watched.console.Tone();
  EXPECT_EQ(watched.Screen(), "\a");
}

TEST(TerminalConsoleTest, TitlesAreKeptPerWindow) {
  ScriptedTerminal terminal("");
  terminal.console.SetTitle(Window::kGuidance, "Guiding Information");
  EXPECT_EQ(terminal.console.Title(Window::kGuidance), "Guiding Information");
  EXPECT_EQ(terminal.console.Title(Window::kDialogue), "");
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the environment changes.
    if (const char* previous = std::getenv(name)) previous_ = previous;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // An empty optional means that the variable did not exist, which is not the same as an empty
    // value, so it has to be removed again.
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, and the destructor still needs it: the name must outlive the object,
  // as the string literals used here do.
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(TerminalConsoleTest, EnvironmentSendsGuidanceToAFileAndSizesTheFrame) {
  testing::TempDir dir;
  {
    // These objects go in reverse order at the end of the block, the console first. Its guidance
    // file is therefore finished before it is read below, and the variables are back to their old
    // values.
    ScopedVariable guidance("LUMAVERT_GUIDANCE", (dir / "GUIDE.TXT").string());
    ScopedVariable frame("LUMAVERT_FRAME", "900x640");
    const std::unique_ptr<TerminalConsole> console = TerminalConsole::FromEnvironment();
    console->WriteRecord(Window::kGuidance, "to the file");
    EXPECT_EQ(console->Frame().width, 900);
    EXPECT_EQ(console->Frame().height, 640);
  }
  EXPECT_EQ(dir.Read("GUIDE.TXT"), "to the file\n");
  // A value that is not a frame size does not make the construction fail: the width falls back to
  // 1024.
  ScopedVariable badFrame("LUMAVERT_FRAME", "tiny");
  EXPECT_EQ(TerminalConsole::FromEnvironment()->Frame().width, 1024);
}

struct FrameCase {
  const char* text;
  int width;  // 0: refused
  int height;
};

class FrameSizeTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSizeTest, ParsesUsableSizesOnly) {
  const FrameCase& c = GetParam();
  const std::optional<FrameSize> size = ParseFrameSize(c.text);
  // A width of 0 in the table asks for an empty optional, so this one comparison covers both
  // accepted and refused texts.
  ASSERT_EQ(size.has_value(), c.width != 0) << c.text;
  if (size) {
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

// The limits are tested from both sides: 800x600 passes, while one less in either direction fails.
// The whole text has to match, so "1024x768px" is refused, and 99999 is refused as a width
// although it lies above the minimum.
INSTANTIATE_TEST_SUITE_P(Frames, FrameSizeTest,
                         ::testing::Values(FrameCase{"1024x768", 1024, 768},
                                           FrameCase{"1280X1024", 1280, 1024},
                                           FrameCase{"800x600", 800, 600},  // the smallest
                                           FrameCase{"799x600", 0, 0}, FrameCase{"800x599", 0, 0},
                                           FrameCase{"640x480", 0, 0}, FrameCase{"800", 0, 0},
                                           FrameCase{"x768", 0, 0}, FrameCase{"10x10", 0, 0},
                                           FrameCase{"1024x768px", 0, 0},
                                           FrameCase{"99999x768", 0, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
