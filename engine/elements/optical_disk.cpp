#include "engine/elements/optical_disk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "common/disk_rules.h"
#include "common/numbers.h"
#include "engine/core/display_arrays.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/disk_features.h"
#include "engine/elements/disk_multilayer.h"
#include "engine/elements/disk_surface.h"
#include "engine/elements/disk_surface_view.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/propagation_questions.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 725;

std::string DiskName(const std::string& medium) {
  if (medium == "RO") return "READ-ONLY    ";
  if (medium == "WR") return "WRITABLE     ";
  if (medium == "MO") return "MAGNETO-OPTIC";
  return "DYE-POLYMER  ";
}

std::string AskMedium(EngineContext& context) {
  auto word = std::make_shared<std::string>();
  return ReadKeyword(
      context,
      {.prompt = "     Read-Only, Writable, Magneto-Optic or Dye-Polymer media (RO/WR/MO/DP)? ",
       .echo = "Type of medium",
       .echoFormat = "A2",
       .check =
           [word](const std::string& answer) {
             *word = answer;
             return answer == "RO" || answer == "WR" || answer == "MO" || answer == "DP";
           },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusalAs(
           [word] { return "Unknown medium word \"" + *word + "\" (RO, WR, MO or DP expected)"; })},
      2);
}

std::array<float, 3> AskSpot(EngineContext& context) {
  auto seen = std::make_shared<std::array<float, 3>>();
  return ReadRealTriple(context, {.prompt = "     Spot center and aperture radius (SCX,SCY,RA): ",
                                  .echo = "SCX,SCY,RA",
                                  .check =
                                      [seen](const std::array<float, 3>& v) {
                                        *seen = v;
                                        return disk_rules::SpotApertureAccepted(v[2]);
                                      },
                                  .checkFileValues = true,
                                  .onFileRefusal = CommandValueRefusalAs([seen] {
                                    return "Aperture radius " + NamedValue("RA", (*seen)[2]) +
                                           " is not positive";
                                  })});
}

float AskIncidenceIndex(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 726);
  auto seen = std::make_shared<float>();
  // A file's index below 1 is taken as it stands, but without a positive index the heights of
  // the surface have no phase to give.
  const float ninc = ReadReal(
      context, {.prompt = "\n     Refractive index of the incidence medium (Ninc): ",
                .echo = "(Incidence medium) Ninc",
                .check =
                    [&context, seen](const float& n) {
                      *seen = n;
                      return context.modes.INTERACTIVE ? n >= 1.0f
                                                       : disk_rules::IncidenceIndexAccepted(n);
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusalAs([seen] {
                  return "Incidence medium index " + NamedValue("Ninc", *seen) + " is not positive";
                })});
  LogValues(context, "5X, A, \"-incident configuration (Ninc= \", F9.6, \")\"",
            {std::string(ninc == 1.0f ? "Air" : "Substrate"), ninc});
  return ninc;
}

float AskReflectionCoefficient(EngineContext& context) {
  const float r = ReadReal(
      context,
      WithCoefficientsAtMostOne(
          context,
          RealQuestion{
              .prompt = "\n     Amplitude reflection coefficient of the disk surface (0-1): ",
              .echo = "Reflection coefficient",
              .check = [](const float& v) { return v > 0.0f && v <= 1.0f; }},
          {"R"}));
  LogValues(context, "5X, \"Amplitude reflection coefficient of the disk surface = \", F6.4", {r});
  return r;
}

// A Y/N question about the surface; from COMMAND.DAT every answer but Y counts as N.
bool AskWhetherPresent(EngineContext& context, const std::string& prompt, const char* echo) {
  return ReadKeyword(context, {.prompt = prompt, .echo = echo, .check = IsOneOf("YN")}, 1)[0] ==
         'Y';
}

// The beam outside the aperture is cleared; inside, AZ and WRKY start as 1. TEMP is cleared.
void PrepareSurface(EngineContext& context, const DiskSurface& surface) {
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const float ra = context.propstep.RA;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (InsideAperture(mesh.X(j), y, surface.scx, surface.scy, ra)) {
        a.AZ(j, k) = a.WRKY(j, k) = Complex(1.0f, 0.0f);
      } else {
        a.AX(j, k) = a.AY(j, k) = Complex{};
      }
    }
  }
  // The surface's window is NDSP0 mesh pixels a side, whatever the plots' NDSP.
  const int ndsp0 = context.sizes.NDSP0;
  WidenDisplayArrays(context, ndsp0);
  for (int r = 1; r <= ndsp0; ++r) {
    for (int c = 1; c <= ndsp0; ++c) a.TEMP(c, r) = 0.0f;
  }
}

// The present components times `scale` AZ inside the aperture.
void ReflectBeam(EngineContext& context, const DiskSurface& surface, float scale) {
  EngineArrays& a = context.arrays;
  const bool xOn = context.beamst.AXON, yOn = context.beamst.AYON;
  ForEachAperturePixel(context, surface, [&](int j, int k) {
    const Complex factor = scale * a.AZ(j, k);
    if (xOn) a.AX(j, k) *= factor;
    if (yOn) a.AY(j, k) *= factor;
  });
}

void BuildReadOnlySurface(EngineContext& context, const DiskSurface& surface) {
  const float r = AskReflectionCoefficient(context);
  ApplyDiskMarks(context, surface);
  ReflectBeam(context, surface, r);
}

void BuildWritableSurface(EngineContext& context, const DiskSurface& surface) {
  if (AskWhetherPresent(context, "\n     Is the disk pregrooved (Y/N)? ", "Pregrooves")) {
    DefinePregrooves(context, surface);
  } else {
    const float r = AskReflectionCoefficient(context);
    ForEachAperturePixel(context, surface, [&](int j, int k) { context.arrays.AZ(j, k) *= r; });
  }
  // The marks set their reflectivity relative to the surface factor already built.
  if (AskWhetherPresent(context, "\n     Are there marks (bumps/pits) on the disk (Y/N)? ",
                        "Marks (bumps/pits)")) {
    ApplyDiskMarks(context, surface);
  }
  ReflectBeam(context, surface, 1.0f);
}

void BuildMagnetoOpticSurface(EngineContext& context, const DiskSurface& surface) {
  if (context.modes.ATTENDED) ShowMessage(context, 756);
  const auto [rp, rs, phisp] = ReadRealTriple(
      context, WithCoefficientsAtMostOne(
                   context,
                   RealTripleQuestion{.prompt = "\n     Magneto-optic parameters |Rp|,|Rs|,PHIsp: ",
                                      .echo = "|Rp|,|Rs|,PHIsp",
                                      .check =
                                          [](const std::array<float, 3>& v) {
                                            return std::fabs(v[2]) <= 180.0f && v[0] >= 0.0f &&
                                                   v[1] >= 0.0f;
                                          }},
                   {"|Rp|", "|Rs|"}));
  const Complex rsFactor =
      std::polar(rs, static_cast<float>(WithinOneTurn(phisp) * kRadiansPerDegreeFDecimal));
  LogValues(context, "5X, \"|Rp|=\", F10.5, 3X, \"|Rs|=\", F10.5, 3X, \"PHIsp=\", F10.2, /",
            {rp, rs, phisp});
  if (AskWhetherPresent(context, "\n     Is the disk pregrooved (Y/N)? ", "Pregrooves")) {
    DefinePregrooves(context, surface);
  }
  if (AskWhetherPresent(context, "\n     Are there preformat marks on the disk (Y/N)? ",
                        "Preformat marks")) {
    ApplyDiskMarks(context, surface);
  }
  if (AskWhetherPresent(context, "\n     Are there magnetic domains on the disk (Y/N)? ",
                        "Magnetic domains")) {
    DefineDiskMarks(context, surface);
  }
  // The magneto-optic term turns the polarization; its sign follows the domain.
  EngineArrays& a = context.arrays;
  BEAMST& beamst = context.beamst;
  const bool xOn = beamst.AXON, yOn = beamst.AYON;
  // rp copied in: clang before 16 cannot capture a structured binding.
  ForEachAperturePixel(context, surface, [&, rp = rp](int j, int k) {
    const Complex px = xOn ? a.AZ(j, k) * a.AX(j, k) : Complex{};
    const Complex py = yOn ? a.AZ(j, k) * a.AY(j, k) : Complex{};
    const Complex w = rsFactor * a.WRKY(j, k);
    a.AX(j, k) = rp * px - w * py;
    a.AY(j, k) = rp * py + w * px;
  });
  beamst.AXON = beamst.AYON = true;
}

// The direct Fresnel step carried where the beam lies, on a mesh twice as long each way of which
// the beam's mesh keeps the centre: the light that the distance walks or spreads beyond the
// beam's mesh is lost there, as a landing mesh leaves it, instead of coming round at the opposite
// edge (up to a mesh length beyond the edge).
void CarryOnLandingMesh(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const MESH mesh = context.mesh;
  const int pointsX = FastTransformPoints(2 * mesh.NMAX);
  const int pointsY = FastTransformPoints(2 * mesh.NMAY);
  MESH extended;
  extended.Set(pointsX, pointsY, static_cast<float>(pointsX * static_cast<double>(mesh.DX)),
               static_cast<float>(pointsY * static_cast<double>(mesh.DY)));
  ComplexArray ex, ey, scratchX, scratchY;
  if (!ex.Allocate(pointsX, pointsY) || !ey.Allocate(pointsX, pointsY) ||
      !scratchX.Allocate(pointsX, pointsY) || !scratchY.Allocate(pointsX, pointsY)) {
    AbortRun(context, "ABORT: No memory for the landing mesh (NMAX=" + std::to_string(pointsX) +
                          ", NMAY=" + std::to_string(pointsY) + ")");
  }
  const int offX = extended.NMAXH - mesh.NMAXH, offY = extended.NMAYH - mesh.NMAYH;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (context.beamst.AXON) ex(j + offX, k + offY) = a.AX(j, k);
      if (context.beamst.AYON) ey(j + offX, k + offY) = a.AY(j, k);
    }
  }
  PropagationRecords records = LensRecords(context);
  PropagationRecords onLanding{extended, context.beamst, context.propstep, records.notice};
  if (!PropagateByRegime(onLanding, ex, ey, scratchX, scratchY)) MeshRefused(context);
  KeepCentre(extended, mesh, ex, ey, a.AX, a.AY);
}

// The reflected beam carried over the distance asked for, in a frame centred on the spot.
void PropagateFromSpot(EngineContext& context, const DiskSurface& surface) {
  PROPSTEP& step = context.propstep;
  // The statistics recomputed before this option leave no distance required: 0 is accepted.
  step.PROPZ = false;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  if (!step.PROPZ) return;
  const double cr = context.beamst.CR;
  const double ra = step.RA;
  const auto s = static_cast<float>(std::fabs(cr) * ra / std::sqrt(1.0 + cr * cr * ra * ra));
  const float d = step.DGUIDE;
  step.SMAX = std::min(0.99f, 1.0f / (10.0f * d) + s);
  step.DGUIDE = 1.0f / (1.0f / d + 2.0f * s);
  // The step runs in the frame centred on the spot, on the light within RA of it (or the beam's
  // 1/e radius about the spot, where smaller); its curvature, multiplied in below, is taken as
  // diverging, the farther the beam then reaches.
  const BSTATS& stats = context.bstats;
  const auto radius = static_cast<float>(std::min(
      ra, stats.DIAM / 2 +
              std::hypot(stats.CENX - double{surface.scx}, stats.CENY - double{surface.scy})));
  ChooseCheckedRegime(context, radius, 0.0f, std::fabs(cr));
  EngineArrays& a = context.arrays;
  const PropagationRecords records = LensRecords(context);
  if (cr != 0.0) {
    // Folded into the samples within RA of the spot, the curvature enters the transform of DFRNL
    // and FRNHF as they hold it; XFRNL's chirp, multiplied in first, may take it out.
    if (!step.XFRESNEL) {
      RefuseUnsampledFoldedCurvature(context, ra,
                                     std::string("the transform of ") +
                                         (step.FRAUNHOFER ? "FRNHF" : "DFRNL") + " would fold it",
                                     "XFRNL, whose chirp takes it out, may carry it", step.ZPROP);
    }
    ApplyApertureAndCurvature(records, a.AX, a.AY, surface.scx, surface.scy, step.RA, true);
  }
  // The direct Fresnel step only multiplies the spectrum: it carries the beam where it lies, and
  // the light that its tilt walks away from the spot stays on the beam's own mesh. A frame moved
  // onto the spot dropped whatever walked beyond that frame's mesh. The other regimes take the
  // spot's frame, about whose centre their meshes grow.
  if (step.FRESNEL && !step.XFRESNEL) {
    CarryOnLandingMesh(context);
    return;
  }
  EnterLensFrame(context, surface.scx, surface.scy, 0.0f);
  if (!PropagateByRegime(LensRecords(context), a.AX, a.AY, a.AZ, a.WRKY)) MeshRefused(context);
  ReturnToLensAxis(context, surface.scx, surface.scy);
}

}  // namespace

int ApplyOpticalDiskSurface(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 720);
  if (context.modes.ATTENDED) ShowMessage(context, 722);
  DiskSurface surface;
  surface.medium = AskMedium(context);
  LogValues(context, "5X, \"Disk type: \", A", {DiskName(surface.medium)});

  if (context.modes.ATTENDED) ShowMessage(context, 724);
  const auto [scx, scy, ra] = AskSpot(context);
  surface.scx = scx;
  surface.scy = scy;
  const MESH& mesh = context.mesh;
  const int ndsp0 = context.sizes.NDSP0;
  surface.ix0 = WindowOffset(scx, mesh.DX, mesh.NMAX, ndsp0);
  surface.iy0 = WindowOffset(scy, mesh.DY, mesh.NMAY, ndsp0);
  PROPSTEP& step = context.propstep;
  step.RA = ra;
  step.DGUIDE = 0.1f * ra;
  LogValues(context, "5X, \"Aperture: SCX=\", F8.2, 3X, \"SCY=\", F8.2, 3X, \"RA=\", F8.2",
            {scx, scy, ra});

  const BEAMST& beamst = context.beamst;
  if (beamst.CR != 0.0) {
    const double reach = DistanceFromCurvatureCentre(beamst, scx, scy) + ra;
    if (CheckCurvatureSampling(context, std::fabs(beamst.CR) * reach, kAbortMessage) ==
        SamplingVerdict::kCancel) {
      block.Cancel();
      return 2;
    }
  }
  surface.ninc = AskIncidenceIndex(context);
  PrepareSurface(context, surface);
  if (surface.medium == "RO") {
    BuildReadOnlySurface(context, surface);
  } else if (surface.medium == "WR") {
    BuildWritableSurface(context, surface);
  } else if (surface.medium == "MO") {
    BuildMagnetoOpticSurface(context, surface);
  } else {
    DefineDiskMultilayer(context, surface);
    ReflectBeam(context, surface, 1.0f);
  }
  if (context.modes.STEP) ShowMessage(context, 100);
  InspectDiskSurface(context, surface);
  PropagateFromSpot(context, surface);
  return 1;
}

}  // namespace lumavert
