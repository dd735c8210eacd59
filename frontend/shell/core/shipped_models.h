// The models that come with the program. The build puts them beside the program's bin/ folder, in
// share/LumavertGUI/models (the document's models) and share/LumavertGUI/geomodels (the surface
// models of the system view). At start-up a model folder of the settings that does not exist yet
// is made and filled from there, so that a new user finds the command panel and the surface panel
// stocked; a folder that exists, even empty, is the user's and is left alone.
#pragma once

#include <string>

#include "frontend/base/core/app_settings.h"

namespace lumavert::fe {

// share/LumavertGUI beside the folder of the program (`programFolder`/../share/LumavertGUI).
std::string ShippedModelsFolder(const std::string& programFolder);

// When `target` does not exist and `source` holds model files (*.m3d), makes `target` with a copy
// of them and logs that it did; a copy that fails midway leaves no `target` behind and is logged
// as a warning. Returns the number of models copied.
int FillMissingModelFolder(const std::string& source, const std::string& target);

// Fills the model folder and the surface-model folder of `settings` from the shipped models where
// they are missing.
void FillMissingModelFolders(const AppSettings& settings);

}  // namespace lumavert::fe
