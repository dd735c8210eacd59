// CModel3D: the template of one kind of scene object, read from a model file. It holds the typed
// parameters, the function calls that build the object's mesh, the command-file groups and lines
// that the object writes, its $-lines and remarks, and the key (KEY or KEY,SUBKEY) under which
// the object's block stands in a command file. A scene object owns a deep copy of its library
// model, so editing an object never touches the library.
//
// Problems are logged (LogMessage), never thrown.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/base/core/dollar_command.h"
#include "frontend/base/core/luma_line.h"
#include "frontend/base/core/remark_list.h"
#include "frontend/scene/core/model_function_call.h"
#include "frontend/scene/core/model_parameter.h"
#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class CMesh;
class CScriptText;
class CStringTable;

// A parameter line of a block that reading could not take as typed.
struct UnreadValueLine {
  int line = -1;    // index in the script; -1 when none (or the block ended before the line)
  std::string why;  // e.g. "2 values expected, 1 typed"
};

// A line of a block that the model's own lines do not give, kept where it stood in the block: a
// remark below the block's first line that is no remark, or a line that is no remark, control
// or value line (no ':'), which the engine passes over.
struct PlacedBlockLine {
  bool beforeKey = false;  // in front of the key line, among the block's $-lines
  int after = 0;  // lines of the block in front of it: $-lines before the key, else those after it
  bool remark = false;  // a remark (its text without '!' and '#'), else the line as typed
  std::string text;
  // Below the key line: the prompt of the line it follows and how many lines of that prompt
  // come before that one, so it follows the same line when the model writes its lines in
  // another number or order than the block held.
  std::string afterPrompt;
  int promptIndex = 0;
  bool operator==(const PlacedBlockLine&) const = default;
};

// The prompt of a block line: the text in front of its ':' column, without the blanks around it.
std::string PromptOf(const std::string& line);

// What a line of an object's block is to the reader: a remark of its remark list (in front of
// the block's first other line), a remark kept where it stood (below that line), a line nobody
// reads (kept as typed), its key line, a $-line, a value line, or a line passed over (blank, or
// the sub-key line).
// How SetLumavertPars pairs a block's parameter lines with the model's lines: in order (as the
// engine reads them), or by the prompt each carries (a block edited in the script view).
enum class LineMatch { kByPosition, kByPrompt };

enum class BlockLineKind { kRemark, kPlacedRemark, kUnread, kKey, kDollar, kParameter, kOther };

class CModel3D {
 public:
  // A loop of a build that passes its head more often than this is taken for one that never
  // ends and stops the build.
  static constexpr int kMaxLoopPasses = 100000;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(std::string text) { description_ = std::move(text); }
  const std::string& GetKeyString() const { return key_; }
  void SetKeyString(std::string key) { key_ = std::move(key); }
  const std::string& GetKeyCommentString() const { return keyComment_; }
  void SetKeyCommentString(std::string text) { keyComment_ = std::move(text); }
  // The key text before its first ',' (all of it without one) and after it (empty without one);
  // the same split of the key comment gives the prompts of the key and subkey lines.
  std::string GetKey() const;
  std::string GetSubKey() const;
  std::string GetKeyComment() const;
  std::string GetSubKeyComment() const;
  const std::string& GetSecke() const { return secke_; }
  void SetSecke(std::string text) { secke_ = std::move(text); }
  // The condition copied into every function call added from now on.
  const std::string& GetSfc() const { return functionCondition_; }
  void SetSfc(std::string condition) { functionCondition_ = std::move(condition); }

  // --- Parameters ----------------------------------------------------------------------------
  CModelParameter* FindParameter(std::string_view name) { return parameters_.Find(name); }
  const CModelParameter* FindParameter(std::string_view name) const {
    return parameters_.Find(name);
  }
  // Sets the value text only, unchecked, as a text from outside (CModelParameter::SetValueText);
  // 0 when set, 1 when there is no such parameter.
  int SetParameter(std::string_view name, const std::string& text);
  // The value text; "0" for an unknown name.
  std::string GetParameterString(std::string_view name) const;
  // The number that starts the value text, not evaluated ("2*PI" gives 2); 0 for an unknown name.
  double GetParameterDouble(std::string_view name) const;
  // Declares a parameter of `kind` (ModelParameterKind), or, for a name already declared, logs a
  // warning and gives the existing one (which keeps its kind) the new value. Kinds 1 to 4 take an
  // expression evaluated against the parameters declared so far; kind 5 gets an empty vertex
  // array; kind 8 takes comma-separated options and codes. Never null.
  CModelParameter* AddParameter(int kind, const std::string& name, const std::string& unit,
                                const std::string& value, const std::string& codes);
  // Re-checks the value texts from the parameter `name` to the last one (from the first when the
  // name has at most one character; nothing for an unknown longer name) and empties every vertex
  // array. Returns 0 or the last non-zero check result.
  int CheckParameters(const std::string& name);
  // Appends `vertex` (or, with a non-empty expression, the vector it evaluates to) to the vertex
  // array of the parameter `arrayName`.
  void AddVertexToArray(const std::string& arrayName, const std::string& expression,
                        const CVertex& vertex);

  // --- Function calls ------------------------------------------------------------------------
  // Appends a call with the current function condition; the key and comment calls also set the
  // key and key comment at once. The pointer stays valid until the next call is added.
  CFunktion* AddFunctionCall(int id, std::vector<std::string> arguments, int line = 0);
  // Resets the mesh and performs the calls in order under their conditions, with one level of
  // counted loops and assignments to parameters. Returns -8 without a mesh, the parameter check's
  // result when a value cannot be checked (nothing is built), else 0, also after a logged error
  // that ended the run early.
  int BuildModel(CMesh* mesh);

  // --- Command-file groups -------------------------------------------------------------------
  // Adds a group (an empty name gets a unique "GRP" name) that becomes the current group;
  // returns the name of the last group, empty when there is none.
  std::string AddGroup(const std::string& condition, const std::string& name);
  LumaLineGroup* FindGroup(const std::string& name) { return groups_.FindGroup(name); }
  int FindGroupIndex(const std::string& name) const { return groups_.FindGroupIndex(name); }
  // An empty group name means the current group; returns the group name used.
  std::string AddLine(const std::string& key, const std::string& text, const std::string& group);
  // An empty group means the current group, an empty line key that group's current line;
  // returns the parameter name.
  std::string AddLineParameter(const std::string& name, const std::string& value,
                               const std::string& group, const std::string& line);
  void AddPostProcess(const std::string& text, const std::string& group);

  // --- Command-file blocks (model_block_writer.cpp) -------------------------------------------
  // The unit text chooses how lengths are written: "lambda" (plain numbers in wavelengths, also
  // for an empty text), "mm", "um", "nm", or "local" for the model's own unit. The full-name flag
  // and the selected base name let the system editor write an enum's option text instead of its
  // code. Lines carry no terminators.

  // Appends the whole block (head, then parameter lines). A line longer than the 80 columns the
  // engine reads is logged as a warning naming `objectName` (the model's name when empty).
  // A block kept as the script view shows it (ShowBlockAsTyped) is written as shown, in the
  // command file's unit ("lambda" or empty) with codes (fullName 0).
  void WriteGroups(const std::string& unitText, std::vector<std::string>& lines, int fullName,
                   const std::string& selectedBase, const std::string& objectName = {});
  // The block as the model writes it, whatever the script view shows.
  void WriteOwnGroups(const std::string& unitText, std::vector<std::string>& lines, int fullName,
                      const std::string& selectedBase, const std::string& objectName = {});
  // The view's text is the truth for a block whose lines did not all read: the command file
  // then holds `lines` (the block as typed, its unread lines marked in the view) in place of
  // the model's own lines, for as long as the model writes what it wrote when they were taken
  // (a change made in another view writes the model's lines again).
  void ShowBlockAsTyped(std::vector<std::string> lines);
  void ForgetBlockAsTyped() {
    shownBlock_.clear();
    shownFor_.clear();
  }
  bool HasBlockAsTyped() const { return !shownBlock_.empty(); }
  // Remark lines, $-lines (a model without one gains an empty "$#" line and keeps it), the key
  // line and, for a key with a sub-key, the sub-key line.
  void WriteBlockHead(std::vector<std::string>& lines);
  // Puts the placed lines (PlacedLines) into the block written from `first` on, where they
  // stood when the block was read.
  void PlaceKeptLines(std::vector<std::string>& lines, size_t first) const;
  // The remark list in its written form (CRemarkList::NormaliseInPlace), unless the block opens
  // with a placed line and holds its remarks heading among the placed lines.
  void NormaliseRemarks();
  // One parameter line per line of every group whose condition holds, in order.
  void WriteGroup(const std::string& unitText, std::vector<std::string>& lines, int fullName,
                  const std::string& selectedBase);
  // One parameter line; empty when the group or line does not exist.
  std::string FormatParameterLine(const std::string& lineKey, const std::string& unitText,
                                  const std::string& groupName, int fullName,
                                  const std::string& selectedBase);
  // The same of the group at `groupIndex` (a loop over the groups finds none by name).
  std::string FormatParameterLineAt(int groupIndex, const std::string& lineKey,
                                    const std::string& unitText, int fullName,
                                    const std::string& selectedBase);
  // Whether the group's condition holds; a condition that does not evaluate decides by the
  // partial value (an unknown name counts as 1).
  bool IsGroupActive(const LumaLineGroup& group) const;

  // --- Group post-processing (model_post_process.cpp) ----------------------------------------
  // Runs the post-process entries of `groupName` after one of its values changed from `oldText`
  // to `newText`. Returns 0 (nothing done), -1 (no such group, or the surface limit refused), 1
  // (groups inserted, appended or removed), 5 (a group removed by name), 2 (an entry with fewer
  // than two fields) or 3 (an expression that does not evaluate); the last entry setting a code
  // wins.
  int DoPostProcess(const std::string& groupName, const std::string& oldText,
                    const std::string& newText);
  // Removes the group and the parameters it owns; an index outside the list does nothing.
  void RemoveGroupAt(int index);
  // Removes `count` groups from `index` on (those that exist) with the parameters they own.
  void RemoveGroupsAt(int index, int count);
  // 1 when the group existed and was removed, else 0.
  int RemoveGroupByName(const std::string& groupName);
  // Gives the group its own copies of the parameters its lines use and renames them in its lines;
  // with `substitute` also in its condition and post-process entries.
  void CloneGroupParameters(const std::string& groupName, int substitute);
  void CloneGroupParameters(LumaLineGroup& group, int substitute);
  // The condition with every parameter name mapped to the own copy of the listed groups.
  std::string MapConditionNames(const std::string& text,
                                const std::vector<std::string>& groupNames) const;

  // --- Reading a block back (model_block_reader.cpp) -----------------------------------------
  // Takes remarks, $-lines, the length unit and every parameter value from the lines [first,
  // last) of `script`, matching parameter lines to the active groups' lines by position and
  // running post-processes as values change. 0 values read; 1 values read and the mesh must be
  // rebuilt, or no groups; 2 a line with too few values or a rejected value; 3 a missing
  // parameter. With `unread`, the first line of the range whose values cannot be taken as typed
  // is named there: one with too few values or a refused value (result 2), or one with more
  // numbers than its line takes (read as before, the extra numbers left out).
  // Read `kByPrompt`, each model line reads the first parameter line not read yet that carries
  // its prompt: a line moved within the block keeps its values, a prompt the block does not show
  // keeps the model's value (the line is written anew), and a line of a prompt the model does not
  // ask for is left over (kept as typed where it stood, and named).
  int SetLumavertPars(const CScriptText& script, int first, int last,
                      UnreadValueLine* unread = nullptr, LineMatch match = LineMatch::kByPosition);
  // The script line (from 0) each model line read at the last SetLumavertPars, in the order the
  // model's active lines were read; -1 for a line whose prompt the block did not show.
  const std::vector<int>& ReadLines() const { return readLines_; }
  // What each of the lines [first, last) of `script` is to SetLumavertPars (the key line is the
  // first that holds the key as its value; the sub-key line follows it).
  std::vector<BlockLineKind> ClassifyBlockLines(const CScriptText& script, int first,
                                                int last) const;
  // The indices of the parameter lines among them, in order: SetLumavertPars matches them by
  // position to the active groups' lines.
  std::vector<int> ParameterLinesOf(const CScriptText& script, int first, int last) const;
  // The display texts of the $-lines labelled `label` (10 to 99); the first such or none.
  const DollarCommand* FindDollarLinesByLabel(int label, std::vector<std::string>& lines) const;
  // The parameter lines (in the model's own unit) of active lines labelled `label`; the first
  // such line or none.
  const LumaLine* FindParameterLinesByLabel(int label, std::vector<std::string>& lines);
  // "#" and the labels in use, $-lines first, joined by ','; empty when nothing is labelled.
  std::string ListLabels() const;
  // One row per active line in each given table: group, key, then the values. Returns 0.
  int PrintParameters(CStringTable* first, CStringTable* second) const;

  std::vector<CFunktion>& Functions() { return functions_; }
  const std::vector<CFunktion>& Functions() const { return functions_; }
  CModelParameterMap& Parameters() { return parameters_; }
  const CModelParameterMap& Parameters() const { return parameters_; }
  LumaLineGroupArray& Groups() { return groups_; }
  const LumaLineGroupArray& Groups() const { return groups_; }
  DollarCommandArray& DollarLines() { return dollarLines_; }
  const DollarCommandArray& DollarLines() const { return dollarLines_; }
  CRemarkList& Remarks() { return remarks_; }
  const std::vector<PlacedBlockLine>& PlacedLines() const { return placedLines_; }
  // Takes the remarks, placed lines and $-lines of `other`: the lines of a block that are no
  // values stay the block's when its model is replaced or its values are not taken.
  void TakeRemarksOf(const CModel3D& other) {
    remarks_ = other.remarks_;
    placedLines_ = other.placedLines_;
    dollarLines_ = other.dollarLines_;
  }

  std::string unit = "mm";       // unit of the length values in the object's lines
  double wavelength = 1.0;       // the document's wavelength
  double localWavelength = 1.0;  // from a LOCLAMBDA parameter when the lines are written
  // The model-file line being read, for the messages of the operations it calls; 0 otherwise.
  int sourceLine = 0;

 private:
  class BuildRun;
  class PostProcessRun;

  // " line: N" while a model-file line is read, else empty.
  std::string SourceLineText() const;
  // The places of the lines [first, last) that the model does not write (see PlacedBlockLine);
  // `leftOver` tells the parameter lines (counted from 0) that no model line read.
  void PlaceBlockLines(const CScriptText& script, int first, int last,
                       const std::vector<BlockLineKind>& kinds,
                       const std::function<bool(int)>& leftOver);
  std::string FormatValueField(CModelParameter& parameter, const std::string& unitText,
                               int fullName, const std::string& selectedBase);
  void ApplyLocalWavelength(CModelParameter& parameter);

  std::vector<CFunktion> functions_;
  CModelParameterMap parameters_;
  LumaLineGroupArray groups_;
  DollarCommandArray dollarLines_;
  CRemarkList remarks_;
  std::vector<PlacedBlockLine> placedLines_;
  std::vector<int> readLines_;           // ReadLines()
  std::vector<std::string> shownBlock_;  // the block as typed (ShowBlockAsTyped)
  std::vector<std::string> shownFor_;    // what the model wrote when it was taken
  std::string keyComment_ = "kuku";
  std::string key_ = "kuku";
  std::string secke_;
  std::string description_ = "?!?!?!";
  std::string name_ = "Model???";
  std::string functionCondition_ = "1";
};

}  // namespace lumavert::fe
