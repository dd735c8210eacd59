// The icons of the command and surface panels: each model's mesh, built and turned by the model's
// own icon rotation, drawn centred on yellow, filling the button.
#pragma once

#include <QPixmap>
#include <string>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {

// Moves a mesh so that its x-y bounds lie centred in the square from (0, 0) to (edge, edge), with
// edge the larger side of the bounds (1 for a mesh without extent), and returns edge. The mesh is
// projected at scale 1.
double CentreMeshInSquare(CMesh& mesh);

// The icon of `model`, `size` pixels square. A failure to draw is logged at level 1 and leaves
// the icon yellow or empty.
QPixmap RenderModelIcon(const CModel3D& model, int size);

// The words a command-panel button writes over its model's icon: the option key, and the subkey
// when the model has one ("LENS" and "PFOC" for LENS,PFOC), so that models of one look are told
// apart without hovering each.
struct ModelButtonLabel {
  std::string key;
  std::string subkey;
};
ModelButtonLabel ModelButtonLabelOf(const std::string& keyString);

// The icon of `model` with its key written across its foot and its subkey across its head.
QPixmap RenderLabelledModelIcon(const CModel3D& model, int size);

}  // namespace lumavert::fe
