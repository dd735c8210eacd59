// Answers the parameter kit does not cover: several values of mixed kinds typed on one keyboard
// line (the command file keeps them on value lines of their own), and the end of a command-file
// run over a value that would leave an option undefined.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/beam_rules.h"
#include "engine/core/engine_state.h"
#include "engine/platform/list_directed.h"

namespace lumavert {

// Interactive: writes the prompt, reads one keyboard line and hands it to `accept`, which reads
// its values and says whether they are taken; asks again until they are.
void AskUntilAccepted(EngineContext& context, std::string_view prompt,
                      const std::function<bool(ListDirectedReader&)>& accept);

// Reads every value from the line; true when each one received a value.
template <typename... T>
bool ReadEvery(ListDirectedReader& reader, T&... values) {
  (reader.Read(values), ...);
  return reader.Result().ok() && reader.Result().filled == static_cast<int>(sizeof...(T));
}

// Ends the run over the value just read from COMMAND.DAT: "ABORT: <what> in line N of ...".
[[noreturn]] void RefuseCommandValue(EngineContext& context, std::string_view what);

// The same for values that two lines hold together (GRAT's corners, XOBJ's plate): the line
// numbered `firstLine` is named beside the one just read, "ABORT: <what>, in line M and line N
// of ...".
[[noreturn]] void RefuseCommandValues(EngineContext& context, std::string_view what, int firstLine);

// The same as a refusal handler for the parameter kit's questions.
std::function<void(EngineContext&)> CommandValueRefusal(std::string what);

// The same with the text made when the run ends, after the check has seen the values.
std::function<void(EngineContext&)> CommandValueRefusalAs(std::function<std::string()> describe);

// True for an interactive answer; a command-file value passes (its check is the caller's).
inline bool AcceptedIfTyped(const EngineContext& context, bool accepted) {
  return !context.modes.INTERACTIVE || accepted;
}

// The check of a (length, angle) answer such as (R0,Theta) or (RA,THETA): a positive length, and
// for a typed answer an angle of 0 to 360 degrees.
inline std::function<bool(const std::array<float, 2>&)> PositiveLengthAndAngle(
    const EngineContext& context) {
  return [&context](const std::array<float, 2>& v) {
    return beam_rules::PositiveLength(v[0]) && AcceptedIfTyped(context, v[1] >= 0 && v[1] <= 360);
  };
}

}  // namespace lumavert
