/*
 * Checks how clipboard text is turned into objects of a script document and what a paste leaves
 * behind. A test sets the current object and clears the modified flag, calls PasteObjects, then
 * compares the object list, the flag and the log or message boxes with what the result implies.
 * The result is the number of objects inserted, 0 when readable text adds none, or -1 when the
 * text is refused as invalid.
 */
#include "frontend/document/core/object_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;
using testing::ScriptDocument;

bool Logged(const LogCapture& log, const std::string& text) {
  for (const std::string& line : log.Messages()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The last line gets an end too: with "\r", "a\r\nb\r\n" becomes "a\rb\r".
std::string WithLineEnds(const std::string& crlfText, const std::string& end) {
  std::string text;
  for (const std::string& line : SplitClipboardLines(crlfText)) text += line + end;
  return text;
}

struct LineEndCase {
  const char* name;
  const char* end;
};

class PasteTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(PasteTest, ACopiedBlockPastedBackInsertsOneObjectAfterTheCurrentOne) {
  ScriptDocument scene;
  CLumavertGUIDoc& document = *scene.document;
  document.CopyObjectToClipboard(scene.Objects().GetAt(1));
  const std::string text = WithLineEnds(scene.hooks.clipboard, GetParam().end);
  // The current object differs from the copied one (index 1), so the new Lens_2 at index 1 shows
  // that the paste follows the current object, not its source.
  document.currentObject = scene.Objects().GetAt(0);
  document.SetModifiedFlag(false);
  EXPECT_EQ(PasteObjects(document, text, nullptr), 1);
  EXPECT_EQ(scene.ObjectNames(),
            (std::vector<std::string>{"Beam_1", "Lens_2", "Lens_1", "Plot_1"}));
  EXPECT_NEAR(scene.Objects().GetAt(1)->model->GetParameterDouble("FL"), 50.0, 1e-9);
  EXPECT_EQ(document.currentObject, nullptr);
  EXPECT_TRUE(document.IsModified());
  EXPECT_TRUE(Logged(scene.log, " 1 new object(s) inserted from clipboard."));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, PasteTest,
                         ::testing::Values(LineEndCase{"CRLF", "\r\n"}, LineEndCase{"LF", "\n"},
                                           LineEndCase{"CR", "\r"}),
                         [](const ::testing::TestParamInfo<LineEndCase>& info) {
                           // GoogleTest builds the test's name from this, so names must be unique
                           // and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

struct InvalidCase {
  const char* name;
  const char* text;
  const char* message;
};

class InvalidPasteTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidPasteTest, IsLoggedAndChangesNothing) {
  ScriptDocument scene;
  CLumavertGUIDoc& document = *scene.document;
  // A non-null current object is needed here: a paste that inserts resets it to null, so an
  // unchanged pointer shows that nothing ran that far.
  document.currentObject = scene.Objects().GetAt(2);
  document.SetModifiedFlag(false);
  EXPECT_EQ(PasteObjects(document, GetParam().text, nullptr), -1);
  EXPECT_TRUE(Logged(scene.log, GetParam().message));
  EXPECT_EQ(scene.ObjectNames(), (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1"}));
  EXPECT_EQ(document.currentObject, scene.Objects().GetAt(2));
  EXPECT_FALSE(document.IsModified());
}

// The second text splits into three lines, as many as the remarks that paste with result 0 below,
// so its length is not what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, InvalidPasteTest,
    ::testing::Values(InvalidCase{"TwoLines", "$\r\n   Lens: LENS\r\n", kPasteInvalid},
                      InvalidCase{"NoMarker", "#\nLens: LENS\nType: PFOC\n", kPasteNoMarker}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(Paste, ATextThatBuildsNothingChangesNothing) {
  ScriptDocument scene;
  CLumavertGUIDoc& document = *scene.document;
  const CMesh* current = document.currentObject = scene.Objects().GetAt(1);
  document.SetModifiedFlag(false);
  EXPECT_EQ(PasteObjects(document, "!\n! a remark\n! another remark\n", nullptr), 0);
  EXPECT_EQ(scene.Objects().GetCount(), 3);
  EXPECT_EQ(document.currentObject, current);
  EXPECT_FALSE(document.IsModified());
}

TEST(Paste, BlocksPastedOntoAFullListAreRefusedWithOneBox) {
  ScriptDocument scene;
  CLumavertGUIDoc& document = *scene.document;
  while (scene.Objects().GetCount() < CLumavertGUIDoc::kMaxObjects) {
    // ASSERT leaves the test when a build fails; with EXPECT the count could stay below the limit
    // and the loop never end.
    ASSERT_NE(document.BuildObjectFromModel("Lens", 0), nullptr);
  }
  document.CopyObjectToClipboard(scene.Objects().GetAt(1));
  const std::string one = scene.hooks.clipboard;
  document.SetModifiedFlag(false);
  // Drops boxes raised during the setup, since the whole list is compared below: three refused
  // blocks must add one box, not three.
  scene.boxes.texts.clear();
  // Three blocks; the clipboard still holds them after the refusal.
  EXPECT_EQ(PasteObjects(document, one + one + one, nullptr), 0);
  EXPECT_EQ(scene.Objects().GetCount(), CLumavertGUIDoc::kMaxObjects);
  EXPECT_EQ(scene.boxes.texts, std::vector<std::string>{"A maximum of 30 objects is allowed."});
  EXPECT_FALSE(document.IsModified());
}

TEST(Paste, ClipboardLinesSplitAtEveryLineEnd) {
  EXPECT_EQ(SplitClipboardLines("a\r\nb\nc\rd\r\n"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  // The first "\r" ends "a" and the "\r\n" pair ends one empty line; counting the pair as two ends
  // would give two empty lines.
  EXPECT_EQ(SplitClipboardLines("a\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
