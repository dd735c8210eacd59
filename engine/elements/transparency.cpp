// Intensities are interpolated and the transmission formed in single precision, as the plate is
// kept; the exposure's exponent is taken per pixel.
#include "engine/elements/transparency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/file_name_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/object_option.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/longitudinal_component.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {
// Starting value for the smallest intensity, with its negative starting the largest, so the first
// exposed pixel replaces both. ExposePlate turns the pair into 0 and 0 when no pixel was exposed.
constexpr float kStartMinimum = 3.402823e38f;
// Limit on the summed relative differences of the two side lengths in Fits. Lengths are divided by
// NVIRON when saved and multiplied by it when loaded, so single-precision rounding, about 1e-7 in
// relative terms, must not count as a different plate.
constexpr double kFitTolerance = 1e-6;

// The shortest text that reads back as the value.
std::string ShortNumber(float value) {
  char text[32];
  // to_chars writes no terminating null, so the string is built from the end pointer it returns.
  // 32 characters are more than the shortest form of any float needs.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The plate must fit the mesh because it is exposed, multiplied and developed in AZ at indices
// 1..NX, 1..NY. A NaN length fails the comparison with 0 and is refused like a negative one.
bool PlateSizesValid(const MESH& mesh, float lx, float ly, int nx, int ny) {
  return lx > 0 && ly > 0 && nx > 0 && ny > 0 && nx <= mesh.NMAX && ny <= mesh.NMAY;
}

// LX, LY typed as reals and NX, NY as integers on one line; from COMMAND.DAT two value lines, the
// counts as reals cut toward zero. Counts beyond the mesh, or sizes that are not positive, are
// refused at the keyboard and end a command-file run naming them.
Plate AskPlateSize(EngineContext& context) {
  const std::string prompt = "\n     Plate dimensions and number of pixels (LX,LY,NX,NY): ";
  const MESH& mesh = context.mesh;
  Plate plate;
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, prompt, [&](ListDirectedReader& reader) {
      return ReadEvery(reader, plate.LX, plate.LY, plate.NX, plate.NY) &&
             PlateSizesValid(mesh, plate.LX, plate.LY, plate.NX, plate.NY);
    });
  } else {
    Console& console = *context.io.console;
    console.Write(Window::kDialogue, prompt);
    const std::array<float, 2> lengths = ReadCommandValuePair(context);
    // Taken between the two reads, so that a refusal carries the line of the lengths rather than
    // that of the counts.
    const int lengthsLine = CommandLineNumber(context);
    const std::array<float, 2> counts = ReadCommandValuePair(context);
    plate.LX = lengths[0];
    plate.LY = lengths[1];
    // The cut comes before the range check, so a count of 0.9 becomes 0 and is refused, while 64.7
    // is used as 64.
    plate.NX = TruncateToInteger(context, counts[0]);
    plate.NY = TruncateToInteger(context, counts[1]);
    // Shown before the check, so the values stand in the dialogue even when the run ends on them.
    console.WriteRecord(Window::kDialogue, ShownValue(plate.LX) + ShownValue(plate.LY) +
                                               ShownValue(plate.NX) + ShownValue(plate.NY));
    if (!PlateSizesValid(mesh, plate.LX, plate.LY, plate.NX, plate.NY)) {
      RefuseCommandValues(
          context,
          "Plate LX=" + ShortNumber(plate.LX) + ", LY=" + ShortNumber(plate.LY) +
              ", NX=" + std::to_string(plate.NX) + ", NY=" + std::to_string(plate.NY) +
              ": the lengths must be positive and the pixels 1 to " + std::to_string(mesh.NMAX) +
              " along X, 1 to " + std::to_string(mesh.NMAY) + " along Y (the mesh)",
          lengthsLine);
    }
  }
  return plate;
}

// One letter typed as one of `letters`; from COMMAND.DAT any letter, as it stands.
std::string AskLetter(EngineContext& context, const std::string& prompt, const char* letters) {
  return ReadKeyword(context, {.prompt = prompt, .check = IsOneOf(letters)}, 1);
}

// The intensity the plate is exposed to, with or without the Z component: the letter as given
// (any letter but Y leaves it out), N when it cannot be computed. The log says which was done.
std::string AskZComponent(EngineContext& context) {
  ShowMessage(context, context.beamst.AZON ? 1132 : 1134);
  std::string letter = AskLetter(context, "     Include Z-component of polarization (Y/N)? ", "YN");
  // The component is computed only when it is not already present. AZON is read again after the
  // attempt, because it is the sign of whether the computation succeeded; if it is still off, the
  // answer falls back to N and ExposePlate uses AX and AY alone.
  if (letter == "Y" && !context.beamst.AZON) {
    ComputeLongitudinalComponent(context);
    if (!context.beamst.AZON) {
      ShowMessage(context, 702);
      letter = "N";
    }
  }
  return letter;
}

// The message follows the corrected letter from AskZComponent, so a Y that could not be met is
// reported as N. An unexposed plate is no error: it shows Imin = Imax = 0 with a note, and the
// pass goes on.
void ReportExposure(EngineContext& context, const std::string& letter, const ExposureRange& range) {
  ShowMessage(context, letter == "Y" ? 704 : 706);
  ShowAndLogValues(
      context, "5X, 34(\"_\"), /, 5X, \"Imin=\", E11.5, \", Imax=\", E11.5, /, 5X, 34(\"_\"), /",
      {range.min, range.max});
  if (!range.exposed) {
    ShowAndLog(context,
               "     No plate pixel lies inside the aperture and on the mesh: the plate is "
               "unexposed");
  }
}

// The answer of the film question: FILM, an earlier transparency that exists, or (in a command
// file) a missing one, which exposes blank film after a warning.
struct Film {
  std::string file;      // "FILM    ", "XXXX.DAT" or empty for blank film without a key line
  bool recorded = true;  // the answer has a key line
};

// Both lengths must already be in wavelengths of the environment, as plate.LX and plate.LY are.
// The two relative differences share one tolerance: against a plate 100 by 100, an earlier one
// 100.001 by 100 gives 1e-5 and is refused. The pixel counts must match exactly, since the two
// plates are multiplied pixel by pixel with no interpolation.
bool Fits(const Plate& plate, const ObjectHeader& earlier, float lx2, float ly2) {
  const double misfit = std::fabs(static_cast<double>(lx2) / plate.LX - 1.0) +
                        std::fabs(static_cast<double>(ly2) / plate.LY - 1.0);
  return !(misfit > kFitTolerance) && earlier.NX == plate.NX && earlier.NY == plate.NY;
}

// Multiplies the exposed plate by an earlier transparency. Returns a result when the pass ends
// here (a cancel), nothing when it goes on; `again` asks the film question again.
std::optional<int> ExposeOnTransparency(ObjectOption& option, const Plate& plate,
                                        const std::string& file, float& frqmax, bool& again) {
  EngineContext& context = option.Context();
  // Held in an optional so that the reader can be created inside the try block and still be used
  // after it, first for the header and later for the rows.
  std::optional<ObjectFileReader> reader;
  try {
    reader.emplace(option.OpenObjectFile(file));
  } catch (const FileError& error) {
    return option.DataError(file, error.what());
  }
  const ObjectHeader earlier = reader->Header();
  // The file holds the lengths divided by the NVIRON present when it was saved. Multiplying by the
  // present NVIRON gives wavelengths of the environment, the unit of the plate just asked for.
  const float lx2 = earlier.LX * context.beamst.NVIRON;
  const float ly2 = earlier.LY * context.beamst.NVIRON;
  ShowAndLogValues(context,
                   "5X, 66(\"_\"), /, 5X, \"Loading previously-recorded transparency from \", A6, "
                   "\" file \", A8, /, 5X, \"(LX,LY)=(\", E11.5, \", \", E11.5, \")\", 10X, "
                   "\"(NX,NY)=(\", I5, \", \", I5, \")\", /, 5X, 66(\"_\"), /",
                   {EncodingWord(reader->Encoding()), file, lx2, ly2, earlier.NX, earlier.NY});
  if (!Fits(plate, earlier, lx2, ly2)) {
    // At the keyboard a misfit only sends the caller back to the film question, with the plate in
    // AZ still as it was. A command file has nobody to ask again, so there the session ends.
    if (context.modes.INTERACTIVE) {
      context.io.console->Tone();
      ShowComposedBox(context, " Unacceptable Parameters", BoxKind::kOkInformation,
                      "The transparency recorded in " + file +
                          " does not\n have the correct dimensions/number of pixels");
      again = true;
      return std::nullopt;
    }
    ShowAndLogValues(context,
                     "/, 5X, \"ABORT: The transparency recorded in \", A, \" does not have the\", "
                     "/, 12X, \"correct dimensions and/or number of pixels.\", /, 5X, 62(\"*\"), /",
                     {file});
    EndSession(context, kExitFatalInput);
  }
  // Only a transparency that is used adds its frequencies.
  frqmax = std::min(0.99f, BoundedFrequency(earlier.FRQMAX) + frqmax);
  ShowMessage(context, 45);
  // All rows are read before AZ is touched, so a file that fails half-way leaves no partly
  // multiplied plate.
  std::vector<Complex> rows;
  try {
    rows = reader->ReadRows(plate.NX > plate.NY ? plate.NX : plate.NY);
  } catch (const FileError& error) {
    return option.DataError(file, error.what());
  }
  ComplexArray& az = context.arrays.AZ;
  // Multiplying transmissions adds the exposures: magnitudes multiply and phases add, so 0.5 at 30
  // degrees on 0.5 at 15 degrees gives 0.25 at 45 degrees. The rows are packed NX values apiece,
  // hence row n starts at (n - 1) NX; elements of AZ beyond the plate are left alone.
  for (int n = 1; n <= plate.NY; ++n) {
    const Complex* row = rows.data() + static_cast<std::size_t>(n - 1) * plate.NX;
    for (int m = 1; m <= plate.NX; ++m) az(m, n) *= row[m - 1];
  }
  return std::nullopt;
}

// The film question, asked until it has an answer that can be used. A result ends the pass.
std::optional<int> ChooseFilm(ObjectOption& option, const Plate& plate, float& frqmax, Film& film) {
  EngineContext& context = option.Context();
  for (;;) {
    const std::string answer = ReadKeyword(
        context,
        {.prompt = "\n     Expose blank FILM or previously-recorded FILE.DAT (FILM/XXXX)? ",
         .check = [](const std::string& a) { return a != "    "; }},
        4);
    // Tested before the answer is made into a file name, so FILM always means blank film, even if
    // a FILM.DAT exists.
    if (answer == "FILM") {
      film.file = "FILM    ";
      return std::nullopt;
    }
    const std::string file = ShortFileName(answer, ".DAT");
    if (!AcceptFileName(context, file, ".DAT")) continue;
    // A missing file is asked for again at the keyboard, while a command file carries on with
    // blank film. That film is marked as not recorded, and CreateTransparency then writes no key
    // line for it.
    if (!option.Exists(file)) {
      if (context.modes.INTERACTIVE) {
        context.io.console->Tone();
        ShowComposedBox(context, "Error", BoxKind::kOkWarning, file + " does not exist");
        continue;
      }
      ShowAndLogValues(context,
                       "/, 5X, 62(\"*\"), /, 5X, \"Warning: \", A, \" cannot be found; blank film "
                       "exposed instead.\", /, 5X, 62(\"*\"), /",
                       {file});
      film = {file, false};
      return std::nullopt;
    }
    // There are three ways back from the exposure: a result, which ends the pass; again, which
    // repeats the question; or neither, which means the earlier plate has been multiplied in. The
    // file name is kept only in the last case.
    bool again = false;
    if (const std::optional<int> ended = ExposeOnTransparency(option, plate, file, frqmax, again)) {
      return ended;
    }
    if (again) continue;
    film.file = file;
    return std::nullopt;
  }
}

// The save name; typed, an existing file is overwritten only after a blank answer.
std::string AskSaveName(ObjectOption& option) {
  EngineContext& context = option.Context();
  std::string file = AskShortFileName(
      context, "     To save the object in FILE.DAT enter a filename (XXXX): ", ".DAT");
  // A name from a command file is returned without this existence check, since nobody is there to
  // confirm an overwrite.
  if (!context.modes.INTERACTIVE) return file;
  Console& console = *context.io.console;
  // A replacement name goes through the same test, so the loop ends only on a name not yet in use
  // or on an empty answer, which keeps the existing name and lets its file be overwritten.
  while (option.Exists(file)) {
    console.Tone();
    const std::optional<std::string> other =
        AskTypedFileName(context,
                         "\n     " + file +
                             " already exists. Enter another filename or press RETURN\n"
                             "     to overwrite the existing file (XXXX): ",
                         ".DAT");
    if (!other) break;
    file = *other;
  }
  return file;
}

// A typed A or B; a command file's other letter ends the run naming it.
ObjectEncoding AskEncoding(EngineContext& context, const std::string& file) {
  const std::string letter =
      AskLetter(context, "     Save " + file + " as ASCII or Binary file (A/B)? ", "AB");
  if (letter == "A") return ObjectEncoding::kAscii;
  if (letter == "B") return ObjectEncoding::kBinary;
  // Reached only with some other letter from a command file. No return follows, so this call must
  // not come back.
  RefuseCommandValue(context, "The encoding letter \"" + letter + "\" is neither A nor B");
}

}  // namespace

ExposureRange ExposePlate(const Plate& plate, const MESH& mesh, const BEAMST& beamst, bool withZ,
                          const ComplexArray& ax, const ComplexArray& ay, const ComplexArray& wrky,
                          ComplexArray& exposure) {
  // Pixels skipped below keep intensity 0, which ApplyExposure turns into transmission (1, 0). The
  // whole array is cleared, not just the plate's corner, because ApplyExposure works on every
  // element and AZ may still hold other data.
  std::fill_n(exposure.data(), exposure.size(), Complex{});
  ExposureRange range{kStartMinimum, -kStartMinimum, false};
  // Truncated halves put pixel NX/2 + 1 on the plate's centre. With NX = 8, pixel 5 is at 0 and
  // the pixels run from -4 to 3 steps; with NX = 5, pixel 3 is at 0 and they run from -2 to 2.
  const int nxh = plate.NX / 2;
  const int nyh = plate.NY / 2;
  const float dxp = plate.LX / static_cast<float>(plate.NX);
  const float dyp = plate.LY / static_cast<float>(plate.NY);
  const float ra2 = plate.RA * plate.RA;
  for (int n = 1; n <= plate.NY; ++n) {
    const float yp = static_cast<float>(n - 1 - nyh) * dyp;
    for (int m = 1; m <= plate.NX; ++m) {
      const float xp = static_cast<float>(m - 1 - nxh) * dxp;
      // The aperture is centred on the plate, so the test uses plate coordinates before PCX and
      // PCY are added. A pixel exactly on the rim is exposed.
      if (xp * xp + yp * yp > ra2) continue;
      const std::optional<MeshLocation> at = LocateOnMesh(mesh, plate.PCX + xp, plate.PCY + yp);
      // A plate may reach past the mesh. Those pixels received no known light, so they stay at 0
      // and do not enter the range.
      if (!at) continue;
      float intensity = 0;
      if (withZ) {
        intensity = InterpolateOnMesh(wrky, *at).real();
      } else {
        // A component that is switched off counts as zero, whatever its array still holds. The
        // complex amplitudes are interpolated first and squared afterwards, so their phases matter
        // between mesh points, unlike in the branch above, which interpolates an intensity.
        const Complex px = beamst.AXON ? InterpolateOnMesh(ax, *at) : Complex{};
        const Complex py = beamst.AYON ? InterpolateOnMesh(ay, *at) : Complex{};
        intensity = beamst.NVIRON * (std::norm(px) + std::norm(py));
      }
      exposure(m, n) = Complex(intensity, 0.0f);
      range.min = std::min(range.min, intensity);
      range.max = std::max(range.max, intensity);
      range.exposed = true;
    }
  }
  // Replaces the starting values, which would otherwise be reported as intensities.
  if (!range.exposed) range.min = range.max = 0;
  return range;
}

// Needs i0 other than 0 and t0 above 0, which CreateTransparency checks when it reads them. With
// t0 = 0.25, phi0 = 90 and i0 = 2, an intensity of 1 gives half the exponent: magnitude 0.5 at 45
// degrees. With t0 = 1 the logarithm is 0 and the plate changes phase only.
void ApplyExposure(ComplexArray& plate, float i0, float t0, float phi0) {
  const Complex k(std::log(t0), DegreesToRadiansF(WithinOneTurn(phi0)));
  Complex* value = plate.data();
  // Runs over the entire array, beyond NX by NY as well; the zeros there become (1, 0).
  for (std::size_t i = 0; i < plate.size(); ++i, ++value) *value = std::exp(k * *value / i0);
}

void DevelopPositive(ComplexArray& plate, int nx, int ny) {
  for (int n = 1; n <= ny; ++n) {
    for (int m = 1; m <= nx; ++m) {
      const Complex z = plate(m, n);
      // Dividing by the magnitude leaves a pure phase, and the conjugate reverses it: z = (0,
      // 0.25) becomes (0, -0.75). An unexposed pixel, (1, 0), turns opaque. Below the threshold
      // the phase can no longer be relied on and the division could overflow, so the pixel is made
      // fully clear.
      const float t = std::abs(z);
      plate(m, n) = t < 1e-9f ? Complex(1.0f, 0.0f) : (1.0f - t) * std::conj(z) / t;
    }
  }
}

int CreateTransparency(ObjectOption& option) {
  EngineContext& context = option.Context();
  Plate plate = AskPlateSize(context);
  // Only the radius is checked. A centre far off the mesh is accepted and shows up later as an
  // unexposed plate.
  const std::array<float, 3> centre = ReadRealTriple(
      context, {.prompt = "     Plate center coordinates & aperture radius (PCX,PCY,RA): ",
                .check = [](const std::array<float, 3>& v) { return v[2] > 0; },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("The aperture radius RA is not positive")});
  plate.PCX = centre[0];
  plate.PCY = centre[1];
  plate.RA = centre[2];
  LogValues(context,
            "/, 5X, \"Create transparency\", /, 5X, \"Photographic plate's dimensions "
            "(LX,LY)=(\", F12.2, \",\", F12.2, \")\", /, 5X, \"Number of pixels (NX,NY)=(\", I6, "
            "\",\", I6, \")\", /, 5X, \"Plate center coordinates (PCX,PCY)=(\", F12.2, \",\", "
            "F12.2, \")\", /, 5X, \"Radius of aperture RA=\", F12.2",
            {plate.LX, plate.LY, plate.NX, plate.NY, plate.PCX, plate.PCY, plate.RA});
  WriteEchoLine(context, "Import or Create", "A1", {std::string("C")});
  WriteEchoLine(context, "LX,LY", "1P, 2G16.8", {plate.LX, plate.LY});
  WriteEchoLine(context, "NX,NY", "2I6", {plate.NX, plate.NY});
  WriteEchoLine(context, "PCX,PCY,RA", "1P, 3G16.8", {plate.PCX, plate.PCY, plate.RA});

  const std::string zLetter = AskZComponent(context);
  // Must stand between the Z question, which may have just computed the component, and
  // ExposePlate, which clears AZ to hold the plate. RestoreZComponent is its counterpart once the
  // file is written.
  option.KeepZComponent();
  ShowMessage(context, 40);
  EngineArrays& arrays = context.arrays;
  const ExposureRange range = ExposePlate(plate, context.mesh, context.beamst, zLetter == "Y",
                                          arrays.AX, arrays.AY, arrays.WRKY, arrays.AZ);
  ReportExposure(context, zLetter, range);
  WriteEchoLine(context, "Include Z-component", "A1", {zLetter});

  // I0 divides the intensity and T0 goes through a logarithm, so neither may be 0. T0 of at most 1
  // keeps each exposed transmission at magnitude 1 or below.
  const std::array<float, 3> exposure = ReadRealTriple(
      context,
      {.prompt = "     Enter exposure parameters (I0,T0,Phi0): ",
       .check = [](const std::array<float, 3>& v) { return v[0] > 0 && v[1] > 0 && v[1] <= 1; },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("Exposure parameters need I0 > 0 and 0 < T0 <= 1")});
  const float i0 = exposure[0], t0 = exposure[1], phi0 = exposure[2];
  ShowMessage(context, 45);
  ApplyExposure(arrays.AZ, i0, t0, phi0);
  // The plate's highest frequency starts from that of the beam. ChooseFilm receives it by
  // reference and raises it when an earlier transparency is multiplied in; the final value goes
  // into the file header.
  float frqmax = BoundedFrequency(context.propstep.SMAX);
  LogValues(context,
            "5X, \"Exposure parameters: I0=\", E12.5, 3X, \"T0=\", F10.4, 3X, \"Phi0=\", F10.5",
            {i0, t0, phi0});
  WriteEchoLine(context, "Exposure (I0,T0,Phi0)", "1P, 3G16.8", {i0, t0, phi0});
  if (context.modes.STEP) ShowMessage(context, 100);

  Film film;
  // AZ must already hold transmissions here, not intensities, because an earlier transparency is
  // multiplied straight into it.
  if (const std::optional<int> ended = ChooseFilm(option, plate, frqmax, film)) return *ended;
  if (film.recorded) WriteEchoLine(context, "Expose FILM/filename", "A8", {film.file});

  const std::string develop =
      AskLetter(context, "     Develop Positive or Negative transparency (P/N)? ", "PN");
  const std::string file = AskSaveName(option);
  const ObjectEncoding encoding = AskEncoding(context, file);
  ShowMessage(context, 45);
  // Development comes after the film step, so it acts on the product of both exposures. A negative
  // is that product as it stands and needs no work.
  if (develop == "P") DevelopPositive(arrays.AZ, plate.NX, plate.NY);
  const float nviron = context.beamst.NVIRON;
  try {
    // Lengths are stored free of the environment: LX = 150 with NVIRON = 1.5 is saved as 100, and
    // ExposeOnTransparency multiplies by the NVIRON of its own session.
    WriteObjectFile(SessionPath(context, file), encoding,
                    {plate.NX, plate.NY, plate.LX / nviron, plate.LY / nviron, frqmax}, arrays.AZ);
  } catch (const FileError& error) {
    return option.DataError(file, error.what());
  }
  // Only now may AZ be given back, since until the file was written it held the plate.
  option.RestoreZComponent();
  // Any letter but P develops a negative; the log says which was developed.
  LogValues(context,
            "5X, \"Develop \", A8, \" transparency from exposed film\", /, 5X, \"Save developed "
            "object to \", A, \" file \", A",
            {std::string(develop == "P" ? "positive" : "negative"), EncodingWord(encoding), file});
  WriteEchoLine(context, "Positive or Negative", "A1", {develop});
  WriteEchoLine(context, "Save to filename", "A8", {file});
  WriteEchoLine(context, "ASCII or Binary file", "A6", {EncodingWord(encoding)});
  return kObjectOptionEnded;
}

}  // namespace lumavert
