// The questions the elements acting on plane waves share (the multilayer option and the
// diffraction grating): how the beam crosses the top surface of the medium of incidence and the
// exit surface, the index of the emergent environment with its rules, the two Euler frames, and
// four-character file names typed at the keyboard. Each option logs the answers in its own
// layout; these helpers ask, check and record them.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"
#include "engine/elements/interface_transmission.h"

namespace lumavert {

// How a surface between media of different index is crossed: not at all (NONE), with the beam
// compressed or decompressed (BEAM), or plane wave by plane wave (SPEC).
enum class Spread { kNone, kBeam, kSpectrum };

std::string SpreadWord(Spread s);          // NONE, BEAM, SPEC
std::string SurfaceWord(InterfaceKind k);  // BARE, COAT
std::string SpreadText(Spread s);          // "beam", "spectrum" (for the logs)
std::string SurfaceText(InterfaceKind k);  // "bare", "AR coated"

// A word of `width` characters from `choices`, asked with `prompt`; a word from COMMAND.DAT that
// is none of them ends the run naming it and its line, and `why` (", asked as ...") when a value
// read before makes the question asked at all.
std::string AskWord(EngineContext& context, const std::string& prompt, const std::string& echo,
                    std::initializer_list<const char*> choices, int width = 4,
                    const std::string& why = "");

struct SurfaceAnswers {
  Spread spread = Spread::kNone;
  InterfaceKind surface = InterfaceKind::kBare;
};

// The media the beam meets: the environment NVIRON it comes from, the medium of incidence Ninc,
// the substrate Nsub (transmission) and the emergent environment.
struct MediaIndices {
  float nviron = 1, ninc = 1, nsub = 1;
};

// Entering the medium of incidence: asked when it is denser than the environment (the key lines
// "Compress incident" and "Entrance surface"); otherwise NONE and BARE, whose two key lines a
// command file still carries and which are recorded all the same.
SurfaceAnswers AskEntrance(EngineContext& context, const MediaIndices& media);

// The index of the emergent environment, asked with `prompt` when the medium the beam leaves is
// denser than vacuum (1 otherwise, its key line read and ignored), checked against the rules of
// messages 1010 to 1020 and recorded as "Emergent environment's n".
float AskEmergentIndex(EngineContext& context, const std::string& prompt, const MediaIndices& media,
                       bool reflection);

// Leaving towards the emergent environment: the key lines "Decompress emergent" and "Exit
// surface". For reflection the exit surface is the entrance surface (`entry.surface` is kept
// unless the exit question replaces it) and the way back undoes the entry's compression when the
// beam returns to its own environment.
struct ExitAnswers {
  Spread decompress = Spread::kNone;
  InterfaceKind surface = InterfaceKind::kBare;  // the surface the beam leaves through
};
ExitAnswers AskExit(EngineContext& context, const MediaIndices& media, bool reflection,
                    float nemerg, const SurfaceAnswers& entry);

// An orientation (Theta, Phi, Psi) in degrees. Typed answers must have 0 <= Theta < thetaLimit
// (<= when `thetaClosed`) and Phi, Psi in [0, 360); command-file values are taken as they are.
std::array<float, 3> AskOrientation(EngineContext& context, const std::string& prompt,
                                    const char* echo, float thetaLimit, bool thetaClosed);

// The element's frame and the emergent frame, each asked after its guidance (the emergent one
// after 170) and logged with the option's own layout (three F6.2 angles each).
struct FrameQuestions {
  int guidance;
  std::string prompt;
  const char* echo;
  std::string logFormat;
  std::string emergentLogFormat;
};
struct FrameAngles {
  std::array<float, 3> element{}, emergent{};
};
FrameAngles AskFrames(EngineContext& context, const FrameQuestions& q);

// A four-character file name typed at the keyboard: the stem of "XXXX" + `extension` in
// capitals (ShortFileName), asked again while AcceptFileName refuses it; empty for a blank
// answer.
std::string ReadFileName(EngineContext& context, const std::string& prompt,
                         std::string_view extension);

// The factor of a beam compressed through a flat surface from index n1 into n2, or
// decompressed back: Fresnel's normal-incidence transmission for a bare surface, the
// power-keeping factor for a coated one.
float BeamCrossingFactor(InterfaceKind kind, float n1, float n2);

}  // namespace lumavert
