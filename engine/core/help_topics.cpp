/*
 * Turns keywords typed at the keyboard into screens of guidance text. ProvideGuidance draws the
 * topic list, puts the answer in context.help.TOPIC and hands over to BrowseTopics, which looks
 * the keyword up in a static table, shows its messages and related records, adds it to the history
 * and asks for the next one. A blank answer or an unknown keyword leads back to the list, while
 * end of input travels up as an empty optional and then a false result. TOPIC must be set before
 * BrowseTopics runs, and StepBack relies on Remember having put the topic on screen at history[0].
 */
#include "engine/core/help_topics.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/answer_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/platform/console.h"

namespace lumavert {
namespace {

// Built on the first call and kept until the program ends, so the pointers from FindTopic and the
// span from HelpTopics stay valid. The related records are display text and are not looked up: a
// keyword named in one can be opened only if it has an entry of its own here. An empty first
// record leaves a blank line under the heading.
const std::vector<HelpTopic>& Topics() {
  static const std::vector<HelpTopic> topics = {
      {"OVER", {210, 222}, {}},
      {"BEAM",
       {850},
       {"", "Simple Gaussian Beam (GAUS)", "General Gaussian Beam (GNGB)",
        "Laguerre-Gaussian Beam (LAGB)", "Hermite-Gaussian Beam (HEGB)", "Laser Diode Beam (LSDB)",
        "Mesh Characteristics (MESH)", "Seidel Aberrations (SABR)", "Zernike Aberrations (ZABR)",
        "Polarization State (PLRZ)"}},
      {"GAUS", {852}, {}},
      {"GNGB", {854}, {}},
      {"LAGB", {856}, {}},
      {"HEGB", {858}, {}},
      {"LSDB", {860}, {}},
      {"MESH", {240}, {}},
      {"SABR", {250}, {}},
      {"ZABR", {255}, {}},
      {"PLRZ", {280}, {}},
      {"READ", {1100}, {}},
      {"PROP",
       {135},
       {"Propagation Regime (RGME), Scalar/Quasi-vector Treatment (SCQV)",
        "Smax in Extended Fresnel Regime (SMAX)"}},
      {"RGME", {540, 560}, {}},
      {"SCQV", {200}, {}},
      {"SMAX", {560}, {}},
      {"LENS",
       {505},
       {"", "Positive_Focusing Lens (PFOC)", "Collimator (COLL)", "General_Purpose Lens (GENL)",
        "Astigmat (ASTG)", "Cylindrical Lens (CYLN)", "Toric_Ring Lens (TRNG)",
        "Split Lens (SPLN)"}},
      {"PFOC",
       {510},
       {"", "Positive_Focusing Lens Treatment Method (PFTM)", "Seidel Aberrations (SABR)",
        "Zernike Aberrations (ZABR)", "Scalar/Quasi-vector Treatment (SCQV)"}},
      {"PFTM", {515}, {}},
      {"COLL", {520}, {}},
      {"GENL", {525}, {}},
      {"ASTG", {430}, {}},
      {"CYLN", {890}, {}},
      {"SPLN", {660}, {}},
      {"TRNG", {580}, {"Ring_Lens Treatment Method (RLTM)"}},
      {"RLTM", {590}, {}},
      {"POLE", {1070}, {}},
      {"XOBJ",
       {692},
       {"", "Import Object (PORT), Create Object (CROB),",
        "Photographic Plate Characteristics (PHPC)"}},
      {"PORT", {694}, {}},
      {"CROB", {696}, {}},
      {"PHPC", {700}, {}},
      {"XTRC", {450}, {}},
      {"MIRR", {60}, {}},
      {"CSYS", {325}, {"Shift (SHFT), Rotate (RTAT), Tilt (TILT)"}},
      {"SHFT", {330}, {}},
      {"RTAT", {400}, {}},
      {"TILT", {20}, {}},
      {"RSCL", {370}, {}},
      {"GRAT",
       {142},
       {"", "Grating Coordinates (GCRD)", "Emergent Coordinates (ECRD)",
        "Trapezoidal Groove Structure (TRPZ)",
        "Entering and Exiting the Grating's Environment (GRIO)", "Beam/Spectrum Compression (COMP)",
        "Decompression upon Reflection (RDEC)", "Decompression upon Transmission (TDEC)"}},
      {"GCRD", {168}, {}},
      {"ECRD", {170}, {}},
      {"TRPZ", {160, 161}, {}},
      {"GRIO", {164}, {}},
      {"DTCT",
       {122},
       {"", "Quad Detector (QDET), Split Detector (SDET), Phi Detector (PDET),",
        "Differential Detector (DIFF)"}},
      {"QDET", {300}, {}},
      {"SDET", {640}, {}},
      {"PDET", {620}, {}},
      {"DIFF", {960}, {}},
      {"PSIG", {794}, {"List of Operations (LIST)"}},
      {"LIST", {793}, {}},
      {"DISK",
       {722},
       {"", "Spot Coordinates (SPOT)", "Effect of Substrate (SUBS)", "Pregrooves (PREG)",
        "Bumps and Pits/Preformat Marks (MARK)", "Magneto-optic Layer (MOLR)",
        "Magneto-optical Domains (MODS)",
        "Dye-Polymer Disk in the Air-incidence Configuration (DPAI)",
        "Dye-Polymer Disk in the Substrate-incidence Configuration (DPSI)"}},
      {"SPOT", {724}, {}},
      {"SUBS", {726}, {}},
      {"PREG", {732}, {}},
      {"MARK", {742}, {}},
      {"MOLR", {756}, {}},
      {"MODS", {762}, {}},
      {"DPAI", {770}, {}},
      {"DPSI", {780}, {}},
      {"MODE", {872}, {"Laguerre-Gaussian Mode (LAGM), Hermite-Gaussian Mode (HEGM)"}},
      {"LAGM", {874}, {}},
      {"HEGM", {876}, {}},
      {"MEAS", {1140}, {}},
      {"BIPR", {1112}, {}},
      {"FDTD", {1232}, {"", "Export Mode (EXPO), Import Mode (IMPO)"}},
      {"EXPO", {1236}, {}},
      {"IMPO", {1240}, {}},
      {"FLTR", {1262}, {}},
      {"RAYS", {1160}, {}},
      {"MASK", {820}, {}},
      {"INTF", {910}, {}},
      {"FMAN", {970}, {"List of Options (LOPS), DOS Environment Message (DOSE)"}},
      {"LOPS", {975, 986}, {}},
      {"DOSE", {977}, {}},
      {"MLYR",
       {1050},
       {"", "Material Types (TYPE)", "Reference Planes (RPLN)", "Beam/Spectrum Compression (COMP)",
        "Decompression upon Reflection (RDEC)", "Decompression upon Transmission (TDEC)",
        "Multilayer Coordinates (MCRD)", "Emergent Coordinates (ECRD)"}},
      {"TYPE", {1048}, {}},
      {"RPLN", {1054}, {}},
      {"COMP", {1052, 166}, {}},
      {"RDEC", {1056, 166}, {}},
      {"TDEC", {1058, 166}, {}},
      {"MCRD", {1044}, {}},
      {"GEOP",
       {1173},
       {"", "Geometric-Optical System Characteristics (GSYS)", "Emergent Coordinate System (EMSY)",
        "Gradient-index Medium (GRIN)", "Search for Curvature/Tilt Phase Factor (SRCH)",
        "Strip Curvature/Tilt Phase Factor (STRP)", "Inspect Geometric-optical System (INSP)"}},
      {"GSYS", {1174}, {}},
      {"EMSY", {1187}, {}},
      {"GRIN", {1180}, {}},
      {"SRCH", {1192}, {}},
      {"STRP", {1194}, {}},
      {"INSP", {1202}, {"List of Actions (ACTS)"}},
      {"ACTS", {1209}, {}},
      {"WAVE", {992}, {}},
      {"SAVE", {596}, {}},
  };
  return topics;
}

// Listing a topic here does not make it known, since lookups go through Topics(). Position decides
// the column: entries at even indexes go left, the others right. A left name has room for 30
// characters before its keyword and a right one for 32. "External Phase/Amplitude Object" has 31
// and fits because its index is 7; an entry inserted above it would move it left and cut its last
// letter.
constexpr HelpListEntry kTopicList[] = {
    {"Astigmat", "ASTG"},
    {"Change Coordinate System", "CSYS"},
    {"Collimator Lens", "COLL"},
    {"Conversion to Rays", "RAYS"},
    {"Cylindrical Lens", "CYLN"},
    {"Detectors", "DTCT"},
    {"Diffraction Grating", "GRAT"},
    {"External Phase/Amplitude Object", "XOBJ"},
    {"FDTD Interface", "FDTD"},
    {"File Management/Graphics", "FMAN"},
    {"Flat Mirror/TIR Prism", "MIRR"},
    {"General_Purpose Lens", "GENL"},
    {"Geometric-optical System", "GEOP"},
    {"Gradient-index Medium", "GRIN"},
    {"Initial Beam Distribution", "BEAM"},
    {"Inspect GEOP System", "INSP"},
    {"Interfere with Reference Beam", "INTF"},
    {"Launch Guided Mode", "MODE"},
    {"Lens Action", "LENS"},
    {"Measure Peak and FWHM", "MEAS"},
    {"Mesh Characteristics", "MESH"},
    {"Multilayer Stack", "MLYR"},
    {"Optical Disk Surface", "DISK"},
    {"Overview of LUMAVERT", "OVER"},
    {"Phase/Amplitude Extraction", "XTRC"},
    {"Polarization Element", "POLE"},
    {"Polarization State", "PLRZ"},
    {"Positive_Focusing Lens", "PFOC"},
    {"Primary or Seidel Aberrations", "SABR"},
    {"Propagate in Environment", "PROP"},
    {"Process Signals", "PSIG"},
    {"Rescale the Mesh", "RSCL"},
    {"Retrieve Distribution", "READ"},
    {"Simple Phase/Amplitude Mask", "MASK"},
    {"Spatial Filter", "FLTR"},
    {"Split Lens", "SPLN"},
    {"Store Distribution", "SAVE"},
    {"Toric_Ring Lens", "TRNG"},
    {"Wavefront Analysis", "WAVE"},
    {"Weak Biprism", "BIPR"},
    {"Zernike Aberrations", "ZABR"},
};

constexpr std::string_view kFirstPrompt =
    "  Enter desired topic, or press ENTER to return to main menu (XXXX): ";
constexpr std::string_view kSecondPrompt =
    "     Enter desired topic, or press ENTER to see a list of topics (XXXX): ";

// Appends `text` so that it starts in column `column` (1-based).
void PlaceAt(std::string& record, int column, std::string_view text) {
  // Pads with blanks up to the column, but also cuts a record that already reaches past it. Column
  // 3 gives two leading blanks.
  record.resize(static_cast<std::size_t>(column - 1), ' ');
  record += text;
}

// The record is taken by value and returned longer, so the right-hand entry of a row can be built
// on top of the left-hand one.
std::string ListEntry(const HelpListEntry& entry, int nameColumn, int keywordColumn,
                      std::string record = {}) {
  PlaceAt(record, nameColumn, entry.name);
  PlaceAt(record, keywordColumn, "(" + std::string(entry.keyword) + ")");
  return record;
}

void ShowTopicList(Console& console) {
  const std::string rule = "  " + std::string(77, '_');
  console.Focus(Window::kDialogue);
  console.Clear(Window::kDialogue);
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue, rule);
  console.WriteRecord(Window::kDialogue,
                      "  Guidance information is currently available for the following topics:");
  console.WriteRecord(Window::kDialogue, rule);
  const std::span<const HelpListEntry> list = HelpTopicList();
  // Two entries share a row. The bounds test covers an odd count: with 41 entries the 21st row
  // holds the last one alone.
  for (std::size_t i = 0; i < list.size(); i += 2) {
    std::string record = ListEntry(list[i], 3, 33);
    if (i + 1 < list.size()) record = ListEntry(list[i + 1], 42, 74, record);
    console.WriteRecord(Window::kDialogue, record);
  }
  console.WriteRecord(Window::kDialogue, rule);
}

void ShowRelatedTopics(Console& console, const HelpTopic& topic) {
  // Leaves before the rules and the heading are drawn, so a topic such as OVER shows no empty
  // frame.
  if (topic.related.empty()) return;
  const std::string rule = "     " + std::string(68, '_');
  console.WriteRecord(Window::kDialogue, rule);
  console.WriteRecord(Window::kDialogue,
                      "     Other relevant topic(s) on which information is currently available:");
  for (std::string_view record : topic.related) {
    console.WriteRecord(Window::kDialogue, record.empty() ? "" : "     " + std::string(record));
  }
  console.WriteRecord(Window::kDialogue, rule);
}

// HELP's answers come from the keyboard even in a command-file run, so a refused character is
// a typing slip to be asked again, never the fatal command-file error it would be there.
class KeyboardAnswerMode {
 public:
  // The whole MODES is copied before INTERACTIVE is changed, and the destructor puts all of it
  // back, so other mode changes made during the guard's life are undone too.
  explicit KeyboardAnswerMode(MODES& modes) : modes_(modes), saved_(modes) {
    modes_.INTERACTIVE = true;
  }
  ~KeyboardAnswerMode() { modes_ = saved_; }
  // Not copyable, because each copy's destructor would write its saved modes back a second time,
  // possibly over later changes.
  KeyboardAnswerMode(const KeyboardAnswerMode&) = delete;
  KeyboardAnswerMode& operator=(const KeyboardAnswerMode&) = delete;

 private:
  MODES& modes_;
  MODES saved_;
};

// Asks until the answer is accepted; the keyword as four characters (blank: ENTER), or nothing
// at end of input.
std::optional<std::string> AskTopic(EngineContext& context, std::string_view prompt) {
  Console& console = *context.io.console;
  for (;;) {
    console.WriteRecord(Window::kDialogue, "");
    console.Write(Window::kDialogue, prompt);
    std::optional<std::string> line = console.TryReadKeyboard();
    if (!line) {
      console.WriteRecord(Window::kDialogue, "");
      return std::nullopt;
    }
    // Just the first four characters count, and shorter input is filled with blanks: "MESHES"
    // becomes "MESH" and "OV" becomes "OV" plus two blanks. An empty line becomes four blanks,
    // which IsBlank recognises.
    std::string answer = line->substr(0, std::min<std::size_t>(line->size(), 4));
    answer.resize(4, ' ');
    int refused = 0;
    {
      // The inner block ends the guard right after the check, so the caller's modes are back
      // before the answer is returned or the prompt is repeated.
      KeyboardAnswerMode keyboard(context.modes);
      refused = NormalizeAnswer(context, answer);
    }
    if (refused == 0) return answer;
  }
}

bool IsBlank(const std::string& answer) {
  // The length 2 is needed to include the null character in the set; without it the view would end
  // there and hold the blank alone. An empty string counts as blank as well.
  return answer.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos;
}

// Compares all four characters exactly, so a padded short answer matches nothing. If a keyword
// stood twice in the table, the first entry would win. Null means the keyword is unknown.
const HelpTopic* FindTopic(const std::string& keyword) {
  const auto found = std::find_if(Topics().begin(), Topics().end(),
                                  [&](const HelpTopic& t) { return t.keyword == keyword; });
  return found == Topics().end() ? nullptr : &*found;
}

// BACK: the topic shown before the current one. Both leave the history; the freed places are
// emptied so that going back never reaches a topic that was already passed.
std::string StepBack(HelpState& state) {
  // Index 0 is the topic on screen, so the one before it is at 1. It is copied out first because
  // the shift below overwrites that place. With LENS, BEAM, MESH in the history the result is BEAM
  // and MESH moves to the front; BrowseTopics then remembers BEAM again, giving BEAM, MESH. An
  // empty place yields an empty keyword, which FindTopic does not know, so the user lands on the
  // topic list.
  std::string previous = state.history[1];
  auto& h = state.history;
  std::move(h.begin() + 2, h.end(), h.begin());
  std::fill(h.end() - 2, h.end(), std::string());
  return previous;
}

void Remember(HelpState& state, const std::string& keyword) {
  auto& h = state.history;
  // Shifts from the back because source and target overlap; the oldest entry drops out. The
  // keyword must not refer to an element of the history, which this move would change before it is
  // stored. Showing the same topic twice records it twice, so BACK then shows it once more.
  std::move_backward(h.begin(), h.end() - 1, h.end());
  h.front() = keyword;
}

// Topic screens from state.TOPIC on; false when HELP should end (end of input), true to go
// back to the topic list.
bool BrowseTopics(EngineContext& context) {
  Console& console = *context.io.console;
  HelpState& state = context.help;
  for (;;) {
    console.Focus(Window::kDialogue);
    console.Clear(Window::kDialogue);
    console.WriteRecord(Window::kDialogue, "");
    // Resolved before the lookup, so the earlier topic is shown and remembered like a typed one.
    // BACK works as the first answer at the topic list too, since the history outlives a visit to
    // HELP.
    if (state.TOPIC == "BACK") state.TOPIC = StepBack(state);
    console.Focus(Window::kGuidance);
    const HelpTopic* topic = FindTopic(state.TOPIC);
    // Leaves before Remember, so a mistyped keyword does not enter the history.
    if (topic == nullptr) return true;
    for (int id : topic->messages) ShowMessage(context, id);
    ShowRelatedTopics(console, *topic);
    Remember(state, state.TOPIC);
    const std::optional<std::string> next = AskTopic(context, kSecondPrompt);
    if (!next) return false;
    if (IsBlank(*next)) return true;
    state.TOPIC = *next;
  }
}

}  // namespace

std::span<const HelpTopic> HelpTopics() { return Topics(); }

std::span<const HelpListEntry> HelpTopicList() { return kTopicList; }

// End of input and a blank answer at the list both leave with 1. A true result from BrowseTopics
// goes round the loop and draws the list again; false means the input ended there, so nothing more
// is asked.
int ProvideGuidance(EngineContext& context) {
  for (;;) {
    ShowTopicList(*context.io.console);
    const std::optional<std::string> answer = AskTopic(context, kFirstPrompt);
    if (!answer || IsBlank(*answer)) return 1;
    context.help.TOPIC = *answer;
    if (!BrowseTopics(context)) return 1;
  }
}

}  // namespace lumavert
