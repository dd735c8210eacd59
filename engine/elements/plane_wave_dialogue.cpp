/*
 * Puts the questions about surfaces, media and frames to a keyboard user or reads their answers
 * from COMMAND.DAT, then records what was settled. The rules in media_rules decide from the
 * indices whether a question applies. Where one does not, its key lines are still read past and
 * the implied answers are still recorded, so the file and the record keep one layout in either
 * case. The entrance answers and the emergent index are inputs to the exit question, so
 * AskEntrance and AskEmergentIndex have to come before AskExit.
 */
#include "engine/elements/plane_wave_dialogue.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "common/media_rules.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {

Spread AskSpread(EngineContext& context, const std::string& prompt, const std::string& echo,
                 const std::string& why) {
  using media_rules::kBeamWord;
  // AskWord hands back one of the two words offered, so whatever is not the beam word here is the
  // spectrum word.
  return AskWord(context, prompt, echo, {kBeamWord, media_rules::kSpectrumWord}, 4, why) ==
                 kBeamWord
             ? Spread::kBeam
             : Spread::kSpectrum;
}

// An index as a refusal names it, with the line of COMMAND.DAT that gave it when one did:
// "Ninc=1.00000000E+09 (line 19 of COMMAND.DAT)".
std::string IndexAndLine(const EngineContext& context, const char* name, float index) {
  // The text is cut at its first colon, which leaves just the place; without a colon find gives
  // npos and the whole text is kept. An index that has no line in the file is named by its value
  // alone.
  const std::optional<std::string> line = LineOfFileNumber(context, index);
  return NamedValue(name, index) + (line ? " (" + line->substr(0, line->find(':')) + ")" : "");
}

// Why a surface is asked for, for a file that holds the word of a surface not asked for (NONE):
// ", asked as Ninc=1.00000000E+09 (line 19 of COMMAND.DAT) exceeds NVIRON=1.00000000", the two
// indices that make it asked and their lines: a file whose index was changed holds its slip
// there, not in the NONE that was right for the indices before. The environment's index, given
// blocks above if at all, is named by its value only.
std::string AskedAs(const EngineContext& context, const char* name, float index,
                    const std::string& exceeds) {
  return ", asked as " + IndexAndLine(context, name, index) + " exceeds " + exceeds;
}

InterfaceKind AskSurface(EngineContext& context, const std::string& prompt,
                         const std::string& echo) {
  using media_rules::kCoatedWord;
  // No `why` is passed, so a refused surface word is reported without the indices that led to the
  // question.
  return AskWord(context, prompt, echo, {media_rules::kBareWord, kCoatedWord}) == kCoatedWord
             ? InterfaceKind::kCoat
             : InterfaceKind::kBare;
}

// A surface the beam crosses: after the guidance `guidance`, how the beam or its spectrum is
// compressed or decompressed, then (after guidance 166) whether the surface is coated.
SurfaceAnswers AskSurfacePair(EngineContext& context, int guidance, const std::string& spreadPrompt,
                              const char* spreadEcho, const std::string& surfacePrompt,
                              const char* surfaceEcho, const std::string& why) {
  if (context.modes.ATTENDED) ShowMessage(context, guidance);
  // The spread is read before the surface because the two key lines stand in that order, the same
  // order in which ImpliedWordPair records them.
  const Spread spread = AskSpread(context, spreadPrompt, spreadEcho, why);
  if (context.modes.ATTENDED) ShowMessage(context, 166);
  return {spread, AskSurface(context, surfacePrompt, surfaceEcho)};
}

// Two key lines whose answers are implied: read past them from COMMAND.DAT, record them.
void ImpliedWordPair(EngineContext& context, const char* echo1, const std::string& word1,
                     const char* echo2, const std::string& word2) {
  // Without these two reads the next question would take a line meant for this pair. The words
  // read are dropped: the record below gets the implied words whatever the file held. At the
  // keyboard there is nothing to read past.
  if (!context.modes.INTERACTIVE) {
    ReadCommandText(context, 4);
    ReadCommandText(context, 4);
  }
  WriteEchoLine(context, echo1, "A4", {word1});
  WriteEchoLine(context, echo2, "A4", {word2});
}

// The first rule the emergent index breaks, as the pair (typed message, file message), or 0.
std::pair<int, int> EmergentRefusal(const MediaIndices& m, float nemerg, bool reflection) {
  using media_rules::EmergentFit;
  // The first number is for a typed index, the second for one from the file. A fitting index falls
  // out of the switch to the pair of zeros, which AskEmergentIndex takes as acceptance, so no real
  // message here may be numbered 0.
  switch (media_rules::EmergentIndexFits(m.nviron, m.ninc, m.nsub, nemerg, reflection)) {
    case EmergentFit::kDenserThanIncidence:
      return {1010, 1012};
    case EmergentFit::kNeitherIncidenceNorEnvironment:
      return {1014, 1016};
    case EmergentFit::kDenserThanSubstrate:
      return {1018, 1020};
    case EmergentFit::kFits:
      break;
  }
  return {0, 0};
}

}  // namespace

std::string SpreadWord(Spread s) {
  return s == Spread::kBeam ? "BEAM" : s == Spread::kSpectrum ? "SPEC" : "NONE";
}

std::string SurfaceWord(InterfaceKind k) { return k == InterfaceKind::kCoat ? "COAT" : "BARE"; }

std::string SurfaceText(InterfaceKind k) {
  return k == InterfaceKind::kCoat ? "AR coated" : "bare";
}

// Tells only the beam from the rest: kNone also gives "spectrum", unlike in SpreadWord, which has
// a word for it.
std::string SpreadText(Spread s) { return s == Spread::kBeam ? "beam" : "spectrum"; }

std::string AskWord(EngineContext& context, const std::string& prompt, const std::string& echo,
                    std::initializer_list<const char*> choices, int width, const std::string& why) {
  std::string word;
  // Each answer is stored before it is compared, so that the refusal can quote a bad word and the
  // function can return the accepted one.
  const auto known = [&word, choices](const std::string& answer) {
    word = answer;
    for (const char* c : choices) {
      if (answer == c) return true;
    }
    return false;
  };
  std::string expected;
  for (const char* c : choices) expected += (expected.empty() ? "" : " or ") + std::string(c);
  ReadKeyword(context,
              {.prompt = prompt,
               .echo = echo,
               .echoFormat = "A" + std::to_string(width),
               .check = known,
               .checkFileValues = true,
               .onFileRefusal =
                   [&word, expected, &why](EngineContext& c) {
                     // `why` brings its own leading comma and gets a closing one here. With NONE
                     // in the file for a BEAM/SPEC question this reads: Unknown word "NONE" (BEAM
                     // or SPEC expected), asked as Ninc=... exceeds NVIRON=...,
                     RefuseCommandValue(c, "Unknown word \"" + word + "\" (" + expected +
                                               " expected)" + (why.empty() ? "" : why + ","));
                   }},
              width);
  return word;
}

SurfaceAnswers AskEntrance(EngineContext& context, const MediaIndices& media) {
  if (!media_rules::CompressAsked(media.ninc, media.nviron)) {
    ImpliedWordPair(context, "Compress incident", "NONE", "Entrance surface", "BARE");
    // The default answers are kNone and kBare, the same as the two words just recorded; the pair
    // must stay in step.
    return {};
  }
  return AskSurfacePair(
      context, 1052, "\n     Compress incident beam or its angular spectrum (BEAM/SPEC)? ",
      "Compress incident", "     Is surface of incidence medium bare or AR-coated (BARE/COAT)? ",
      "Entrance surface", AskedAs(context, "Ninc", media.ninc, NamedValue("NVIRON", media.nviron)));
}

float AskEmergentIndex(EngineContext& context, const std::string& prompt, const MediaIndices& media,
                       bool reflection) {
  const bool asked = media_rules::EmergentIndexAsked(reflection, media.ninc, media.nsub);
  float nemerg = 1.0f;
  if (!asked) {
    if (!context.modes.INTERACTIVE) ReadCommandValue(context);
  } else {
    // An index is checked twice: by itself inside ReadReal, then against the media. Only a typed
    // index that fails the second check comes round again.
    for (;;) {
      nemerg = ReadReal(
          context,
          {.prompt = prompt,
           .check = [](const float& v) { return media_rules::EmergentIndexAccepted(v); },
           .checkFileValues = true,
           .onFileRefusal = CommandValueRefusal("The emergent environment's index is below 1")});
      const auto [typed, filed] = EmergentRefusal(media, nemerg, reflection);
      if (typed == 0) break;
      if (!context.modes.INTERACTIVE) {
        // The session log says why; the run ends naming the line.
        ShowMessage(context, filed);
        // The loop relies on this call ending the run. Were it to return, the typed message would
        // follow and the next line of the file would be read as the index.
        RefuseCommandValue(context, "The emergent environment's index " + NamedValue("n", nemerg) +
                                        " does not fit the media");
      }
      ShowMessage(context, typed);
    }
    KeepEnvironmentLine(context, nemerg);
  }
  WriteEchoLine(context, "Emergent environment's n", "1P, G16.8", {nemerg});
  return nemerg;
}

ExitAnswers AskExit(EngineContext& context, const MediaIndices& media, bool reflection,
                    float nemerg, const SurfaceAnswers& entry) {
  // These are the implied answers, recorded at the end unless a question below replaces them. In
  // transmission they are NONE and BARE, whatever the entrance was.
  ExitAnswers exit{Spread::kNone, reflection ? entry.surface : InterfaceKind::kBare};
  if (reflection) {
    if (media_rules::DecompressAsked(true, media.nviron, media.ninc, media.nsub, nemerg)) {
      const SurfaceAnswers asked = AskSurfacePair(
          context, 1055, "\n     Decompress reflected beam or its angular spectrum (BEAM/SPEC)? ",
          "Decompress emergent", "     Is exit surface bare or AR-coated (BARE/COAT)? ",
          "Exit surface", AskedAs(context, "Ninc", media.ninc, IndexAndLine(context, "n", nemerg)));
      return {asked.spread, asked.surface};
    }
    // With NVIRON=1, Ninc=1.5 and an emergent index of 1, when no question was asked, an entry
    // compressed as BEAM is decompressed as BEAM through the entrance surface. The comparison is
    // exact, so an index differing in its last digit leaves the spread at NONE.
    if (media.ninc > media.nviron && media.nviron == nemerg) {
      exit.decompress = entry.spread;
      if (context.modes.ATTENDED) ShowMessage(context, 1056);
    }
  } else if (media_rules::DecompressAsked(false, media.nviron, media.ninc, media.nsub, nemerg)) {
    const SurfaceAnswers asked = AskSurfacePair(
        context, 1058, "\n     Decompress transmitted beam or its angular spectrum (BEAM/SPEC)? ",
        "Decompress emergent", "     Is the substrate bottom bare or AR-coated (BARE/COAT)? ",
        "Exit surface", AskedAs(context, "Nsub", media.nsub, IndexAndLine(context, "n", nemerg)));
    return {asked.spread, asked.surface};
  }
  ImpliedWordPair(context, "Decompress emergent", SpreadWord(exit.decompress), "Exit surface",
                  SurfaceWord(exit.surface));
  return exit;
}

std::array<float, 3> AskOrientation(EngineContext& context, const std::string& prompt,
                                    const char* echo, float thetaLimit, bool thetaClosed) {
  return ReadRealTriple(context,
                        {.prompt = prompt,
                         .echo = echo,
                         .check = [thetaLimit, thetaClosed](const std::array<float, 3>& v) {
                           // With a limit of 90 left open, 89.99 passes and 90 does not; with 180
                           // closed, 180 itself passes. Phi and Psi of 360 are refused, as 0 gives
                           // the same orientation. A NaN fails every comparison.
                           const bool theta =
                               v[0] >= 0 && (thetaClosed ? v[0] <= thetaLimit : v[0] < thetaLimit);
                           return theta && v[1] >= 0 && v[1] < 360 && v[2] >= 0 && v[2] < 360;
                         }});
}

FrameAngles AskFrames(EngineContext& context, const FrameQuestions& q) {
  FrameAngles angles;
  if (context.modes.ATTENDED) ShowMessage(context, q.guidance);
  // The element's polar angle stays below 90 degrees, while the emergent one below may reach 180,
  // which lets that axis point backwards.
  angles.element = AskOrientation(context, q.prompt, q.echo, 90, false);
  LogValues(context, q.logFormat, {angles.element[0], angles.element[1], angles.element[2]});
  if (context.modes.ATTENDED) ShowMessage(context, 170);
  angles.emergent = AskOrientation(
      context, "     Orientation of emergent system (Theta1,Phi1,Psi1): ", "Emergent Theta,Phi,Psi",
      180, true);
  LogValues(context, q.emergentLogFormat,
            {angles.emergent[0], angles.emergent[1], angles.emergent[2]});
  return angles;
}

std::string ReadFileName(EngineContext& context, const std::string& prompt,
                         std::string_view extension) {
  const std::optional<std::string> file = AskTypedFileName(context, prompt, extension);
  // The ending is removed by length without being compared, so the name returned must already end
  // in `extension`: "ABCD.EXT" with ".EXT" keeps 8 - 4 = 4 characters.
  return file ? file->substr(0, file->size() - extension.size()) : "";
}

// From n1=1 into n2=1.5 a bare surface gives 2/2.5 = 0.8 and a coated one sqrt(1/1.5), about
// 0.816. Going back, the factors are 3/2.5 = 1.2 and about 1.225, so the round trip is 0.96 for
// bare and 1 for coated. The order of the indices therefore matters: n1 is the side the beam comes
// from.
float BeamCrossingFactor(InterfaceKind kind, float n1, float n2) {
  return kind == InterfaceKind::kBare ? 2 * n1 / (n1 + n2) : std::sqrt(n1 / n2);
}

}  // namespace lumavert
