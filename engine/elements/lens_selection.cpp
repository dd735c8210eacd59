/*
 * Turns a typed or recorded type word into a call of one lens routine. ApplyLens opens a recording
 * block, has AskLensType settle on a row of the table, logs that row's name and runs its routine.
 * The prompt's check and the final lookup both go through FindLensType, so a word is accepted only
 * if it has a row.
 */
#include "engine/elements/lens_selection.h"

#include <array>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/astigmatic_lens.h"
#include "engine/elements/collimator.h"
#include "engine/elements/cylindrical_lens.h"
#include "engine/elements/general_lens.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/elements/split_lens.h"
#include "engine/elements/toric_ring_lens.h"
#include "engine/platform/console.h"

namespace lumavert {
namespace {

constexpr std::array<LensType, 7> kLensTypes = {{
    {"PFOC", "Positive_Focusing", ApplyFocusingLens},
    {"COLL", "Collimator", ApplyCollimator},
    {"GENL", "General_Purpose", ApplyGeneralLens},
    {"CYLN", "Cylindrical", ApplyCylindricalLens},
    {"ASTG", "Astigmatic", ApplyAstigmaticLens},
    {"TRNG", "Toric_Ring", ApplyToricRingLens},
    {"SPLN", "Split_Lens", ApplySplitLens},
}};

// The type word: typed (asked again until it names a type) or read from COMMAND.DAT, where
// anything else ends the run naming the word and its line.
const LensType& AskLensType(EngineContext& context) {
  std::string word;
  // Keeps each answer as it is tested, so the refusal can quote the rejected word and the final
  // lookup finds the accepted one.
  const auto known = [&word](const std::string& answer) {
    word = answer;
    return FindLensType(answer) != nullptr;
  };
  const auto refuse = [&word](EngineContext& c) {
    RefuseLensValues("Unknown lens type \"" + word + "\"")(c);
  };
  ReadKeyword(context,
              {.prompt = "     Desired lens type (PFOC/COLL/GENL/CYLN/ASTG/TRNG/SPLN): ",
               .echo = "Type",
               .echoFormat = "",
               .check = known,
               .checkFileValues = true,
               .onFileRefusal = refuse},
              4);
  // Not null as long as ReadKeyword returns only after `known` accepted the word; the row is
  // static, so the reference outlives this call.
  return *FindLensType(word);
}

}  // namespace

const LensType* FindLensType(std::string_view word) {
  for (const LensType& type : kLensTypes) {
    // The match is exact and case-sensitive: "PFO" or "pfoc" finds nothing.
    if (type.word == word) return &type;
  }
  return nullptr;
}

int ApplyLens(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 500);
  if (context.modes.ATTENDED) ShowMessage(context, 505);
  const LensType& type = AskLensType(context);
  LogRecord(context, "     TYPE: " + std::string(type.logName));
  // The codes differ: a routine's 1 means cancelled and becomes 2 here, while any other value
  // becomes 1, applied.
  if (type.routine(context) == 1) {
    block.Cancel();
    return 2;
  }
  return 1;
}

}  // namespace lumavert
