// Profile files of the display configurations: typed reads with their defaults, case-blind
// sections and keys, quotes, and writes that keep the keys in the order written.
#include "frontend/viewers/core/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// One row of the read table: `file` is the whole text of c.ini, and `key` is looked up in section
// Display by the getter that `kind` picks. The name doubles as the test's suffix, so it must be
// unique and made of letters, digits or underscores.
struct ReadCase {
  const char* name;
  std::string file;
  std::string key;
  char kind;             // 's' string, 'd' double, 'i' int, 'b' bool, 'c' colour
  std::string expected;  // the value read, formatted as below
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; a failing case is then shown by its name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Turns every kind of value into text, so that one comparison serves all the cases.
std::string ReadAs(CIniFile& ini, const ReadCase& c) {
  ini.SetSection("Display");
  char text[128];
  switch (c.kind) {
    case 'd':
      // Ten digits are enough to tell a rounded default from a raw one: without rounding in the
      // reader this would print 1.23456789, not 1.23457.
      std::snprintf(text, sizeof text, "%.10g", ini.GetDouble(c.key, 1.23456789));
      return text;
    case 'i':
      // The default differs from 0, so the "0" expected for the text "abc" can't be the default.
      return std::to_string(ini.GetInt(c.key, -4));
    case 'b':
      return ini.GetBool(c.key, true) ? "true" : "false";
    case 'c': {
      // Three different components show which ones came from the default: RGB(10,20) gives
      // 10,20,3.
      const Rgb colour = ini.GetColour(c.key, {1, 2, 3});
      std::snprintf(text, sizeof text, "%d,%d,%d", colour.red, colour.green, colour.blue);
      return text;
    }
    default:
      return ini.GetString(c.key, "fallback");
  }
}

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheValueOrTheDefault) {
  TempDir dir;
  dir.Write("c.ini", GetParam().file);
  CIniFile ini;
  // Folder and plain name are given apart here and GetFileName must join them; the write tests
  // pass a full path instead.
  ini.SetFolder(dir.path().string());
  ini.SetFileName("c.ini");
  EXPECT_EQ(ini.GetFileName(), (dir / "c.ini").string());
  EXPECT_EQ(ReadAs(ini, GetParam()), GetParam().expected);
}

const std::string kLong(400, 'x');

// Colour components keep their low byte: 300 - 256 = 44 and -1 + 256 = 255. Only the outer pair of
// quotes goes, and blanks inside it stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"ShortColourKeepsTheDefaultsBlue", "[Display]\nBackCol=RGB(10,20)\n", "BackCol",
                 'c', "10,20,3"},
        ReadCase{"ColourComponentsWrap", "[Display]\nC=RGB(300,-1,5)\n", "C", 'c', "44,255,5"},
        ReadCase{"ColourOfNoText", "[Display]\nC=red\n", "C", 'c', "1,2,3"},
        ReadCase{"MissingDoubleIsTheRoundedDefault", "[Display]\n", "Xmin", 'd', "1.23457"},
        ReadCase{"LeadingNumberOfADouble", "[Display]\nXmin= 2.5e1abc\n", "Xmin", 'd', "25"},
        ReadCase{"MixedCaseSectionAndKey", "[DISPLAY]\nxMIN=3\n", "Xmin", 'd', "3"},
        ReadCase{"IntWithTrailingText", "[Display]\nN=42abc\n", "N", 'i', "42"},
        ReadCase{"IntOfNoDigits", "[Display]\nN=abc\n", "N", 'i', "0"},
        ReadCase{"BoolZero", "[Display]\nFrame=0\n", "Frame", 'b', "false"},
        ReadCase{"BoolMissing", "[Other]\nFrame=0\n", "Frame", 'b', "true"},
        ReadCase{"QuotesAndBlanksGo", "[Display]\nXlabel =  \"  x [mm] \"  \n", "Xlabel", 's',
                 "  x [mm] "},
        ReadCase{"OnlyOnePairOfQuotes", "[Display]\nXlabel=\"\"a\"\"\n", "Xlabel", 's', "\"a\""},
        ReadCase{"LongValuesAreWhole", "[Display]\nSigExpr=" + kLong + "\n", "SigExpr", 's', kLong},
        ReadCase{"KeyOfAnotherSection", "[A]\nK=1\n[Display]\nJ=2\n[B]\nK=3\n", "K", 's',
                 "fallback"},
        ReadCase{"EmptyFile", "", "Xlabel", 's', "fallback"},
        ReadCase{"CrLfFile", "[Display]\r\nXlabel=t\r\n", "Xlabel", 's', "t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniWrite, KeepsTheOrderAndAppendsMissingSections) {
  TempDir dir;
  dir.Write("c.ini", "; kept\n[Display]\nFrame=1\n\n[SIGS]\nNoOfSignals=4\n");
  CIniFile ini;
  ini.SetFileName((dir / "c.ini").string());
  ini.WriteDouble("Xmin", 1.23456789, "display");
  // With no section named, the write goes to the one chosen by the call before. Frame matches
  // whatever its case, so its line is replaced in place and takes the new spelling.
  ini.WriteBool("FRAME", false);
  // A new key joins the end of its section, ahead of the blank line that parts it from [SIGS].
  ini.WriteColour("BackCol", {255, 255, 255});
  ini.WriteInt("NoOfCurves", 0, "CRVS");
  ini.WriteString("NoOfSignals", "2", "SIGS");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(dir.Read("c.ini"),
            "; kept\n[Display]\nFRAME=0\nXmin=1.23457\nBackCol=RGB(255,255,255)\n\n[SIGS]\n"
            "NoOfSignals=2\n[CRVS]\nNoOfCurves=0\n");
  // Naming a section in a write also selects it, so the last one named is current.
  EXPECT_EQ(ini.GetSection(), "SIGS");
  EXPECT_EQ(ini.GetDouble("Xmin", 0, "Display"), 1.23457);
}

TEST(IniWrite, AFileThatCannotBeWrittenFailsAndLeavesNothing) {
  TempDir dir;
  CIniFile ini;
  // The folder "no" doesn't exist, and Save must fail without creating it.
  ini.SetFileName((dir / "no" / "c.ini").string());
  ini.WriteInt("A", 1, "S");
  EXPECT_FALSE(ini.Save());
  EXPECT_FALSE(dir.Exists("no"));
}

TEST(IniFile, StartsBesideTheProgram) {
  CIniFile ini;
  EXPECT_EQ(ini.GetSection(), "LumavertGUI");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(ini.GetFileName().rfind(ProgramFolder() + "/", 0), 0u) << ini.GetFileName();
  EXPECT_EQ(ini.GetFileName().substr(ini.GetFileName().size() - 4), ".ini");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
