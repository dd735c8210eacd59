/*
 * Keeps a system view's own list of surfaces in step with the GEOP object of the document that it
 * shows. On the way in, the object's parameters are written out as script text and parsed into
 * surfaces behind the axes object; on the way back, the surfaces are written as text again and
 * read into the object's model. Two marks steer this: `modified` for the view's own changes, and
 * `readBlock_`, the object's text when last read or written, for changes made elsewhere.
 * LoadLibrary has to run before a system is bound, since it supplies the models, the script keys
 * and the axes object.
 */
#include "frontend/workbench/core/geo_system_sync.h"

#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/script_text.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/model_functions.h"
#include "frontend/scene/core/system_file.h"

namespace lumavert::fe {
namespace {

// The line that closes the system block, so the last surface's block ends.
constexpr const char* kQuitLine = "                         :      QUIT   #";
// Lines of the object's group that WriteBackLines keeps as the head; the surface blocks follow
// them.
constexpr int kSystemHeadLines = 2;

struct AxesParameter {
  int kind;
  const char* name;
  const char* value;
};

// Values are expression text and may name another parameter, as `long` takes the value of `short`,
// which stands before it.
constexpr AxesParameter kAxesParameters[] = {
    {kIntParameter, "N", "5"},
    {kIntParameter, "M", "5"},
    {kIntParameter, "EVECS", "3"},
    {kDoubleParameter, "Rx1", "3"},
    {kDoubleParameter, "Ry1", "3"},
    {kDoubleParameter, "Rx2", "6"},
    {kDoubleParameter, "Ry2", "6"},
    {kDoubleParameter, "short", "40"},
    {kDoubleParameter, "long", "short"},
    {kDoubleParameter, "diverg", "0"},
    {kDoubleParameter, "spice", "25"},
    {kDoubleParameter, "proportion", "0.4"},
    {kVertexParameter, "INCIDENT", "CVertex(-10,0,0)"},
    {kVertexParameter, "XEMERGENT", "CVertex(10,0,0)"},
    {kVertexParameter, "YEMERGENT", "CVertex(0,10,0)"},
    {kVertexParameter, "ZEMERGENT", "CVertex(0,0,10)"},
    {kDoubleParameter, "x0", "0"},
    {kDoubleParameter, "y0", "0"},
    {kDoubleParameter, "z0", "0"},
};

// Ids of the flag calls, which have no enumerator of their own.
constexpr int kResetTransparentFlagId = 12;
constexpr int kResetConvexFlagId = 16;

struct AxesCall {
  int id;
  std::vector<std::string> arguments;
};

// Calls 4 to 9 build the red x arrow, 10 to 15 the green y arrow, 16 to 23 the blue z arrow.
const std::vector<AxesCall>& AxesCalls() {
  // The three arrows share one mesh of 3*N by M points. With N = 5 and M = 5 they take columns 0
  // to 4, 5 to 9 and 10 to 14, each selected by SetWorkbench before it is shaped. The two
  // kEnableFacettes calls switch off the strips at columns 4 and 9, where one arrow's points end
  // and the next one's begin. Changing N or M moves all these ranges together, as they are written
  // in terms of both.
  static const std::vector<AxesCall> calls = {
      {kCreateMesh, {"3*N", "M", "EVECS"}},
      {kEnableFacettes, {"0", "N-1", "M-2", "N-1", "false"}},
      {kEnableFacettes, {"0", "2*N-1", "M-2", "2*N-1", "false"}},
      {kResetWorkbench, {}},
      {kSetWorkbench, {"0", "0", "M-1", "N-1"}},
      {kSetRGB, {"255", "0", "0"}},
      {kArrowMesh, {"Rx1", "Ry1", "Rx2", "Ry2", "2*short", "proportion"}},
      {kRotateMesh, {"0", "0", "45"}},
      {kPlaceMesh, {"CVertex(3,0,0)", "CVertex(10,0,0)", "false"}},
      {kResetWorkbench, {}},
      {kSetWorkbench, {"0", "N", "M-1", "2*N-1"}},
      {kSetRGB, {"0", "255", "0"}},
      {kArrowMesh, {"Rx1", "Ry1", "Rx2", "Ry2", "short", "proportion"}},
      {kRotateMesh, {"0", "0", "45"}},
      {kPlaceMesh, {"CVertex(0,-3,0)", "CVertex(0,-10,0)", "false"}},
      {kResetWorkbench, {}},
      {kSetWorkbench, {"0", "2*N", "M-1", "3*N-1"}},
      {kArrowMesh, {"Rx1", "Ry1", "Rx2", "Ry2", "long", "proportion"}},
      {kRotateMesh, {"0", "0", "45"}},
      {kPlaceMesh, {"CVertex(0,0,-3)", "CVertex(0,0,-10)", "false"}},
      {kResetWorkbench, {}},
      {kSetWorkbench, {"0", "2*N", "M-1", "3*N-2"}},
      {kSetRGB, {"0", "0", "255"}},
      {kResetWorkbench, {}},
      {kComputeCentre, {}},
      {kIncidentVector, {"INCIDENT"}},
      {kEmergentVector, {"XEMERGENT", "0"}},
      {kEmergentVector, {"YEMERGENT", "1"}},
      {kEmergentVector, {"ZEMERGENT", "2"}},
      {kResetTransparentFlagId, {}},
      {kResetConvexFlagId, {}},
      {kResetWorkbench, {}},
      {kComputeCentre, {}},
      {kPlaceMesh, {"CVertex(x0,y0,z0)", "CVertex(0,0,10)", "false"}},
      {kComputeCentre, {}},
  };
  return calls;
}

// An empty key for a null object or one without a model, so that callers can compare it with a
// surface key without checking first.
std::string KeyOf(const CMesh* object) {
  return object != nullptr && object->model != nullptr ? object->model->GetKey() : std::string();
}

}  // namespace

CModel3D MakeAxesModel() {
  CModel3D model;
  model.SetName("Coordinates");
  model.SetDescription("Reference");
  model.AddFunctionCall(kLumaKey, {"AXIS"});
  model.AddFunctionCall(kLumaComment, {"Reference"});
  for (const AxesParameter& parameter : kAxesParameters) {
    model.AddParameter(parameter.kind, parameter.name, "", parameter.value, "");
  }
  for (const AxesCall& call : AxesCalls()) model.AddFunctionCall(call.id, call.arguments);
  return model;
}

// Both fields are padded and cut to a fixed width, so the line always has 24 + 2 + 48 + 1 = 75
// characters. "Glass" is preceded by 19 blanks; a letter text of 60 characters loses its last 12.
std::string FormatSurfaceTypeLine(const std::string& key, const std::string& letter) {
  return FormatC("%24.24s: %-48.48s#", key.c_str(), letter.c_str());
}

// Only when both sides have changed would either direction lose something, so only then is the
// user asked.
SystemSyncStep DecideSystemSync(bool viewChanged, bool objectChanged) {
  if (viewChanged)
    return objectChanged ? SystemSyncStep::kAskWhichToKeep : SystemSyncStep::kWriteBack;
  return objectChanged ? SystemSyncStep::kTakeDocument : SystemSyncStep::kNone;
}

// The three answers correspond to what Synchronise expects from `keepViewsCopy`: true for Yes,
// false for No and no value for Cancel.
std::string WhichCopyQuestion(const std::string& systemName) {
  return "The system " + systemName +
         " was changed in another view (the script or a dialog) after this system view last "
         "wrote it, and this view has changes of its own.\n\nKeep this view's surfaces? Yes "
         "writes them into " +
         systemName + "; No takes " + systemName +
         " as the document holds it; Cancel leaves both as they are for now.";
}

GeoSystemSync::GeoSystemSync() {
  objects.maxObjects = kMaxObjects;
  objects.arrangeLock = 1;
  // The surfaces are read out of the GEOP object's block, whose key line heads them.
  commandFile.enclosingKeys = {"GEOP"};
}

bool GeoSystemSync::LoadLibrary(const std::string& directory) {
  library.RemoveAll();
  // The axes model goes in before the library is loaded, because model 0 becomes object 0 below
  // and the rest of the code relies on object 0 being the axes.
  library.Models().push_back(MakeAxesModel());
  library.Load(directory);
  library.InitKeyMap();
  objects.InsertNewObject(library.GetModel(0), nullptr, false, objectDistance);
  // A single model is the axes model alone: no surface kind was loaded. The axes object is already
  // in the list then, but no script keys are registered.
  if (library.GetSize() < 2) {
    ShowMessageBox("Error encountered while loading geomodels.");
    return false;
  }
  RegisterModelKeys(commandFile.keys, library);
  // A surface's kind stands on its type line ("**** Surface #01:   Type: Glass"), the closing
  // QUIT on a line of its own: a system named Glass or QUIT is a name, not a surface.
  for (CModel3D& model : library.Models()) {
    if (model.GetKey() != "AXIS") commandFile.keys.AddHeading(model.GetKey(), "Type", true);
  }
  commandFile.keys.AddHeading("QUIT", "");
  return true;
}

// Null only unbinds: the surfaces in the list stay. `lostSystem` is cleared only when a new object
// is bound, so until then the title can go on naming the system that went away.
void GeoSystemSync::SetGeoSysObject(CMesh* object) {
  geopObject = object;
  if (object == nullptr) {
    systemName.clear();
    return;
  }
  systemName = object->objectName;
  lostSystem.clear();
  RebuildFromGeoSysModel();
  modified = false;
}

// Replaces every surface by those in the object's text, removing from the back down to object 0,
// the axes. An object of another kind than GEOP is unbound and the list left alone.
void GeoSystemSync::RebuildFromGeoSysModel() {
  if (geopObject == nullptr) return;
  CModel3D& model = geopObject->GetModel();
  if (model.GetKey() != "GEOP") {
    LogGeometryMessage(kLogError, "the Geosys is not of 'GEOP'-type");
    geopObject = nullptr;
    return;
  }
  commandFile.wavelength = model.wavelength;
  commandFile.modelFactor = model.localWavelength;
  std::vector<std::string> lines = ObjectBlock();
  // Copied before the loop below moves the strings out of `lines`; ObjectChangedElsewhere compares
  // with this text later.
  readBlock_ = lines;
  WaitCursor wait;
  CScriptText script;
  for (std::string& line : lines) script.Add(std::move(line));
  script.Add(kQuitLine);
  while (objects.GetCount() > 1) objects.RemoveAt(objects.GetCount() - 1);
  // The depth order belonged to the removed surfaces; drawing sorts a list again when this is
  // unset.
  objects.sorted = false;
  commandFile.BuildObjectsFromScript(library, objects, &script);
}

// Leaves a Destination surface only at the end of the list and reports in `found` whether there
// was one. From axes, D1, S, D2 the result is axes, S, D1: D1 overwrites D2 in the last place and
// its old place is removed. From axes, D, S a copy of D is appended instead.
void GeoSystemSync::MoveDestinationsToEnd(bool& found) {
  found = false;
  for (int i = 0; i < objects.GetCount();) {
    CMesh* object = objects.GetAt(i);
    const int last = objects.GetCount() - 1;
    if (KeyOf(object) != kDestinationKey) {
      ++i;
      continue;
    }
    found = true;
    if (i == last) break;
    ShowMessageBox(" Warning: " + object->objectName +
                   " is not the last surface.\nIt will be set as last surface.");
    if (KeyOf(objects.GetAt(last)) == kDestinationKey) {
      *objects.GetAt(last) = *object;
    } else if (CMesh* copy = objects.InsertAt(objects.GetCount()); copy != nullptr) {
      *copy = *object;
    }
    // `i` is not advanced here, since the next object has moved into this place and has to be
    // looked at too.
    objects.RemoveAt(i);
  }
}

// Writes the view's surfaces into the bound object. Returns -1 without an object, else the result
// of SetLumavertPars.
int GeoSystemSync::UpdateGeosys(const GeoSystemDocumentHooks& hooks) {
  if (geopObject == nullptr) return -1;
  LogGeometryMessage(kLogInfo, "UpdateGeosys: " + systemName + " from GeoSysViewer");
  // Has to come before `modified` is cleared at the end, or the document would not learn of the
  // change.
  if (modified && hooks.markModified) hooks.markModified();
  bool found = false;
  MoveDestinationsToEnd(found);
  if (!found) {
    ShowMessageBox(
        " Warning: last surface is not 'Destination'\n A new 'Destination'-surface will be "
        "appended. \nCheck position and orientation.");
    objects.InsertNewObject(library.FindModel(kDestinationKey), nullptr, false, objectDistance);
  }
  CModel3D& model = geopObject->GetModel();
  std::vector<std::string> lines = WriteBackLines();
  CScriptText script;
  for (std::string& line : lines) script.Add(std::move(line));
  const int result = model.SetLumavertPars(script, 0, script.GetSize());
  // Only a result of 1 rebuilds the object's mesh, through the hook if there is one. Results above
  // 1 are logged; 0 or less does neither.
  if (result == 1) {
    if (hooks.rebuildMesh) {
      hooks.rebuildMesh(*geopObject);
    } else {
      model.BuildModel(geopObject);
    }
  } else if (result > 1) {
    LogGeometryMessage(kLogError, FormatC("SetLumavertPars returns error %d", result));
  }
  // Taken from the object again rather than from the lines written, so that the view's own write
  // does not count as a change made elsewhere.
  readBlock_ = ObjectBlock();
  modified = false;
  return result;
}

std::vector<std::string> GeoSystemSync::ObjectBlock() const {
  std::vector<std::string> lines;
  if (geopObject == nullptr) return lines;
  geopObject->GetModel().WriteGroups("lambda", lines, 1, "STYPE", geopObject->objectName);
  return lines;
}

bool GeoSystemSync::ObjectChangedElsewhere() const {
  return geopObject != nullptr && ObjectBlock() != readBlock_;
}

// Returns the step decided on, even when the user cancels; a write-back held back because
// `handOver` is false is reported as kNone.
SystemSyncStep GeoSystemSync::Synchronise(const GeoSystemDocumentHooks& hooks, bool handOver) {
  if (geopObject == nullptr) return SystemSyncStep::kNone;
  const SystemSyncStep step = DecideSystemSync(modified, ObjectChangedElsewhere());
  switch (step) {
    case SystemSyncStep::kNone:
      break;
    case SystemSyncStep::kWriteBack:
      if (!handOver) return SystemSyncStep::kNone;
      UpdateGeosys(hooks);
      break;
    case SystemSyncStep::kTakeDocument:
      LogGeometryMessage(kLogInfo, systemName +
                                       " was changed in another view: the system view takes "
                                       "the document's copy");
      // `modified` needs no reset here, as this step is chosen only when it is false.
      RebuildFromGeoSysModel();
      break;
    // Without a hook to ask, the document's copy wins. On Cancel neither mark is touched, so the
    // next call finds both sides changed and asks again.
    case SystemSyncStep::kAskWhichToKeep: {
      const std::optional<bool> keepView = hooks.keepViewsCopy
                                               ? hooks.keepViewsCopy(WhichCopyQuestion(systemName))
                                               : std::optional<bool>(false);
      if (!keepView) {
        LogGeometryMessage(kLogInfo, systemName +
                                         ": the system view and the document keep "
                                         "their copies for now");
      } else if (*keepView) {
        LogGeometryMessage(kLogInfo, systemName + ": the system view's surfaces are kept");
        UpdateGeosys(hooks);
      } else {
        LogGeometryMessage(kLogInfo, systemName +
                                         ": the system view takes the document's copy "
                                         "and drops its own changes");
        RebuildFromGeoSysModel();
        modified = false;
      }
      break;
    }
  }
  return step;
}

std::vector<std::string> GeoSystemSync::WriteBackLines() const {
  std::vector<std::string> lines;
  if (geopObject == nullptr) return lines;
  geopObject->GetModel().WriteGroup("lambda", lines, 0, "");
  // Cuts only a longer group; a shorter one is not filled up with empty lines.
  if (lines.size() > kSystemHeadLines) lines.resize(kSystemHeadLines);
  AppendSurfaceBlocks(objects, lines, [](int, const std::string& key, const std::string& letter) {
    return FormatSurfaceTypeLine(key, letter);
  });
  return lines;
}

// Looks the system up by name in the document's list and takes the object found there. Only the
// pointer changes: surfaces are not read again, which is left to Synchronise.
bool GeoSystemSync::RebindByName(const CObjectList& documentObjects) {
  CMesh* object = documentObjects.FindMesh(systemName);
  if (object == nullptr) {
    // The object may have been deleted: the view must not write into it any more, and its title
    // still names the system it showed.
    if (!systemName.empty()) {
      // An index below the count means that the old object is still listed and only its name has
      // changed. Among 4 objects, index 2 gives "(renamed)" and index 4 "(deleted)".
      const bool renamed =
          geopObject != nullptr && documentObjects.IndexOf(geopObject) < documentObjects.GetCount();
      lostSystem = systemName + (renamed ? " (renamed)" : " (deleted)");
    }
    // With the name empty, a later failing call leaves `lostSystem` as it is.
    systemName.clear();
    geopObject = nullptr;
    return false;
  }
  geopObject = object;
  return true;
}

std::string GeoSystemSync::TitleText() const {
  if (ShowsLostSystem()) return lostSystem;
  if (systemName.empty() && systemFile.empty()) return "???";
  return systemName + " " + systemFile;
}

}  // namespace lumavert::fe
