/*
 * Writes a small optical system to a text file, reads it back and checks the exact lines, messages
 * and refusals on the way. The fixture pairs a system model, which holds the name and surface
 * count, with a list of surfaces. The writer puts two system lines first and then six lines per
 * surface, and the reader hands lines over only if they fit that layout. The layout cases work on
 * lists in memory, while the reading and writing tests go through a temporary folder.
 */
#include "frontend/scene/core/system_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/script_text.h"
#include "frontend/base/core/text_file.h"
#include "tests/support/model_test_support.h"
#include "tests/support/system_test_support.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::MessageBoxCapture;
using testing::TestSystem;

// The first value of a parameter line, read as the block reader reads it.
std::string FirstValueWord(const std::string& line) {
  // ParseFieldsOf returns how many values it found, so a line without one yields an empty string
  // instead of an access to the first element of an empty vector.
  std::vector<std::string> values;
  std::vector<int> positions;
  return CScriptText::ParseFieldsOf(line, values, positions) > 0 ? values[0] : std::string();
}

// A plano-convex singlet: two glass surfaces and the destination.
class SystemFile : public ::testing::Test {
 protected:
  SystemFile() {
    geoSys.SetParameter("SYSNAME", "PCVX");
    // The tests expect 3 in the count line, so this value and the number of Add calls below have
    // to change together.
    geoSys.SetParameter("NSURF", "3");
    geoSys.CheckParameters("");
    system.Add(system.models.glass, {{"SSHAPE", "Spherical"},
                                     {"RC", "50"},
                                     {"RAPERT", "12"},
                                     {"MEDIUM", "Homo"},
                                     {"NREFRACT", "1.5"}});
    system.Add(system.models.glass, {{"VCZ", "5"}, {"RAPERT", "12"}, {"MEDIUM", "Free"}});
    system.Add(system.models.destination, {{"VCZ", "100"}, {"THETA", "3"}});
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  CModel3D geoSys = LoadModelFixture("geosys/GeoSys.m3d");
  TestSystem system;
  lumavert::testing::TempDir dir;
};

// The letter's column is fixed: 17 characters up to the first colon, three blanks and "Type:" put
// the second colon at index 24 and the letter at 26. Those 27 characters, 47 blanks and the
// closing # make 75. A type without a letter, such as Axis, gives an empty string.
TEST(SystemFileLines, SurfaceLineCarriesItsLetterInTheValueField) {
  const std::string line = FormatSurfaceLine(2, "G");
  EXPECT_EQ(line, "**** Surface #02:   Type: G" + std::string(47, ' ') + "#");
  EXPECT_EQ(line.size(), 75u);
  EXPECT_EQ(line[24], ':');
  EXPECT_EQ(line[26], 'G');
  EXPECT_EQ(SurfaceTypeLetter("Destination"), "D");
  EXPECT_EQ(SurfaceTypeLetter("Aperture"), "A");
  EXPECT_EQ(SurfaceTypeLetter("Mirror"), "M");
  EXPECT_EQ(SurfaceTypeLetter("Glass"), "G");
  EXPECT_EQ(SurfaceTypeLetter("Axis"), "");
}

TEST_F(SystemFile, WrittenFileHoldsTheSystemLinesThenEachSurface) {
  ASSERT_EQ(WriteSystemFile(Path("pcvx.sys"), &geoSys, system.list), SystemFileWrite::kWritten);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(Path("pcvx.sys"), lines));
  // Each surface takes its surface line and the five lines of its model, so 20 lines in all, with
  // the surface lines at 2, 8 and 14.
  ASSERT_EQ(lines.size(), 2u + 3u * 6u);
  EXPECT_EQ(lines[0], FinishParameterLine(FormatPromptField("Name of the system") + " PCVX", 0));
  EXPECT_EQ(lines[1], FinishParameterLine(FormatPromptField("Number of surfaces") + " 3", 0));
  // The printed number is the list index plus one: the axes hold index 0, so the first glass, at
  // index 1, is surface 02.
  EXPECT_EQ(lines[2], FormatSurfaceLine(2, "G"));
  EXPECT_EQ(lines[8], FormatSurfaceLine(3, "G"));
  EXPECT_EQ(lines[14], FormatSurfaceLine(4, "D"));
  std::vector<std::string> destination;
  // Index 3 is the destination, the last of the list. Its lines have to run to the end of the
  // file, so nothing may follow them.
  system.list.GetAt(3)->GetModel().WriteGroup("lambda", destination, 0, "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.end()), destination);
  EXPECT_EQ(dir.Read("pcvx.sys").find('\r'), std::string::npos);
}

TEST_F(SystemFile, WrittenThenReadGivesTheSameSurfacesInOrder) {
  ASSERT_EQ(WriteSystemFile(Path("pcvx.sys"), &geoSys, system.list), SystemFileWrite::kWritten);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSystemFile(Path("pcvx.sys"), lines));
  // A fresh model from the same fixture, so that nothing set on geoSys can pass for a value that
  // was read.
  CModel3D readBack = LoadModelFixture("geosys/GeoSys.m3d");
  CScriptText script;
  script.Lines() = lines;
  ASSERT_LE(readBack.SetLumavertPars(script, 0, script.GetSize()), 1);

  // The system model now holds one group per surface: its type, then the surface's own lines,
  // written back exactly as the surfaces wrote them.
  std::vector<std::string> written;
  readBack.WriteGroup("lambda", written, 0, "");
  // Asserted before the loop, which indexes one vector with positions taken from the other.
  ASSERT_EQ(written.size(), lines.size());
  const char* types[] = {"Glass", "Glass", "Destination"};
  int surface = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].starts_with("**** Surface #")) {
      // The two texts are not compared whole here, just the type letter, taken as the first value
      // of the model's line. The counter picks the expected type.
      EXPECT_EQ(FirstValueWord(written[i]), SurfaceTypeLetter(types[surface])) << written[i];
      ++surface;
      continue;
    }
    EXPECT_EQ(written[i], lines[i]) << i;
  }
  // Without this count, the letter checks could be skipped unnoticed if no surface line were met.
  EXPECT_EQ(surface, 3);
  EXPECT_EQ(readBack.GetParameterString("SYSNAME"), "PCVX");
}

// A probe has no type letter, so the surface line made last is written again. The first probe has
// none before it and gives an empty line; the last one repeats the glass line with its number 03,
// not 04. The layout check accepts both.
TEST_F(SystemFile, SurfaceWithoutTypeRepeatsTheSurfaceLineBeforeIt) {
  TestSystem probes;
  probes.Add(probes.models.probe, {});
  probes.Add(probes.models.glass, {});
  probes.Add(probes.models.probe, {});
  const std::vector<std::string> lines = FormatSystemFile(geoSys, probes.list);
  ASSERT_EQ(lines.size(), 2u + 3u * 6u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[8], FormatSurfaceLine(3, "G"));
  EXPECT_EQ(lines[14], FormatSurfaceLine(3, "G"));
  EXPECT_EQ(FindLineOutOfLayout(lines), -1);
}

// The old text would be lost if the file were opened for writing before the null model was
// noticed.
TEST_F(SystemFile, NoSystemModelLeavesAnExistingFileWhole) {
  dir.Write("old.sys", "kept\n");
  EXPECT_EQ(WriteSystemFile(Path("old.sys"), nullptr, system.list),
            SystemFileWrite::kNoSystemModel);
  EXPECT_EQ(dir.Read("old.sys"), "kept\n");
}

TEST_F(SystemFile, FileThatCannotBeCreatedIsReported) {
  MessageBoxCapture boxes;
  const std::string path = Path("missing/folder/x.sys");
  EXPECT_EQ(WriteSystemFile(path, &geoSys, system.list), SystemFileWrite::kCannotCreate);
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"Can't create file " + path + "\nThe folder " +
                                     std::filesystem::path(path).parent_path().string() +
                                     " does not exist."});
}

TEST_F(SystemFile, WindowsLineEndsReadAlike) {
  ASSERT_EQ(WriteSystemFile(Path("a.sys"), &geoSys, system.list), SystemFileWrite::kWritten);
  std::string text = dir.Read("a.sys");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  dir.Write("b.sys", crlf);
  std::vector<std::string> a;
  std::vector<std::string> b;
  ASSERT_TRUE(ReadSystemFile(Path("a.sys"), a));
  ASSERT_TRUE(ReadSystemFile(Path("b.sys"), b));
  EXPECT_EQ(a, b);
}

// The expected index counts from 0, and -1 means that the whole list fits. An empty list gives 0,
// an index it does not have.
struct LayoutCase {
  const char* name;
  std::vector<std::string> lines;
  int wrong;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

std::string Parameter(const std::string& prompt, const std::string& value) {
  return FinishParameterLine(FormatPromptField(prompt) + " " + value, 0);
}

class LayoutCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCheck, FindsTheFirstLineThatDoesNotFit) {
  EXPECT_EQ(FindLineOutOfLayout(GetParam().lines), GetParam().wrong);
}

const std::string kName = Parameter("Name of the system", "PCVX");
const std::string kCount = Parameter("Number of surfaces", "1");
const std::string kVertex = Parameter("Vertex x, y, z", "0 0 0");

// Width alone does not make a line fit: the header, separator and trailer cases are all 75
// characters wide and end in #, yet fail. Position counts too, since an empty line fits at index 4
// but not at 0.
INSTANTIATE_TEST_SUITE_P(
    Files, LayoutCheck,
    ::testing::Values(
        LayoutCase{"Fitting", {kName, kCount, FormatSurfaceLine(2, "D"), kVertex, ""}, -1},
        LayoutCase{"Empty", {}, 0},
        LayoutCase{"EngineHeader", {"!" + std::string(73, '@') + "#", kName, kCount}, 0},
        LayoutCase{"SurfaceLineFirst", {FormatSurfaceLine(2, "G"), kName}, 0},
        LayoutCase{"SeparatorSecond", {kName, std::string(74, '!') + "#"}, 1},
        LayoutCase{"BlankFirst", {"", kName}, 0},
        LayoutCase{"DollarLine", {kName, kCount, "$" + kVertex.substr(1)}, 2},
        LayoutCase{"NoHash", {kName, kCount, kVertex.substr(0, 60)}, 2},
        LayoutCase{"TrailerLast", {kName, kCount, kVertex, std::string(74, ' ') + "#"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemFileRead, BinaryFileIsRefusedWithItsLineCut) {
  lumavert::testing::TempDir dir;
  std::string garbage(300, 'x');
  for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
  dir.Write("garbage.sys", garbage);
  MessageBoxCapture boxes;
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadSystemFile((dir / "garbage.sys").string(), lines));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find(", line 1 does not fit: " + std::string(80, 'x') + "..."),
            std::string::npos);
}

// A refusal empties the caller's vector, so "left over" cannot be taken for file content. Messages
// count lines from 1, while FindLineOutOfLayout counts from 0.
TEST(SystemFileRead, ForeignFileIsRefusedNamingItsLine) {
  lumavert::testing::TempDir dir;
  dir.Write("ABCD.SYS", "!" + std::string(73, '@') + "#\n" + kName + "\n");
  dir.Write("empty.sys", "");
  MessageBoxCapture boxes;
  std::vector<std::string> lines = {"left over"};
  EXPECT_FALSE(ReadSystemFile((dir / "ABCD.SYS").string(), lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(ReadSystemFile((dir / "empty.sys").string(), lines));
  EXPECT_FALSE(ReadSystemFile((dir / "none.sys").string(), lines));
  ASSERT_EQ(boxes.texts.size(), 3u);
  EXPECT_EQ(boxes.texts[0], "Not a system file of the system view: " + (dir / "ABCD.SYS").string() +
                                ", line 1 does not fit: !" + std::string(73, '@') + "#");
  EXPECT_EQ(boxes.texts[1],
            "Not a system file of the system view: " + (dir / "empty.sys").string() + " is empty.");
  EXPECT_EQ(boxes.texts[2], "Can't open file " + (dir / "none.sys").string());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
