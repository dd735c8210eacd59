// The option messages by family, each built by OptionMessageFamily(). Each family file builds
// its entries with the steps and layout rules of message_layout.h.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/message_layout.h"

namespace lumavert {

using MessageEntries = std::vector<MessageEntry>;

// The wave-optics options: BEAM, the aberrations, the mesh dialog, MODE, MASK, PROP, CSYS, RSCL,
// FLTR, the longitudinal component, XTRC and INTF.
MessageEntries WaveOpticsMessageEntries();
// The optical elements: lenses, grating, mirror, biprism, polarization element, multilayer,
// optical disk and external object.
MessageEntries ElementMessageEntries();
// Geometric optics (RAYS, GEOP) and analysis and output (PLOT, DTCT, PSIG, MEAS, SAVE, READ,
// FMAN, WAVE, FDTD).
MessageEntries RayAndOutputMessageEntries();

// Helpers shared by the family files.

// Collects a family's entries: add(id, {steps...}).
class EntryTable {
 public:
  void operator()(int id, std::vector<MessageStep> steps) {
    entries_.push_back({id, std::move(steps)});
  }
  MessageEntries Take() { return std::move(entries_); }

 private:
  MessageEntries entries_;
};

// The same text in the dialogue window and in SESSION.DAT, after the tone when asked.
std::vector<MessageStep> ShownAndLogged(const MessageText& text, bool tone = false);
// Lines written as given, then asterisks as long as the longest line (from its indent), then
// an empty record.
MessageText UnderlinedLines(std::initializer_list<std::string_view> lines,
                            int indent = kTextIndent);
// A one-line note: an empty record and the text from column 6, or further left when it is too
// long for that.
MessageText Note(std::string_view text);
// The opening of the notes that lengths now carry the units of the vacuum wavelength, up to and
// including the value of LAMBDA.
std::string NonStandardUnitsOpening(float lambda);

}  // namespace lumavert
