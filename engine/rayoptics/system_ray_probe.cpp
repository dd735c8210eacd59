// Selective ray inspection. Points are typed in the user's unit (that of LAMBDA) and kept divided
// by LAMBDA; angles are in degrees. Emergent points and directions are in the Destination plane's
// frame, as the tracer returns them.
#include "engine/rayoptics/system_ray_probe.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/rayoptics/ray_trace_report.h"
#include "engine/rayoptics/system_input.h"
#include "engine/rayoptics/system_table.h"

namespace lumavert {
namespace {

// Results of Run, which InspectGeoSystem passes on to its caller.
constexpr int kNoDestination = 1;
constexpr int kQuit = 0;

// One ray at both ends of the system. AskAndTrace fills the incident half from the answers and the
// emergent half only when the trace succeeds, so the two halves belong together only after it has
// returned true.
struct InspectedRay {
  Vector3 point{};  // typed point / LAMBDA
  float theta = 0, phi = 0, rho = 0, eta = 0;
  Vector3 direction{};
  Vector3 emergentPoint{};  // (x', y', 0)
  Vector3 emergentDirection{};
};

std::string Rule(int length) {
  return "     " + std::string(static_cast<std::size_t>(length), '*');
}

void ShowAndLogAll(EngineContext& context, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) ShowAndLog(context, line);
}

// The dialogue of one inspection, holding two rays: a reference and the latest test ray. Run finds
// the Destination row, then alternates between entering a ray and asking for an action. `table_`
// refers to SYSTAB itself, so a moved Destination plane stays in the resident system after the
// inspection ends.
class Inspection {
 public:
  explicit Inspection(EngineContext& context)
      : c_(context), console_(*context.io.console), table_(context.arrays.SYSTAB) {}
  int Run();

 private:
  bool FindDestination();
  void EnterRay(bool reference);
  bool AskAndTrace(const std::string& name, InspectedRay& ray);
  void LogIncident(bool reference, const InspectedRay& ray, const Vector3& typed);
  void Display();
  std::string AskAction();
  void ReplaceReference();
  void MoveDestination();
  std::vector<std::string> RayLines(const std::string& title, const InspectedRay& ray) const;

  float Lambda() const { return c_.geosys.LAMBDA; }

  EngineContext& c_;
  Console& console_;
  Array2D<double>& table_;
  // Row of SYSTAB counted from 1; 0 until FindDestination has set it.
  int destinationRow_ = 0;
  // Side from which rays reach the Destination plane. MoveDestination accepts only a normal with a
  // positive component along it.
  Vector3 arrival_{0, 0, 1};
  // This vertex and the two angles below, in degrees, are copies for Display. MoveDestination has
  // to renew them together with the table.
  Vector3 destinationVertex_{};  // user's unit
  float destinationTheta_ = 0, destinationPhi_ = 0;
  InspectedRay reference_, test_;
  // False until the user asks for a TR or NR ray, and again after the plane has moved. While it is
  // false, `test_` is just a copy of the reference and no encounters are computed.
  bool testAsked_ = false;
};

int Inspection::Run() {
  console_.Clear(Window::kDialogue);
  ShowMessage(c_, 1200);
  if (c_.modes.INTERACTIVE || c_.modes.STEP) ShowMessage(c_, 1204);
  ShowMessage(c_, 1205);
  if (c_.modes.ATTENDED) ShowMessage(c_, 1202);
  if (!FindDestination()) {
    ShowMessage(c_, 1206);
    PauseWhenAttending(c_);
    return kNoDestination;
  }
  bool reference = true;
  // Each pass of the outer loop enters one ray. The inner loop repeats display and question for as
  // long as the action needs no new ray, as with RR.
  for (;;) {
    EnterRay(reference);
    for (;;) {
      Display();
      const std::string action = AskAction();
      if (action == "QT") return kQuit;
      if (action == "RR") {
        ReplaceReference();
        continue;
      }
      if (action == "MD") {
        MoveDestination();
        // The emergent halves of both stored rays are in the frame of the old plane. Starting
        // again with a reference ray and no test ray makes EnterRay overwrite both.
        testAsked_ = false;
        reference = true;
      } else {
        testAsked_ = true;
        // NR replaces the reference and keeps the test ray; TR does the opposite. Either way the
        // two are compared afterwards.
        reference = action == "NR";
      }
      break;
    }
  }
}

// The Destination row is the first row of type 4; the tracer stops there, so a row 1 Destination
// (nothing to inspect) is refused as a missing one, and stale rows after it are never taken.
bool Inspection::FindDestination() {
  for (int row = 1; row <= c_.sizes.ITEMS; ++row) {
    if (static_cast<float>(table_(row, kColType)) != static_cast<float>(kDestination)) continue;
    if (row == 1) return false;
    destinationRow_ = row;
    const float lambda = Lambda();
    for (int k = 0; k < 3; ++k) {
      // The table keeps lengths divided by LAMBDA: with LAMBDA 0.5, an entry of 200 is 100 in the
      // user's unit.
      destinationVertex_[static_cast<std::size_t>(k)] = table_(row, kColVertex + k) * lambda;
    }
    const double nx = table_(row, kColNormal), ny = table_(row, kColNormal + 1);
    const double nz = table_(row, kColNormal + 2);
    // The clamp keeps a component that rounding has pushed just past 1 from turning the arc cosine
    // into NaN.
    destinationTheta_ =
        static_cast<float>(std::acos(std::clamp(nz, -1.0, 1.0))) * kDegreesPerRadianOfPiF;
    // A normal along the z axis has no azimuth, so Phi is set to 0. Otherwise atan2 gives -180 to
    // 180 degrees, and negative angles are moved up: -90 becomes 270.
    destinationPhi_ = 0;
    if (nx != 0 || ny != 0) {
      destinationPhi_ = static_cast<float>(std::atan2(ny, nx)) * kDegreesPerRadianOfPiF;
      if (destinationPhi_ < 0) destinationPhi_ += 360;
    }
    // At least 1, because a Destination in row 1 has already been refused. The normal of this last
    // surface stands for the direction of arrival, and it is reversed after a Mirror because
    // reflection sends the rays back.
    const int before = row - 1;
    const double sign =
        static_cast<float>(table_(before, kColType)) == static_cast<float>(kMirror) ? -1 : 1;
    for (int k = 0; k < 3; ++k) {
      arrival_[static_cast<std::size_t>(k)] = sign * table_(before, kColNormal + k);
    }
    return true;
  }
  return false;
}

void Inspection::EnterRay(bool reference) {
  InspectedRay ray;
  const std::string name = reference ? "reference" : "incident test";
  // When the trace fails, all the questions for the ray are asked again, not just the last one.
  while (!AskAndTrace(name, ray)) {
  }
  if (reference) reference_ = ray;
  // Three cases: the first reference ray fills both rays, a later reference leaves `test_` alone,
  // and a test ray changes only `test_`.
  if (!reference || !testAsked_) test_ = ray;
  if (!testAsked_) return;
  // Compared once before the system and once behind it. Both calls pass points divided by LAMBDA,
  // which FindClosestEncounter converts back.
  FindClosestEncounter(c_, test_.point, test_.direction, reference_.point, reference_.direction,
                       "incident");
  FindClosestEncounter(c_, test_.emergentPoint, test_.emergentDirection, reference_.emergentPoint,
                       reference_.emergentDirection, "emergent");
}

bool Inspection::AskAndTrace(const std::string& name, InspectedRay& ray) {
  console_.WriteRecord(Window::kDialogue, "");
  const std::array<float, 3> typed =
      ReadRealTriple(c_, {.prompt = "     Enter a point on the " + name + " ray (Px,Py,Pz): "});
  // Filled in by the check below, so the accepted angles and this vector always match.
  Vector3 direction{};
  const std::array<float, 2> angles = ReadRealPair(
      c_, {.prompt = "     Direction of the " + name + " ray (Theta,Phi): ",
           .check = [&](const std::array<float, 2>& v) {
             if (v[1] < 0 || v[1] > 360 || v[0] < 0 || v[0] >= 90) return false;
             const float t = DegreesToRadiansF(v[0]), p = DegreesToRadiansF(v[1]);
             const float rx = std::sin(t) * std::cos(p), ry = std::sin(t) * std::sin(p);
             // The third component is worked out in double precision from the other two, so the
             // vector has unit length. Theta 30, Phi 0 gives Rx 0.5 and a square of 0.75, hence Rz
             // 0.866. Refusing a square of zero or less protects both the root and the later
             // division by Rz.
             const double rz2 = 1 - static_cast<double>(rx) * rx - static_cast<double>(ry) * ry;
             if (rz2 <= 0) return false;
             direction = {rx, ry, std::sqrt(rz2)};
             return true;
           }});
  std::array<float, 2> state =
      ReadRealPair(c_, {.prompt = "     Polarization state of the " + name + " ray (Rho,Eta): ",
                        .check = [](const std::array<float, 2>& v) {
                          return std::abs(v[0]) <= 360 && std::abs(v[1]) <= 45;
                        }});
  // Brings Rho into the range from 0 up to but not including 360: -90 becomes 270. The second test
  // also catches a tiny negative angle that rounds to exactly 360 in the addition.
  if (state[0] < 0) state[0] += 360;
  if (state[0] == 360) state[0] = 0;

  const float lambda = Lambda();
  ray.point = {typed[0] / lambda, typed[1] / lambda, typed[2] / lambda};
  ray.theta = angles[0];
  ray.phi = angles[1];
  ray.rho = state[0];
  ray.eta = state[1];
  ray.direction = direction;
  // Logged before the trace, so a ray that fails to get through is in the log as well.
  LogIncident(name == "reference", ray, {typed[0], typed[1], typed[2]});

  Ray traced;
  // Slides the typed point along the ray to the plane z = 0, where the trace starts; the line
  // itself is unchanged. For the point (3,0,10) and direction (0.6,0,0.8), `along` is 12.5 and the
  // start is (-4.5,0,0), before division by LAMBDA.
  const double along = typed[2] / direction[2];
  traced.P = {(typed[0] - direction[0] * along) / lambda,
              (typed[1] - direction[1] * along) / lambda, 0};
  traced.U = direction;
  traced.E = PolarizationField(ray.theta, ray.phi, ray.rho, ray.eta);
  if (TraceRayThroughSystem(c_, traced, true) != 0) return false;
  ray.emergentPoint = {traced.P[0], traced.P[1], 0};
  ray.emergentDirection = traced.U;
  return true;
}

// Takes the typed point separately because the one in `ray` is already divided by LAMBDA. "TEST
// RAY " carries a blank to fill the nine columns of A9, as "REFERENCE" does.
void Inspection::LogIncident(bool reference, const InspectedRay& ray, const Vector3& typed) {
  LogValues(
      c_,
      R"f(5X, "Incident ", A9, " goes through the point (Px,Py,Pz)= (", 1P, E13.6, ",", E13.6, ",")f",
      {reference ? "REFERENCE" : "TEST RAY ", typed[0], typed[1]});
  LogValues(c_, R"f(5X, 1P, E13.6, "). The ray's propagation direction is given")f", {typed[2]});
  LogValues(c_,
            R"f(5X, "by (Theta,Phi)=(", F8.3, ",", F8.3, "), or equivalently, by unit vector")f",
            {ray.theta, ray.phi});
  LogValues(c_,
            R"f(5X, "(Rx,Ry,Rz)= (", 1P, E11.4, ",", E11.4, ",", E11.4, "). The ray's state of")f",
            {ray.direction[0], ray.direction[1], ray.direction[2]});
  LogValues(c_, R"f(5X, "polarization is given by (Rho,Eta)= (", F8.3, ",", F8.3, ").")f",
            {ray.rho, ray.eta});
}

// Multiplies the stored point by LAMBDA to show it in the user's unit. The titles passed by
// Display are equally long, which keeps the columns of the two rays aligned.
std::vector<std::string> Inspection::RayLines(const std::string& title,
                                              const InspectedRay& ray) const {
  const float lambda = Lambda();
  return {
      FormatRecord(R"f(5X, A, "(Px,Py,Pz)=(", 1P, E12.5, ",", E12.5, ",", E13.6, ")")f",
                   {title, ray.point[0] * lambda, ray.point[1] * lambda, ray.point[2] * lambda}),
      FormatRecord(R"f(13X, "Direction (Theta,Phi)=(", F9.4, ",", F9.4, ")")f",
                   {ray.theta, ray.phi}),
      FormatRecord(R"f(6X, "Polarization state (Rho,Eta)=(", F9.4, ",", F9.4, ")")f",
                   {ray.rho, ray.eta})};
}

// Draws only from stored values and traces nothing. Until a test ray has been asked for, both
// blocks show the same ray.
void Inspection::Display() {
  console_.Clear(Window::kDialogue);
  std::vector<std::string> lines = {Rule(68), "     In the incidence space:", ""};
  for (const std::string& line : RayLines("Reference Ray:     ", reference_)) lines.push_back(line);
  lines.push_back("");
  for (const std::string& line : RayLines("Latest Test Ray:   ", test_)) lines.push_back(line);
  const Vector3& v = destinationVertex_;
  lines.push_back(FormatRecord(
      R"f(5X, "Destination plane: (Vx,Vy,Vz)=(", 1P, E12.5, ",", E12.5, ",", E13.6, ")")f",
      {v[0], v[1], v[2]}));
  lines.push_back(FormatRecord(R"f(8X, "Surface normal (Theta,Phi)=(", F9.4, ",", F9.4, ")")f",
                               {destinationTheta_, destinationPhi_}));
  lines.push_back(Rule(68));
  for (const std::string& line : lines) console_.WriteRecord(Window::kDialogue, line);
  ShowMessage(c_, 1208);
}

// Run depends on this closed set of words: whatever is not QT, RR or MD it takes as a request for
// a new ray. A word added here needs its own branch there.
std::string Inspection::AskAction() {
  console_.WriteRecord(Window::kDialogue, "");
  return ReadKeyword(c_,
                     {.prompt = "     Enter desired action: ",
                      .check =
                          [](const std::string& word) {
                            return word == "TR" || word == "NR" || word == "RR" || word == "MD" ||
                                   word == "QT";
                          }},
                     2);
}

void Inspection::ReplaceReference() {
  // Copies the emergent half too, so no new trace is needed.
  reference_ = test_;
  ShowAndLogAll(c_, {"", "     The latest test ray has now become the reference ray", Rule(52)});
  PauseWhenAttending(c_);
}

void Inspection::MoveDestination() {
  console_.WriteRecord(Window::kDialogue, "");
  const std::array<float, 3> vertex =
      ReadRealTriple(c_, {.prompt = "     Enter new vertex coordinates (Vx,Vy,Vz): "});
  const float lambda = Lambda();
  for (int k = 0; k < 3; ++k) {
    // Stored divided by LAMBDA, the reverse of the conversion in FindDestination.
    table_(destinationRow_, kColVertex + k) = vertex[static_cast<std::size_t>(k)] / lambda;
  }
  const std::array<float, 2> angles = ReadRealPair(
      c_, {.prompt = "     Direction of surface normal at vertex [Theta(0:180), Phi(0:360)]: ",
           .check = [this](const std::array<float, 2>& v) {
             if (v[0] < 0 || v[0] > 180 || v[1] < 0 || v[1] > 360) return false;
             // The normal must point the way the rays travel. With arrival (0,0,1), Theta 60 gives
             // 0.5 and passes, while Theta 120 gives -0.5 and is refused with a message; angles
             // out of range are refused without one.
             if (Dot(DirectionOf(v[0], v[1]), arrival_) > 0) return true;
             ShowMessage(c_, 1184);
             return false;
           }});
  // The normal in the table and EMROT describe the same orientation, so both are renewed from the
  // same angles. Changing one alone would leave the emergent frame at odds with the plane.
  SetColumns(table_, destinationRow_, kColNormal, DirectionOf(angles[0], angles[1]));
  c_.geosys.EMROT = EmergentRotation(angles[0], angles[1]);
  destinationVertex_ = {vertex[0], vertex[1], vertex[2]};
  destinationTheta_ = angles[0];
  destinationPhi_ = angles[1];

  const std::string& name = c_.geosys.SYSNAME;
  const std::vector<std::string> lines = {
      "     The Destination plane for system " + name + " has changed. The new vertex",
      FormatRecord(R"f(5X, "is (Vx,Vy,Vz)=(", 1P, E13.6, ",", E13.6, ",", E14.7, ");  the new")f",
                   {vertex[0], vertex[1], vertex[2]}),
      FormatRecord(R"f(5X, "direction of surface-normal is (Theta,Phi)=(", F8.3, ",", F8.3, ").")f",
                   {angles[0], angles[1]}),
      "     NOTE:  This change does NOT affect the COMMAND.DAT file, nor does",
      "     it modify the data-file (if any) for the " + name + " system.  If the new",
      "     Destination plane turns out to be more suitable than the previous",
      "     one, then, for future usage, you must change the COMMAND.DAT file",
      "     and the " + name + " system's data-file accordingly.",
      Rule(65)};
  LogRecord(c_, "");
  ShowAndLogAll(c_, lines);
  console_.WriteRecord(Window::kDialogue,
                       "      Next you will be prompted to identify an incident reference ray");
  console_.WriteRecord(Window::kDialogue, Rule(65));
  PauseWhenAttending(c_);
}

}  // namespace

// Every call starts without rays, but finds the Destination plane where an earlier inspection left
// it.
int InspectGeoSystem(EngineContext& context) { return Inspection(context).Run(); }

// Finds the nearest points of the lines pt + s*ut and pr + t*ur. Both directions must be unit
// vectors, since only then is 1 - c*c the squared sine of the angle between them. The lines run
// both ways, so `s` or `t` may be negative and the encounter may lie behind a given point.
void FindClosestEncounter(EngineContext& context, const Vector3& pt, const Vector3& ut,
                          const Vector3& pr, const Vector3& ur, const std::string& label) {
  const double c = Dot(ut, ur);
  const double d = 1 - c * c;
  // Holds for opposite directions as well as equal ones. The division by `d` below would have no
  // meaning here.
  if (d <= 0) {
    ShowAndLogAll(context,
                  {"     In the space of " + label + " rays, test and reference rays are parallel",
                   Rule(67)});
  } else {
    const Vector3 w = pt - pr;
    // For ut (1,0,0), ur (0,1,0), pt (0,0,1) and pr (2,3,0), `w` is (-2,-3,1), `s` is 2 and `t` is
    // -3. The points are then (2,0,1) and (2,0,0), one unit apart before scaling by LAMBDA.
    const double s = (c * Dot(ur, w) - Dot(ut, w)) / d;
    const double t = (Dot(ur, w) - c * Dot(ut, w)) / d;
    const double lambda = context.geosys.LAMBDA;
    const Vector3 qt = lambda * (pt + s * ut);
    const Vector3 qr = lambda * (pr + t * ur);
    const Vector3 gap = qt - qr;
    const char* point = R"f(A, 1P, E12.5, ",", E12.5, ",", E13.6, A)f";
    ShowAndLogAll(
        context,
        {"     In the space of " + label + " rays the test ray comes to within a distance",
         FormatRecord(
             R"f(5X, "of ", 1P, E12.5, " from the reference ray. The point of closest encounter")f",
             {std::sqrt(Dot(gap, gap))}),
         FormatRecord(point, {"     on the test ray is (Px,Py,Pz)=(", qt[0], qt[1], qt[2], ");"}),
         FormatRecord(point, {"     that on the reference ray is  (", qr[0], qr[1], qr[2], ")."}),
         Rule(69)});
  }
  PauseWhenAttending(context);
}

// Builds a complex field of unit length, perpendicular to the ray direction (Theta,Phi), from the
// two axes of the polarization ellipse. Eta 0 leaves only the major axis, which is linear
// polarization; at 45 or -45 both axes weigh the same, which is circular, and the sign sets the
// sense of rotation.
ComplexVector3 PolarizationField(float theta, float phi, float rho, float eta) {
  const double t = DegreesToRadiansF(theta), p = DegreesToRadiansF(phi);
  // Using Phi - Rho makes Rho count from the x axis at normal incidence, whatever Phi is: Theta 0,
  // Phi 30, Rho 90 gives `a` = -60 and the major axis (0,1,0).
  const double a = DegreesToRadiansF(phi - rho), h = DegreesToRadiansF(eta);
  const double st = std::sin(t), ct = std::cos(t), sp = std::sin(p), cp = std::cos(p);
  const double sa = std::sin(a), ca = std::cos(a);
  const Vector3 major{sa * sp + ca * cp * ct, ca * sp * ct - sa * cp, -ca * st};
  const Vector3 minor{sa * cp * ct - ca * sp, ca * cp + sa * sp * ct, -sa * st};
  const std::complex<double> i(0, 1);
  ComplexVector3 e;
  // The factor -i puts the minor axis a quarter period out of phase with the major one.
  for (std::size_t j = 0; j < 3; ++j) e[j] = std::cos(h) * major[j] - i * std::sin(h) * minor[j];
  return e;
}

}  // namespace lumavert
