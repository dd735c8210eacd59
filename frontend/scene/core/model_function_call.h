// CFunktion: one stored model-function call of a model, as its model file wrote it. The argument
// texts are kept unevaluated and evaluated against the model's parameters at every build, so a
// call follows parameter changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumavert::fe {

class CMesh;
class CModel3D;

class CFunktion {
 public:
  // Performs the call on `mesh` (or on `model`, for the key and comment calls): evaluates every
  // argument, logs what cannot be evaluated and still performs the call with the values the
  // evaluator delivered. Loops and assignments act on the build itself and are run by
  // CModel3D::BuildModel; here they are logged as unknown. Returns 0, or 1 when the mesh refused
  // the call (a grid larger than a mesh may have, logged by the mesh), which ends the build.
  int ExecuteFunction(CMesh& mesh, CModel3D& model) const;

  // Argument k counted from 0, or an empty text when the call has fewer.
  const std::string& GetArgument(std::size_t k) const {
    static const std::string kAbsent;
    return k < arguments.size() ? arguments[k] : kAbsent;
  }

  std::vector<std::string> arguments;
  int functionId = 0;
  std::string condition = "1";  // the call is performed only where this evaluates non-zero
  int line = 0;                 // model-file line the call was read from; 0 when made in code
};

}  // namespace lumavert::fe
