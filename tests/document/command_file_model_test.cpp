/*
 * Tests of the command-file model: turning an object list into fixed-width lines, writing them to
 * disk, reading them back and reporting what could not be built or saved. Most reading tests start
 * from a `Document`, whose model library, object list and command-file model work together, and
 * feed it either a written file or blocks typed line by line. BuildLines and
 * BuildObjectsFromScript share the model's own script when they are given a null text, so the
 * first has to run before the second. The later part makes a write fail in many ways and checks
 * the message, the files left behind and the wording for each system error.
 */
#include "frontend/document/core/command_file_model.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/box_capture.h"
#include "tests/support/command_lines.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::HashColumnRecord;
using testing::BoxCapture;
using testing::LogCapture;

using lumavert::testing::TempDir;
using lumavert::testing::WithoutRootRights;

// A frozen clock keeps the date line the same from one written file to the next, so whole files
// can be compared. Only the round-trip test moves one clock away from it on purpose.
constexpr std::time_t kFixedTime = 1800000000;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// One parameter line of a block: the formatted prompt, a blank and the values, handed to
// HashColumnRecord to become a full record ending in "#".
std::string ValueLine(const std::string& prompt, const std::string& values) {
  return HashColumnRecord(FormatPromptField(prompt) + " " + values);
}

// The widths add up to one record: 24 columns of right-aligned prompt, colon and blank, 48 columns
// of left-aligned value and the "#", 75 in all. "End of session" has 14 characters, which leaves
// the 10 leading blanks the empty-document test expects.
std::string QuitLine() { return FormatC("%24.24s: %-48.48s#", "End of session", "QUIT"); }

// A document's command-file model with the fixture library loaded and its keys registered.
struct Document {
  // The library has to be loaded first, because the model's keys are registered from it. The
  // wavelength is in millimetres: 0.00063 mm is 0.63 um.
  Document() {
    library.Load(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document/");
    RegisterModelKeys(model.keys, library);
    model.clock = [] { return kFixedTime; };
    model.wavelength = 0.00063;
    objects.maxObjects = 30;
  }

  // With no object named to insert behind, the new one goes to the end of the list; the tests
  // count on the order of their Insert calls.
  CMesh* Insert(const std::string& modelName) {
    return objects.InsertNewObject(library.FindModel(modelName), nullptr, false, 100);
  }

  // Declared before the objects and the model, so it is destroyed after them: the objects are made
  // from this library's models.
  CModelLibrary library;
  CObjectList objects;
  CCommandFileModel model;
};

std::vector<std::string> ObjectNames(const CObjectList& objects) {
  std::vector<std::string> names;
  for (int i = 0; i < objects.GetCount(); ++i) names.push_back(objects.GetAt(i)->objectName);
  return names;
}

struct EmptyCase {
  const char* name;
  // Tens give the major and units the minor number: 79 is shown as "7.9".
  int version;
  // The length of the whole file for a document without objects; the header of version 77 is two
  // lines shorter than that of 79.
  int lines;
};

class EmptyDocumentTable : public ::testing::TestWithParam<EmptyCase> {};

// The null text makes BuildLines write into the model's own script, which is then compared line by
// line. The closing lines are addressed from the end, since the header's length depends on the
// version.
TEST_P(EmptyDocumentTable, IsHeaderEmptyDollarLineQuitAndClosingLine) {
  LogCapture log;
  CCommandFileModel model;
  model.engineVersion = GetParam().version;
  CObjectList objects;
  model.BuildLines(objects, "", nullptr);
  const std::vector<std::string>& lines = model.script.Lines();
  ASSERT_EQ(static_cast<int>(lines.size()), GetParam().lines);
  EXPECT_EQ(lines[0], "!" + std::string(73, '@') + "#");
  // The title between and including the "@@" marks is 38 characters wide; with "!", 18 blanks
  // before it, 17 behind it and "#" it fills the 75 columns.
  EXPECT_EQ(lines[1], FormatC("!%18s@@ LUMAVERTGUI %d.%d File COMMAND.DAT @@%17s#", "",
                              GetParam().version / 10, GetParam().version % 10, ""));
  EXPECT_EQ(lines[lines.size() - 4], "!" + std::string(73, '!') + "#");
  EXPECT_EQ(lines[lines.size() - 3], "$" + Blanks(73) + "#");
  EXPECT_EQ(lines[lines.size() - 2], Blanks(10) + "End of session: QUIT" + Blanks(44) + "#");
  EXPECT_EQ(lines.back(), "!" + std::string(73, '@') + "#");
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 75u) << line;
  // The empty unit is shown as millimetres without complaint.
  EXPECT_NE(lines[4].find("Wavelength: 1 mm"), std::string::npos);
  EXPECT_TRUE(log.Messages().empty());
  // The list keeps the empty $-line it was given.
  EXPECT_EQ(objects.globalDollarLines.GetSize(), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, EmptyDocumentTable,
                         ::testing::Values(EmptyCase{"Version79", 79, 23},
                                           EmptyCase{"Version77", 77, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box leaves 34 columns between its "@@" marks. "Wavelength: 0.6328 um" takes 21, so 13 blanks
// remain, and the odd one goes to the right: 6 before and 7 behind. The value itself is converted
// from 0.0006328 mm to 0.6328 um.
TEST(CommandFileHeader, WavelengthIsCentredInItsBox) {
  CCommandFileModel model;
  model.wavelength = 0.0006328;
  model.SetUnit("um");
  CScriptText text;
  model.WriteHeader(&text);
  EXPECT_EQ(text.GetLine(4), "!" + Blanks(18) + "@@" + Blanks(6) + "Wavelength: 0.6328 um" +
                                 Blanks(7) + "@@" + Blanks(17) + "#");
}

// The text keeps one blank on each side, so 33 characters need 35 columns where the box has 34.
// The line grows to 76 characters instead of cutting the text. The unknown unit leaves the number
// 0.5 as it is.
TEST(CommandFileHeader, LongWavelengthTextWidensItsLine) {
  LogCapture log;
  CCommandFileModel model;
  model.wavelength = 0.5;
  model.SetUnit("abcdefghijklmnopq");  // "Wavelength: 0.5 " and 17 characters: 33
  CScriptText text;
  model.WriteHeader(&text);
  EXPECT_EQ(text.GetLine(4).size(), 76u);
  EXPECT_NE(text.GetLine(4).find("@@ Wavelength: 0.5 abcdefghijklmnopq @@"), std::string::npos);
}

TEST(CommandFileHeader, DateComesFromTheClock) {
  CCommandFileModel model;
  model.clock = [] { return kFixedTime; };
  CScriptText text;
  model.WriteHeader(&text);
  // The expected text is made from local time as well, so the result does not depend on the time
  // zone of the machine.
  std::tm local{};
  const std::time_t time = kFixedTime;
  localtime_r(&time, &local);
  char date[64];
  std::strftime(date, sizeof(date), "@@ Date: %m/%d/%Y     Time: %H:%M @@", &local);
  EXPECT_EQ(text.GetLine(2), "!" + Blanks(18) + date + Blanks(17) + "#");
}

TEST(CommandFile, DocumentWrittenReadAndWrittenAgainIsTheSame) {
  LogCapture log;
  TempDir dir;
  Document first;
  first.Insert("Beam")->GetModel().SetParameter("WAIST", "0.5");
  CMesh* lens = first.Insert("Lens");
  lens->GetModel().SetParameter("FL", "250");
  lens->GetModel().CheckParameters("");
  first.Insert("Plot");
  // One line with a label of its own and one without: after reading, the first must still carry 42
  // and the second 0.
  first.objects.globalDollarLines.AddFromText("$#").ownLabel = 42;
  first.objects.globalDollarLines.AddFromText("$#");
  for (int i = 0; i < first.objects.GetCount(); ++i) {
    // Each object's model gets the document's wavelength before its parameters are checked, so the
    // first file is written from values that are already settled.
    first.objects.GetAt(i)->GetModel().wavelength = 0.00063;
    first.objects.GetAt(i)->GetModel().CheckParameters("");
  }
  const std::string path = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(first.model.WriteFile(path, first.objects));

  Document second;
  // Three days later, so the second file must differ from the first in its date line and nowhere
  // else.
  second.model.clock = [] { return kFixedTime + 86400 * 3; };
  // The leftover entry shows that ReadFile empties the caller's list; a file without skipped
  // blocks must not return old names.
  std::vector<std::string> skipped = {"stale"};
  ASSERT_TRUE(second.model.ReadFile(path, second.library, second.objects, &skipped));
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(ObjectNames(second.objects), (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1"}));
  // The focal length has passed through the text of the file, hence a tolerance instead of an
  // exact comparison.
  EXPECT_NEAR(second.objects.GetAt(1)->GetModel().FindParameter("FL")->doubleValue, 250.0, 1e-4);
  ASSERT_EQ(second.objects.globalDollarLines.GetSize(), 2);
  EXPECT_EQ(second.objects.globalDollarLines.GetAt(0)->ownLabel, 42);
  EXPECT_EQ(second.objects.globalDollarLines.GetAt(1)->ownLabel, 0);

  const std::string again = (dir / "AGAIN.DAT").string();
  ASSERT_TRUE(second.model.WriteFile(again, second.objects));
  std::vector<std::string> written;
  std::vector<std::string> rewritten;
  ASSERT_TRUE(ReadTextLines(path, written));
  ASSERT_TRUE(ReadTextLines(again, rewritten));
  ASSERT_EQ(written.size(), rewritten.size());
  // Checked before masking: if the date stood on another line, the mask would hide a real
  // difference here. Once both entries are overwritten, the remaining lines have to match exactly.
  ASSERT_NE(written[2], rewritten[2]);  // the date line, masked
  written[2] = rewritten[2] = "date";
  EXPECT_EQ(written, rewritten);
  // Lines end in LF alone.
  EXPECT_EQ(dir.Read("COMMAND.DAT").find('\r'), std::string::npos);
  bool logged = false;
  for (const std::string& message : log.Messages()) {
    logged = logged || message.find("BuildNewObject: Beam_1 from model Beam") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// Remarks in a file's header, around and between the lines of the title box, are written back
// below the box; the file written from them reads back to the same remarks.
TEST(CommandFile, HeaderRemarksOfAReadFileAreWrittenBack) {
  LogCapture log;
  TempDir dir;
  Document first;
  first.Insert("Beam");
  const std::string path = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(first.model.WriteFile(path, first.objects));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(path, lines));
  // Longer than the 73 columns between "!" and "#", so it has to be split over two lines when it
  // is written.
  const std::string longRemark(100, 'x');
  // Between the box lines, below the box with a blank remark among them, and at the end of the
  // syntax box.
  lines.insert(lines.begin() + 3, "!   First remark of the run.  #");
  lines.insert(lines.begin() + 8, "!   Second remark.#");
  lines.insert(lines.begin() + 9, "!" + Blanks(73) + "#");
  lines.insert(lines.begin() + 10, "!   Third remark, after a blank one.\t#");
  // Four remarks are in by now, so the bar at index 19 of the written file stands at 23. The check
  // makes sure that the fifth remark goes directly in front of that bar.
  ASSERT_TRUE(lines[23].starts_with("!!!!"));
  lines.insert(lines.begin() + 23, "!" + longRemark + "#");
  ASSERT_TRUE(WriteTextLinesAtomically(path, lines));

  Document second;
  ASSERT_TRUE(second.model.ReadFile(path, second.library, second.objects));
  // A remark keeps its leading blanks and loses the closing "#" with the blanks or tabs before it.
  // The blank line between two remarks is kept as an empty string, while the header's own blank
  // lines are not taken for remarks.
  EXPECT_EQ(second.model.headerRemarks,
            (std::vector<std::string>{"   First remark of the run.", "   Second remark.", "",
                                      "   Third remark, after a blank one.", longRemark}));
  EXPECT_EQ(ObjectNames(second.objects), std::vector<std::string>{"Beam_1"});
  const std::string again = (dir / "AGAIN.DAT").string();
  ASSERT_TRUE(second.model.WriteFile(again, second.objects));
  std::vector<std::string> written;
  ASSERT_TRUE(ReadTextLines(again, written));
  // Stops the test here if the file is too short, because the lines up to index 14 are read next.
  ASSERT_GT(written.size(), 14u);
  EXPECT_EQ(written[5], "!" + Blanks(18) + std::string(38, '@') + Blanks(17) + "#");
  EXPECT_EQ(written[6], "!" + Blanks(73) + "#");
  EXPECT_EQ(written[7], HashColumnRecord("!   First remark of the run."));
  EXPECT_EQ(written[8], HashColumnRecord("!   Second remark."));
  EXPECT_EQ(written[9], "!" + Blanks(73) + "#");
  EXPECT_EQ(written[10], HashColumnRecord("!   Third remark, after a blank one."));
  // The 100 characters are split into 73 on this line and 27 on the next.
  EXPECT_EQ(written[11], "!" + std::string(73, 'x') + "#");
  EXPECT_EQ(written[12], HashColumnRecord("!" + std::string(27, 'x')));
  EXPECT_EQ(written[13], "!" + Blanks(73) + "#");
  EXPECT_EQ(written[14].find("Syntax of $ commands:"), 4u);

  Document third;
  ASSERT_TRUE(third.model.ReadFile(again, third.library, third.objects));
  const std::string thrice = (dir / "THRICE.DAT").string();
  ASSERT_TRUE(third.model.WriteFile(thrice, third.objects));
  // The files can be compared whole, date line included, because both documents use the same fixed
  // clock. A remark that gained or lost a line on each pass would show up here.
  EXPECT_EQ(dir.Read("THRICE.DAT"), dir.Read("AGAIN.DAT"));
}

// Three object blocks as a user may write them, the second for a lens kind without model.
std::vector<std::string> ThreeBlocks(const std::string& subkey, bool withQuit) {
  // Other tests cut this list by position: the beam is at 0 and 1, the lens at 2 to 5 with its
  // subkey at 3, the plot at 6 and 7, and QUIT, when asked for, at 8. Adding a line here means
  // adjusting those offsets.
  std::vector<std::string> lines = {
      FormatKeyLine("Beam source", "BEAM", "mm"), ValueLine("Waist, shape", "2mm F"),
      FormatKeyLine("Lens", "LENS", "mm"),        FormatSubkeyLine("Focusing", subkey),
      ValueLine("Focal length", "50mm"),          ValueLine("Aperture", "0.5"),
      FormatKeyLine("Plot", "PLOT", "mm"),        ValueLine("Title, file number", "last 3"),
  };
  if (withQuit) lines.push_back(QuitLine());
  return lines;
}

// The lens is reported by key and subkey joined with a comma, since LENS alone does have a model.
// Skipping it takes its parameter lines along and does not stop the reading: the plot behind it is
// still built.
TEST(CommandFile, BlockWithoutModelIsSkippedAndReported) {
  LogCapture log;
  Document document;
  CScriptText text(ThreeBlocks("CYLN", true));
  const std::vector<std::string> skipped =
      document.model.BuildObjectsFromScript(document.library, document.objects, &text);
  EXPECT_EQ(skipped, (std::vector<std::string>{"LENS,CYLN"}));
  EXPECT_EQ(ObjectNames(document.objects), (std::vector<std::string>{"Beam_1", "Plot_1"}));
  // The line "last 3" holds two values; the title takes the first word and the file number the
  // second.
  EXPECT_EQ(document.objects.GetAt(1)->GetModel().GetParameterString("TITLE"), "last");
  bool logged = false;
  for (const std::string& message : log.Messages()) {
    logged = logged ||
             message.find("ERROR can not build new mesh-object from key LENS") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// A block whose option no loaded model knows, in the front end's layout and in the engine's own
// (after a blank "$" line), is reported with the skipped blocks instead of vanishing unseen; the
// known blocks still give their objects and parameter lines are never taken for such blocks.
TEST(CommandFile, BlockOfAnOptionWithoutModelIsReported) {
  LogCapture log;
  Document document;
  // Built without QUIT so that the new blocks can be placed by position; QUIT is added once they
  // are in.
  std::vector<std::string> lines = ThreeBlocks("PFOC", false);
  const std::vector<std::string> disk = {FormatKeyLine("Disk surface", "DISK", "mm"),
                                         ValueLine("Medium", "ROMD")};
  lines.insert(lines.begin() + 2, disk.begin(), disk.end());
  const std::vector<std::string> stack = {
      HashColumnRecord("$"), HashColumnRecord(FormatPromptField("Multilayer") + " MLYR"),
      ValueLine("Calculation method", "APRX")};
  // Two lines from the end is the plot's key, so the MLYR block comes between the lens and the
  // plot. Were its lines taken as part of the lens, MLYR would be missing from the skipped names.
  lines.insert(lines.end() - 2, stack.begin(), stack.end());
  lines.push_back(QuitLine());
  CScriptText text(lines);
  const std::vector<std::string> skipped =
      document.model.BuildObjectsFromScript(document.library, document.objects, &text);
  EXPECT_EQ(skipped, (std::vector<std::string>{"DISK", "MLYR"}));
  EXPECT_EQ(ObjectNames(document.objects),
            (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1"}));
  bool logged = false;
  for (const std::string& message : log.Messages()) {
    logged =
        logged || message.find("no model for the block of key DISK in line 3") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// The last block has no following key or QUIT to close it; the end of the text must close it too,
// with a warning in the log. PFOC is a lens kind that has a model, so three objects are expected.
TEST(CommandFile, LastBlockWithoutQuitIsKept) {
  LogCapture log;
  Document document;
  CScriptText text(ThreeBlocks("PFOC", false));
  EXPECT_TRUE(
      document.model.BuildObjectsFromScript(document.library, document.objects, &text).empty());
  EXPECT_EQ(ObjectNames(document.objects),
            (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_1"}));
  // The second value of "last 3", which shows that the unfinished block was read to its last line.
  EXPECT_EQ(document.objects.GetAt(2)->GetModel().FindParameter("FILEID")->intValue, 3);
  // The rebuilt beam follows its new waist.
  EXPECT_EQ(document.objects.GetAt(0)->GetModel().FindParameter("WAIST")->doubleValue, 2.0);
  bool warned = false;
  for (const std::string& message : log.Messages()) {
    warned = warned || message.find("WARNING missing QUIT") != std::string::npos;
  }
  EXPECT_TRUE(warned);
}

// With room for two, the beam and the lens are built and the plot is named as skipped. The same
// text is then read a second time, which works because building objects does not use it up.
TEST(CommandFile, FullListSkipsTheBlocksThatDoNotFit) {
  Document document;
  document.objects.maxObjects = 2;
  BoxCapture boxes;
  CScriptText text(ThreeBlocks("PFOC", true));
  const std::vector<std::string> skipped =
      document.model.BuildObjectsFromScript(document.library, document.objects, &text);
  EXPECT_EQ(skipped, (std::vector<std::string>{"PLOT"}));
  EXPECT_EQ(document.objects.GetCount(), 2);
  // Read again into the full list: every block is refused, the limit told once for them all.
  boxes.texts.clear();
  EXPECT_EQ(document.model.BuildObjectsFromScript(document.library, document.objects, &text),
            (std::vector<std::string>{"BEAM", "LENS,PFOC", "PLOT"}));
  EXPECT_EQ(document.objects.GetCount(), 2);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"A maximum of 2 objects is allowed."});
}

// The last argument, true, changes what happens to blocks beyond the limit: they are kept as text
// with the last object that fitted, and the returned list stays empty. The user is still told of
// the limit.
TEST(CommandFile, BlocksBeyondTheLimitAreHeldAsTypedBehindTheLastObject) {
  Document document;
  document.objects.maxObjects = 1;
  BoxCapture boxes;
  const std::vector<std::string> lines = ThreeBlocks("PFOC", true);
  CScriptText text(lines);
  EXPECT_TRUE(document.model.BuildObjectsFromScript(document.library, document.objects, &text, true)
                  .empty());
  ASSERT_EQ(document.objects.GetCount(), 1);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"A maximum of 1 objects is allowed."});
  // The beam writes its own block, then the lens and plot blocks as they stood.
  CScriptText written;
  document.model.BuildLines(document.objects, "", &written);
  // Looks for the lens key in the new text; the lines from there must equal the typed ones. The
  // range leaves out the beam's two lines in front and QUIT at the end, so six lines are compared.
  const auto lens = std::find(written.Lines().begin(), written.Lines().end(), lines[2]);
  ASSERT_NE(lens, written.Lines().end());
  EXPECT_TRUE(std::equal(lines.begin() + 2, lines.end() - 1, lens));
}

// The header explains the $ commands with lines that could be mistaken for real ones, and without
// objects there is no block between it and the global lines. The null texts make both calls use
// the model's own script, so each BuildLines has to come before the reading that depends on it.
TEST(CommandFile, TextWithoutObjectsTakesNoSyntaxLinesAsGlobalDollarLines) {
  Document document;
  CObjectList empty;
  empty.globalDollarLines.AddFromText("$#").ownLabel = 12;
  document.model.BuildLines(empty, "", nullptr);
  CObjectList read;
  document.model.BuildObjectsFromScript(document.library, read, nullptr);
  ASSERT_EQ(read.globalDollarLines.GetSize(), 1);
  EXPECT_EQ(read.globalDollarLines.GetAt(0)->ownLabel, 12);
  // Reading again gives no more.
  document.model.BuildLines(read, "", nullptr);
  CObjectList again;
  document.model.BuildObjectsFromScript(document.library, again, nullptr);
  EXPECT_EQ(again.globalDollarLines.GetSize(), 1);
}

// The number behind "#" becomes the line's own label. "QUIT in front" has the word at its first
// character and does not end the collection, while "  QUIT" does, so labels 11 and 12 are taken
// and 13 is not.
TEST(CommandFile, CollectionEndsAtALineHoldingQuitAfterItsFirstCharacter) {
  CCommandFileModel model;
  CObjectList objects;
  const CScriptText text({"$" + Blanks(73) + "#11", "QUIT in front", "$" + Blanks(73) + "#12",
                          "  QUIT", "$" + Blanks(73) + "#13"});
  model.CollectDollarLines(objects, text, 0);
  ASSERT_EQ(objects.globalDollarLines.GetSize(), 2);
  EXPECT_EQ(objects.globalDollarLines.GetAt(1)->ownLabel, 12);
}

// The pasted lines start at the lens key, so two objects are made. They go behind the beam in the
// order of the text, not to the end of the list, and the new plot becomes Plot_2 because Plot_1
// exists already.
TEST(CommandFile, PastedBlocksGoBehindTheGivenObject) {
  Document document;
  CMesh* beam = document.Insert("Beam");
  document.Insert("Plot");
  std::vector<std::string> lines = ThreeBlocks("PFOC", true);
  CScriptText pasted(std::vector<std::string>(lines.begin() + 2, lines.end()));
  std::vector<std::string> names;
  EXPECT_EQ(document.model.BuildObjectsFromLines(document.library, document.objects, &pasted, beam,
                                                 &names),
            2);
  EXPECT_EQ(names, (std::vector<std::string>{"Lens_1", "Plot_2"}));
  EXPECT_EQ(ObjectNames(document.objects),
            (std::vector<std::string>{"Beam_1", "Lens_1", "Plot_2", "Plot_1"}));
}

struct WavelengthCase {
  const char* name;
  std::vector<std::string> lines;
  // 1 when both number and unit were read, 0 when the lines give no usable wavelength; a file that
  // cannot be opened gives -1, which has its own test.
  int result;
  double wavelength;
  const char* unit;
};

class ReadWavelengthTable : public ::testing::TestWithParam<WavelengthCase> {};

TEST_P(ReadWavelengthTable, ReadsTheHeadersWavelength) {
  TempDir dir;
  std::string text;
  // The lines end in CR LF here, while the model writes LF alone, so the reader has to accept
  // both.
  for (const std::string& line : GetParam().lines) text += line + "\r\n";
  dir.Write("COMMAND.DAT", text);
  // Values that no case reads from its file: if they are still there afterwards, ReadWavelength
  // left the caller's variables alone.
  double wavelength = -1.0;
  std::string unit = "none";
  EXPECT_EQ(CCommandFileModel::ReadWavelength((dir / "COMMAND.DAT").string(), wavelength, unit),
            GetParam().result);
  EXPECT_EQ(wavelength, GetParam().wavelength);
  EXPECT_EQ(unit, GetParam().unit);
}

// The index counts from zero and equals the number of filler lines in front, so index 9 puts the
// text on the tenth line.
std::vector<std::string> WithLineAt(int index, const std::string& line) {
  std::vector<std::string> lines(static_cast<size_t>(index), "! header");
  lines.push_back(line);
  return lines;
}

// The two cases on lines ten and eleven mark the limit of the search: the first ten lines are
// looked at. A number needs a unit behind it to count. The bad number shows that the unit can be
// changed although the result is 0, so a caller must look at the result before using either value.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadWavelengthTable,
    ::testing::Values(
        WavelengthCase{"HeaderLine",
                       WithLineAt(4, "!                  @@      Wavelength: 0.6328 um       @@"),
                       1, 0.6328, "um"},
        WavelengthCase{"OnLineTen", WithLineAt(9, "@@ Wavelength: 0.5 nm @@"), 1, 0.5, "nm"},
        WavelengthCase{"OnLineEleven", WithLineAt(10, "@@ Wavelength: 0.5 nm @@"), 0, -1.0, "none"},
        WavelengthCase{"NumberEndsTheLine", WithLineAt(2, "Wavelength: 0.5"), 0, -1.0, "none"},
        WavelengthCase{"BadNumberStillGivesAUnit", WithLineAt(2, "Wavelength: x  um 0.5"), 0, -1.0,
                       "um"},
        WavelengthCase{"None", WithLineAt(3, "! nothing"), 0, -1.0, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandFile, WavelengthOfAMissingFile) {
  double wavelength = 2.0;
  std::string unit = "mm";
  EXPECT_EQ(CCommandFileModel::ReadWavelength("/nonexistent/COMMAND.DAT", wavelength, unit), -1);
  EXPECT_EQ(wavelength, 2.0);
}

TEST(CommandFile, MissingFileIsShownAndNotRead) {
  BoxCapture boxes;
  Document document;
  EXPECT_FALSE(
      document.model.ReadFile("/nonexistent/COMMAND.DAT", document.library, document.objects));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't open file /nonexistent/COMMAND.DAT"}));
}

// A file that cannot be written: the box names it and says why in the user's words with the
// system's reason, whatever was at the path stays as it was, and no temporary file is left
// behind. The cases fail for root too (a path under a file, /sys and /proc, which take no new
// files from anyone, a file made immutable, a file-size limit); only the read-only folder
// needs a user without root's rights (root sets them aside for it), and the immutable file the
// right to set that flag.
struct WriteFailureCase {
  const char* name;
  // Prepares the folder; returns false when the failure cannot be made for this user.
  bool (*prepare)(const TempDir& dir);
  const char* target;  // below the folder, or an absolute path
  // The box's second line, with "%s" for the folder's path.
  const char* reason;
  // Undoes what `prepare` did to the process or the files (none: nothing to undo).
  void (*cleanup)(const TempDir& dir) = nullptr;
  bool withoutRoot = false;  // written without root's rights (WithoutRootRights)
};

// GoogleTest finds this function by its name and the argument's type; without it a failing case
// would be printed as raw bytes.
void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

// Sets or clears the immutable flag of a file; false when the file system or the user's rights
// do not allow it.
bool SetImmutable(const std::filesystem::path& path, bool on) {
  // Opening for reading is enough for both ioctl calls, and it still works once the file is
  // immutable, when opening it for writing would fail and the flag could not be cleared again.
  const int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags are read first and one bit is changed, so that the file's other flags survive.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(descriptor);
  return done;
}

// Kept outside the test because `prepare` and `cleanup` are plain function pointers: their lambdas
// cannot capture anything, so the old limit has to pass from one to the other here.
rlimit savedFileSizeLimit;

class CommandFileWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// The order matters: prepare the failure, list the folder, write, undo the failure, and compare
// only after that. A check or a skip that left early would leave the process with a tiny file-size
// limit or the folder with an immutable file.
TEST_P(CommandFileWriteFailure, SaysWhyAndKeepsWhatWasThere) {
  const WriteFailureCase& c = GetParam();
  TempDir dir;
  const bool failing = c.prepare(dir);
  std::vector<std::string> before;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    before.push_back(entry.path().string());
  }
  BoxCapture boxes;
  CCommandFileModel model;
  CObjectList objects;
  // The /sys and /proc cases need an absolute target to come out of this join unchanged, as it
  // does with the `/` of std::filesystem.
  const std::string path = (dir / c.target).string();
  bool result = false;
  if (failing) {
    // The object lives until the end of this block, so the lowered rights cover the write and not
    // the clean-up that follows.
    std::optional<WithoutRootRights> user;
    if (c.withoutRoot) user.emplace();
    result = model.WriteFile(path, objects);
  }
  // Runs even when `prepare` returned false, because it may have got halfway: the signal is
  // ignored before the limit is set, for instance.
  if (c.cleanup != nullptr) c.cleanup(dir);
  // Gives the owner write permission again after the read-only case; without it an ordinary user
  // could not delete the files in the folder.
  chmod(dir.path().c_str(), 0755);
  // Comes after the clean-up because GTEST_SKIP leaves the test at once.
  if (!failing) GTEST_SKIP() << "this user can write there all the same";
  EXPECT_FALSE(result);
  std::vector<std::string> after;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    after.push_back(entry.path().string());
  }
  // A directory is listed in no fixed order, so both lists are sorted before they are compared.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before) << "nothing added, nothing removed";
  // Where a case leaves a plain file at the target, it wrote "old" into it beforehand. The folder
  // case has to be left out, since a folder cannot be read as text.
  if (dir.Exists("COMMAND.DAT") && !std::filesystem::is_directory(dir / "COMMAND.DAT")) {
    EXPECT_EQ(dir.Read("COMMAND.DAT"), "old\n");
  }
  std::string reason = c.reason;
  if (const auto at = reason.find("%s"); at != std::string::npos) {
    reason.replace(at, 2, dir.path().string());
  }
  // The box has three parts, the full path, the reason and the assurance that nothing was saved,
  // while LastWriteFailure returns the reason alone.
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't write file " + path + "\n" + reason +
                                                   "\nNothing was saved."}));
  EXPECT_EQ(model.LastWriteFailure(), reason);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CommandFileWriteFailure,
    ::testing::Values(
        WriteFailureCase{"MissingFolder", [](const TempDir&) { return true; },
                         "NO_SUCH/COMMAND.DAT", "The folder %s/NO_SUCH does not exist."},
        WriteFailureCase{"FolderIsAFile",
                         [](const TempDir& dir) {
                           dir.Write("RUN1", "a file\n");
                           return true;
                         },
                         "RUN1/COMMAND.DAT", "%s/RUN1 is not a folder."},
        WriteFailureCase{"TargetIsAFolder",
                         [](const TempDir& dir) {
                           // The inner folder makes the target non-empty, so the listing would
                           // also show if its contents were lost.
                           std::filesystem::create_directories(dir / "COMMAND.DAT" / "inside");
                           return true;
                         },
                         "COMMAND.DAT", "%s/COMMAND.DAT is a folder."},
        WriteFailureCase{"ReadOnlyFolder",
                         [](const TempDir& dir) {
                           dir.Write("COMMAND.DAT", "old\n");
                           chmod(dir.path().c_str(), 0555);
                           const WithoutRootRights user;
                           // Asked with the lowered rights still in force. euidaccess goes by the
                           // effective user, whereas access would go by the real one.
                           return euidaccess(dir.path().c_str(), W_OK) != 0;
                         },
                         "COMMAND.DAT",
                         "The folder %s takes no new files (no permission to write there).",
                         nullptr, true},
        WriteFailureCase{
            "SystemFolderSys",
            [](const TempDir&) {
              return std::filesystem::is_directory("/sys/kernel") &&
                     !std::filesystem::exists("/sys/kernel/COMMAND.DAT");
            },
            "/sys/kernel/COMMAND.DAT",
            "The folder /sys/kernel takes no new files (no permission to write there)."},
        WriteFailureCase{"SystemFolderProc",
                         [](const TempDir&) {
                           // On a system without /proc the case is skipped. The folder does exist,
                           // yet the kernel answers an attempt to create a file there with ENOENT,
                           // which explains the odd reason below.
                           return std::filesystem::is_directory("/proc/self") &&
                                  !std::filesystem::exists("/proc/self/COMMAND.DAT");
                         },
                         "/proc/self/COMMAND.DAT",
                         "The folder /proc/self takes no new files: No such file or directory."},
        WriteFailureCase{"ImmutableFile",
                         [](const TempDir& dir) {
                           dir.Write("COMMAND.DAT", "old\n");
                           // False where the file system has no such flag or the user may not set
                           // it; the case is then skipped.
                           return SetImmutable(dir / "COMMAND.DAT", true);
                         },
                         "COMMAND.DAT",
                         "%s/COMMAND.DAT is protected and cannot be replaced: Operation not "
                         "permitted.",
                         [](const TempDir& dir) { SetImmutable(dir / "COMMAND.DAT", false); }},
        WriteFailureCase{"FileSizeLimit",
                         [](const TempDir& dir) {
                           // Written before the limit is lowered. The limit of 16 bytes leaves
                           // room for these four, but not for a document, whose first line alone
                           // has 75 characters.
                           dir.Write("COMMAND.DAT", "old\n");
                           // Past the limit a write fails with EFBIG instead of the signal.
                           signal(SIGXFSZ, SIG_IGN);
                           getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
                           rlimit small = savedFileSizeLimit;
                           // Only the soft limit is lowered. The hard limit stays, so the old
                           // value can be set again without special rights.
                           small.rlim_cur = 16;
                           return setrlimit(RLIMIT_FSIZE, &small) == 0;
                         },
                         "COMMAND.DAT", "Writing into the folder %s failed: File too large.",
                         [](const TempDir&) {
                           // The limit goes back up before the signal gets its default action,
                           // which would end the process on a write past the limit.
                           setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
                           signal(SIGXFSZ, SIG_DFL);
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SystemReasonCase {
  const char* name;
  // The step that failed and the errno it left; the wording depends on both.
  FileWriteFailure failure;
  const char* reason;  // "%s" for the folder, "%p" for the file
};

void PrintTo(const SystemReasonCase& c, std::ostream* os) { *os << c.name; }

class WriteFailureReasons : public ::testing::TestWithParam<SystemReasonCase> {};

// The system's errors that cannot be made on every machine (a read-only file system, a full
// disk), as the writer would report them: each in the user's words.
TEST_P(WriteFailureReasons, NameTheSystemsReason) {
  const SystemReasonCase& c = GetParam();
  TempDir dir;
  const std::string path = (dir / "COMMAND.DAT").string();
  std::string reason = c.reason;
  // Each mark is replaced once, which is enough because no reason holds the same mark twice.
  // Nothing is written here: the failure is passed straight to WriteFailureReason.
  for (const auto& [mark, text] : {std::pair<std::string, std::string>{"%s", dir.path().string()},
                                   std::pair<std::string, std::string>{"%p", path}}) {
    if (const auto at = reason.find(mark); at != std::string::npos) reason.replace(at, 2, text);
  }
  EXPECT_EQ(WriteFailureReason(path, c.failure), reason);
}

using Step = FileWriteFailure::Step;

// A read-only file system gives the same sentence whether creating or replacing failed. Errors
// with a sentence of their own leave out the system's text; the others, such as EBUSY, EIO and
// EMFILE, get the sentence of their step with that text behind it. Without an error the reason is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Errors, WriteFailureReasons,
    ::testing::Values(
        SystemReasonCase{"ReadOnlyFileSystem",
                         {Step::kCreate, EROFS},
                         "The folder %s is on a read-only file system."},
        SystemReasonCase{"ReadOnlyWhenReplacing",
                         {Step::kReplace, EROFS},
                         "The folder %s is on a read-only file system."},
        SystemReasonCase{"DiskFull",
                         {Step::kWrite, ENOSPC},
                         "There is no space left on the disk that holds %s."},
        SystemReasonCase{"QuotaUsedUp",
                         {Step::kWrite, EDQUOT},
                         "Your disk quota is used up on the disk that holds %s."},
        SystemReasonCase{"NoPermission",
                         {Step::kCreate, EACCES},
                         "The folder %s takes no new files (no permission to write there)."},
        SystemReasonCase{"FileInUse",
                         {Step::kReplace, EBUSY},
                         "%p is in use and cannot be replaced: Device or resource busy."},
        SystemReasonCase{"InputOutputError",
                         {Step::kWrite, EIO},
                         "Writing into the folder %s failed: Input/output error."},
        SystemReasonCase{"OtherCreateError",
                         {Step::kCreate, EMFILE},
                         "The folder %s takes no new files: Too many open files."},
        SystemReasonCase{"NoSystemError", {Step::kNone, 0}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
