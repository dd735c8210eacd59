// The check cmake/LumavertLibrary.cmake makes of every test file before its program is compiled
// in batches (lumavert_test_unity): each anonymous namespace opens the file's own namespace,
// LUMAVERT_UNITY_ID, on its next line, and every macro a file defines is undefined again in it, so
// that nothing of one file reaches the next file of its batch. Each case runs the check alone
// (`cmake -P`) on one planted file.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct UnityCase {
  const char* name;
  const char* file;
  const char* refusal;  // a part of the check's message; empty: the file passes
};

void PrintTo(const UnityCase& c, std::ostream* out) { *out << c.name; }

// The check's output on `file`, its words apart by one blank each. Past the check, the function
// sets properties of the program, which a script cannot: that error is no refusal.
std::string CheckOutput(const std::string& file) {
  TempDir dir;
  dir.Write("plant_test.cpp", file);
  dir.Write("check.cmake", "include(\"" LUMAVERT_SOURCE_DIR
                           "/cmake/LumavertLibrary.cmake\")\n"
                           "set(LUMAVERT_TEST_UNITY OFF)\n"
                           "lumavert_test_unity(plant \"" +
                               (dir / "plant_test.cpp").string() + "\")\n");
  const std::string command = "cmake -P '" + (dir / "check.cmake").string() + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "cmake could not be started";
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  // CMake wraps a message's lines: each run of blanks and line ends reads as one blank.
  std::string words;
  for (const char c : output) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!words.empty() && words.back() != ' ')) words += blank ? ' ' : c;
  }
  return words;
}

constexpr const char* kNamespaceRefusal = "open each anonymous namespace with";
constexpr const char* kMacroRefusal = "is not undefined again in the file";

class UnityCheck : public ::testing::TestWithParam<UnityCase> {};

TEST_P(UnityCheck, RefusesWhatWouldReachTheNextFileOfABatch) {
  const UnityCase& c = GetParam();
  const std::string output = CheckOutput(c.file);
  if (*c.refusal == '\0') {
    EXPECT_EQ(output.find(kNamespaceRefusal), std::string::npos) << output;
    EXPECT_EQ(output.find(kMacroRefusal), std::string::npos) << output;
    EXPECT_NE(output.find("not scriptable"), std::string::npos) << output;  // past the check
    return;
  }
  EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
  EXPECT_NE(output.find("plant_test.cpp"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnityCheck,
    ::testing::Values(
        UnityCase{"OwnNamespace", "namespace {\nnamespace LUMAVERT_UNITY_ID {\nint a;\n}\n}\n", ""},
        UnityCase{"NoAnonymousNamespace", "namespace lumavert {\nint a;\n}\n", ""},
        UnityCase{"AnonymousNamespaceAlone", "namespace {\nint a;\n}\n", kNamespaceRefusal},
        UnityCase{"SecondAnonymousNamespaceAlone",
                  "namespace {\nnamespace LUMAVERT_UNITY_ID {\nint a;\n}\n}\n"
                  "namespace {\nint b;\n}\n",
                  kNamespaceRefusal},
        UnityCase{"CommentAfterTheBrace",
                  "namespace {  // helpers\nnamespace LUMAVERT_UNITY_ID {\nint a;\n}\n}\n",
                  kNamespaceRefusal},
        UnityCase{"IndentedAnonymousNamespace",
                  "namespace lumavert {\n  namespace {\nint a;\n}\n}\n", kNamespaceRefusal},
        UnityCase{
            "MacroLeftDefined",
            "#define FOUR 4\nnamespace {\nnamespace LUMAVERT_UNITY_ID {\nint a = FOUR;\n}\n}\n",
            kMacroRefusal},
        UnityCase{"MacroUndefinedAgain",
                  "#define TWICE(x) ((x) * 2)\nnamespace {\nnamespace LUMAVERT_UNITY_ID {\n"
                  "int a = TWICE(2);\n}\n}\n#undef TWICE\n",
                  ""},
        UnityCase{"OtherMacroUndefined",
                  "#define FOUR 4\n#define FIVE 5\nint a = FOUR + FIVE;\n#undef FIVE\n",
                  kMacroRefusal}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
