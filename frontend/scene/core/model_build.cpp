// Building an object: the model's function calls run in order on the object's mesh, each under
// its condition, with one level of counted loops (BeginLoop ... EndLoop) and assignments to
// parameters. Any reported problem ends the run; what the earlier calls built stays.
#include <new>
#include <string>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_functions.h"

namespace lumavert::fe {

// The state of one run through the calls.
class CModel3D::BuildRun {
 public:
  BuildRun(CModel3D& model, CMesh& mesh) : model_(model), mesh_(mesh) {}

  void Run() {
    const std::size_t count = model_.functions_.size();
    std::size_t i = 0;
    while (i < count && !stopped_) i = Step(i);
  }

 private:
  // Performs call i and gives the index of the call to take next.
  std::size_t Step(std::size_t i) {
    const CFunktion& call = model_.functions_[i];
    ExpressionValue condition;
    if (!Evaluate(call.condition, condition)) {
      return Stop("Bad Function Condition Flag " + call.condition, call);
    }
    if (!condition.IsTrue()) return i + 1;
    switch (call.functionId) {
      case kBeginLoop:
        return BeginLoop(i, call);
      case kEndLoop:
        return EndLoop(call);
      case kAssignValue:
        return AssignValue(i, call);
      default:
        return Execute(i, call);
    }
  }

  // A call the mesh refused was logged by the mesh, which knows neither the model nor the line:
  // the warning that ends the run names both. Running out of memory ends the run the same way
  // instead of taking the front end down; the mesh keeps what it held before the failed call.
  std::size_t Execute(std::size_t i, const CFunktion& call) {
    try {
      if (call.ExecuteFunction(mesh_, model_) != 0) return Stop(call);
    } catch (const std::bad_alloc&) {
      return Stop("Not enough memory for " + GetModelFunctionName(call.functionId, 0), call);
    }
    return i + 1;
  }

  std::size_t BeginLoop(std::size_t i, const CFunktion& call) {
    if (loopStart_ < 0) {
      loopVariable_ = call.GetArgument(0);
      CModelParameter* parameter = model_.FindParameter(loopVariable_);
      if (parameter == nullptr) return Stop("Undefined loop variable: " + loopVariable_, call);
      loopStart_ = static_cast<long long>(i);
      passes_ = 0;
      parameter->valueText = call.GetArgument(1);
      if (parameter->CheckValue(&model_.parameters_) != 0) {
        return Stop("in Loop Init Value " + parameter->valueText, call);
      }
    }
    ExpressionValue holds;
    if (!Evaluate(call.GetArgument(2), holds)) {
      return Stop("Bad Loop Condition Flag " + call.GetArgument(2), call);
    }
    if (holds.IsTrue()) return i + 1;
    for (std::size_t j = i + 1; j < model_.functions_.size(); ++j) {
      if (model_.functions_[j].functionId != kEndLoop) continue;
      loopStart_ = -1;
      return j + 1;
    }
    return Stop("Unbalanced Loop Start.", call);
  }

  std::size_t EndLoop(const CFunktion& call) {
    if (call.GetArgument(0) != loopVariable_) return Stop("Unbalanced Loop End.(2)", call);
    CModelParameter* parameter = model_.FindParameter(loopVariable_);
    if (parameter == nullptr) return Stop("Undefined loop variable: " + loopVariable_, call);
    ExpressionValue next;
    if (!Evaluate(call.GetArgument(1), next)) {
      return Stop("Bad Loop Increment Value " + call.GetArgument(1), call);
    }
    parameter->intValue = next.AsInt();
    parameter->doubleValue = next.AsDouble();
    if (loopStart_ < 0) return Stop("Unbalanced Loop End.(1)", call);
    const CFunktion& head = model_.functions_[static_cast<std::size_t>(loopStart_)];
    // Nothing in the language bounds a loop: one whose condition never turns false (or whose
    // variable an assignment keeps setting back) would hang the program.
    if (++passes_ >= kMaxLoopPasses) {
      LogMessage(kLogError,
                 FormatC("Endless loop stopped after %d passes: model ", kMaxLoopPasses) +
                     model_.name_ + FormatC(" line %d variable ", head.line) + loopVariable_);
      return Stopped();
    }
    return static_cast<std::size_t>(loopStart_);
  }

  std::size_t AssignValue(std::size_t i, const CFunktion& call) {
    CModelParameter* parameter = model_.FindParameter(call.GetArgument(0));
    if (parameter == nullptr) {
      return Stop("AssignValue. Invalid Variable Name: " + call.GetArgument(0), call);
    }
    ExpressionValue value;
    if (!Evaluate(call.GetArgument(1), value)) {
      return Stop("(AssignValue) Bad expression :" + call.GetArgument(1), call);
    }
    parameter->valueText = call.GetArgument(1);
    parameter->intValue = value.AsInt();
    parameter->doubleValue = value.AsDouble();
    model_.CheckParameters("");
    return i + 1;
  }

  bool Evaluate(const std::string& text, ExpressionValue& value) const {
    return EvaluateExpression(text, value, &model_.parameters_) == kExpressionOk;
  }

  // Logs the report and where the run stopped, since the reports name neither the model nor the
  // line; returns an index past every call.
  std::size_t Stop(const std::string& report, const CFunktion& call) {
    LogMessage(kLogError, report);
    return Stop(call);
  }

  // Logs where the run stopped after a report logged elsewhere.
  std::size_t Stop(const CFunktion& call) {
    const std::string where =
        call.line > 0 ? FormatC("line %d", call.line) : FormatC("call %d", CallNumber(call));
    LogMessage(kLogWarning, "BuildModel " + model_.name_ + " stopped at " + where + ".");
    return Stopped();
  }

  std::size_t Stopped() {
    stopped_ = true;
    return model_.functions_.size();
  }

  int CallNumber(const CFunktion& call) const {
    return static_cast<int>(&call - model_.functions_.data()) + 1;
  }

  CModel3D& model_;
  CMesh& mesh_;
  std::string loopVariable_;
  long long loopStart_ = -1;
  int passes_ = 0;
  bool stopped_ = false;
};

int CModel3D::BuildModel(CMesh* mesh) {
  if (mesh == nullptr) return -8;
  mesh->modelName = name_;
  mesh->CreateMesh(0, 0, 1);
  mesh->Centre(CVertex());
  mesh->IncidentVector(CVertex());
  mesh->EmergentVector(CVertex(), 0);
  const int check = CheckParameters("");
  if (check != 0) {
    LogMessage(kLogWarning, "BuildModel " + name_ + " canceled.");
    return check;
  }
  BuildRun(*this, *mesh).Run();
  // The object's scale survives the rebuild: the fresh mesh is brought to it again. The spacing
  // kept its scaled value through the reset and must not be multiplied once more, and a mesh
  // without grid, which scaling leaves alone, keeps its scale too.
  const double scale = mesh->scale;
  const double spacing = mesh->spacing;
  mesh->scale = 1.0;
  mesh->ScaleMesh(scale);
  mesh->scale = scale;
  mesh->spacing = spacing;
  return 0;
}

}  // namespace lumavert::fe
