// Which console a run gets from its environment.
#include "engine/platform/console_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ChoiceCase {
  std::string name;
  // The variables that are set in this case; the environment of the test process itself plays no
  // part.
  std::map<std::string, std::string> environment;
  ConsoleBackend expected;
  // Whether the choice must come with a note to the user, as when a request could not be followed.
  bool noted = false;
};

struct ConsoleChoiceTest : ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ConsoleChoiceTest, FollowsTheEnvironment) {
  const ChoiceCase& c = GetParam();
  // The lookup answers as getenv does: null for an unset variable, an empty string for one set to
  // nothing. The pointers stay valid because the map outlives the call.
  const ConsoleChoice choice = ChooseConsoleBackend([&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(choice.backend, c.expected);
  EXPECT_EQ(!choice.note.empty(), c.noted) << choice.note;
}

using E = std::map<std::string, std::string>;
// A valid LUMAVERT_CONSOLE is looked at first, then the Qt platform, then the display. A desktop
// asked for with the offscreen platform is granted without a display; with neither it becomes the
// terminal, with a note. An unknown request such as "windows" is noted and ignored, so DISPLAY
// decides and gives the desktop.
INSTANTIATE_TEST_SUITE_P(
    Environments, ConsoleChoiceTest,
    ::testing::Values(
        ChoiceCase{"NoDisplay", E{}, ConsoleBackend::kTerminal},
        ChoiceCase{"X11Display", E{{"DISPLAY", ":0"}}, ConsoleBackend::kDesktop},
        ChoiceCase{"WaylandDisplay", E{{"WAYLAND_DISPLAY", "wayland-0"}}, ConsoleBackend::kDesktop},
        ChoiceCase{"EmptyDisplay", E{{"DISPLAY", ""}}, ConsoleBackend::kTerminal},
        ChoiceCase{"DisplayButOffscreen", E{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}},
                   ConsoleBackend::kTerminal},
        ChoiceCase{"DisplayWithXcb", E{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}},
                   ConsoleBackend::kDesktop},
        ChoiceCase{"TerminalAsked", E{{"DISPLAY", ":0"}, {"LUMAVERT_CONSOLE", "terminal"}},
                   ConsoleBackend::kTerminal},
        ChoiceCase{"DesktopAsked", E{{"DISPLAY", ":0"}, {"LUMAVERT_CONSOLE", "desktop"}},
                   ConsoleBackend::kDesktop},
        ChoiceCase{"DesktopAskedOffscreen",
                   E{{"QT_QPA_PLATFORM", "offscreen"}, {"LUMAVERT_CONSOLE", "desktop"}},
                   ConsoleBackend::kDesktop},
        ChoiceCase{"DesktopAskedWithoutDisplay", E{{"LUMAVERT_CONSOLE", "desktop"}},
                   ConsoleBackend::kTerminal, true},
        ChoiceCase{"UnknownAsked", E{{"DISPLAY", ":0"}, {"LUMAVERT_CONSOLE", "windows"}},
                   ConsoleBackend::kDesktop, true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
