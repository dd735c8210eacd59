// Messages of the wave-optics options. Guidance texts speak in the engine's units: lengths in
// wavelengths of the light in the present environment, angles in degrees.
#include <string>
#include <utility>

#include "engine/core/option_message_tables.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

// The repositioning advice of PROP quotes the centroid and the truncation radius 3 DIAM.
MessageText CentroidAdvice(const EngineContext& c) {
  // The outer parentheses inside the raw string belong to the Fortran format; the raw-string
  // delimiters are f( and )f. E12.5 leaves room for a sign, so CENX = 1.5 and CENY = -2 read
  // "(Xc,Yc)=( 0.15000E+01,-0.20000E+01).".
  const std::string centroid =
      FormatRecord(R"f("The beam centroid is presently at (Xc,Yc)=(", E12.5, ",", E12.5, ").")f",
                   {c.bstats.CENX, c.bstats.CENY});
  // The factor 3 must agree with the words "three times the beam diameter" in the text below. A
  // DIAM of 40 gives 120, printed as "R= 0.12000E+03."; the full stop comes from the format and
  // closes the final sentence.
  const std::string radius = FormatRecord(R"f("R=", E12.5, ".")f", {3.0f * c.bstats.DIAM});
  // Because centroid is a std::string and stands first, the adjacent literals, which the compiler
  // joins into one, can be appended with +. The literal ends in a comma and a blank so that radius
  // completes the sentence.
  return WrappedGuidance(
      centroid +
      "\nThe computation is most accurate when the origin of the mesh lies at the "
      "centroid. In the Fraunhofer regime repositioning is advisable whenever the "
      "centroid is off centre; in the Fresnel regimes it is needed only when the "
      "centroid is far from the origin. Repositioning shifts the coordinate system "
      "so that the centroid becomes the new origin, and the distribution is "
      "truncated outside a circle of radius three times the beam diameter, " +
      radius);
}

// Fills a table with one entry per message number, grouped by option and not in numerical order.
// Each number occurs once here, so check the whole list before giving one to a new entry. The
// braces hold the parts of one message, for example a tone, a box and a log record under the same
// number.
MessageEntries Build() {
  using K = BoxKind;
  // Collects the entries through its call operator until Take() hands them over at the end, so
  // additions belong before the return.
  EntryTable add;

  // Incident beam.
  add(840, ShownAndLogged(Heading("INCIDENT AMPLITUDE DISTRIBUTION")));
  // NVIRON has to come first because it fixes the unit of the lengths entered after it. Light of
  // 600 nm in free space has 400 nm in an index of 1.5, so a radius of 10 then means 4 micrometres
  // and not 6. The entries 852 to 860 explain the parameters of SG, GG, LG, HG and LD; UB has no
  // text of its own.
  add(850, {Guidance(WrappedGuidance(
               "BEAM creates a new distribution in the mesh. Six sources are offered: "
               "a uniform beam (UB), a simple Gaussian (SG), a general Gaussian (GG), a "
               "Laguerre-Gaussian beam (LG), a Hermite-Gaussian beam (HG) and a laser "
               "diode (LD).\n"
               "First give the refractive index NVIRON of the environment (RETURN for free "
               "space); from then on all lengths are in wavelengths of the light inside "
               "this environment. The beam is centred at (BCX,BCY) and limited by a "
               "circular aperture of radius RA about that centre.\n"
               "The distribution is normalized to unit integrated intensity. A state of "
               "polarization and, if wanted, Seidel or Zernike aberrations over the "
               "aperture complete the beam."))});
  // The radii refer to amplitude, not intensity. At u = Rmax, v = 0 the amplitude is exp(-1) =
  // 0.37 of the peak and the intensity exp(-2) = 0.14, so a radius measured at 1/e of the
  // intensity must be converted first.
  add(852, {Guidance(WrappedGuidance(
               "Simple Gaussian: the amplitude is exp(-(u/Rmax)^2 - (v/Rmin)^2), where Rmin "
               "and Rmax (> 0, in wavelengths) are the 1/e amplitude radii along the minor "
               "and major axes; they are exchanged if entered the other way round. The "
               "major axis makes the angle THETA (0:180 deg) with the X-axis.\n"
               "The beam is centred at (BCX,BCY) and truncated by a circular aperture of "
               "radius RA (> 0) about that centre."))});
  // The conditions on a1, b1 and c1 keep the real quadratic form from going negative in any
  // direction. With a1 = c1 = 1 and b1 = 2 the point X = 1, Y = -1 gives 1 - 4 + 1 = -2, and the
  // amplitude grows as exp(2pi) there. With equality the amplitude stays constant along one line,
  // and it is the aperture that limits the beam. Entries 862 and 864 state the same conditions, so
  // change the three together.
  add(854, {Guidance(WrappedGuidance(
               "General Gaussian: the amplitude is exp[-pi(aX^2 + 2bXY + cY^2)] with the "
               "complex coefficients a = a1 + i a2, b = b1 + i b2, c = c1 + i c2 (in "
               "inverse square wavelengths), X and Y measured from the centre (BCX,BCY).\n"
               "The real parts set the amplitude and must keep it bounded: a1 and c1 must "
               "be non-negative and a1*c1 must be at least b1^2. The imaginary parts give "
               "the phase (curvature and astigmatism) and are free. The beam is truncated "
               "by a circular aperture of radius RA."))});
  // Na enters the radial factors through its absolute value and keeps its sign only in the phase,
  // so +2 and -2 give the same intensity with opposite winding. Nr = 0, Na = 2 leaves rho^2
  // exp(-rho^2): dark on the axis, with two turns of phase around it.
  add(856, {Guidance(WrappedGuidance(
               "Laguerre-Gaussian beam: the amplitude is rho^|Na| L(Nr,|Na|;2rho^2) "
               "exp(-rho^2) exp(i Na (phi - THETA)), with rho = r/R0.\n"
               "Nr (>= 0) is the radial order, the number of dark rings; Na, of either "
               "sign, is the azimuthal order, the number of 2pi turns of the phase around "
               "the axis. R0 (> 0, in wavelengths) is the base radius and THETA (0:360 "
               "deg) the reference angle of the azimuthal phase. Nr = Na = 0 is the plain "
               "Gaussian beam of 1/e amplitude radius R0."))});
  // The factor sqrt(2) in the Hermite arguments sets where the dark lines fall. For Nx = 2 the
  // polynomial 4x^2 - 2 vanishes at x = 1/sqrt(2) on either side, which puts the two lines at u =
  // -RX0/2 and u = RX0/2.
  add(858, {Guidance(WrappedGuidance(
               "Hermite-Gaussian beam: the amplitude is H(Nx; sqrt(2) u/RX0) H(Ny; "
               "sqrt(2) v/RY0) exp(-(u/RX0)^2 - (v/RY0)^2), a product of Hermite "
               "polynomials and a Gaussian.\n"
               "Nx and Ny (>= 0) are the orders, the numbers of dark lines across the "
               "beam along its two axes. RX0 and RY0 (> 0, in wavelengths) are the base "
               "radii (1/e amplitude) along those axes, and THETA (0:360 deg) turns the "
               "axes away from X and Y."))});
  // Here the size is given by angles and not by radii: the direction with the smaller divergence
  // has the wider waist. Z0 counts from the mid-point, so DELTA = 4 and Z0 = 10 put the waists 8
  // and 12 wavelengths from the XY plane.
  add(860, {Guidance(WrappedGuidance(
               "Laser diode: the emission is an astigmatic Gaussian beam with different "
               "divergences along and across the junction.\n"
               "PHI and PSI (deg) are the full widths at half maximum of the far-field "
               "divergence in the two directions; the smaller belongs to the direction "
               "along the junction. DELTA (in wavelengths) is the astigmatic distance "
               "between the two beam waists, and Z0 the distance from the mid-point "
               "between the waists to the XY plane, where the distribution is computed. "
               "THETA (deg) is the angle of the junction to the X-axis; the light is "
               "linearly polarized parallel to the junction, and the aperture follows "
               "from the beam size."))});
  // Non-negative a1 and c1 are not enough: a1 = c1 = 0 with b1 = 0.5 fails the product condition,
  // since 0 is less than 0.25. The box asks for a, b and c again, so the caller has to return to
  // that input.
  add(862, {Box("Unacceptable Parameters", K::kOk,
                "The parameters a1 and c1 must be non-negative, and a1*c1 must be greater "
                "than or equal to b1^2. Please enter the a,b,c parameters again.")});
  // Log counterpart of 862, without the request to enter the values again. The text is split by
  // hand into the lines that are to be underlined together.
  add(864, {Log(UnderlinedLines({"Unacceptable Parameters: a1 and c1 must be non-negative",
                                 "and a1*c1 must be greater than or equal to b1^2."}))});
  // The pixel size is LMAX/NMAX by LMAY/NMAY. With NMAX = 256 and LMAX = 64 a pixel is 0.25
  // wavelengths wide; raising LMAX to 128 alone gives more margin but doubles the pixel to 0.5, so
  // the two demands in this text pull against each other.
  add(240, {Guidance(WrappedGuidance(
               "The mesh: the beam is sampled on NMAX by NMAY pixels spread over LMAX by "
               "LMAY wavelengths, centred at the origin of the XY plane. Choose LMAX and "
               "LMAY several times the beam diameter, so that the distribution and its "
               "spread during propagation stay well inside the mesh, and pixels small "
               "enough to sample the finest detail (and any curvature) of the beam.\n"
               "NMAX and NMAY (at most NDIM) stay fixed for the rest of the session, while "
               "LMAX and LMAY change along the path as the beam is transformed. The "
               "rescaling option RSCL adjusts them later if needed."))});
  // ETA is an angle, not the axis ratio itself: a ratio of 0.5 is entered as 26.6 degrees, a ratio
  // of 1 as 45. The sign carries the handedness. For a circle the major axis is undefined, so RHO
  // then describes no direction of the ellipse.
  add(280, {Guidance(WrappedGuidance(
               "State of polarization: the tip of the electric field traces an ellipse. "
               "RHO (0:360 deg) is the angle between the X-axis and the major axis of the "
               "ellipse; ETA (-45:45 deg) is its ellipticity, the arctangent of the ratio "
               "of minor to major axis.\n"
               "ETA = 0 is linear polarization along RHO, ETA = 45 right circular and "
               "ETA = -45 left circular polarization."))});

  // Aberrations.
  add(250, {Guidance(WrappedGuidance(
               "Primary (Seidel) aberrations over a circular aperture of radius RA, in "
               "polar coordinates (R,Phi) about the aperture centre. Each coefficient is "
               "the wavefront error in wavelengths at the rim; angles are in degrees.\n"
               "Spherical aberration: W = C40 (R/RA)^4\n"
               "Coma: W = C31 cos(Phi - Phi31) (R/RA)^3\n"
               "Astigmatism: W = C22 [(R/RA) cos(Phi - Phi22)]^2\n"
               "Curvature of field: W = C20 (R/RA)^2\n"
               "Distortion: W = C11 (R/RA) cos(Phi - Phi11)"))});
  // The count of 24 follows from the indices: n runs from 1 to 8, m from 0 or 1 up to n in steps
  // of two, which gives 1+2+2+3+3+4+4+5 terms, the constant term being left out. One coefficient
  // and one angle per term replace separate cosine and sine terms; for m = 0 the angle has no
  // effect.
  add(255, {Guidance(WrappedGuidance(
               "Zernike aberrations: the wavefront error over the circular aperture of "
               "radius RA is a sum of the 24 circle polynomials W11 to W88 in Rho = R/RA "
               "and the azimuth Phi. Each coefficient Cnm, in wavelengths, is the weight "
               "of one polynomial, and Phinm (deg) turns that term about the aperture "
               "centre. Low orders describe tilt, defocus, astigmatism and coma; higher "
               "orders describe spherical aberration and finer errors."))});

  // Mesh Parameters dialog.
  add(241, {Tone(), Box("Warning", K::kOk, "NMAX is out of bounds")});
  add(242, {Tone(), Box("Warning", K::kOk, "NMAY is out of bounds")});
  // The NDIM limit has messages apart from the general bounds in 241 and 242, so the user learns
  // which rule was broken. It concerns the pixel counts alone; LMAX and LMAY are lengths and have
  // just the bounds messages 245 and 246.
  add(243, {Tone(), Box("Warning", K::kOk, "NMAX cannot exceed NDIM")});
  add(244, {Tone(), Box("Warning", K::kOk, "NMAY cannot exceed NDIM")});
  add(245, {Tone(), Box("Warning", K::kOk, "LMAX is out of bounds")});
  add(246, {Tone(), Box("Warning", K::kOk, "LMAY is out of bounds")});
  // Unlike 241 to 246, which carry a tone and a box, this entry also writes to the log, so that
  // the abort leaves a record there.
  add(247, {Tone(), Box("Error", K::kOkWarning, "Mesh parameters are out of bound"),
            Log(Underlined("ABORT: Mesh parameters are out of bound"))});

  // Guided mode launch.
  add(870, ShownAndLogged(Heading("LAUNCHING GUIDED MODE")));
  // The overlap integral is an amplitude, and the coupled power is its squared magnitude. For a
  // beam and a mode of unit power an overlap of 0.6 launches a power of 0.36. The incident
  // distribution is no longer in the mesh afterwards.
  add(872, {Guidance(WrappedGuidance(
               "MODE launches a Laguerre-Gaussian (LG) or Hermite-Gaussian (HG) mode of a "
               "guide with the present beam. The mode replaces the distribution in the "
               "mesh; its magnitude and phase come from the overlap integral of the beam "
               "with the mode, so the launched power is the power coupled into the mode.\n"
               "The mode is centred at (MCX,MCY) and confined within a circular aperture "
               "of radius RA (in wavelengths) about that centre."))});
  // Same formula as the beam text 856, but here both orders have an upper limit of 99 in
  // magnitude. Keep the limits quoted here in step with the check on the input.
  add(874, {Guidance(WrappedGuidance(
               "Laguerre-Gaussian mode: rho^|Na| L(Nr,|Na|;2rho^2) exp(-rho^2) "
               "exp(i Na (phi - Theta)), with rho = r/R0.\n"
               "Nr (0 to 99) is the radial order, Na (-99 to 99) the azimuthal order, R0 "
               "(> 0, in wavelengths) the base radius and Theta (0:360 deg) the reference "
               "angle of the azimuthal phase."))});
  add(876, {Guidance(WrappedGuidance(
               "Hermite-Gaussian mode: the product of Hermite polynomials of orders Nx "
               "and Ny (>= 0) and a Gaussian of base radii RX0 and RY0 (> 0, 1/e "
               "amplitude, in wavelengths) along the mode's own axes, which make the angle "
               "THETA (0:360 deg) with X and Y."))});
  // This box asks for a decision, so the caller must act on the reply. For the plain Gaussian
  // mode, an aperture with RA = R0 holds 1 - exp(-2) = 0.86 of the power, a clear departure from 1
  // even on a fine mesh.
  add(878, {Box("Warning", K::kOkCancelWarning,
                "The Intrinsic Power of the mode should be 1. A large difference means that "
                "the mesh is too coarse for the mode or that the aperture RA is too small "
                "to hold it.\n\n Press OK to continue with this mode, CANCEL to return to "
                "the main menu.")});
  add(880, {Log(Underlined("ABORT: Unacceptable Mode"))});
  // The same warning as 878 without the question, for display and log. These lines are broken and
  // indented by hand, so a change of wording means breaking them again.
  add(882, ShownAndLogged(BetweenRules(
               {"     WARNING: The Intrinsic Power of the mode should be 1. A large",
                "     difference means that the mesh is too coarse for the mode, or that",
                "     the aperture RA is too small to hold it."},
               70, true)));
  // The trouble is sampling: a displaced centre of curvature adds a phase that runs linearly
  // across the mode. For an offset of 50, a radius of curvature of 100 and pixels of 1 wavelength,
  // the phase advances half a turn per pixel, the limit of what the mesh can represent.
  add(884, ShownAndLogged(BetweenRules(
               {"     WARNING: The center of curvature of the incident beam is too far",
                "     from the center of the mode for the present mesh; the overlap",
                "     integrals are unreliable. Reduce this distance or the coarseness",
                "     of the mesh."},
               70, true)));

  // Amplitude and phase mask.
  add(810, ShownAndLogged(Heading("PHASE/AMPLITUDE MASK")));
  // Alpha is relative to the size of the border, not a length. For R = 20 and Alpha = 0.1 the
  // transition runs from 18 to 22; Alpha = 1 stretches it from the centre to 40. A region with A =
  // 1 and P = 0 leaves the beam as it is.
  add(820, {Guidance(WrappedGuidance(
               "MASK multiplies the distribution by a mask parallel to the XY plane and "
               "centred at (MCX,MCY). The mask is made of regions, each multiplying the "
               "beam by A exp(iP): the amplitude A > 0 and the phase P in [-180:180] deg.\n"
               "Elliptical (E): inside and outside an ellipse of semi-axes Rmax, Rmin, its "
               "major axis at Theta to X. Annular (A): inside a circle of radius R1, "
               "within the ring up to R2, and outside it. Rectangular (R): inside and "
               "outside a rectangle Length by Width, its long side at Theta to X.\n"
               "Each border has a transition parameter Alpha (0 to 1): between (1-Alpha)R "
               "and (1+Alpha)R the factor passes smoothly from one region's value to the "
               "next; Alpha = 0 gives a sharp edge. Lengths are in wavelengths."))});

  // Propagation.
  add(130, ShownAndLogged(Heading("PROPAGATION IN ENVIRONMENT")));
  // A curvature of radius Rc adds a phase step of about 2pi r d/Rc between pixels of width d at
  // distance r from the axis, and this must stay below pi. With r = 50 and d = 0.5, Rc = 100 gives
  // pi/2 and is sampled, while Rc = 50 already reaches the limit.
  add(135, {Guidance(WrappedGuidance(
               "PROP carries the beam through the homogeneous environment over the "
               "distance you give, in wavelengths along Z. A positive distance propagates "
               "forward; a negative one propagates backward, which recovers the "
               "distribution in an earlier plane.\n"
               "When the beam carries a curvature phase factor beside the mesh, you will "
               "be offered to multiply it into AX and AY before propagating. Do so only "
               "when the mesh is fine enough to sample the curvature."))});
  // Passes the function itself, not its result. Build() has no EngineContext, so the centroid and
  // diameter can be read only when the function is later called with one; calling it here is not
  // possible.
  add(137, {Guidance(CentroidAdvice)});
  // The Z-component comes from the field of a plane wave being perpendicular to its direction. A
  // wave with Sx = 0.1 and a field of 1 along X needs about -0.1 along Z, which scalar treatment
  // leaves out.
  add(200, {Guidance(WrappedGuidance(
               "Scalar (SC) treatment propagates each polarization component on its own. "
               "The quasi-vector (QV) treatment also follows the coupling between the "
               "components that the obliquity of the plane waves brings, and computes the "
               "Z-component of polarization. The quasi-vector mode is valid for nearly "
               "collimated beams, whose plane-wave spectrum stays close to the Z-axis."))});
  // The closing sentence announces a table, so this text has to be followed by the heading in 550
  // and the rows of values.
  add(540, {Guidance(WrappedGuidance(
               "Three propagation regimes are available:\n"
               "FRAUNHOFER (FRNHF) for long distances, where the far field is reached;\n"
               "DIRECT FRESNEL (DFRNL) for short distances, where the beam keeps its "
               "size;\n"
               "EXTENDED FRESNEL (XFRNL) for intermediate distances.\n"
               "The table below gives, for the present beam, the guide values NGUIDE and "
               "LGUIDE of each regime."))});
  // Holds the heading and a rule of 46 dashes, both indented by five blanks, and no rows. Code
  // that prints the rows must match these columns. The lines go in as separate records because
  // their alignment depends on the blanks.
  add(550, {Guidance(Records(
               {"", "     Regime              NGUIDE          LGUIDE", "     " + Run(46, '-')}))});
  // A spatial frequency in inverse wavelengths is the sine of the angle to the Z-axis, so Smax =
  // 0.5 admits plane waves up to 30 degrees. At 1 the wave runs within the XY plane, and beyond
  // that it is evanescent, hence the upper bound.
  add(560, {Guidance(WrappedGuidance(
               "Smax is the radius in the Fourier domain (spatial frequencies, in inverse "
               "wavelengths, below 1) within which all significant frequencies of the beam "
               "lie. The extended Fresnel regime is computed faster when Smax is small; "
               "too small a value cuts off part of the spectrum and the result loses "
               "detail."))});

  // Coordinate changes.
  add(320, ShownAndLogged(Heading("CHANGING THE COORDINATE SYSTEM")));
  add(325, {Guidance(WrappedGuidance(
               "CSYS changes the coordinate system in which the beam is described:\n"
               "SHIFT moves the origin within the XY plane;\n"
               "ROTATE turns the XY plane about the Z-axis;\n"
               "TILT defines a new plane X'Y' inclined to XY and gives the distribution in "
               "that plane."))});
  add(330, {Guidance(WrappedGuidance(
               "Shift: the origin of the XY plane moves to the point (XC,YC), in "
               "wavelengths, of the present coordinates. The new origin is kept until the "
               "next shift."))});
  add(400, {Guidance(WrappedGuidance(
               "Rotate: the XY plane turns about the Z-axis by the angle THETA (0:360 "
               "deg), counter-clockwise from the X-axis. The distribution is resampled on "
               "the rotated mesh."))});
  // The angles apply in order: Theta0 and Phi0 fix Z', and Psi0 then turns X' about it. At Theta0
  // = 0 the axis Z' coincides with Z whatever Phi0 is.
  add(20, {Guidance(WrappedGuidance(
              "Tilt: the new axis Z' has the polar angle Theta0 (0:90 deg) from Z and the "
              "azimuth Phi0 (0:360 deg) from X; Psi0 (0:360 deg) then turns X' about Z'. "
              "The output is the distribution in the X'Y' plane at Z' = 0, the plane "
              "through the origin normal to Z'."))});
  // Entries 30, 32 and 34 serve one failure: this box invites another try, 32 shows and logs the
  // error, and 34 logs that the tilt was given up.
  add(30, {Tone(), Box("Warning", K::kOkWarning,
                       "Unacceptable deviation of beam direction from Z'. Try again.")});
  add(32,
      ShownAndLogged(Underlined("Error: Unacceptable deviation of beam direction from Z'"), true));
  add(34, {Log(Underlined("ABORT: Tilting coordinate system is abandoned"))});
  // Progress notes such as this one go to the dialogue alone and add nothing to the log.
  add(340, {Dialogue(ProgressNote("Shift in progress..."))});
  add(390, ShownAndLogged(Underlined("Error: Selected option does not exist"), true));
  add(410, {Dialogue(ProgressNote("Rotation in progress..."))});

  // Mesh rescaling.
  add(360, ShownAndLogged(Heading("RESCALING THE MESH")));
  // Enlarging the mesh without losing resolution means raising both numbers: going from NMAX =
  // 128, LMAX = 64 to 256 and 128 keeps the pixel at 0.5 wavelengths, whereas a larger LMAX alone
  // coarsens it.
  add(370, {Guidance(WrappedGuidance(
               "RSCL resamples the beam on a new mesh centred at (Xc,Yc) and rotated by "
               "Theta (0:360 deg) relative to the present one, with new NMAX, NMAY (at most "
               "NDIM) and new LMAX, LMAY in wavelengths. Use it to enlarge a mesh the beam "
               "is outgrowing, or to refine one it no longer fills.\n"
               "A Z-component of polarization in the mesh is lost."))});
  add(380, {Dialogue(ProgressNote("Rescaling..."))});

  // Spatial filter.
  add(1260, ShownAndLogged(Heading("Spatial Filter")));
  // With the FFT the spectral step is 1/LMAX, so for LMAX = 100 a circle of S0 = 0.05 spans just 5
  // steps from centre to rim; the direct sum allows another choice. A0 = 1 with A1 = 0 passes the
  // inside of the circle, and exchanging the two blocks it.
  add(1262, {Guidance(WrappedGuidance(
                "FLTR filters the beam in the spatial-frequency domain: the distribution "
                "is transformed to its plane-wave spectrum over (Sx,Sy), the spatial "
                "frequencies in inverse wavelengths, multiplied by a circular mask and "
                "transformed back. The mask is A0 exp(i Phi0) inside a circle of radius S0 "
                "about (CSX,CSY) and A1 exp(i Phi1) outside it, phases in degrees.\n"
                "The forward transform is the FFT, which keeps the mesh, or a direct "
                "Fourier sum (DFT), much slower, onto a new mesh Nmax, Nmay, Lmax, Lmay "
                "(at most NDIM points) of your choice. The DFT is preferable where the "
                "beam is over-sampled in one domain and under-sampled in the other."))});
  add(1263, {Log(Underlined("ABORT: Spatial filter is abandoned"))});
  // The conditions are attached to the parts and not to the entry, so the tone and box can be
  // chosen separately from the log record. One text covers both directions, unlike 243 and 244.
  add(1264, {Attended(Tone()),
             Attended(Box("Warning", K::kOkWarning, "NMAX and/or NMAY cannot exceed NDIM")),
             UnlessInteractive(Log(Underlined("Error: NMAX and/or NMAY cannot exceed NDIM")))});
  add(1265, {Dialogue(ProgressNote("Spatial filtering..."))});

  // Longitudinal component.
  add(1142, {Log(Underlined("Abandoning effort to compute Z-component of polarization"))});

  // Phase and amplitude extraction.
  add(440, ShownAndLogged(Heading("PHASE/AMPLITUDE EXTRACTION")));
  add(450, {Guidance(
               WrappedGuidance("XTRC offers three changes of the distribution:\n"
                               "remove the phase, keeping the amplitude;\n"
                               "make the amplitude uniform, keeping the phase;\n"
                               "replace the wavefront by its complex conjugate, which reverses its "
                               "curvature (a phase-conjugating mirror)."))});
  // Only the box carries a condition in 460, 462 and 464. The log record has none, so the change
  // made to the distribution is recorded even where no box appears.
  add(460,
      {Attended(Box("Note", K::kOkInformation, "Amplitude extracted by setting phase to zero.")),
       Log(Underlined("Amplitude extracted by setting phase to zero"))});
  add(462, {Attended(Box("Note", K::kOkInformation,
                         "Amplitude set to constant value and phase preserved.")),
            Log(Underlined("Amplitude set to constant value and phase preserved"))});
  // Conjugation turns A exp(iP) into A exp(-iP): the amplitude stays and a phase of 30 degrees
  // becomes -30, so a diverging beam becomes a converging one.
  add(464,
      {Attended(Box("Note", K::kOkInformation, "Wavefront replaced by its own complex conjugate.")),
       Log(Underlined("Wavefront replaced by its own complex conjugate"))});

  // Two-beam interference.
  add(900, ShownAndLogged(Heading("INTERFEROMETRIC BEAM COMBINATION")));
  // Amplitudes are added, not intensities. Two identical beams with A = 1 give four times the
  // intensity at PHI = 0 and nothing at PHI = 180. The sum pairs the pixels of both meshes, which
  // is why NMAX and NMAY must match.
  add(910, {Guidance(WrappedGuidance(
               "INTF adds to the present distribution one stored earlier in FILE.DST (see "
               "SAVE). Both must have the same NMAX and NMAY and the same environment; "
               "LMAX and LMAY of the stored beam are adjusted to the present mesh.\n"
               "The stored beam is weighted by the complex factor A exp(i PHI): the "
               "amplitude A and the phase PHI in degrees."))});
  // The box and the log text of this error have separate numbers, 920 and 921, as do 922 and 923
  // below. Issuing one does not issue the other, unlike 247, which holds both.
  add(920, {Tone(), Box("ERROR", K::kOkStop, "Incompatible mesh dimensions")});
  add(921, {Log(Underlined("Error: Incompatible mesh dimensions"))});
  add(922, {Tone(), Box("ERROR", K::kOkStop, "Incompatible environments")});
  add(923, {Log(Underlined("Error: Incompatible environments"))});
  add(930, {Dialogue(ProgressNote("Combining..."))});
  return add.Take();
}

}  // namespace

// The way into this table from outside, since Build() has internal linkage. Every call builds the
// entries afresh and returns them by value, so callers share no state through it.
MessageEntries WaveOpticsMessageEntries() { return Build(); }

}  // namespace lumavert
