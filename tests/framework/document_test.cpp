/*
 * Exercises a document's modified flag, its views and its saving, without touching the disk or
 * showing a dialog. A fake writer stands in for the file and scripted prompts for the user: each
 * test sets the answer or the chosen path first, runs one operation, then reads the recorded
 * questions, proposals and writes. The prompts pointer has to be set before an operation that may
 * ask.
 */
#include "frontend/framework/core/document.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scripted_prompts.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ScriptedPrompts;

// A document whose writer succeeds or fails on demand and records where it wrote.
class FakeDocument : public CDocument {
 public:
  // The path is recorded before the failure check, so `saves` counts attempts, failed ones
  // included. The writer itself clears the modified flag, and only on success.
  bool OnSaveDocument(const std::string& path) override {
    saves.push_back(path);
    if (!writeSucceeds) return false;
    ClearModifiedFlag();
    return true;
  }
  bool writeSucceeds = true;
  std::vector<std::string> saves;
};

// Keeps the sender and hint of each update, so a test can tell a skipped view from a notified one.
class RecordingView : public DocumentView {
 public:
  void OnUpdate(DocumentView* sender, long hint, void*) override {
    updates.push_back({sender, hint});
  }
  std::vector<std::pair<DocumentView*, long>> updates;
};

// The revision counts calls, not changes of state: the repeated true and the final false each add
// one, giving start + 3.
TEST(Document, EverySetModifiedFlagCountsARevision) {
  FakeDocument document;
  const auto start = document.GetRevision();
  document.SetModifiedFlag(true);
  document.SetModifiedFlag(true);
  document.SetModifiedFlag(false);
  EXPECT_EQ(document.GetRevision(), start + 3);
  EXPECT_FALSE(document.IsModified());
}

TEST(Document, UpdateAllViewsSkipsTheSender) {
  FakeDocument document;
  RecordingView a, b;
  document.AddView(&a);
  document.AddView(&b);
  EXPECT_EQ(a.GetDocument(), &document);
  document.UpdateAllViews(&a, 7);
  EXPECT_TRUE(a.updates.empty());
  ASSERT_EQ(b.updates.size(), 1u);
  EXPECT_EQ(b.updates[0].second, 7);
  // Removing a view also clears its pointer back to the document.
  document.RemoveView(&b);
  EXPECT_EQ(b.GetDocument(), nullptr);
  EXPECT_EQ(document.GetViews().size(), 1u);
}

// `expected` is what SaveModified returns, and `saves` is the number of write attempts.
struct SaveModifiedCase {
  const char* name;
  PromptAnswer answer;
  bool writeSucceeds;
  bool expected;
  size_t saves;
};

class SaveModifiedTable : public ::testing::TestWithParam<SaveModifiedCase> {};

TEST_P(SaveModifiedTable, AsksWithThePathAndFollowsTheAnswer) {
  ScriptedPrompts prompts;
  prompts.answer = GetParam().answer;
  FakeDocument document;
  document.prompts = &prompts;
  document.SetPathName("/runs/A/COMMAND.DAT", false);
  document.writeSucceeds = GetParam().writeSucceeds;
  document.SetModifiedFlag(true);
  EXPECT_EQ(document.SaveModified(), GetParam().expected);
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"Save changes to /runs/A/COMMAND.DAT?"});
  EXPECT_EQ(document.saves.size(), GetParam().saves);
  // Only a write that worked clears the flag.
  EXPECT_EQ(document.IsModified(), !(GetParam().saves == 1 && GetParam().writeSucceeds));
}

// A failed write returns false just as Cancel does, though it made one attempt. No returns true
// with no write and leaves the document modified.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveModifiedTable,
    ::testing::Values(SaveModifiedCase{"Yes", PromptAnswer::kYes, true, true, 1},
                      SaveModifiedCase{"YesButWriteFails", PromptAnswer::kYes, false, false, 1},
                      SaveModifiedCase{"No", PromptAnswer::kNo, true, true, 0},
                      SaveModifiedCase{"Cancel", PromptAnswer::kCancel, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Document, AnUnmodifiedDocumentClosesWithoutAQuestion) {
  ScriptedPrompts prompts;
  FakeDocument document;
  document.prompts = &prompts;
  EXPECT_TRUE(document.SaveModified());
  EXPECT_TRUE(prompts.questions.empty());
}

TEST(Document, SaveOfANewDocumentProposesCommandDatAndTakesTheChosenPath) {
  ScriptedPrompts prompts;
  prompts.savePath = "/runs/B/RUN.DAT";
  FakeDocument document;
  document.prompts = &prompts;
  // The proposal joins this folder with COMMAND.DAT; the title NoTitle1 plays no part in it.
  document.defaultFolder = "/runs/B";
  std::vector<std::string> recent;
  document.onAddToRecent = [&recent](const std::string& path) { recent.push_back(path); };
  document.SetTitle("NoTitle1");
  document.SetModifiedFlag(true);
  EXPECT_TRUE(document.DoFileSave());
  EXPECT_EQ(prompts.proposals, std::vector<std::string>{"/runs/B/COMMAND.DAT"});
  EXPECT_EQ(document.GetPathName(), "/runs/B/RUN.DAT");
  EXPECT_EQ(document.GetTitle(), "RUN.DAT");
  EXPECT_EQ(recent, std::vector<std::string>{"/runs/B/RUN.DAT"});
  EXPECT_FALSE(document.IsModified());
}

TEST(Document, AFailedSaveAsKeepsThePathAndTheModifiedFlag) {
  ScriptedPrompts prompts;
  prompts.savePath = "/nowhere/X.DAT";
  FakeDocument document;
  document.prompts = &prompts;
  document.writeSucceeds = false;
  document.SetPathName("/runs/A/COMMAND.DAT", false);
  document.SetModifiedFlag(true);
  // An empty path makes DoSave ask for one, proposing the present path. The new path is taken over
  // only after the write succeeds.
  EXPECT_FALSE(document.DoSave(""));
  EXPECT_EQ(prompts.proposals, std::vector<std::string>{"/runs/A/COMMAND.DAT"});
  EXPECT_EQ(document.GetPathName(), "/runs/A/COMMAND.DAT");
  EXPECT_TRUE(document.IsModified());
  // Without a value the prompt answers as if cancelled, so no second write is tried and `saves`
  // stays at 1.
  prompts.savePath.reset();
  EXPECT_FALSE(document.DoSave(""));
  EXPECT_EQ(document.saves.size(), 1u);
}

TEST(DocumentPaths, FileNameAndFolder) {
  EXPECT_EQ(FileNameOfPath("/R/SUB/COMMAND.DAT"), "COMMAND.DAT");
  EXPECT_EQ(FileNameOfPath("COMMAND.DAT"), "COMMAND.DAT");
  EXPECT_EQ(FolderOfPath("/R/SUB/COMMAND.DAT"), "/R/SUB");
  // For a file in the root the slash is kept, as an empty folder would mean a bare file name.
  EXPECT_EQ(FolderOfPath("/COMMAND.DAT"), "/");
  EXPECT_EQ(FolderOfPath("COMMAND.DAT"), "");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
