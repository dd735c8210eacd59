// The placement follows the object's own frame: sample F(I, J) covers the point
// (-LX/2 + (I-1) LX/NX, -LY/2 + (J-1) LY/NY) about the object centre, and the object is periodic
// beyond its last sample. Factors are formed in single precision, as the samples are kept.
#include "engine/elements/external_object.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/object_option.h"
#include "engine/elements/transparency.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {

// Where a coordinate relative to the object centre falls between two samples of one axis.
struct AxisSamples {
  // Samples are numbered from 1, and upper is lower + 1 except at the end of the object, where it
  // wraps to 1.
  int lower = 0, upper = 0;
  // The weight of the upper sample; the lower one gets 1 - fraction.
  float fraction = 0;
};

AxisSamples SamplesAround(float relative, float length, int count) {
  // An object of a subnormal length repeated over the aperture gives no finite ratio: any sample
  // will do, but the index must stay on the object.
  const float t = relative / length;
  // Adding 0.5 moves the origin from the object's centre to its edge, and fmod folds all periodic
  // copies onto one. With length 8 and count 4, relative = 1 gives u = 0.625 and p = 3.5, so
  // samples 3 and 4 share the weight equally; relative = 9 gives the same.
  float u = std::isfinite(t) ? std::fmod(t + 0.5f, 1.0f) : 0.0f;
  // The result of fmod keeps the sign of its argument, so points before the edge need a whole
  // period added: t = -0.75 gives -0.25 and then 0.75.
  if (u < 0.0f) u += 1.0f;
  const float p = static_cast<float>(count) * u + 1.0f;
  AxisSamples s;
  s.lower = static_cast<int>(p);
  s.upper = s.lower + 1;
  s.fraction = p - static_cast<float>(s.lower);
  // In the last interval the upper neighbour is sample 1 of the next copy. A tiny negative u can
  // also round up to 1, which makes lower equal to count + 1; this branch brings that index back
  // onto the object.
  if (s.lower == 0 || s.lower >= count) {
    s.lower = count;
    s.upper = 1;
  }
  return s;
}

// The first answer of a file name: typed, four characters as typed (a blank answer asks again);
// from COMMAND.DAT, the first four characters of the value field. "XXXX.DAT".
std::string AskImportName(EngineContext& context) {
  return AskShortFileName(
      context, "\n     To import the object from FILE.DAT enter a filename (XXXX): ", ".DAT");
}

// Interactive: another name for a missing file, or nothing when the user gives up.
std::optional<std::string> AskAnotherName(EngineContext& context, const std::string& file) {
  context.io.console->Tone();
  return AskTypedFileName(context,
                          "\n     " + file +
                              " does not exist. Enter another filename or press RETURN\n"
                              "     to return to the main menu (XXXX): ",
                          ".DAT");
}

int ImportObject(ObjectOption& option) {
  EngineContext& context = option.Context();
  std::string file = AskImportName(context);
  // The loop is left only with a file that exists. Giving up in Interactive mode cancels the
  // option, while a command-file run ends the session.
  while (!option.Exists(file)) {
    if (context.modes.INTERACTIVE) {
      const std::optional<std::string> other = AskAnotherName(context, file);
      if (!other) return option.Cancel();
      file = *other;
      continue;
    }
    if (context.modes.STEP) {
      ShowComposedBox(context, "Abort", BoxKind::kOkStop, file + " does not exist");
    }
    ShowAndLogValues(context, "5X, \"ABORT: \", A8, \" does not exist\", /, 5X, 30(\"*\")", {file});
    EndSession(context, kExitFatalInput);
  }

  // An optional lets the reader be built inside the try block, used after it and destroyed by
  // reset() once the rows are in memory.
  std::optional<ObjectFileReader> reader;
  try {
    reader.emplace(option.OpenObjectFile(file));
  } catch (const FileError& error) {
    return option.FileError(file, error.what());
  }
  const ObjectHeader header = reader->Header();
  const ObjectEncoding encoding = reader->Encoding();
  const float nviron = context.beamst.NVIRON;
  ObjectPlacement placement;
  placement.NX = header.NX;
  placement.NY = header.NY;
  // Scales the file's lengths by NVIRON so that they can be compared with mesh coordinates: 100
  // with NVIRON = 1.5 becomes 150.
  placement.LX = header.LX * nviron;
  placement.LY = header.LY * nviron;
  ComplexArray& az = context.arrays.AZ;
  // Both sample counts are held against the smaller dimension of AZ, so a 300 by 100 object is
  // refused when AZ is 256 by 512.
  const int room = std::min(az.rows(), az.cols());
  if (header.NX > room || header.NY > room) {
    ShowMessage(context, 248);
    ShowAndLog(context, "     " + file + " holds NX=" + std::to_string(header.NX) + " by NY=" +
                            std::to_string(header.NY) + " samples; NDIM=" + std::to_string(room));
    return option.Cancel();
  }
  const float frqmax = BoundedFrequency(header.FRQMAX);

  // AZ holds the object's samples from PlaceCorner until PlaceObject has used them, so
  // KeepZComponent must come before the first and DropZComponent after the second.
  option.KeepZComponent();
  ShowMessage(context, 230);
  std::vector<Complex> rows;
  try {
    rows = reader->ReadRows(room);
  } catch (const FileError& error) {
    return option.DataError(file, error.what());
  }
  reader.reset();
  PlaceCorner(rows, header.NX, header.NY, az);

  // The check accepts only RA > 0, which a NaN fails too.
  const std::array<float, 3> centre = ReadRealTriple(
      context, {.prompt = "\n     Object center coordinates & aperture radius (OCX,OCY,RA): ",
                .check = [](const std::array<float, 3>& v) { return v[2] > 0; },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("The aperture radius RA is not positive")});
  placement.OCX = centre[0];
  placement.OCY = centre[1];
  placement.RA = centre[2];
  // Stays N when the aperture fits inside the object, and the echo line then records N.
  std::string letter = "N";
  // Aperture and object share a centre, so the diameter is compared with the shorter side: RA = 30
  // on a 100 by 50 object asks the question, since 60 exceeds 50.
  if (2 * placement.RA > std::min(placement.LX, placement.LY)) {
    letter = ReadKeyword(
        context,
        {.prompt = "\n     Aperture is larger than the object. Place periodically repeated\n"
                   "     copies of the object within the aperture (Y/N)? ",
         .check = IsOneOf("YN")},
        1);
  } else if (!context.modes.INTERACTIVE) {
    // A recorded block always holds the line; here it has nothing to say.
    ReadCommandText(context, 1);
  }
  // Every first character but N turns the repetition on.
  placement.periodic = letter[0] != 'N';

  LogValues(context,
            "/, 5X, \"Import object from \", A, \" file \", A8, /, 5X, \"Object center "
            "coordinates (OCX,OCY)=(\", F12.2, \", \", F12.2, \")\", /, 5X, \"Aperture radius "
            "RA=\", F12.2, /, 5X, \"Object dimensions (LX,LY)=(\", F12.2, \", \", F12.2, \")\", "
            "/, 5X, \"Number of pixels  (NX,NY)=(\", I4, \", \", I4, \")\"",
            {EncodingWord(encoding), file, placement.OCX, placement.OCY, placement.RA, placement.LX,
             placement.LY, header.NX, header.NY});
  if (letter == "Y") {
    LogValues(context,
              "5X, \"Periodically repeated copies of the object placed within the aperture\"");
  }
  // The echo lines follow the order in which a replay reads them: mode, file name, centre with
  // radius, repeat letter.
  WriteEchoLine(context, "Import or Create", "A1", {std::string("I")});
  WriteEchoLine(context, "Filename", "A8", {file});
  WriteEchoLine(context, "OCX,OCY,RA", "1P, 3G16.8", {placement.OCX, placement.OCY, placement.RA});
  WriteEchoLine(context, "Periodic repeat (Y/N)", "A1", {letter});

  ShowMessage(context, 40);
  PlaceObject(placement, az, context.mesh, context.beamst, context.arrays.AX, context.arrays.AY);
  SetObjectPropagationHints(context.propstep, context.beamst.CR, placement.RA, frqmax);
  option.DropZComponent();
  for (const std::string& record :
       FormatRecords("/, 5X, 67(\"*\"), /, 5X, \"The imported object has been successfully placed "
                     "in the beam's path\", /, 5X, 67(\"*\")",
                     {})
           .records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  if (context.modes.ATTENDED) ShowMessage(context, 100);
  return kObjectPlaced;
}

}  // namespace

std::optional<Complex> ObjectFactor(const ObjectPlacement& p, const ComplexArray& object, float x,
                                    float y) {
  const float xr = x - p.OCX;
  const float yr = y - p.OCY;
  // Outside the aperture the factor is 0 and the beam is blocked. Inside it but beyond a single
  // copy there is no factor, and PlaceObject leaves the pixel as it is.
  if (xr * xr + yr * yr > p.RA * p.RA) return Complex{};
  if (!p.periodic && (std::fabs(xr) > p.LX / 2 || std::fabs(yr) > p.LY / 2)) return std::nullopt;
  const AxisSamples i = SamplesAround(xr, p.LX, p.NX);
  const AxisSamples j = SamplesAround(yr, p.LY, p.NY);
  const float gx = 1.0f - i.fraction;
  const float gy = 1.0f - j.fraction;
  // The weights add up to 1, so a uniform object keeps its value between samples. Near the far
  // edge the last sample is blended with the first, even when only one copy is placed.
  return gx * (gy * object(i.lower, j.lower) + j.fraction * object(i.lower, j.upper)) +
         i.fraction * (gy * object(i.upper, j.lower) + j.fraction * object(i.upper, j.upper));
}

void PlaceObject(const ObjectPlacement& placement, const ComplexArray& object, const MESH& mesh,
                 const BEAMST& beamst, ComplexArray& ax, ComplexArray& ay) {
  // A component takes part only if its flag is on and CornerFits accepts its array; one factor
  // then serves both components.
  const bool onX = beamst.AXON && CornerFits(ax, mesh);
  const bool onY = beamst.AYON && CornerFits(ay, mesh);
  if (!onX && !onY) return;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const std::optional<Complex> factor = ObjectFactor(placement, object, mesh.X(j), mesh.Y(k));
      if (!factor) continue;
      if (onX) ax(j, k) *= *factor;
      if (onY) ay(j, k) *= *factor;
    }
  }
}

void SetObjectPropagationHints(PROPSTEP& step, double cr, float ra, float frqmax) {
  const double r = ra;
  // This is the sine of the angle whose tangent is |CR| RA, so it measures the steepest tilt that
  // the curvature gives at the aperture's rim. CR = 0.0075 and RA = 100 give 0.75 / 1.25 = 0.6.
  const float s = static_cast<float>(std::fabs(cr) * r / std::sqrt(1.0 + cr * cr * r * r));
  step.RA = ra;
  // Half a period of the highest combined frequency, the sampling limit: frqmax = 0.1 and s = 0.6
  // give 0.5 / 0.7, about 0.71.
  step.DGUIDE = 0.5f / (frqmax + s);
  // The cap keeps SMAX below 1, while DGUIDE uses the full sum: frqmax = 0.6 and s = 0.6 give SMAX
  // = 0.99 but DGUIDE of about 0.42.
  step.SMAX = std::min(0.99f, frqmax + s);
}

int HandleExternalObject(EngineContext& context) {
  ObjectOption option(context);
  ShowMessage(context, 690);
  if (context.modes.ATTENDED) ShowMessage(context, 692);
  const std::string mode =
      ReadKeyword(context,
                  {.prompt = "\n     Import external phase/amplitude object from existing "
                             "data-file or\n     Create a new object using the current intensity "
                             "profile (I/C)? ",
                   .check = IsOneOf("IC"),
                   .checkFileValues = true,
                   .onFileRefusal = [](EngineContext& c) { ShowMessage(c, 698); },
                   .rule = "I (import) or C (create)"},
                  1);
  // Both paths work on the same ObjectOption, and their result code is returned unchanged.
  if (mode[0] == 'I') {
    if (context.modes.ATTENDED) ShowMessage(context, 694);
    return ImportObject(option);
  }
  if (context.modes.ATTENDED) {
    ShowMessage(context, 696);
    ShowMessage(context, 700);
  }
  return CreateTransparency(option);
}

}  // namespace lumavert
