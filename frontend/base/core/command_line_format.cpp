/*
 * Builds fixed-width text lines that end in a '#', optionally followed by a label number. The key
 * and subkey lines are put together from Field, which both cuts and pads, so their '#' stays in
 * one column whatever the texts' lengths.
 */
#include "frontend/base/core/command_line_format.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"

namespace lumavert::fe {
namespace {

// printf's "%*.*s" takes an int precision and a NUL-terminated text; string_view has neither.
std::string Field(std::string_view text, int width, bool leftJustified) {
  // The precision is replaced by this cut; the width in the format then only pads.
  const std::string cut(text.substr(0, static_cast<size_t>(width)));
  return FormatC(leftJustified ? "%-*s" : "%*s", width, cut.c_str());
}

}  // namespace

bool IsValidLabel(int label) { return label >= kFirstLabel && label <= kLastLabel; }

std::string FormatLabelSuffix(int label) {
  return IsValidLabel(label) ? FormatC("%d", label) : std::string();
}

std::string WriteLabelSuffix(int label, std::string_view line) {
  if (label > kLastLabel) {
    // The line without its padding and '#', so the log stays readable.
    const std::string_view text = line.substr(0, line.find_last_not_of(" #") + 1);
    // Labels below kFirstLabel get no suffix either, but without a message.
    LogMessage(kLogError, FormatC("Label %d is above %d and is not written: ", label, kLastLabel) +
                              std::string(text));
  }
  return FormatLabelSuffix(label);
}

std::string FormatPromptField(std::string_view prompt) {
  return Field(prompt, kPromptWidth, false) + ":";
}

std::string FormatKeyLine(std::string_view heading, std::string_view key, std::string_view unit) {
  const std::string units = "(Units=" + std::string(unit) + ")";
  // 30 and 18 add up to the 48 of FormatSubkeyLine, which keeps both kinds of line aligned.
  return FormatPromptField(heading) + " " + Field(key, 30, true) + Field(units, 18, false) + "#";
}

std::string FormatSubkeyLine(std::string_view subheading, std::string_view subkey) {
  return FormatPromptField(subheading) + " " + Field(subkey, 48, true) + "#";
}

std::string FinishParameterLine(std::string text, int label) {
  // Longer text is not cut, so its '#' moves right.
  if (text.size() < kHashColumn - 1) text.resize(kHashColumn - 1, ' ');
  text += "#";
  return text + WriteLabelSuffix(label, text);
}

}  // namespace lumavert::fe
