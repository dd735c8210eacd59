// Geometric-optical systems composed from the system view's surface models, filled into the
// GeoSys model as the system view fills the document's GEOP object. Header only, as
// model_scene.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/script_text.h"
#include "frontend/scene/core/model_library.h"
#include "tests/support/model_scene.h"

namespace lumavert::testing {

// One surface: its surface model (Glass, Mirror, Aperture or Destination) and its values.
struct Surface {
  std::string model;
  Values values;
};

inline fe::CModelLibrary& SurfaceLibrary() {
  static fe::CModelLibrary library = [] {
    fe::CModelLibrary l;
    l.Load(SurfaceModelDirectory());
    return l;
  }();
  return library;
}

// The surface model's object with the values entered.
inline fe::CModel3D SurfaceModel(const Surface& surface) {
  fe::CModel3D* library = SurfaceLibrary().FindModel(surface.model);
  EXPECT_NE(library, nullptr) << surface.model;
  if (library == nullptr) return {};
  fe::CModel3D model = *library;
  for (const auto& [name, text] : surface.values) EnterValue(model, name, text);
  return model;
}

// The type line that stands before a surface's lines: the kind and its letter.
inline std::string TypeLine(const std::string& kind) {
  return fe::FormatC("%24.24s: %-48.48s#", kind.c_str(), kind.substr(0, 1).c_str());
}

// The lines of one surface model, as a system carries them.
inline std::vector<std::string> SurfaceLines(fe::CModel3D& model) {
  std::vector<std::string> lines;
  model.WriteGroup("lambda", lines, 0, "");
  return lines;
}

// Fills the GeoSys model with `surfaces` as the system view does: its own first two lines, then
// per surface the type line and the surface's lines, read back into it.
inline void FillSystem(fe::CModel3D& geosys, const std::vector<Surface>& surfaces) {
  std::vector<std::string> head;
  geosys.WriteGroup("lambda", head, 0, "");
  fe::CScriptText script;
  for (int i = 0; i < 2; ++i) script.Add(head.at(static_cast<size_t>(i)));
  for (const Surface& surface : surfaces) {
    fe::CModel3D model = SurfaceModel(surface);
    script.Add(TypeLine(surface.model));
    for (std::string& line : SurfaceLines(model)) script.Add(line);
  }
  EXPECT_LE(geosys.SetLumavertPars(script, 0, script.GetSize()), 1) << geosys.GetName();
}

inline Placed System(const std::vector<Surface>& surfaces, Values values = {}) {
  return {"GeoSys", std::move(values),
          [surfaces](fe::CModel3D& geosys) { FillSystem(geosys, surfaces); }};
}

// The plano-convex lens of plano_convex_system.h composed from the surface models: RC 5000,
// thickness 100, index 1.5, aperture 450, both faces coated, the destination 100 behind, LAMBDA 1.
inline Placed PlanoConvexSystem() {
  const std::vector<Surface> lens = {
      {"Glass",
       {{"SSHAPE", "S"},
        {"VCZ", "10"},
        {"RC", "5000"},
        {"RAPERT", "450"},
        {"COATING", "Y"},
        {"MEDIUM", "HOMO"},
        {"NREFRACT", "1.5"}}},
      {"Glass", {{"VCZ", "110"}, {"RAPERT", "450"}, {"COATING", "Y"}, {"MEDIUM", "FREE"}}},
      {"Destination", {{"VCZ", "210"}}}};
  return System(lens, {{"SysName", "PCVX"}, {"Lambda", "1"}});
}

}  // namespace lumavert::testing
