/*
 * Upper-cases and left-justifies an answer in place, stopping at the first character outside the
 * accepted set.
 */
#include "engine/core/answer_check.h"

#include <cctype>
#include <string_view>

#include "common/text.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"

namespace lumavert {

bool IsAcceptedAnswerCharacter(char c) {
  static constexpr std::string_view kAccepted = " ()*+,-./=";
  const unsigned char u = static_cast<unsigned char>(c);
  return c == '\0' || std::isdigit(u) || (c >= 'A' && c <= 'Z') ||
         kAccepted.find(c) != std::string_view::npos;
}

int NormalizeAnswer(EngineContext& context, std::string& answer) {
  if (OnlySpaces(answer)) return 0;
  const std::size_t length = answer.size();
  answer = std::string(TrimLeadingSpaces(answer));
  const std::size_t written = TrimTrailingSpaces(answer).size();
  // Restores the caller's length, so "  ab " becomes "AB   "; only the two written characters then
  // need checking.
  answer.resize(length, ' ');
  for (std::size_t i = 0; i < written; ++i) {
    char& c = answer[i];
    c = UpperAscii(c);
    if (IsAcceptedAnswerCharacter(c)) continue;
    if (context.modes.INTERACTIVE) {
      ShowMessage(context, 16);
      // The answer is left partly upper-cased here, up to and including the refused character.
      return 1;
    }
    ShowMessage(context, 17);
    EndSession(context, kExitFatalInput);
  }
  return 0;
}

}  // namespace lumavert
