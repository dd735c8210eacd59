#include "frontend/workbench/core/system_file_commands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "frontend/base/core/script_text.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/system_file.h"
#include "frontend/workbench/core/geo_system_sync.h"

namespace lumavert::fe {
namespace {

// SetLumavertPars: 2 and above, a value was refused or a parameter is missing.
constexpr int kValuesRefused = 2;

// The object whose model stands for the system: the bound GEOP object, else a temporary object
// of a copy of the library's "GeoSys" model kept in `temporary`; none without either.
CMesh* SystemObject(GeoSystemSync& sync, const CModel3D* geoSysModel,
                    std::unique_ptr<CMesh>& temporary) {
  if (sync.geopObject != nullptr) return sync.geopObject;
  if (geoSysModel == nullptr) return nullptr;
  temporary = std::make_unique<CMesh>();
  temporary->model = std::make_unique<CModel3D>(*geoSysModel);
  temporary->GetModel().BuildModel(temporary.get());
  return temporary.get();
}

}  // namespace

SystemFileLoad LoadSystemFile(GeoSystemSync& sync, const std::string& path,
                              const CModel3D* geoSysModel) {
  std::vector<std::string> lines;
  if (!ReadSystemFile(path, lines)) return SystemFileLoad::kUnreadable;
  std::unique_ptr<CMesh> temporary;
  CMesh* system = SystemObject(sync, geoSysModel, temporary);
  if (system == nullptr) {
    LogGeometryMessage(kLogError, "CGeoSysView::OnDateiLoadgeop(). Can't build Geosys-model.");
    return SystemFileLoad::kNoSystemModel;
  }
  if (std::none_of(lines.begin(), lines.end(), IsSurfaceLine)) {
    ShowMessageBox("Not a system file of the system view: " + path +
                   " holds no surface line (\"**** Surface #\").");
    return SystemFileLoad::kNotASystem;
  }
  CScriptText script;
  for (std::string& line : lines) script.Add(std::move(line));
  // A file of fitting lines may still carry another block's values: they are tried on a copy
  // first, so that a bound system keeps its own when they do not fit.
  CModel3D trial = system->GetModel();
  if (trial.SetLumavertPars(script, 0, script.GetSize()) >= kValuesRefused) {
    ShowMessageBox("Not a system file of the system view: " + path +
                   " holds values that do not fit a system's lines; the log names them.");
    return SystemFileLoad::kNotASystem;
  }
  LogGeometryMessage(kLogInfo, "Read Geosys from file " + path);
  sync.systemFile = path;
  system->GetModel().SetLumavertPars(script, 0, script.GetSize());
  if (temporary == nullptr) {
    sync.RebuildFromGeoSysModel();
    // The document's object takes the file's values when the view writes its surfaces back.
    sync.modified = true;
    return SystemFileLoad::kLoaded;
  }
  sync.geopObject = temporary.get();
  sync.RebuildFromGeoSysModel();
  sync.geopObject = nullptr;
  return SystemFileLoad::kLoaded;
}

int SaveSystemFile(GeoSystemSync& sync, const std::string& path, const CModel3D* geoSysModel) {
  std::unique_ptr<CMesh> temporary;
  CMesh* system = SystemObject(sync, geoSysModel, temporary);
  if (system == nullptr) {
    LogGeometryMessage(kLogError, "CGeoSysView::OnDateiSavegeop(). Can't build Geosys-model.");
    return 0;
  }
  LogGeometryMessage(kLogInfo, "Save Geosys: " + sync.systemName + " to file " + path);
  if (WriteSystemFile(path, &system->GetModel(), sync.objects) != SystemFileWrite::kWritten) {
    return 0;
  }
  sync.systemFile = path;
  return 1;
}

std::optional<std::string> SaveChangesQuestion(const GeoSystemSync& sync) {
  if (!sync.modified || !sync.systemName.empty()) return std::nullopt;
  // A system never saved has no file to name: the question says that Yes asks for one.
  if (sync.systemFile.empty()) return std::string("Save changes to a new *.sys file ?");
  return "Save changes to *.sys file " + sync.systemFile + " ?";
}

}  // namespace lumavert::fe
