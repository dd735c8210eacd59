/*
 * Drives a script view through its caret and editor, then compares its text with a fresh rendering
 * of the document and with the values the objects hold. A typed value first stands in the text
 * alone; it reaches its object when the view is deactivated, when the document is reported
 * changed, or when the caret leaves the line. The recorded revision ties the two sides together:
 * as long as it equals the document's, activation keeps the text, otherwise the text is rebuilt.
 */
#include "frontend/document/core/script_view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptDocument;

class ScriptViewModelTest : public ::testing::Test {
 protected:
  ScriptViewModelTest() { view.Bind(*fixture.document, nullptr); }

  CScriptText& Text() { return view.Text(); }
  ScriptEditor& Editor() { return view.Editor(); }
  int LineOf(const std::string& text, int n = 1) { return ScriptDocument::LineOf(Text(), text, n); }
  // Renders the objects into a separate text, so the comparison leaves the view's own lines, caret
  // and selection alone.
  std::vector<std::string> Regenerated() {
    CScriptText fresh;
    fixture.document->GetCommandFile().BuildLines(fixture.Objects(), "lambda", &fresh);
    return fresh.Lines();
  }
  // Types over the lens's focal length without leaving its line.
  void TypeFocalLength(const std::string& value) {
    // The ':' stands at index 24 and two blanks follow, so 27 is the first digit of the value.
    Editor().MoveCaret({LineOf("Focal length:"), 27}, false);
    // Switches to overwrite, so "3" turns 50000.000 into 30000.000; inserted, it would give
    // 350000.000. The mode outlasts this call.
    Editor().KeyUp(ScriptKey::kInsert);
    for (const char c : value) Editor().Char(c);
  }

  // Declared before the view, so it exists when the constructor binds and is destroyed after the
  // view bound to its document.
  ScriptDocument fixture;
  ScriptViewModel view;
};

TEST_F(ScriptViewModelTest, BindingBuildsTheTextInWavelengths) {
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_GE(LineOf("Focal length:  50000.000"), 0);
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
  EXPECT_FALSE(view.Activate());
}

TEST_F(ScriptViewModelTest, ActivationAfterAnotherViewChangedTheDocumentRebuilds) {
  ScriptDocument::SetValue(*fixture.Objects().GetAt(1), "FL", "80");
  fixture.document->SetModifiedFlag(true);
  EXPECT_TRUE(view.Activate());
  // The model holds 80 and the text shows it in wavelengths, here a factor of 1000.
  EXPECT_GE(LineOf("Focal length:  80000.000"), 0);
  EXPECT_FALSE(view.Activate());
}

TEST_F(ScriptViewModelTest, ActivationWithoutChangeKeepsCaretSelectionAndEdits) {
  TypeFocalLength("7");
  Text().SetSelection(2, 1, 2, 4);
  // Taken after the typing, so it holds 70000.000, a value the lens does not have yet; a rebuild
  // would bring 50000.000 back.
  const std::vector<std::string> edited = Text().Lines();
  const TextPos caret = Editor().GetCaret();
  EXPECT_FALSE(view.Activate());
  EXPECT_EQ(Text().Lines(), edited);
  EXPECT_EQ(Editor().GetCaret(), caret);
  EXPECT_TRUE(Text().HasSelection());
}

TEST_F(ScriptViewModelTest, DeactivationCarriesTheCaretsLineOverFirst) {
  TypeFocalLength("3");
  const std::uint64_t revision = fixture.document->GetRevision();
  view.Deactivate();
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 30.0);
  EXPECT_TRUE(fixture.document->IsModified());
  EXPECT_NE(fixture.document->GetRevision(), revision);
  // The carried value itself moved the revision. The view must record the new one, or the next
  // activation would take its own edit for a foreign change.
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
  // Coming back finds nothing new: the text stays as the user left it.
  const std::vector<std::string> left = Text().Lines();
  EXPECT_FALSE(view.Activate());
  EXPECT_EQ(Text().Lines(), left);
}

TEST_F(ScriptViewModelTest, DeactivationOfAnUneditedViewLeavesTheDocumentUnmodified) {
  // Starts from a cleared flag, so a set one at the end can come only from the caret move or the
  // deactivation.
  fixture.document->ClearModifiedFlag();
  Editor().MoveCaret({3, 3}, false);
  view.Deactivate();
  EXPECT_FALSE(fixture.document->IsModified());
}

// Another view changes an object while a value typed here waits on the caret's line: the value
// reaches its object first, then the text shows both changes, and moving the caret over the other
// object's block afterwards leaves that object as the other view left it.
TEST_F(ScriptViewModelTest, AnotherViewsChangeIsShownAtOnceAndNoEditCarriesTheOldBlockBack) {
  TypeFocalLength("3");
  ScriptDocument::SetValue(*fixture.Objects().GetAt(2), "TITLE", "waist");
  fixture.document->SetModifiedFlag(true);
  EXPECT_TRUE(view.DocumentChanged());
  // Fails if the rebuild runs before the carry-over: 50000.000 would then replace the typed
  // 30000.000 and the edit would be lost.
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 30.0);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
  EXPECT_FALSE(view.DocumentChanged());
  // A new edit (overwrite mode is still on), then the caret through the plot's block and out.
  Editor().MoveCaret({LineOf("Focal length:"), 27}, false);
  // Overwrites the first digit of 30000.000, giving 40000.000, which is 40 in the model.
  Editor().Char('4');
  const int title = LineOf("waist");
  ASSERT_GE(title, 0);
  // The first step leaves the focal length's line and so carries the 40 over; the following ones
  // enter and leave the plot's lines down to the end of the text.
  for (int line = title; line < Text().GetSize(); ++line) Editor().MoveCaret({line, 0}, false);
  EXPECT_EQ(fixture.Objects().GetAt(2)->model->GetParameterString("TITLE"), "waist");
  EXPECT_DOUBLE_EQ(fixture.Objects().GetAt(1)->model->GetParameterDouble("FL"), 40.0);
}

TEST_F(ScriptViewModelTest, AShorterTextPullsTheCaretBackOntoIt) {
  Editor().MoveCaret({Text().GetSize() - 1, 5}, false);
  fixture.document->currentObject = fixture.Objects().GetAt(1);
  ASSERT_TRUE(fixture.document->DeleteObject(0));
  ASSERT_TRUE(view.Activate());
  // The old line number now lies past the end, so the caret lands on the new last line and keeps
  // its column 5.
  EXPECT_EQ(Editor().GetCaret(), (TextPos{Text().GetSize() - 1, 5}));
  EXPECT_EQ(Text().Lines(), Regenerated());
}

// Model buttons: the library holds Beam, Lens and Plot, in that order.
struct ButtonCase {
  const char* name;
  const char* caretAt;  // the caret stands on the first line holding this text
  // Index into the library, so 0 to 2 name a model and 7 names none.
  int model;
  std::vector<std::string> objects;  // empty: nothing inserted
};

class ModelButtonTable : public ScriptViewModelTest,
                         public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ModelButtonTable, InsertsTheBlockAfterTheCaretsBlock) {
  const std::vector<std::string> before = Text().Lines();
  Editor().MoveCaret({LineOf(GetParam().caretAt), 2}, false);
  const bool inserted = view.InsertModelBlock(GetParam().model);
  if (GetParam().objects.empty()) {
    EXPECT_FALSE(inserted);
    EXPECT_EQ(Text().Lines(), before);
    EXPECT_EQ(fixture.Objects().GetCount(), 3);
    return;
  }
  EXPECT_TRUE(inserted);
  EXPECT_EQ(fixture.ObjectNames(), GetParam().objects);
  EXPECT_EQ(Text().Lines(), Regenerated());
  EXPECT_EQ(view.RecordedRevision(), fixture.document->GetRevision());
}

// An object's number does not follow its place: the plot inserted after Lens_1 becomes Plot_2
// though it stands before Plot_1. From the header, the new block goes ahead of Beam_1.
INSTANTIATE_TEST_SUITE_P(
    Places, ModelButtonTable,
    ::testing::Values(
        ButtonCase{"InTheLensBlock", "Focal length:", 2, {"Beam_1", "Lens_1", "Plot_2", "Plot_1"}},
        ButtonCase{"InTheHeaderFirst", "@@ Date:", 1, {"Lens_2", "Beam_1", "Lens_1", "Plot_1"}},
        ButtonCase{"InTheTrailerNothing", "End of session: QUIT", 0, {}},
        ButtonCase{"WithoutModelNothing", "Focal length:", 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptViewModelTest, UndoTakesAModelButtonsBlockAndObjectBack) {
  const std::vector<std::string> before = Text().Lines();
  Editor().MoveCaret({LineOf("Focal length:"), 0}, false);
  ASSERT_TRUE(view.InsertModelBlock(0));
  ASSERT_EQ(fixture.Objects().GetCount(), 4);
  EXPECT_TRUE(view.Undo());
  // The text alone is not enough: the object list must also drop from four back to three.
  EXPECT_EQ(fixture.ObjectNames(), (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1"}));
  EXPECT_EQ(Text().Lines(), before);
}

TEST_F(ScriptViewModelTest, AModelButtonAtTheObjectLimitInsertsNothingAndSaysSoOnce) {
  while (fixture.Objects().GetCount() < CLumavertGUIDoc::kMaxObjects) {
    ASSERT_NE(fixture.document->BuildObjectFromModel("Plot", 0), nullptr);
  }
  // The plots were added behind the view's back, so the text is brought up to date before the
  // snapshot is taken.
  view.Activate();
  const std::vector<std::string> before = Text().Lines();
  // Drops whatever the filling reported, so the one-element comparison below proves a single
  // message from the button.
  fixture.boxes.texts.clear();
  Editor().MoveCaret({LineOf("Focal length:"), 0}, false);
  EXPECT_FALSE(view.InsertModelBlock(0));
  EXPECT_EQ(Text().Lines(), before);
  EXPECT_EQ(fixture.Objects().GetCount(), CLumavertGUIDoc::kMaxObjects);
  EXPECT_EQ(fixture.boxes.texts, std::vector<std::string>{"A maximum of 30 objects is allowed."});
}

TEST_F(ScriptViewModelTest, NoUndoOnceTheDocumentChangedElsewhere) {
  TypeFocalLength("2");
  ASSERT_TRUE(view.CanUndo());
  fixture.document->BuildObjectFromModel("Plot", 0);
  // No activation comes in between, so the view has to notice the foreign change when asked. The
  // count of 4 below shows that the refused undo left the new plot in place.
  EXPECT_FALSE(view.CanUndo());
  EXPECT_FALSE(view.Undo());
  EXPECT_EQ(fixture.Objects().GetCount(), 4);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
