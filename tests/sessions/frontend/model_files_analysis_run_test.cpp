// The models of the detectors, signal processing, peak and FWHM measurement and wavefront errors
// through the engine binary, as the beam, lens and plot models are: written by the front end's
// writer, run in Zoom mode and read back unchanged, with defaults, a second set of values and every
// branch (each detector kind, each signal operation, widths added and removed). Known answers: a
// quad detector centred on a Gaussian beam receives a quarter of its power in each element, and
// the signal arithmetic printed into SIGNALS.DAT equals the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/model_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const Placed kBeam{"Beam", {}};

INSTANTIATE_TEST_SUITE_P(
    AnalysisDefaults, ModelRun,
    ::testing::Values(
        ModelCase{"WavefrontErrors",
                  {kBeam, {"WavefrontErrors", {}}},
                  {"WFEX,WFEY,WFEZ saved in SIGNAL array as S( 1), S( 2), S( 3)"}},
        ModelCase{"Detector",
                  {kBeam, {"Detector", {}}},
                  {"Detector type: Quad", "LX=   1000.00",
                   "Signals S1,S2,S3,S4 saved in SIGNAL array as S( 1), S( 2), S( 3), S( 4)"}},
        ModelCase{"SignalProcessing", {kBeam, {"SignalProcessing", {}}}, {"SIGNAL PROCESSING"}},
        ModelCase{"PeakFwhm",
                  {kBeam, {"PeakFwhm", {}}},
                  {"Peak Intensity, XPEAK,YPEAK saved in SIGNAL array as S( 1), S( 2), S( 3)"}}),
    ModelCaseName);

INSTANTIATE_TEST_SUITE_P(
    AnalysisSecondValues, ModelRun,
    ::testing::Values(
        ModelCase{"WavefrontErrors",
                  {kBeam, {"WavefrontErrors", {{"ID1", "7"}, {"ID2", "8"}, {"ID3", "99"}}}},
                  {"WFEX,WFEY,WFEZ saved in SIGNAL array as S( 7), S( 8), S(99)"}},
        ModelCase{"Detector",
                  {kBeam,
                   {"Detector",
                    {{"DCX", Wavelengths(5)},
                     {"Theta", "30"},
                     {"LX", Wavelengths(400)},
                     {"LY", Wavelengths(300)},
                     {"GW", Wavelengths(2)},
                     {"ID1", "11"},
                     {"ID4", "14"}}}},
                  {"DCX=      5.00", "THETA= 30.00", "LX=    400.00    LY=    300.00",
                   "S(11), S( 2), S( 3), S(14)"}},
        // Two widths: the first added to the block, the second appended behind it.
        ModelCase{"PeakFwhm",
                  {kBeam,
                   {"PeakFwhm",
                    {{"ZComponent", "Y"},
                     {"ID1", "10"},
                     {"Width_0", "C"},
                     {"FwhmTheta_0", "30"},
                     {"FwhmID_0", "11"},
                     {"Width_1", "C"},
                     {"FwhmTheta_1", "120"},
                     {"FwhmID_1", "12"}}}},
                  {"S(10), S( 2), S( 3)", "Theta= 30.00", "FWHM saved in SIGNAL array as S(11)",
                   "Theta=120.00", "FWHM saved in SIGNAL array as S(12)"}},
        // A width added and taken back leaves the peak alone.
        ModelCase{"PeakFwhmWidthRemoved",
                  {kBeam, {"PeakFwhm", {{"Width_0", "C"}, {"Width_1", "C"}, {"Width_0", "R"}}}},
                  {"Peak Intensity="}}),
    ModelCaseName);

Placed DetectorOfKind(const std::string& kind) { return {"Detector", {{"Detector", kind}}}; }

INSTANTIATE_TEST_SUITE_P(
    DetectorKinds, ModelRun,
    ::testing::Values(
        ModelCase{"Quad", {kBeam, DetectorOfKind("Quad")}, {"Detector type: Quad"}},
        ModelCase{"Split",
                  {kBeam, DetectorOfKind("Split")},
                  {"Detector type: Split", "Signals S1,S2 saved in SIGNAL array as S( 1), S( 2)"}},
        ModelCase{"Phi", {kBeam, DetectorOfKind("Phi")}, {"Detector type: Phi", "R=   100.00"}},
        ModelCase{
            "Differential",
            {kBeam, DetectorOfKind("Differential")},
            {"Detector type: Differential module", "Module's orientation angle: THETA=    0.00"}}),
    ModelCaseName);

// The signal processing of one operation on the quad detector's signals S1 to S4.
ModelCase Operation(const char* name, const char* letter, Values operands, const char* logged) {
  Values values = {{"Op_0", letter}};
  values.insert(values.end(), operands.begin(), operands.end());
  return {name, {kBeam, {"Detector", {}}, {"SignalProcessing", values}}, {logged}};
}

INSTANTIATE_TEST_SUITE_P(
    SignalOperations, ModelRun,
    ::testing::Values(
        Operation("Add", "+", {{"PlusI_0", "5"}}, "Addition:       S( 5) = S( 1) + S( 2)"),
        Operation("Subtract", "-", {{"MinusK_0", "4"}}, "Subtraction:    S( 3) = S( 1) - S( 4)"),
        Operation("Multiply", "*", {{"TimesJ_0", "2"}}, "Multiplication: S( 3) = S( 2) * S( 2)"),
        Operation("Divide", "/", {}, "Division:       S( 3) = S( 1) / S( 2)"),
        Operation("Assign", "=", {{"SetI_0", "9"}, {"SetC_0", "NMAX"}},
                  "Assignment:     S( 9) = NMAX"),
        Operation("Amplify", "A", {{"GainG_0", "-2.5"}},
                  "Amplification:  S( 3) = -.250000E+01 * S( 1)"),
        Operation("Print", "P", {{"PrintI_0", "4"}}, "Printing:       S( 4) ="),
        Operation("End", "E", {}, "SIGNAL PROCESSING")),
    ModelCaseName);

// The records of SIGNALS.DAT: address to the last value printed there.
std::map<int, double> PrintedSignals(const std::string& text) {
  std::map<int, double> signals;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.size() != 4 || !std::isdigit(static_cast<unsigned char>(words[0][0]))) continue;
    signals[std::stoi(words[0])] = std::stod(words[1]);
  }
  return signals;
}

// A quad detector centred on the default Gaussian beam, large enough to hold it, receives a
// quarter of the power in each element; a chain of every arithmetic operation on those signals
// prints what the test computes from the printed inputs.
TEST(AnalysisModelAnswers, QuadQuartersACentredBeamAndTheArithmeticAgrees) {
  // Each action is entered on the last action (E), which appends the next.
  const Values actions = {
      {"Op_0", "+"},     {"PlusI_0", "5"},  {"PlusJ_0", "1"},  {"PlusK_0", "2"},  {"Op_1", "-"},
      {"MinusI_1", "6"}, {"MinusJ_1", "5"}, {"MinusK_1", "3"}, {"Op_2", "*"},     {"TimesI_2", "7"},
      {"TimesJ_2", "6"}, {"TimesK_2", "4"}, {"Op_3", "/"},     {"OverI_3", "8"},  {"OverJ_3", "7"},
      {"OverK_3", "1"},  {"Op_4", "="},     {"SetI_4", "9"},   {"SetC_4", "2.5"}, {"Op_5", "A"},
      {"GainI_5", "10"}, {"GainJ_5", "9"},  {"GainG_5", "-4"}};
  Values all = actions;
  int next = 6;
  for (int address : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    const std::string n = std::to_string(next++);
    all.push_back({"Op_" + std::string(n), "P"});
    all.push_back({"PrintI_" + n, std::to_string(address)});
  }
  const SessionResult r =
      RunScene({kBeam, {"Detector", {}}, {"SignalProcessing", all}}, {.read = {"SIGNALS.DAT"}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.files.count("SIGNALS.DAT"), 1u) << r.log;
  std::map<int, double> s = PrintedSignals(r.files.at("SIGNALS.DAT"));
  ASSERT_EQ(s.size(), 10u) << r.files.at("SIGNALS.DAT");
  const double power = r.blocks.front().xpower + r.blocks.front().ypower;
  for (int element : {1, 2, 3, 4}) EXPECT_NEAR(s[element] / power, 0.25, 0.005) << element;
  const auto near = [](double value, double expected) {
    EXPECT_NEAR(value, expected, 1e-6 * std::fabs(expected) + 1e-12);
  };
  near(s[5], s[1] + s[2]);
  near(s[6], s[5] - s[3]);
  near(s[7], s[6] * s[4]);
  near(s[8], s[7] / s[1]);
  near(s[9], 2.5);
  near(s[10], -4 * s[9]);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
