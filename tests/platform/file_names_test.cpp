// Names given for files of the working subdirectory: how a four-character answer becomes a file
// name, and which names are refused because they would reach another folder, hide the file or
// share a file with another name.
#include "engine/platform/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct NameCase {
  std::string name;  // case name
  std::string given;
  std::string extension;
  std::string file;
  bool refused;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "\"" << c.given << c.extension << "\"";
}

class ShortFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShortFileNames, SpellTheFileAndRefuseUnsafeNames) {
  const NameCase& c = GetParam();
  const std::string file = ShortFileName(c.given, c.extension);
  EXPECT_EQ(file, c.file);
  EXPECT_EQ(FileNameFault(file, c.extension).has_value(), c.refused)
      << FileNameFault(file, c.extension).value_or("accepted");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortFileNames,
    ::testing::Values(NameCase{"FourCapitals", "FOCU", ".DST", "FOCU.DST", false},
                      NameCase{"SmallLetters", "focu", ".DST", "FOCU.DST", false},
                      NameCase{"PaddedShortName", "QVA ", ".TIF", "QVA.TIF", false},
                      NameCase{"LeadingBlanksArePadding", "  AB", ".DAT", "AB.DAT", false},
                      NameCase{"RecordedNameReadBack", "QVA.", ".DST", "QVA.DST", false},
                      NameCase{"RecordedExtensionStart", "AB.D", ".DST", "AB.DST", false},
                      NameCase{"LongerNameIsCut", "ABCDE", ".DST", "ABCD.DST", false},
                      // Only padding and an ending of the extension go: these stay names of
                      // their own instead of sharing "A.DST" or "AB.DST" with another.
                      NameCase{"PointInsideTheName", "A.BC", ".DST", "A.BC.DST", false},
                      NameCase{"BlankInsideTheName", "A B", ".DST", "A B.DST", false},
                      NameCase{"RootFolder", "/TMP", ".DST", "/TMP.DST", true},
                      NameCase{"Subfolder", "L/OU", ".DST", "L/OU.DST", true},
                      NameCase{"ParentFolder", "../Z", ".DST", "../Z.DST", true},
                      NameCase{"BackslashFolder", "L\\OU", ".STK", "L\\OU.STK", true},
                      NameCase{"HiddenName", ".AAA", ".DST", ".AAA.DST", true},
                      NameCase{"OtherHiddenName", ".BBB", ".DST", ".BBB.DST", true},
                      NameCase{"OnlyTheExtension", ".DST", ".DST", ".DST", true},
                      NameCase{"OnlyAPoint", ".", ".DAT", ".DAT", true},
                      NameCase{"Blank", "    ", ".SYS", ".SYS", true},
                      NameCase{"ControlCharacter", "A\tB", ".DAT", "A\tB.DAT", true},
                      NameCase{"DeleteCharacter", "AB\x7f", ".DAT", "AB\x7f.DAT", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
