/*
 * Performs one stored call: evaluates its argument texts against the model's parameters, checks
 * their number against the function table, then carries it out on the mesh or the model.
 * CFunktion::ExecuteFunction collects the values, Operands hands them out by position, and Perform
 * picks the operation by function id. Arguments that name a vertex array are looked up by their
 * text, not their value. Calls change the mesh and model passed in, so their effects depend on the
 * order the caller runs them in. Only a refused mesh creation returns 1; other problems detected
 * here are logged and return 0.
 */
#include "frontend/scene/core/model_function_call.h"

#include <array>
#include <utility>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_functions.h"

namespace lumavert::fe {
namespace {

// Flag bits of the set/reset pairs from id 5 on: id 5 + 2·k sets kFlagBits[k], the next id
// clears it.
constexpr std::array<int, 9> kFlagBits = {
    MeshFlag::Color,  MeshFlag::Shadow, MeshFlag::Wire, MeshFlag::Transparent, MeshFlag::Hide,
    MeshFlag::Convex, MeshFlag::Z,      MeshFlag::ABCD, MeshFlag::Ortho,
};

// The evaluated arguments of one call, read as the function table reads them: V(k) the vector,
// D(k) the scalar, I(k) the scalar truncated to an integer, B(k) the truth, T(k) the text, with k
// counted from 1. An absent argument reads as the given default.
class Operands {
 public:
  Operands(const CFunktion& call, std::vector<ExpressionValue> values)
      : call_(call), values_(std::move(values)) {}

  int Count() const { return static_cast<int>(values_.size()); }
  bool Has(int k) const { return k >= 1 && k <= Count(); }
  CVertex V(int k) const { return Has(k) ? At(k).AsVertex() : CVertex(); }
  double D(int k, double absent = 0.0) const { return Has(k) ? At(k).AsDouble() : absent; }
  int I(int k, int absent = 0) const { return Has(k) ? At(k).AsInt() : absent; }
  bool B(int k, bool absent = false) const { return Has(k) ? At(k).IsTrue() : absent; }
  // Gives the unevaluated text, which is what calls need whose argument is a parameter's name,
  // such as the array of AddVertex or FillMesh.
  const std::string& T(int k) const { return call_.GetArgument(static_cast<std::size_t>(k - 1)); }

 private:
  // Does no range check: k = 0 would wrap to a huge index, so the readers above ask Has(k) first.
  const ExpressionValue& At(int k) const { return values_[static_cast<std::size_t>(k - 1)]; }

  // Held by reference, so the call must outlive this object; the values are owned.
  const CFunktion& call_;
  std::vector<ExpressionValue> values_;
};

// The vertex array of the parameter named by argument k; null when there is no such parameter or
// it holds no array.
const CVertexArray* VertexArrayOf(const CModel3D& model, const Operands& operands, int k) {
  // The pointer returned below leads into the parameter itself, so it holds only as long as that
  // parameter keeps its array.
  const CModelParameter* parameter = model.FindParameter(operands.T(k));
  if (parameter == nullptr || !parameter->vertexArray) return nullptr;
  return &*parameter->vertexArray;
}

// kDone also covers calls that did nothing but log a missing array; kRefused is the one outcome
// ExecuteFunction turns into 1.
enum class Performed { kDone, kUnknown, kRefused };

// Performs a call whose id is in the table and not one of the build's own: kUnknown for an id
// that has no effect here, kRefused when the mesh would not take the call.
Performed Perform(int id, const Operands& a, CMesh& mesh, CModel3D& model,
                  const std::string& prefix) {
  if (id >= kSetColorFlag && id <= kResetOrthoFlag) {
    // The range test above keeps the index within 0 to 8. Id 8, for example, gives (8 - 5) / 2 =
    // 1, the Shadow bit, and the odd remainder of 3 means clear it.
    const int bit = kFlagBits[static_cast<std::size_t>((id - kSetColorFlag) / 2)];
    const bool set = (id - kSetColorFlag) % 2 == 0;
    mesh.flags = set ? (mesh.flags | bit) : (mesh.flags & ~bit);
    return Performed::kDone;
  }
  switch (id) {
    case kAddVertex:
      model.AddVertexToArray(a.T(1), "", a.V(2));
      return Performed::kDone;
    case kCreateMesh:
      // The one operation whose result is looked at; a false return ends the whole build, since
      // later calls would work on a grid that was not made.
      return mesh.CreateMesh(a.I(1), a.I(2), a.I(3)) ? Performed::kDone : Performed::kRefused;
    case kComputeCentre:
      mesh.ComputeCentre();
      return Performed::kDone;
    case kPlaceMesh:
      mesh.PlaceMesh(a.V(1), a.V(2), a.B(3));
      return Performed::kDone;
    case kCentre:
      mesh.Centre(a.V(1));
      return Performed::kDone;
    case kDepthSort:
      mesh.DepthSort();
      return Performed::kDone;
    case kIncidentVector:
      mesh.IncidentVector(a.V(1));
      return Performed::kDone;
    case kEmergentVector:
      mesh.EmergentVector(a.V(1), a.I(2));
      return Performed::kDone;
    case kRotateMesh:
      // One argument is a vector, two or three are separate scalars, so the count decides how the
      // first argument is read.
      if (a.Count() == 1) {
        mesh.RotateMesh(a.V(1), 0);
      } else {
        // Two arguments turn about x and y only.
        mesh.RotateAxis(a.D(1), a.D(2), a.D(3));
      }
      return Performed::kDone;
    case kTranslateMesh:
      mesh.Translate(a.V(1));
      return Performed::kDone;
    case kPolarizator:
      mesh.Polarizator(a.D(1), a.D(2), a.D(3), a.D(4));
      return Performed::kDone;
    case kConvexLens:
      mesh.ConvexLens(a.D(1), a.D(2));
      return Performed::kDone;
    case kConcavLens:
      mesh.ConcavLens(a.D(1), a.D(2));
      return Performed::kDone;
    case kGeneralLens:
      // The table asks for four arguments only; the fifth to ninth read as 0.0 when left out.
      mesh.GeneralLens(a.D(1), a.D(2), a.D(3), a.D(4), a.D(5), a.D(6), a.D(7), a.D(8), a.D(9));
      return Performed::kDone;
    case kCylindricalLens:
      mesh.CylindricalLens(a.D(1), a.D(2));
      return Performed::kDone;
    case kAstigmaticLens:
      mesh.AstigmaticLens(a.D(1), a.D(2), a.D(3));
      return Performed::kDone;
    case kToricLens:
      mesh.ToricLens(a.D(1), a.D(2), a.D(3));
      return Performed::kDone;
    case kSplitLens:
      mesh.SplitLens(a.D(1), a.D(2), a.D(3), a.D(4));
      return Performed::kDone;
    case kPlaneMesh:
      mesh.PlaneMesh(a.D(1), a.D(2));
      return Performed::kDone;
    case kSphereMesh:
      mesh.SphereMesh(a.D(1), a.D(2), a.D(3));
      return Performed::kDone;
    case kPolyPrismMesh:
      // The sixth argument names an optional vertex array. Leaving it out and naming one that
      // cannot be found both pass null, without a log entry; the two truth values after it default
      // to true.
      mesh.PolyPrismMesh(a.D(1), a.D(2), a.D(3), a.D(4), a.D(5),
                         a.Has(6) ? VertexArrayOf(model, a, 6) : nullptr, a.B(7, true),
                         a.B(8, true));
      return Performed::kDone;
    case kArrowMesh:
      mesh.ArrowMesh(a.D(1), a.D(2), a.D(3), a.D(4), a.D(5), a.D(6, 0.25));
      return Performed::kDone;
    case kFillMesh:
      // A missing array is logged and the call still counts as done, so the build goes on with the
      // next call.
      if (const CVertexArray* array = VertexArrayOf(model, a, 1)) {
        mesh.FillMesh(*array);
      } else {
        LogMessage(kLogError, prefix + "FillMesh arraypointer NULL !");
      }
      return Performed::kDone;
    case kEnableFacettes:
      mesh.EnableFacettes(a.I(1), a.I(2), a.I(3), a.I(4), a.B(5));
      return Performed::kDone;
    case kFillRotationMesh:
      if (const CVertexArray* array = VertexArrayOf(model, a, 1)) {
        mesh.FillRotationMesh(*array, 1.0);
      } else {
        LogMessage(kLogError, prefix + "FillRotationMesh:Arraypointer NULL !");
      }
      return Performed::kDone;
    case kResetWorkbench:
      mesh.ResetWorkbench();
      return Performed::kDone;
    case kSetWorkbench:
      mesh.SetWorkbench(a.I(1), a.I(2), a.I(3), a.I(4));
      return Performed::kDone;
    case kSetRGB:
      mesh.SetRGB(a.I(1), a.I(2), a.I(3));
      return Performed::kDone;
    case kSetVertex:
      // Three or four arguments give the vertex, two integers and an optional last integer. With
      // one or two, both middle integers become -1 and a second argument is read as that last
      // integer, so SetVertex(v, 3) passes -1, -1, 3. Left out, the last integer is 7 in both
      // forms.
      if (a.Count() >= 3) {
        mesh.SetVertex(a.V(1), a.I(2), a.I(3), a.I(4, 7));
      } else {
        mesh.SetVertex(a.V(1), -1, -1, a.I(2, 7));
      }
      return Performed::kDone;
    case kFillLinearRow:
      mesh.FillLinearRow(a.V(1), a.V(2), a.I(3), a.I(4), a.I(5));
      return Performed::kDone;
    case kFillLinearCol:
      mesh.FillLinearCol(a.V(1), a.V(2), a.I(3), a.I(4), a.I(5));
      return Performed::kDone;
    case kFillBandMesh: {
      const CVertexArray* first = VertexArrayOf(model, a, 1);
      const CVertexArray* second = VertexArrayOf(model, a, 2);
      // Both arrays are needed; if either is missing the mesh is left as it was.
      if (first && second) {
        mesh.FillBandMesh(*first, *second);
      } else {
        LogMessage(kLogError, prefix + "FillBandMesh:Arraypointer NULL !");
      }
      return Performed::kDone;
    }
    case kIconRotation:
      mesh.iconRotation = CVertex(a.D(1), a.D(2), a.D(3));
      return Performed::kDone;
    case kIconTranslation:
      mesh.iconTranslation = CVertex(a.D(1), a.D(2), a.D(3));
      return Performed::kDone;
    default:
      // Reached by ids outside the table and by the loop and assignment calls, which the build
      // handles before it would come here.
      return Performed::kUnknown;
  }
}

}  // namespace

int CFunktion::ExecuteFunction(CMesh& mesh, CModel3D& model) const {
  const std::string prefix = "CFunktion::ExecuteFunction:(CMesh:" + mesh.objectName +
                             ",CModel3D:" + model.GetName() + ")\n\t";
  // The key and comment calls come before evaluation because their argument is plain text, not an
  // expression. They also skip the count check, so a call without an argument passes an empty
  // text.
  if (functionId == kLumaKey) {
    model.SetKeyString(GetArgument(0));
    return 0;
  }
  if (functionId == kLumaComment) {
    model.SetKeyCommentString(GetArgument(0));
    return 0;
  }
  // One slot per argument, filled in place, so a failed evaluation does not shift the positions of
  // the values after it.
  std::vector<ExpressionValue> values(arguments.size());
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const int code = EvaluateExpression(arguments[k], values[k], &model.Parameters());
    // Does not leave the loop, so each bad argument of the call gets its own log entry.
    if (code != kExpressionOk) {
      LogMessage(kLogError, prefix + FormatC("error %d while parsing arg ", code) + arguments[k] +
                                " of function " + GetModelFunctionName(functionId, 0));
    }
  }
  // Calls made in code bypass the reader's count check; a call the table does not allow is
  // refused rather than performed on missing operands.
  int minimum = 0;
  int maximum = 0;
  GetModelFunctionArity(functionId, minimum, maximum);
  const int count = static_cast<int>(arguments.size());
  // Exempt from the count check so that they are reported as unknown here, whatever their number
  // of arguments.
  const bool ownedByBuild =
      functionId == kBeginLoop || functionId == kEndLoop || functionId == kAssignValue;
  // Ids outside the table get the limits 0 and 0; without this test one with arguments would be
  // reported for its count instead of as an unknown index.
  const bool inTable = functionId >= 1 && functionId <= kModelFunctionCount;
  // GeneralLens with three arguments, for example, falls below its minimum of 4: it is logged and
  // skipped, and the 0 returned lets the build continue.
  if (inTable && !ownedByBuild && (count < minimum || count > maximum)) {
    LogMessage(kLogError,
               prefix + "Function " + GetModelFunctionName(functionId, 0) +
                   FormatC(" takes %d to %d arguments, not %d", minimum, maximum, count));
    return 0;
  }
  // The values are moved into the operands, so the local vector must not be read after this line.
  switch (Perform(functionId, Operands(*this, std::move(values)), mesh, model, prefix)) {
    case Performed::kDone:
      return 0;
    case Performed::kRefused:
      return 1;
    case Performed::kUnknown:
      LogMessage(kLogError, prefix + FormatC("Unknown function index %i", functionId));
      return 0;
  }
  return 0;
}

}  // namespace lumavert::fe
