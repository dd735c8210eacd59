// Checking typed keyword answers and command-file texts: only blank, ( ) * + , - . / 0-9 = and
// A-Z (and a zero byte) are accepted; small letters become capitals.
#pragma once

#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

// True for a character of the accepted set once small letters are upper-cased.
bool IsAcceptedAnswerCharacter(char c);

// Left-justifies and upper-cases `answer` in place. Returns 0 when accepted (possibly blank),
// 1 when refused in Interactive mode (after message 16). In Step and Zoom mode a refusal shows
// message 17 and ends the run.
int NormalizeAnswer(EngineContext& context, std::string& answer);

}  // namespace lumavert
