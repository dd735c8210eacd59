// The rules of the media a plane-wave element's beam crosses (GRAT and MLYR): which of the
// "Compress incident", "Emergent environment's n" and "Decompress emergent" questions are asked,
// and the answers they take. One definition, which the engine applies as it reads the block and
// the front end applies to the block where it is typed. A question not asked is read past: its
// line holds the word the engine records (NONE, BARE), and any other is taken all the same.
#pragma once

#include <string_view>

namespace lumavert::media_rules {

// Entering a medium of incidence denser than the environment NVIRON compresses the beam or its
// angular spectrum: the "Compress incident" question is asked.
inline bool CompressAsked(float ninc, float nviron) { return ninc > nviron; }
// The emergent environment's index is asked when the beam leaves a denser medium: in reflection
// the medium of incidence, in transmission the substrate.
inline bool EmergentIndexAsked(bool reflection, float ninc, float nsub) {
  return reflection ? ninc > 1 : nsub > 1;
}
// An emergent environment's index: at least 1.
inline bool EmergentIndexAccepted(float nemerg) { return nemerg >= 1; }
// Whether the emergent index `nemerg` fits the media. A reflected beam emerges into no denser
// medium than the medium of incidence, and stays within it or emerges into the environment; a
// transmitted beam emerges into no denser medium than the substrate.
enum class EmergentFit {
  kFits,
  kDenserThanIncidence,
  kNeitherIncidenceNorEnvironment,
  kDenserThanSubstrate
};
inline EmergentFit EmergentIndexFits(float nviron, float ninc, float nsub, float nemerg,
                                     bool reflection) {
  if (reflection && nemerg > ninc) return EmergentFit::kDenserThanIncidence;
  if (reflection && ninc != nviron && nviron != nemerg && ninc != nemerg) {
    return EmergentFit::kNeitherIncidenceNorEnvironment;
  }
  if (!reflection && nemerg > nsub) return EmergentFit::kDenserThanSubstrate;
  return EmergentFit::kFits;
}
// Leaving the denser medium into the emergent environment decompresses the beam or its spectrum:
// the "Decompress emergent" question is asked. In reflection only when the medium of incidence is
// the environment itself (else the entrance's answer is taken back on the way out).
inline bool DecompressAsked(bool reflection, float nviron, float ninc, float nsub, float nemerg) {
  return reflection ? nviron == ninc && ninc > nemerg : nsub > nemerg;
}
// The answers to a compress or decompress question (the beam, its angular spectrum) and to an
// entrance or exit surface question (bare, AR-coated).
inline constexpr const char* kBeamWord = "BEAM";
inline constexpr const char* kSpectrumWord = "SPEC";
inline constexpr const char* kBareWord = "BARE";
inline constexpr const char* kCoatedWord = "COAT";
inline bool SpreadWordAccepted(std::string_view word) {
  return word == kBeamWord || word == kSpectrumWord;
}
inline bool SurfaceWordAccepted(std::string_view word) {
  return word == kBareWord || word == kCoatedWord;
}

}  // namespace lumavert::media_rules
