/*
 * Loads directories of model files into a CModelLibrary and checks what the library then offers:
 * the order of its models, the map from keys to model names, and the lookups by key, name and
 * index. Faults come out as log messages and as message box texts, and the tests compare the exact
 * strings through capture objects. Those captures have to exist before Load runs, since Load does
 * the reporting. Expected paths are built from the directory handed to Load, so the tests hold
 * wherever the fixtures or temporary directories lie.
 */
#include "frontend/scene/core/model_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;
using testing::MessageBoxCapture;
using testing::ModelFixturePath;

// Members are constructed in declaration order and SetUp runs after that, so log and boxes already
// listen when the library loads. What Load reports can therefore be read in the test bodies.
class FixtureLibrary : public ::testing::Test {
 protected:
  void SetUp() override { library.Load(ModelFixturePath("library") + "/"); }

  LogCapture log;
  MessageBoxCapture boxes;
  CModelLibrary library;
};

std::vector<std::string> Names(CModelLibrary& library) {
  std::vector<std::string> names;
  for (const CModel3D& model : library.Models()) names.push_back(model.GetName());
  return names;
}

TEST_F(FixtureLibrary, LoadsEveryModelFileInCaseBlindNameOrder) {
  // aplot, beam, Lens_a, lens_b, Zplot; readme.txt is no model file, and broken's model is left
  // out (below).
  EXPECT_EQ(Names(library),
            (std::vector<std::string>{"PlotA", "Beam", "ConvexLens", "ConcaveLens", "PlotZ"}));
}

TEST_F(FixtureLibrary, KeyMapHoldsKeysAndSubkeys) {
  // A key without subkeys maps straight to its model name. A key with subkeys maps to a question
  // mark and has one more entry per subkey, joined by a comma, as with LENS and LENS,CONVEX. QUIT
  // comes from no model file: it is there after an empty load too.
  const std::map<std::string, std::string> expected = {
      {"QUIT", "QUIT"},
      {"BEAM", "Beam"},
      {"LENS", "?"},
      {"LENS,CONVEX", "ConvexLens"},
      {"LENS,CONCAVE", "ConcaveLens"},
      {"PLOT", "PlotZ"},  // the later of the two files claiming PLOT
  };
  EXPECT_EQ(library.GetKeyMap(), expected);
}

TEST_F(FixtureLibrary, FindsModelsForKeys) {
  ASSERT_NE(library.FindModelForKey("LENS", "CONCAVE"), nullptr);
  EXPECT_EQ(library.FindModelForKey("LENS", "CONCAVE")->GetName(), "ConcaveLens");
  EXPECT_EQ(library.FindModelForKey("BEAM", "")->GetName(), "Beam");
  // BEAM has no subkeys, so the subkey passed along is ignored instead of making the lookup fail.
  EXPECT_EQ(library.FindModelForKey("BEAM", "ANY")->GetName(), "Beam");
  EXPECT_EQ(library.FindModelForKey("PLOT", "")->GetName(), "PlotZ");
  // Loading the fixture has already logged the faults of the broken model. Remembering the count
  // here lets the check below look at what the failed lookups add. QUIT is in the key map but
  // stands for no model, so it gives null without a message.
  const std::size_t before = log.Messages().size();
  EXPECT_EQ(library.FindModelForKey("QUIT", "X"), nullptr);
  EXPECT_EQ(log.Messages().size(), before);
  EXPECT_EQ(library.FindModelForKey("LENS", ""), nullptr);
  EXPECT_EQ(library.FindModelForKey("LENS", "FLAT"), nullptr);
  EXPECT_EQ(library.FindModelForKey("NONE", "SUB"), nullptr);
  const std::vector<std::string> messages = log.Messages();
  // The message joins key and subkey with a blank, which is why the one for the empty subkey ends
  // in a blank.
  EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()),
            (std::vector<std::string>{"000 ERROR model not found for key LENS ",
                                      "000 ERROR model not found for key LENS FLAT",
                                      "000 ERROR model not found for key NONE SUB"}));
}

// A model whose file has faulty lines would build and write less than its file says: it is not
// offered, and one box lists the file with its model and each faulty line.
TEST_F(FixtureLibrary, MalformedModelIsLoggedListedInOneBoxAndLeftOut) {
  const std::vector<std::string> messages = log.Messages();
  // Compares whole messages, so a changed line number or a missing model name makes the search
  // fail. The order in the log is left open here; the box text below fixes it.
  const auto logged = [&](const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  };
  EXPECT_TRUE(logged("000 ERROR (int) wrong no of args: 3 line: 4 model:Broken"));
  EXPECT_TRUE(
      logged("000 ERROR while parsing expression 1+ of X (syntax error at column 3) line: 5 "
             "model:Broken"));
  EXPECT_TRUE(logged("000 ERROR Broken unknown command: cmx line 6"));
  EXPECT_TRUE(logged(
      "000 ERROR ERROR - Function CreateMesh (cm) has  argmin: 3 argmax: 3 args: 1 arguments ! "
      "model: Broken"));
  const std::string path = ModelFixturePath("library") + "/broken.m3d";
  EXPECT_TRUE(
      logged("000 WARNING Model Broken of " + path + " is not offered: its file has errors."));
  EXPECT_EQ(library.FindModel("Broken"), nullptr);
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{
                "Errors in model files; these models are not offered:\n\n" + path +
                " (model Broken):\n"
                "  line 4: (int) wrong no of args: 3 model:Broken\n"
                "  line 5: while parsing expression 1+ of X (syntax error at column 3) "
                "model:Broken\n"
                "  line 6: Broken unknown command: cmx\n"
                "  line 7: ERROR - Function CreateMesh (cm) has  argmin: 3 argmax: 3 args: 1 "
                "arguments ! model: Broken\n"
                "\nThe log names every error."});
}

// A mistyped declaration leaves the parameter undeclared, so the command-file line further down
// that writes it is faulty too: the log and the box name both lines, each once, and the box
// names each line only in front of its message.
TEST(ModelLibrary, EveryFaultyLineOfAModelIsNamedOnceEach) {
  LogCapture log;
  MessageBoxCapture boxes;
  lumavert::testing::TempDir dir;
  std::string text = "mm Cyl 'a lens'\nlk LENS,CYLN\nleng MCX 0\n";
  for (int line = 4; line <= 11; ++line) text += "! remark\n";
  text += "lenx MCY 0\n";  // line 12
  for (int line = 13; line <= 33; ++line) text += "! remark\n";
  text += "dgrp 1 MAIN\n";                   // line 34
  text += "dlin FRAME 'MCX,MCY' MCX MCY\n";  // line 35: MCY was never declared
  dir.Write("cyl.m3d", text);
  CModelLibrary library;
  library.Load(dir.path().string());
  const std::string path = (dir / "cyl.m3d").string();
  // Keeps messages that start with the error prefix, since rfind with position 0 can match nowhere
  // else. Warnings, such as the one about a model not being offered, drop out of the comparison.
  const std::vector<std::string> errors = [&] {
    std::vector<std::string> found;
    for (const std::string& message : log.Messages()) {
      if (message.rfind("000 ERROR ", 0) == 0) found.push_back(message);
    }
    return found;
  }();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "000 ERROR Cyl unknown command: lenx line 12",
                        "000 ERROR (dlin) unknown parameter MCY line: 35 model:Cyl"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{
                             "Errors in model files; these models are not offered:\n\n" + path +
                             " (model Cyl):\n"
                             "  line 12: Cyl unknown command: lenx\n"
                             "  line 35: (dlin) unknown parameter MCY model:Cyl\n"
                             "\nThe log names every error."});
  EXPECT_EQ(library.FindModel("Cyl"), nullptr);
}

TEST(ModelLibrary, BoxShowsAFewLinesOfEachFaultyFileAndCountsTheRest) {
  std::vector<ModelLineFault> faults;
  for (int line = 1; line <= 10; ++line)
    faults.push_back({line * 2, {"bad " + std::to_string(line)}});
  // The second file has one line with two errors. Its first error alone is printed, and the other
  // is not counted as a further line.
  const std::string text = FaultyModelFilesText(
      {{"/m/a.m3d", "A", faults}, {"/m/b.m3d", "Model???", {{3, {"first", "second"}}}}});
  std::string expected =
      "Errors in model files; these models are not offered:\n\n/m/a.m3d (model A):\n";
  for (int line = 1; line <= 8; ++line) {
    expected += "  line " + std::to_string(line * 2) + ": bad " + std::to_string(line) + "\n";
  }
  // Ten faults less the eight shown leave 2 more lines. The escaped question marks keep two of
  // them and the closing parenthesis from being read as a trigraph, which older C++ modes turn
  // into a bracket.
  expected += "  and 2 more lines\n\n/m/b.m3d (model Model?\?\?):\n  line 3: first\n";
  expected += "\nThe log names every error.";
  EXPECT_EQ(text, expected);
}

TEST_F(FixtureLibrary, FindsModelsByExactNameAndIndex) {
  // Beam has index 1 because aplot sorts before beam. File order ignores case, but a lookup by
  // name does not.
  EXPECT_EQ(library.FindModel("Beam"), library.GetModel(1));
  EXPECT_EQ(library.FindModel("beam"), nullptr);
  EXPECT_EQ(library.GetModel(-1), nullptr);
  EXPECT_EQ(library.GetModel(library.GetSize()), nullptr);
}

TEST(ModelLibrary, DirectoryWithoutModelFilesIsShownAndLeavesOnlyQuit) {
  MessageBoxCapture boxes;
  lumavert::testing::TempDir empty;
  empty.Write("notes.txt", "no models here\n");
  CModelLibrary library;
  const std::string directory = empty.path().string() + "/";
  // A directory without model files and one that does not exist give the same message, with the
  // path exactly as passed, closing slash included.
  library.Load(directory);
  const std::string missing = directory + "missing/";
  library.Load(missing);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't find directory " + directory,
                                                   "Can't find directory " + missing}));
  EXPECT_EQ(library.GetSize(), 0);
  EXPECT_EQ(library.GetKeyMap(), (std::map<std::string, std::string>{{"QUIT", "QUIT"}}));
}

TEST(ModelLibrary, EntryThatCannotBeReadIsSkippedAndTheOthersAreFound) {
  MessageBoxCapture boxes;
  lumavert::testing::TempDir dir;
  dir.Write("good.M3D", "mm Good 'a model'\nlk GOOD\n");
  // A directory with a model file's extension is an entry that cannot be read as a file. It sorts
  // before good.M3D, so the good file is reached after the failure. Its upper-case extension is
  // accepted as well.
  std::filesystem::create_directory(dir / "folder.m3d");
  CModelLibrary library;
  library.Load(dir.path().string());
  const std::string path = (dir / "folder.m3d").string();
  // One failed entry gives two boxes: the parser's own message about opening the file, then the
  // library's.
  EXPECT_EQ(boxes.texts,
            (std::vector<std::string>{"Can't open file " + path, "Errors while loading " + path}));
  ASSERT_EQ(library.GetSize(), 1);
  ASSERT_NE(library.FindModelForKey("GOOD", ""), nullptr);
}

TEST(ModelLibrary, LoadAppendsToTheModelsAlreadyThere) {
  MessageBoxCapture boxes;
  CModelLibrary library;
  library.Load(ModelFixturePath("library"));
  const int once = library.GetSize();
  library.Load(ModelFixturePath("library"));
  EXPECT_EQ(library.GetSize(), 2 * once);
  // After the second load each name occurs twice, and FindModel returns the earlier model. The key
  // map goes the other way: of two files claiming a key, the later wins.
  EXPECT_EQ(library.FindModel("Beam"), library.GetModel(1));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
