// SIGNALS.DAT of a real Zoom run in the signal view's data sets: a centred Gaussian from BEAM on a
// quad detector whose four signals PSIG prints on every turn of a $INCREMENT/$JUMP scan, with
// $TAGS naming the scanned constant (TAG1) and its address (TAG2). A centred round beam puts a
// quarter of its power on each quadrant. The display configuration written from the loaded view
// is compared with a stored file, and loading it rebuilds the same data sets and curves.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/viewers/core/signal_display.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using fe::CKurve;
using fe::CSignalData;
using fe::SignalDisplay;

const std::vector<int> kQuadrants = {5, 6, 7, 8};
constexpr int kTurns = 3;  // the constant steps 0, 1.5, 3 and stops below 4

std::string ScanCommandFile() {
  std::string text =
      "!!!!!\n" +
      SimpleGaussianBlock(
          {.radii = "100 100", .aperture = "500 0", .points = "256 256", .lengths = "1000 1000"}) +
      Block("Detector", "DTCT",
            {{"Quad/Split/Phi/Diff", "Q"},
             {"DCX,DCY,THETA", "0 0 0"},
             {"LX,LY,GW", "500 500 0"},
             {"ID numbers for S1,S2", "5 6"},
             {"ID numbers for S3,S4", "7 8"}}) +
      ControlRecord("$TAGS#11,ITEM2_#11,ITEM1", " ") + ControlRecord("$", "", "10") +
      KeyLine("Process signals", "PSIG") + KeyLine("Action", "=") +
      KeyLine("S(i)=C              i,C", "9 0.0", "11");
  for (const int id : kQuadrants) {
    text += KeyLine("Action", "P") + KeyLine("Print S(i)            i", std::to_string(id));
  }
  return text + KeyLine("Action", "E") + ControlRecord("$INCREMENT#11,ITEM2...BY", "1.5") +
         ControlRecord("$JUMP#10_IF#11,ITEM2.LT.", "4.0") + Block("End of session", "QUIT");
}

struct Record {
  double value = 0, tag1 = 0, tag2 = 0;
};

// The records of each signal number, read by their columns: the number in 6-7, the value in
// 12-27, TAG1 in 34-49, TAG2 in 53-68.
std::map<int, std::vector<Record>> RecordsByColumns(const std::string& text) {
  std::map<int, std::vector<Record>> records;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() != 68 || !std::isdigit(static_cast<unsigned char>(line[6]))) continue;
    records[std::stoi(line.substr(5, 2))].push_back({std::stod(line.substr(11, 16)),
                                                     std::stod(line.substr(33, 16)),
                                                     std::stod(line.substr(52, 16))});
  }
  return records;
}

class SignalViewRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    dir_->Write("RUN/COMMAND.DAT", ScanCommandFile());
    run_ = new EngineRun(RunEngineBinary(dir_->path(), {"RUN", "ZOOM", "256", "101", "NoRays"}));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  std::string Folder() const { return (dir_->path() / "RUN").string(); }

  static TempDir* dir_;
  static EngineRun* run_;
};

TempDir* SignalViewRun::dir_ = nullptr;
EngineRun* SignalViewRun::run_ = nullptr;

TEST_F(SignalViewRun, RecordsBecomeOneDataSetPerSignalWithItsTags) {
  ASSERT_EQ(run_->exitStatus, 0) << run_->out;
  const auto records = RecordsByColumns(dir_->Read("RUN/SIGNALS.DAT"));
  ASSERT_EQ(records.size(), kQuadrants.size());
  SignalDisplay display;
  ASSERT_EQ(display.LoadSignalFile(fe::SignalsFileOfFolder(Folder())), 1);
  EXPECT_EQ(display.map.GetNames(),
            (std::vector<std::string>{"Sig5_1", "Sig6_1", "Sig7_1", "Sig8_1"}));
  for (const int id : kQuadrants) {
    const std::string name = "Sig" + std::to_string(id) + "_1";
    const CSignalData* sig = display.map.FindSignal(name);
    const CSignalData* tag1 = display.map.GetTag1Set(name);
    const CSignalData* tag2 = display.map.GetTag2Set(name);
    ASSERT_TRUE(sig && tag1 && tag2) << name;
    const std::vector<Record>& expected = records.at(id);
    ASSERT_EQ(sig->GetSize(), kTurns);
    ASSERT_EQ(tag1->GetSize(), kTurns);
    ASSERT_EQ(tag2->GetSize(), kTurns);
    for (int turn = 0; turn < kTurns; ++turn) {
      const Record& r = expected[static_cast<std::size_t>(turn)];
      EXPECT_EQ(sig->GetAt(turn), r.value) << name << " turn " << turn;
      EXPECT_EQ(tag1->GetAt(turn), r.tag1);
      EXPECT_EQ(tag2->GetAt(turn), r.tag2);
      EXPECT_EQ(tag1->GetAt(turn), 1.5 * turn) << "the scanned constant";
      EXPECT_EQ(tag2->GetAt(turn), 9) << "its address";
    }
  }
  for (int turn = 0; turn < kTurns; ++turn) {
    double total = 0;
    for (const int id : kQuadrants) {
      total += display.map.FindSignal("Sig" + std::to_string(id) + "_1")->GetAt(turn);
    }
    for (const int id : kQuadrants) {
      EXPECT_NEAR(display.map.FindSignal("Sig" + std::to_string(id) + "_1")->GetAt(turn) / total,
                  0.25, 1e-6);
    }
  }
  display.CreateDefaultCurves();
  EXPECT_EQ(display.graph.GetCurveCount(), 4);
  EXPECT_EQ(display.GetTitle(), "Signals of " + fe::SignalsFileOfFolder(Folder()));
}

std::string ReplaceEvery(std::string text, const std::string& find, const std::string& by) {
  for (auto at = text.find(find); at != std::string::npos; at = text.find(find, at + by.size())) {
    text.replace(at, find.size(), by);
  }
  return text;
}

std::vector<std::vector<double>> CurvePoints(const fe::CGraph& graph) {
  std::vector<std::vector<double>> points;
  for (int i = 0; i < graph.GetCurveCount(); ++i) {
    const CKurve& curve = *graph.GetCurve(i);
    points.push_back(curve.GetXSet().Values());
    points.push_back(curve.GetYSet().Values());
  }
  return points;
}

// The view opens the run's folder, the data dialog computes NewSig = Sig5_1 * 2, a curve of
// NewSig against Index is added; saving writes the stored configuration and loading it into a
// fresh view rebuilds both data sets, from the file and from the formula, and the same curves.
TEST_F(SignalViewRun, ConfigurationRoundTrip) {
  ASSERT_EQ(run_->exitStatus, 0) << run_->out;
  SignalDisplay display;
  ASSERT_EQ(display.LoadSignalFile(fe::SignalsFileOfFolder(Folder())), 1);
  display.CreateDefaultCurves();
  ASSERT_EQ(display.map.GenerateByExpression("NewSig = Sig5_1 * 2"), 1);
  CKurve* curve = display.graph.AddCurve();
  fe::ChooseCurveData(*curve, display.map, "NewSig", "Index");
  display.FitWindow();
  const std::string path = Folder() + "/display.ini";
  ASSERT_TRUE(display.SaveConfiguration(path));
  const std::string text = ReplaceEvery(dir_->Read("RUN/display.ini"), Folder(), "<RUN>");
  std::ifstream in(std::string(LUMAVERT_FIXTURES_DIR) + "/viewers/signal_view_round_trip.ini");
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, expected);

  SignalDisplay fresh;
  ASSERT_TRUE(fresh.LoadConfiguration(path));
  EXPECT_EQ(fresh.map.GetNames(), display.map.GetNames());
  for (const std::string& name : display.map.GetNames()) {
    ASSERT_NE(fresh.map.FindSignal(name), nullptr) << name;
    EXPECT_EQ(fresh.map.FindSignal(name)->Values(), display.map.FindSignal(name)->Values());
  }
  EXPECT_EQ(fresh.map.FindSignal("NewSig")->GetExpression(), "NewSig=Sig5_1*2");
  EXPECT_EQ(fresh.map.FindSignal("Sig5_1")->GetSourceFile(), fe::SignalsFileOfFolder(Folder()));
  EXPECT_EQ(CurvePoints(fresh.graph), CurvePoints(display.graph));
  EXPECT_EQ(fresh.graph.GetCurve(4)->GetName(), "NewSig_vs_Index");
  EXPECT_EQ(fresh.graph.window, display.graph.window);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
