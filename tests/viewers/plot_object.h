// A PLOT object built from the shipped PLOT model, as the document's object list holds it, for the
// tests of the bitmap view's object plots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_parameter.h"
#include "frontend/scene/core/model_parser.h"

namespace lumavert::fe {

struct PlotObject {
  PlotObject() {
    auto model = std::make_unique<CModel3D>();
    CModelParser parser;
    parser.LoadModelFile(*model,
                         std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models/plot.m3d");
    mesh.model = std::move(model);
    mesh.objectName = "Plot_1";
  }
  // Gives parameter `name` a new text and checks it, as the parameter editor does.
  void Set(const std::string& name, const std::string& text) {
    mesh.model->SetParameter(name, text);
    mesh.model->FindParameter(name)->CheckValue(&mesh.model->Parameters());
  }
  CMesh mesh;
};

}  // namespace lumavert::fe
