// The GEOP menu: the actions a command file may hold, what it refuses, and what an Interactive
// session records.
#include "engine/rayoptics/geometric_optics_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/main_menu.h"
#include "engine/platform/console.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::string kNsys = KeyLine("Define a new system", "NSYS");

TEST(GeometricOpticsMenu, CommandFileDefinesTheSystemAndReturnsToStandardUnits) {
  SystemContext s(kNsys + PlanoConvex(1));
  EXPECT_EQ(RunGeometricOpticsMenu(s.context()), 1);
  EXPECT_EQ(s.context().geosys.SYSNAME, "PCVX");
  const std::string log = s.t.Log();
  EXPECT_NE(log.find("LUMAVERT now returns to its standard mode"), std::string::npos) << log;
  EXPECT_NE(s.t.Dialogue().find("Loading parameters of the system PCVX"), std::string::npos);
}

struct Refusal {
  const char* name;
  std::string commands;
  bool resident;  // a system is resident before the action
  int ndimr;      // NDIMR (rays enabled when equal to NDIM, 256)
  std::string said;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedAction : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedAction, EndsTheRunNamingTheLine) {
  SystemContext s(GetParam().commands);
  if (GetParam().resident) s.context().geosys.SYSNAME = "PCVX";
  s.context().sizes.NDIMR = GetParam().ndimr;
  const std::optional<int> status = s.t.EndStatusOf([&] { RunGeometricOpticsMenu(s.context()); });
  ASSERT_EQ(status, 1) << s.Everything();
  const std::string said = s.Everything();
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_NE(said.find("In line 1 of the file being read:\n     "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RefusedAction,
    ::testing::Values(
        Refusal{"Insp", KeyLine("Define a new system", "INSP"), true, 256,
                "Only NSYS and TRAY are acceptable actions in the non-interactive mode"},
        Refusal{"Quit", KeyLine("Define a new system", "QUIT"), true, 256,
                "Only NSYS and TRAY are acceptable actions in the non-interactive mode"},
        Refusal{"TrayBeforeNsys", KeyLine("Trace all incident rays", "TRAY"), false, 256,
                "A Geometric-optical system must be defined before proceeding further"},
        Refusal{"TrayWithoutRays", KeyLine("Trace all incident rays", "TRAY"), true, 256,
                "The ray distribution is presently unavailable"},
        Refusal{"TrayRaysDisabled", KeyLine("Trace all incident rays", "TRAY"), true, 1,
                "Ray_tracing features have been disabled at"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys of the plano-convex lens typed at the keyboard, from the import question on.
std::string TypedPlanoConvex(const std::string& saveAnswer) {
  return "\nPCVX\n" + saveAnswer +
         "1\n"
         "G\nS\n0 0 10\n0 0\n5000\n450\nY\nHOMO\n1.5\n"
         "G\nF\n0 0 110\n0 0\n450\nY\nFREE\n"
         "D\n0 0 210\n0 0\n\n";
}

// An Interactive GEOP as the main menu calls it: the block's two heading records come first.
struct InteractiveGeop {
  explicit InteractiveGeop(const std::string& keys) : s("", RunMode::kInteractive, keys) {
    for (const std::string& record : BlockHeading("Geometric-optical system", "GEOP")) {
      s.t.files.recording->Write(record);
    }
  }
  int Run() { return RunGeometricOpticsMenu(s.context()); }
  SystemContext s;
};

TEST(GeometricOpticsMenu, InteractiveWithoutSystemGoesStraightToTheDefinition) {
  InteractiveGeop geop(TypedPlanoConvex("N\n") + "QUIT\n\n");
  EXPECT_EQ(geop.Run(), 1);
  EXPECT_EQ(geop.s.Cell(1, 10), 5000);
  const std::string dialogue = geop.s.t.Dialogue();
  // The menu appears only after the definition.
  const std::size_t menu = dialogue.find("Enter desired action");
  ASSERT_NE(menu, std::string::npos);
  EXPECT_GT(menu, dialogue.find("Surface #03"));
  const std::string recorded = geop.s.Recorded();
  EXPECT_EQ(recorded.find("$"), 0u) << recorded;
  EXPECT_NE(recorded.find("     Define a new system: NSYS"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("      Name of the system: PCVX"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("**** Surface #03:   Type: D"), std::string::npos) << recorded;
  // QUIT took back the new block's heading: the file ends with the Destination plane's normal.
  const std::size_t last = recorded.rfind('\n', recorded.size() - 2);
  EXPECT_EQ(recorded.substr(last + 1, 26), "      Normal (Theta,Phi): ") << recorded;
  EXPECT_EQ(recorded.find("Geometric-optical system: GEOP", 80), std::string::npos) << recorded;
}

TEST(GeometricOpticsMenu, InteractiveQuitWithAResidentSystemRecordsNothing) {
  InteractiveGeop geop("QUIT\n\n");
  geop.s.context().geosys.SYSNAME = "PCVX";
  EXPECT_EQ(geop.Run(), 1);
  EXPECT_EQ(geop.s.Recorded(), "");
  EXPECT_NE(geop.s.t.Dialogue().find("The system PCVX is presently resident"), std::string::npos);
}

TEST(GeometricOpticsMenu, InteractiveTrayWithoutRaysReturnsToTheMainMenu) {
  InteractiveGeop geop("TRAY\n\n\n");
  geop.s.context().geosys.SYSNAME = "PCVX";
  EXPECT_EQ(geop.Run(), 1);
  EXPECT_EQ(geop.s.Recorded(), "");
  EXPECT_NE(geop.s.t.Log().find("GEOMETRIC-OPTICAL RAY TRACING"), std::string::npos);
  EXPECT_NE(geop.s.t.Log().find("The ray distribution is presently unavailable"),
            std::string::npos);
}

// A resident name over a table without a Destination row: the inspection's box and pause, then
// back to the main menu with nothing recorded.
TEST(GeometricOpticsMenu, InteractiveInspectionWithoutDestinationReturnsToTheMainMenu) {
  InteractiveGeop geop("INSP\n\n\n");
  geop.s.context().geosys.SYSNAME = "PCVX";
  geop.s.context().geosys.LAMBDA = 1;
  EXPECT_EQ(geop.Run(), 1);
  EXPECT_EQ(geop.s.Recorded(), "");
  EXPECT_NE(geop.s.t.Log().find("Warning: Destination plane cannot be found"), std::string::npos)
      << geop.s.t.Log();
}

TEST(GeometricOpticsMenu, InteractiveUnknownWordIsAskedAgain) {
  InteractiveGeop geop("WHAT\nQUIT\n\n");
  geop.s.context().geosys.SYSNAME = "PCVX";
  EXPECT_EQ(geop.Run(), 1);
  const std::string dialogue = geop.s.t.Dialogue();
  const std::string prompt = "Enter desired action (INSP/TRAY/NSYS/QUIT): ";
  EXPECT_NE(dialogue.find(prompt, dialogue.find(prompt) + 1), std::string::npos) << dialogue;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
