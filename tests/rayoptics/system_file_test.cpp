// System files: a system saved while typed, imported again in a later session, gives the same
// rows and the same recorded key lines; the header is free for notes; a damaged file ends the
// run naming it; an older file survives a definition that ends early.
#include "engine/rayoptics/system_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/main_menu.h"
#include "engine/platform/console.h"
#include "engine/rayoptics/geometric_optics_menu.h"
#include "engine/rayoptics/system_definition.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The answers for the same lens as PlanoConvex(1), one per prompt: LAMBDA first, then each surface
// from its type letter on. They follow the answers on import, name and saving that each test puts
// in front, and the final blank line is one more answer after the Destination's normal.
const std::string kTypedSurfaces =
    "1\n"
    "G\nS\n0 0 10\n0 0\n5000\n450\nY\nHOMO\n1.5\n"
    "G\nF\n0 0 110\n0 0\n450\nY\nFREE\n"
    "D\n0 0 210\n0 0\n\n";

// An interactive session in its own temporary directory. The constructor records the block heading
// because the tests call the definition directly, and KeyLines relies on that heading being two
// lines long.
struct Session {
  Session(const std::string& keys, int items = 99) : s("", RunMode::kInteractive, keys, items) {
    for (const std::string& record : BlockHeading("Geometric-optical system", "GEOP")) {
      s.t.files.recording->Write(record);
    }
  }
  // Runs the definition; the exit status when it ended the run.
  std::optional<int> Define() {
    // An exit status leaves `result` at -1, while an EndOfInput exception passes through to the
    // caller.
    return s.t.EndStatusOf([&] { result = DefineGeometricSystem(s.context()); });
  }
  // The key lines recorded after the block heading.
  std::string KeyLines() {
    // Recorded() closes COMMAND.DAT before reading it, so call this only after Define; nothing can
    // be recorded afterwards.
    const std::string recorded = s.Recorded();
    std::size_t start = 0;
    // If a line end is missing, npos + 1 wraps to 0 and the whole text is returned, which the
    // comparisons then show.
    for (int k = 0; k < 2; ++k) start = recorded.find('\n', start) + 1;
    return recorded.substr(start);
  }
  std::string File(const std::string& name) const { return s.dir.Read("W1/" + name); }

  SystemContext s;
  int result = -1;
};

// Splits at line ends and drops a last line that has none, so a file cut off in mid-line loses
// that piece.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Saves PCVX.SYS from a typed definition in a fresh session; returns the session's key lines.
std::string SaveTypedSystem(Session& typed) {
  // The caller's keys must answer Y to saving, or no file is written.
  EXPECT_EQ(typed.Define(), std::nullopt) << typed.s.Everything();
  EXPECT_EQ(typed.result, kSystemDefined);
  return typed.KeyLines();
}

TEST(SystemFile, SavedFileHoldsHeaderKeyLinesAndTrailer) {
  Session typed("\nPCVX\nY\n" + kTypedSurfaces);
  const std::string keyLines = SaveTypedSystem(typed);
  const std::vector<std::string> file = Lines(typed.File("PCVX.SYS"));
  // Nine header lines and two closing ones make 11, so more than 11 means there is a body. The
  // check also guards the fixed indices below.
  ASSERT_GT(file.size(), 11u);
  EXPECT_EQ(file[0], "!" + std::string(73, '@') + "#");
  EXPECT_EQ(file[1].substr(0, 57), "!                  @@ LUMAVERT 7.9       File PCVX.SYS @@");
  // Compared only up to the word Date, as the rest changes from run to run.
  EXPECT_EQ(file[2].substr(0, 26), "!                  @@ Date");
  EXPECT_EQ(file[5], "! Notes:" + std::string(66, ' ') + "#");
  EXPECT_EQ(file[7], std::string(74, '!') + "#");
  EXPECT_EQ(file[8], std::string(74, ' ') + "#");
  EXPECT_EQ(file[file.size() - 2], std::string(74, ' ') + "#");
  EXPECT_EQ(file.back(), "!" + std::string(73, '@') + "#");
  for (const std::string& line : file) EXPECT_EQ(line.size(), 75u) << line;
  // The body is exactly what COMMAND.DAT recorded.
  std::string body;
  // The body starts after the nine header lines and stops before the blank line and the trailer.
  // Writing k + 2 < size avoids an unsigned subtraction.
  for (std::size_t k = 9; k + 2 < file.size(); ++k) body += file[k] + "\n";
  EXPECT_EQ(body, keyLines);
  EXPECT_NE(typed.s.t.Log().find("     Save system-parameters in PCVX.SYS"), std::string::npos);
}

TEST(SystemFile, ImportGivesTheRowsAndKeyLinesOfTheTypedSystem) {
  Session typed("\nPCVX\nY\n" + kTypedSurfaces);
  const std::string typedLines = SaveTypedSystem(typed);

  Session imported("PCVX\n");
  // Each session has its own directory, so the file has to be copied before Define asks for it.
  // Equal cells then show that the numbers survive being written as text and read back.
  std::filesystem::copy_file(typed.s.dir / "W1/PCVX.SYS", imported.s.dir / "W1/PCVX.SYS");
  ASSERT_EQ(imported.Define(), std::nullopt) << imported.s.Everything();
  EXPECT_EQ(imported.result, kSystemDefined);
  EXPECT_EQ(imported.s.context().geosys.SYSNAME, "PCVX");
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= kSystemColumns; ++column) {
      EXPECT_EQ(imported.s.Cell(row, column), typed.s.Cell(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(imported.KeyLines(), typedLines);
  EXPECT_NE(imported.s.t.Log().find("     System parameters imported from data-file PCVX.SYS"),
            std::string::npos);
  EXPECT_NE(imported.s.t.Dialogue().find("Importing parameters of the system PCVX"),
            std::string::npos);
}

TEST(SystemFile, NotesAndLinesWithoutColonAreSkipped) {
  Session typed("\nPCVX\nY\n" + kTypedSurfaces);
  SaveTypedSystem(typed);
  std::vector<std::string> file = Lines(typed.File("PCVX.SYS"));
  // The note holds colons on purpose: a header line must be skipped even when it looks like a key
  // line.
  file.insert(file.begin() + 6, "! A lens for the demonstration: 1:1 ratio, see notes.  #");
  // Counted after the first insertion, which moved the body's start from 9 to 10, so the remark
  // falls among the lines of surface 1.
  file.insert(file.begin() + 14, "  a remark in the body without the colon");
  std::string text;
  for (const std::string& line : file) text += line + "\n";

  Session imported("PCVX\n");
  imported.s.dir.Write("W1/PCVX.SYS", text);
  ASSERT_EQ(imported.Define(), std::nullopt) << imported.s.Everything();
  for (int column = 1; column <= kSystemColumns; ++column) {
    EXPECT_EQ(imported.s.Cell(1, column), typed.s.Cell(1, column)) << column;
  }
}

TEST(SystemFile, AbsentFileThenBlankAbandonsTheDefinition) {
  // A blank answer means different things: at the first prompt it starts a typed system, but after
  // the name of an absent file it gives up the import.
  Session session("NONE\n\n");
  ASSERT_EQ(session.Define(), std::nullopt);
  EXPECT_EQ(session.result, kImportAbandoned);
  EXPECT_NE(session.s.t.Dialogue().find(
                "     NONE.SYS does not exist. Enter a different filename, or else, press"),
            std::string::npos);
}

TEST(SystemFile, AbandonedImportLeavesNoRecordedLine) {
  Session session("NONE\n\n");
  EXPECT_EQ(RunGeometricOpticsMenu(session.s.context()), 1);
  // Even the heading written by the Session constructor must be gone, so that replaying
  // COMMAND.DAT does not meet a block without content.
  EXPECT_EQ(session.s.Recorded(), "");
  EXPECT_EQ(session.s.context().geosys.SYSNAME, "    ");
}

// A saved file cut after `keptLines` lines, and the text that must be reported for it.
struct Damage {
  const char* name;
  std::size_t keptLines;  // of the saved file
  std::string said;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, EndsTheRunNamingTheFile) {
  Session typed("\nPCVX\nY\n" + kTypedSurfaces);
  SaveTypedSystem(typed);
  const std::vector<std::string> file = Lines(typed.File("PCVX.SYS"));
  std::string text;
  for (std::size_t k = 0; k < GetParam().keptLines; ++k) text += file[k] + "\n";

  Session imported("PCVX\n");
  imported.s.dir.Write("W1/PCVX.SYS", text);
  EXPECT_EQ(imported.Define(), 1);
  EXPECT_NE(imported.s.Everything().find(GetParam().said), std::string::npos)
      << imported.s.Everything();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DamagedFile,
    ::testing::Values(Damage{"BeforeTheSeparator", 5, "PCVX.SYS has no separator line"},
                      Damage{"BeforeTheName", 9, "PCVX.SYS ended after line 9"},
                      Damage{"BeforeTheDestination", 28, "PCVX.SYS ended after line 28"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemFile, RunEndingMidDefinitionLeavesTheOlderFile) {
  // The blank after Y accepts overwriting the existing file. The keys then run out after the first
  // surface's type letter, which raises EndOfInput in the middle of the definition.
  Session session("\nPCVX\nY\n\n1\nG\n");
  session.s.dir.Write("W1/PCVX.SYS", "older\n");
  EXPECT_THROW(session.Define(), EndOfInput);
  EXPECT_EQ(session.File("PCVX.SYS"), "older\n");
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(session.s.dir / "W1")) {
    ++files;
  }
  EXPECT_EQ(files, 2);  // COMMAND.DAT and PCVX.SYS, no temporary file left
}

TEST(SystemFile, OverwritePromptAnsweredWithANewNameRenamesTheSystem) {
  // NEWS answers the overwrite prompt and serves as both the new file name and the system name;
  // the older file must stay as it was.
  Session session("\nPCVX\nY\nNEWS\n" + kTypedSurfaces);
  session.s.dir.Write("W1/PCVX.SYS", "older\n");
  ASSERT_EQ(session.Define(), std::nullopt) << session.s.Everything();
  EXPECT_EQ(session.s.context().geosys.SYSNAME, "NEWS");
  EXPECT_EQ(session.File("PCVX.SYS"), "older\n");
  EXPECT_NE(session.File("NEWS.SYS").find("File NEWS.SYS"), std::string::npos);
  EXPECT_NE(session.s.t.Dialogue().find(
                "     PCVX.SYS already exists. Press RETURN to overwrite, or else, enter"),
            std::string::npos);
}

TEST(SystemFile, BlankOverwriteAnswerReplacesTheFile) {
  Session session("\nPCVX\nY\n\n" + kTypedSurfaces);
  session.s.dir.Write("W1/PCVX.SYS", "older\n");
  ASSERT_EQ(session.Define(), std::nullopt) << session.s.Everything();
  EXPECT_NE(session.File("PCVX.SYS").find("File PCVX.SYS"), std::string::npos);
}

TEST(SystemFile, RowLimitKeepsTheIncompleteSavedFile) {
  // Two glass surfaces fill the two rows before a Destination plane is typed. The file is kept
  // without its trailer so that the user can complete it, while the system name is blanked because
  // no usable system exists.
  Session session(
      "\nPCVX\nY\n1\nG\nF\n0 0 10\n0 0\n100\nN\nFREE\nG\nF\n0 0 20\n0 0\n100\nN\nFREE\n\n", 2);
  ASSERT_EQ(session.Define(), std::nullopt) << session.s.Everything();
  EXPECT_EQ(session.result, kRowLimitReached);
  EXPECT_EQ(session.s.context().geosys.SYSNAME, "    ");
  const std::string file = session.File("PCVX.SYS");
  EXPECT_NE(file.find("**** Surface #02:   Type: G"), std::string::npos) << file;
  // Looks for the blank line directly followed by the trailer. The header cannot match, since its
  // blank line is followed by the body.
  EXPECT_EQ(file.find(std::string(74, ' ') + "#\n!@@"), std::string::npos) << file;
  const std::string log = session.s.t.Log();
  EXPECT_NE(log.find("     (3) Quit the program and modify the file PCVX.SYS to include a"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     WARNING: The maximum number of surfaces is presently limited to  2."),
            std::string::npos)
      << log;
}

TEST(SystemFile, NameReachingOutsideTheDirectoryIsAskedAgain) {
  // ../X would lead out of the working directory, so it uses up one answer and PCVX goes to the
  // repeated prompt. N declines saving.
  Session session("\n../X\nPCVX\nN\n" + kTypedSurfaces);
  ASSERT_EQ(session.Define(), std::nullopt) << session.s.Everything();
  EXPECT_EQ(session.s.context().geosys.SYSNAME, "PCVX");
}

TEST(SystemFile, FileNameDropsTheBlanksOfAShortName) {
  EXPECT_EQ(SystemFileName("PCVX"), "PCVX.SYS");
  EXPECT_EQ(SystemFileName("AB  "), "AB.SYS");
  EXPECT_EQ(SystemFileName("lens"), "lens.SYS");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(SystemFile, RefusedImportedValueNamesTheLineOfTheFile) {
  Session typed("\nPCVX\nY\n" + kTypedSurfaces);
  SaveTypedSystem(typed);
  std::string text = typed.File("PCVX.SYS");
  // The Y and Z values of the second vertex as the file writes them. The replacement has the same
  // length, so the line keeps its width, and moves the surface to 5, behind the first one at 10.
  const std::string vertex = "0.0000000       110.00000";
  const std::size_t at = text.find(vertex);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, vertex.size(), "0.0000000       5.0000000");

  Session imported("PCVX\n");
  imported.s.dir.Write("W1/PCVX.SYS", text);
  EXPECT_EQ(imported.Define(), 1);
  const std::string said = imported.s.Everything();
  const std::size_t named = said.find("Unacceptable position of the surface");
  ASSERT_NE(named, std::string::npos) << said;
  EXPECT_NE(said.find("     In line 23 of PCVX.SYS:\n            Vertex (Vx,Vy,Vz):", named),
            std::string::npos)
      << said;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
