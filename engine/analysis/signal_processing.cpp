/*
 * Lets the user or a command file calculate with the numbered signals until the letter E ends the
 * loop in ProcessSignals. Each pass gets one letter from AskOperation and hands control to one Run
 * function. That function obtains its operands, records them with WriteEchoLine, works on the
 * shared SIGNAL array and then logs the outcome. Typed answers are asked again until they fit,
 * while an unfit value from COMMAND.DAT goes to a refusal with its reason. Addresses are checked
 * before Signal uses them, because Signal itself does not check.
 */
#include "engine/analysis/signal_processing.h"

#include <array>
#include <optional>

#include "common/text.h"
#include "engine/analysis/signal_ids.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/list_directed.h"

namespace lumavert {
namespace {

constexpr int kSignalsHash = 79;  // the label's "#" is sought in columns 1 to 79
// Letters a command file may give. Each one except E needs a branch or a table row in
// ProcessSignals, because a letter without one ends the option there just as E does.
constexpr const char* kOperations = "+-*/=APE";

// One row of kArithmetic: op selects the row in ProcessSignals and the case in RunArithmetic, the
// other fields only supply text.
struct Arithmetic {
  char op;
  const char* title;   // of the prompt
  const char* echo;    // name of the recorded line
  const char* logged;  // name of the SESSION.DAT line
  char sign;
};

// A further operation needs its own case in RunArithmetic as well as a row here, since the default
// case there divides.
constexpr std::array<Arithmetic, 4> kArithmetic = {{
    {'+', "ADDITION", "S(i)=S(j)+S(k)    i,j,k", "Addition:", '+'},
    {'-', "SUBTRACTION", "S(i)=S(j)-S(k)    i,j,k", "Subtraction:", '-'},
    {'*', "MULTIPLICATION", "S(i)=S(j)*S(k)    i,j,k", "Multiplication:", '*'},
    {'/', "DIVISION", "S(i)=S(j)/S(k)    i,j,k", "Division:", '/'},
}};

// Returns a reference, so the callers both read and store through it. The address must already lie
// in 0 to 99.
float& Signal(EngineContext& context, int address) {
  return context.sigtab.SIGNAL[static_cast<std::size_t>(address)];
}

void WriteBlankLine(EngineContext& context) {
  context.io.console->WriteRecord(Window::kDialogue, "");
}

// Returns one of the letters in kOperations. A command file gets a single attempt and an unknown
// letter is refused, while a typed one is asked for again.
char AskOperation(EngineContext& context) {
  Console& console = *context.io.console;
  WriteBlankLine(context);
  const std::string prompt = "     Next operation (+,-,*,/,=,A,P,E): ";
  if (!context.modes.INTERACTIVE) {
    console.Write(Window::kDialogue, prompt);
    const std::string letter = ReadCommandText(context, 1);
    console.WriteRecord(Window::kDialogue, letter);
    // A letter PSIG does not know is no end: the lines after it would be read as the next
    // block's, or the actions the file meant would be dropped without a word.
    if (std::string_view(kOperations).find(letter[0]) == std::string_view::npos) {
      RefuseCommandValue(context, "Unknown action \"" + letter + "\" (+, -, *, /, =, A, P or E)");
    }
    return letter[0];
  }
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    std::string answer = console.ReadKeyboard().substr(0, 1);
    // An empty answer becomes one blank, so answer[0] can be tested; a blank matches no operation.
    answer.resize(1, ' ');
    // The signs are accepted as typed, before NormalizeAnswer; only the letters A, P and E depend
    // on its result.
    if (std::string_view("+-*/=").find(answer[0]) != std::string_view::npos) return answer[0];
    if (NormalizeAnswer(context, answer) != 0) continue;
    if (answer[0] == 'E' || answer[0] == 'A' || answer[0] == 'P') return answer[0];
  }
}

// Computes S(i) from S(j) and S(k). The echo line is written before the calculation, so the three
// addresses are recorded even when a division is not carried out.
void RunArithmetic(EngineContext& context, const Arithmetic& a) {
  WriteBlankLine(context);
  const std::vector<int> ids = ReadSignalIds(
      context,
      "     " + std::string(a.title) + ": Destination & target SIGNAL addresses (i,j,k): ", 3, 3,
      "3I3");
  WriteEchoLine(context, a.echo, "3I5", {ids[0], ids[1], ids[2]});
  // Both operands are copied before the store, so i may equal j or k: with S(5)=7 and S(6)=2,
  // subtracting with addresses 5,5,6 leaves 5 in S(5).
  const float sj = Signal(context, ids[1]), sk = Signal(context, ids[2]);
  float result = 0;
  switch (a.op) {
    case '+':
      result = sj + sk;
      break;
    case '-':
      result = sj - sk;
      break;
    case '*':
      result = sj * sk;
      break;
    default:
      // A zero divisor leaves the destination as it was and writes no log line; the message
      // appears only in attended mode.
      if (sk == 0.0f) {
        if (context.modes.ATTENDED) ShowMessage(context, 796);
        return;
      }
      result = sj / sk;
      break;
  }
  Signal(context, ids[0]) = result;
  LogValues(context,
            std::string("5X, \"") + a.logged + "\", T22, \"S(\", I2, \") = \", \"S(\", I2, \") " +
                a.sign + " S(\", I2, \")\"",
            {ids[0], ids[1], ids[2]});
}

// Stores gain times S(j) in S(i); i and j may be the same. ReadSignalIds does not serve here
// because the third item is a real gain, not an address.
void RunAmplification(EngineContext& context) {
  Console& console = *context.io.console;
  WriteBlankLine(context);
  console.WriteRecord(Window::kDialogue,
                      "     AMPLIFICATION: Destination & target SIGNAL addresses and gain");
  const std::string prompt = "     coefficient (i,j,G): ";
  int i = 0, j = 0;
  float gain = 0;
  if (context.modes.INTERACTIVE) {
    // The addresses are tested only after all three items were read. A failure of either kind
    // brings the prompt back.
    AskUntilAccepted(context, prompt, [&](ListDirectedReader& reader) {
      return ReadEvery(reader, i, j, gain) && ValidSignalId(i) && ValidSignalId(j);
    });
  } else {
    console.Write(Window::kDialogue, prompt);
    // The file gives three reals. The first two become addresses, cut toward zero (12.9 gives 12),
    // and the gain is taken as it stands.
    const std::array<float, 3> v = ReadCommandValueTriple(context);
    i = SignalIdFromFile(context, v[0]);
    j = SignalIdFromFile(context, v[1]);
    gain = v[2];
    console.WriteRecord(Window::kDialogue, ShownValue(i) + ShownValue(j) + ShownValue(gain));
  }
  WriteEchoLine(context, "S(i)=G*S(j)       i,j,G", "2I5, 5X, 1P, G16.8", {i, j, gain});
  Signal(context, i) = gain * Signal(context, j);
  // The log format puts the gain between the two addresses, so the order here is i, gain, j and
  // not that of the echo line.
  LogValues(context,
            "5X, \"Amplification:\", T22, \"S(\", I2, \") = \", E12.6, \" * S(\", I2, \")\"",
            {i, gain, j});
}

// Yields 0 for a tag that names no valid control-line item, so LINEVAL is not called with a bad
// index and the record still has both tag columns.
float TagValue(const EngineContext& context, const LabelItem& tag) {
  if (!CMDTAB::ValidLabel(tag.label) || !CMDTAB::ValidItem(tag.item)) return 0.0f;
  return context.cmdtab.LINEVAL(tag.label, tag.item);
}

// Shows and logs one signal without changing it. Only a command-file run goes on to append a
// record to the signals file.
void RunPrint(EngineContext& context) {
  WriteBlankLine(context);
  const int i =
      ReadSignalIds(context, "     PRINTING: Address of SIGNAL to be printed (i): ", 1, 1, "I2")[0];
  WriteEchoLine(context, "Print S(i)            i", "I5", {i});
  const float value = Signal(context, i);
  // The leading slash of the format yields an empty record before the value, hence the loop over
  // several records.
  for (const std::string& record :
       FormatRecords("/, 15X, \"S(\", I2, \") = \", E12.4", {i, value}).records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  LogValues(context, "5X, \"Printing:\", T22, \"S(\", I2, \") = \", E14.6", {i, value});
  if (context.modes.INTERACTIVE) return;
  RecordWriter* signals = SignalsFile(context);
  // Without a writer nothing is appended, and SIGEMPTY keeps its value because it is cleared only
  // after a record was written.
  if (signals == nullptr) return;
  signals->Write(SignalsRecord(i, value, TagValue(context, context.sigtab.TAG1),
                               TagValue(context, context.sigtab.TAG2)));
  context.sigtab.SIGEMPTY = false;
}

// The assignment line of COMMAND.DAT: the value text and the label after its last "#".
struct AssignmentLine {
  std::string text;
  int label = 0;
};

// Splits the line at the last "#" within the searched columns. RefuseCommandValue must not return,
// since the lines after each call use hash and label as found.
AssignmentLine ReadAssignmentLine(EngineContext& context) {
  const int first = NextCommandTextLine(context, "an assignment");
  const RecordReader& file = *context.io.files->commands;
  const std::string& record = file.Record();
  const std::size_t hash = std::string_view(record).substr(0, kSignalsHash).rfind('#');
  if (hash == std::string_view::npos) RefuseCommandValue(context, "No \"#\" in the assignment");
  // Columns count from 1 and hash from 0. In "5,1.5 #12" hash is 6, the "#" stands in column 7,
  // and the label 12 is read from columns 8 and 9.
  const int column = static_cast<int>(hash) + 1;  // of the "#"
  const std::optional<int> label = LabelField(Columns(record, column + 1, column + 2));
  if (!label) RefuseCommandValue(context, "The label of the assignment is not a number");
  const std::size_t start = static_cast<std::size_t>(first - 1);
  // A "#" at or before the start of the text gives an empty text, which ParseAssignment then
  // refuses.
  return {hash > start ? record.substr(start, hash - start) : std::string(), *label};
}

// Returns an assignment whose address is in range. Typed text is parsed until it fits, and the
// reason for a failure is not shown; a command file's reason goes into the refusal.
Assignment AskAssignment(EngineContext& context) {
  Console& console = *context.io.console;
  const std::string prompt = "     ASSIGNMENT: SIGNAL address and assigned constant value (i,C): ";
  if (context.modes.INTERACTIVE) {
    for (;;) {
      console.Write(Window::kDialogue, prompt);
      std::string line = console.ReadKeyboard();
      if (line.size() > 80) line.resize(80);
      const auto parsed = ParseAssignment(line);
      if (const Assignment* a = std::get_if<Assignment>(&parsed)) return *a;
    }
  }
  console.Write(Window::kDialogue, prompt);
  const AssignmentLine line = ReadAssignmentLine(context);
  // The written text must be valid by itself, even where the control line replaces its address or
  // constant afterwards.
  const auto parsed = ParseAssignment(line.text);
  if (const std::string* why = std::get_if<std::string>(&parsed)) RefuseCommandValue(context, *why);
  Assignment a = std::get<Assignment>(parsed);
  if (CMDTAB::ValidLabel(line.label)) {
    // Item 1 of the control line replaces the address when its flag is set. It is a real, so it is
    // cut to an integer (7.9 gives 7) and checked anew, as the check in ParseAssignment saw only
    // the written address.
    if (context.cmdtab.LINEFLAG(line.label, 1)) {
      a.address = TruncateToInteger(context, context.cmdtab.LINEVAL(line.label, 1));
      if (!ValidSignalId(a.address)) RefuseSignalId(context, a.address);
    }
    // Item 2 replaces only a constant; a mesh word stands whatever the control line holds.
    if (a.word.empty() && context.cmdtab.LINEFLAG(line.label, 2)) {
      a.value = context.cmdtab.LINEVAL(line.label, 2);
    }
  }
  // Shows the values after the control line took effect, not the text of the file.
  console.WriteRecord(Window::kDialogue, a.word.empty()
                                             ? ShownValue(a.address) + ShownValue(a.value)
                                             : FormatRecord("I5, 5X, A", {a.address, a.word}));
  return a;
}

// The last return serves LMAY: ParseAssignment lets only the four words through, so no other word
// arrives here.
float MeshParameter(const MESH& mesh, const std::string& word) {
  if (word == "NMAX") return static_cast<float>(mesh.NMAX);
  if (word == "NMAY") return static_cast<float>(mesh.NMAY);
  if (word == "LMAX") return mesh.LMAX;
  return mesh.LMAY;
}

void RunAssignment(EngineContext& context) {
  WriteBlankLine(context);
  const Assignment a = AskAssignment(context);
  // An empty word marks a constant. For a mesh word the echo and the log name the word, while the
  // number stored is the mesh value at this moment.
  if (a.word.empty()) {
    WriteEchoLine(context, "S(i)=C              i,C", "I5, 5X, 1P, G16.8", {a.address, a.value});
    Signal(context, a.address) = a.value;
    LogValues(context, "5X, \"Assignment:\", T22, \"S(\", I2, \") = \", E12.6",
              {a.address, a.value});
    return;
  }
  WriteEchoLine(context, "S(i)=C              i,C", "I5, 5X, A", {a.address, a.word});
  Signal(context, a.address) = MeshParameter(context.mesh, a.word);
  LogValues(context, "5X, \"Assignment:\", T22, \"S(\", I2, \") = \", A", {a.address, a.word});
}

}  // namespace

// Tries the text as two numbers first, then as an address followed by letters. Leading spaces are
// dropped first, and a blank text is refused.
std::variant<Assignment, std::string> ParseAssignment(std::string_view raw) {
  const std::string text(TrimLeadingSpaces(raw));
  if (text.empty()) return std::string("The assignment is empty");
  Assignment a;
  {
    ListDirectedReader reader(text);
    reader.Read(a.address);
    reader.Read(a.value);
    // Two numbers settle the form: a bad address or a further item is then refused at once instead
    // of being tried as a word.
    if (reader.Result().ok() && reader.Result().filled == 2) {
      if (!ValidSignalId(a.address)) {
        return "The signal address " + std::to_string(a.address) + " is outside 0 to 99";
      }
      if (std::optional<std::string> beyond = ItemsBeyond(text, 2)) return *std::move(beyond);
      return a;
    }
  }
  // A new reader starts again at the address, because the first one has already tried to read the
  // word as a number.
  ListDirectedReader reader(text);
  reader.Read(a.address);
  if (reader.Result().filled != 1 || reader.Result().status == ListDirectedStatus::kBadValue) {
    return std::string("The assignment does not start with a signal address");
  }
  if (!ValidSignalId(a.address)) {
    return "The signal address " + std::to_string(a.address) + " is outside 0 to 99";
  }
  // After the address only the letters count (`5 N M A X` is NMAX); any other item among them
  // (`10 LMAX 2560`) would be dropped without a word.
  a.value = 0;
  // Without a separator after the address the rest is empty, no word is built and the text is
  // refused below.
  const std::size_t afterAddress = text.find_first_of(" ,\t");
  const std::string rest = afterAddress == std::string::npos ? "" : text.substr(afterAddress);
  std::string stray;
  for (std::size_t start = 0; start < rest.size();) {
    // The last item has no separator after it, so its end is capped at the size of the text; start
    // then passes the end and the loop stops.
    const std::size_t end = std::min(rest.find_first_of(" ,\t", start), rest.size());
    const std::string item = rest.substr(start, end - start);
    for (const char c : item) {
      const char letter = UpperAscii(c);
      if (letter >= 'A' && letter <= 'Z') {
        // Letters are joined across items, so "5 n m a x" adds N, M, A and X in turn and gives
        // NMAX.
        a.word += letter;
      } else if (c != '\'' && c != '"' && stray.empty()) {
        // Quotes are passed over. For any other character the whole item is kept, and only the
        // first such item, to be named in the refusal.
        stray = item;
      }
    }
    start = end + 1;
  }
  // The word is checked before the stray item, because the stray message names the word.
  if (a.word != "LMAY" && a.word != "LMAX" && a.word != "NMAX" && a.word != "NMAY") {
    return std::string("The assigned value is neither a number nor NMAX, NMAY, LMAX or LMAY");
  }
  if (!stray.empty()) {
    return "\"" + stray + "\" stands after the address and the word " + a.word + " this line takes";
  }
  return a;
}

// The signal fills columns 12 to 27 and the tags 34 to 49 and 53 to 68. The format has no slash,
// so there is one record and front() is the whole result.
std::string SignalsRecord(int address, float signal, float tag1, float tag2) {
  return FormatFortranRecords("5X, I2, 4X, G16.8, 6X, G16.8, 3X, G16.8",
                              {address, signal, tag1, tag2})
      .records.front();
}

int ProcessSignals(EngineContext& context) {
  ShowMessage(context, 790);
  ShowMessage(context, 792);
  if (context.modes.ATTENDED) ShowMessage(context, 794);
  for (;;) {
    const char op = AskOperation(context);
    // Written before the branch, so the closing E is recorded too.
    WriteEchoLine(context, "Action", "A1", {std::string(1, op)});
    bool known = true;
    if (op == '=') {
      RunAssignment(context);
    } else if (op == 'A') {
      RunAmplification(context);
    } else if (op == 'P') {
      RunPrint(context);
    } else {
      // E matches no row of the table, so known stays false and the loop ends.
      known = false;
      for (const Arithmetic& a : kArithmetic) {
        if (a.op != op) continue;
        RunArithmetic(context, a);
        known = true;
      }
    }
    if (!known) return 1;  // E
    if (context.modes.STEP) ShowMessage(context, 100);
  }
}

}  // namespace lumavert
