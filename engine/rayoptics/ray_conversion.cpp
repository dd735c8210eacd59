/*
 * Turns the transverse field on the mesh into one Poynting vector per pixel. The field is
 * transformed into plane waves, each wave gets its Ez and magnetic field, and both are transformed
 * back and crossed with each other. A curvature still carried beside the mesh is taken out of the
 * field beforehand and added to the ray directions afterwards. AZ, WRKY, BX and BY are reused from
 * stage to stage, first for spectra, then for Ez and H, finally for intensity and rays, so the
 * stages must run in their present order.
 */
#include "engine/rayoptics/ray_conversion.h"

#include <cmath>
#include <complex>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// Below this share of w^2 a plane wave is evanescent or grazing and carries nothing.
constexpr float kGrazing = 1e-7f;
// Ray components below this share of R0 are rounding noise.
constexpr double kNegligibleComponent = 1e-7;
// A ray shorter than this carries no power.
constexpr double kNoPower = 1e-12;

void ForEachPixel(const MESH& mesh, auto&& visit) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) visit(j, k, mesh.X(j), mesh.Y(k));
  }
}

// The curvature about (XC, YC) at (x, y): a = (x - XC) CR, b = (y - YC) CR.
struct CurvatureSlope {
  double a = 0, b = 0;
};
CurvatureSlope SlopeAt(const BEAMST& beamst, float x, float y) {
  return {(x - beamst.XC) * beamst.CR, (y - beamst.YC) * beamst.CR};
}

// The field the curvature's lens would collimate: made transverse to the local direction of
// the curvature and projected back onto the XY plane with the sqrt(cos theta) of the energy
// balance. Far outside the beam nothing is kept.
void CollimateField(const MESH& mesh, BEAMST& beamst, const BSTATS& bstats, ComplexArray& ax,
                    ComplexArray& ay) {
  // A squared distance, so the cut lies at sqrt(10), about 3.16, beam diameters from the centre: a
  // DIAM of 100 keeps pixels out to 316.
  const double reach = 10.0 * static_cast<double>(bstats.DIAM) * bstats.DIAM;
  ForEachPixel(mesh, [&](int j, int k, float x, float y) {
    const double dx = x - bstats.CENX, dy = y - bstats.CENY;
    if (dx * dx + dy * dy > reach) {
      ax(j, k) = ay(j, k) = Complex{};
      return;
    }
    const auto [a, b] = SlopeAt(beamst, x, y);
    const double s2 = 1.0 + a * a + b * b;
    if ((a * a + b * b) / s2 < kNegligibleComponent) return;
    const double s = std::sqrt(s2);
    const double ux = a / s, uy = b / s, uz = 1.0 / s;
    const double sinT = std::sqrt(ux * ux + uy * uy), cosT = uz;
    // sinT cannot be zero here, because directions with sin^2 below 1e-7 have already returned.
    const double sinP = uy / sinT, cosP = ux / sinT;
    const std::complex<double> ex = beamst.AXON ? ax(j, k) : Complex{};
    const std::complex<double> ey = beamst.AYON ? ay(j, k) : Complex{};
    const std::complex<double> ez = -(ux * ex + uy * ey) / uz;
    // eT lies in the plane of the axis and the local direction, eP across it. Collimating turns eT
    // into the radial direction of the mesh and leaves eP as it is. With a = 0.75, b = 0, ex = 1
    // and ey = 0: cosT = 0.8, ez = -0.75, eT = 0.8 + 0.45 = 1.25, and the scaled ax is 1.118,
    // whose square 1.25 is |E|^2 = 1.5625 times cosT.
    const std::complex<double> eT = cosT * cosP * ex + cosT * sinP * ey - sinT * ez;
    const std::complex<double> eP = -sinP * ex + cosP * ey;
    const double scale = std::sqrt(cosT);
    ax(j, k) = Complex(scale * (eT * cosP - eP * sinP));
    ay(j, k) = Complex(scale * (eT * sinP + eP * cosP));
  });
  // The turn mixes x and y, so a beam with one component leaves with two; RestoreField puts the
  // flags back.
  beamst.AXON = beamst.AYON = true;
}

// On the reciprocal mesh: the spectra Ex (az) and Ey (wrky) become Ez (az), Hz (wrky),
// Hx (bx) and Hy (by) of each plane wave.
void SpectralFields(const MESH& spectral, const BEAMST& beamst, EngineArrays& arrays) {
  const float n = beamst.NVIRON;
  ForEachPixel(spectral, [&](int j, int k, float u, float v) {
    // Mesh positions are in wavelengths, so the reciprocal coordinates u and v are direction
    // cosines and w is the third one.
    const float w2 = 1.0f - u * u - v * v;
    Complex& az = arrays.AZ(j, k);
    Complex& wrky = arrays.WRKY(j, k);
    if (w2 < kGrazing) {
      az = wrky = arrays.BX(j, k) = arrays.BY(j, k) = Complex{};
      return;
    }
    const float w = std::sqrt(w2);
    // ex and ey are copies, which matters because az and wrky are overwritten below while both are
    // still needed.
    const Complex ex = beamst.AXON ? az : Complex{};
    const Complex ey = beamst.AYON ? wrky : Complex{};
    // Ez makes the wave transverse, and H is n times direction cross E. For u = 0.6, v = 0, ex =
    // 1, ey = 0: w = 0.8, ez = -0.75 and Hy = 1.25 n.
    const Complex ez = -(u * ex + v * ey) / w;
    arrays.BX(j, k) = n * (v * ez - w * ey);
    arrays.BY(j, k) = n * (w * ex - u * ez);
    wrky = n * (u * ey - v * ex);
    az = ez;
  });
}

// Back to space: AZ, WRKY, BX and BY, whatever the beam's flags. The second pair needs the
// spectral mesh again, which the first transform has turned back.
bool FieldsToSpace(MESH& mesh, const BEAMST& beamst, EngineArrays& arrays,
                   const TransformNotice& notice) {
  // The flags are raised on a copy because all four arrays now hold data even when the beam has a
  // single component.
  BEAMST all = beamst;
  all.AXON = all.AYON = true;
  if (!FourierTransformBeam(mesh, all, arrays.AZ, arrays.WRKY, -1, notice)) return false;
  // The reciprocal width is pixels over width: 256 pixels across 32 wavelengths give 8.
  mesh.Set(mesh.NMAX, mesh.NMAY, static_cast<float>(mesh.NMAX) / mesh.LMAX,
           static_cast<float>(mesh.NMAY) / mesh.LMAY);
  return FourierTransformBeam(mesh, all, arrays.BX, arrays.BY, -1, notice);
}

// The components are not normalised, and length has to be recomputed whenever one of them changes.
struct Ray {
  double x = 0, y = 0, z = 0, length = 0;
};

// The real part of E cross conj(H), without the factor 1/2 of a time average.
Ray PoyntingVector(std::complex<double> ex, std::complex<double> ey, std::complex<double> ez,
                   std::complex<double> hx, std::complex<double> hy, std::complex<double> hz) {
  Ray r{(ey * std::conj(hz) - ez * std::conj(hy)).real(),
        (ez * std::conj(hx) - ex * std::conj(hz)).real(),
        (ex * std::conj(hy) - ey * std::conj(hx)).real()};
  r.length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return r;
}

// The collimated beam's ray turned by the curvature's own direction at (x, y); RZ is kept.
void AddCurvatureDirection(const BEAMST& beamst, float x, float y, Ray& r) {
  const auto [a, b] = SlopeAt(beamst, x, y);
  // m carries the sign of CR, which must not be 0. With CR = 0.01 and x - XC = 75, y = YC: m =
  // 1.25 / 0.01 = 125, and 75 / 125 = 0.6 is the sine of the curvature's direction.
  const double m = std::sqrt(1.0 + a * a + b * b) / beamst.CR;
  const double cx = (x - beamst.XC) / m + r.x / r.length;
  const double cy = (y - beamst.YC) / m + r.y / r.length;
  const double cz2 = 1.0 - cx * cx - cy * cy;
  // The summed sines leave no usable forward direction, so the ray keeps the one it had.
  if (cz2 <= kNegligibleComponent) return;
  const double cz = std::sqrt(cz2);
  // Holding z fixed preserves the flux through the plane while the length grows: z = 2 with cx =
  // 0.6, cy = 0 and cz = 0.8 gives x = 1.5 and length 2.5.
  r.x = r.z * cx / cz;
  r.y = r.z * cy / cz;
  r.length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}

// A ray without power becomes exactly zero, length included, so later tests on R0 see no light
// there.
void DropNegligibleComponents(Ray& r) {
  if (r.length < kNoPower) {
    r = Ray{};
    return;
  }
  bool dropped = false;
  for (double* c : {&r.x, &r.y, &r.z}) {
    // The length is left alone until the loop ends, so the three components are judged against the
    // same value.
    if (std::abs(*c) < kNegligibleComponent * r.length) {
      dropped = dropped || *c != 0.0;
      *c = 0.0;
    }
  }
  if (dropped) r.length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}

void StoreRays(const MESH& mesh, const BEAMST& beamst, bool keepOutside, EngineArrays& arrays) {
  ForEachPixel(mesh, [&](int j, int k, float x, float y) {
    // The whole ray is computed before BX and BY are written, since until then they hold Hx and Hy
    // of this pixel.
    Ray r = PoyntingVector(arrays.AX(j, k), arrays.AY(j, k), arrays.AZ(j, k), arrays.BX(j, k),
                           arrays.BY(j, k), arrays.WRKY(j, k));
    if (keepOutside && r.length > kNoPower) AddCurvatureDirection(beamst, x, y, r);
    DropNegligibleComponents(r);
    arrays.BX(j, k) = Complex(static_cast<float>(r.x), static_cast<float>(r.y));
    arrays.BY(j, k) = Complex(static_cast<float>(r.z), static_cast<float>(r.length));
  });
}

// Ez of the restored field (with the curvature outside), the intensity in WRKY, the flux, the
// Z power and the first pixel of the peak.
void FinalPass(const MESH& mesh, const BEAMST& beamst, bool keepOutside, BSTATS& bstats,
               EngineArrays& arrays) {
  double flux = 0.0, zPower = 0.0;
  float peak = 0.0f;
  int jPeak = 1, kPeak = 1;
  const float n = beamst.NVIRON;
  ForEachPixel(mesh, [&](int j, int k, float, float) {
    const Complex ex = beamst.AXON ? arrays.AX(j, k) : Complex{};
    const Complex ey = beamst.AYON ? arrays.AY(j, k) : Complex{};
    const float rx = arrays.BX(j, k).real(), ry = arrays.BX(j, k).imag();
    const float rz = arrays.BY(j, k).real();
    if (keepOutside) {
      // Ez follows from E being normal to the ray. The test on rz avoids dividing by zero and
      // gives no Ez where nothing travels forwards.
      arrays.AZ(j, k) = rz > kNoPower ? -(rx * ex + ry * ey) / rz : Complex{};
    }
    const float ezNorm = std::norm(arrays.AZ(j, k));
    flux += rz;
    zPower += static_cast<double>(n) * ezNorm;
    const float intensity = n * (std::norm(ex) + std::norm(ey) + ezNorm);
    // This overwrites Hz, so the rays must have been stored already.
    arrays.WRKY(j, k) = Complex{intensity, 0.0f};
    // The strict comparison keeps the first of equal peaks in scan order; a dark mesh reports
    // pixel (1, 1) with peak 0.
    if (intensity > peak) {
      peak = intensity;
      jPeak = j;
      kPeak = k;
    }
  });
  // The pixel area turns the sums over pixels into integrals over the plane.
  const double area = static_cast<double>(mesh.DX) * mesh.DY;
  bstats.FLUX = static_cast<float>(flux * area);
  bstats.ZPOWER = static_cast<float>(zPower * area);
  bstats.PEAK = peak;
  bstats.XPEAK = mesh.X(jPeak);
  bstats.YPEAK = mesh.Y(kPeak);
}

struct StoredField {
  bool AXON = false, AYON = false;
  ComplexArray ax, ay;
};

// Only components that are switched on are copied; the other array stays empty.
StoredField StoreField(const BEAMST& beamst, const EngineArrays& arrays) {
  StoredField stored{beamst.AXON, beamst.AYON, {}, {}};
  if (stored.AXON) stored.ax = arrays.AX;
  if (stored.AYON) stored.ay = arrays.AY;
  return stored;
}

// Moves the arrays out, so a stored field can be restored once. A component that was off is not
// put back, and its flag marks it as absent.
void RestoreField(StoredField& stored, BEAMST& beamst, EngineArrays& arrays) {
  beamst.AXON = stored.AXON;
  beamst.AYON = stored.AYON;
  if (stored.AXON) arrays.AX = std::move(stored.ax);
  if (stored.AYON) arrays.AY = std::move(stored.ay);
}

bool ArraysHoldMesh(const MESH& mesh, const EngineArrays& arrays) {
  for (const ComplexArray* a :
       {&arrays.AX, &arrays.AY, &arrays.AZ, &arrays.WRKY, &arrays.BX, &arrays.BY}) {
    if (!CornerFits(*a, mesh)) return false;
  }
  return arrays.AZ.rows() == arrays.BX.rows() && arrays.AZ.cols() == arrays.BX.cols();
}

}  // namespace

bool ConvertFieldToRays(MESH& mesh, BEAMST& beamst, BSTATS& bstats, EngineArrays& arrays,
                        bool keepCurvatureOutside, const RayConversionNotices& notices) {
  // Tested before anything is changed, so a refusal here leaves beam and mesh as they were.
  if (!ArraysHoldMesh(mesh, arrays)) return false;
  // Without curvature there is nothing to take out, and AddCurvatureDirection would divide by
  // zero.
  const bool keepOutside = keepCurvatureOutside && beamst.CR != 0.0;
  StoredField stored;
  if (keepOutside) {
    if (notices.store) notices.store();
    stored = StoreField(beamst, arrays);
    CollimateField(mesh, beamst, bstats, arrays.AX, arrays.AY);
  }
  // The transforms work on copies because AX and AY are needed again for the Poynting vector. The
  // flags are read after CollimateField, which may have raised them.
  if (beamst.AXON) arrays.AZ = arrays.AX;
  if (beamst.AYON) arrays.WRKY = arrays.AY;

  const MESH real = mesh;
  bool transformed =
      FourierTransformBeam(mesh, beamst, arrays.AZ, arrays.WRKY, +1, notices.transform);
  if (transformed) {
    SpectralFields(mesh, beamst, arrays);
    transformed = FieldsToSpace(mesh, beamst, arrays, notices.transform);
  }
  // Done on failure too, when the mesh may still be the reciprocal one.
  mesh = real;
  // Must come before RestoreField: the H just computed belongs to the collimated AX and AY, not to
  // the stored field.
  if (transformed) StoreRays(mesh, beamst, keepOutside, arrays);
  if (keepOutside) {
    if (notices.restore) notices.restore();
    RestoreField(stored, beamst, arrays);
  }
  if (!transformed) return false;

  beamst.RAYSON = true;
  // Runs on the restored field and flags, so that Ez and the intensity belong to the beam the
  // caller keeps.
  FinalPass(mesh, beamst, keepOutside, bstats, arrays);
  beamst.AZON = true;
  return true;
}

namespace {

const std::string kIndent = "     ";

// The curvature is sampled finely enough to be multiplied in when its half local period at the
// beam's farthest reach from the centre is no smaller than a pixel.
bool CurvatureMayBeMultiplied(const EngineContext& context) {
  const BEAMST& beamst = context.beamst;
  const BSTATS& bstats = context.bstats;
  if (beamst.CR == 0.0) return false;
  const double rb =
      bstats.DIAM / 2.0 + std::hypot(bstats.CENX - beamst.XC, bstats.CENY - beamst.YC);
  // The local period of the phase is 1/sin of the steepest direction, in wavelengths. CR = 0.01
  // and rb = 75 give q = 1.25 / 1.5 = 0.83, so a pixel of 0.5 passes and one of 1 does not. With
  // rb = 0, q is infinite and passes.
  const double q =
      std::sqrt(1.0 + beamst.CR * beamst.CR * rb * rb) / (2.0 * std::abs(beamst.CR) * rb);
  return !(q < context.mesh.DY || q < context.mesh.DX);
}

// The answer stays N, without a question, when the curvature is zero or too steep for the mesh.
// The echo line is written in either case.
bool AskMultiplyCurvature(EngineContext& context) {
  std::string letter = "N";
  if (CurvatureMayBeMultiplied(context)) {
    letter = ReadKeyword(context,
                         {.prompt = kIndent + "Multiply curvature phase-factor in AX,AY (Y/N)? ",
                          .echo = "",
                          .check = IsOneOf("YN")},
                         1)
                 .substr(0, 1);
  } else if (!context.modes.INTERACTIVE) {
    // The recorded answer line is there whatever the mesh; it is read and passed over.
    ReadCommandText(context, 1);
  }
  WriteEchoLine(context, "Multiply curvature (Y/N)", "A1", {letter});
  return letter == "Y";
}

void MultiplyCurvature(EngineContext& context) {
  const MESH& mesh = context.mesh;
  BEAMST& beamst = context.beamst;
  EngineArrays& arrays = context.arrays;
  ForEachPixel(mesh, [&](int j, int k, float x, float y) {
    const Complex factor = CurvaturePhaseFactor(beamst, x, y);
    if (beamst.AXON) arrays.AX(j, k) *= factor;
    if (beamst.AYON) arrays.AY(j, k) *= factor;
  });
  // Cleared only after the loop, which still needs them. The curvature is now in the field itself,
  // and leaving CR set would count it twice.
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
  ShowMessage(context, 1152);
}

}  // namespace

// Each return gives 1, so the result does not tell whether rays were stored.
int ConvertBeamToRays(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 1150);
  if (context.sizes.NDIM != context.sizes.NDIMR) {
    ShowMessage(context, 715);
    if (!context.modes.INTERACTIVE) EndSession(context);
    block.Cancel();
    return 1;
  }
  if (context.modes.INTERACTIVE && context.beamst.RAYSON) {
    const std::string again = ReadKeyword(
        context,
        {.prompt =
             kIndent + "Rays at this cross-section are presently available. Recompute (Y/N)? ",
         .echo = "",
         .check = IsOneOf("YN")},
        1);
    if (again[0] == 'N') {
      block.Cancel();
      return 1;
    }
  }
  if (context.modes.ATTENDED) ShowMessage(context, 1160);
  if (AskMultiplyCurvature(context)) MultiplyCurvature(context);

  // Read after the question, because MultiplyCurvature sets CR to 0.
  const bool keepOutside = context.beamst.CR != 0.0;
  const RayConversionNotices notices{[&context] { ShowMessage(context, 190); },
                                     [&context] { ShowMessage(context, 670); },
                                     [&context] { ShowMessage(context, 680); }};
  if (!ConvertFieldToRays(context.mesh, context.beamst, context.bstats, context.arrays, keepOutside,
                          notices)) {
    // BX and BY may already have been overwritten by the failed attempt, so rays from an earlier
    // run no longer count.
    context.beamst.RAYSON = false;
    ShowAndLog(context, kIndent +
                            "The rays cannot be computed (the Fourier transform refused the mesh "
                            "or found no memory): none are stored");
    return 1;
  }
  ShowMessage(context, 1154);
  return 1;
}

}  // namespace lumavert
