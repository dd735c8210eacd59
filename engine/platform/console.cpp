/*
 * Sends a record as two Write calls, so backends need only Write.
 */
#include "engine/platform/console.h"

namespace lumavert {

void Console::WriteRecord(Window window, std::string_view record) {
  Write(window, record);
  Write(window, "\n");
}

}  // namespace lumavert
