/*
 * Tests of the checker that follows the labels named in $-lines to the parameter lines carrying
 * them and lists what it finds, errors included. Refresh does the work and changes the document as
 * well: it adds empty records, sets units and wavelengths and shortens labels. The tests therefore
 * add their $-lines first, call Refresh, and then look at the checker's entries and lines or at
 * the document itself. An entry stands for an object in list order, with QUIT last for the global
 * $-lines.
 */
#include "frontend/document/core/dollar_checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/param_grid_model.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;

// In millimetres, so 0.5 um or 500 nm; the expected texts further down follow from it.
constexpr double kWavelength = 0.0005;

// Three objects of the fixture models with labelled lines: the beam's waist line (a length and a
// choice) is 20, the lens's focal length 12 and aperture 21, the plot's title line (two values)
// 12 as well. The global $-lines hold one line labelled 30.
class FixtureDocument {
 public:
  FixtureDocument() {
    objects.maxObjects = 30;
    for (const char* name : {"document/beam.m3d", "document/lens.m3d", "document/plot.m3d"}) {
      // Held by pointer so that a model keeps its address when the vector grows, since the object
      // list is given that address.
      models_.push_back(std::make_unique<CModel3D>(LoadModelFixture(name)));
      // Passing the object made last puts each new one behind it, which gives the fixed indices 0
      // for the beam, 1 for the lens and 2 for the plot.
      last_ = objects.InsertNewObject(models_.back().get(), last_, false, 100);
      last_->GetModel().wavelength = kWavelength;
    }
    Label(0, "MAIN", "W", 20);
    Label(1, "MAIN", "FL", 12);
    Label(1, "MAIN", "NA", 21);
    Label(2, "MAIN", "T", 12);
    objects.globalDollarLines.AddFromText("$MULTIPLY#20,ITEM1....BY: 2").ownLabel = 30;
  }

  CModel3D& Model(int index) { return objects.GetAt(index)->GetModel(); }
  // QUIT stands for the global lines, as in the checker's entries. Any other name must belong to
  // an object in the list, since the result of the search is used without a test.
  DollarCommandArray& LinesOf(const std::string& entry) {
    return entry == "QUIT" ? objects.globalDollarLines
                           : objects.FindMesh(entry)->GetModel().DollarLines();
  }

  CObjectList objects;

 private:
  void Label(int object, const std::string& group, const std::string& line, int label) {
    Model(object).FindGroup(group)->FindLine(line)->label = label;
  }

  std::vector<std::unique_ptr<CModel3D>> models_;
  CMesh* last_ = nullptr;
};

// The lines listed under the header of the first record of `entry` whose header holds `head`.
std::vector<std::string> LinesUnder(const DollarChecker& checker, const std::string& entry,
                                    const std::string& head, std::string* header = nullptr) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const DollarChecker::Line& line : checker.Lines()) {
    if (line.header) {
      // The next header ends the record that was found, so a later record with the same head is
      // not mixed in. If none matches, `header` is left as it was, which lets a caller tell a
      // missing record from one without lines.
      if (inside) break;
      inside = line.text.starts_with(entry + " ") && line.text.find(head) != std::string::npos;
      if (inside && header != nullptr) *header = line.text;
      continue;
    }
    if (inside) lines.push_back(line.text);
  }
  return lines;
}

struct CheckCase {
  const char* name;
  const char* entry;
  const char* line;
  std::vector<std::string> listed;  // the object's name and a part of each line under the header
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class DollarCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DollarCheck, LinesUnderTheHeader) {
  FixtureDocument document;
  // Present in every case but needed by one: label 22 gives a $-line that can itself be the target
  // of a label.
  document.Model(2).DollarLines().AddFromText("$INCREMENT#21,ITEM1...BY: 1").ownLabel = 22;
  DollarCommandArray& lines = document.LinesOf(GetParam().entry);
  lines.AddFromText(GetParam().line);
  DollarChecker checker;
  checker.Refresh(document.objects);
  const DollarCommand& record = lines.Commands().back();
  // The part in front of the first "#" is enough to find the header, so "$INCREMENT#12,ITEM1" is
  // searched for as "$INCREMENT". The checker may then lay out labels and items in its own way.
  const std::string head = record.Format(kDollarHead).substr(0, 12);
  std::string header;
  const std::vector<std::string> listed =
      LinesUnder(checker, GetParam().entry, head.substr(0, head.find('#')), &header);
  ASSERT_FALSE(header.empty()) << "no header for " << GetParam().line;
  ASSERT_EQ(listed.size(), GetParam().listed.size()) << header;
  // Each line begins with its object's name (or "ERROR") and a blank, and holds the rest.
  for (size_t i = 0; i < listed.size(); ++i) {
    const std::string& expected = GetParam().listed[i];
    // "ERROR - label not found: #30" is split at its first blank: the line must begin with "ERROR
    // " and hold the rest anywhere. Columns between name and description are thus left open.
    const size_t blank = expected.find(' ');
    EXPECT_TRUE(listed[i].starts_with(expected.substr(0, blank + 1)) &&
                listed[i].find(expected.substr(blank + 1)) != std::string::npos)
        << "line " << i << ": \"" << listed[i] << "\" expected like \"" << expected << "\"";
  }
}

// The waist line has two values, so item 3 is out of range for $INCREMENT, yet $MULTIPLY with the
// same item gives no error. A label found on two objects lists both before the error. Label 30 is
// on a global $-line alone and counts as not found, while label 22 on the plot's $-line is found.
INSTANTIATE_TEST_SUITE_P(
    Fixture, DollarCheck,
    ::testing::Values(
        CheckCase{
            "LabelOnTwoObjects",
            "Lens_1",
            "$INCREMENT#12,ITEM1...BY: 1",
            {"Lens_1 Focal length", "Plot_1 Title, file number", "ERROR - multiple label: #12"}},
        CheckCase{"IncrementBeyondTheLinesValues",
                  "Lens_1",
                  "$INCREMENT#20,ITEM3...BY: 1",
                  {"Beam_1 Waist, shape", "ERROR - item out of range: 3"}},
        CheckCase{"MultiplyOfItemThree",
                  "Lens_1",
                  "$MULTIPLY#20,ITEM3....BY: 2",
                  {"Beam_1 Waist, shape"}},
        CheckCase{"JumpWithoutRelation",
                  "Beam_1",
                  "$JUMP#20_IF#21,ITEM1.NE.: 1",
                  {"Beam_1 Waist, shape", "Lens_1 Aperture"}},
        CheckCase{"MakeWithoutOperator",
                  "Plot_1",
                  "$MAKE#20,ITEM1~#21,ITEM1:",
                  {"Beam_1 Waist, shape", "Lens_1 Aperture", "ERROR - illegal MAKE operator: ~"}},
        CheckCase{"TagsSecondItemOutOfRange",
                  "QUIT",
                  "$TAGS#20,ITEM1_#21,ITEM4:",
                  {"Beam_1 Waist, shape", "Lens_1 Aperture", "ERROR - item out of range: 4"}},
        CheckCase{"LabelOnlyOnAGlobalLine",
                  "Lens_1",
                  "$INCREMENT#30,ITEM1...BY: 1",
                  {"ERROR - label not found: #30"}},
        CheckCase{"LabelBelowTen",
                  "Lens_1",
                  "$INCREMENT#5,ITEM1...BY: 1",
                  {"ERROR - label not found: #5"}},
        CheckCase{"LabelOfADollarLine",
                  "Beam_1",
                  "$MULTIPLY#22,ITEM1....BY: 3",
                  {"Plot_1 $INCREMENT#21,ITEM1...BY:"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty global array gains one record of type kDollarNone during Refresh, and that record
// produces no lines in the list.
TEST(DollarCheckerTest, ADocumentWithoutObjectsListsOnlyQuit) {
  CObjectList objects;
  DollarChecker checker;
  checker.Refresh(objects);
  ASSERT_EQ(checker.Entries().size(), 1u);
  EXPECT_EQ(checker.Entries()[0].name, "QUIT");
  ASSERT_EQ(objects.globalDollarLines.GetSize(), 1);
  EXPECT_EQ(objects.globalDollarLines.GetAt(0)->type, kDollarNone);
  EXPECT_TRUE(checker.Lines().empty());
}

// The labels of an entry follow its name behind a single "#", joined by commas. The beam has no
// $-lines, so Refresh gives it the empty record.
TEST(DollarCheckerTest, EntriesCarryTheirLabelsAndEmptyArraysGainANoneRecord) {
  FixtureDocument document;
  DollarChecker checker;
  checker.Refresh(document.objects);
  std::vector<std::string> texts;
  for (const DollarChecker::Entry& entry : checker.Entries()) texts.push_back(entry.Text());
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Beam_1 #20", "Lens_1 #12,21", "Plot_1 #12", "QUIT #30"}));
  EXPECT_EQ(document.Model(0).DollarLines().GetSize(), 1);
  EXPECT_EQ(document.Model(0).DollarLines().GetAt(0)->type, kDollarNone);
  // The global line multiplies the beam's waist: listed with its description.
  EXPECT_EQ(LinesUnder(checker, "QUIT", "$MULTIPLY"),
            (std::vector<std::string>{
                document.objects.GetAt(0)->objectName + " " +
                document.Model(0).FormatParameterLine("W", "local", "MAIN", 0, "")}));
}

// "um" is set on the beam alone, so a $-line of the lens can have it only from the object its
// label leads to. For the jump that is #20 behind "_IF", not the aperture #21.
TEST(DollarCheckerTest, AnIncrementOfALengthTakesTheModelsUnitAndWavelength) {
  FixtureDocument document;
  document.Model(0).unit = "um";
  DollarCommandArray& lines = document.LinesOf("Lens_1");
  lines.AddFromText("$INCREMENT#20,ITEM1...BY: 1");
  lines.AddFromText("$INCREMENT#20,ITEM2...BY: 1");
  lines.AddFromText("$JUMP#21_IF#20,ITEM1.GT.: 1");
  DollarChecker checker;
  checker.Refresh(document.objects);
  EXPECT_EQ(lines.GetAt(0)->unit, "um");
  EXPECT_DOUBLE_EQ(lines.GetAt(0)->wavelength, kWavelength);
  EXPECT_EQ(lines.GetAt(1)->unit, "");  // the shape is no length
  EXPECT_EQ(lines.GetAt(2)->unit, "um");
  // Shown in micrometres: one wavelength of 0.0005 mm.
  EXPECT_EQ(lines.GetAt(0)->Format(kDollarValue), " 0.5 um");
}

// 123 becomes 23, the remainder after division by 100.
TEST(DollarCheckerTest, OwnLabelsAboveNinetyNineKeepTheirLastTwoDigits) {
  FixtureDocument document;
  DollarCommandArray& lines = document.LinesOf("Lens_1");
  lines.AddFromText("$INCREMENT#12,ITEM1...BY: 1").ownLabel = 123;
  DollarChecker checker;
  checker.Refresh(document.objects);
  EXPECT_EQ(lines.GetAt(0)->ownLabel, 23);
}

TEST(DollarCheckerTest, ALineSelectsTheEntryNamedAtItsStart) {
  FixtureDocument document;
  document.LinesOf("Plot_1").AddFromText("$INCREMENT#30,ITEM1...BY: 1");
  DollarChecker checker;
  checker.Refresh(document.objects);
  // The plot's header and its error, then the global line's header and the beam's line.
  ASSERT_EQ(checker.Lines().size(), 4u);
  EXPECT_EQ(checker.FindEntryOfLine(0), 2);
  EXPECT_EQ(checker.FindEntryOfLine(1), -1);
  EXPECT_EQ(checker.FindEntryOfLine(2), 3);
  EXPECT_EQ(checker.FindEntryOfLine(3), 0);
  EXPECT_EQ(checker.FindEntryOfLine(4), -1);
}

// AttachGrid returns the unit for the wavelength text: the model's own for an object, "lambda" for
// the global lines and for an index of -1. In that unit the wavelength is 1 by definition, while
// 0.0005 mm gives 500 nm.
TEST(DollarCheckerTest, TheGridShowsAnObjectsModelOrTheGlobalLines) {
  FixtureDocument document;
  document.Model(1).unit = "um";
  DollarChecker checker;
  checker.Refresh(document.objects);
  ParamGridModel grid;
  grid.SetDollarMode(true);
  EXPECT_EQ(checker.AttachGrid(1, grid, kWavelength), "um");
  EXPECT_EQ(grid.heading, "Lens_1");
  EXPECT_EQ(grid.GetModel(), &document.Model(1));
  EXPECT_EQ(checker.AttachGrid(3, grid, kWavelength), "lambda");
  EXPECT_EQ(grid.heading, "QUIT");
  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(checker.AttachGrid(-1, grid, kWavelength), "lambda");
  EXPECT_EQ(DollarChecker::WavelengthText(kWavelength, "lambda"),
            "Free space wavelength: 1 lambda");
  EXPECT_EQ(DollarChecker::WavelengthText(kWavelength, "nm"), "Free space wavelength: 500 nm");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
