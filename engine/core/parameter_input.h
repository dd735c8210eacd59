// Asking for one parameter, the same way in every option.
//
// The prompt goes to the dialogue window, its line left open, in every mode. Interactive mode
// reads the keyboard and asks again after an answer that cannot be read, a refused character or
// a value the option's check refuses. Step and Zoom mode take the next value line of COMMAND.DAT
// (with control-line substitution for numbers) and show the value after the prompt; the
// option's check applies there only when the option says so, and a refused value ends the run
// after the option's own message. When the session is recorded, the accepted answer is written
// to COMMAND.DAT as an echo line:
//
//     <name right-justified to column 24>: <values from column 27 ...>      #
//
// reals as 1P G16.8 each, integers and texts as the option's descriptors. The option logs the
// value to SESSION.DAT itself, in its own layout (LogValues).
//
// A routine reads like its text:
//
//     const float z = ReadReal(context, {.prompt = "     Propagation distance Z: ",
//                                        .echo = "Propagation distance"});
//     const std::string yes = ReadKeyword(context, {.prompt = "     Apply it (Y/N)? ",
//                                                   .echo = "Apply it",
//                                                   .check = IsOneOf("YN")}, 1);
//
// An option that can be cancelled after it has recorded lines keeps a RecordedBlock from its
// start and calls Cancel(), which takes back its echo lines and the block's two heading lines.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

template <typename T>
struct Question {
  std::string prompt;  // written before the answer; the line stays open
  std::string echo;    // name of the echo line (at most 24 characters); empty: no echo line
  // Edit descriptors of the values in the echo line; empty: 1P G16.8 for each real, I6 for each
  // integer, A<width> for a text.
  std::string echoFormat;
  std::function<bool(const T&)> check;  // the option's own check; empty: every value is taken
  bool checkFileValues = false;         // apply `check` to COMMAND.DAT values too
  // Step and Zoom: the option's message for a refused value, shown before the run ends. When
  // empty, an "ABORT:" text naming the line is shown instead.
  std::function<void(EngineContext&)> onFileRefusal;
  // What a refused COMMAND.DAT value must be ("an integer from 0 to 99"), named with the value in
  // the reason the run ends on.
  std::string rule;
};

using RealQuestion = Question<float>;
using RealPairQuestion = Question<std::array<float, 2>>;
using RealTripleQuestion = Question<std::array<float, 3>>;
using RealQuadrupleQuestion = Question<std::array<float, 4>>;
using IntegerQuestion = Question<int>;
using IntegerPairQuestion = Question<std::array<int, 2>>;
using KeywordQuestion = Question<std::string>;

float ReadReal(EngineContext& context, const RealQuestion& question);
std::array<float, 2> ReadRealPair(EngineContext& context, const RealPairQuestion& question);
std::array<float, 3> ReadRealTriple(EngineContext& context, const RealTripleQuestion& question);
// Four reals typed on one line; from COMMAND.DAT three on one value line and the fourth alone on
// the next.
std::array<float, 4> ReadRealQuadruple(EngineContext& context,
                                       const RealQuadrupleQuestion& question);
// Integers are typed as integers; from COMMAND.DAT they arrive as reals, truncated toward zero.
int ReadInteger(EngineContext& context, const IntegerQuestion& question);
std::array<int, 2> ReadIntegerPair(EngineContext& context, const IntegerPairQuestion& question);
// A keyword answer of `width` characters, left-justified and upper-cased (NormalizeAnswer).
std::string ReadKeyword(EngineContext& context, const KeywordQuestion& question, int width);

// A value as a command-file answer is shown after its prompt, the way list-directed output writes
// it: a real with nine significant digits, in F form where G would choose it, else in E form
// with one digit before the point; an integer in 12 columns.
std::string ShownValue(float value);
std::string ShownValue(int value);
// "NAME=value" for a refusal text, the value as list-directed output shows it.
std::string NamedValue(const std::string& name, float value);

// Ends the run because the arithmetic of an option cannot carry a value: "ABORT: <reason>, in
// line N of COMMAND.DAT", N the line that holds `value` among the numbers the block has just
// read (the reason alone when no line holds it, as for a typed answer). The reason names the
// values that broke the limit.
[[noreturn]] void RefuseUncarriedValue(EngineContext& context, const std::string& reason,
                                       double value);

// Tells, in the dialogue window and SESSION.DAT, why a mesh that SamplingDegenerates is refused:
// its lengths and counts, named. The caller then ends the run.
void TellDegenerateMesh(EngineContext& context, const MESH& mesh);

// The mesh lines of a block from COMMAND.DAT (NMAX,NMAY then LMAX,LMAY) into `mesh`. A line
// whose values no mesh can take (counts 1 to NDIM, lengths above 0) ends the run at that line,
// naming them.
void ReadMeshLines(EngineContext& context, MESH& mesh);

// Ends the run on a mesh that cannot be used (one typed, or changed in the mesh dialog), naming
// its values.
void RefuseUnusableMesh(EngineContext& context, const MESH& mesh);

// A typed answer that is asked again. The guidance texts say what a question takes; when they are
// turned off, one line in the dialogue window says why the answer was not taken (`why`, e.g. "a
// number is expected"), so that the repeated prompt does not look like a lost answer.
void TellRefusedAnswer(EngineContext& context, const std::string& why);

// A keyword check: the first character of the answer is one of `letters`.
std::function<bool(const std::string&)> IsOneOf(std::string letters);

// Writes an echo line to the recorded COMMAND.DAT when recording; `valuesFormat` holds the
// descriptors of the values (from column 27). For options that build their answer themselves.
void WriteEchoLine(EngineContext& context, std::string_view name, std::string_view valuesFormat,
                   std::initializer_list<FortranValue> values);
void WriteEchoLine(EngineContext& context, std::string_view name, std::string_view valuesFormat,
                   std::span<const FortranValue> values);

// The records of an echo line, as WriteEchoLine writes them; for files that keep the same lines
// as a recorded COMMAND.DAT (system and stack files).
std::vector<std::string> EchoRecords(std::string_view name, std::string_view valuesFormat,
                                     std::span<const FortranValue> values);

// The records of a Fortran format as SESSION.DAT takes them (FormatRecords: a number that
// overflows its fixed field is written in an E form of the field's width). In a command-file run
// a number that overflows its field, that the file gave and that no element takes (a length of
// 1E+30 wavelengths, an angle of 1E+30 degrees: 1E+20 and beyond), ends the run naming the line
// that gave it. Numbers the option derived, and smaller ones, are written as they come.
std::vector<std::string> LoggedRecords(EngineContext& context, std::string_view format,
                                       std::span<const FortranValue> values);

// Writes SESSION.DAT records in the option's layout (LoggedRecords).
void LogValues(EngineContext& context, std::string_view format,
               std::initializer_list<FortranValue> values = {});
void LogValues(EngineContext& context, std::string_view format,
               std::span<const FortranValue> values);

// Writes one record to the dialogue window and to SESSION.DAT.
void ShowAndLog(EngineContext& context, std::string_view record);
// Above this share of the power, light that an option's mesh cannot hold is told (a far field's
// directions past its outermost pixels, a grating's orders past the emergent band): the mesh keeps
// what lands on it, and the rest is said rather than lost unsaid. A sharp edge sends about a
// thousandth of its power past a far field's band.
inline constexpr double kLightBeyondMeshNoteShare = 1e-4;

// Above kLightBeyondMeshNoteShare: "Note: <share> of the power <what>; <remedy>" in the dialogue
// and SESSION.DAT, then "(<role> line N of COMMAND.DAT)" when `line` names the line of the values
// at play (as CommandLineJustRead gives it, its text cut off), and for a command file the same
// note on stderr naming that line. The run goes on.
void NoteLightBeyondMesh(EngineContext& context, double share, const std::string& what,
                         const std::string& remedy, std::optional<std::string> line,
                         const std::string& role);

// The records of a Fortran format to the dialogue window and to SESSION.DAT (LoggedRecords).
void ShowAndLogValues(EngineContext& context, std::string_view format,
                      std::initializer_list<FortranValue> values = {});

// Takes back the last `records` records of the recorded COMMAND.DAT (nothing when the session
// is not recorded).
void StepBackRecording(EngineContext& context, int records);

// The records an option has recorded since it started. The menu writes the block's two heading
// records just before it calls the option, so Cancel() takes those back too: a cancelled option
// leaves no trace in the recording.
class RecordedBlock {
 public:
  static constexpr int kHeadingRecords = 2;

  explicit RecordedBlock(EngineContext& context);
  // Records written since the block started, headings included (0 when not recording).
  int Records() const;
  void Cancel();

 private:
  EngineContext& context_;
  int start_ = 0;
};

}  // namespace lumavert
