// The engine launch without a display: the program, arguments and folders of a launch from the
// settings and the active document's launch fields, the refusals before anything starts, the
// reasons of a failed start, the texts of a run's end and the launch settings dialog's values.
#include "frontend/shell/core/engine_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>

#include "frontend/base/core/settings_store.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

const SettingsFolders kFolders{"/tmp/data", "/opt/lumavert/bin"};

// One row of the launch table, inputs first and expected results after them. A row with a refusal
// is compared on that text alone, so such rows leave out the program, arguments and warnings.
struct PlanCase {
  std::string name;
  int mode;
  std::optional<LaunchDocumentFields> document;  // folders below the temporary directory
  std::string engineName = "LUMAVERT";
  // A single blank stands for no stored directory; it is read only when the row has no document.
  std::string lastWorkingDirectory = " ";
  // When false, nothing is written to the engine folder and the expected program is the one in the
  // front end's own folder, unless engineName is an absolute path.
  bool engineInFolder = false;  // an executable engineName in the engine folder
  // Expected; the program and folders below the temporary directory are written with "@/".
  std::string refusal;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> warnings = {};
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the row's name
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const PlanCase& c) { return out << c.name; }

// The parameters are not in the order of the struct: rays comes before display here so that
// display can default to 99, while the struct is filled as mesh, display, rays.
LaunchDocumentFields Document(std::string subdirectory, std::string enginePath, int mesh, bool rays,
                              int display = 99) {
  return {std::move(subdirectory), std::move(enginePath), mesh, display, rays};
}

// Replaces each "@/" with the temporary directory and a slash, so "@/LUMA/" becomes "/tmp/x/LUMA/"
// for a directory /tmp/x. The search resumes where the inserted text begins, so the directory's
// own path must not contain "@/".
std::string Expand(const std::string& text, const TempDir& dir) {
  std::string out = text;
  for (std::size_t at = out.find("@/"); at != std::string::npos; at = out.find("@/", at)) {
    out.replace(at, 2, dir.path().string() + "/");
  }
  return out;
}

// Each row gets a fresh temporary directory and an in-memory settings store, so no row sees the
// files or settings of another.
class LaunchPlanTest : public ::testing::TestWithParam<PlanCase> {};

// Only LUMA/RUN1 is created up front. The test puts no program in bin, yet rows expect
// "@/bin/LUMAVERT", so building a plan does not require the program to exist; a missing one comes
// to light when it is started.
TEST_P(LaunchPlanTest, BuildsTheLaunch) {
  const PlanCase& c = GetParam();
  TempDir dir;
  dir.Write("LUMA/RUN1/COMMAND.DAT", "");
  MemorySettingsStore store;
  AppSettings settings(store, kFolders);
  // This path counts only without a document. MissingEngineFolder shows the precedence: the
  // settings point at the existing LUMA folder, but the document's "@/NOWHERE/" is the one
  // refused.
  settings.enginePath = (dir / "LUMA").string() + "/";
  settings.engineName = Expand(c.engineName, dir);
  settings.lastWorkingDirectory = c.lastWorkingDirectory;
  if (c.engineInFolder) {
    // The file must also be made executable, as a launchable engine would be; its content is never
    // run here.
    dir.Write("LUMA/" + c.engineName, "#!/bin/sh\n");
    ::chmod((dir / "LUMA" / c.engineName).c_str(), 0755);
  }
  // The row is const and shared, so the placeholder is expanded in a copy.
  std::optional<LaunchDocumentFields> document = c.document;
  if (document) document->enginePath = Expand(document->enginePath, dir);
  const LaunchPlan plan =
      BuildLaunchPlan(settings, document ? &*document : nullptr, c.mode, (dir / "bin").string());
  EXPECT_EQ(plan.refusal, Expand(c.refusal, dir));
  // A refused plan carries nothing else that the rows promise, and the argument list may be empty,
  // which would make the front() below invalid.
  if (!c.refusal.empty()) return;
  EXPECT_EQ(plan.program, Expand(c.program, dir));
  EXPECT_EQ(plan.arguments, c.arguments);
  // The folder ends in one slash whether the row gave "@/LUMA" or "@/LUMA/".
  EXPECT_EQ(plan.engineFolder, Expand("@/LUMA/", dir));
  // The first argument is the working directory's name, relative to the engine folder: "@/LUMA/"
  // and "RUN1" give the run folder "@/LUMA/RUN1".
  EXPECT_EQ(plan.runFolder, Expand("@/LUMA/", dir) + c.arguments.front());
  // The log line is the program and its arguments joined by single blanks, for example "LAUNCH:
  // /tmp/x/bin/LUMAVERT RUN1 STEP 512 99 UseRays".
  std::string line = "LAUNCH: " + plan.program;
  for (const std::string& argument : c.arguments) line += " " + argument;
  EXPECT_EQ(plan.logLine, line);
  EXPECT_EQ(plan.warnings, c.warnings);
}

// The arguments are positional: directory, mode word, mesh, display, rays word. A document gives
// "UseRays" or "NoRays"; without one the last word is "UseRay", and the spelling is compared
// exactly. Any change of order or wording changes what the engine is told. The mesh of 16384 is
// only warned about: it is still passed whole, and the plan is not refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchPlanTest,
    ::testing::Values(
        PlanCase{"DocumentWithRaysAndMesh512Steps",
                 kLaunchStep,
                 Document("RUN1", "@/LUMA/", 512, true),
                 "LUMAVERT",
                 " ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "STEP", "512", "99", "UseRays"}},
        PlanCase{"DocumentWithoutRaysZooms",
                 kLaunchZoom,
                 Document("RUN1", "@/LUMA/", 256, false, 101),
                 "LUMAVERT",
                 " ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "ZOOM", "256", "101", "NoRays"}},
        PlanCase{"EnginePathWithoutTrailingSlash",
                 kLaunchZoom,
                 Document("RUN1", "@/LUMA", 256, false),
                 "LUMAVERT",
                 " ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "ZOOM", "256", "99", "NoRays"}},
        PlanCase{"EngineInTheEngineFolderIsPreferred",
                 kLaunchZoom,
                 Document("RUN1", "@/LUMA/", 256, false),
                 "LUMAVERT77",
                 " ",
                 true,
                 "",
                 "@/LUMA/LUMAVERT77",
                 {"RUN1", "ZOOM", "256", "99", "NoRays"}},
        PlanCase{"AbsoluteNameIsTakenAsItStands",
                 kLaunchZoom,
                 Document("RUN1", "@/LUMA/", 256, false),
                 "/opt/engine/LUMAVERT",
                 " ",
                 false,
                 "",
                 "/opt/engine/LUMAVERT",
                 {"RUN1", "ZOOM", "256", "99", "NoRays"}},
        PlanCase{"WithoutDocumentTheStoredDirectoryTrimmed",
                 kLaunchZoom,
                 std::nullopt,
                 "LUMAVERT",
                 "  RUN1 ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "ZOOM", "256", "99", "UseRay"}},
        PlanCase{"BlankWorkingDirectoryIsNone", kLaunchZoom, std::nullopt, "LUMAVERT", " ", false,
                 "No working directory specified !"},
        PlanCase{"EmptyDocumentDirectoryIsNone", kLaunchStep, Document("", "@/LUMA/", 256, false),
                 "LUMAVERT", " ", false, "No working directory specified !"},
        PlanCase{"NameWithABlankIsRefused", kLaunchZoom, Document("MY RUN", "@/LUMA/", 256, false),
                 "LUMAVERT", " ", false,
                 "The working directory \"MY RUN\" contains a blank, which LUMAVERT reads as a "
                 "separator between directory names.\nRename the folder to launch LUMAVERT on it."},
        PlanCase{"NameWithACommaIsRefused", kLaunchZoom, Document("RUN,2", "@/LUMA/", 256, false),
                 "LUMAVERT", " ", false,
                 "The working directory \"RUN,2\" contains the character ',', which LUMAVERT reads "
                 "as a separator between directory names.\nRename the folder to launch LUMAVERT "
                 "on it."},
        PlanCase{"MissingEngineFolder", kLaunchZoom, Document("RUN1", "@/NOWHERE/", 256, false),
                 "LUMAVERT", " ", false, "Unable to locate the directory: @/NOWHERE/"},
        PlanCase{"MeshAboveFourDigitsIsWarned",
                 kLaunchZoom,
                 Document("RUN1", "@/LUMA/", 16384, false),
                 "LUMAVERT",
                 " ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "ZOOM", "16384", "99", "NoRays"},
                 {"NDIM 16384 has more than four digits; LUMAVERT reads only the first four."}},
        PlanCase{"OtherModeIsActv",
                 3,
                 Document("RUN1", "@/LUMA/", 256, false),
                 "LUMAVERT",
                 " ",
                 false,
                 "",
                 "@/bin/LUMAVERT",
                 {"RUN1", "ACTV", "256", "99", "NoRays"}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

// The first argument is the user's word, the second the name of the front end's Qt platform.
// "terminal" and "desktop" win over the platform; with no known word, xcb and wayland give the
// engine its own windows, while offscreen and minimal do not. EngineConsoleWord turns the decision
// back into one of the two words.
TEST(EngineUsesOwnWindowsTest, FollowsTheUsersChoiceElseTheFrontEndsScreen) {
  EXPECT_TRUE(EngineUsesOwnWindows("", "xcb"));
  EXPECT_TRUE(EngineUsesOwnWindows("", "wayland"));
  EXPECT_FALSE(EngineUsesOwnWindows("", "offscreen"));
  EXPECT_FALSE(EngineUsesOwnWindows("", "minimal"));
  EXPECT_FALSE(EngineUsesOwnWindows("terminal", "xcb"));
  EXPECT_TRUE(EngineUsesOwnWindows("desktop", "offscreen"));
  EXPECT_TRUE(EngineUsesOwnWindows("windows", "xcb")) << "an unknown word counts as unset";
  EXPECT_STREQ(EngineConsoleWord(true), "desktop");
  EXPECT_STREQ(EngineConsoleWord(false), "terminal");
}

// The second argument is the folder the program is started in. A missing file in an existing
// folder and a missing folder on the way to it give different texts.
TEST(LaunchFailureReasonTest, NamesWhatIsMissing) {
  TempDir dir;
  dir.Write("plain.txt", "text");
  dir.Write("run.sh", "#!/bin/sh\n");
  ::chmod((dir / "run.sh").c_str(), 0755);
  const std::string folder = dir.path().string();
  EXPECT_EQ(LaunchFailureReason(folder + "/LUMAVERT", folder), "The specified file was not found.");
  EXPECT_EQ(LaunchFailureReason(folder + "/gone/LUMAVERT", folder),
            "The specified path was not found.");
  // The program itself is fine here; the missing start folder alone is the reason.
  EXPECT_EQ(LaunchFailureReason(folder + "/run.sh", folder + "/gone"),
            "The specified path was not found.");
  EXPECT_EQ(LaunchFailureReason(folder + "/plain.txt", folder),
            "The file is not an executable program.");
  // A directory usually has its execute bits set, so a check of permissions alone would let it
  // pass as a program.
  EXPECT_EQ(LaunchFailureReason(folder, folder), "The file is not an executable program.");
  // An empty text means that no reason was found in the program or the folder.
  EXPECT_EQ(LaunchFailureReason(folder + "/run.sh", folder), "");
}

// The flag tells how to read the number after it: false makes it an exit status, true a signal
// number.
TEST(EngineEndTextTest, GivesTheMeaningOfEachStatus) {
  EXPECT_EQ(EngineEndText("/w/RUN1", false, 0),
            "LUMAVERT in /w/RUN1 ended with status 0: normal end.");
  EXPECT_EQ(EngineEndText("/w/RUN1", false, 1),
            "LUMAVERT in /w/RUN1 ended with status 1: fatal input or file error (the reason is in "
            "SESSION.DAT).");
  EXPECT_EQ(EngineEndText("/w/RUN1", false, 2),
            "LUMAVERT in /w/RUN1 ended with status 2: internal error.");
  EXPECT_EQ(EngineEndText("/w/RUN1", false, 3),
            "LUMAVERT in /w/RUN1 ended with status 3: cancelled at Initial Settings.");
  // rfind with position 0 is a prefix test. What follows the bracket is left open, so the wording
  // of the signal's description is not fixed here.
  EXPECT_EQ(EngineEndText("/w/RUN1", true, SIGSEGV)
                .rfind("LUMAVERT in /w/RUN1 was ended by signal 11 (", 0),
            0u);
}

// A run that ends on the engine's own report line says it in the end box; a report followed by
// more output (the engine went on to write its session's end) is left to SESSION.DAT.
struct ReportCase {
  std::string name;
  std::string output;
  int code;
  // The whole text of the end box, compared exactly.
  std::string text;
};

class EngineEndReport : public ::testing::TestWithParam<ReportCase> {};

// Works in two steps: LastEngineReport picks the report out of the output, or gives none, and
// EngineEndText decides from the status whether to show it.
TEST_P(EngineEndReport, IsShownWhenTheRunEndsOnIt) {
  EXPECT_EQ(EngineEndText("/w/RUN1", false, GetParam().code, LastEngineReport(GetParam().output)),
            GetParam().text);
}

// Shared by the output and the expected text of FolderHeld, so the two cannot drift apart.
const std::string kHeld =
    "Working subdirectory /w/RUN1 is in use by another LUMAVERT run (process 42); this run "
    "leaves it untouched";

// A shown report loses its "LUMAVERT: " prefix and replaces the hint at SESSION.DAT. In FolderHeld
// the "Error:" line with the same words adds nothing, so the reason appears once.
// OnlyLineWithoutLineEnd covers output cut off before its newline. NormalEnd also ends on a
// report, but status 0 keeps it out of the box.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineEndReport,
    ::testing::Values(
        ReportCase{"FolderHeld", "banner\n     Error: " + kHeld + "\nLUMAVERT: " + kHeld + "\n", 1,
                   "LUMAVERT in /w/RUN1 ended with status 1: fatal input or file error.\n" + kHeld},
        ReportCase{"OnlyLineWithoutLineEnd", "LUMAVERT: Mode \"ZOMM\" is not STEP or ZOOM", 1,
                   "LUMAVERT in /w/RUN1 ended with status 1: fatal input or file error.\nMode "
                   "\"ZOMM\" is not STEP or ZOOM"},
        ReportCase{"ReportFollowedByTheSessionsEnd",
                   "LUMAVERT: Cannot write IX01.DAT\n     In line 40 of COMMAND.DAT:\n", 1,
                   "LUMAVERT in /w/RUN1 ended with status 1: fatal input or file error (the "
                   "reason is in SESSION.DAT)."},
        ReportCase{"NormalEnd", "LUMAVERT: a note\n", 0,
                   "LUMAVERT in /w/RUN1 ended with status 0: normal end."}),
    [](const auto& info) { return info.param.name; });

// Without a document the fields come from the settings, with rays off. With one, its five values
// win, and only the executable name still comes from the settings.
TEST(LaunchSettingsFieldsTest, DocumentValuesReplaceTheSettingsAndOkStoresBoth) {
  MemorySettingsStore store;
  AppSettings settings(store, kFolders);
  settings.enginePath = "/opt/lumavert/bin/";
  settings.lastWorkingDirectory = "OLD";
  settings.launchMeshSize = 128;
  settings.launchDisplaySize = 77;
  LaunchSettingsFields fields = FillLaunchSettings(settings, nullptr);
  EXPECT_EQ(fields.workingDirectory, "OLD");
  EXPECT_EQ(fields.meshSize, 128);
  EXPECT_FALSE(fields.rays);

  // The values are in member order: directory, engine path, mesh, display, rays.
  LaunchDocumentFields document{"RUN1", "/w/", 512, 99, true};
  fields = FillLaunchSettings(settings, &document);
  EXPECT_EQ(fields.workingDirectory, "RUN1");
  EXPECT_EQ(fields.enginePath, "/w/");
  EXPECT_EQ(fields.meshSize, 512);
  EXPECT_EQ(fields.displaySize, 99);
  EXPECT_TRUE(fields.rays);
  EXPECT_EQ(fields.executableName, "LUMAVERT");

  fields.enginePath = "/other";
  fields.workingDirectory = "RUN2";
  fields.rays = false;
  // Storing writes to both the settings and the document, and adds the missing slash, so "/other"
  // becomes "/other/" in each.
  StoreLaunchSettings(fields, settings, &document);
  EXPECT_EQ(settings.enginePath, "/other/");
  EXPECT_EQ(settings.lastWorkingDirectory, "RUN2");
  // The mesh was not edited after the fill: 512 came from the document and now replaces the 128 of
  // the settings.
  EXPECT_EQ(settings.launchMeshSize, 512);
  EXPECT_EQ(document.enginePath, "/other/");
  EXPECT_EQ(document.workingSubdirectory, "RUN2");
  EXPECT_FALSE(document.rays);
}

// The path is split after its last slash. A bare name has no folder, so it clears the one set by
// the choice before it instead of keeping it. A remote script is split the same way, into its own
// two fields.
TEST(LaunchSettingsFieldsTest, ChosenExecutableGivesNameAndFolder) {
  LaunchSettingsFields fields;
  ApplyChosenExecutable("/opt/LUMAVERT77/LUMAVERT77", fields);
  EXPECT_EQ(fields.executableName, "LUMAVERT77");
  EXPECT_EQ(fields.enginePath, "/opt/LUMAVERT77/");
  ApplyChosenExecutable("LUMAVERT", fields);
  EXPECT_EQ(fields.enginePath, "");
  ApplyChosenRemoteScript("/scripts/remote.txt", fields);
  EXPECT_EQ(fields.remoteName, "remote.txt");
  EXPECT_EQ(fields.remotePath, "/scripts/");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
