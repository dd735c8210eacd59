/*
 * Asks the questions that define a multilayer stack and builds its tensor and thickness tables
 * from the answers. One dialogue object hides where an answer comes from: the asking functions
 * hand it a prompt, a key line, checks and a refusal, and get back an accepted value. Files are
 * read by position, so the order of the questions is also the order of the key lines, and a
 * question added or moved changes which stack files can be read. Saved key lines are gathered in
 * memory and written once the last answer is accepted. An import that cannot go on throws, and the
 * single entry point turns that into a cancelled option.
 */
#include "engine/elements/multilayer_stack.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/multilayer_rules.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/core/session_texts.h"
#include "engine/elements/dielectric_tensor.h"
#include "engine/elements/plane_wave_dialogue.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"

namespace lumavert {
namespace {

// An imported stack file that cannot give the next answer: it ended early, held an unreadable
// value or one the stack refuses. The import is given up; the option is cancelled.
struct UnacceptableStackFile {
  std::string why;
};

// What happens to a refused value read from a file, told where it stood ("line 12 of ...").
using Refusal = std::function<void(EngineContext&, const std::string& where)>;

Refusal AbortNaming(std::string what) {
  return [what = std::move(what)](EngineContext& c, const std::string& where) {
    AbortRun(c, "ABORT: " + what + " in " + where);
  };
}

// The option's message, then, when `why` is given, what it says of the value and its bound.
Refusal EndAfterMessage(int id, std::function<std::string()> why = {}) {
  // `why` is a function and not a finished string because the refused value is unknown when the
  // refusal is built; it is called after the check has stored that value.
  return [id, why = std::move(why)](EngineContext& c, const std::string& where) {
    ShowMessage(c, id);
    if (why) AbortRun(c, "ABORT: " + why() + ", in " + where);
    EndSession(c);
  };
}

// N is 1 for a single number, 2 for the real and imaginary parts of an element and 3 for the Euler
// angles.
template <std::size_t N>
using Values = std::array<float, N>;

// One numeric question of the stack: its prompt, its key line, the checks of a typed value
// (asked again) and of a value from a file (refused), and the refusal.
template <std::size_t N>
struct NumberAsk {
  std::string prompt;
  // Left empty when the caller writes the key line itself; Ask then records nothing.
  std::string key;
  std::string keyFormat;
  // An empty check accepts whatever can be read, as for the tensor elements.
  std::function<bool(const Values<N>&)> typed;
  // May differ from `typed`: it can keep the value for the refusal to quote, or test less, as for
  // the Euler angles.
  std::function<bool(const Values<N>&)> file;
  // Must be set whenever `file` is: Ask calls it without testing for an empty function.
  Refusal refuse;
};

// A null console makes this a no-op. The import branches use the console untested; an import
// starts only when INTERACTIVE is set, so that mode must come with a console.
void ClearDialogue(EngineContext& context) {
  if (context.io.console != nullptr) context.io.console->Clear(Window::kDialogue);
}

void WriteDialogue(EngineContext& context, const std::string& record) {
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
}

// Dereferences the command file, so it is called only from the refusals of values read there.
std::string CommandLine(EngineContext& context) {
  return DescribeLine(*context.io.files->commands);
}

// The answers of one stack definition: from the keyboard, COMMAND.DAT or an imported stack file,
// and its key lines: to the recorded COMMAND.DAT and to a stack file being saved.
class StackDialogue {
 public:
  explicit StackDialogue(EngineContext& context) : context_(context) {}

  // Holds from the opening of the file to the end of the dialogue object, since import_ is not
  // reset: one object serves one stack.
  bool Importing() const { return import_.has_value(); }
  // The line the last answer was read from ("line 16 of COMMAND.DAT"); nothing for a typed one.
  std::string LineJustRead() const {
    if (Importing()) return LineName(*import_);
    const std::string line = CommandLineJustRead(context_).value_or("");
    // Cuts the text of the line off after its name. Without a ": " find gives npos and the whole
    // string is kept, so an empty one stays empty.
    return line.substr(0, line.find(": "));
  }
  bool Saving() const { return !saveName_.empty(); }

  // Interactive mode: offers to import a stack file or to save the stack to one. False when the
  // user gives up at the name of a missing file.
  bool ChooseStackFile();

  template <std::size_t N>
  Values<N> Ask(const NumberAsk<N>& q);
  // The number of layers: an integer typed (a negative one is asked again), a truncated real from
  // a file. A count from a file outside 0 to `most` ends the run naming its line: a negative one
  // would read the layers' lines as the ones after them.
  int AskCount(const std::string& prompt, int most);
  // One letter of `letters`; a file's other letter ends the run naming it.
  char AskLetter(const std::string& prompt, const std::string& key, const std::string& letters);

  void Key(std::string_view name, std::string_view format, std::span<const FortranValue> values);
  // The end of the stack: the import's note, or the saved file written whole.
  void Finish();

 private:
  // The value field of the next value line of the imported file.
  std::string NextImportField();
  template <std::size_t N>
  Values<N> ImportNumbers();

  EngineContext& context_;
  // Its current record is the one the last answer came from, which is what the refusals describe.
  std::optional<RecordReader> import_;
  std::string importName_;
  std::string saveName_;
  // The records of the stack file to be saved, without line ends. They stay in memory until
  // Finish, so a stack that is cancelled or refused halfway writes no file.
  std::vector<std::string> saved_;
};

// Leaves the dialogue in one of three states: importing, saving, or neither when both questions
// are answered with RETURN. An import returns before the offer to save, so the two cannot be
// combined.
bool StackDialogue::ChooseStackFile() {
  std::string name =
      ReadFileName(context_,
                   "     To import multilayer parameters from an existing data-file XXXX.STK\n"
                   "     enter the filename. Otherwise, press RETURN to indicate that the\n"
                   "     multilayer parameters will be entered from the keyboard (XXXX): ",
                   ".STK");
  if (!name.empty()) {
    std::optional<std::filesystem::path> path;
    // Asks until a name is found or RETURN is pressed. Only the latter returns false, which
    // DefineStack reports as a cancelled option.
    while (!(path = FindExistingPath(SessionPath(context_, name + ".STK")))) {
      context_.io.console->Tone();
      name = ReadFileName(context_,
                          "\n     " + name +
                              ".STK does not exist. Enter a different filename, or "
                              "else, press\n     RETURN to return to main menu (XXXX): ",
                          ".STK");
      if (name.empty()) return false;
    }
    importName_ = name + ".STK";
    LogValues(context_, "5X, \"Multilayer parameters imported from data-file \", A8",
              {importName_});
    import_ = RecordReader::Open(*path);
    // Everything up to the separator is free heading text and is not searched for answers. In the
    // heading written below, the other lines have at most one "!" at their start, so the first
    // line with five is the separator.
    while (import_->Next()) {
      if (import_->Record().starts_with("!!!!!")) break;
    }
    // The throw is caught in DefineMultilayerStack, which shows the reason and cancels the option.
    if (import_->AtEnd()) throw UnacceptableStackFile{"it has no separator line of \"!\""};
    ClearDialogue(context_);
    for (const std::string& record :
         FormatRecords("17X, 45(\"_\"), /, 17X, \"Importing multilayer parameters from \", A8, "
                       "/, 17X, 45(\"_\")",
                       {importName_})
             .records) {
      WriteDialogue(context_, record);
    }
    return true;
  }
  name = ReadFileName(context_,
                      "\n     You now have the option to save the multilayer parameters which you\n"
                      "     are about to enter in the permanent data-file XXXX.STK.   To refuse\n"
                      "     this option press RETURN, or else, enter desired filename (XXXX): ",
                      ".STK");
  // Declining to save is not giving up: the questions go on, with saveName_ empty.
  if (name.empty()) return true;
  // A different name is tested in its turn, so an existing file is replaced only after RETURN is
  // pressed at its own name.
  while (ExistsIgnoringCase(SessionPath(context_, name + ".STK"))) {
    context_.io.console->Tone();
    const std::string other =
        ReadFileName(context_,
                     "\n     " + name +
                         ".STK already exists. Press RETURN to overwrite, or else, enter\n"
                         "     a different filename (XXXX): ",
                     ".STK");
    if (other.empty()) break;
    name = other;
  }
  saveName_ = name + ".STK";
  LogValues(context_, "5X, \"Multilayer parameters are saved in \", A8", {saveName_});
  const SessionClock c = ReadSessionClock();
  // The heading is 75 columns wide: "!" and 73 "@" fill 74, so the "#" falls in column 75, where
  // T75 puts it on the other lines. The seven values must keep the order of the edit descriptors.
  // The row of 74 "!" is the separator an import looks for.
  saved_ = FormatRecords(
               "\"!\", 73(\"@\"), \"#\", /, \"!\", 18X, \"@@ LUMAVERT \", F3.1, 7X, \"File \", A8, "
               "\" @@\", T75, \"#\", /, \"!\", 18X, \"@@ Date: \", I2.2, \"/\", I2.2, \"/\", I4.4, "
               "5X, \"Time: \", I2.2, \":\", I2.2, \" @@\", T75, \"#\", /, \"!\", 18X, 38(\"@\"), "
               "T75, \"#\", /, \"!\", T75, \"#\", /, \"! Notes:\", T75, \"#\", /, \"!\", T75, "
               "\"#\", /, 74(\"!\"), \"#\", /, T75, \"#\"",
               {kVersion, saveName_, c.month, c.day, c.year, c.hour, c.minute})
               .records;
  return true;
}

// Passes over the lines for which CarriesValue is false, so these may stand between the answers.
// Running out of lines gives the import up, naming the last line read.
std::string StackDialogue::NextImportField() {
  for (;;) {
    if (!import_->Next()) {
      throw UnacceptableStackFile{"it ends after line " + std::to_string(import_->RecordCount()) +
                                  " before the stack is complete"};
    }
    const std::string& record = import_->Record();
    if (CarriesValue(record)) {
      // The columns count from 1 and include both ends: columns 11 to 20 would give offset 10 and
      // length 10. substr throws if the record is shorter than the offset, so this relies on
      // CarriesValue to turn such a record away.
      return record.substr(kValueFieldFirst - 1, kValueFieldLast - kValueFieldFirst + 1);
    }
  }
}

// Takes exactly N numbers from one value field; they may not run on to the next line.
template <std::size_t N>
Values<N> StackDialogue::ImportNumbers() {
  const std::string field = NextImportField();
  ListDirectedReader reader(field);
  Values<N> values{};
  for (float& v : values) reader.Read(v);
  // A list-directed read can end without an error and still leave items unset, at a null value or
  // a slash. The count is compared too, so that a zero left from the initialisation is not taken
  // for an answer.
  if (!reader.Result().ok() || reader.Result().filled != static_cast<int>(N)) {
    throw UnacceptableStackFile{"unreadable values in " + DescribeLine(*import_)};
  }
  // Shows the values under the prompt, where a typed answer would stand.
  std::string shown;
  for (float v : values) shown += FormatRecord("1P, G16.8", {v});
  WriteDialogue(context_, shown);
  return values;
}

// Gets the answer from the source in use, has it checked, then records it under q.key. The
// recording comes last, so a value that was asked again or refused leaves no key line.
template <std::size_t N>
Values<N> StackDialogue::Ask(const NumberAsk<N>& q) {
  Values<N> values{};
  if (Importing()) {
    context_.io.console->Write(Window::kDialogue, q.prompt);
    values = ImportNumbers<N>();
    // The refusal is expected not to come back: it ends the run or, for the medium of incidence,
    // throws. Otherwise the refused value would be recorded and returned.
    if (q.file && !q.file(values)) q.refuse(context_, DescribeLine(*import_));
  } else {
    const bool typed = context_.modes.INTERACTIVE;
    // At the keyboard a failed check asks the question again; for a value from COMMAND.DAT it
    // leads to the refusal.
    const auto check = typed ? q.typed : q.file;
    // Adds the place to the refusal when it is called, when the command file stands at the refused
    // line. Holding q by reference is enough, as the reading ends before Ask returns.
    const auto refusal = [&q](EngineContext& c) { q.refuse(c, CommandLine(c)); };
    if constexpr (N == 1) {
      values[0] = ReadReal(
          context_, {.prompt = q.prompt,
                     .check = check ? std::function<bool(const float&)>(
                                          [&check](const float& v) { return check(Values<1>{v}); })
                                    : nullptr,
                     .checkFileValues = true,
                     .onFileRefusal = refusal});
    } else if constexpr (N == 2) {
      values = ReadRealPair(
          context_,
          {.prompt = q.prompt, .check = check, .checkFileValues = true, .onFileRefusal = refusal});
    } else {
      values = ReadRealTriple(
          context_,
          {.prompt = q.prompt, .check = check, .checkFileValues = true, .onFileRefusal = refusal});
    }
  }
  if (!q.key.empty()) {
    std::vector<FortranValue> list(values.begin(), values.end());
    Key(q.key, q.keyFormat, list);
  }
  return values;
}

// The echo line and the saved records are made from the same name, format and values, so a saved
// stack file keeps in step with the recorded commands.
void StackDialogue::Key(std::string_view name, std::string_view format,
                        std::span<const FortranValue> values) {
  WriteEchoLine(context_, name, format, values);
  if (!Saving()) return;
  for (std::string& record : EchoRecords(name, format, values)) {
    saved_.push_back(std::move(record));
  }
}

// The upper bound is treated by source: a count from a file above `most` ends the run here, while
// a typed one is returned for AskLayerCount to handle.
int StackDialogue::AskCount(const std::string& prompt, int most) {
  const auto outside = [most](int count) {
    return "A stack of " + std::to_string(count) + " layers (from 0 to " + std::to_string(most) +
           ")";
  };
  if (Importing()) {
    context_.io.console->Write(Window::kDialogue, prompt);
    const float value = ImportNumbers<1>()[0];
    // Cuts the fraction off: 2.9 gives 2 layers and 0.5 gives none.
    const int count = TruncateToInteger(context_, *import_, value);
    if (!multilayer_rules::LayerCountAccepted(count) ||
        !multilayer_rules::LayerCountWithin(count, most)) {
      AbortRun(context_, "ABORT: " + outside(count) + " in " + DescribeLine(*import_));
    }
    return count;
  }
  const bool typed = context_.modes.INTERACTIVE;
  // The check writes the count and the refusal quotes it. Both closures are handed over to the
  // reader, so they share ownership of the number.
  auto seen = std::make_shared<int>(0);
  return ReadInteger(
      context_,
      {.prompt = prompt,
       .check =
           [typed, most, seen](const int& n) {
             *seen = n;
             // A typed count above `most` passes on purpose, to be answered with a message and a
             // cancelled option and not with the same question again.
             return multilayer_rules::LayerCountAccepted(n) &&
                    (typed || multilayer_rules::LayerCountWithin(n, most));
           },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusalAs([outside, seen] { return outside(*seen); })});
}

char StackDialogue::AskLetter(const std::string& prompt, const std::string& key,
                              const std::string& letters) {
  std::string answer;
  // Besides judging the text it leaves it in `answer`, also when refused: the refusal quotes it
  // and the function returns its first letter. This is why ReadKeyword's own result is not used.
  const auto known = [&answer, &letters](const std::string& a) {
    answer = a;
    return !a.empty() && a[0] != ' ' && letters.find(a[0]) != std::string::npos;
  };
  if (Importing()) {
    context_.io.console->Write(Window::kDialogue, prompt);
    const std::string field = NextImportField();
    const std::string_view given = TrimLeadingSpaces(field);
    // A blank field becomes a single space, which the check refuses. `answer` thus holds one
    // character, and the refusal has something to quote.
    answer = std::string(1, given.empty() ? ' ' : UpperAscii(given.front()));
    WriteDialogue(context_, answer);
    if (!known(answer)) {
      AbortRun(context_,
               "ABORT: Unknown material type \"" + answer + "\" in " + DescribeLine(*import_));
    }
  } else {
    ReadKeyword(
        context_,
        {.prompt = prompt,
         .check = known,
         .checkFileValues = true,
         .onFileRefusal =
             [&answer](EngineContext& c) {
               AbortRun(c, "ABORT: Unknown material type \"" + answer + "\" in " + CommandLine(c));
             }},
        1);
  }
  const std::vector<FortranValue> value = {answer.substr(0, 1)};
  if (!key.empty()) Key(key, "A1", value);
  return answer[0];
}

// Must follow the last answer: records keyed after it would not reach the saved file.
void StackDialogue::Finish() {
  if (Importing()) {
    ShowComposedBox(context_, "Note", BoxKind::kOkInformation,
                    "Importation of " + importName_ +
                        " is complete. You may now resume entering data from the keyboard.");
  }
  if (Saving()) {
    // Closes the file with a blank line and a rule, both ending in "#" at column 75 like the
    // heading.
    saved_.push_back(FormatRecord("T75, \"#\""));
    saved_.push_back("!" + std::string(73, '@') + "#");
    std::string text;
    for (const std::string& record : saved_) text += record + "\n";
    WriteFileAtomically(ResolvePathForWriting(SessionPath(context_, saveName_)), text);
  }
}

// Shows a message that prints the stack's LAMBDA; the resident system keeps its own.
void ShowWithStackLambda(EngineContext& context, int id, float lambda) {
  context.stack.LAMBDA = lambda;
  ShowMessage(context, id);
}

bool Positive(const Values<1>& v) { return multilayer_rules::LambdaAccepted(v[0]); }

float AskLambda(StackDialogue& dialogue, EngineContext& context) {
  const float lambda = dialogue.Ask<1>(
      {.prompt = "\n     The layer-thicknesses you are about to enter will be "
                 "normalized by\n     the vacuum wavelength of the light. Enter the "
                 "vacuum wavelength in\n     desired units (LAMBDA): ",
       .key = "Normalize by LAMBDA",
       .keyFormat = "1P, G16.8",
       .typed = Positive,
       .file = Positive,
       .refuse = AbortNaming("The vacuum wavelength LAMBDA is not positive")})[0];
  ShowWithStackLambda(context, 1120, lambda);
  // With LAMBDA equal to 1 the division of the thicknesses in AskLayer changes nothing, and
  // message 1122 is left out. It is also left out of an unattended run without STEP.
  if (lambda != 1.0f && (context.modes.INTERACTIVE || context.modes.STEP)) {
    ShowWithStackLambda(context, 1122, lambda);
  }
  return lambda;
}

bool AtLeastOne(const Values<1>& v) { return multilayer_rules::SubstrateIndexAccepted(v[0]); }

float AskSubstrate(StackDialogue& dialogue, EngineContext& context) {
  // Carries the refused index from the check to the refusal. Only the check of file values stores
  // it, since a typed index is simply asked again.
  const auto seen = std::make_shared<float>(0.0f);
  const float nsub = dialogue.Ask<1>(
      {.prompt = "\n     Enter substrate's refractive index (Nsub): ",
       .key = "Nsub",
       .keyFormat = "1P, G16.8",
       .typed = AtLeastOne,
       .file =
           [seen](const Values<1>& v) {
             *seen = v[0];
             return AtLeastOne(v);
           },
       .refuse = EndAfterMessage(1059, [seen] {
         return "The substrate's index " + NamedValue("Nsub", *seen) + " is below the bound of 1";
       })})[0];
  LogValues(context,
            "5X, \"Substrate:\", 8X, \"(n,k)= (\", F10.6, \", 0.000000)\", /, 19X, "
            "\"Thickness= Infinite\"",
            {nsub});
  return nsub;
}

// The count of layers, or -1 when it is above what the stack holds and the user is at the
// keyboard.
int AskLayerCount(StackDialogue& dialogue, EngineContext& context) {
  const int layer = context.sizes.LAYER;
  const int count = dialogue.AskCount("\n     How many layers? ", layer);
  // Reached only by a typed count, as AskCount has refused a larger one from a file.
  if (count > layer) {
    ShowMessage(context, 100);
    return -1;
  }
  // Recorded after the limit test, so a cancelled count leaves no key line. I2 has room for two
  // digits; a limit above 99 would need wider formats here and in the layer headings.
  dialogue.Key("Number of layers", "I2", std::vector<FortranValue>{count});
  return count;
}

// The element's prompt, key-line name and log line.
struct ElementTexts {
  std::string prompt, key, log;
};

// Builds the log formats so that the equals signs line up in column 27. For type C or E the first
// line has 5+6+2+1+9 columns before a three-letter name, 23 in all, which is the 23X of the later
// lines. Types A and B ignore `first` and print the layer number, so they rely on having one
// element.
ElementTexts TextsOf(char type, const std::string& element, bool first) {
  if (type == 'A') {
    return {"Enter n,k: ", "n,k",
            "/, /, 5X, \"Layer#\", I2, \":\", 7X, \"(n,k)= (\", F10.6, \",\", F10.6, \")\""};
  }
  if (type == 'B') {
    return {"Enter Real(E),Imag(E): ", "Real(E),Imag(E)",
            "/, /, 5X, \"Layer#\", I2, \":\", 11X, \"E= (\", F10.6, \",\", F10.6, \")\""};
  }
  ElementTexts texts{"Enter Real(" + element + "),Imag(" + element + "): ",
                     "Real(" + element + "),Imag(" + element + ")", ""};
  // Begins inside a quoted format text that the string put before it leaves open; it is not a
  // format by itself.
  const std::string pair = "= (\", F10.6, \",\", F10.6, \")\"";
  if (type == 'D') {
    // Swaps the two index letters: "EXY" gives "EYX", logged as "EXY=-EYX= (...". One typed pair
    // thus stands for both off-diagonal elements.
    const std::string mirror = "E" + element.substr(2, 1) + element.substr(1, 1);
    texts.log = first ? "/, /, 5X, \"Layer#\", I2, \": EXX=EYY=EZZ" + pair
                      : "18X, \"" + element + "=-" + mirror + pair;
  } else {
    texts.log = first ? "/, /, 5X, \"Layer#\", I2, \":\", 9X, \"" + element + pair
                      : "23X, \"" + element + pair;
  }
  return texts;
}

// Sets no checks, so any readable pair is accepted, whatever its signs.
std::complex<float> AskElement(StackDialogue& dialogue, EngineContext& context, char type,
                               std::string_view name, bool first, int layer) {
  const ElementTexts texts = TextsOf(type, std::string(name), first);
  const auto [re, im] = dialogue.Ask<2>({.prompt = (first ? "\n     " : "     ") + texts.prompt,
                                         .key = texts.key,
                                         .keyFormat = "1P, 2G16.8"});
  // The first format has an I2 for the layer number ahead of the two reals and the later ones have
  // none, so the value list has to follow `first`.
  if (first) {
    LogValues(context, texts.log, {layer, re, im});
  } else {
    LogValues(context, texts.log, {re, im});
  }
  return {re, im};
}

bool NotNegative(const Values<1>& v) { return multilayer_rules::ThicknessAccepted(v[0]); }

// Returns the thickness in the units it was entered in, which are also those logged and recorded;
// AskLayer divides by LAMBDA.
float AskThickness(StackDialogue& dialogue, EngineContext& context) {
  const float d =
      dialogue.Ask<1>({.prompt = "\n     Layer thickness (in the same units as lambda): ",
                       .key = "Thickness",
                       .keyFormat = "1P, G16.8",
                       .typed = NotNegative,
                       .file = NotNegative,
                       .refuse = AbortNaming("A negative layer thickness")})[0];
  LogValues(context, "17X, \"Thickness=\", F15.6", {d});
  return d;
}

// The format takes the layer number and then nine complex entries, three to a row, in the order of
// eps.e. The tensor goes to the dialogue window and not to the log.
void PrintTensor(EngineContext& context, int layer, const DielectricTensor& eps) {
  std::vector<FortranValue> values = {layer};
  for (const ComplexD& e : eps.e) {
    values.push_back(e.real());
    values.push_back(e.imag());
  }
  const FormattedOutput out = FormatRecords(
      "/, 20X, \"New dielectric tensor for layer \", I2, /, 20X, 34(\"*\"), /, "
      "3(10X, 3(\"(\", F8.2, \",\", F8.2, \")\", 2X), /)",
      values);
  for (const std::string& record : out.records) WriteDialogue(context, record);
}

// The Euler angles of the axes a layer's tensor was given in; turns the tensor unless they name
// no turn.
void AskRotation(StackDialogue& dialogue, EngineContext& context, int layer,
                 DielectricTensor& eps) {
  // An import also runs in interactive mode, so INTERACTIVE alone does not mean that the angles
  // are typed.
  const bool typing = context.modes.INTERACTIVE && !dialogue.Importing();
  // The zeros stand when the rotation is declined, and are then recorded as such. A file is not
  // asked whether to rotate: its three angles are read in any case.
  Values<3> angles = {0, 0, 0};
  bool rotate = true;
  if (typing) {
    rotate = ReadKeyword(context,
                         {.prompt = "\n     Rotate coordinates of dielectric tensor (Y/N)? ",
                          .check = IsOneOf("YN")},
                         1) == "Y";
    if (rotate) ShowMessage(context, 22);
  }
  if (rotate) {
    // No key is given, because the key line is needed also when this question is skipped.
    angles = dialogue.Ask<3>(
        {.prompt = "\n     Euler angles Theta(0-180),Phi(0-360),Psi(0-360): ",
         .typed =
             [](const Values<3>& a) {
               return a[0] >= 0 && a[0] <= 180 && a[1] >= 0 && a[1] <= 360 && a[2] >= 0 &&
                      a[2] <= 360;
             },
         .file = [](const Values<3>& a) { return multilayer_rules::EulerThetaAccepted(a[0]); },
         .refuse = AbortNaming("An Euler angle Theta outside 0 to 180")});
  }
  const auto [theta, phi, psi] = angles;
  if (theta != 0 || psi != 0) {
    eps = RotateDielectricTensor(eps, theta, phi, psi);
    PrintTensor(context, layer, eps);
    LogValues(context,
              "/, 14X, 44(\"_\"), /, 18X, \"Euler angles of rotated coordinates:\", /, 14X, "
              "\"(Theta=\", F8.3, 2X, \"Phi=\", F8.3, 2X, \"Psi=\", F8.3, \")\", /, 14X, 44(\"_\")",
              {theta, phi, psi});
    if (typing) ShowMessage(context, 100);
  }
  // Stands outside the branches so that a declined rotation is written as three zeros. Files are
  // read by position: without this line a later reading would take the next value line for the
  // angles.
  dialogue.Key("Euler Theta,Phi,Psi", "1P, 3G15.7", std::vector<FortranValue>{theta, phi, psi});
}

// Adds one entry each to mediumLines, THICKTAB and EPSTAB, so the layers must be asked in order
// from 1 for the indices to match their numbers.
void AskLayer(StackDialogue& dialogue, EngineContext& context, int layer, StackDefinition& stack) {
  // Tested before INTERACTIVE because an import runs in that mode too. Here message 100 comes
  // before the window is cleared, while its contents still show; message 1051 comes after the
  // clearing.
  if (dialogue.Importing() || context.modes.STEP) {
    ShowMessage(context, 100);
    ClearDialogue(context);
  } else if (context.modes.INTERACTIVE) {
    ClearDialogue(context);
    ShowMessage(context, 1051);
  }
  const std::string number = FormatRecord("I2.2", {layer});
  const char type = dialogue.AskLetter("\n     Layer#" + number + ": Material type (A,B,C,D,E): ",
                                       "Layer#" + number + "      Type (A-E)", "ABCDE");
  std::vector<std::complex<float>> values;
  bool first = true;
  // The elements are asked in the order of the names and passed on in that order to
  // MaterialTensor.
  for (std::string_view name : MaterialElementNames(type)) {
    values.push_back(AskElement(dialogue, context, type, name, first, layer));
    // One line per layer, that of its first element, so that layer L is found at index L after the
    // substrate's entry at 0.
    if (first) stack.mediumLines.push_back(dialogue.LineJustRead());
    first = false;
  }
  DielectricTensor eps = MaterialTensor(type, values);
  const float d = AskThickness(dialogue, context);
  // LAMBDA has been checked as positive by now, so the division is defined. A thickness of 0.25
  // with LAMBDA 0.5 is stored as 0.5 wavelengths.
  stack.tables.THICKTAB.push_back(static_cast<double>(d) / stack.LAMBDA);
  // AskRotation may replace eps, so the tensor is stored after it.
  if (type == 'C' || type == 'D' || type == 'E') AskRotation(dialogue, context, layer, eps);
  stack.tables.EPSTAB.push_back(eps);
}

// After the layers a command file gives the medium of incidence: a "Layer#" line there is a
// layer the count leaves out (0 for 0.5 or 1e-30), which would be read as Ninc. The run ends at
// the count's line, naming both.
void RefuseUncountedLayer(StackDialogue& dialogue, EngineContext& context, int count,
                          const std::string& countLine) {
  // Without a line for the count there is nothing to name, and typed or imported answers do not
  // come from the command file.
  if (dialogue.Importing() || context.modes.INTERACTIVE || countLine.empty()) return;
  const RecordReader& file = *context.io.files->commands;
  // Looks ahead by record number through a const reference, so the reader keeps its place and
  // AskIncidence still gets its own line.
  for (int number = file.RecordNumber() + 1; number <= file.RecordCount(); ++number) {
    const std::string record = file.RecordAt(number);
    if (!CarriesValue(record)) continue;
    if (TrimSpaces(std::string_view(record).substr(0, 24)).starts_with("Layer#")) {
      AbortRun(context, "ABORT: A stack of " + std::to_string(count) + " layers, but line " +
                            std::to_string(number) + " gives one more (\"" +
                            std::string(TrimSpaces(std::string_view(record).substr(0, 24))) +
                            "\") where Ninc is read, in " + countLine);
    }
    // The first line that carries a value decides, as it is the one read as Ninc; "Layer#" lines
    // farther on are not looked at.
    return;
  }
}

float AskIncidence(StackDialogue& dialogue, EngineContext& context) {
  const float nviron = context.beamst.NVIRON;
  // Used for typed values. The message tells the user why the question is about to be asked again.
  const auto accepted = [&context, nviron](const Values<1>& v) {
    if (multilayer_rules::IncidenceIndexAccepted(v[0], nviron)) return true;
    if (context.modes.INTERACTIVE) ShowMessage(context, 1022);
    return false;
  };
  const auto seen = std::make_shared<float>(0.0f);
  const Refusal below = EndAfterMessage(1024, [seen, nviron] {
    return "The incidence medium's index " + NamedValue("Ninc", *seen) +
           " is below the bound of the environment's index " + NamedValue("NVIRON", nviron);
  });
  // An environment's index that strays farther from 1 than Ninc is the slip, at its own line.
  Refusal refuse = [below, seen, nviron](EngineContext& c, const std::string& where) {
    below(c, EnvironmentLineAtFault(c, nviron, *seen).value_or(where));
  };
  // An import replaces the refusal that ends the session by a throw, so a stack file that does not
  // suit the present environment only cancels the option.
  if (dialogue.Importing()) {
    refuse = [](EngineContext&, const std::string& where) {
      throw UnacceptableStackFile{"its medium of incidence is less dense than the environment (" +
                                  where + ")"};
    };
  }
  const float ninc =
      dialogue.Ask<1>({.prompt = "\n     Refractive index of medium of incidence (Ninc): ",
                       .key = "Ninc",
                       .keyFormat = "1P, G16.8",
                       .typed = accepted,
                       .file =
                           [nviron, seen](const Values<1>& v) {
                             *seen = v[0];
                             return multilayer_rules::IncidenceIndexAccepted(v[0], nviron);
                           },
                       .refuse = refuse})[0];
  LogValues(context, "/, 5X, \"Medium of incidence: (n,k)= (\", F10.6, \", 0.000000)\"", {ninc});
  return ninc;
}

// Each step relies on those before it: the layers need LAMBDA, and the tables are filled by
// push_back from the substrate to the medium of incidence. A return of 1 may leave the definition
// partly filled.
int DefineStack(StackDialogue& dialogue, EngineContext& context, StackDefinition& stack) {
  if (context.modes.INTERACTIVE && !dialogue.ChooseStackFile()) return 1;
  stack.LAMBDA = AskLambda(dialogue, context);
  stack.Nsub = AskSubstrate(dialogue, context);
  stack.mediumLines.push_back(dialogue.LineJustRead());
  // Slice 0. The permittivity is the square of the index, formed in double precision: an index of
  // 1.5 gives 2.25.
  stack.tables.EPSTAB.push_back(IsotropicTensor(double{stack.Nsub} * stack.Nsub));
  const int count = AskLayerCount(dialogue, context);
  if (count < 0) return 1;
  // Kept now, because the answers of the layers will replace the line just read.
  const std::string countLine = dialogue.LineJustRead();
  stack.tables.NLAY = count;
  for (int layer = 1; layer <= count; ++layer) AskLayer(dialogue, context, layer, stack);
  // Has to run between the last layer and the question for Ninc, while the next unread value line
  // is still the one meant for Ninc.
  RefuseUncountedLayer(dialogue, context, count, countLine);
  if (count > 0) {
    if (dialogue.Importing() || context.modes.STEP) ShowMessage(context, 100);
    ClearDialogue(context);
  }
  stack.Ninc = AskIncidence(dialogue, context);
  stack.mediumLines.push_back(dialogue.LineJustRead());
  // Slice NLAY+1, pushed after the layers.
  stack.tables.EPSTAB.push_back(IsotropicTensor(double{stack.Ninc} * stack.Ninc));
  dialogue.Finish();
  if (context.modes.STEP) ShowMessage(context, 100);
  return 0;
}

}  // namespace

int DefineMultilayerStack(EngineContext& context, StackDefinition& stack) {
  // Starts from an empty definition, since the tables are filled by appending and an earlier stack
  // would remain in front.
  stack = StackDefinition{};
  StackDialogue dialogue(context);
  try {
    return DefineStack(dialogue, context, stack);
  } catch (const UnacceptableStackFile& refused) {
    const std::string text = "Error: the stack file is not acceptable: " + refused.why;
    if (context.io.console != nullptr) context.io.console->Tone();
    WriteDialogue(context, "     " + text);
    // The second record underlines the first with as many asterisks as the text has characters.
    LogValues(context, "/, 5X, A, /, 5X, A", {text, std::string(text.size(), '*')});
    ShowComposedBox(context, "Error", BoxKind::kOkStop, text);
    return 1;
  }
}

}  // namespace lumavert
