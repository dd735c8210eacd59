#include "engine/core/answer_check.h"

#include <cctype>
#include <string_view>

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
  const std::size_t length = answer.size();
  const std::size_t first = answer.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  answer = answer.substr(first);
  answer.resize(length, ' ');
  const std::size_t last = answer.find_last_not_of(' ');
  for (std::size_t i = 0; i <= last; ++i) {
    char& c = answer[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (IsAcceptedAnswerCharacter(c)) continue;
    if (context.modes.INTERACTIVE) {
      ShowMessage(context, 16);
      return 1;
    }
    ShowMessage(context, 17);
    EndSession(context, kExitFatalInput);
  }
  return 0;
}

}  // namespace lumavert
