/*
 * Keeps a signal map, a graph of curves over it and the settings file that stores both. Signals
 * enter the map from a signal file or a saved configuration, and curves hold copies of the map's
 * data sets, so a changed map reaches the graph only when the copies are renewed by name. Saving
 * and loading share key tables and section names, and loading fills the map before the curves
 * because curves look their sets up there. The remaining functions carry graph settings to and
 * from an editable options record and turn map contents into rows and captions.
 */
#include "frontend/viewers/core/signal_display.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/viewers/core/ini_file.h"

namespace lumavert::fe {

namespace {

constexpr const char* kSignalsFileName = "SIGNALS.DAT";
constexpr const char* kIndexName = "Index";

// Makes one axis of a curve follow the map: "Index" the index of the other axis, a data set of
// the map a copy of it; anything else leaves it.
void FollowMap(CKurve& curve, const CSignalMap& map, const std::string& name, bool yAxis) {
  // Tested before the map is searched, so a data set that is itself called "Index" cannot be
  // reached by that name.
  if (name == kIndexName) {
    yAxis ? curve.SetYToIndex() : curve.SetXToIndex();
    return;
  }
  if (const CSignalData* data = map.FindSignal(name)) {
    (yAxis ? curve.GetYSet() : curve.GetXSet()) = *data;
  }
}

// The keys of the Display section after "File", in the file's order, with their graph fields.
struct BoolKey {
  const char* key;
  // A pointer to member, so one loop can read or write whichever field a row names.
  bool CGraph::*field;
};
// The write and the read loop both run over this table, so a new row extends the two together. The
// row order is the order of the keys in the file.
constexpr BoolKey kBoolKeys[] = {{"Autorender", &CGraph::autoRange},
                                 {"Autoticks", &CGraph::autoTicks},
                                 {"Frame", &CGraph::frame},
                                 {"Legend", &CGraph::legend},
                                 {"Axes", &CGraph::axes},
                                 {"Kgrid", &CGraph::fineGrid},
                                 {"Ggrid", &CGraph::coarseGrid},
                                 {"XYlabs", &CGraph::axisLabels}};
struct DoubleKey {
  const char* key;
  double WorldWindow::*field;
};
// These fields sit in the graph's window rather than in the graph itself, so they are applied
// through g.window: the "Xmin" row reaches g.window.xmin.
constexpr DoubleKey kDoubleKeys[] = {
    {"Xmin", &WorldWindow::xmin},     {"Xmax", &WorldWindow::xmax},
    {"Ymin", &WorldWindow::ymin},     {"Ymax", &WorldWindow::ymax},
    {"XStick", &WorldWindow::xSmall}, {"XBtick", &WorldWindow::xBig},
    {"YStick", &WorldWindow::ySmall}, {"YBtick", &WorldWindow::yBig}};
struct ColourKey {
  const char* key;
  Rgb CGraph::*field;
};
// The fine grid colour is not kept.
constexpr ColourKey kColourKeys[] = {{"FrameCol", &CGraph::frameColour},
                                     {"BackCol", &CGraph::backgroundColour},
                                     {"AxesCol", &CGraph::axesColour},
                                     {"KgridCol", &CGraph::coarseGridColour}};
struct TextKey {
  const char* key;
  std::string CGraph::*field;
};
constexpr TextKey kTextKeys[] = {{"Xlabel", &CGraph::xLabel}, {"Ylabel", &CGraph::yLabel}};

void WriteDisplaySection(CIniFile& ini, const CGraph& g, const std::string& file) {
  // Only this call names the section; the writes below name none and rely on Display still being
  // the current one, so it has to come first.
  ini.WriteString("File", file, "Display");
  for (const BoolKey& k : kBoolKeys) ini.WriteBool(k.key, g.*k.field);
  for (const DoubleKey& k : kDoubleKeys) ini.WriteDouble(k.key, g.window.*k.field);
  for (const ColourKey& k : kColourKeys) ini.WriteColour(k.key, g.*k.field);
  for (const TextKey& k : kTextKeys) ini.WriteString(k.key, g.*k.field);
}

// Every key read with the field's present value as its default.
void ReadDisplaySection(CIniFile& ini, CGraph& g) {
  // The result is dropped, but the call is still needed: it makes Display the current section for
  // the reads below, which name none.
  ini.GetString("File", "", "Display");  // the view keeps its own signal file
  for (const BoolKey& k : kBoolKeys) g.*k.field = ini.GetBool(k.key, g.*k.field);
  for (const DoubleKey& k : kDoubleKeys) {
    g.window.*k.field = ini.GetDouble(k.key, g.window.*k.field);
  }
  for (const ColourKey& k : kColourKeys) g.*k.field = ini.GetColour(k.key, g.*k.field);
  for (const TextKey& k : kTextKeys) g.*k.field = ini.GetString(k.key, g.*k.field);
}

}  // namespace

// Picks the signal file of a folder on file systems that tell upper from lower case. An exact name
// wins at once, otherwise a spelling that differs only in case, otherwise the path the file would
// have, which need not exist. An empty folder gives an empty string.
std::string SignalsFileOfFolder(const std::string& folder) {
  if (folder.empty()) return "";
  std::vector<std::string> matches;
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields an empty range instead of an
  // exception, and the function falls through to the default path.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name == kSignalsFileName) return entry.path().string();
    if (EqualIgnoringCase(name, kSignalsFileName)) matches.push_back(entry.path().string());
  }
  // Directory order is unspecified, so the smallest path is taken to make the choice repeatable:
  // of "Signals.dat" and "signals.dat" the first wins, since capitals sort before small letters.
  if (!matches.empty()) return *std::min_element(matches.begin(), matches.end());
  return (std::filesystem::path(folder) / kSignalsFileName).string();
}

int SignalDisplay::LoadSignalFile(const std::string& path) {
  // A result of 0 means failure; signalFile then still names the file loaded before, and so does
  // the title.
  if (map.ReadSignalsFile(path, true, -1, "") == 0) return 0;
  signalFile = path;
  return 1;
}

void SignalDisplay::CreateDefaultCurves() {
  graph.RemoveAllCurves();
  for (const CSignalData* data : map.Walk()) {
    // Sets without any signal and sets with "Tag" in their name get no curve. The search is case
    // sensitive and matches anywhere in the name.
    if (data->IsAllZero() || data->GetName().find("Tag") != std::string::npos) continue;
    CKurve* curve = graph.AddCurve();
    curve->SetName(data->GetName());
    curve->GetYSet() = *data;
    // Comes after the Y set is in place, because the X values are the index of that set.
    curve->SetXToIndex();
  }
  FitWindow();
}

// Renews the curves' copies after the map has changed, matching by the names the sets carry. A
// curve whose set is gone from the map keeps its last values. The window is left alone, so a
// zoomed view stays as it is.
void SignalDisplay::RefreshCurves() {
  for (int i = 0; i < graph.GetCurveCount(); ++i) {
    CKurve& curve = *graph.GetCurve(i);
    FollowMap(curve, map, curve.GetYSet().GetName(), true);
    FollowMap(curve, map, curve.GetXSet().GetName(), false);
  }
}

void SignalDisplay::FitWindow() {
  graph.AutoRange(0);
  graph.AutoTicksX();
  graph.AutoTicksY();
}

bool SignalDisplay::SaveConfiguration(const std::string& path) {
  CIniFile ini;
  ini.SetFileName(path);
  // LoadConfiguration has the file's contents after SetFileName alone, so clearing must follow
  // that call and precede the first write. Otherwise sections of a longer earlier save, say
  // Signal7 when only three signals remain, would stay in the file.
  ini.Clear();
  WriteDisplaySection(ini, graph, signalFile);
  const std::vector<std::string>& names = map.GetNames();
  ini.WriteInt("NoOfSignals", static_cast<int>(names.size()), "SIGS");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const CSignalData* data = map.FindSignal(names[i]);
    // Leaves a gap in the section numbers while NoOfSignals still counts the name.
    // LoadConfiguration tolerates this: the absent section reads as id -1 with an empty name and
    // is passed over.
    if (data == nullptr) continue;
    const std::string section = FormatC("Signal%d", static_cast<int>(i));
    ini.WriteString("SigName", data->GetName(), section.c_str());
    ini.WriteString("SigFile", data->IsComputed() ? "" : data->GetSourceFile());
    ini.WriteString("SigExpr", data->IsComputed() ? data->GetExpression() : "");
    ini.WriteInt("SigID", data->GetId());
  }
  ini.WriteInt("NoOfCurves", graph.GetCurveCount(), "CRVS");
  for (int i = 0; i < graph.GetCurveCount(); ++i) {
    CKurve& curve = *graph.GetCurve(i);
    const std::string section = FormatC("Curve%d", i);
    ini.WriteString("Name", curve.GetTitle(), section.c_str());
    ini.WriteString("Descr", curve.GetDescription());
    // Only the names of the sets are stored, not their values; loading takes the values from the
    // map again.
    ini.WriteString("XSet", curve.GetXSet().GetName());
    ini.WriteString("YSet", curve.GetYSet().GetName());
    ini.WriteInt("LineWid", curve.lineWidth);
    ini.WriteColour("LineCol", curve.lineColour);
    ini.WriteInt("PointWid", curve.pointSize);
    ini.WriteBool("PFill", curve.fill);
    ini.WriteColour("PFillCol", curve.pointFillColour);
    ini.WriteInt("PType", curve.pointType);
  }
  if (ini.Save()) return true;
  ShowMessageBox("Can't create file " + path);
  return false;
}

bool SignalDisplay::LoadConfiguration(const std::string& path) {
  // The second test is needed because opening a directory for reading can succeed on Linux.
  if (!std::ifstream(path) || std::filesystem::is_directory(path)) {
    ShowMessageBox("Can't open file " + path);
    return false;
  }
  WaitCursor wait;
  CIniFile ini;
  ini.SetFileName(path);
  // Every data set and curve needs a section of its own, so no count beyond the file's lines
  // can be honoured; a damaged count cannot make the load run away.
  const std::string text = ini.GetText();
  // A file of 40 line ends that claims 5000 signals gets at most 40 passes. The fixed upper bound
  // also keeps the cast to int in range. A negative count passes through and simply runs no loop.
  const int limit = static_cast<int>(
      std::min<std::ptrdiff_t>(std::count(text.begin(), text.end(), '\n'), 1'000'000));
  ReadDisplaySection(ini, graph);
  map.RemoveAll();
  const int signals = std::min(ini.GetInt("NoOfSignals", 0, "SIGS"), limit);
  for (int i = 0; i < signals; ++i) {
    const std::string section = FormatC("Signal%d", i);
    // The first read of each pass names the section for the reads after it, so it must stay first.
    const int id = ini.GetInt("SigID", -1, section.c_str());
    const std::string name = ini.GetString("SigName", "");
    const std::string file = ini.GetString("SigFile", "");
    const std::string formula = ini.GetString("SigExpr", "");
    if (id < 0 && name.empty()) continue;
    // The sign of the id decides the source: id 12 loads from the file, id -1 uses the expression.
    map.LoadSignals(name, id, id < 0 ? formula : file);
  }
  const int curves = std::min(ini.GetInt("NoOfCurves", 0, "CRVS"), limit);
  graph.RemoveAllCurves();
  // Without curves there is nothing to fit, and the window keeps the limits just read from the
  // Display section.
  if (curves <= 0) return true;
  for (int i = 0; i < curves; ++i) {
    const std::string section = FormatC("Curve%d", i);
    const CSignalData* x = map.FindSignal(ini.GetString("XSet", "", section.c_str()));
    const CSignalData* y = map.FindSignal(ini.GetString("YSet", ""));
    CKurve& curve = *graph.AddCurve();
    if (x != nullptr) curve.GetXSet() = *x;
    if (y != nullptr) curve.GetYSet() = *y;
    // A name the map does not know, such as "Index", turns that axis into the index of the other
    // one. This needs the other set already assigned; with neither found, the curve stays without
    // data from the map.
    if (x == nullptr && y != nullptr) curve.SetXToIndex();
    if (y == nullptr && x != nullptr) curve.SetYToIndex();
    curve.GetTitle();
    curve.SetDescription(ini.GetString("Descr", ""));
    curve.lineWidth = ini.GetInt("LineWid", 1);
    curve.lineColour = ini.GetColour("LineCol", {0, 0, 0});
    curve.pointSize = ini.GetInt("PointWid", 1);
    curve.fill = ini.GetBool("PFill", true);
    curve.pointFillColour = ini.GetColour("PFillCol", {255, 255, 255});
    curve.pointType = ini.GetInt("PType", 1);
  }
  FitWindow();
  return true;
}

std::string SignalDisplay::GetTitle() const {
  return signalFile.empty() ? std::string() : "Signals of " + signalFile;
}

std::string SignalDisplay::PositionText(int px, int py) const {
  return FormatC("X:%G Y:%G", graph.PixelToWorldX(px), graph.PixelToWorldY(py));
}

// Takes an editable copy of the settings that ApplyTo later writes back. Both must cover the same
// fields: one missing here would make ApplyTo overwrite the graph with the record's initial value.
DisplayOptions DisplayOptions::FromGraph(const CGraph& g) {
  DisplayOptions o;
  o.window = g.window;
  o.autoRange = g.autoRange;
  o.autoTicks = g.autoTicks;
  o.frame = g.frame;
  o.legend = g.legend;
  o.axes = g.axes;
  o.fineGrid = g.fineGrid;
  o.coarseGrid = g.coarseGrid;
  o.frameColour = g.frameColour;
  o.backgroundColour = g.backgroundColour;
  o.axesColour = g.axesColour;
  o.fineGridColour = g.fineGridColour;
  o.coarseGridColour = g.coarseGridColour;
  o.xLabel = g.xLabel;
  o.yLabel = g.yLabel;
  return o;
}

// Returns the first problem as a message, or an empty string when the limits can be used. With
// automatic range the typed limits are not examined.
std::string DisplayOptions::Check() const {
  if (autoRange) return "";
  // Written as a negated "smaller than" so that equal limits and NaN are refused too: 5 and 5
  // fails.
  if (!(window.xmin < window.xmax)) return "Xmin must be smaller than Xmax.";
  if (!(window.ymin < window.ymax)) return "Ymin must be smaller than Ymax.";
  return "";
}

void DisplayOptions::ApplyTo(CGraph& g) const {
  g.window = window;
  g.autoRange = autoRange;
  g.autoTicks = autoTicks;
  g.frame = frame;
  g.legend = legend;
  g.axes = axes;
  g.fineGrid = fineGrid;
  g.coarseGrid = coarseGrid;
  g.frameColour = frameColour;
  g.backgroundColour = backgroundColour;
  g.axesColour = axesColour;
  g.fineGridColour = fineGridColour;
  g.coarseGridColour = coarseGridColour;
  g.xLabel = xLabel;
  g.yLabel = yLabel;
}

void ChooseCurveData(CKurve& curve, const CSignalMap& map, const std::string& yChoice,
                     const std::string& xChoice) {
  // Y is handled first, so an X choice of "Index" is built on the newly chosen Y set.
  FollowMap(curve, map, yChoice, true);
  FollowMap(curve, map, xChoice, false);
  curve.GetTitle();
}

std::vector<DataSetRow> DataSetRows(const CSignalMap& map) {
  std::vector<DataSetRow> rows;
  for (const std::string& name : map.GetNames()) {
    const CSignalData* data = map.FindSignal(name);
    if (data == nullptr) continue;
    // Computed sets show a blank instead of an id, and their expression where loaded sets show the
    // source file.
    rows.push_back({name, data->IsComputed() ? " " : FormatC("%d", data->GetId()),
                    data->IsComputed() ? data->GetExpression() : data->GetSourceFile()});
  }
  return rows;
}

std::vector<std::vector<std::string>> ValueRows(const CSignalMap& map, const std::string& name) {
  const CSignalData* data = map.FindSignal(name);
  const CSignalData* tag1 = map.GetTag1Set(name);
  const CSignalData* tag2 = map.GetTag2Set(name);
  std::vector<std::vector<std::string>> rows;
  // A row needs the value and both tags, so if one of the three sets is missing the table is empty
  // rather than partly filled.
  if (data == nullptr || tag1 == nullptr || tag2 == nullptr) return rows;
  for (int i = 0; i < data->GetSize(); ++i) {
    rows.push_back({FormatC("%d", i), FormatC("%G", data->GetAt(i)), FormatC("%G", tag1->GetAt(i)),
                    FormatC("%G", tag2->GetAt(i))});
  }
  return rows;
}

std::string OriginText(const CSignalData& data) {
  return data.IsComputed() ? "Signal generated by " + data.GetExpression()
                           : "Signal loaded from " + data.GetSourceFile();
}

std::string ExpressionHint(const std::string& formulaField) {
  return formulaField.empty()
             ? "Generate new signal by an expression like  NewSig = Sig1_1 + Sig2_1"
             : "Change the signal values by changing the right hand part of the expression";
}

}  // namespace lumavert::fe
