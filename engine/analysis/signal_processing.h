// Signal processing (the PSIG option) on the SIGNAL array S(0) .. S(99), which the detectors, the
// peak and FWHM measurement and the wavefront analysis fill: add, subtract, multiply or divide
// two signals into a third, assign a constant or a mesh parameter, amplify by a gain, print, or
// end. In Step and Zoom mode a print also appends one record to SIGNALS.DAT, with the values of
// the two control-line items TAG1 and TAG2 beside the signal, so that a command file's parameter
// scan can be plotted against its signals.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "engine/core/engine_state.h"

namespace lumavert {

// An assignment answer: S(address) = a constant, or one of NMAX, NMAY, LMAX, LMAY.
struct Assignment {
  int address = 0;
  float value = 0;   // the constant
  std::string word;  // the mesh parameter; empty for a constant
};

// Reads the text of an assignment answer: an address and a constant in free format, or an
// address followed by text whose letters alone (upper-cased) spell a mesh parameter, as in
// "5,NMAX" or "5 n m a x". The failure is the reason, for the abort text.
std::variant<Assignment, std::string> ParseAssignment(std::string_view text);

// One SIGNALS.DAT record: the address in columns 6-7, the signal and the two tag values in 16
// columns each, 8 significant digits.
std::string SignalsRecord(int address, float signal, float tag1, float tag2);

// The PSIG option. Returns 1.
int ProcessSignals(EngineContext& context);

}  // namespace lumavert
