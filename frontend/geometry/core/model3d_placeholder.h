// Stand-in for the model a mesh owns until the model language brings the real CModel3D: it holds
// only the name that mesh messages quote. A mesh owns its own copy; copies are deep.
#pragma once

#include <string>
#include <utility>

namespace lumavert::fe {

class CModel3D {
 public:
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

}  // namespace lumavert::fe
