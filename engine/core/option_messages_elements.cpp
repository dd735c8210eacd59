// Messages of the optical elements. Guidance texts speak in the engine's units: lengths in
// wavelengths of the light in the present environment (in the multilayer and disk stacks, the
// units of the vacuum wavelength LAMBDA where they say so), angles in degrees.
#include <string>
#include <utility>

#include "engine/core/option_message_tables.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

// The material types of a layer, listed in the dialogue window and in the help topic.
const std::vector<std::string> kMaterialTypes = {
    "(A) Isotropic with known n and k",
    "(B) Isotropic with known dielectric constant",
    "(C) Anisotropic with diagonal dielectric tensor",
    "(D) Magneto-optic but otherwise isotropic",
    "(E) Arbitrary dielectric tensor",
};

// Gives the bare list for the dialogue window (message 1051), while MaterialTypeGuidance frames
// the same entries with explanations. Both read kMaterialTypes, so a type added there appears in
// both.
MessageText MaterialTypeList() {
  // The 49 asterisks reach just past the longest entry, (C) with 47 characters; a longer type name
  // calls for a longer rule.
  const std::string rule = Run(kTextIndent, ' ') + Run(49, '*');
  MessageText text{
      {"", Run(kTextIndent, ' ') + "The following material types are available:", rule}};
  for (const std::string& type : kMaterialTypes)
    text.records.push_back(Run(kTextIndent, ' ') + type);
  text.records.push_back(rule);
  return text;
}

// The lines are broken by hand because GuidanceText, unlike WrappedGuidance, does not wrap: each
// must stay within the 70 columns of the rule. The list itself has to keep one type per line,
// which wrapping would run together.
MessageText MaterialTypeGuidance() {
  std::vector<std::string> lines = {"The following material types are available:", ""};
  lines.insert(lines.end(), kMaterialTypes.begin(), kMaterialTypes.end());
  // This explanation refers to the types by letter, so it has to change together with the letters
  // and order of kMaterialTypes.
  lines.insert(lines.end(),
               {"", "(A) takes the refractive index n and the absorption coefficient k;",
                "(B) the complex dielectric constant; (C) the three diagonal elements",
                "of the tensor in the layer's own frame; (D) the diagonal element and",
                "the magneto-optic off-diagonal element; (E) all nine elements. The",
                "tensor frames of (C) to (E) may be turned by Euler angles."});
  return GuidanceText(lines);
}

// Used as a maker: it runs when message 1120 is shown and reads LAMBDA at that moment, so LAMBDA
// must be set before the call. BetweenRules indents only its rules, so both lines bring their own
// five blanks, the first as typed blanks and the second through 5X in the format.
MessageText WavelengthForLayers(const EngineContext& c) {
  return BetweenRules(
      {"     Vacuum wavelength of the incident light (LAMBDA) in the same",
       FormatRecord(R"f(5X, "units as used below to specify layer thicknesses: ", E11.6)f",
                    {c.stack.LAMBDA})},
      61, true, kTextIndent, '_');
}

// Returns a single long record without line breaks, meant for the box of message 1122. The shared
// opening ends with the value of LAMBDA, so the text added here has to go on in mid-sentence,
// starting with a comma.
MessageText StackUnitsNote(const EngineContext& c) {
  return {{NonStandardUnitsOpening(c.stack.LAMBDA) +
           ", all layer thicknesses you are about to specify will have to have the same units "
           "as this LAMBDA. For instance, if LAMBDA is in micrometers, layer thicknesses "
           "must be in micrometers as well."}};
}

// Builds the whole table in one pass. Entries are grouped by element, not by number (892 is
// followed by 430), so nothing may count on rising numbers. EntryTable appends without looking for
// a number already in use, so a new entry needs a free one. The fixed texts are made here once and
// copy kMaterialTypes, so this must not run from another file's static initializer, before that
// list exists.
MessageEntries Build() {
  using K = BoxKind;
  EntryTable add;

  // Lenses.
  add(500, ShownAndLogged(Heading("LENS ACTION")));
  // Each line break starts a new paragraph, so every lens type stands apart after an empty line.
  // Adjacent literals are joined as they are: the blank at the end of a piece is what keeps two
  // words from running together.
  add(505, {Guidance(WrappedGuidance(
               "Seven lens types are available:\n"
               "PFOC, the positive focusing lens, brings a nearly collimated beam to its "
               "focus;\n"
               "COLL, the collimator, collimates a converging or diverging beam (or makes "
               "a collimated beam converge or diverge);\n"
               "GENL, the general-purpose lens, turns one cone of rays into another;\n"
               "CYLN, the cylindrical lens, focuses in one direction only;\n"
               "ASTG, the astigmat, has two focal lengths along the axes of an elliptical "
               "aperture;\n"
               "TRNG, the toric ring lens, focuses a collimated beam into a bright ring;\n"
               "SPLN, the split lens, is a lens cut in two halves that are slightly "
               "shifted apart."))});
  // The general rule for the lens guidances: the text only states ranges and requirements such as
  // NA between 0 and 1. Nothing in an entry checks them; that is left to the code that asks for
  // the values.
  add(510, {Guidance(WrappedGuidance(
               "Positive focusing lens: the lens lies in the XY plane, centred at "
               "(LCX,LCY), and is defined by its numerical aperture NA (0 to 1), its focal "
               "length FL (> 0, in wavelengths) and its aberrations. The aperture radius "
               "follows from NA and FL.\n"
               "The incident beam must be nearly collimated; the result is the "
               "distribution near the focal plane."))});
  // Goes to the log alone and in every mode, since the step carries no condition. Underlined takes
  // the length from the text: 42 characters here, so 42 asterisks, and rewording needs no other
  // change.
  add(512, {Log(Underlined("ABORT: Positive_focusing lens is abandoned"))});
  // The figures follow from the formula with lengths in wavelengths: W = 100 gives ZR = PI * 10000
  // = 31416, (4000/31416)**2 = 0.0162 and 4000/1.0162 = 3936, which is 64 short of the geometric
  // focus. The Fresnel number is 100**2/4000 = 2.5. Change W or FL in the text and the 64 has to
  // be worked out again.
  add(515, {Guidance(WrappedGuidance(
               "Two methods compute the focused beam. EXCT, the exact multiple-FFT "
               "technique, suits highly nonuniform or strongly aberrated beams, but its "
               "mesh grows quickly with NA and FL. APRX, the stationary-phase method, is "
               "accurate with a modest mesh and is the method of choice in most cases.\n"
               "APRX maps the beam onto the focal region along geometric rays, so its "
               "field is symmetric about the geometric focus. At a low Fresnel number "
               "(beam radius squared over FL of a few) the real focus lies closer to the "
               "lens: a Gaussian beam of 1/e radius W has its waist at FL/(1+(FL/ZR)**2), "
               "ZR = PI*W**2, 64 wavelengths before the geometric focus for W = 100 and "
               "FL = 4000. EXCT shows that shift."))});
  // The curvature phase may go into the mesh here because a nearly collimated beam has a large
  // radius of curvature, so that phase changes little from one pixel to the next.
  add(520, {Guidance(WrappedGuidance(
               "Collimator: a lens centred at (LCX,LCY) with numerical aperture NA and "
               "focal length FL (in wavelengths) and its aberrations. It is positive or "
               "negative by the sign of FL.\n"
               "It is meant for a converging or diverging beam whose radius of curvature "
               "is matched by FL; the emergent beam is nearly collimated, so its "
               "curvature phase factor may afterwards safely be multiplied into the "
               "mesh."))});
  add(522, {Log(Underlined("ABORT: Collimator lens is abandoned"))});
  // The opposite of the collimator's advice in 520: a strongly curved emergent wavefront has a
  // phase that can turn too far between neighbouring pixels to be sampled, so it is kept as a
  // separate factor. The signs of NA1 and NA2 tell real from virtual cones and are independent of
  // the sign of FL.
  add(525, {Guidance(WrappedGuidance(
               "General-purpose lens: defined by the numerical apertures NA1 and NA2 of "
               "the entering and leaving cones of rays, its focal length FL (in "
               "wavelengths) and its aberrations. The sign of FL makes it positive or "
               "negative. NA1 and NA2 are positive when the apex of their cone is real "
               "and negative when it is virtual.\n"
               "A large emergent curvature phase factor should not be multiplied into "
               "AX,AY; it stays beside the mesh."))});
  // Half a turn covers every orientation, because an axis turned by 180 degrees is the same line.
  // With THETA = 0 the axis lies along X and the lens focuses along Y.
  add(890, {Guidance(WrappedGuidance(
               "Cylindrical lens: centred at (LCX,LCY) with focal length FL and a circular "
               "aperture of radius RA (in wavelengths). The cylinder axis makes the angle "
               "THETA (-90:+90 deg) with the X-axis; the lens focuses across that axis "
               "only.\n"
               "The incident beam must be nearly collimated; the output is computed near "
               "the focal plane."))});
  add(892, {Log(Underlined("ABORT: Cylindrical lens is abandoned"))});
  // The two focal lengths give two separate line foci, at FL1 and FL2 behind the lens, which is
  // why the text speaks of focal planes and of output between them.
  add(430, {Guidance(WrappedGuidance(
               "Astigmatic lens: centred at (LCX,LCY), its clear aperture an ellipse whose "
               "major axis makes the angle THETA with the X-axis. It has the numerical "
               "aperture NA and the focal lengths FL1 and FL2 (in wavelengths) along the "
               "two axes of the ellipse.\n"
               "The incident beam must be nearly collimated; the output is sought near the "
               "focal planes, between or just outside them."))});
  add(432, {Log(Underlined("ABORT: Astigmatic lens is abandoned"))});
  // Three radii must be kept apart: RA bounds the aperture, R0 bounds the hollow centre of the
  // lens, and RING is the radius of the bright ring in the focal plane, not a dimension of the
  // lens.
  add(580, {Guidance(WrappedGuidance(
               "Toric ring lens: centred at (LCX,LCY), with aperture radius RA and focal "
               "length FL (in wavelengths); its hollow central region has radius R0. A "
               "collimated beam forms a sharp bright ring of radius RING in the focal "
               "plane.\n"
               "The beam must be nearly collimated; the output is computed near the focal "
               "plane."))});
  // The choice turns on sampling: the stronger the lens, the faster the phase of the emergent
  // wavefront oscillates across the mesh. The first three names are for a mild phase, the last two
  // for one that has to be factored first.
  add(590, {Guidance(WrappedGuidance(
               "The toric ring lens is treated as a phase object. For mild lensing (a "
               "small effective NA) the wavefront right after the lens may be propagated "
               "in the regime of your choice (DFRNL, XFRNL or FRNHF). A lens of moderate "
               "NA needs a factorization that keeps the oscillations of the emergent "
               "wavefront small: these are the DPHOB and XPHOB methods."))});
  add(592, {Log(Underlined("ABORT: Toric_ring lens is abandoned"))});
  // Unlike the other lenses, this one has a centre for each half, so the shift between the halves
  // is given by two positions and not by a separate distance.
  add(660, {Guidance(WrappedGuidance(
               "Split lens: two halves of a positive lens of focal length FL (in "
               "wavelengths) and numerical aperture NA, slightly shifted apart, each with "
               "its own centre. The splitting line makes the angle THETA (-90:90 deg) with "
               "the X-axis.\n"
               "The beam must be nearly collimated; the output is computed near the focal "
               "plane in the stationary-phase approximation."))});
  add(662, {Log(Underlined("ABORT: Split_lens is abandoned"))});
  // Shown in the dialogue window only, in every mode, and not logged. It announces the saving of
  // the mesh; 680 is its counterpart for reading it back.
  add(670, {Dialogue(ProgressNote("Storing AX,AY in scratch file..."))});
  add(680, {Dialogue(ProgressNote("Restoring AX,AY from scratch file..."))});

  // Diffraction grating and interfaces.
  add(140, {Dialogue(Heading("DIFFRACTION GRATING"))});
  // Names the two sources of the diffraction orders, a coefficient file or a groove profile. The
  // profile has its own text for each direction, 160 for reflection and 161 for transmission.
  add(142, {Guidance(WrappedGuidance(
               "GRAT diffracts the beam by a reflection (R) or a transmission (T) "
               "grating. The grating is described either by a file of diffraction-order "
               "coefficients computed elsewhere, or by a trapezoidal groove profile, from "
               "which the program computes the orders itself. The beam is decomposed into "
               "plane waves, each is diffracted, and the chosen orders are recombined."))});
  add(143, {Log(Underlined("ABORT: Diffraction_Grating is abandoned"))});
  // The entry only sounds the tone and shows the box; the return to the main menu that the text
  // promises has to be made by the caller.
  add(144, {Tone(), Box("Unacceptable Parameters", K::kOkStop,
                        "Parameters read from the file are unacceptable. You will be returned "
                        "to the main menu to try other options.")});
  // The factor 4 pi comes from the light crossing the depth twice, down and up: ZETA = 0.25
  // wavelengths gives a phase of pi. A negative AL or AG stands for a phase of pi at the surface.
  // A = B or C = D makes that sidewall vertical.
  add(160, {Guidance(WrappedGuidance(
               "Trapezoidal grooves of a reflection grating: across one PERIOD, along Y' "
               "(the grooves run along X'), the groove is the trapezoid with the corners "
               "(A,0), (B,ZETA), (C,ZETA) and (D,0), A <= B <= C <= D, in wavelengths. "
               "ZETA is the effective groove depth: the groove bottom adds the phase "
               "4 pi ZETA. AL and AG (-1 to 1) are the real amplitude reflectivities of "
               "the land and of the groove bottom; they vary linearly on the sidewalls."))});
  // The light crosses the depth once here, so the same ZETA = 0.25 gives pi/2, half the phase of
  // the reflection grating in 160. The corners and their order are the same in both texts.
  add(161, {Guidance(WrappedGuidance(
               "Trapezoidal grooves of a transmission grating: across one PERIOD, along "
               "Y' (the grooves run along X'), the groove is the trapezoid with the "
               "corners (A,0), (B,ZETA), (C,ZETA) and (D,0), A <= B <= C <= D, in "
               "wavelengths. ZETA is the effective groove depth: the groove bottom adds "
               "the phase 2 pi ZETA. AL and AG (-1 to 1) are the real amplitude "
               "transmissivities of the land and of the groove bottom; they vary "
               "linearly on the sidewalls."))});
  // The lower limit on Ninc is the one whose refusal is worded in 1022 and 1024.
  add(164, {Guidance(WrappedGuidance(
               "The medium of incidence: the grating may be formed on a substrate of "
               "refractive index Ninc, which cannot be below the index of the "
               "environment. The beam then enters this medium through one surface and "
               "leaves it through another; the surfaces may be bare or coated."))});
  // As an example, at normal incidence from index 1 into index 1.5 a bare surface multiplies the
  // amplitude by 2/(1 + 1.5) = 0.8, while a coated one leaves it at 1.
  add(166, {Guidance(WrappedGuidance(
               "A bare surface transmits with Fresnel's transmission coefficients for "
               "the two polarizations; an antireflection-coated surface (COAT) transmits "
               "with unity."))});
  // The brackets matter: 360 degrees is left out of Phi0 and Psi0 because it repeats 0, and 90 is
  // left out of Theta0 because the normal would then lie in the XY plane, with the beam along Z
  // grazing the grating.
  add(168, {Guidance(WrappedGuidance(
               "The grating's frame X'Y'Z': Z' is the normal to the grating, with the "
               "polar angle Theta0 [0:90) deg from Z and the azimuth Phi0 [0:360) deg "
               "from X; Psi0 [0:360) deg turns the frame about Z'. The grooves run along "
               "X', and the period is measured along Y'."))});
  // Theta1 reaches 180 degrees, further than Theta0 in 168, since a reflected beam may travel back
  // towards -Z. The escaped quotes are the double primes of the emergent axes.
  add(170, {Guidance(WrappedGuidance(
               "The emergent frame X\"Y\"Z\": Z\" is the direction of the emergent beam, "
               "with the polar angle Theta1 [0:180] deg and the azimuth Phi1 [0:360) deg; "
               "Psi1 [0:360) deg turns X\" about Z\". The output is the distribution in "
               "the X\"Y\" plane."))});
  // The log line is written after the box has been answered. Showing this entry does not stop the
  // program: the caller has to end the run as the text says.
  add(172, {Tone(),
            Box("Error", K::kOkStop, "Filename is not specified. The program is thus terminated."),
            Log(Underlined("Error: Filename is not specified. The program is thus terminated."))});
  add(174, {Tone(), Box("Error", K::kOkStop,
                        "The specified file does not exist. The program is thus terminated.")});
  // A note for the dialogue window alone: an empty record, then the text after ten blanks.
  add(180, {Dialogue(ProgressNote("Spectral analysis..."))});
  // Box and log line are separate entries: 1010 alone leaves nothing in SESSION.DAT, and the
  // matching lines come from 1012. The pairs 1014/1016, 1018/1020 and 1022/1024 are split in the
  // same way.
  add(1010, {Tone(), Box("Unacceptable Parameter", K::kOkWarning,
                         "The reflected beam cannot emerge into a denser environment than the "
                         "incidence medium.")});
  // UnderlinedLines measures the longest line, here the first with 53 characters against 38, so
  // the text is underlined with 53 asterisks.
  add(1012, {Log(UnderlinedLines({"ERROR: The reflected beam cannot emerge into a denser",
                                  "environment than the incidence medium."}))});
  add(1014, {Tone(), Box("Unacceptable Parameter", K::kOkWarning,
                         "The reflected beam must either remain within the incidence medium or "
                         "emerge into the incident beam's environment.")});
  add(1016, {Log(UnderlinedLines({"ERROR: Reflected beam must either remain within the incidence",
                                  "medium or emerge into the incident beam's environment"}))});
  // The limit for a transmitted beam is the substrate, where 1010 sets the medium of incidence as
  // the limit for a reflected one.
  add(1018, {Tone(), Box("Unacceptable Parameter", K::kOkWarning,
                         "Transmitted beam cannot emerge into a denser environment than the "
                         "substrate.")});
  add(1020, {Log(UnderlinedLines({"ERROR: Transmitted beam cannot emerge into a",
                                  "denser environment than the substrate"}))});
  // Under BEAM the pattern in the plane is unchanged, so n sin(angle) is kept: a plane wave with a
  // sine of 0.5 in index 1 continues with 0.5/1.5 = 0.333 in index 1.5, that is at 19.5 instead of
  // 30 degrees.
  add(1052, {Guidance(WrappedGuidance(
                "The medium of incidence is denser than the environment. Entering it, the "
                "beam can be treated in two ways: leave the distribution in the XY plane "
                "as it is (BEAM), so that the beam keeps its size and its angular spectrum "
                "is compressed by Snell's law; or compress the angular spectrum (SPEC), "
                "keeping the directions of the plane waves relative to each other."))});
  // Leaving a denser medium widens the angles: from index 1.5 into 1, a sine of 0.4 becomes 0.6.
  // Waves with a sine above 1/1.5 = 0.667 have no propagating direction outside.
  add(1055, {Guidance(WrappedGuidance(
                "The reflected beam leaves the incidence medium into the less dense "
                "emergent environment. Its angular spectrum may be decompressed by Snell's "
                "law (SPEC), or the distribution left as it is in the plane (BEAM)."))});
  // Offers no choice between SPEC and BEAM, unlike 1055: back in the environment it came from, the
  // beam simply has the earlier compression reversed.
  add(1056, {Guidance(WrappedGuidance(
                "The reflected beam returns to the environment of the incident beam; the "
                "compression applied on entering the incidence medium is undone on the way "
                "back."))});
  // The counterpart of 1055 for transmission, with the substrate in place of the medium of
  // incidence.
  add(1058, {Guidance(WrappedGuidance(
                "The transmitted beam leaves the substrate into a less dense environment. "
                "Its angular spectrum may be decompressed by Snell's law (SPEC), or the "
                "distribution left as it is in the plane (BEAM)."))});

  // Flat mirror.
  add(50, ShownAndLogged(Heading("FLAT MIRROR")));
  // The normal faces the source, so Theta0 lies above 90 degrees, and 180 means a mirror square to
  // Z. With Theta0 = 135 a beam along Z is turned by 90 degrees, so Theta1 near 90 fits it; in
  // general Theta1 = 2 * Theta0 - 180. For total reflection, an index of 1 in an environment of
  // 1.5 gives a critical angle of asin(1/1.5) = 41.8 degrees.
  add(60, {Guidance(WrappedGuidance(
              "The mirror is a flat surface of complex refractive index (n,k). Its normal "
              "points back towards the incoming beam: polar angle Theta0 (90:180] deg "
              "from Z and azimuth Phi0 [0:360) deg from X. A dielectric (k = 0) of index "
              "below the environment's reflects totally beyond the critical angle, like "
              "the face of a TIR prism.\n"
              "The reflected beam is given in the emergent frame X\"Y\"Z\" defined by "
              "Theta1, Phi1 and Psi1 (deg), Z\" near the reflected direction; it may then "
              "be propagated."))});
  add(62, {Log(Underlined("ABORT: Flat mirror is abandoned"))});
  // Names the reflection spectrum; 75 is the same kind of note for the transmission spectrum.
  add(70, {Dialogue(ProgressNote("Reflection spectrum..."))});

  // Weak biprism.
  add(1110, ShownAndLogged(Heading("WEAK BIPRISM")));
  // The apertures may not overlap because each point of the beam can be given only one deflection.
  // A deflection of 1 degree tilts the phase by sin(1 deg) = 0.0175 cycles per wavelength, one
  // cycle in 57 wavelengths. The literal that ends in a hyphen has no blank after it, so the
  // wrapping sees one word.
  add(1112, {Guidance(WrappedGuidance(
                "The biprism is two mild prisms side by side. Each has a rectangular "
                "aperture of length L and width W (in wavelengths) centred at (PCX,PCY); "
                "its long side makes the angle PSI (-90:+90 deg) with the X-axis. The two "
                "apertures must not overlap.\n"
                "Each prism deflects the light that crosses it into the direction given by "
                "THETA (0 to 90 deg, measured from +Z) and PHI (0 to 360 deg, counter-"
                "clockwise from X). The prisms must be weak: small deflections only."))});
  // A warning with an OK button alone: the user is told but given no choice. The matching log line
  // is the separate entry 1116.
  add(1114, {Tone(), Box("Warning", K::kOkWarning, "Specified prism is not weak.")});
  // Records adds neither an empty record nor an underline, so this stands directly under the line
  // logged before it, set in by 15 blanks.
  add(1116, {Log(Records({Run(15, ' ') + "(Warning: Prism is not weak)"}))});

  // Polarization element.
  add(1060, ShownAndLogged(Heading("POLARIZATION ELEMENT")));
  // ALPHA and BETA act on amplitudes, so intensities go with their squares: BETA = 0.1 lets
  // through 1 percent of the power along B. A beam polarized along X, sent through a polarizer at
  // THETA = 45, keeps 0.707 of its amplitude and half of its power.
  add(1070, {Guidance(WrappedGuidance(
                "The element has a circular aperture of radius RA (> 0, in wavelengths) "
                "centred at (ACX,ACY). Its axis A makes the angle THETA [-90:90] deg with "
                "X, and axis B is perpendicular to A. The field along A is multiplied by "
                "ALPHA exp(i PHIA) and the field along B by BETA exp(i PHIB), with ALPHA "
                "and BETA in [0:1] and the phases in [-180:180] deg.\n"
                "ALPHA = 1, BETA = 0 is a polarizer or analyzer; ALPHA = BETA = 1 with a "
                "phase difference of 90 or 180 deg is a quarter- or half-wave plate; "
                "BETA slightly above 0 is a leaky polarizer."))});
  // The rules of 63 asterisks match the 63 characters of the sentence. BetweenRules writes the
  // line as given, so its five leading blanks are needed to set it over the rules.
  add(1072,
      {Box("ABORT", K::kOkWarning, "Polarization element is eliminated from the optical path."),
       Log(BetweenRules({"     ABORT: Polarization element is eliminated from the optical path"},
                        63))});
  // This box and the three that follow carry neither a tone nor a log line. Zero itself is refused
  // here, whereas the limits named in the next three belong to the accepted range.
  add(1074, {Box("Unacceptable Parameter", K::kOkWarning,
                 "The radius of aperture RA must be greater than zero.")});
  add(1076, {Box("Unacceptable Parameter", K::kOkWarning,
                 "Acceptable range of orientation angle THETA is [-90:90] degrees.")});
  // The upper limit of 1 describes a passive element, which can weaken the field along an axis but
  // not amplify it.
  add(1078, {Box("Unacceptable Parameter(s)", K::kOkWarning,
                 "Acceptable range of ALPHA and BETA is [0:1]")});
  add(1080, {Box("Unacceptable Parameter(s)", K::kOkWarning,
                 "Acceptable range of PHIA and PHIB is [-180:180] degrees.")});

  // Multilayer.
  add(75, {Dialogue(ProgressNote("Transmission spectrum..."))});
  add(1040, ShownAndLogged(Heading("MULTILAYER")));
  add(1042, {Log(Underlined("ABORT: Multilayer is abandoned"))});
  // The angles have the ranges of the grating's frame in 168; the difference is that X'Y' is here
  // the plane of the layers.
  add(1044, {Guidance(WrappedGuidance(
                "The stack's frame X'Y'Z': the layers are parallel to X'Y'. Z' is the "
                "stack normal, with the polar angle Theta0 [0:90) deg from Z and the "
                "azimuth Phi0 [0:360) deg from X; Psi0 [0:360) deg turns X' about Z'."))});
  // The numbering matters when a stack is typed in or read from a file: the substrate counts as
  // layer 0, so the first thin layer above it is number 1.
  add(1050, {Guidance(WrappedGuidance(
                "MLYR reflects the beam from, or transmits it through, a stack of thin "
                "layers. Define the stack (or read it from a stack file), tilt it by its "
                "Euler angles, and the program decomposes the beam into plane waves, finds "
                "the response of the stack to each, and recombines the reflected or the "
                "transmitted waves.\n"
                "The stack is parallel to its own X'Y' plane. The substrate is layer 0, "
                "thick and transparent; the layers above it may be isotropic, anisotropic "
                "or magneto-optic."))});
  // A new environment index also changes the unit of length, since lengths are counted in
  // wavelengths of the present environment: a width of 10 wavelengths in index 1 is 15 wavelengths
  // in index 1.5.
  add(1054, {Guidance(WrappedGuidance(
                "In reflection mode (R) the reflected beam comes back out through the top "
                "surface of the medium of incidence; in transmission mode (T) the "
                "transmitted beam leaves through the bottom of the substrate. Either way "
                "it emerges into an environment whose index becomes the new environment "
                "index. The emergent beam is given in the X\"Y\" plane of the emergent "
                "frame through the origin; a propagation distance asked afterwards (0 for "
                "none) is measured from that plane."))});
  // This frame is given relative to the stack's frame and not to XYZ, so tilting the stack turns
  // the tensors of its layers with it.
  add(22, {Guidance(WrappedGuidance(
              "The layer's tensor frame: the third axis has the polar angle Theta0 (0:180 "
              "deg) and the azimuth Phi0 (0:360 deg) in the stack's frame; Psi0 (0:360 "
              "deg) turns the first axis about it. With Psi0 = 0 the frame is the rotation "
              "that brings Z onto the new axis at constant azimuth."))});
  add(1022, {Tone(), Box("Unacceptable Parameter", K::kOkWarning,
                         "Refractive index of the incidence medium cannot be less than that of "
                         "the environment.")});
  // The underline takes the 54 characters of the first line, the longer of the two.
  add(1024, {Log(UnderlinedLines({"ERROR: refractive index of the incidence medium cannot",
                                  "be less than that of the environment."}))});
  // A fixed text, made while the table is built; it is shown in the dialogue window only, and the
  // longer version for guidance is 1048.
  add(1051, {Dialogue(MaterialTypeList())});
  // The true asks for the tone, so the steps are tone, dialogue window and log, in that order and
  // without a box.
  add(1059, ShownAndLogged(Underlined("Unacceptable Refractive Index"), true));
  // Passes the function itself and not its result. A text made at this point would freeze the
  // LAMBDA of the moment the table was built.
  add(1120, {Log(WavelengthForLayers)});
  // The text is again made at the time of the call, so the box shows the LAMBDA then in force.
  add(1122, {Box("Note", K::kOkInformation, StackUnitsNote)});
  // The log line comes before the box here, so the failure is already recorded while the box waits
  // for its answer.
  add(1000, {Tone(), Log(Underlined("Error: Matrix Inversion Failure")),
             Box("Error", K::kOk, "Matrix Inversion Failure")});
  add(1048, {Guidance(MaterialTypeGuidance())});

  // Optical disk.
  add(720, ShownAndLogged(Heading("OPTICAL DISK SURFACE")));
  // The literals that end in a hyphen leave out the blank on purpose: the pieces join into one
  // word, which is not broken at the hyphen when the text is wrapped.
  add(722, {Guidance(WrappedGuidance(
               "DISK reflects the focused beam from the surface of an optical disk. Four "
               "media are offered: read-only (pregrooves and bumps or pits), writable "
               "(pregrooves and recorded marks that change amplitude and phase), "
               "magneto-optical (pregrooves and reverse-magnetized domains) and dye-"
               "polymer (a layered stack with pregrooves and marks). For each you specify "
               "the surface features and the reflection of the medium."))});
  // RA limits the area that is computed, not the spot: light that falls outside the circle is left
  // out of the result, so too small a radius cuts off the edge of the spot.
  add(724, {Guidance(WrappedGuidance(
               "The focused spot lies at (SCX,SCY) on the disk surface. Only the area "
               "within the circle of radius RA (in wavelengths) about the spot is "
               "computed; choose RA a few times the spot size."))});
  add(725, {Log(Underlined("ABORT: Optical_Disk_Surface is abandoned"))});
  // The unit shrinks with the index: a vacuum wavelength of 0.6 micrometers is 0.4 in a medium of
  // Ninc = 1.5, so a groove 0.1 micrometers deep has the depth 0.25.
  add(726, {Guidance(WrappedGuidance(
               "The medium of incidence: the beam reaches the recording surface either "
               "from the air (Ninc = 1) or through the substrate (Ninc > 1, its "
               "refractive index). Heights of bumps and depths of grooves and pits are "
               "measured in wavelengths of the medium of incidence."))});
  // The change of sign reverses the turn of the polarization: with |Rp| = 0.8, |Rs| = 0.01 and
  // both in phase, the turn is about 0.0125 radians, or 0.7 degrees, one way outside a domain and
  // the other way inside.
  add(756, {Guidance(WrappedGuidance(
               "The magneto-optic layer reflects the incident polarization with the "
               "amplitude |Rp| and converts part of it into the orthogonal polarization "
               "with the small magneto-optic coefficient Rs = |Rs| exp(i PHIsp), PHIsp in "
               "[-180:180] deg. Inside a reverse-magnetized domain Rs changes sign."))});
  add(730, ShownAndLogged(Heading("PREGROOVES")));
  // RL and RG run from 0 to 1, unlike AL and AG of the grating in 160, which may be negative. The
  // phase of the grooves comes from ZETA alone.
  add(732, {Guidance(WrappedGuidance(
               "Pregrooves: lands and grooves form a reflection grating. One period runs "
               "from A to D; the groove is the trapezoid with corners (A,0), (B,ZETA), "
               "(C,ZETA), (D,0), in wavelengths, ZETA its depth. THETA gives the groove "
               "orientation and (GCX,GCY) a groove centre. On read-only and magneto-"
               "optical media the grooves are phase objects; on writable and dye-polymer "
               "media the amplitude reflection coefficients RL and RG (0 to 1) at the "
               "centres of land and groove make them amplitude objects too."))});
  add(740, ShownAndLogged(Heading("BUMPS AND PITS")));
  // The sign of H decides between bump and pit. For a flat mark, a ratio of 1 makes the roof as
  // wide as the rim, which means vertical walls, and a ratio of 0 shrinks the flat part to
  // nothing.
  add(742, {Guidance(WrappedGuidance(
               "Bumps and pits are phase objects on the surface. For each of NMARK marks "
               "give its centre (MCX,MCY), the angle THETA (-90:+90 deg) of its long "
               "axis to X, a round or flat roof (or floor), and its length L, width W "
               "and height H in wavelengths (H < 0 for a pit); L may not be shorter than "
               "W. A flat mark also takes the roof-to-rim (or floor-to-rim) diameter "
               "ratio (0 to 1). On writable media the amplitude reflection coefficient "
               "RM (0 to 1) at the mark centre makes it an amplitude object too."))});
  // The lengths are in the units of the layer thicknesses here, not in wavelengths as in 742. When
  // length and width are equal, the rectangle vanishes and the two caps form a circle, which is
  // why the length cannot be smaller.
  add(744, {Guidance(WrappedGuidance(
               "The marks of a dye-polymer surface are rectangles capped by half-circles "
               "at both ends. Three dimensions characterize them: the length, the width "
               "(the diameter of the caps) and the height of the mark, in the units of "
               "the layer thicknesses. The length cannot be shorter than the width."))});
  add(750, {Dialogue(Underlined("Error: Unacceptable parameter(s)"))});
  // Words the limit that 742 and 744 state. The comparison is made by the caller; the entry only
  // writes to the dialogue window.
  add(752, {Dialogue(Underlined("Error: Length shorter than width"))});
  // For a mark of width 1 the limit is a height of 0.5.
  add(754, {Dialogue(Underlined("Error: Height greater than half-width"))});
  add(760, ShownAndLogged(Heading("MAGNETIC DOMAINS")));
  // The rule that length may not fall below width is stated for regular domains only; chevrons are
  // not held to it.
  add(762, {Guidance(WrappedGuidance(
               "Reverse-magnetized domains are regular (R) or chevron-shaped (C). Each is "
               "centred at (MCX,MCY), with length L and width W in wavelengths and its "
               "long axis at the angle THETA (-90:+90 deg) to X; a regular domain may not "
               "be shorter than it is wide. Inside a domain the magneto-optic "
               "coefficient changes sign."))});
  add(764, {Dialogue(Underlined("Error: Unacceptable THETA"))});
  // In this configuration and in that of 780 the numbers rise in the direction in which the beam
  // meets the layers. The same physical stack is therefore numbered from opposite ends in the two.
  add(770, {Guidance(WrappedGuidance(
               "Dye-polymer disk in the direct-incidence configuration: the beam arrives "
               "from the environment, and the layers are numbered from the environment "
               "downwards, each with its complex index (n,k) and its thickness."))});
  // The count starts at the substrate, layer 0, because the beam arrives through it.
  add(780, {Guidance(WrappedGuidance(
               "Dye-polymer disk in the substrate-incidence configuration: the beam "
               "arrives through the substrate, and the layers are numbered from the "
               "substrate (layer 0), each with its complex index (n,k) and its "
               "thickness."))});

  // External object.
  add(690, ShownAndLogged(Heading("PHASE/AMPLITUDE OBJECT")));
  // The two modes work as a pair: CREATE writes the object file that a later IMPORT reads.
  add(692, {Guidance(WrappedGuidance(
               "XOBJ works in two modes. IMPORT (I) places an object, read from a data "
               "file, in the path of the beam. CREATE (C) exposes a photographic plate to "
               "the present beam and saves the resulting transparency as an object file "
               "for a later IMPORT."))});
  // An object of 10 by 10 wavelengths under a centred aperture of RA = 8 ends 5 from the centre,
  // so the rim of the aperture, up to 3 wavelengths wide, may be filled by the neighbouring
  // copies.
  add(694, {Guidance(WrappedGuidance(
               "IMPORT: the object is a complex transmission F(X,Y) sampled on an NX by NY "
               "mesh of LX by LY wavelengths, read from the data file XXXX.DAT (binary or "
               "ASCII) of the working directory. Give the object centre (OCX,OCY) and "
               "the radius RA (> 0) of the circular aperture about it; the beam is "
               "multiplied by the object, resampled onto the beam's mesh. When the "
               "aperture is wider than the object, periodically repeated copies of the "
               "object may fill it."))});
  // With T0 = 0.5, an intensity of I0 gives the transmission 0.5 and the phase Phi0, and 2*I0
  // gives 0.25 and 2*Phi0. I0 must be above zero because it divides the intensity. T0 = 1 leaves
  // the amplitude alone and makes a pure phase object.
  add(696, {Guidance(WrappedGuidance(
               "CREATE: a photographic plate is exposed to the intensity of the beam "
               "(with or without its Z-component) and developed into the object "
               "T exp(i Phi). The exposure parameters I0 (> 0), T0 (0 < T0 <= 1) and "
               "Phi0 (deg) set the response: an intensity I gives the transmission "
               "T0^(I/I0) and the phase Phi0*I/I0. A blank FILM or a previously recorded "
               "object file (a double exposure) is exposed, and the result is saved as "
               "an object file; the beam itself is left unchanged."))});
  // Without an attending user the box is skipped and only the log line tells of the abort, so the
  // log step must stay free of a condition.
  add(698, {Attended(Box("Abort", K::kOkStop, "Undefined mode of operation")),
            Log(Underlined("ABORT: Undefined mode of operation"))});
  // The pixels measure LX/NX by LY/NY wavelengths, so a larger plate with the same number of
  // pixels records less detail.
  add(700, {Guidance(WrappedGuidance(
               "The plate is LX by LY wavelengths with NX by NY pixels (at most NMAX by "
               "NMAY), centred at (PCX,PCY); it is exposed through a circular aperture "
               "of radius RA (> 0) about that centre."))});
  // Tells an attending user what 706 writes to the log. The line break is set by hand, since box
  // texts are not wrapped here.
  add(702, {Attended(Box("Note", K::kOkInformation,
                         "Z-component of polarization has been\n"
                         " excluded from the intensity profile"))});
  // Note sets the text in by at most 5 blanks: these 61 characters leave 75 - 61 = 14 columns
  // free, so all 5 are used. The 63 characters of 706 come out the same.
  add(704, {Log(Note("Z-component of polarization included in the intensity profile"))});
  add(706, {Log(Note("Z-component of polarization excluded from the intensity profile"))});
  // Take moves the entries out and leaves the table empty, so nothing may be added after it.
  return add.Take();
}

}  // namespace

// Builds a new table on each call; OptionMessageFamily calls it once and keeps the result.
MessageEntries ElementMessageEntries() { return Build(); }

}  // namespace lumavert
