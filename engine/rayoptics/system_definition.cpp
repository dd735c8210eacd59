// The system definition. Lengths are typed in the user's unit (that of LAMBDA) and divided by
// LAMBDA on their way into SYSTAB; angles are typed in degrees and stored as direction cosines.
#include "engine/rayoptics/system_definition.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "common/system_rules.h"
#include "common/vec3.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/rayoptics/system_file.h"
#include "engine/rayoptics/system_input.h"
#include "engine/rayoptics/system_table.h"

namespace lumavert {
namespace {

namespace rules = system_rules;

// Labels are filled to this width before they are cut, so a cut of up to 26 characters, such as
// the 17 and 18 used below, finds text or blanks at each place.
constexpr int kLabelWidth = 26;
// From this half-angle (degrees) up, the cone counts as a flat surface. In single precision it is
// the last value below 90, so 90 itself and that neighbour are caught before their tangent is
// taken.
constexpr float kFlatAxiconAngle = 89.99999f;
// Largest z direction cosine with which a surface normal still counts as lying in the XY plane. It
// decides whether a cylinder's axis is given by THETA or by PHI.
constexpr float kInXyPlane = 0.00001f;

enum class Medium { kFree, kHomogeneous, kGradient };

// Pads the text with blanks and then cuts it to `shown` characters, so that labels of different
// length fill the same field in the log.
std::string Label(const std::string& text, std::size_t shown) {
  std::string label = text;
  label.resize(kLabelWidth, ' ');
  return label.substr(0, shown);
}

const char* TypeLabel(int type) {
  switch (type) {
    case kGlass:
      return "Type: Glass";
    case kMirror:
      return "Type: Mirror";
    case kAperture:
      return "Type: Aperture";
    default:
      return "Type: Destination";
  }
}

// Indexed by shape code minus 1. The order has to agree with the letters FSCALX in AskShape and
// with the shape constants, or the log would name the wrong shape.
constexpr const char* kShapeLabels[] = {"Shape: Flat",       "Shape: Spherical",   "Shape: Conical",
                                        "Shape: Aspherical", "Shape: Cylindrical", "Shape: Axicon"};

Vector3 ToVector(const std::vector<float>& v) { return {v[0], v[1], v[2]}; }

// The axis of a cylindrical surface from the typed angle and the surface normal's angles
// (degrees); thetaA and phiA receive the axis' angles.
Vector3 CylinderAxis(bool normalInXyPlane, float typedAngle, float thetaN, float phiN,
                     float& thetaA, float& phiA) {
  // An axis perpendicular to the normal has one free angle. With the normal in the XY plane cos(t)
  // is 0, and the other branch would put the axis along Z for practically every PHI, so here THETA
  // is the free angle and the azimuth is fixed a quarter turn from the normal's.
  if (normalInXyPlane) {
    thetaA = typedAngle;
    // An angle from a file may lie outside 0..360; the azimuth rule needs it inside.
    const float phi = WithinFirstTurn(phiN);
    // The quarter turn is added or taken away so that the azimuth ends in 0..180: 30 gives 120,
    // 200 gives 110 and 300 gives 30.
    phiA = phi < 90 ? phi + 90 : phi < 270 ? phi - 90 : phi - 270;
  } else {
    // PHI is free here and THETA follows from a.N = 0, that is cos(t)cos(thetaA) +
    // sin(t)sin(thetaA)cos(p) = 0, with p the difference of the azimuths. A normal at THETA 45,
    // PHI 0 with a typed PHI of 0 gives atan2(0.707, -0.707) = 135 degrees, which is perpendicular
    // to it.
    phiA = typedAngle;
    const float t = DegreesToRadiansF(WithinOneTurn(thetaN));
    const float p = DegreesToRadiansF(WithinOneTurn(phiA) - WithinOneTurn(phiN));
    thetaA = std::atan2(std::cos(t), -std::sin(t) * std::cos(p)) * kDegreesPerRadianSixFiguresF;
    // A normal with THETA above 90 makes the arctangent negative. Adding 180 reverses the axis,
    // which leaves it perpendicular and describes the same generating lines: -135 becomes 45.
    if (thetaA < 0) thetaA += 180;
  }
  return DirectionOf(thetaA, phiA);
}

// A check made here carries false in the third field and no refusal text, where Always carries
// true. Code that uses the answer must not count on a Typed range: angles from a file can lie
// outside it, which is why CylinderAxis folds its angles first.
AnswerCheck Typed(std::function<bool(std::span<const float>)> accepts, int message = 0) {
  return {std::move(accepts), message, false, ""};
}
AnswerCheck Always(std::function<bool(std::span<const float>)> accepts, int message,
                   std::string refusal = "") {
  return {std::move(accepts), message, true, std::move(refusal)};
}

// Asks for a system surface by surface and fills one SYSTAB row for each, until a Destination
// plane closes it or the rows run out. The typed values stay in the user's unit in local variables
// and in profile_, and are scaled as they are stored. Within a surface the order matters: the
// shape parameters fill profile_, which the aperture step reads, and the medium is settled before
// chain_ is told of the surface.
class Definition {
 public:
  // Keeps references into the context and dereferences its console, so the console must be set
  // beforehand and the context must outlive the object.
  explicit Definition(EngineContext& context)
      : c_(context),
        input_(context),
        table_(context.arrays.SYSTAB),
        console_(*context.io.console) {}

  int Run();

 private:
  bool Open();  // false when the import was abandoned
  void AskWavelength();
  // One surface; true when it was the Destination plane.
  bool Surface(int i);
  int AskType(int i);
  int AskShape(int type);
  Vector3 AskVertex(int type);
  Vector3 AskNormal(float& theta, float& phi);
  // `shape` is in and out: an axicon of practically 90 degrees comes back as flat, and the caller
  // must store the returned value.
  void AskShapeParameters(int row, int& shape, const Vector3& vertex, const Vector3& normal,
                          float theta, float phi);
  void AskAperture(int row, int type, int shape);
  void AskMedium(int row);
  // `coating` enters as 1 or 0 and is lowered by 2 when the index really varies.
  void AskGradientIndex(int row, double& coating);
  void AskMirrorIndex(int row);
  void FinishDestination(float theta, float phi);
  int RowLimit();

  void Log(std::string_view format, std::initializer_list<FortranValue> values = {}) {
    LogValues(c_, format, values);
  }
  // Turns a length into wavelengths: 10 with a LAMBDA of 0.5 becomes 20. It needs AskWavelength to
  // have run, since lambda_ is 1 until then. Direction cosines, conic constants and indices must
  // not pass through it.
  double Scaled(double length) const { return length / lambda_; }
  bool Attended() const { return c_.modes.ATTENDED; }
  bool PausesAfterSurface() const { return c_.modes.STEP || input_.Importing(); }

  EngineContext& c_;
  SystemInput input_;
  Array2D<double>& table_;
  Console& console_;
  std::string name_;
  double lambda_ = 1;
  // The medium behind the latest glass surface. Apertures and mirrors leave it as it is, so it
  // carries over from one surface to the next.
  Medium medium_ = Medium::kFree;
  // Holds what the next vertex and normal are checked against. It works in the user's unit, like
  // the answers it is compared with.
  rules::SurfaceChain chain_;
  // The current surface in the user's unit, set by AskShapeParameters and read by AskAperture for
  // the rim rule and the edge sag.
  SurfaceProfile profile_;
};

// Ends in one of three ways: the import was abandoned before any row was touched, a Destination
// plane was defined, or ITEMS surfaces went by without one and RowLimit takes over. Surface i
// fills row i, counted from 1.
int Definition::Run() {
  ShowMessage(c_, 1172);
  if (Attended()) ShowMessage(c_, 1173);
  if (!Open()) return kImportAbandoned;
  AskWavelength();
  for (int i = 1; i <= c_.sizes.ITEMS; ++i) {
    if (Surface(i)) return kSystemDefined;
  }
  return RowLimit();
}

// An interactive session gets the name, and the choice to save, from the opening dialogue;
// otherwise the name is read from the command input and nothing is saved. SYSNAME is set only once
// the opening has succeeded, so an abandoned import leaves the earlier name in place.
bool Definition::Open() {
  bool save = false;
  if (c_.modes.INTERACTIVE) {
    const SystemOpening opening = OpenInteractiveDefinition(c_, input_);
    if (opening.abandoned) return false;
    name_ = opening.name;
    save = opening.save;
  } else {
    name_ = ReadCommandText(c_, 4);
    ShowSystemTitle(c_, 19, "Loading parameters of the system " + name_);
  }
  c_.geosys.SYSNAME = name_;
  Log(R"f(5X, "Name of the system: ", A4)f", {name_});
  if (save) StartSystemFile(c_, input_, SystemFileName(name_));
  input_.KeyLine("Name of the system", "A4", {name_});
  return true;
}

// Has to come before the first surface, because lambda_ divides the lengths stored from then on. A
// wavelength of 0 or less is refused for that reason.
void Definition::AskWavelength() {
  console_.WriteRecord(Window::kDialogue, "");
  const float lambda = input_.Numbers(
      "     The system-parameters you are about to enter will be normalized by\n"
      "     the vacuum wavelength of the light. Enter the vacuum wavelength in\n"
      "     desired units (LAMBDA): ",
      1,
      {Always([](auto v) { return rules::LambdaAccepted(v[0]); }, 0,
              "The vacuum wavelength LAMBDA must be above 0")},
      1, "E12.5")[0];
  input_.KeyLine("Normalize by LAMBDA", "G16.8", {lambda});
  c_.geosys.LAMBDA = lambda;
  lambda_ = lambda;
  ShowMessage(c_, 1220);
  // The comparison is exact: a LAMBDA of precisely 1 leaves the lengths unchanged.
  if (lambda != 1.0f && (c_.modes.INTERACTIVE || c_.modes.STEP)) ShowMessage(c_, 1222);
  if (Attended()) ShowMessage(c_, 1174);
}

bool Definition::Surface(int i) {
  // The row is cleared first because many columns are written only for some types and shapes.
  // Without this, values of a system defined earlier would remain in them.
  ClearSystemRow(table_, i);
  const int type = AskType(i);
  table_(i, kColType) = type;
  int shape = AskShape(type);
  const Vector3 vertex = AskVertex(type);
  SetColumns(table_, i, kColVertex, {Scaled(vertex[0]), Scaled(vertex[1]), Scaled(vertex[2])});
  float theta = 0, phi = 0;
  const Vector3 normal = AskNormal(theta, phi);
  SetColumns(table_, i, kColNormal, normal);
  // A Destination plane ends the definition here. It gets no shape parameters, aperture or medium,
  // and chain_ is not advanced, as no surface follows it.
  if (type == kDestination) {
    table_(i, kColShape) = kFlat;
    FinishDestination(theta, phi);
    return true;
  }
  AskShapeParameters(i, shape, vertex, normal, theta, phi);
  // Stored only now, because AskShapeParameters may have turned an axicon into a flat surface.
  table_(i, kColShape) = shape;
  AskAperture(i, type, shape);
  if (type == kGlass) AskMedium(i);
  if (type == kMirror) AskMirrorIndex(i);
  // Comes last so that medium_ already describes the space behind this surface. The vertex goes in
  // as typed, not in wavelengths, to match the next typed vertex.
  chain_.Pass(vertex, normal, type == kMirror, medium_ == Medium::kGradient);
  if (PausesAfterSurface()) ShowMessage(c_, 100);
  return false;
}

int Definition::AskType(int i) {
  static const std::string kTypes = "GMAD";
  for (;;) {
    console_.Clear(Window::kDialogue);
    console_.WriteRecord(Window::kDialogue, "");
    console_.WriteRecord(Window::kDialogue, FormatRecord(R"f(5X, "Surface #", I2.2)f", {i}));
    console_.WriteRecord(Window::kDialogue, "     " + std::string(11, '*'));
    const std::string letter = input_.Letters(
        "     Type: Glass/Mirror/Aperture/Destination plane (G/M/A/D): ", 1, IsOneOf(kTypes));
    if (kTypes.find(letter[0]) == std::string::npos) {
      input_.Refuse(0, "Unknown surface type \"" + letter + "\"");
    }
    // A Destination plane that chain_ does not accept at this point is refused outright when it
    // comes from a file; at the keyboard a message is shown and the type is asked again.
    if (letter == "D" && !chain_.DestinationAccepted()) {
      if (input_.FromFile()) input_.Refuse(1179, "");
      ShowMessage(c_, 1178);
      continue;
    }
    // The code is the letter's place in GMAD plus 1: G gives 1, M 2, A 3 and D 4. The order of the
    // letters must therefore follow the type constants.
    const int type = static_cast<int>(kTypes.find(letter[0])) + 1;
    input_.KeyLine(FormatRecord(R"f("**** Surface #", I2.2, ":   Type")f", {i}), "A1", {letter});
    Log(R"f(/, 5X, "Surface #", I2.2, /, 5X, 11("*"), /, 5X, A)f", {i, Label(TypeLabel(type), 17)});
    return type;
  }
}

int Definition::AskShape(int type) {
  static const std::string kShapes = "FSCALX";
  // Apertures and the Destination plane are not asked for a shape and stay flat.
  int shape = kFlat;
  if (type == kGlass || type == kMirror) {
    const std::string letter = input_.Letters(
        "     Shape: Flat/Spherical/Conical/Aspherical/CyLindrical/aXicon (F/S/C/A/L/X): ", 1,
        IsOneOf(kShapes));
    if (kShapes.find(letter[0]) == std::string::npos) {
      input_.Refuse(0, "Unknown surface shape \"" + letter + "\"");
    }
    shape = static_cast<int>(kShapes.find(letter[0])) + 1;
    input_.KeyLine("Shape", "A1", {letter});
  }
  Log("5X, A", {Label(kShapeLabels[shape - 1], 18)});
  return shape;
}

Vector3 Definition::AskVertex(int type) {
  std::vector<AnswerCheck> checks;
  // The Destination plane's vertex is not tested against the previous one. For the other types the
  // refusal text is composed now, from the vertex chain_ holds at this moment.
  if (type != kDestination) {
    checks.push_back(Always([this](auto v) { return chain_.VertexAccepted(v[0], v[1], v[2]); },
                            1182,
                            "the vertex lies behind the previous one, at (" +
                                CollapseSpaces(ShownValue(static_cast<float>(chain_.vertex[0])) +
                                               ShownValue(static_cast<float>(chain_.vertex[1])) +
                                               ShownValue(static_cast<float>(chain_.vertex[2]))) +
                                "), along the light; Vx,Vy,Vz"));
  }
  const std::vector<float> v = input_.Numbers("     Vertex coordinates (VX,VY,VZ): ", 3, checks);
  input_.KeyLine("Vertex (Vx,Vy,Vz)", "3G16.8", {v[0], v[1], v[2]});
  Log(R"f(5X, "Vertex coordinates: (", E12.6, ",", E12.6, ",", E12.6, ")")f", {v[0], v[1], v[2]});
  return ToVector(v);
}

// Returns the normal as direction cosines and hands back the angles too, since the cylinder axis
// and the Destination's rotation are worked out from the angles.
Vector3 Definition::AskNormal(float& theta, float& phi) {
  const std::vector<float> angles = input_.Numbers(
      "     Direction of surface normal at vertex [THETA(0:180), PHI(0:360)]: ", 2,
      {Typed([](auto v) { return v[0] >= 0 && v[0] <= 180 && v[1] >= 0 && v[1] <= 360; }),
       Always([this](auto v) { return chain_.NormalAccepted(v[0], v[1]); }, 1184)});
  theta = angles[0];
  phi = angles[1];
  input_.KeyLine("Normal (Theta,Phi)", "2G16.8", {theta, phi});
  Log(R"f(5X, "Direction of surface normal (Theta,Phi): (", F8.3, ",", F8.3, ")")f", {theta, phi});
  return DirectionOf(theta, phi);
}

void Definition::AskShapeParameters(int row, int& shape, const Vector3& vertex,
                                    const Vector3& normal, float theta, float phi) {
  // Starting from a fresh profile keeps the conic constant, radius and coefficients of the
  // previous surface out of this one; a flat surface sets none of them itself.
  profile_ = SurfaceProfile{};
  const auto rcNotZero = Always([](auto v) { return rules::RadiusOfCurvatureAccepted(v[0]); }, 0,
                                "A radius of curvature RC of 0");
  float rc = 0;
  Vector3 axis{0, 0, 0};
  double halfLength = 0;
  const auto logRc = [&] {
    Log(R"f(5X, "Radius of curvature, including sign (RC): ", G12.5)f", {rc});
  };
  const auto logK = [&] {
    Log(R"f(5X, "Conic constant (K): ", G12.5)f", {static_cast<float>(profile_.conic)});
  };
  switch (shape) {
    case kSpherical: {
      rc = input_.Numbers("     Radius of curvature, including sign (RC): ", 1, {rcNotZero})[0];
      input_.KeyLine("Radius of curvature (RC)", "G16.8", {rc});
      logRc();
      break;
    }
    case kConical: {
      const std::vector<float> v =
          input_.Numbers("     Radius of curvature and conic constant (RC,K): ", 2, {rcNotZero}, 2);
      rc = v[0];
      profile_.conic = v[1];
      input_.KeyLine("RC,K", "2G16.8", {v[0], v[1]});
      logRc();
      logK();
      break;
    }
    case kAspherical: {
      const std::vector<float> v = input_.Numbers(
          "     Base radius of curvature, conic constant, and departure coefficients\n"
          "     (RC,K,A4,A6,A8,A10): ",
          6, {rcNotZero});
      rc = v[0];
      profile_.conic = v[1];
      // Answers 2 to 5 are A4, A6, A8 and A10. They are kept here as typed, while the table later
      // gets each term's sag at the rim.
      for (int k = 0; k < 4; ++k) profile_.aspheric[static_cast<std::size_t>(k)] = v[2 + k];
      input_.KeyLine("RC,K,A4", "3G15.7", {v[0], v[1], v[2]});
      input_.KeyLine("A6,A8,A10", "3G15.7", {v[3], v[4], v[5]});
      logRc();
      logK();
      Log(R"f(5X, "Aspheric coefficients (A4,A6): ", G12.5, ",", G12.5)f", {v[2], v[3]});
      Log(R"f(26X, "(A8,A10): ", G12.5, ",", G12.5)f", {v[4], v[5]});
      break;
    }
    case kCylindrical: {
      // The same test picks the question's wording and the branch in CylinderAxis, so the typed
      // angle is read as the one that was asked for.
      const bool inXyPlane = std::abs(normal[2]) <= kInXyPlane;
      const std::string angleName = inXyPlane ? "THETA" : "PHI";
      const std::vector<float> v = input_.Numbers(
          "     Radius of curvature (including sign), conic constant, cylinder axis\n"
          "     orientation angle, cylinder half-length [RC,K," +
              angleName + "(0:180),LA]: ",
          4,
          {rcNotZero, Typed([](auto v) { return v[2] >= 0 && v[2] <= 180; }),
           Always([](auto v) { return rules::CylinderHalfLengthAccepted(v[3]); }, 0,
                  "A cylinder half-length LA of 0 or less")},
          2);
      rc = v[0];
      profile_.conic = v[1];
      float thetaA = 0, phiA = 0;
      axis = CylinderAxis(inXyPlane, v[2], theta, phi, thetaA, phiA);
      halfLength = std::abs(v[3]);
      input_.KeyLine("RC,K", "2G16.8", {v[0], v[1]});
      input_.KeyLine(inXyPlane ? "Cylinder axis Theta,LA" : "Cylinder axis Phi,LA", "2G16.8",
                     {v[2], v[3]});
      logRc();
      logK();
      Log(R"f(5X, "Cylinder axis orientation (Theta,Phi): (", F8.3, ",", F8.3, ")")f",
          {thetaA, phiA});
      Log(R"f(5X, "Cylinder half-length: ", G12.5)f", {v[3]});
      break;
    }
    case kAxicon: {
      const auto inRange = [](auto v) { return rules::AxiconHalfAngleAccepted(v[0]); };
      const float alpha = input_.Numbers(
          "     Axicon's half-angle, including sign (-90:90): ", 1,
          {Typed(inRange), Always(inRange, 0, "An axicon half-angle outside -90..90 or 0")})[0];
      input_.KeyLine("Axicon's half-angle", "G16.8", {alpha});
      Log(R"f(5X, "Axicon's half-angle, including sign: ", F9.4)f", {alpha});
      if (std::abs(alpha) < kFlatAxiconAngle) {
        // The sign of the half-angle goes into `sign` and the tangent of its size into `conic`:
        // -60 gives -1 and 1.732. For an axicon K is thus no conic constant, and the rim rule must
        // not be applied to it.
        profile_.sign = alpha >= 0 ? 1 : -1;
        profile_.conic = std::tan(DegreesToRadiansF(std::abs(alpha)));
      } else {
        shape = kFlat;
      }
      break;
    }
    default:
      break;
  }
  // RC is split into sign and size, so that -50 becomes -1 and 50. Later formulas need both parts;
  // the table's RC column by itself does not tell which way the surface bends.
  if (shape == kSpherical || shape == kConical || shape == kAspherical || shape == kCylindrical) {
    profile_.sign = rc >= 0 ? 1 : -1;
    profile_.radius = std::abs(rc);
  }
  // Taken after the switch so that the profile, too, sees a 90-degree axicon as flat when the edge
  // sag is computed.
  profile_.shape = static_cast<SurfaceShape>(shape);
  const double s = profile_.sign;
  const double r = profile_.radius;
  table_(row, kColSign) = s;
  table_(row, kColRc) = Scaled(r);
  table_(row, kColRc2) = Scaled(r) * Scaled(r);
  table_(row, kColK) = profile_.conic;
  // Only the division by LAMBDA happens here. The powers of the aperture radius are still to come,
  // in AskAperture, where that radius is known.
  for (int k = 0; k < 4; ++k) {
    table_(row, kColA4 + k) = Scaled(profile_.aspheric[static_cast<std::size_t>(k)]);
  }
  // The centre is V + s RC N. With the vertex at z = 10, the normal along +z and RC = -50 it lies
  // at z = -40, before the division by LAMBDA.
  SetColumns(table_, row, kColCentre,
             {Scaled(vertex[0] + s * r * normal[0]), Scaled(vertex[1] + s * r * normal[1]),
              Scaled(vertex[2] + s * r * normal[2])});
  SetColumns(table_, row, kColCylinderAxis, axis);
  table_(row, kColLa) = Scaled(halfLength);
}

void Definition::AskAperture(int row, int type, int shape) {
  // The inner radius stays 0 for glass and mirrors; only an aperture can be annular.
  double rmin = 0, ra = 0;
  if (type == kAperture) {
    const std::vector<float> v =
        input_.Numbers("     Radii of annular aperture (Rmin,Rmax): ", 2,
                       {Always([](auto v) { return rules::AnnulusAccepted(v[0], v[1]); }, 1190,
                               "Rmin,Rmax must hold 0 <= Rmin < Rmax")},
                       2);
    rmin = v[0];
    ra = v[1];
    input_.KeyLine("Aperture radii Rmin,Rmax", "2G16.8", {v[0], v[1]});
    Log(R"f(5X, "Aperture radii (Rmin,Rmax): ", G12.5, ",", G12.5)f", {v[0], v[1]});
  } else {
    const double radius = profile_.radius;
    const double k = profile_.conic;
    // Flat surfaces and axicons have no radius at which they close, so they are spared the conic
    // limit. Reading an axicon's tangent as K would give a limit without meaning.
    const bool anyRadius = shape == kFlat || shape == kAxicon;
    // A conic with K above -1 closes at RC/sqrt(K+1), and beyond that its sag is not real: RC = 50
    // allows 50 for K = 0 and 25 for K = 3. The text names the limit only where there is one.
    const std::string rule =
        rules::ApertureHasRim(anyRadius, k)
            ? "RA must be above 0 and at most RC/sqrt(K+1) = " +
                  std::string(
                      TrimSpaces(ShownValue(static_cast<float>(rules::RimRadius(radius, k))))) +
                  " for " + NamedValue("RC", static_cast<float>(profile_.radius)) +
                  InLineOfFileNumber(c_, profile_.radius) + ", " +
                  NamedValue("K", static_cast<float>(k)) +
                  (k != 0 ? InLineOfFileNumber(c_, k) : std::string()) + "; RA"
            : "RA must be above 0; RA";
    ra = input_.Numbers(
        "     Aperture radius (RA): ", 1,
        {Always([=](auto v) { return rules::ApertureRadiusAccepted(v[0], radius, k, anyRadius); },
                1188, rule)})[0];
    input_.KeyLine("Radius of aperture (RA)", "G16.8", {static_cast<float>(ra)});
    Log(R"f(5X, "Radius of aperture (RA): ", G12.5)f", {static_cast<float>(ra)});
  }
  // Turns each coefficient into its term's sag at the rim. The coefficients belong to the user's
  // unit, so the unscaled RA must be used; the columns were already divided by LAMBDA. For RA = 2
  // the factors are 16, 64, 256 and 1024.
  if (shape == kAspherical) {
    const double ra2 = ra * ra;
    double power = ra2;
    for (int k = 0; k < 4; ++k) {
      power *= ra2;  // RA^4, RA^6, RA^8, RA^10
      table_(row, kColA4 + k) *= power;
    }
  }
  table_(row, kColRmin) = Scaled(rmin);
  table_(row, kColRa) = Scaled(ra);
  table_(row, kColRa2) = Scaled(ra) * Scaled(ra);
  // The sag is worked out from the profile, in the user's unit with the coefficients as typed, and
  // scaled once at the end. The table's aspheric columns would not do here, as they already
  // contain the powers of RA.
  table_(row, kColZedge) = Scaled(EdgeSag(profile_, ra));
}

void Definition::AskMedium(int row) {
  const std::string coating =
      input_.Letters("     Is this surface antireflection coated (Y/N)? ", 1, IsOneOf("YN"));
  if (coating != "Y" && coating != "N") {
    input_.Refuse(0, "Unknown antireflection answer \"" + coating + "\"");
  }
  input_.KeyLine("AR coating (Y/N)", "A1", {coating});
  Log(coating == "Y" ? R"f(5X, "Antireflection: Yes")f" : R"f(5X, "Antireflection: No")f");
  // For a glass row the k column is a flag: 1 for a coated surface and 0 for an uncoated one,
  // before any gradient mark is added.
  double ar = coating == "Y" ? 1.0 : 0.0;

  static const std::vector<std::string> kMedia = {"HOMO", "GRIN", "FREE"};
  const auto known = [](const std::string& word) {
    return std::find(kMedia.begin(), kMedia.end(), word) != kMedia.end();
  };
  console_.WriteRecord(Window::kDialogue, "");
  const std::string medium = input_.Letters(
      "     Is the medium beyond the surface homogeneous glass, gradient-index\n"
      "     glass, or free space (HOMO/GRIN/FREE)? ",
      4, known);
  if (!known(medium)) input_.Refuse(0, "Unknown medium \"" + medium + "\"");
  input_.KeyLine("Medium beyond surface", "A4", {medium});
  double n = 1.0;
  if (medium == "FREE") {
    medium_ = Medium::kFree;
    Log(R"f(5X, "Free space medium beyond the surface: n = 1.00")f");
  } else if (medium == "HOMO") {
    medium_ = Medium::kHomogeneous;
    const float index =
        input_.Numbers("     Refractive index of homogeneous medium (n): ", 1,
                       {Always([](auto v) { return rules::RefractiveIndexAccepted(v[0]); }, 0,
                               "A refractive index n below 1")})[0];
    input_.KeyLine("Refractive index (n)", "G16.8", {index});
    Log(R"f(5X, "Homogeneous medium beyond the surface: n= ", F9.6)f", {index});
    n = index;
  } else {
    medium_ = Medium::kGradient;
    AskGradientIndex(row, ar);
    // AskGradientIndex has already stored N0 in the row. It is read back because the assignment
    // below would otherwise replace it with 1.
    n = table_(row, kColIndexN);
  }
  table_(row, kColIndexN) = n;
  table_(row, kColIndexK) = ar;
}

void Definition::AskGradientIndex(int row, double& coating) {
  if (input_.Importing() || c_.modes.STEP) {
    ShowMessage(c_, 100);
    console_.Clear(Window::kDialogue);
    ShowMessage(c_, 1181);
  } else if (c_.modes.INTERACTIVE) {
    ShowMessage(c_, 1180);
    ShowMessage(c_, 100);
    ShowMessage(c_, 1181);
  }
  const std::vector<float> origin =
      input_.Numbers("     Origin of the medium's axis of symmetry (Ox,Oy,Oz): ", 3);
  input_.KeyLine("Origin (Ox,Oy,Oz)", "3G15.7", {origin[0], origin[1], origin[2]});
  const std::vector<float> axis =
      input_.Numbers("     Direction of the axis of symmetry (THETA,PHI): ", 2,
                     {Typed([](auto v) { return v[0] >= 0 && v[0] <= 180; })}, 2);
  input_.KeyLine("Axis (Theta,Phi)", "2G16.8", {axis[0], axis[1]});
  // The same rule is given twice below, once as a Typed check and once as an Always check with a
  // refusal text, so that it covers answers of either kind.
  const auto baseOk = [](auto v) { return rules::GradientBaseAccepted(v[0], v[1], v[2]); };
  const std::vector<float> base = input_.Numbers(
      "     Base index, cylinder radius, and axial scale-factor (N0,R0,Z0): ", 3,
      {Typed(baseOk), Always(baseOk, 0, "N0 below 1, R0 of 0 or less or Z0 below 0")});
  input_.KeyLine("N0,R0,Z0", "3G15.7", {base[0], base[1], base[2]});
  const std::vector<float> q = input_.Numbers("     Radial coefficients (Q1,Q2,Q3,Q4,Q5,Q6): ", 6);
  input_.KeyLine("R coefficients: Q1,Q2,Q3", "3G15.7", {q[0], q[1], q[2]});
  input_.KeyLine("Q4,Q5,Q6", "3G15.7", {q[3], q[4], q[5]});
  const std::vector<float> w = input_.Numbers("     Axial coefficients (W1,W2,W3...W11,W12): ", 12);
  const auto nonZero = [](float x) { return x != 0; };
  const bool anyW = std::any_of(w.begin(), w.end(), nonZero);
  // This rule ties the W coefficients to Z0, which belongs to an earlier question, so it can be
  // tested only when both answers are in. Without any W a Z0 of 0 is allowed.
  if (!rules::GradientAxialScaleAccepted(anyW, base[2])) {
    input_.Refuse(0, "Axial coefficients W need an axial scale-factor Z0 above 0");
  }
  input_.KeyLine("Z coefficients: W1,W2,W3", "3G15.7", {w[0], w[1], w[2]});
  input_.KeyLine("W4,W5,W6", "3G15.7", {w[3], w[4], w[5]});
  input_.KeyLine("W7,W8,W9", "3G15.7", {w[6], w[7], w[8]});
  input_.KeyLine("W10,W11,W12", "3G15.7", {w[9], w[10], w[11]});

  Log(R"f(5X, "Gradient-index (GRIN) medium beyond the surface:")f");
  Log(R"f(7X, "Point of origin (Ox,Oy,Oz): (", E12.5, ",", E12.5, ",", E12.5, ")")f",
      {origin[0], origin[1], origin[2]});
  Log(R"f(7X, "Axis of symmetry (Theta,Phi): (", F8.3, ",", F8.3, ")")f", {axis[0], axis[1]});
  Log(R"f(7X, "Base index of refraction (N0)=", F10.6)f", {base[0]});
  Log(R"f(7X, "Radius of cylinder (R0)=", E12.5)f", {base[1]});
  Log(R"f(7X, "Axial length-scale (Z0)=", E12.5)f", {base[2]});
  const char* triple = R"f(A, "(", A, "): ", E12.5, ",", E12.5, ",", E12.5)f";
  Log(triple, {std::string(7, ' ') + "Radial coefficients ", "Q1,Q2,Q3", q[0], q[1], q[2]});
  Log(triple, {std::string(27, ' '), "Q4,Q5,Q6", q[3], q[4], q[5]});
  Log(triple, {std::string(7, ' ') + "Axial coefficients  ", "W1,W2,W3", w[0], w[1], w[2]});
  Log(triple, {std::string(27, ' '), "W4,W5,W6", w[3], w[4], w[5]});
  Log(triple, {std::string(27, ' '), "W7,W8,W9", w[6], w[7], w[8]});
  Log(triple, {std::string(24, ' '), "W10,W11,W12", w[9], w[10], w[11]});

  // The k column must turn negative to mark a gradient medium: 1 becomes -1 and 0 becomes -2,
  // which still tells coated from uncoated. With all Q and W zero the index is N0 throughout, and
  // the row keeps its plain flag although medium_ still says gradient.
  if (anyW || std::any_of(q.begin(), q.end(), nonZero)) coating -= 2.0;
  table_(row, kColIndexN) = base[0];
  SetColumns(table_, row, kColGrinOrigin,
             {Scaled(origin[0]), Scaled(origin[1]), Scaled(origin[2])});
  SetColumns(table_, row, kColGrinAxis, DirectionOf(axis[0], axis[1]));
  table_(row, kColR0) = Scaled(base[1]);
  table_(row, kColZ0) = Scaled(base[2]);
  // Unlike the origin, R0 and Z0, the coefficients are stored as typed, without division by
  // LAMBDA.
  for (int k = 0; k < 6; ++k) table_(row, kColQ1 + k) = q[static_cast<std::size_t>(k)];
  for (int k = 0; k < 12; ++k) table_(row, kColW1 + k) = w[static_cast<std::size_t>(k)];
}

// For a mirror the same two columns hold the real and imaginary parts of the index. Negative parts
// are refused; in a glass row a negative k marks a gradient medium.
void Definition::AskMirrorIndex(int row) {
  const std::vector<float> v =
      input_.Numbers("     Complex index of the mirror material (n,k): ", 2,
                     {Always([](auto v) { return rules::MirrorIndexAccepted(v[0], v[1]); }, 0,
                             "A negative part of the complex index (n,k)")},
                     2);
  input_.KeyLine("Complex index (n,k)", "2G16.8", {v[0], v[1]});
  Log(R"f(5X, "Complex index (n,k): (", F10.6, ",", F10.6, ")")f", {v[0], v[1]});
  table_(row, kColIndexN) = v[0];
  table_(row, kColIndexK) = v[1];
}

// Closes the system: the rotation is set from the Destination's angles, the import is stopped, and
// a save file gets its trailer before it is finished. A file cut off by RowLimit ends without that
// trailer.
void Definition::FinishDestination(float theta, float phi) {
  c_.geosys.EMROT = EmergentRotation(theta, phi);
  input_.StopImport();
  if (input_.Saving()) {
    input_.WriteToSave(SystemFileTrailer());
    input_.FinishSave();
  }
  if (c_.modes.INTERACTIVE || c_.modes.STEP) ShowMessage(c_, 1186);
}

// The text for sessions that can go on. An empty file name leaves out the third choice, as there
// is then no file to edit.
std::vector<std::string> LimitWarning(int items, const std::string& file) {
  const std::string rule(68, '*');
  std::vector<std::string> lines = {
      rule,
      FormatRecord(
          R"f("WARNING: The maximum number of surfaces is presently limited to ", I2, ".")f",
          {items}),
      "You have surpassed the limit without defining a Destination plane;",
      "therefore, you must now choose one of the following options:",
      "",
      "(1) Define a new geometric-optical system with fewer surfaces.",
      "",
      "(2) Quit the program and modify the file SETTINGS.LOG to increase",
      "    the maximum allowed number of surfaces."};
  if (!file.empty()) {
    lines.insert(lines.end(),
                 {"", "(3) Quit the program and modify the file " + file + " to include a",
                  "    Destination plane while keeping the total number of surfaces",
                  FormatRecord(R"f("    under ", I2, ".")f", {items})});
  }
  lines.push_back(rule);
  return lines;
}

std::vector<std::string> LimitError(int items, const std::string& name) {
  const std::string rule(69, '*');
  return {rule,
          FormatRecord(
              R"f("ERROR: The maximum allowed number of surfaces is presently set to ", I2, ".")f",
              {items}),
          "This limit has been surpassed without a Destination plane being",
          "defined for the geometric-optical system " + name + ". The program is thus",
          "terminated. You should increase the upper bound on the allowed number",
          "of surfaces before returning to LUMAVERT; this may be achieved by",
          "modifying the value of the ITEMS parameter in the SETTINGS.LOG file.",
          rule};
}

int Definition::RowLimit() {
  console_.Clear(Window::kDialogue);
  console_.WriteRecord(Window::kDialogue, "");
  const int items = c_.sizes.ITEMS;
  // Noted before the import is stopped and the save finished, because both conditions may have
  // changed by the time the value is used again below.
  const bool withFile = input_.Importing() || input_.Saving();
  std::vector<std::string> text;
  if (withFile) {
    input_.StopImport();
    input_.FinishSave();  // kept as it is, without a Destination plane or trailer
    text = LimitWarning(items, SystemFileName(name_));
  } else if (c_.modes.INTERACTIVE) {
    text = LimitWarning(items, "");
  } else {
    text = LimitError(items, name_);
  }
  for (const std::string& line : text) ShowAndLog(c_, line.empty() ? line : "     " + line);
  // Only a run that is neither interactive nor working with a system file ends the session here,
  // in step with the error text chosen above.
  if (!withFile && !c_.modes.INTERACTIVE) EndSession(c_, kExitFatalInput);
  ShowMessage(c_, 100);
  // A blank name of four characters shows that no system is defined. The rows filled so far stay
  // in SYSTAB.
  c_.geosys.SYSNAME = "    ";
  return kRowLimitReached;
}

}  // namespace

int DefineGeometricSystem(EngineContext& context) { return Definition(context).Run(); }

}  // namespace lumavert
