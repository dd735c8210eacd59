// Control lines: a command file that changes its own labelled values and jumps back over its
// blocks, which turns it into a parameter scan.
//
// Parameter lines that are to change carry a label 10..99 in columns 76-77. The pre-scan at the
// start of a Step or Zoom session flags the labelled items that control lines name and loads
// their written values into the control-line table; from then on the command-file readers return
// the table's value for a flagged item. Five control lines act on the table as the menu meets
// them ("$" in column 1, ":" in column 25, the word in columns 2-5):
//
//   $INCREMENT#ll,ITEMk...BY: a     LINEVAL(ll,k) += a
//   $MULTIPLY#ll,ITEMk....BY: f     LINEVAL(ll,k) *= f
//   $MAKE#tt,ITEMkO#ss,ITEMj:       LINEVAL(tt,k) := O applied to LINEVAL(ss,j)
//   $JUMP#gg_IF#ll,ITEMk.RR.: q     continue at the line labelled gg when LINEVAL(ll,k) RR q
//   $TAGS#ll,ITEMk_#mm,ITEMj:       the items SIGNALS.DAT prints beside every signal
//
// Every field is checked by the pre-scan, before any option runs: a label that is not 10..99, an
// item that is not 1..3, a tab before column 26, a relation written in small letters ("gt"), a
// jump to a label no line carries, any other label that no value line carries (reading item 3 of
// label 99, the tags' constant 0, aside) or a label on two value lines ends the run naming the
// line: the table holds one set of values per label, so a mistyped or copied label would scan
// nothing or hand one line's values to another. The front end writes "??" in fields the user left
// unset, and a misspelt relation would otherwise turn a scan into an endless loop. Any other
// relation jumps always and any other operator leaves the target unchanged; the pre-scan notes them
// in SESSION.DAT.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/core/engine_state.h"

namespace lumavert {

enum class ControlLineKind { kIncrement, kMultiply, kMake, kJump, kTags };

// The fields of one control line.
//   kIncrement, kMultiply: `target` is the item changed.
//   kMake: `target` is changed by `operation` from `source`.
//   kJump: `target.label` is the line to jump to; `source` is the item tested by `relation`.
//   kTags: `target` is TAG1, `source` TAG2.
struct ControlLine {
  ControlLineKind kind = ControlLineKind::kIncrement;
  LabelItem target;
  LabelItem source;
  char operation = ' ';
  std::string relation;
  std::string
      note;  // an operator or relation that acts by the catch-all rule, told at the pre-scan
};

// The control line of a record whose first five characters are $INCR, $MULT, $MAKE, $JUMP or
// $TAGS, or what is wrong with it; std::monostate for any other record.
using ParsedControl = std::variant<std::monostate, ControlLine, std::string>;
ParsedControl ParseControlLine(std::string_view record);

// The pre-scan of COMMAND.DAT (already open in the session's files); leaves the file after its
// separator line, or at its start when it has none.
void ScanCommandControls(EngineContext& context);

// The control lines, executed by the menu on the line it has just read (`record`, the menu's
// CMDREC). Each refuses to run in Interactive mode with a note box, and returns 1.
int ExecuteIncrement(EngineContext& context, std::string_view record);
int ExecuteMultiply(EngineContext& context, std::string_view record);
int ExecuteMake(EngineContext& context, std::string_view record);
int ExecuteJump(EngineContext& context, std::string_view record);
int ApplyTagsCommand(EngineContext& context, std::string_view record);

// The new value of a $MAKE target `t` from the source `s`; `t` unchanged where the operation is
// undefined (division by 0, logarithm of s <= 0, tangent at 90 and 270 degrees).
float ApplyMakeOperation(char operation, float t, float s);

// Whether a $JUMP with `relation` jumps for the tested value `p` and the limit `q`.
bool JumpCriterion(std::string_view relation, float p, float q);

}  // namespace lumavert
